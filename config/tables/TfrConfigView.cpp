/*
 * Edits the classes of one view in a data-aware grid, with one tab per class mode. ShowView loads
 * the view's title and its filter and style lists, then opens the dataset for the mode of the
 * current tab. Changing tabs posts the pending row, commits, and reopens the dataset with the SQL
 * that TViewClassService builds for the new mode. The dataset runs in the pane's own transaction,
 * committed retaining after each post and delete and committed in full by HideView and the
 * destructor. The grid's popup creates or opens the class named in a row through the attached
 * designer.
 */
#include "config/tables/TfrConfigView.h"

#include "config/tables/TfrTableTree.h"
#include "config/tables/ViewClassService.h"
#include "platform/base/Exception.h"
#include "platform/base/Guid.h"
#include "platform/base/Text.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBTransaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "repository/designer/DesignItems.h"
#include "repository/designer/TfmOvProjExpl.h"
#include "script/EvalClassLoader.h"

#include <algorithm>

namespace orv::config::tables {

using namespace orv::platform;
using namespace orv::platform::ui;
using base::Trim;
using component::TObject;

namespace {

// SetModeFromTab picks ClassModes[tab], so these captions must stay in the order of ClassModes.
const char* const TabCaptions[] = {"Print", "Grid", "Insert", "Edit", "Action", "Shortcut"};
// The icons of the tabs in the shared image list, in the order of the tabs.
const int TabImages[] = {23, 26, 20, 20, 29, 32};

} // namespace

ORV_IMPLEMENT_CLASS_NO_PROPS(TfrConfigView, TFrame)

TfrConfigView::TfrConfigView(component::TComponent* owner) : TFrame(owner)
{
    SetVisible(false);
    SetAlign(alClient);
    // A private transaction, so commits here don't touch the rest of the program's work. With
    // nowait, a lock conflict fails at once instead of waiting.
    tr = std::make_unique<db::TIBTransaction>(core::dm ? core::dm->DB.get() : nullptr);
    for (const char* p : {"read_committed", "rec_version", "nowait"})
        tr->Params().Add(p);

    tc = new TTabControl(this);
    tc->SetParent(this);
    tc->SetAlign(alBottom);
    tc->SetHeight(24);
    // The strip under the grid: its tabs hang from the grid's lower edge.
    tc->SetTabPosition(tpBottom);
    tc->OnGetImageIndex.Set([this](TObject*, int tab, int& image) { tcGetImageIndex(tab, image); });
    if (core::dm)
        tc->SetImages(core::dm->ilMain.get());
    for (const char* caption : TabCaptions)
        tc->Tabs()->Add(caption);
    tc->OnChange.Set([this](TObject*) { tcChange(); });

    tb = new data::TIBDataSet(this);
    if (core::dm)
        tb->SetDatabase(core::dm->DB.get());
    tb->SetTransaction(tr.get());
    tb->AfterOpen = [this](data::TDataSet*) { tbAfterOpen(); };
    // Only inserted rows get their hidden keys: a new GUID, the current language and the shown
    // view. Edited rows keep the keys they already have.
    tb->BeforePost = [this](data::TDataSet* set) {
        if (set->State() != data::TDataSetState::dsInsert)
            return;
        set->FieldByName("CLASSGUID").SetAsString(base::NewGuidString());
        set->FieldByName("LANGID").SetAsInteger(core::dm->Lang().ID());
        set->FieldByName("VIEWID").SetAsInteger(ViewID);
    };
    // Every change is kept at once; the pane's transaction stays open.
    tb->AfterPost = [this](data::TDataSet*) { tr->CommitRetaining(); };
    tb->AfterDelete = [this](data::TDataSet*) { tr->CommitRetaining(); };
    ds = new data::TDataSource(this);
    ds->SetDataSet(tb);

    grd = new grid::TDBGrid(this);
    grd->SetParent(this);
    grd->SetAlign(alClient);
    grd->SetDataSource(ds);
    grd->OnKeyDown.Set([this](TObject*, int& key, TShiftState shift) {
        // Ctrl+Tab moves to the next tab and Ctrl+Shift+Tab to the previous one. Clearing key
        // stops the grid from also handling the Tab.
        if (key == VK_TAB && (shift & (1u << ssCtrl))) {
            NextTab(!(shift & (1u << ssShift)));
            key = 0;
        }
    });

    ppGrid = new TPopupMenu(this);
    imNewClass = new TMenuItem(this);
    imNewClass->SetCaption("New Class");
    imNewClass->OnClick.Set([this](TObject*) { imNewClassClick(); });
    ppGrid->Items()->Add(imNewClass);
    imOpenClass = new TMenuItem(this);
    imOpenClass->SetCaption("Open Class");
    imOpenClass->OnClick.Set([this](TObject*) { imOpenClassClick(); });
    ppGrid->Items()->Add(imOpenClass);
    // Both items are enabled or disabled again each time the menu opens.
    ppGrid->OnPopup.Set([this](TObject*) { ppGridChange(); });
    grd->SetPopupMenu(ppGrid);
}

// Closes the dataset and commits whatever the transaction still holds.
TfrConfigView::~TfrConfigView()
{
    if (tb->Active())
        tb->Close();
    if (tr->InTransaction())
        tr->Commit();
}

void TfrConfigView::Status(int panel, const std::string& text)
{
    if (m_designer)
        m_designer->SetStatusText(panel, text);
}

// Sets the ViewID that BeforePost and BuildSQL read. The filter and style lists are read only
// here, so a style added elsewhere appears only after the next ShowView.
void TfrConfigView::ShowView(int viewID)
{
    ViewID = viewID;
    TViewClassService service(*core::dm);
    Status(0, "UNION");
    Status(1, service.ViewTitle(viewID));
    FilterList = service.FilterList(viewID);
    StyleList = service.StyleList(viewID);
    if (!tr->InTransaction())
        tr->StartTransaction();
    SetModeFromTab();
    SetVisible(true);
}

void TfrConfigView::PostPending()
{
    // A click on the tab bar leaves the cell editor open (a tab bar takes
    // no focus): its text is taken first, as leaving the grid takes it. A
    // new row nothing was typed into is dropped.
    if (tb->Active())
        grd->PostRow(true);
}

bool TfrConfigView::SaveOrDropUnsavedWork()
{
    // Returns true when nothing is pending or the user agrees to drop the row; false asks the
    // caller to stay open.
    if (PostOrSay())
        return true;
    if (TDialogService::MessageDlg("The row being edited in \"View classes\" cannot be saved.\r\nClose the program "
                                   "without it?",
                                   mtConfirmation, mbYesNo) != mrYes)
        return false;
    tb->Cancel();
    return true;
}

bool TfrConfigView::PostOrSay()
{
    return Guarded([this] { PostPending(); });
}

void TfrConfigView::HideView()
{
    Status(0, "");
    Status(1, "");
    // The pane is left whatever happens: a row the database refuses is
    // dropped with the error shown, not kept open on a hidden grid.
    try {
        PostPending();
    } catch (const std::exception& e) {
        tb->Cancel();
        TDialogService::MessageDlg(e.what(), mtError, Btn(mbOK));
    }
    if (tb->Active())
        tb->Close();
    if (tr->InTransaction())
        tr->Commit();
    SetVisible(false);
}

void TfrConfigView::SetModeFromTab()
{
    const int tab = tc->TabIndex();
    // A tab index outside the modes, such as -1 with no tab selected, falls back to the first
    // mode.
    ClassMode = ClassModes[tab >= 0 && tab < ClassModeCount ? tab : 0];
    if (!tr->InTransaction())
        tr->StartTransaction();
    BuildSQL();
}

void TfrConfigView::BuildSQL()
{
    // The dataset must be closed before its SQL texts are replaced.
    if (tb->Active())
        tb->Close();
    const TViewClassSQL sql = TViewClassService::BuildSQL(ClassMode, core::dm->Lang().ID());
    tb->SelectSQL().SetText(sql.Select);
    tb->RefreshSQL().SetText(sql.Refresh);
    tb->ModifySQL().SetText(sql.Modify);
    tb->InsertSQL().SetText(sql.Insert);
    tb->DeleteSQL().SetText(sql.Delete);
    tb->ParamByName("VIEWID").SetAsInteger(ViewID);
    tb->ParamByName("LANGID").SetAsInteger(core::dm->Lang().ID());
    tb->Open();
}

void TfrConfigView::tbAfterOpen()
{
    // The key fields stay hidden and are not required, so the grid never demands them; BeforePost
    // fills them for new rows.
    for (const char* hidden : {"LANGID", "VIEWID", "STYLEID", "FILTERID", "CLASSGUID"})
        if (data::TField* f = tb->FindField(hidden)) {
            f->SetVisible(false);
            f->SetRequired(false);
        }
    // The position may be left empty.
    tb->FieldByName("ITEMPOS").SetRequired(false);
    // Columns are rebuilt on each open, because the filter column depends on the mode.
    grd->Columns()->Clear();
    auto column = [&](const char* field, const char* caption, int width) {
        grid::TColumn* c = grd->Columns()->Add();
        c->SetFieldName(field);
        c->SetCaption(caption);
        // In characters, as the grid measures its columns.
        c->SetWidth(width);
        return c;
    };
    grid::TColumn* cls = column("XCLASS", "Class Name", 30);
    // Class names come from the table tree for the mode's list; without a tree the pick list is
    // empty.
    cls->PickList().SetText(frTableTree() ? frTableTree()->ClassList(TViewClassService::ListOfMode(ClassMode)) : "");
    column("TITLE", "Title", 30);
    column("ITEMPOS", "Position", 8);
    grid::TColumn* style = column("STYLENAME", "Style", 20);
    style->SetButtonStyle(grid::ebsDropDown);
    for (const auto& [name, id] : StyleList)
        style->PickList().Add(name);
    // Names typed into the cells become ids; an empty cell stores none.
    tb->FieldByName("STYLENAME").OnSetText = [this](data::TField* f, const std::string& text) {
        const int id = TViewClassService::IdOf(StyleList, text, "Style name not found");
        if (id < 0)
            tb->FieldByName("STYLEID").Clear();
        else
            tb->FieldByName("STYLEID").SetAsInteger(id);
        f->SetAsString(text);
    };
    // Only modes with a filter get the filter column, and a filter may be left empty.
    if (TViewClassService::HasFilter(ClassMode)) {
        grid::TColumn* filter = column("FILTERTITLE", "Filter", 30);
        filter->SetButtonStyle(grid::ebsDropDown);
        for (const auto& [name, id] : FilterList)
            filter->PickList().Add(name);
        tb->FieldByName("FILTERTITLE").SetRequired(false);
        tb->FieldByName("FILTERTITLE").OnSetText = [this](data::TField* f, const std::string& text) {
            const int id = TViewClassService::IdOf(FilterList, text, "Filter name not found");
            if (id < 0)
                tb->FieldByName("FILTERID").Clear();
            else
                tb->FieldByName("FILTERID").SetAsInteger(id);
            f->SetAsString(text);
        };
    }
}

void TfrConfigView::tcGetImageIndex(int tab, int& image)
{
    // A tab without an icon gets -1.
    image = tab >= 0 && tab < static_cast<int>(std::size(TabImages)) ? TabImages[tab] : -1;
}

void TfrConfigView::tcChange()
{
    // The tab has moved already: a row the database refuses keeps the pane
    // on the tab it belongs to, still in edit.
    try {
        PostPending();
    } catch (...) {
        // Moves the tab back to the position of ClassMode in ClassModes, then rethrows so the
        // error still reaches the caller.
        const char* at = std::find(std::begin(ClassModes), std::end(ClassModes), ClassMode);
        tc->SetTabIndex(static_cast<int>(at - std::begin(ClassModes)));
        throw;
    }
    // Ends the transaction; SetModeFromTab then starts a new one for the new mode.
    if (tr->InTransaction())
        tr->Commit();
    SetModeFromTab();
}

void TfrConfigView::NextTab(bool forward)
{
    // If posting throws, the tab index has not changed yet, so the pane stays where it was.
    PostPending();
    if (tr->InTransaction())
        tr->Commit();
    const int n = ClassModeCount;
    // Wraps around both ways: with 6 tabs, forward from 5 gives 0, and back from 0 gives (0 + 5) %
    // 6 = 5.
    tc->SetTabIndex((tc->TabIndex() + (forward ? 1 : n - 1)) % n);
    SetModeFromTab();
}

void TfrConfigView::ppGridChange()
{
    // Open Class needs a current row with a non-blank class name; New Class needs an open dataset
    // and a designer with a repository.
    imOpenClass->SetEnabled(tb->Active() && !tb->IsEmpty() && !Trim(tb->FieldByName("XCLASS").AsString()).empty());
    imNewClass->SetEnabled(tb->Active() && m_designer && m_designer->Repository());
}

void TfrConfigView::imNewClassClick()
{
    if (!m_designer || !m_designer->Repository())
        return;
    const std::string parent = TViewClassService::ModeParent(ClassMode);
    const std::string name = repository::designer::InsertClassDialog(*m_designer->Repository(), parent);
    // An empty name means the class dialog was dismissed, so nothing is added.
    if (name.empty())
        return;
    m_designer->OpenClass(name, false);
    // The new class gets a row at once; the post fills its keys and commits.
    tb->Append();
    tb->FieldByName("XCLASS").SetAsString(name);
    tb->Post();
}

void TfrConfigView::imOpenClassClick()
{
    if (!m_designer || !m_designer->Repository() || !tb->Active() || tb->IsEmpty())
        return;
    const std::string name = Trim(tb->FieldByName("XCLASS").AsString());
    if (name.empty())
        return;
    // The block closes and frees the cursor before any dialog opens.
    std::string holder;
    {
        std::unique_ptr<script::TDataLoader> cursor = m_designer->Repository()->ReadClass(name, 0, 2);
        if (cursor && !cursor->Eof())
            holder = Trim(cursor->ReadString("USNAME"));
        if (cursor)
            cursor->Close();
    }
    // Nobody holds the class: Yes checks it out and opens it with the second argument false, No
    // opens it with true, and Cancel does nothing.
    if (holder.empty()) {
        switch (TDialogService::MessageDlg("Check out class " + name + " ?", mtConfirmation, mbYesNoCancel)) {
        case mrYes:
            m_designer->CheckOutClass(name);
            m_designer->OpenClass(name, false);
            break;
        case mrNo: m_designer->OpenClass(name, true); break;
        default: break;
        }
    } else {
        // A class held by the current user opens with false; one held by anyone else opens with
        // true.
        m_designer->OpenClass(name, holder != m_designer->CurUser());
    }
}

} // namespace orv::config::tables
