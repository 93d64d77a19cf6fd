/*
 * Translates between the designer's stored options and the controls of the "Designer options"
 * dialog, and runs that dialog. DesOptionsOf turns option codes into checkbox states and radio
 * indices, SetValues puts them on the controls, Values reads them back, and DesOptionsFrom writes
 * them over a copy of the options. Fields the dialog does not show keep their values.
 * RunDesignerOptionsDialog chains the four and applies the result only on OK.
 */
#include "reports/designer/dialogs/TfrDesOptionsForm.h"

#include "reports/designer/dialogs/DialogKit.h"
#include "reports/views/FrViewDraw.h"

#include "platform/component/PropertyTable.h"

#include <memory>

namespace orv::reports::designer {

using namespace platform::ui;
using platform::component::TComponent;
using platform::component::TPropertyTable;

TfrDesOptionsValues DesOptionsOf(const TfrDesignerOptions& o)
{
    TfrDesOptionsValues v;
    v.ShowGrid = o.GridShow;
    v.AlignToGrid = o.GridAlign;
    // Only the three sizes that have a radio button map to an index; a size such as 10 gives -1,
    // so SetValues leaves all three grid radios unchecked.
    v.GridRadio = o.GridSize == 4 ? 0 : o.GridSize == 8 ? 1 : o.GridSize == 18 ? 2 : -1;
    v.ShowContents = o.Selection == 1;
    // Units outside 0..2 likewise check no unit radio.
    v.UnitsRadio = o.Units >= 0 && o.Units <= 2 ? o.Units : -1;
    v.ColoredButtons = !o.GrayButtons;
    v.EditAfterInsert = o.EditAfterInsert;
    v.BandTitles = o.BandTitles;
    // PagePosition 5 checks the first ("Center") radio, 3 the second and 4 the third; any other
    // code checks none.
    v.PositionRadio = o.PagePosition == 5 ? 0 : o.PagePosition == 3 ? 1 : o.PagePosition == 4 ? 2 : -1;
    return v;
}

TfrDesignerOptions DesOptionsFrom(const TfrDesOptionsValues& v, TfrDesignerOptions o)
{
    o.GridShow = v.ShowGrid;
    o.GridAlign = v.AlignToGrid;
    // The way back has no -1 case: a group with nothing chosen falls to its last item, so an
    // unknown grid size of 10 comes back as 18 once OK is pressed.
    o.GridSize = v.GridRadio == 0 ? 4 : v.GridRadio == 1 ? 8 : 18;
    o.Selection = v.ShowContents ? 1 : 0;
    o.Units = v.UnitsRadio == 0 ? 0 : v.UnitsRadio == 1 ? 1 : 2;
    o.PagePosition = v.PositionRadio == 0 ? 5 : v.PositionRadio == 1 ? 3 : 4;
    o.GrayButtons = !v.ColoredButtons;
    o.EditAfterInsert = v.EditAfterInsert;
    o.BandTitles = v.BandTitles;
    return o;
}

ORV_IMPLEMENT_CLASS(TfrDesOptionsForm, TForm)

void TfrDesOptionsForm::DeclareProperties(TPropertyTable<TfrDesOptionsForm>&) {}

TfrDesOptionsForm::TfrDesOptionsForm(TComponent* owner) : TForm(owner)
{
    using namespace kit;
    SetName("frDesOptionsForm");
    SetCaption("Designer options");
    OkCancel(this, 440, 330, bOk, bCancel);
    auto* grid = Group(this, "GroupBox1", "Grid", 8, 8, 205, 150);
    CB1 = Check(this, grid, "CB1", "Show grid", 10, 20, 180);
    CB2 = Check(this, grid, "CB2", "Align to grid", 10, 42, 180);
    const char* sizes[3] = {"4 pixels", "8 pixels", "18 pixels (5mm)"};
    // Radio names run on across the groups (RB1..RB3 here, RB4..RB6 for units, RB7..RB9 for
    // position), so every control name on the form is distinct.
    for (int i = 0; i < 3; ++i)
        RB[i] = Radio(this, grid, "RB" + std::to_string(i + 1), sizes[i], 10, 70 + i * 24, 180);
    auto* units = Group(this, "GroupBox2", "Units", 221, 8, 205, 100);
    const char* unitNames[3] = {"Pixels", "MM", "Inches"};
    for (int i = 0; i < 3; ++i)
        Units[i] = Radio(this, units, "RB" + std::to_string(i + 4), unitNames[i], 10, 20 + i * 24, 180);
    auto* position = Group(this, "GroupBox3", "Page position", 221, 114, 205, 100);
    const char* positions[3] = {"Center", "Left", "Right"};
    for (int i = 0; i < 3; ++i)
        Pos[i] = Radio(this, position, "RB" + std::to_string(i + 7), positions[i], 10, 20 + i * 24, 180);
    auto* other = Group(this, "GroupBox4", "Other", 8, 164, 205, 120);
    CB3 = Check(this, other, "CB3", "Show object contents when moving or resizing", 10, 20, 190);
    CB4 = Check(this, other, "CB4", "Colored buttons", 10, 44, 190);
    CB5 = Check(this, other, "CB5", "Editing after insert", 10, 68, 190);
    CB6 = Check(this, other, "CB6", "Show band titles", 10, 92, 190);
}

void TfrDesOptionsForm::SetValues(const TfrDesOptionsValues& v)
{
    CB1->SetChecked(v.ShowGrid);
    CB2->SetChecked(v.AlignToGrid);
    CB3->SetChecked(v.ShowContents);
    CB4->SetChecked(v.ColoredButtons);
    CB5->SetChecked(v.EditAfterInsert);
    CB6->SetChecked(v.BandTitles);
    for (int i = 0; i < 3; ++i) {
        RB[i]->SetChecked(v.GridRadio == i);
        Units[i]->SetChecked(v.UnitsRadio == i);
        Pos[i]->SetChecked(v.PositionRadio == i);
    }
}

TfrDesOptionsValues TfrDesOptionsForm::Values() const
{
    TfrDesOptionsValues v;
    v.ShowGrid = CB1->Checked();
    v.AlignToGrid = CB2->Checked();
    v.ShowContents = CB3->Checked();
    v.ColoredButtons = CB4->Checked();
    v.EditAfterInsert = CB5->Checked();
    v.BandTitles = CB6->Checked();
    for (int i = 0; i < 3; ++i) {
        // Each index starts at -1 from the struct and stays there when its group has no checked
        // button; if several were checked, the last one wins.
        if (RB[i]->Checked())
            v.GridRadio = i;
        if (Units[i]->Checked())
            v.UnitsRadio = i;
        if (Pos[i]->Checked())
            v.PositionRadio = i;
    }
    return v;
}

bool RunDesignerOptionsDialog(TfrDesignerForm& d)
{
    auto form = std::make_unique<TfrDesOptionsForm>(nullptr);
    TfrDesignerOptions current = d.Options;
    // Units is taken from the designer itself rather than from its Options copy, so the dialog
    // shows the units in force now.
    current.Units = d.Units;
    form->SetValues(DesOptionsOf(current));
    if (form->ShowModal() != mrOk)
        return false;
    // current is the base, so fields the dialog does not cover pass through unchanged.
    TfrDesignerOptions o = DesOptionsFrom(form->Values(), current);
    d.ApplyOptions(o);
    // The page that is already current is set again after ApplyOptions, so it is set under the new
    // options.
    d.SetCurrentPage(d.CurPageIndex);
    return true;
}

} // namespace orv::reports::designer
