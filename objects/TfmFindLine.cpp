/*
 * A find dialog built in code, a single shared instance of it, and a text search over a data set's
 * rows and fields. The dialog keeps a history of found texts with the most recent first, capped at
 * HistorySize. When the dialog hides, it records the chosen direction and origin and resets both
 * options to forward and from cursor. SearchDataSet either shows the dialog or repeats the last
 * search from the grid's selected column. It scans the rest of the current row, then whole rows in
 * the chosen direction, comparing upper-cased display text. A hit selects the matching grid
 * column; a miss returns to the starting record and shows a message.
 */
#include "objects/TfmFindLine.h"

#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"
#include "platform/component/Strings.h"
#include "platform/data/ControlsGuard.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"

#include <memory>

using namespace orv::platform;
using namespace orv::platform::component;
using namespace orv::platform::ui;

namespace orv::objects {

ORV_IMPLEMENT_CLASS(TfmFindLine, TForm)

void TfmFindLine::DeclareProperties(TPropertyTable<TfmFindLine>&) {}

TfmFindLine::TfmFindLine(TComponent* owner) : TForm(owner)
{
    SetName("fmFindLine");
    SetCaption("Find");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 330, 170);

    lbFind = new TLabel(this);
    lbFind->SetParent(this);
    lbFind->SetCaption("Text to find");
    lbFind->SetBounds(8, 12, 80, 16);
    cbFind = new TComboBox(this);
    cbFind->SetParent(this);
    cbFind->SetBounds(90, 8, 230, 22);
    // Ok is enabled only while the box holds text; the call at the end of the constructor sets its
    // first state.
    cbFind->OnChange.Set([this](TObject*) { UpdateOk(); });

    auto radio = [&](const char* caption, int left, std::initializer_list<const char*> items, int index) {
        auto* g = new TRadioGroup(this);
        g->SetParent(this);
        g->SetCaption(caption);
        g->SetBounds(left, 40, 152, 76);
        for (const char* item : items)
            g->Items()->Add(item);
        g->SetItemIndex(index);
        // Enabled by the search before the window is shown.
        g->SetEnabled(false);
        return g;
    };
    rgDirection = radio("Direction", 8, {"Forwar&d", "&Backward"}, 0);
    // Origin starts at Entire scope only for the first showing; after that, OnHide resets it to
    // From cursor.
    rgOrigin = radio("Origin", 168, {"&From cursor", "&Entire scope"}, 1);

    btOk = new TButton(this);
    btOk->SetParent(this);
    btOk->SetCaption("&Ok");
    btOk->SetDefault(true);
    btOk->SetBounds(164, 128, 75, 25);
    btOk->OnClick.Set([this](TObject*) { Accept(); });
    btCancel = new TButton(this);
    btCancel->SetParent(this);
    btCancel->SetCaption("Cancel");
    btCancel->SetCancel(true);
    // Cancel closes with mrCancel; only Accept closes with mrOk.
    btCancel->SetModalResult(mrCancel);
    btCancel->SetBounds(245, 128, 75, 25);

    // The last text comes up selected: typing replaces it, an arrow key keeps it.
    OnActivate.Set([this](TObject*) {
        cbFind->SetFocus();
        cbFind->SelectAll();
    });
    // Each search starts forward from the cursor unless told otherwise.
    OnHide.Set([this](TObject*) {
        // These are read before the reset below, so ChosenDirection and ChosenEntireScope report
        // the user's choice after the window has closed.
        m_chosenDirection = Direction();
        m_chosenEntireScope = EntireScope();
        rgDirection->SetItemIndex(0);
        rgOrigin->SetItemIndex(0);
    });
    UpdateOk();
}

std::string TfmFindLine::Text() const
{
    return cbFind->Text();
}

void TfmFindLine::SetText(const std::string& text)
{
    cbFind->SetText(text);
}

std::vector<std::string> TfmFindLine::History() const
{
    std::vector<std::string> items;
    for (int i = 0; i < cbFind->Items()->Count(); ++i)
        items.push_back(cbFind->Items()->List()[i]);
    return items;
}

int TfmFindLine::Direction() const
{
    // 1 means forward and 2 means backward.
    return rgDirection->ItemIndex() == 1 ? 2 : 1;
}

void TfmFindLine::SetDirection(int direction)
{
    // Any other value leaves the current choice unchanged.
    if (direction == 1 || direction == 2)
        rgDirection->SetItemIndex(direction - 1);
}

bool TfmFindLine::EntireScope() const
{
    return rgOrigin->ItemIndex() == 1;
}

void TfmFindLine::SetEntireScope(bool entire)
{
    rgOrigin->SetItemIndex(entire ? 1 : 0);
}

void TfmFindLine::EnableOptions()
{
    rgDirection->SetEnabled(true);
    rgOrigin->SetEnabled(true);
}

void TfmFindLine::UpdateOk()
{
    btOk->SetEnabled(!cbFind->Text().empty());
}

void TfmFindLine::Accept()
{
    const std::string text = base::Trim(cbFind->Text());
    // Text of only spaces leaves the dialog open, because no modal result is set.
    if (text.empty())
        return;
    base::TStringList& items = cbFind->Items()->List();
    const int at = items.IndexOf(text);
    // Example: with history [a, b, c], accepting b gives [b, a, c]. A new text first removes
    // entries from the end until fewer than HistorySize remain.
    if (at >= 0) {
        items.Delete(at);
    } else {
        while (items.Count() >= HistorySize)
            items.Delete(items.Count() - 1);
    }
    items.Insert(0, text);
    cbFind->Items()->Changed();
    cbFind->SetText(text);
    SetModalResult(mrOk);
}

namespace {

std::unique_ptr<TfmFindLine>& Instance()
{
    // The form is created on first need and destroyed by FreeFindLine.
    static std::unique_ptr<TfmFindLine> form;
    return form;
}

bool Matches(const data::TField& field, const std::string& upperText)
{
    // Boolean and hidden fields never match. The search text must already be upper-cased by the
    // caller.
    return field.DataType() != data::TFieldType::ftBoolean && field.Visible()
           && base::UpperCase(field.DisplayText()).find(upperText) != std::string::npos;
}

} // namespace

TfmFindLine* FindLine()
{
    return Instance().get();
}

void FreeFindLine()
{
    Instance().reset();
}

TfmFindLine& EnsureFindLine()
{
    if (!Instance())
        Instance() = std::make_unique<TfmFindLine>(nullptr);
    return *Instance();
}

void ShowTextNotFound(bool found)
{
    if (found)
        return;
    // With no dialog, the message shows no text.
    const std::string text = FindLine() ? FindLine()->Text() : std::string();
    TDialogService::MessageDlg("String not found\r" + text, mtInformation, Btn(mbOK));
}

void SearchDataSet(bool showDialog, data::TDataSet& ds, grid::TDBGrid* grid, std::uint8_t direction)
{
    // The bookmark is taken before anything can move the record, so a miss can return to it.
    const data::TBookmark start = ds.GetBookmark();
    if (!Instance()) {
        Instance() = std::make_unique<TfmFindLine>(nullptr);
        // The first search, or one with no remembered text, always shows the dialog.
        showDialog = true;
    } else if (Instance()->Text().empty()) {
        showDialog = true;
    }
    TfmFindLine& form = *Instance();
    form.SetDirection(direction);
    form.EnableOptions();

    const int last = ds.FieldCount() - 1;
    int index = 0;
    bool forward = true;
    if (showDialog) {
        // Cancelling returns before the record or the grid is touched.
        if (form.ShowModal() != mrOk)
            return;
        forward = form.ChosenDirection() == 1;
        // Entire scope starts from the first or last record instead of the current one.
        if (form.ChosenEntireScope()) {
            if (forward)
                ds.First();
            else
                ds.Last();
        }
        index = forward ? 0 : last;
    } else {
        forward = form.Direction() == 1;
        data::TField* selected = grid ? grid->SelectedField() : nullptr;
        // Example: selected field 3 searching forward starts at 4. With no selected field, -1 or
        // last + 1 makes the scan start at field 0 or at the last field.
        const int at = selected ? selected->Index() : (forward ? -1 : last + 1);
        index = forward ? at + 1 : at - 1;
    }

    const std::string text = base::UpperCase(form.Text());
    data::TField* found = nullptr;
    {
        const data::ControlsGuard disabled(ds);
        // An empty data set is not scanned. A MoveBy result of 0 means the record did not move, so
        // the scan stops at the end of the data set.
        while (!found && !ds.IsEmpty()) {
            for (int i = index; !found && i >= 0 && i <= last; i += forward ? 1 : -1)
                if (Matches(*ds.Fields(i), text))
                    found = ds.Fields(i);
            if (found || ds.MoveBy(forward ? 1 : -1) == 0)
                break;
            // Every later row is scanned from its first field forward, or from its last field
            // backward.
            index = forward ? 0 : last;
        }
        if (!found && start)
            ds.GotoBookmark(start);
    }
    if (!found) {
        ShowTextNotFound(false);
        return;
    }
    if (grid)
        for (int i = 0; i < grid->VisibleColumnCount(); ++i)
            if (grid->VisibleColumn(i)->Field() == found) {
                grid->SetSelectedIndex(i);
                break;
            }
}

} // namespace orv::objects
