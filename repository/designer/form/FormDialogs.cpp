/*
 * Builds the form editor's three layout dialogs (alignment, size and grid options) and the text
 * checks behind their number entries, then installs them as callbacks in FormEditorDialogs. Each
 * dialog derives from TLayoutDialog, which gives the bold dialog style, an OK/Cancel row that sets
 * the client height, and edits that keep only digits and full stops. TChoiceGroup lays radio
 * buttons out in a group box and reports which one is checked. Each callback creates its dialog,
 * shows it modally and copies the choices out only on OK. CheckSizeEntry and CheckGridEntries run
 * in OnCloseQuery to keep the dialog open on a bad entry, while EntryValue and GridStep clamp what
 * is read afterwards.
 */
#include "repository/designer/form/FormDialogs.h"

#include "platform/component/PropertyTable.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <optional>

namespace orv::repository::designer::form {

using namespace orv::platform;
using component::TComponent;

namespace {

// A whole decimal number, as the text-to-integer conversion takes it.
std::optional<long long> ToInteger(const std::string& text)
{
    std::string t = text;
    // For an all-space text, find_first_not_of gives npos and the whole string is erased. On the
    // empty string, find_last_not_of gives npos, and npos + 1 wraps to 0, so the next erase is
    // harmless and the empty check below catches it.
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    if (t.empty())
        return std::nullopt;
    long long v = 0;
    // from_chars must consume every trimmed character, so "12a" and "1.5" give nullopt, as does a
    // leading '+' or a value beyond long long's range. " 42 " gives 42.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return v;
}

int EntryValue(const std::string& text)
{
    // An empty entry counts as 0 and unparsable text also gives 0. The value is clamped to
    // ±1000000 before narrowing to int, so "2000000" becomes 1000000.
    std::optional<long long> v = ToInteger(text.empty() ? "0" : text);
    return v ? static_cast<int>(std::clamp<long long>(*v, -1000000, 1000000)) : 0;
}

// Grid increments are single bytes: a larger entry is taken as 255.
int GridStep(const std::string& text)
{
    // Empty or unparsable text is taken as 1, and the result lies in 1..255: "0" gives 1, "-5"
    // gives 1 and "300" gives 255.
    return static_cast<int>(std::clamp<long long>(ToInteger(text).value_or(1), 1, 255));
}

} // namespace

// Minus signs and spaces are dropped along with everything else except digits and '.'. The full
// stop survives here even though ToInteger rejects it, so "1.5" reaches the checks and is reported
// as invalid.
std::string NumberEntryText(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.')
            out += c;
    return out;
}

// Returns an empty string when the entry is acceptable, otherwise the message to show. Empty or
// non-integer text gets the "Invalid" message; zero or negative gets the "greater than 0" one.
std::string CheckSizeEntry(const std::string& text, bool width)
{
    std::optional<long long> v = ToInteger(text);
    if (!v)
        return width ? "Invalid width entry.  Please re-enter." : "Invalid height entry.  Please re-enter.";
    if (*v <= 0)
        return width ? "Width must be greater than 0" : "Height must be greater than 0";
    return {};
}

std::string CheckGridEntries(const std::string& x, const std::string& y)
{
    // Both entries must parse before either sign is looked at. A bad Y is therefore reported as
    // invalid even when X is 0.
    std::optional<long long> vx = ToInteger(x), vy = ToInteger(y);
    if (!vx || !vy)
        return "Invalid increment entry - please re-enter";
    if (*vx <= 0)
        return "X increment must be greater than 0";
    if (*vy <= 0)
        return "Y increment must be greater than 0";
    return {};
}

// ------------------------------------------------------------ TChoiceGroup

TChoiceGroup::TChoiceGroup(ui::TWinControl* parent, const std::string& caption,
                           const std::vector<std::string>& items, int left, int top, int width)
{
    m_box = new ui::TGroupBox(parent);
    m_box->SetParent(parent);
    m_box->SetCaption(caption);
    // The box allows 24 pixels for its caption and border plus 20 per item. Three items give an
    // 84-pixel box with buttons at 18, 38 and 58.
    m_box->SetBounds(left, top, width, 24 + 20 * static_cast<int>(items.size()));
    int y = 18;
    for (const std::string& text : items) {
        auto* r = new ui::TRadioButton(parent);
        r->SetParent(m_box);
        r->SetCaption(text);
        r->SetBounds(10, y, width - 20, 18);
        m_items.push_back(r);
        y += 20;
    }
}

int TChoiceGroup::ItemIndex() const
{
    // Returns the first checked button's index, or -1 when none is checked.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Checked())
            return static_cast<int>(i);
    return -1;
}

void TChoiceGroup::SetItemIndex(int index)
{
    // An out-of-range index is ignored and leaves the current check as it was.
    if (index >= 0 && index < static_cast<int>(m_items.size()))
        m_items[static_cast<size_t>(index)]->SetChecked(true);
}

// ------------------------------------------------------------ TLayoutDialog

ORV_IMPLEMENT_CLASS(TLayoutDialog, ui::TForm)
ORV_IMPLEMENT_CLASS(TAlignmentForm, TLayoutDialog)
ORV_IMPLEMENT_CLASS(TSizeForm, TLayoutDialog)
ORV_IMPLEMENT_CLASS(TGridOptions, TLayoutDialog)

void TLayoutDialog::DeclareProperties(component::TPropertyTable<TLayoutDialog>&) {}
void TAlignmentForm::DeclareProperties(component::TPropertyTable<TAlignmentForm>&) {}
void TSizeForm::DeclareProperties(component::TPropertyTable<TSizeForm>&) {}
void TGridOptions::DeclareProperties(component::TPropertyTable<TGridOptions>&) {}

TLayoutDialog::TLayoutDialog(TComponent* owner) : ui::TForm(owner)
{
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    // A desktop dialog font has no counterpart here: the default family,
    // bold as the dialogs were.
    Font()->SetStyle(ui::FontStyle(ui::fsBold));
}

void TLayoutDialog::PlaceButtons(int top)
{
    m_ok = new ui::TButton(this);
    m_ok->SetParent(this);
    m_ok->SetCaption("OK");
    m_ok->SetModalResult(ui::mrOk);
    m_ok->SetDefault(true);
    // Cancel sits 88 pixels from the right edge and OK 84 pixels left of it. SetClientWidth must
    // come before this call, because both positions are taken from ClientWidth.
    m_ok->SetBounds(ClientWidth() - 172, top, 75, 25);
    m_cancel = new ui::TButton(this);
    m_cancel->SetParent(this);
    m_cancel->SetCaption("Cancel");
    m_cancel->SetModalResult(ui::mrCancel);
    m_cancel->SetCancel(true);
    m_cancel->SetBounds(ClientWidth() - 88, top, 75, 25);
    // Adds the 25-pixel button height plus a 12-pixel bottom margin.
    SetClientHeight(top + 37);
}

ui::TEdit* TLayoutDialog::NumberEdit(const std::string& name, int left, int top)
{
    auto* e = new ui::TEdit(this);
    e->SetName(name);
    e->SetParent(this);
    e->SetBounds(left, top, 50, 21);
    // Typed text keeps digits and the full stop only.
    e->OnChange.Set([e](component::TObject*) {
        // The comparison stops the handler from looping if SetText raises OnChange again, since
        // the second pass has nothing to remove.
        std::string kept = NumberEntryText(e->Text());
        if (kept != e->Text())
            e->SetText(kept);
    });
    return e;
}

// ----------------------------------------------------------- TAlignmentForm

TAlignmentForm::TAlignmentForm(TComponent* owner)
    : TLayoutDialog(owner),
      Horizontal(this, " Horizontal ",
                 {"No Change", "Left Sides", "Centers", "Right Sides", "Space Equally", "Center in window"}, 8, 8, 150),
      Vertical(this, " Vertical ", {"No Change", "Tops", "Centers", "Bottoms", "Space Equally", "Center in window"},
               166, 8, 150)
{
    SetCaption("Alignment");
    SetClientWidth(324);
    // The buttons go 10 pixels below the Horizontal box. Both groups have six items, so the two
    // boxes are the same height.
    PlaceButtons(Horizontal.Box()->Top() + Horizontal.Box()->Height() + 10);
}

void TAlignmentForm::DoShow()
{
    Horizontal.SetItemIndex(acNoChange);
    Vertical.SetItemIndex(acNoChange);
    TLayoutDialog::DoShow();
}

// --------------------------------------------------------------- TSizeForm

TSizeForm::TSizeForm(TComponent* owner)
    : TLayoutDialog(owner),
      Width(this, " Width ", {"No Change", "Shrink to smallest", "Grow to largest", "Width:"}, 8, 8, 180),
      Height(this, " Height ", {"No Change", "Shrink to smallest", "Grow to largest", "Height:"}, 196, 8, 180)
{
    SetCaption("Size");
    SetClientWidth(384);
    // Narrowing the value radio leaves room for the number edit placed 84 pixels into the box on
    // that radio's row.
    Width.Item(scValue)->SetWidth(70);
    Height.Item(scValue)->SetWidth(70);
    const int row = Width.Box()->Top() + 18 + 20 * scValue;
    SizeWidth = NumberEdit("SizeWidth", Width.Box()->Left() + 84, row - 2);
    SizeHeight = NumberEdit("SizeHeight", Height.Box()->Left() + 84, row - 2);
    // The edits overlap the group boxes' area, so they are brought to the front to stay visible
    // and clickable.
    SizeWidth->BringToFront();
    SizeHeight->BringToFront();
    PlaceButtons(Width.Box()->Top() + Width.Box()->Height() + 10);
    OnCloseQuery.Set([this](component::TObject*, bool& canClose) { CheckOnClose(canClose); });
}

void TSizeForm::DoShow()
{
    // Each showing resets the choices and the edits, so a reused dialog does not carry over
    // earlier entries.
    Width.SetItemIndex(scNoChange);
    Height.SetItemIndex(scNoChange);
    SizeWidth->SetText("0");
    SizeHeight->SetText("0");
    TLayoutDialog::DoShow();
}

void TSizeForm::CheckOnClose(bool& canClose)
{
    // Cancel, or any other close that is not OK, skips the checks.
    if (ModalResult() != ui::mrOk)
        return;
    // The width first; the height only once the width passed.
    const struct
    {
        TChoiceGroup* group;
        ui::TEdit* edit;
        bool width;
    } entries[] = {{&Width, SizeWidth, true}, {&Height, SizeHeight, false}};
    for (const auto& e : entries) {
        // An edit is checked only when its group has the value choice selected; otherwise its text
        // is ignored.
        if (e.group->ItemIndex() != scValue)
            continue;
        std::string message = CheckSizeEntry(e.edit->Text(), e.width);
        if (!message.empty()) {
            ui::TDialogService::ShowMessage(message);
            e.edit->SetFocus();
            canClose = false;
            // Focus goes to the faulty edit, and returning here means only one message is shown
            // per attempt.
            return;
        }
    }
}

// ------------------------------------------------------------ TGridOptions

TGridOptions::TGridOptions(TComponent* owner)
    : TLayoutDialog(owner), Marker(this, " Grid Marker ", {"&Small Dots", "Large &Dots", "&Lines"}, 8, 34, 140)
{
    SetCaption("Grid Options");
    SetClientWidth(310);
    ShowGrid = new ui::TCheckBox(this);
    ShowGrid->SetParent(this);
    ShowGrid->SetCaption("Show Grid");
    ShowGrid->SetBounds(8, 8, 140, 20);
    auto* sizeBox = new ui::TGroupBox(this);
    sizeBox->SetParent(this);
    sizeBox->SetCaption(" Grid Size ");
    // The size box is given the marker box's height so the two sit level.
    sizeBox->SetBounds(156, 34, 146, Marker.Box()->Height());
    auto label = [&](const std::string& text, int top) {
        auto* l = new ui::TLabel(this);
        l->SetParent(sizeBox);
        l->SetCaption(text);
        l->SetBounds(8, top, 80, 17);
    };
    label("X Increment:", 22);
    label("Y Increment:", 48);
    // The edit is made with the form as parent and then moved into sizeBox, so the bounds set
    // afterwards are relative to the box.
    XStep = NumberEdit("XStep", 0, 0);
    XStep->SetParent(sizeBox);
    XStep->SetBounds(88, 18, 50, 21);
    YStep = NumberEdit("YStep", 0, 0);
    YStep->SetParent(sizeBox);
    YStep->SetBounds(88, 44, 50, 21);
    PlaceButtons(Marker.Box()->Top() + Marker.Box()->Height() + 10);
    // Checked whichever way the dialog closes, Cancel too.
    OnCloseQuery.Set([this](component::TObject*, bool& canClose) {
        std::string message = CheckGridEntries(XStep->Text(), YStep->Text());
        if (!message.empty()) {
            ui::TDialogService::ShowMessage(message);
            canClose = false;
        }
    });
}

void TGridOptions::Load(const TGridSettings& grid)
{
    ShowGrid->SetChecked(grid.Show);
    // Style is not checked here. An out-of-range value leaves no radio checked, and Result then
    // turns the -1 into 0.
    Marker.SetItemIndex(grid.Style);
    XStep->SetText(std::to_string(grid.StepX));
    YStep->SetText(std::to_string(grid.StepY));
}

TGridSettings TGridOptions::Result() const
{
    TGridSettings g;
    g.Show = ShowGrid->Checked();
    g.Style = std::max(0, Marker.ItemIndex());
    // OnCloseQuery has already required positive integers, and GridStep still caps each step at
    // 255.
    g.StepX = GridStep(XStep->Text());
    g.StepY = GridStep(YStep->Text());
    return g;
}

// ------------------------------------------------------------- registration

// The dialogs have no owner: owned by the designed frame they would be
// among its components while open.
void RegisterFormDialogs()
{
    TFormEditorDialogs& d = FormEditorDialogs();
    d.Alignment = [](ui::TWinControl*, int& h, int& v) {
        // unique_ptr frees the dialog when the callback returns, on OK and on cancel alike.
        std::unique_ptr<TAlignmentForm> f(new TAlignmentForm(nullptr));
        if (f->ShowModal() != ui::mrOk)
            return false;
        h = f->Horizontal.ItemIndex();
        v = f->Vertical.ItemIndex();
        return true;
    };
    d.Size = [](ui::TWinControl*, int& h, int& v, int& width, int& height) {
        std::unique_ptr<TSizeForm> f(new TSizeForm(nullptr));
        if (f->ShowModal() != ui::mrOk)
            return false;
        h = f->Width.ItemIndex();
        v = f->Height.ItemIndex();
        // Both sizes are read even when their group is not on the value choice; the edit then
        // holds "0" unless the user typed something.
        width = EntryValue(f->SizeWidth->Text());
        height = EntryValue(f->SizeHeight->Text());
        return true;
    };
    d.Grid = [](ui::TWinControl*, TGridSettings& grid) {
        std::unique_ptr<TGridOptions> f(new TGridOptions(nullptr));
        // The current settings are loaded before showing, and grid is left untouched unless OK is
        // pressed.
        f->Load(grid);
        if (f->ShowModal() != ui::mrOk)
            return false;
        grid = f->Result();
        return true;
    };
}

} // namespace orv::repository::designer::form
