#pragma once

// The page-options dialog ("Page options") and what it reads and writes:
// paper, orientation, custom size and margins in millimetres, columns.

#include "platform/ui/Form.h"
#include "reports/TfrReport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::ui {
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TRadioButton;
} // namespace orv::platform::ui

namespace orv::core {
class TAskOnClose;
}

namespace orv::reports::designer {

// What the dialog shows: the measures as the texts of its boxes.
struct TfrPageOptionsValues
{
    bool PrintToPrevPage = false;
    bool StretchToPrintArea = false; // the page without margins
    bool UnlimitedHeight = false;
    bool Landscape = false;
    int PaperSize = 9;
    // The page's paper measures, tenths of a millimetre: they name a paper
    // the printer layer does not list, and a standard size without a number.
    int PaperWidth = 0, PaperHeight = 0;
    std::string Width, Height; // custom size, millimetres
    int Bin = 65535;
    std::string Left, Top, Right, Bottom, Gap; // millimetres
    std::string Columns = "1";
};

// Report pixels as millimetres (18 pixels are 5 mm), four significant digits.
std::string MillimetreText(int pixels);
TfrPageOptionsValues PageOptionsOf(const TfrPage& page, bool unlimitedHeight);
// Sets the page from accepted values. A custom size that is not a number
// gives A4; margins or gap that are not numbers give 0 for all five; a
// column count that is not an integer raises after the options, margins
// and gap were taken, and the paper is then not set.
void ApplyPageOptions(TfrPage& page, const TfrPageOptionsValues& values, bool& unlimitedHeight);

class TfrPgoptForm : public platform::ui::TForm
{
    ORV_CLASS(TfrPgoptForm, platform::ui::TForm)

public:
    explicit TfrPgoptForm(platform::component::TComponent* owner);
    ~TfrPgoptForm() override;

    void SetValues(const TfrPageOptionsValues& v);
    TfrPageOptionsValues Values() const;

    platform::ui::TCheckBox *CB1, *CB5, *CB3; // previous page, stretch, unlimited height
    platform::ui::TRadioButton *RB1, *RB2;    // portrait, landscape
    platform::ui::TComboBox *ComB1, *ComB2;   // paper, bin
    platform::ui::TEdit *E1, *E2;             // custom width and height
    platform::ui::TEdit *E3, *E4, *E5, *E6;   // margins left, top, right, bottom
    platform::ui::TEdit *E7, *E8;             // column count and gap
    platform::ui::TButton *bOk, *bCancel;

private:
    // What the paper and source lists stand for, item by item: the printer
    // layer's, then the custom size, then the page's own when not listed.
    std::vector<TfrPaperName> m_papers, m_bins;
    std::unique_ptr<core::TAskOnClose> m_ask;
};

// Runs the dialog on the page; true when it was confirmed and applied.
// accepted runs on OK before anything is applied.
bool RunPageOptionsDialog(TfrPage* page, bool& unlimitedHeight, const std::function<void()>& accepted = {});

} // namespace orv::reports::designer
