// The explorer's engine: opening folders and objects, the view switch, tab
// changes, edit mode, new-record defaults and the scripts' field access.
// What the edit pane's OK, Cancel and the ways out do with what is typed
// is in ExplorerEditPane.cpp.
#include "objects/explorer/TfmExplorer.h"

#include "objects/KsContainers.h"
#include "objects/TExplTabContainer.h"
#include "objects/TfrGroupFrame.h"
#include "objects/ViewConfiguration.h"
#include "objects/explorer/ExplorerDetail.h"

#include "core/CloseGuard.h"
#include "core/TFormsControl.h"
#include "core/TGenSQL.h"
#include "core/TTableSet.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/Field.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/os/Timer.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"

#include <cstdio>

namespace orv::objects {

using namespace orv::platform;
using namespace orv::platform::ui;

namespace {

// Frames fill the panel under their tab strip.
void FitFrame(TExplTabContainer& c)
{
    // Only a frame with no alignment of its own is stretched to fill the panel; a frame that
    // already has an alignment keeps it, and a container with no current frame is left alone.
    if (c.CurrentFrame && c.CurrentFrame->Align() == alNone)
        c.CurrentFrame->SetAlign(alClient);
}

} // namespace

// ------------------------------------------------------------ opening

void TfmExplorer::TimerStep()
{
    // Turning the timer off first means each time it is armed, this step runs once.
    timer->SetEnabled(false);
    TTreeNode* node = tvMain->Selected();
    if (MainContainer->CurrentFrame) {
        // Selecting the folder that is already open again leaves its frames as they are.
        if (node && NodeID(node) == SharedConf->OpenedObjectID)
            return;
        // The open folder's row and cached rows are settled before it goes;
        // kept (a Cancel, a refused save), the tree shows that folder again.
        if (!SettleFrames(MainContainer.get())) {
            SelectOpenedFolder();
            return;
        }
        // The old folder's frames stop before another folder's views load; with no node selected
        // they are then closed and the views for id 0 are loaded.
        MainContainer->DeactivateFrames();
    }
    if (!node) {
        MainContainer->CloseFrames();
        SharedConf->LoadViews(0);
        return;
    }
    // A disabled container keeps the new tree selection but loads nothing into it.
    if (!MainContainer->IsEnabled())
        return;
    MainContainer->Mode = cmGrid;
    SetCaption("Explorer - " + node->Text());
    SharedConf->LoadViews(NodeID(node));
    MainContainer->BuildTabs(cmGrid);
    // A picker shows its folder read-only.
    MainContainer->ReadOnly = IsPicker();
    MainContainer->ActivatePending = true;
    // This forces FilterStep past its "same filter id" test, so the new folder's filter loads even
    // if its id equals the one shown before.
    FilterReloadPending = true;
    ViewSwitch();
}

void TfmExplorer::SelectOpenedFolder()
{
    // Selects the first node whose id is the opened object; if no node matches, the tree selection
    // stays as it is.
    for (TTreeNode* n : tvMain->Items().AllNodes())
        if (NodeID(n) == SharedConf->OpenedObjectID) {
            tvMain->SetSelected(n);
            return;
        }
}

void TfmExplorer::OpenObject(int id)
{
    // Reset forgets the edit view a caller set for this object.
    const int editViewID = SharedConf->EditViewID;
    const int editStyleID = SharedConf->EditStyleID;
    Reset();
    SharedConf->EditViewID = editViewID;
    SharedConf->EditStyleID = editStyleID;
    // The lookups below run in the shared transaction, which is started here if it is not already
    // running.
    db::TIBTransaction& t = *SharedConf->Transaction;
    if (!t.InTransaction())
        t.StartTransaction();
    core::Tdm& s = *core::dm;
    db::TIBSQL& q = SQL();
    int folder = 0;
    bool isFolder = false;
    std::string title;
    {
        core::CloseGuard guard{q};
        q.SetSQL("select O.GID, O.FG, (select TITLE from KSN$TRANSLATE where ObjID=O.ID and LangID=" +
                 std::to_string(s.Lang().ID()) + " ) TITLE from KSN$OBJ O where O.ID=" + std::to_string(id));
        q.ExecQuery();
        if (q.Eof())
            throw base::Exception("Cannot open. Object " + std::to_string(id) + " not found.");
        // A folder opens on itself; any other object opens on its parent folder (GID) and becomes
        // the record to edit.
        isFolder = q.FieldByName("FG").AsInteger() == 1;
        folder = isFolder ? id : q.FieldByName("GID").AsInteger();
        title = q.FieldByName("TITLE").AsString();
    }
    if (isFolder)
        SetCaption("Explorer - " + title);
    // When no caller chose an edit view, the rows are ranked 1 for the folder's own group view and
    // 2 for groups linking to the folder, then ordered by view position. The first row therefore
    // prefers the folder's own view.
    if (!isFolder && SharedConf->EditViewID == 0) {
        core::CloseGuard guard{q};
        const std::string f = std::to_string(folder);
        q.SetSQL("select 1, v.viewpos, g.viewid, v.linktoview, m.name, m.flags from ksn$group g, ksn$tableview v, "
                 "ksn$tablemaster m where g.ID = " +
                 f +
                 " and v.viewid = g.viewid and v.mastername = m.name"
                 " union"
                 " select 2, v.viewpos, g.viewid, v.linktoview, m.name, m.flags"
                 " from ksn$obj o, ksn$group g, ksn$tableview v, ksn$tablemaster m"
                 " where o.linkto = " +
                 f +
                 " and g.ID = o.ID and v.viewid = g.viewid and v.mastername = m.name"
                 " order by 1,2");
        q.ExecQuery();
        if (q.Eof()) {
            // Callers match the text; the log says what it really means.
            std::fprintf(stderr, "ovm: explorer: object %d: its folder %d has no view to edit it with\n", id, folder);
            throw base::Exception("Access denied.");
        }
        // A view that links to another view is edited with that linked view; otherwise its own
        // view id is used.
        const int link = q.FieldByName("LINKTOVIEW").AsInteger();
        SharedConf->EditViewID = link != 0 ? link : q.FieldByName("VIEWID").AsInteger();
    }
    SharedConf->LoadViews(folder);
    // The main container shows the grid, and the left container is its detail in edit mode.
    ActiveContainer = MainContainer.get();
    MainContainer->Detail = LeftContainer_.get();
    LeftContainer_->Mode = cmEdit;
    MainContainer->ReadOnly = false;
    MainContainer->FocusPending = true;
    MainContainer->Mode = cmGrid;
    MainContainer->BuildTabs(cmGrid);
    // A folder only needs its grid shown; a single object is also handed to the grid as the record
    // to put into edit.
    if (isFolder) {
        if (Visible())
            MainContainer->ShowPending = true;
    } else {
        MainContainer->EditObjectID = id;
    }
    // When the form is hidden, the layout key records the mode, the folder and any edit view. For
    // example, folder 12 with edit view 40 gives "OpenGroup " + mode char + "12 V40".
    if (Visible())
        LeftContainer_->ShowPending = true;
    else if (id != 0)
        SetLayoutKey("OpenGroup " + std::string(1, cmGrid) + std::to_string(folder) +
                     (SharedConf->EditViewID != 0 ? " V" + std::to_string(SharedConf->EditViewID) : ""));
}

void TfmExplorer::SetEditView(int editViewID, int editStyleID, data::TDataSet* masterDataSet)
{
    // OpenObject keeps EditViewID and EditStyleID across its Reset, so setting them here before
    // OpenObject chooses the view the object is edited with.
    SharedConf->EditViewID = editViewID;
    SharedConf->EditStyleID = editStyleID;
    SharedConf->MasterDataSet = masterDataSet;
}

// --------------------------------------------------------------- view switch

void TfmExplorer::ViewSwitch()
{
    // Because the steps are kept in their own method, their early returns still reach
    // FollowPickRows.
    ViewSwitchSteps();
    FollowPickRows();
}

void TfmExplorer::ViewSwitchSteps()
{
    TSharedConf& S = *SharedConf;
    TExplTabContainer& A = *ActiveContainer;
    TExplTabContainer* D = A.Detail;
    TViewConfiguration* V = S.CurrentView;

    bool viewChanged = false;
    bool selected = false;
    // A negative ShownViewID means nothing is shown yet; a closed view or a cancelled filter
    // screen resets it to -1.
    const bool firstShow = S.ShownViewID < 0;
    // The view counts as changed when there is no current view, when its view or style id differs
    // from the shown one, or when a tab change asked for a new selection. All tool buttons are
    // hidden until UpdateToolButtons runs after activation.
    if (!V || V->ViewID != S.ShownViewID || V->StyleID != S.ShownStyleID || A.SelectPending) {
        viewChanged = true;
        ViewsChanged = true;
        A.DeactivateFrames();
        A.ActivatePending = true;
        if (D)
            D->ActivatePending = true;
        for (TButton* b : {btPrint, btInsert, btEdit, btDelete, btAmnt, btTrn, btRunCmd, btFilter, btFind,
                           btSearchNext, btSearchPrior}) {
            b->SetVisible(false);
            b->SetEnabled(false);
        }
        // A freshly loaded folder has no current view until its selected
        // tab names one.
        if (!V && !A.TabObjects().empty()) {
            A.SelectFrame();
            FitFrame(A);
            V = S.CurrentView;
            selected = V != nullptr;
        }
        // Even after selecting a tab there may be no view. In that case both containers close, and
        // -1 makes the next switch a first show.
        if (!V) {
            if (D)
                D->CloseFrames();
            A.CloseFrames();
            S.ShownViewID = -1;
            S.ReleaseOrphanFrames();
            return;
        }
    }
    // `selected` keeps the frame chosen above from being selected a second time.
    if ((viewChanged || firstShow) && !selected) {
        A.SelectFrame();
        FitFrame(A);
        V = S.CurrentView;
    }
    if (viewChanged || firstShow) {
        if (D)
            D->BuildTabs(cmEdit);
    }
    S.DefaultGroup = V->DefaultGroup;
    S.RefObjField = V->RefObjField;
    // The table configuration is looked up again when the view's table differs or none is cached,
    // and an empty table name means VL_OBJ. ShownTableName keeps the raw, possibly empty, name so
    // the next comparison matches.
    if (V->TableName != S.ShownTableName || !S.TableConf) {
        const std::string table = V->TableName.empty() ? "VL_OBJ" : V->TableName;
        S.TableConf = core::dm->TableSet().FindTable(table);
        if (!S.TableConf)
            throw base::Exception("Table " + table + " not found.");
        S.ShownTableName = V->TableName;
        ViewsChanged = true;
    }
    if (D && (viewChanged || firstShow)) {
        D->SelectFrame();
        FitFrame(*D);
    }
    bool stop = false;
    // When the filter screen needs input, the rest of the switch waits. The screen's apply
    // callback runs ViewSwitch again.
    FilterStep(viewChanged, stop);
    if (stop) {
        S.ReleaseOrphanFrames();
        return;
    }
    // A new view, table or filter rebuilds the query from scratch on the main table, aliased M,
    // and then the actions and fields are prepared again.
    if (ViewsChanged) {
        ViewsChanged = false;
        S.Query->Clear();
        S.Query->AddTable(S.TableConf->Name, "M", 0);
        S.PrepareActions();
        A.PrepareAllFields();
    }
    // The shown ids are recorded only after the filter step. A switch stopped for filter input
    // therefore still counts as a view change when the filter screen reruns it.
    if (viewChanged) {
        S.ShownViewID = V->ViewID;
        S.ShownStyleID = V->StyleID;
        S.ShownRealViewID = V->RealViewID;
    }
    // The filter goes into the query before the frames prepare; its parameters are set afterwards
    // on the main data set.
    if (FilterApplyPending && FilterScreen)
        FilterScreen->ApplyToQuery(S);
    if (ShowPending) {
        Show();
        ShowPending = false;
    }
    if (A.ShowPending)
        A.ShowFrames();
    if (D && D->ShowPending)
        D->ShowFrames();
    // The order is: show, prepare, set filter parameters, activate, link, focus.
    if (A.ActivatePending)
        A.PrepareFrame();
    if (D && D->ActivatePending)
        D->PrepareFrame();
    if (FilterApplyPending) {
        FilterApplyPending = false;
        if (S.MainDataSet && FilterScreen) {
            try {
                FilterScreen->SetParams(*S.MainDataSet);
            } catch (...) {
                // When the parameters are refused, the current frame is hidden. FilterApplyPending
                // is already cleared, so the next switch does not apply them again.
                A.HideCurrent();
                throw;
            }
        }
    }
    if (A.ActivatePending) {
        A.ActivateFrame();
        if (A.CurrentFrame)
            UpdateToolButtons();
    }
    if (D && D->ActivatePending) {
        D->ActivateFrame();
        // The detail frames are tied to the link source only after they are active.
        D->LinkFrames(S.LinkSource);
    }
    // An enabled main container takes the focus and drops the detail's pending focus; a disabled
    // one passes the focus to the detail.
    if (A.FocusPending) {
        if (A.IsEnabled()) {
            A.PostFocus();
            if (D)
                D->FocusPending = false;
        } else {
            A.FocusPending = false;
            if (D)
                D->PostFocus();
        }
    } else if (D && D->FocusPending) {
        D->PostFocus();
    }
    if (EditMode() && S.MainDataSet) {
        // InsertRecord has put the data set into its state already; a second
        // Insert would run the new-record events and their SQL twice.
        const data::TDataSetState state = S.MainDataSet->State();
        if (S.InsertMode && state != data::TDataSetState::dsInsert)
            S.MainDataSet->Insert();
        else if (!S.InsertMode && state != data::TDataSetState::dsEdit && state != data::TDataSetState::dsInsert)
            S.MainDataSet->Edit();
    }
    S.ReleaseOrphanFrames();
}

void TfmExplorer::FilterStep(bool viewChanged, bool& stop)
{
    TSharedConf& S = *SharedConf;
    const int F = S.CurrentFilterID();
    // The step runs when the filter id changed outside edit mode, or when a reload was forced.
    // While editing, a changed filter id is ignored.
    if (!((F != S.ShownFilterID && !EditMode()) || FilterReloadPending))
        return;
    S.ShownFilterID = F;
    ViewsChanged = true;
    // Filter id 0 means no filter: the screen is cleared and the view opens unfiltered.
    if (F == 0) {
        S.FilterNeedsInput = false;
        if (FilterScreen)
            FilterScreen->Clear();
        FilterReloadPending = false;
        return;
    }
    // The filter screen is made on first need and then reused.
    if (!FilterScreen)
        FilterScreen = explorer_detail::MakeFilterScreen();
    if (!FilterScreen) {
        // Without the reports part there is no filter screen: the view
        // opens unfiltered.
        S.FilterNeedsInput = false;
        FilterReloadPending = false;
        return;
    }
    TClassConfiguration* cls = S.CurrentView ? S.CurrentView->CurrentClass : nullptr;
    // Input is needed only when the view has a class and LoadFilter says so. FilterApplyPending
    // makes the switch apply the loaded filter in either case.
    S.FilterNeedsInput = cls && FilterScreen->LoadFilter(*cls, F, S, m_currentDate);
    FilterReloadPending = false;
    FilterApplyPending = true;
    if (!S.FilterNeedsInput)
        return;
    // The apply callback stops and re-marks the frames so the rerun switch prepares them again
    // with the new parameters. The screen is shown only for a visible form or one about to show,
    // yet the switch stops either way.
    if (ShowPending || Visible())
        FilterScreen->ShowFor(
            this, cls->FilterTitle,
            [this] {
                ActiveContainer->DeactivateFrames();
                ActiveContainer->ActivatePending = true;
                if (ActiveContainer->Detail)
                    ActiveContainer->Detail->ActivatePending = true;
                ViewSwitch();
            },
            [this](bool ok) { FilterScreenClosed(ok); });
    // A new view's frame is hidden until the filter is applied, then shown again.
    if (viewChanged) {
        ActiveContainer->HideCurrent();
        ActiveContainer->ShowPending = true;
    }
    stop = true;
}

void TfmExplorer::FilterScreenClosed(bool ok)
{
    // A hidden form, such as one opened by find-or-create, finishes that work when the filter
    // screen closes.
    if (!Visible())
        AfterFindOrCreate();
    if (!ok) {
        FilterApplyPending = false;
        // On cancel, a view that never got shown is marked unshown with -1, so the next switch
        // treats it as a first show; a hidden form then closes.
        if (SharedConf->CurrentView && SharedConf->CurrentView->ViewID != SharedConf->ShownViewID)
            SharedConf->ShownViewID = -1;
        if (!Visible())
            Close();
    }
}

// ---------------------------------------------------------------- tab strips

bool TfmExplorer::TabChanging(TExplTabContainer* container)
{
    // The frames the tab change closes settle their rows first; kept (a
    // Cancel, a refused save), the tab stays with its frame and its cache.
    if (!SettleFrames(container))
        return false;
    // The container and its detail hide their current frames only after those frames agreed to
    // settle.
    container->HideCurrent();
    if (container->Detail)
        container->Detail->HideCurrent();
    return true;
}

void TfmExplorer::TabChanged(TExplTabContainer* container)
{
    // SelectPending makes ViewSwitchSteps treat the tab change as a view change.
    container->SelectPending = true;
    container->ShowPending = true;
    container->FocusPending = true;
    if (container == LeftContainer_.get()) {
        // A side tab change makes the chosen edit frame current at once:
        // the switch selects detail frames only when the view changes.
        container->DeactivateFrames();
        container->SelectFrame();
        FitFrame(*container);
        container->ActivatePending = true;
    }
    ViewSwitch();
}

bool TfmExplorer::CycleTabs(bool forward)
{
    TWinControl* focused = ActiveControl();
    TExplTabContainer* container = nullptr;
    // Climbs from the focused control to find which panel holds it; with focus elsewhere, the main
    // container's tabs cycle.
    for (TWinControl* c = focused; c; c = c->Parent()) {
        if (c == pnMain) {
            container = MainContainer.get();
            break;
        }
        if (c == pnLeft) {
            container = LeftContainer_.get();
            break;
        }
    }
    if (!container)
        container = MainContainer.get();
    TTabControl* strip = container->TabControl;
    const int count = strip ? strip->Tabs()->Count() : 0;
    // False leaves the key to the caller; there is nothing to cycle.
    if (count < 2)
        return false;
    // A refused settle still consumes the key, but the tab stays where it was.
    if (!TabChanging(container))
        return true;
    // Going back adds count-1, which is -1 modulo count. For example, with 3 tabs, index 0 goes
    // back to (0+2)%3 = 2.
    strip->SetTabIndex((strip->TabIndex() + (forward ? 1 : count - 1)) % count);
    // Setting the index from code raises no change event.
    TabChanged(container);
    return true;
}

bool TfmExplorer::DoKeyDown(int& key, TShiftState shift)
{
    const TShiftState ctrl = 1u << ssCtrl, shiftCtrl = (1u << ssCtrl) | (1u << ssShift);
    // Only Ctrl, Shift and Alt are compared, so any other shift-state bits do not block a
    // shortcut.
    const TShiftState mods = shift & ((1u << ssCtrl) | (1u << ssShift) | (1u << ssAlt));
    // Escape leaves edit mode only when the Cancel button is showing and usable.
    if (key == VK_ESCAPE && mods == 0 && EditMode() && btLCancel->Showing() && btLCancel->Enabled()) {
        key = 0;
        EscapeEdit();
        return true;
    }
    // Ctrl+Tab moves forward and Ctrl+Shift+Tab moves back; either is handled here even when there
    // is nothing to cycle.
    if (key == VK_TAB && (mods == ctrl || mods == shiftCtrl)) {
        if (CycleTabs(mods == ctrl))
            key = 0;
        return true;
    }
    // The shortcuts the tool buttons' hints name.
    constexpr int keyF = 'F', keyP = 'P', keyF4 = VK_F1 + 3;
    // F4 is VK_F1+3 because the function-key codes are consecutive.
    TButton* button = mods == ctrl && key == keyP ? btPrint
                      : mods == ctrl && key == keyF ? btFind
                      : mods == 0 && key == keyF4   ? btFilter
                                                    : nullptr;
    // Only a visible, enabled button is clicked.
    if (button && button->Visible() && button->Enabled()) {
        key = 0;
        button->Click();
        return true;
    }
    // F4 on a view without a filter to ask for: the window says how to get one.
    if (button == btFilter && button->Visible()) {
        key = 0;
        ui::TDialogService::MessageDlg(NoFilterText, ui::mtInformation, ui::Btn(ui::mbOK));
        return true;
    }
    // Any other key goes to the base form.
    return core::TfmMultiMain::DoKeyDown(key, shift);
}

// ------------------------------------------------------------------ editing

namespace {

// Opens an editing explorer for the current record of this one.
TfmExplorer* OpenEditor(TfmExplorer& self)
{
    // A visible form that has a detail pane edits in place; otherwise a separate, hidden explorer
    // is set up on the same folder.
    if (self.Visible() && self.ActiveContainer->Detail) {
        self.SetEditMode(true);
        return &self;
    }
    auto* editor = core::FormsControl()->FindOrCreateForm<TfmExplorer>();
    editor->SetCallerForm(&self);
    try {
        editor->SetActiveDate(self.CurrentLedger(), self.CurrentDate());
        // The shown folder: the view state's group id names its parent.
        editor->OpenObject(self.SharedConf->OpenedObjectID);
        // The editor shows only its left pane, which becomes the detail of its main container.
        editor->ShowLeftPaneOnly();
        editor->ActiveContainer->Detail = editor->LeftContainer();
        editor->MainContainer->BuildTabs(cmGrid);
        editor->SetEditMode(true);
        // The editor's layout is kept per real view id.
        editor->SetLayoutKey("EDIT " + std::to_string(self.SharedConf->ShownRealViewID));
        editor->LoadLayout();
        // The editor was made hidden: its switch shows it with its frames.
        editor->RequestShow();
        editor->LeftContainer()->ShowPending = true;
        // The editor works on this form's data set and link source, so its edits land on the
        // caller's current record.
        editor->SharedConf->SetMainDataSet(self.SharedConf->MainDataSet);
        editor->SharedConf->LinkSource = self.SharedConf->LinkSource;
    } catch (...) {
        // A failed setup unlinks the editor from this form before the error goes on.
        editor->SetCallerForm(nullptr);
        throw;
    }
    return editor;
}

TfmExplorer* EditOrInsert(TfmExplorer& self, bool insert)
{
    TfmExplorer* editor = OpenEditor(self);
    try {
        // The data set enters insert or edit state before the switch, and the switch's own state
        // check then leaves that state alone.
        editor->SharedConf->InsertMode = insert;
        if (data::TDataSet* ds = editor->SharedConf->MainDataSet) {
            if (insert)
                ds->Insert();
            else
                ds->Edit();
        }
        editor->ViewSwitch();
    } catch (...) {
        // Only a separate editor form is unlinked on failure; an in-place edit has no caller link
        // to drop.
        if (editor != &self)
            editor->SetCallerForm(nullptr);
        throw;
    }
    return editor;
}

} // namespace

TfmExplorer* TfmExplorer::OpenEditRecord() { return EditOrInsert(*this, false); }

TfmExplorer* TfmExplorer::OpenInsertRecord() { return EditOrInsert(*this, true); }

void TfmExplorer::InitNewRecord(data::TDataSet* dataSet)
{
    // Without a data set, either the given one or the main one, there is nothing to initialise.
    data::TDataSet* ds = dataSet ? dataSet : SharedConf->MainDataSet;
    if (!ds)
        return;
    // Every KSN$DM_BOOL field that the data set has starts as false.
    if (core::TTableConf* t = SharedConf->TableConf)
        for (int i = 0; i < t->FieldCount(); ++i) {
            core::TKsDicField* f = t->GetField(i);
            if (f->Domain == "KSN$DM_BOOL")
                if (data::TField* field = ds->FindField(f->Name))
                    field->SetAsBoolean(false);
        }
    // With a filter shown, each of its equality values is copied into the new record, so the
    // record falls inside the filter. Names with no field are skipped.
    if (!FilterScreen || SharedConf->ShownFilterID == 0)
        return;
    for (const auto& [name, value] : FilterScreen->EqualValues()) {
        data::TField* field = ds->FindField(name);
        if (!field)
            continue;
        field->SetValue(value);
        if (!Visible())
            continue;
        // On a visible form, a field whose action limits to a group also gets the object's title
        // looked up by id and written into the action's title field.
        TActionsCollectionItem* item = SharedConf->Actions->FindAction(name);
        if (!item || item->LimitGroup == 0)
            continue;
        data::TField* titleField = ds->FindField(item->TitleField);
        if (!titleField)
            continue;
        db::TIBSQL& q = SQL();
        core::CloseGuard guard{q};
        if (!SharedConf->Transaction->InTransaction())
            SharedConf->Transaction->StartTransaction();
        q.SetSQL("select O.TITLE from OBJ O where O.ID=:ID");
        q.ParamByName("ID").SetAsInteger(field->AsInteger());
        q.ExecQuery();
        if (!q.Eof())
            titleField->SetAsString(q.Fields(0).AsString());
    }
}

// ------------------------------------------------------- script field access

TExplTabContainer* TfmExplorer::OpenContainerForFields()
{
    // Fields come from the active container first, then the main one, then the left one. If none
    // is enabled, the script gets an error even for data-set fields.
    if (ActiveContainer && ActiveContainer->IsEnabled())
        return ActiveContainer;
    if (MainContainer->IsEnabled())
        return MainContainer.get();
    if (LeftContainer_->IsEnabled())
        return LeftContainer_.get();
    throw base::Exception("No Active Table");
}

int TfmExplorer::FindFieldIndex(const std::string& name)
{
    // Indexes span two ranges: the data set's N fields first, then the container's fields offset
    // by N. For example, with 5 data-set fields, container field 2 is index 7. A container field
    // wins over a data-set field of the same name. Without a data set, the container's index is
    // returned as is, and -1 means not found.
    TExplTabContainer* c = OpenContainerForFields();
    int index = c->FindFieldIndex(name);
    if (data::TDataSet* ds = SharedConf->MainDataSet) {
        if (index < 0) {
            index = -1;
            for (int i = 0; i < ds->FieldCount(); ++i)
                if (base::SameText(ds->Fields(i)->FieldName(), name)) {
                    index = i;
                    break;
                }
        } else {
            index += ds->FieldCount();
        }
    }
    return index;
}

void TfmExplorer::GetFieldValue(int index, base::TVariant& value)
{
    TExplTabContainer* c = OpenContainerForFields();
    data::TDataSet* ds = SharedConf->MainDataSet;
    // Indexes below the data set's field count read the data set; higher ones go to the container
    // after subtracting that count, so 7 with 5 fields reads container field 2.
    if (ds && index < ds->FieldCount())
        value = ds->Fields(index)->Value();
    else
        c->GetFieldValue(ds ? index - ds->FieldCount() : index, value);
}

void TfmExplorer::SetFieldValue(int index, const base::TVariant& value)
{
    TExplTabContainer* c = OpenContainerForFields();
    data::TDataSet* ds = SharedConf->MainDataSet;
    // Uses the same split as GetFieldValue, with 7 and 5 data-set fields writing container field
    // 2.
    if (ds && index < ds->FieldCount())
        ds->Fields(index)->SetValue(value);
    else
        c->SetFieldValue(ds ? index - ds->FieldCount() : index, value);
}

} // namespace orv::objects
