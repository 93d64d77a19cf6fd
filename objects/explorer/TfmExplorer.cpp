/*
 * The explorer window: a folder tree on the left, two tab containers (the main list and a lower
 * left pane) and a column of tool buttons, all sharing one TSharedConf that holds the transaction,
 * the SQL statement and what view is shown. The constructor builds the controls and wires the
 * tree, tab and timer events to the window's methods. A reused window is brought back to a blank
 * state by AfterFindOrCreate and Reset before each use. DoShow reads the stored layout and DoClose
 * writes it back, after both containers close their frames. As a picker, a data link follows the
 * list's current row to enable OK, and PickOKClick hands the picked ID to OnPick and then posts a
 * close.
 */
#include "objects/explorer/TfmExplorer.h"

#include "objects/GroupCache.h"
#include "objects/KsContainers.h"
#include "objects/explorer/Explorer.h"
#include "objects/explorer/ExplorerDetail.h"
#include "objects/TExplTabContainer.h"
#include "objects/TfrGroupFrame.h"
#include "objects/ViewConfiguration.h"

#include "core/KsHelpers.h"
#include "core/TFormsControl.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"
#include "platform/base/FormatText.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/os/Timer.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"

#include <cmath>

namespace orv::objects {

using namespace orv::platform;
using namespace orv::platform::ui;

namespace {

// Hooks handed in from elsewhere through the Set functions below; each stays empty until its
// setter runs, which is why MakeFilterScreen and RefreshDateLabel test them before calling.
TFilterScreenMaker g_filterScreenMaker;
TObjectExporter g_exporter;
TTransactionsOpener g_transactionsOpener;
TLedgerTitle g_ledgerTitle;

std::string ShortDate(base::TDateTime date)
{
    return base::DateToStr(date);
}

} // namespace

void SetFilterScreenMaker(TFilterScreenMaker maker) { g_filterScreenMaker = std::move(maker); }
void SetObjectExporter(TObjectExporter exporter) { g_exporter = std::move(exporter); }
void SetTransactionsOpener(TTransactionsOpener opener) { g_transactionsOpener = std::move(opener); }
void SetLedgerTitleSource(TLedgerTitle source) { g_ledgerTitle = std::move(source); }

namespace explorer_detail {
// Null when no maker has been set, so a caller has to cope with a window that has no filter
// screen.
std::unique_ptr<IExplorerFilterScreen> MakeFilterScreen()
{
    return g_filterScreenMaker ? g_filterScreenMaker() : nullptr;
}
const TObjectExporter& Exporter() { return g_exporter; }
const TTransactionsOpener& TransactionsOpener() { return g_transactionsOpener; }
} // namespace explorer_detail

ORV_IMPLEMENT_CLASS(TfmExplorer, core::TfmMultiMain)

void TfmExplorer::DeclareProperties(component::TPropertyTable<TfmExplorer>&) {}

TfmExplorer::TfmExplorer(component::TComponent* owner) : core::TfmMultiMain(owner)
{
    SetCaption("Explorer");
    SetBounds(0, 0, 780, 520);
    SetKeyPreview(true);
    BuildControls();
    BuildFolderMenu();

    // The transaction is set to read committed with record versions and nowait, so a lock conflict
    // fails at once instead of waiting.
    SharedConf = std::make_unique<TSharedConf>();
    if (SharedConf->Transaction) {
        base::TStringList& p = SharedConf->Transaction->Params();
        p.Clear();
        p.Add("read_committed");
        p.Add("rec_version");
        p.Add("nowait");
    }
    // The explorer is "X" to the scripts of its views.
    DeclareExplorerVariable(*this);
    // Both containers get the same shared state, so a view, data set or transaction set through
    // one is seen by the other; the main container starts as the active one.
    LeftContainer_ = std::make_unique<TExplTabContainer>(this, SharedConf.get());
    LeftContainer_->TabControl = tbcLeft;
    LeftContainer_->Mode = cmEdit;
    MainContainer = std::make_unique<TExplTabContainer>(this, SharedConf.get());
    MainContainer->TabControl = tbcView;
    ActiveContainer = MainContainer.get();

    // The 200 ms timer starts off; whatever enables it gets TimerStep run later, and the tree's
    // OnExit handler below runs a pending step at once when the tree loses the focus.
    timer = new os::TTimer(this);
    timer->SetName("timer");
    timer->SetInterval(200);
    timer->SetEnabled(false);
    timer->OnTimer.Set([this](component::TObject*) { TimerStep(); });
    // The window's close keeps what is typed into its row, as leaving the
    // row keeps it; an editing window's close saves it as its OK does.
    OnCloseQuery.Set([this](component::TObject*, bool& canClose) {
        canClose = SaveOrDropRow("Close the window without it?");
    });

    // TabChanging can veto a tab switch; TabChanged runs only after a switch is allowed, and each
    // handler is told which container its tabs belong to.
    tbcView->OnChanging.Set([this](component::TObject*, bool& allow) { allow = TabChanging(MainContainer.get()); });
    tbcView->OnChange.Set([this](component::TObject*) { TabChanged(MainContainer.get()); });
    tbcLeft->OnChanging.Set([this](component::TObject*, bool& allow) { allow = TabChanging(LeftContainer_.get()); });
    tbcLeft->OnChange.Set([this](component::TObject*) { TabChanged(LeftContainer_.get()); });

    tvMain->OnExpanding.Set([this](component::TObject*, TTreeNode* node, bool&) { ExpandNode(node); });
    tvMain->OnCollapsing.Set([this](component::TObject*, TTreeNode* node, bool&) { CollapseNode(node); });
    tvMain->OnChange.Set([this](component::TObject*, TTreeNode*) { SelectionChanged(); });
    // When the node whose menu is open is deleted, its group's loader takes its menu items back
    // and PopupNode is cleared, so nothing later reads a freed node.
    tvMain->OnDeletion.Set([this](component::TObject*, TTreeNode* node) {
        if (node == PopupNode) {
            if (const TGroupInfo* info = GetGroupInfo(NodeID(node)); info && info->LoaderClass)
                info->LoaderClass->UpdateMenu(this, false, *info);
            PopupNode = nullptr;
        }
    });
    tvMain->OnEnter.Set([this](component::TObject*) { PickSource = tvMain; });
    tvMain->SetDragNodes(true);
    tvMain->OnDragOver.Set(
        [this](component::TObject*, TTreeNode* dragged, TTreeNode* target, bool& accept) {
            accept = DragOverNode(dragged, target);
        });
    tvMain->OnDragDrop.Set([this](component::TObject*, TTreeNode* dragged, TTreeNode* target) {
        DropNode(dragged, target);
    });
    tvMain->OnExit.Set([this](component::TObject*) {
        if (Visible() && tvMain->Visible() && timer->Enabled())
            TimerStep();
    });
}

// The pick link goes first so that freeing frames below cannot call UpdatePickOK on a window being
// torn down; the frames are closed before the shared state is reset, since the containers were
// built with a pointer to it.
TfmExplorer::~TfmExplorer()
{
    m_pickLink.reset();
    timer->SetEnabled(false);
    ppTemp->Items()->Clear();
    // Walks the main container and every detail container chained under it.
    for (TExplTabContainer* c = MainContainer.get(); c; c = c->Detail)
        if (c->CurrentFrame)
            c->CurrentFrame->DropHeld();
    if (MainContainer)
        MainContainer->CloseFrames();
    if (LeftContainer_)
        LeftContainer_->CloseFrames();
    if (SharedConf)
        SharedConf->LoadViews(0);
    FilterScreen.reset();
    PrintScreen.reset();
    MainContainer.reset();
    LeftContainer_.reset();
    SharedConf.reset();
}

// ------------------------------------------------------------ IExplorerWindow

bool TfmExplorer::EditMode() const { return pnLButton->Visible(); }

void TfmExplorer::SetEditMode(bool value)
{
    // Leaving edit mode also clears insert mode, so a later edit cannot start in insert mode by
    // accident.
    pnLButton->SetVisible(value);
    if (value)
        PlaceEditButtons();
    else
        SharedConf->InsertMode = false;
}

void TfmExplorer::PlaceEditButtons()
{
    // Right-aligns the edit buttons with the left pane's right edge; a pane at 0 and 245 wide with
    // an 80 wide panel puts it at 165, and a panel wider than the pane is held at 0.
    pnLButton->SetLeft(std::max(0, pnLeft->Left() + pnLeft->Width() - pnLButton->Width()));
}

void TfmExplorer::EnableFolderItems(bool enabled)
{
    for (TMenuItem* item : {imProperties, imShorcut, imExport, imEditSub, imDeleteGroup, imAddsub, imNewShortcut})
        item->SetEnabled(enabled);
}

void TfmExplorer::ShowOpenItem(bool shown)
{
    imOpen->SetVisible(shown);
    imOpen->SetEnabled(shown);
}

void TfmExplorer::ShowLeftPane(bool shown)
{
    // Showing brings back the whole left pane and its splitter; hiding takes away only the lower
    // view, leaving the tree and splitter as they are, while HideLeftPane hides the pane entirely.
    if (shown) {
        pnLeft->SetVisible(true);
        Splitter->SetVisible(true);
        pnLeftView->SetVisible(true);
        LeftContainer_->SetEnabled(true);
    } else {
        LeftContainer_->SetEnabled(false);
        pnLeftView->SetVisible(false);
    }
}

void TfmExplorer::HideLeftPane()
{
    LeftContainer_->SetEnabled(false);
    pnLeft->SetVisible(false);
    Splitter->SetVisible(false);
}

void TfmExplorer::ShowLeftPaneOnly()
{
    // The left pane fills the window, with the main list, tool bar and splitter hidden and
    // disabled; the lower view then takes the pane and the tree is hidden, which ShowTreeOnly
    // swaps round.
    MainContainer->SetEnabled(false);
    pnMain->SetVisible(false);
    ToolsScroll->SetVisible(false);
    Splitter->SetVisible(false);
    pnLeft->SetAlign(alClient);
    pnLeft->SetVisible(true);
    pnLeftView->SetAlign(alClient);
    pnLeftView->SetVisible(true);
    tvMain->SetVisible(false);
}

void TfmExplorer::ShowTreeOnly()
{
    ShowLeftPaneOnly();
    pnLeftView->SetVisible(false);
    tvMain->SetVisible(true);
}

// ------------------------------------------------------- creation and reuse

void TfmExplorer::AfterFindOrCreate()
{
    // A found or newly created window is reset, taken out of edit mode and cut loose from any
    // caller's data set; the transaction, ledger and date are taken from the data module only when
    // one exists.
    core::TfmMultiMain::AfterFindOrCreate();
    Reset();
    SetEditMode(false);
    SharedConf->MasterDataSet = nullptr;
    SharedConf->EditViewID = 0;
    if (core::dm)
        SetTransaction(SharedConf->Transaction.get());
    if (core::dm) {
        CurrentLedgerID = core::dm->ReflectionId();
        m_currentDate = core::dm->WorkDate();
    }
    LayoutKey.clear();
    SetCaption("Explorer");
    ShowPending = false;
    FilterReloadPending = false;
}

// Clears the tree, what is shown, both containers' frames and the pick state, and puts the panels
// back to their starting layout with a left pane 245 wide.
void TfmExplorer::Reset()
{
    timer->SetEnabled(false);
    tvMain->SetVisible(false);
    PopupNode = nullptr;
    tvMain->Items().Clear();
    SharedConf->LocateObjectID = 0;
    SharedConf->CurrentView = nullptr;
    SharedConf->ShownViewID = -1;
    SharedConf->ShownStyleID = 0;
    SharedConf->ShownRealViewID = 0;
    SharedConf->DefaultGroup = 0;
    SharedConf->ShownFilterID = 0;
    SharedConf->ShownTableName.clear();
    SharedConf->RefObjField.clear();
    SharedConf->LoadViews(0);
    MainContainer->CloseFrames();
    LeftContainer_->CloseFrames();
    SharedConf->SetMainDataSet(nullptr);
    SharedConf->LinkSource = nullptr;
    ActiveContainer = MainContainer.get();
    OnPick = nullptr;
    PickTag.clear();
    PickKind = TPickKind::ObjectOrFolder;
    btROK->SetEnabled(true);
    LayoutKey.clear();
    LayoutLoaded = false;
    FilterApplyPending = false;
    if (FilterScreen)
        FilterScreen->Clear();
    pnLeft->SetAlign(alLeft);
    pnLeft->SetVisible(true);
    pnLeft->SetWidth(245);
    pnLeftView->SetAlign(alBottom);
    pnLeftView->SetVisible(false);
    Splitter->SetVisible(true);
    pnMain->SetVisible(true);
    ToolsScroll->SetVisible(true);
    pnRButton->SetVisible(false);
}

void TfmExplorer::SetTransaction(db::TIBTransaction* transaction)
{
    // The shared view state owns the explorer's one transaction; another
    // one handed in replaces it only as the statement's transaction.
    if (SharedConf->Transaction && SharedConf->Transaction.get() != transaction &&
        SharedConf->Transaction->InTransaction())
        SharedConf->Transaction->Rollback();
    // Handing in the explorer's own transaction leaves it open, since the rollback above is
    // skipped for it.
    if (SharedConf->SQL)
        SharedConf->SQL->SetTransaction(transaction);
}

db::TIBSQL& TfmExplorer::SQL() { return *SharedConf->SQL; }

bool TfmExplorer::InsertMode() const { return SharedConf->InsertMode; }

void TfmExplorer::AfterEdit() { SharedConf->Actions->DoActiveAfterEdit(); }

// ------------------------------------------------------------------- picking

// Tells a picker's OK when the list's current row changes.
class TfmExplorer::TPickRowLink : public data::TDataLink
{
public:
    explicit TPickRowLink(TfmExplorer& explorer) : m_explorer(explorer) {}

protected:
    // A data source going away is a frame being freed: nothing of it is
    // asked then.
    void ActiveChanged() override
    {
        if (DataSource())
            m_explorer.UpdatePickOK();
        else if (m_explorer.PickKind == TPickKind::Object)
            m_explorer.btROK->SetEnabled(false);
    }
    void DataSetChanged() override { m_explorer.UpdatePickOK(); }
    void DataSetScrolled() override { m_explorer.UpdatePickOK(); }

private:
    TfmExplorer& m_explorer;
};

void TfmExplorer::ShowAsPicker(TCustomForm* callerForm,
                               std::function<void(TfmExplorer*, TfmExplorer*, const std::string&, int)> onPick)
{
    SetCallerForm(callerForm);
    OnPick = std::move(onPick);
    Show();
}

int TfmExplorer::PickedID()
{
    // The folder in the tree is where the wanted object is, not the object:
    // a field that refers to an object takes the list's row whichever pane
    // has the focus.
    if (PickKind == TPickKind::Object || PickSource != tvMain) {
        // A list row whose ID is zero or less counts as nothing picked, the same as having no
        // frame.
        const int id = MainContainer->CurrentFrame ? MainContainer->CurrentFrame->GetCurrentID() : 0;
        return id > 0 ? id : -1;
    }
    TTreeNode* node = tvMain->Selected();
    // The tree's answer is the selected folder's ID as is; only a missing selection gives -1.
    return node ? NodeID(node) : -1;
}

void TfmExplorer::PickOKClick()
{
    const int id = PickedID();
    // Nothing picked leaves the window open and OnPick uncalled.
    if (id < 0)
        return;
    if (OnPick)
        OnPick(this, this, PickTag, id);
    // Posting the close, not closing here, lets the click and OnPick return before the window
    // goes.
    PostMessage(Handle(), WM_CLOSE);
}

void TfmExplorer::FollowPickRows()
{
    // Only a picker that wants an object follows rows; the link is made once and pointed again at
    // whatever LinkSource is now.
    if (PickKind != TPickKind::Object)
        return;
    if (!m_pickLink)
        m_pickLink = std::make_unique<TPickRowLink>(*this);
    m_pickLink->SetDataSource(SharedConf->LinkSource);
    UpdatePickOK();
}

void TfmExplorer::UpdatePickOK()
{
    if (PickKind != TPickKind::Object)
        return;
    // OK is enabled only for a positive ID from PickedID.
    btROK->SetEnabled(PickedID() > 0);
}

void TfmExplorer::SetPickSource(TfrGroupFrame* frame) { PickSource = frame; }

bool TfmExplorer::PickerVisible() const { return pnRButton->Visible(); }

bool TfmExplorer::ClickPickOK()
{
    // Returns false and does nothing when the picker's buttons are hidden or OK is disabled.
    if (!pnRButton->Visible() || !btROK->Enabled())
        return false;
    PickOKClick();
    return true;
}

bool TfmExplorer::ToolBarVisible() const { return ToolsScroll->Visible(); }

void TfmExplorer::SetToolBarVisible(bool visible)
{
    // The tool bar cannot be shown while the main container is disabled, whatever is asked.
    ToolsScroll->SetVisible(visible && MainContainer->IsEnabled());
    NotePlacementChanged();
}

// ---------------------------------------------------------- date and ledger

bool TfmExplorer::SetActiveDate(int ledgerId, base::TDateTime date)
{
    // When the base class takes the date (returns true) nothing else happens; otherwise both
    // containers, the stored ledger and date and the label follow it.
    if (core::TfmT2Def::SetActiveDate(ledgerId, date))
        return true;
    MainContainer->BroadcastWorkDate(ledgerId, date);
    LeftContainer_->BroadcastWorkDate(ledgerId, date);
    m_currentDate = date;
    CurrentLedgerID = ledgerId;
    RefreshDateLabel();
    return false;
}

void TfmExplorer::SetCurrentDate(base::TDateTime date) { SetActiveDate(CurrentLedgerID, date); }

void TfmExplorer::RefreshDateLabel()
{
    const std::string ledger = g_ledgerTitle ? g_ledgerTitle(CurrentLedgerID) : std::string();
    // Ledger title on the first line, empty when no title source is set, and the date below it.
    lbDATE->SetCaption(ledger + "\r\n" + ShortDate(m_currentDate));
}

// -------------------------------------------------------------------- layout

void TfmExplorer::SetLayoutKey(const std::string& key)
{
    LayoutKey = key;
    LayoutLoaded = false;
}

void TfmExplorer::LoadLayout()
{
    // The default key is set even when the early return below follows, so LayoutValue and DoClose
    // write under the same key.
    if (LayoutKey.empty())
        LayoutKey = "DEFAULT";
    if (LayoutLoaded || !core::dm || !core::FormsControl())
        return;
    const std::string value = core::dm->WindowSizeRegistry().ReadString(LayoutKey);
    if (!value.empty())
        core::FormsControl()->ApplyFormPlacement(this, value);
    // LayoutValue appends the left width, the quick-view flag and the tool bar flag after the
    // placement fields, and they are read back here as items 5, 6 and 7, with the present width
    // and 1 as defaults when the stored value lacks them.
    pnLeft->SetWidth(core::TFormsControl::PlacementItem(value, 5, pnLeft->Width()));
    ToolsScroll->SetVisible(MainContainer->IsEnabled() && core::TFormsControl::PlacementItem(value, 7, 1) != 0);
    m_quickViewFlag = core::TFormsControl::PlacementItem(value, 6, 1) != 0;
    LayoutLoaded = true;
}

std::string TfmExplorer::LayoutValue()
{
    // Without a forms control the placement is five zero fields, so the three extra items still
    // land at positions 5 to 7.
    std::string placement = core::FormsControl() ? core::FormsControl()->GetFormPlacement(this) : "0\\0\\0\\0\\0";
    // The quick-view flag is kept for stored layouts; nothing reads it back
    // into the views.
    return placement + "\\" + std::to_string(pnLeft->Width()) + "\\" + (m_quickViewFlag ? "1" : "0") + "\\" +
           (ToolsScroll->Visible() ? "1" : "0");
}

void TfmExplorer::DoShow()
{
    core::TfmMultiMain::DoShow();
    if (LayoutKey.empty())
        LayoutKey = "DEFAULT";
    LoadLayout();
    // A later key change or show reads the layout again.
    LayoutLoaded = false;
    if (IsPicker()) {
        pnRButton->SetVisible(true);
        // A picker's list is read-only, so picking cannot change rows.
        MainContainer->ReadOnly = true;
        UpdatePickOK();
    }
    RefreshDateLabel();
    // One node in all means the root's children are not loaded yet; Expand fires OnExpanding,
    // which loads them through ExpandNode.
    if (tvMain->Visible() && tvMain->Items().RootCount() == 1 && tvMain->Items().Count() == 1) {
        TTreeNode* root = tvMain->Items().Root(0);
        root->Expand();
        // A folder without sub-folders shows its own objects at once.
        if (TTreeNode* first = root->GetFirstChild())
            tvMain->SetSelected(first);
        else
            tvMain->SetSelected(root);
    }
    DoLocate();
    if (EditMode())
        PlaceEditButtons();
}

void TfmExplorer::DoClose(TCloseAction& action)
{
    // The timer is stopped first so a step cannot run on frames being closed.
    timer->SetEnabled(false);
    m_quickViewFlag = MainContainer->QuickView;
    // The layout string is taken while the frames and panels are still in place, and only when the
    // placement changed and the window is visible.
    const bool changed = core::TfmT2Def::PlacementChanged() && Visible();
    const std::string value = changed ? LayoutValue() : std::string();
    MainContainer->CloseFrames();
    LeftContainer_->CloseFrames();
    // An editing window works on its caller's data set, which goes with the
    // caller's view; kept as a spare, it holds none.
    SharedConf->SetMainDataSet(nullptr);
    SharedConf->LinkSource = nullptr;
    SharedConf->LoadViews(0);
    if (changed && core::dm)
        core::dm->WindowSizeRegistry().WriteString(LayoutKey.empty() ? "DEFAULT" : LayoutKey, value);
    core::TfmMultiMain::DoClose(action);
}

// ------------------------------------------------------------- tool buttons

void TfmExplorer::UpdateToolButtons()
{
    TfrGroupFrame* frame = ActiveContainer ? ActiveContainer->CurrentFrame : nullptr;
    // No active frame gives a mask of 0, which hides and disables every button.
    const int32_t mask = frame ? frame->GetAllowedActions() : 0;
    const TActionsContainer& actions = *SharedConf->Actions;
    struct Row
    {
        TButton* button;
        int32_t visible, enabled;
        int operation; // -1: no rule of the actions container
    };
    // Each row names the command bits for showing and enabling a button; insert, edit and delete
    // also need the actions container to allow their operation.
    const Row rows[] = {
        {btInsert, cmd::InsertVisible, cmd::InsertEnabled, alopInsert},
        {btEdit, cmd::EditVisible, cmd::EditEnabled, alopUpdate},
        {btDelete, cmd::DeleteVisible, cmd::DeleteEnabled, alopDelete},
        {btPrint, cmd::PrintVisible, cmd::PrintEnabled, -1},
        {btRunCmd, cmd::RunVisible, cmd::RunEnabled, -1},
        {btFind, cmd::FindVisible, cmd::FindEnabled, -1},
        {btSearchNext, cmd::NextVisible, cmd::NextEnabled, -1},
        {btSearchPrior, cmd::PriorVisible, cmd::PriorEnabled, -1},
        {btFilter, cmd::FilterVisible, cmd::FilterEnabled, -1},
        {btAmnt, cmd::BalanceVisible, cmd::BalanceEnabled, -1},
        {btTrn, cmd::TransactionsVisible, cmd::TransactionsEnabled, -1},
    };
    // Visible buttons are stacked from y 3 with no gaps: insert and delete visible, 25 high, and
    // edit hidden put them at 3 and 28.
    int y = 3;
    for (const Row& r : rows) {
        const bool visible = (mask & r.visible) != 0;
        bool enabled = (mask & r.enabled) != 0;
        if (r.operation >= 0)
            enabled = enabled && actions.Allows(static_cast<TActionAllowedOperation>(r.operation));
        r.button->SetVisible(visible);
        r.button->SetEnabled(enabled);
        if (visible) {
            r.button->SetTop(y);
            y += r.button->Height();
        }
    }
    // A disabled filter button says how a view gets a filter to ask for.
    btFilter->SetHint(btFilter->Enabled() ? FilterHint : NoFilterText);
}

void TfmExplorer::DeleteCurrent(bool confirm)
{
    // Does nothing when there is no active container or it shows no frame.
    if (ActiveContainer && ActiveContainer->CurrentFrame)
        ActiveContainer->CurrentFrame->DeleteObject(confirm);
}

} // namespace orv::objects
