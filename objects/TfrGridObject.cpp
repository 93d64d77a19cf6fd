/*
 * Builds the grid frame on which each folder view is based. It owns a data set, its data source, a
 * grid and a popup menu, and ties the data set's events and the menu items to its own handlers.
 * PrepareFields builds the view's query; PrepareData fills the data set's statements and
 * parameters and registers it as the shared configuration's main data set; Activate opens it only
 * when it is that main data set. Deactivate reverses this: it saves or drops edits, releases the
 * main data set, closes it and commits the view's transaction. TGridObjectVMT is the script class
 * that creates these frames and loads their designed fields.
 */
#include "objects/TfrGridObject.h"

#include "objects/ExplorerWindow.h"
#include "objects/FilterVariables.h"
#include "objects/FrameServices.h"
#include "objects/GridQuery.h"
#include "objects/GroupCache.h"
#include "objects/KsContainers.h"
#include "objects/KsControls.h"
#include "objects/ReferencedObject.h"
#include "objects/TExplTabContainer.h"
#include "objects/TfmFindLine.h"
#include "objects/ViewConfiguration.h"

#include "core/CloseGuard.h"
#include "core/TGenSQL.h"
#include "core/TTableSet.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"
#include "core/TfmMainWait.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "script/EvalObjVMT.h"
#include "script/bindings/KsDbComponents.h"

#include <algorithm>
#include <map>

namespace orv::objects {

using namespace orv::platform;
using data::TDataSet;
using data::TField;
using ui::TMenuItem;

ORV_IMPLEMENT_CLASS(TfrGridObject, TfrGroupFrame)

void TfrGridObject::DeclareProperties(component::TPropertyTable<TfrGridObject>&) {}

namespace {

// The ID of the data module's current language.
int LangID() { return core::dm->Lang().ID(); }

// For sql "update DOC set X=1" and head "update DOC ", the result is "update DOC M set X=1"; when
// the head does not match, the text is returned unchanged.
std::string WithAlias(std::string sql, const std::string& head, const std::string& alias)
{
    if (sql.compare(0, head.size(), head) == 0)
        sql.insert(head.size(), alias);
    return sql;
}

} // namespace

// Gives the first and last day of the month that contains date, for example days 1 and 30 of a
// 30-day month.
void MonthRange(base::TDateTime date, base::TDateTime& first, base::TDateTime& last)
{
    const base::DateParts d = base::DecodeDate(date);
    first = base::EncodeDate(d.year, d.month, 1);
    last = base::EncodeDate(d.year, d.month, base::DaysInMonth(d.year, d.month));
}

TfrGridObject::TfrGridObject(component::TComponent* owner) : TfrGroupFrame(owner)
{
    // The data set, data source and fields container are components owned by this frame.
    tb = new script::TKsDataSet(this);
    tb->SetName("tb");
    dsMain = new data::TDataSource(this);
    dsMain->SetName("dsMain");
    dsMain->SetDataSet(tb);
    FieldsContainer = new TFieldsContainer(this);
    FieldsContainer->SetName("FieldsContainer");

    Grid = new grid::TDBGrid(this);
    Grid->SetName("Grid");
    Grid->SetParent(this);
    Grid->SetAlign(ui::alClient);
    // Multi-select is what fills SelectedRows, which delete, recalc and export act on.
    Grid->SetOptions(Grid->Options() | grid::GridOpt(grid::dgMultiSelect) |
                     grid::GridOpt(grid::dgAlwaysShowSelection));
    // A designed calculated column is edited in the grid: its AfterEdit and
    // the calculation run from there.
    Grid->OnCellReadOnly.Set([this](component::TObject*, grid::TColumn* column, bool& readOnly) {
        TField* f = column ? column->Field() : nullptr;
        // All four checks are needed: a calculated field becomes editable only when the view has
        // an action with the same field name.
        if (f && f->Calculated() && SharedConf && SharedConf->Actions && SharedConf->Actions->FindAction(f->FieldName()))
            readOnly = false;
    });
    Grid->SetSortMarking(true);
    Grid->SetDataSource(dsMain);
    Grid->OnDblClick.Set([this](component::TObject*) { GridDblClick(); });
    // A title-click order is the user's for the view: kept across sessions.
    Grid->OnSortMarkingChanged.Set([this](component::TObject*) {
        // The key depends on the view ID, so each view keeps its own sort order.
        if (core::dm && SharedConf)
            core::dm->WindowSizeRegistry().WriteString(SortOrderKey(), Grid->SortOrderText());
    });
    Grid->OnEnter.Set([this](component::TObject*) {
        // Entering the grid makes this frame the explorer's pick source.
        if (IExplorerWindow* e = Explorer())
            e->SetPickSource(this);
    });

    ppObject = new ui::TPopupMenu(this);
    ppObject->SetName("ppObject");
    using ui::TextToShortCut;
    TMenuItem* root = ppObject->Items();
    miDetail = AddItem(root, "miDetail", "Detail", TextToShortCut("Shift+Enter"), [this] { DetailClick(); });
    miSearch = AddItem(root, "miSearch", "&Search");
    miFilter = AddItem(miSearch, "miFilter", "Filter...", TextToShortCut("F4"), [this] { FilterClick(); });
    miFind = AddItem(miSearch, "miFind", "Find...", TextToShortCut("Ctrl+F"),
                     [this] { SearchDataSet(true, *tb, Grid, 0); });
    miSearchAgain = AddItem(miSearch, "miSearchAgain", "Search Again", TextToShortCut("F3"),
                            [this] { SearchDataSet(false, *tb, Grid, 0); });
    miTools = AddItem(root, "miTools", "&Tools", 0, [this] { ToolsPopup(); });
    // Refresh keeps the current cached mode, while Cached Updates reopens with that mode switched.
    miRefresh = AddItem(miTools, "miRefresh", "Refresh", TextToShortCut("F5"), [this] { Reopen(tb->CachedUpdates()); });
    miCachedUpdates =
        AddItem(miTools, "miCachedUpdates", "Cached Updates", 0, [this] { Reopen(!tb->CachedUpdates()); });
    miApplyUpdates = AddItem(miTools, "miApplyUpdates", "Apply Updates", 0, [this] {
        // Pending updates are applied first; the data set is then reopened in the same mode.
        tb->ApplyUpdates();
        DoReopen(tb->CachedUpdates(), false);
    });
    miCancelUpdates =
        AddItem(miTools, "miCancelUpdates", "Cancel Updates", 0, [this] { DoReopen(tb->CachedUpdates(), true); });
    miExport = AddItem(miTools, "miExport", "Export...", 0, [this] { ExportObjects(); });
    miView = AddItem(root, "miView", "&View");
    miQuickView = AddItem(miView, "miQuickView", "Quick view", TextToShortCut("Ctrl+Q"), [this] {
        if (!ViewContainer)
            return;
        // The container decides the final state, so the check mark is copied back from it.
        ViewContainer->SetQuickView(!miQuickView->Checked());
        miQuickView->SetChecked(ViewContainer->QuickView);
    });
    miToolBar = AddItem(miView, "miToolBar", "Tool bar", 0, [this] { ToolBarClick(); });
    miToolBar->SetChecked(true);
    miCut = AddItem(root, "miCut", "&Cut");
    // Cut and Paste have no action and stay disabled.
    miCut->SetEnabled(false);
    miPaste = AddItem(root, "miPaste", "&Paste");
    miPaste->SetEnabled(false);
    // Created without an action; derived frames set its OnClick.
    miDelete = AddItem(root, "miDelete", "&Delete");
    miProperties = AddItem(root, "miProperties", "P&roperties", TextToShortCut("Alt+Enter"), [this] {
        if (const int id = CurrentObjectID(); id != 0 && FrameServices().ShowProperties)
            FrameServices().ShowProperties(OwnerForm, id);
    });
    Grid->SetPopupMenu(ppObject);

    tb->BeforeOpen = [this](TDataSet*) { tbBeforeOpen(); };
    tb->AfterOpen = [this](TDataSet* ds) { tbAfterOpen(ds); };
    // Closing throws the cache away: whoever closes the data set, the
    // person is asked first.
    tb->BeforeClose = [this](TDataSet*) {
        // Throwing EAbort stops the close when the user refuses.
        if (!SaveOrDropHeld())
            throw base::EAbort();
    };
    tb->AfterClose = [this](TDataSet*) { tbAfterClose(); };
    tb->BeforeInsert = [this](TDataSet*) { tbBeforeInsert(); };
    tb->BeforeEdit = [this](TDataSet*) { tbBeforeEdit(); };
    tb->AfterCancel = [this](TDataSet*) { tbAfterCancel(); };
    tb->BeforePost = [this](TDataSet* ds) { tbBeforePost(ds); };
    tb->AfterPost = [this](TDataSet*) { tbAfterPost(); };
    // The server's constraint text names no object a person knows.
    tb->OnDeleteError = [](TDataSet*, const std::exception& e) { RaiseIfReferenced(e); };
    tb->AfterDelete = [this](TDataSet*) { tbAfterDelete(); };
    tb->OnNewRecord = [this](TDataSet*) { tbNewRecord(); };
    tb->OnCalcFields = [this](TDataSet*) {
        // Calculated fields are filled by the view's actions, and only while a configuration is
        // attached.
        if (SharedConf)
            SharedConf->Actions->DoCalcFields();
    };
}

TfrGridObject::~TfrGridObject()
{
    // The shared configuration must not keep a pointer to this data set once it is freed.
    if (SharedConf && SharedConf->MainDataSet == tb)
        SharedConf->SetMainDataSet(nullptr);
}

TMenuItem* TfrGridObject::AddItem(TMenuItem* parent, const std::string& name, const std::string& caption,
                                  int shortCut, std::function<void()> action)
{
    // An empty action becomes a no-op, so every item always gets a callable action.
    if (!action)
        action = [] {};
    return ui::NewMenuItem(this, parent, name, caption, shortCut, std::move(action));
}

IExplorerWindow* TfrGridObject::Explorer() const
{
    // Null when there is no container, or when its form is not an explorer.
    return ViewContainer ? AsExplorer(ViewContainer->Form) : nullptr;
}

const TGroupInfo& TfrGridObject::GroupInfo()
{
    // A static empty info stands in for group 0 and for unknown groups, so callers never receive
    // null.
    static const TGroupInfo none;
    const int gid = GetGroupID();
    if (gid == 0)
        return none;
    const TGroupInfo* info = GetGroupInfo(gid);
    return info ? *info : none;
}

std::string TfrGridObject::IDField() const
{
    return SharedConf && SharedConf->TableConf ? SharedConf->TableConf->IDField() : std::string();
}

// ------------------------------------------------------------ preparation

void TfrGridObject::PrepareFields()
{
    TSharedConf& s = *SharedConf;
    // An object table is one whose configuration names an ID field.
    IsObjectTable = !s.TableConf->IDField().empty();
    TDesignedColumn designed;
    // Designed layouts list their own columns: a column counts as designed when the container has
    // the field, or an action that is not calculated names it.
    if (!FieldsAutoCreation)
        designed = [this, &s](const std::string& name) {
            if (FieldsContainer->FindField(name))
                return true;
            const TActionsCollectionItem* item = s.Actions->FindAction(name);
            return item && !item->Calculated;
        };
    BuildGridQuery(s, GroupInfo(), designed);
}

std::string NoKeyMessage(const std::string& tableName)
{
    return "The table \"" + tableName + "\" has no key: its rows can be read, but not changed or deleted.";
}

void TfrGridObject::PrepareData()
{
    TSharedConf& s = *SharedConf;
    core::TTableConf& t = *s.TableConf;
    // Menu states are set on every call, even when the method returns early below.
    miFilter->SetEnabled(s.FilterNeedsInput);
    miDetail->SetEnabled(s.CurrentView && s.CurrentView->ChildCount > 0);
    miExport->SetEnabled(!t.IDField().empty());
    if (s.MainDataSet) {
        // A second preparation is allowed only while the container is in edit mode; in any other
        // state it is an error.
        if (ViewContainer && ViewContainer->GetEditMode())
            return;
        throw base::Exception("Main Data Set is active.");
    }
    std::string sql;
    // The same string is reused as the output of each Get*SQL call.
    s.Query->GetSelectSQL(sql);
    tb->SelectSQL().SetText(sql);
    s.Query->GetInsertSQL(t.Name, sql);
    tb->InsertSQL().SetText(sql);
    // Without a key no statement can find a row again: the rows are read,
    // and a change of one is refused when it is posted or deleted.
    if (!s.Query->HasKeyFields(t.Name)) {
        tb->RefreshSQL().Clear();
        tb->ModifySQL().Clear();
        tb->DeleteSQL().Clear();
        tb->SetRowChangeRefusal(NoKeyMessage(t.Name));
    } else {
        s.Query->GetRefreshSQL(sql);
        tb->RefreshSQL().SetText(sql);
        // The folder's conditions come along qualified by the select's
        // alias: the statements name the table by it too.
        s.Query->GetUpdateSQL(t.Name, sql);
        // The update and delete statements use alias M after the table name, to match the
        // alias-qualified conditions.
        tb->ModifySQL().SetText(WithAlias(sql, "update " + t.Name + " ", "M "));
        s.Query->GetDeleteSQL(t.Name, sql);
        tb->DeleteSQL().SetText(WithAlias(sql, "delete from " + t.Name + " ", "M "));
        tb->SetRowChangeRefusal({});
    }

    // The transaction is started only if needed, so an open one is reused.
    if (!s.Transaction->InTransaction())
        s.Transaction->StartTransaction();
    tb->SetDatabase(core::dm->DB.get());
    tb->SetTransaction(s.Transaction.get());

    const TGroupInfo& info = GroupInfo();
    const std::string& r = s.RefObjField;
    const int editObjectID = ViewContainer ? ViewContainer->EditObjectID : 0;
    data::TParams& params = tb->Params();
    // A parameter that the statement does not contain is skipped.
    auto set = [&](const std::string& name, int value) {
        if (data::TParam* p = params.FindParam(name))
            p->SetAsInteger(value);
    };
    if (IsObjectTable) {
        // With a reference field, the rows are those of the edited object, plus the default group
        // when one is set; without one, they are the current group's rows.
        if (!r.empty()) {
            if (s.DefaultGroup != 0 && !t.GIDField().empty())
                set(t.GIDField(), s.DefaultGroup);
            set(r, editObjectID);
        } else {
            set(t.GIDField(), GetGroupID());
        }
        if (!t.LangIDField().empty())
            set(t.LangIDField(), (info.Flags & gfOwnLanguage) ? LangID() : 0);
        // The month range applies only to date-range groups shown in the explorer.
        if ((info.Flags & gfDateRange) && InExplorer())
            ApplyDateRange(GetCurrentDate());
    } else if (!r.empty()) {
        set(r, editObjectID);
    }
    // Registered last, so Activate sees tb as the main data set and opens it.
    s.SetMainDataSet(tb);
}

void TfrGridObject::ApplyDateRange(base::TDateTime date)
{
    base::TDateTime first, last;
    MonthRange(date, first, last);
    data::TParams& params = tb->Params();
    // Each of the two parameters is set only if the statement has it.
    if (data::TParam* p = params.FindParam("FROM_DATE"))
        p->SetAsDateTime(first);
    if (data::TParam* p = params.FindParam("TO_DATE"))
        p->SetAsDateTime(last);
}

void TfrGridObject::Activate()
{
    TSharedConf& s = *SharedConf;
    grid::TAllowedOperations ops = 0;
    if (s.Actions->Allows(alopInsert))
        ops |= (1u << grid::alopInsert) | (1u << grid::alopAppend);
    if (s.Actions->Allows(alopUpdate))
        ops |= 1u << grid::alopUpdate;
    if (s.Actions->Allows(alopDelete))
        ops |= 1u << grid::alopDelete;
    Grid->SetAllowedOperations(ops);
    // Beside an edit frame the row is edited there and saved by its OK.
    Grid->SetPostOnExit(!(ViewContainer && ViewContainer->Detail));
    // Only the frame whose data set is the main one opens it; the saved sort order is applied only
    // when the data set has none.
    if (s.MainDataSet == tb) {
        tb->Open();
        s.LinkSource = dsMain;
        if (core::dm && tb->SortOrder().empty())
            Grid->SetSortOrderText(core::dm->WindowSizeRegistry().ReadString(SortOrderKey()));
    }
    // The ID to locate is used once: it is cleared whether or not the row was found.
    if (s.LocateObjectID != 0 && IsObjectTable && tb->Active()) {
        if (tb->Locate(IDField(), base::TVariant(s.LocateObjectID)) && Grid->CanFocus())
            Grid->SetFocus();
    }
    s.LocateObjectID = 0;
    NewRowID = 0;
    SetVisible(true);
    if (IExplorerWindow* e = Explorer())
        miToolBar->SetChecked(e->ToolBarVisible());
}

std::string TfrGridObject::SortOrderKey() const
{
    // View 42 gives "GRID ORDER 42"; with no configuration, the key is "GRID ORDER 0".
    return "GRID ORDER " + std::to_string(SharedConf ? SharedConf->ShownRealViewID : 0);
}

void TfrGridObject::PostEditedRow()
{
    if (tb->Active())
        Grid->PostRow(true);
}

void TfrGridObject::Deactivate()
{
    // Another folder or the window closing: a row typed into is saved, not
    // dropped with the data set, and cached rows are asked about; a refused
    // post or a Cancel keeps the frame as it is.
    if (tb->Active())
        Grid->PostRow(true);
    // This runs after the post, so the question covers the row just saved.
    if (!SaveOrDropHeld())
        throw base::EAbort();
    TfrGroupFrame::Deactivate();
    if (!SharedConf)
        return;
    // The main data set and link source are released only if they belong to this frame.
    if (SharedConf->MainDataSet == tb) {
        SharedConf->SetMainDataSet(nullptr);
        SharedConf->LinkSource = nullptr;
    }
    tb->Close();
    // The view's transaction never outlives the frame's activation.
    if (SharedConf->Transaction && SharedConf->Transaction->InTransaction())
        SharedConf->Transaction->Commit();
}

void TfrGridObject::SetReadOnly(bool value)
{
    // The editing option and the grid's own read-only flag are switched together.
    grid::TDBGridOptions o = Grid->Options();
    if (value)
        o &= ~grid::GridOpt(grid::dgEditing);
    else
        o |= grid::GridOpt(grid::dgEditing);
    Grid->SetOptions(o);
    Grid->SetReadOnly(value);
}

void TfrGridObject::RefreshData()
{
    // A closed data set is left closed.
    if (tb->Active())
        Reopen(tb->CachedUpdates());
}

void TfrGridObject::ObjectChanged(int objectID)
{
    // Only a list at rest is read again: changes being typed stay the user's.
    if (!IsObjectTable || !tb->Active() || tb->State() != data::TDataSetState::dsBrowse ||
        (tb->CachedUpdates() && tb->UpdatesPending()))
        return;
    const std::string idField = IDField();
    TField* id = idField.empty() ? nullptr : tb->FindField(idField);
    if (!id)
        return;
    bool listed = false;
    // Reads every loaded row and stops at the first match: with IDs 5, 9, 12 and objectID 9, two
    // rows are read, and the list is reopened.
    for (int i = 0, n = tb->RecordCount(); i < n && !listed; ++i) {
        TDataSet::TRowScope row(*tb, i);
        listed = id->AsInteger() == objectID;
    }
    if (listed)
        DoReopen(tb->CachedUpdates(), false);
}

int TfrGridObject::GetCurrentID()
{
    const std::string id = IDField();
    // Returns 0 when there is no ID field, the data set is closed or empty, or the field is
    // missing.
    if (id.empty() || !tb->Active() || tb->IsEmpty())
        return 0;
    TField* f = tb->FindField(id);
    return f ? f->AsInteger() : 0;
}

int TfrGridObject::CurrentObjectID()
{
    // A non-object table has no row IDs, so the container's edited object stands in.
    if (IsObjectTable)
        return GetCurrentID();
    return ViewContainer ? ViewContainer->EditObjectID : 0;
}

int32_t TfrGridObject::GetAllowedActions()
{
    // Filter is always visible, but enabled only when the filter needs input.
    int32_t mask = TfrGroupFrame::GetAllowedActions() | cmd::FilterVisible;
    if (SharedConf && SharedConf->FilterNeedsInput)
        mask |= cmd::FilterEnabled;
    return mask;
}

void TfrGridObject::InsertObject()
{
    if (IExplorerWindow* e = Explorer())
        e->InsertRecord();
}

void TfrGridObject::EditObject()
{
    if (IExplorerWindow* e = Explorer())
        e->EditRecord();
}

// Find and ShowFilter go through the menu items, so disabled items also block the calls.
void TfrGridObject::Find() { miFind->Click(); }
void TfrGridObject::ShowFilter() { miFilter->Click(); }
// 1 searches forward and 2 backward, without showing the window.
void TfrGridObject::FindNext() { SearchDataSet(false, *tb, Grid, 1); }
void TfrGridObject::FindPrior() { SearchDataSet(false, *tb, Grid, 2); }

void TfrGridObject::LoadTitles()
{
    // Titles are written into the record being edited; a browsed row keeps
    // the titles its select read.
    if (!SharedConf || !tb->Active() || !data::IsEditing(tb->State()))
        return;
    TActionsContainer& a = *SharedConf->Actions;
    for (int i = 0; i < a.ActionCount(); ++i) {
        TActionsCollectionItem* item = a.GetAction(i);
        // Only actions with a limit group show titles; the rest are skipped.
        if (item->LimitGroup == 0)
            continue;
        if (TField* f = tb->FindField(item->FieldName()))
            SetReferenceValue(item, f->AsInteger());
    }
}

void TfrGridObject::SetWorkDate(int, base::TDateTime date)
{
    // The work date only matters to date-range groups, which are reopened with the new date.
    if (GroupInfo().Flags & gfDateRange)
        Reopen(tb->CachedUpdates(), date);
}

void TfrGridObject::UpdateQuickView(bool available)
{
    miQuickView->SetEnabled(available);
    // Checked only when quick view is available and the container has it on.
    miQuickView->SetChecked(available && ViewContainer && ViewContainer->QuickView);
}

void TfrGridObject::FocusContent()
{
    if (ui::TCustomForm* f = Grid->ParentForm())
        if (Grid->CanFocus())
            f->SetActiveControl(Grid);
}

// --------------------------------------------------------- menu and grid

void TfrGridObject::DetailClick()
{
    const int id = CurrentObjectID();
    // Does nothing without a current object, an OpenDetail service or a configuration.
    if (id == 0 || !FrameServices().OpenDetail || !SharedConf)
        return;
    FrameServices().OpenDetail(ParentForm(), SharedConf->ShownRealViewID, SharedConf->ShownStyleID, tb, id);
}

void TfrGridObject::FilterClick()
{
    IExplorerWindow* e = Explorer();
    if (!e)
        return;
    // The current object is remembered before the switch, so that Activate can locate it
    // afterwards.
    e->RequestFilterReload();
    SharedConf->LocateObjectID = CurrentObjectID();
    e->ViewSwitch();
}

void TfrGridObject::ToolsPopup()
{
    // Runs as the Tools item's action, which keeps the submenu in step with the data set's mode.
    const bool cached = tb->CachedUpdates();
    miCachedUpdates->SetChecked(cached);
    miApplyUpdates->SetEnabled(cached);
    miCancelUpdates->SetEnabled(cached);
}

void TfrGridObject::ToolBarClick()
{
    miToolBar->SetChecked(!miToolBar->Checked());
    if (IExplorerWindow* e = Explorer()) {
        e->SetToolBarVisible(miToolBar->Checked());
        // The explorer is told that its layout changed once the toolbar is shown or hidden.
        e->PlacementChanged();
    }
}

void TfrGridObject::GridDblClick()
{
    IExplorerWindow* e = Explorer();
    // In a picker, a double-click accepts the pick instead of opening the detail.
    if (e && e->PickerVisible()) {
        e->ClickPickOK();
        return;
    }
    if (miDetail->Enabled())
        miDetail->Click();
}

// ------------------------------------------------------------------ export

namespace {
// A failed export still ends the data manager's batch.
struct TExportBatch
{
    // Begins the export batch on construction and ends it on destruction; it cannot be copied, so
    // EndExport runs only once.
    explicit TExportBatch(TFrameServices& sv) : Sv(sv) { Sv.BeginExport(); }
    ~TExportBatch() { Sv.EndExport(); }
    TExportBatch(const TExportBatch&) = delete;
    TExportBatch& operator=(const TExportBatch&) = delete;
    TFrameServices& Sv;
};
} // namespace

void TfrGridObject::ExportObjects()
{
    TFrameServices& sv = FrameServices();
    // Nothing happens without a data file service that reports a file, or without an open data
    // set.
    if (!sv.HasDataFile || !sv.HasDataFile() || !tb->Active())
        return;
    const std::vector<data::TBookmark> rows = Grid->SelectedRows();
    if (rows.empty()) {
        if (!tb->Eof() || !tb->IsEmpty()) {
            if (const int id = GetCurrentID()) {
                // A single object is still exported inside its own batch.
                TExportBatch batch(sv);
                sv.ExportObject(id);
            }
        }
        return;
    }
    core::TfmMainWait* wait = core::fmMainWait;
    if (wait)
        wait->BeginProgress("Exporting...", static_cast<int>(rows.size()));
    const data::TBookmark here = tb->GetBookmark();
    tb->DisableControls();
    struct Restore
    {
        TfrGridObject* self;
        data::TBookmark here;
        core::TfmMainWait* wait;
        ~Restore()
        {
            if (self->tb->BookmarkValid(here))
                self->tb->GotoBookmark(here);
            self->tb->EnableControls();
            if (wait)
                wait->EndWait();
        }
    } restore{this, here, wait};
    // Declared after Restore, so the batch ends before the cursor and controls are restored.
    TExportBatch batch(sv);
    int done = 0;
    for (data::TBookmark b : rows) {
        tb->GotoBookmark(b);
        if (const int id = GetCurrentID())
            sv.ExportObject(id);
        if (wait) {
            wait->Progress(++done);
            if (wait->Cancelled())
                break;
        }
    }
}

// ------------------------------------------------------- the script class

TGridObjectVMT::TGridObjectVMT(const std::string& name, const script::TEvalNativeClass* nativeClass,
                               script::TEvalInstanceFactory instanceClass)
    : TKsAbstObjectVMT(name, nativeClass ? nativeClass : TfrGridObject::StaticClass(), instanceClass)
{
}

std::unique_ptr<script::TEvalObjVMT> TGridObjectVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TGridObjectVMT>(name, NativeClass, InstanceClass);
}

script::TNativeObject* TGridObjectVMT::CreateInstance(script::TSystemEval*, script::TEvalObject* obj,
                                                      script::TEvalFuncArgs*, script::TEvalState*)
{
    // Returns null when the native class cannot be created.
    if (!NativeClass || !NativeClass->CanCreate())
        return nullptr;
    // The published properties are imported only once, on the first creation.
    if (!PropertiesImported)
        ImportPublishedProperties();
    auto* frame = static_cast<TfrGridObject*>(NativeClass->CreateInstance(nullptr));
    bool designed = false;
    // A form designed on this class or on any of its ancestors makes the frame designed.
    for (script::TEvalObjVMT* d = this; d && !designed; d = d->Parent)
        designed = d->GetFormData() && d->GetFormData()->Size() > 0;
    // A designed frame takes its fields from the form; any other frame creates them automatically.
    frame->FieldsAutoCreation = !designed;
    (void)obj;
    if (designed) {
        try {
            ReadForm(frame->FieldsContainer);
        } catch (...) {
            // The frame has no owner (nullptr above), so it is deleted here before the error is
            // rethrown.
            delete frame;
            throw;
        }
        // Designed fields get the current language of the data module.
        frame->FieldsContainer->SetLanguage(core::dm->Lang().CurLang());
    }
    return frame;
}

} // namespace orv::objects
