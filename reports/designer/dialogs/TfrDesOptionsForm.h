#pragma once

// The designer-options dialog ("Designer options") and how its controls
// stand for the designer's options.

#include "platform/ui/Form.h"
#include "reports/designer/TfrDesignerForm.h"

namespace orv::platform::ui {
class TButton;
class TCheckBox;
class TRadioButton;
} // namespace orv::platform::ui

namespace orv::reports::designer {

// The dialog's controls as values; a radio group of -1 has none chosen.
struct TfrDesOptionsValues
{
    bool ShowGrid = false, AlignToGrid = false;
    int GridRadio = -1;    // 4, 8, 18 pixels
    bool ShowContents = false;
    int UnitsRadio = -1;   // pixels, mm, inches
    bool ColoredButtons = false, EditAfterInsert = false, BandTitles = false;
    int PositionRadio = -1; // centre, left, right
};

TfrDesOptionsValues DesOptionsOf(const TfrDesignerOptions& o);
// What OK gives: a grid other than the first two is 18, units other than
// the first two inches, a position other than centre and left right.
TfrDesignerOptions DesOptionsFrom(const TfrDesOptionsValues& v, TfrDesignerOptions o);

class TfrDesOptionsForm : public platform::ui::TForm
{
    ORV_CLASS(TfrDesOptionsForm, platform::ui::TForm)

public:
    explicit TfrDesOptionsForm(platform::component::TComponent* owner);
    void SetValues(const TfrDesOptionsValues& v);
    TfrDesOptionsValues Values() const;

    platform::ui::TCheckBox *CB1, *CB2, *CB3, *CB4, *CB5, *CB6; // grid shown, align, contents, colours, edit, titles
    platform::ui::TRadioButton* RB[3];    // grid sizes
    platform::ui::TRadioButton* Units[3]; // pixels, mm, inches
    platform::ui::TRadioButton* Pos[3];   // centre, left, right
    platform::ui::TButton *bOk, *bCancel;
};

// Runs the dialog on the designer's options; true on OK (applied).
bool RunDesignerOptionsDialog(TfrDesignerForm& designer);

} // namespace orv::reports::designer
