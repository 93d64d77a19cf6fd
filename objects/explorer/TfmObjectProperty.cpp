/*
 * Implements the object property window, a page control of fixed pages (Common, Security, Tables,
 * Translate) and grid pages (Notes, Date Range, Names, Variables, DB Link). Each grid page is
 * built by MakeGridPage as a sheet, a data set, a data source and a grid, and every data set runs
 * on the window's single transaction. Switching pages runs LeavePage, which may refuse the switch,
 * and then ShowPage. ShowPage writes the new page's SQL from the object's id, link, ledger, parent
 * folder or variable space, and reopens the page through OpenGridPage, which commits the previous
 * page's work first. Open windows are kept in a static list, so ShowObjectProperties brings
 * forward a window already open on the same object.
 */
#include "objects/explorer/TfmObjectProperty.h"

#include "objects/KsEdits.h"
#include "objects/explorer/Explorer.h"
#include "objects/explorer/TranslateScroll.h"

#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"

#include <algorithm>

namespace orv::objects {

using namespace orv::platform;
using namespace orv::platform::ui;

namespace {

// Both openers stay empty until SetTableWindowOpeners fills them; while they are empty, the Tables
// page's Transactions and Repository buttons raise "not available".
TTableRulesOpener g_rulesOpener;
TTableRepositoryOpener g_repositoryOpener;

// A function-local static, so the list exists before the first constructor adds to it;
// constructors add their window and destructors remove it.
std::vector<TfmObjectProperty*>& Windows()
{
    static std::vector<TfmObjectProperty*> windows;
    return windows;
}

} // namespace

// Read only; ShowObjectProperties searches it for a window already open on the object.
const std::vector<TfmObjectProperty*>& OpenPropertyWindows() { return Windows(); }

// Both openers are replaced together; passing an empty function disables that button's action
// again.
void SetTableWindowOpeners(TTableRulesOpener rules, TTableRepositoryOpener repository)
{
    g_rulesOpener = std::move(rules);
    g_repositoryOpener = std::move(repository);
}

ORV_IMPLEMENT_CLASS(TfmObjectProperty, core::TfmT2Def)

void TfmObjectProperty::DeclareProperties(component::TPropertyTable<TfmObjectProperty>&) {}

// The window owns its own transaction on the data module's database, separate from other windows'
// work.
TfmObjectProperty::TfmObjectProperty(component::TComponent* owner) : core::TfmT2Def(owner)
{
    SetCaption("Object properties");
    // Wide enough for every page's tab side by side.
    SetBounds(0, 0, 560, 420);
    m_firstCaption = Caption();
    m_transaction = std::make_unique<db::TIBTransaction>(core::dm->DB.get());
    // Firebird/InterBase transaction parameters: read committed with record versions, so reads see
    // the latest committed data, and nowait, so a lock conflict raises an error at once instead of
    // waiting.
    base::TStringList& p = m_transaction->Params();
    p.Add("read_committed");
    p.Add("rec_version");
    p.Add("nowait");
    BuildControls();
    // Registered last, after every control exists; if BuildControls throws, the window never
    // enters the list.
    Windows().push_back(this);
}

// Unregisters first, then closes every grid page's data set and only after that commits what the
// shared transaction still holds.
TfmObjectProperty::~TfmObjectProperty()
{
    Windows().erase(std::remove(Windows().begin(), Windows().end(), this), Windows().end());
    for (TGridPage* page : {&Notes, &DateRange, &Names, &Variables, &DBLink})
        if (page->Data)
            page->Data->Close();
    if (m_transaction->InTransaction())
        m_transaction->Commit();
}

// The returned page is a bundle of pointers; its components are created with the window as owner,
// so copying the struct copies handles only. Every page's data set uses m_transaction.
TfmObjectProperty::TGridPage TfmObjectProperty::MakeGridPage(const char* name, const char* caption)
{
    TGridPage page;
    page.Sheet = new TTabSheet(this);
    page.Sheet->SetName(std::string("ts") + name);
    page.Sheet->SetPageControl(pcMain);
    page.Sheet->SetCaption(caption);
    page.Data = new data::TIBDataSet(this);
    page.Data->SetName(std::string("tb") + name);
    page.Data->SetDatabase(core::dm->DB.get());
    page.Data->SetTransaction(m_transaction.get());
    // Every post and delete is kept at once; the transaction stays open.
    page.Data->AfterPost = [this](data::TDataSet*) {
        // m_holdCommits lets a caller post several rows before one commit; otherwise
        // CommitRetaining stores each change while keeping the transaction and its open cursors.
        if (!m_holdCommits)
            m_transaction->CommitRetaining();
    };
    page.Data->AfterDelete = [this](data::TDataSet*) {
        if (!m_holdCommits)
            m_transaction->CommitRetaining();
    };
    page.Source = new data::TDataSource(this);
    page.Source->SetDataSet(page.Data);
    page.Grid = new grid::TDBGrid(this);
    page.Grid->SetName(std::string("gr") + name);
    page.Grid->SetParent(page.Sheet);
    page.Grid->SetAlign(alClient);
    page.Grid->SetDataSource(page.Source);
    return page;
}

void TfmObjectProperty::BuildControls()
{
    auto* pnButtons = new TPanel(this);
    pnButtons->SetParent(this);
    pnButtons->SetCaption("");
    pnButtons->SetHeight(36);
    pnButtons->SetAlign(alBottom);
    // Buttons are 80 wide at 84 px steps: OK at 300, Cancel at 384, Apply at 468, so the last ends
    // at 548, inside the 560 px window.
    auto button = [&](const char* name, const char* caption, int left) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(pnButtons);
        b->SetCaption(caption);
        b->SetBounds(left, 6, 80, 25);
        return b;
    };
    btOK = button("btOK", "OK", 300);
    btCancel = button("btCancel", "Cancel", 384);
    btApply = button("btApply", "Apply", 468);
    btOK->OnClick.Set([this](component::TObject*) { Ok(); });
    // m_decided tells DoClose the person chose Cancel, so no save question follows.
    btCancel->OnClick.Set([this](component::TObject*) {
        m_decided = true;
        Close();
    });
    btApply->OnClick.Set([this](component::TObject*) { Apply(); });

    pcMain = new TPageControl(this);
    pcMain->SetName("pcMain");
    pcMain->SetParent(this);
    pcMain->SetAlign(alClient);
    // LeavePage can clear allow to keep the current page; OnChange fires only after a switch that
    // was allowed.
    pcMain->OnChanging.Set([this](component::TObject*, bool& allow) { LeavePage(allow); });
    pcMain->OnChange.Set([this](component::TObject*) { ShowPage(pcMain->ActivePage()); });

    // Common
    tsCommon = new TTabSheet(this);
    tsCommon->SetName("tsCommon");
    tsCommon->SetPageControl(pcMain);
    tsCommon->SetCaption("Common");
    // y walks down the Common page in steps of 26: rows at 10, 36, 62, 88 and 114, leaving 140, so
    // the group box starts at 144.
    int y = 10;
    auto row = [&](const char* name, const char* caption, bool readOnly) {
        auto* l = new TLabel(this);
        l->SetParent(tsCommon);
        l->SetCaption(caption);
        l->SetBounds(10, y + 3, 110, 17);
        auto* e = new TEdit(this);
        e->SetName(name);
        e->SetParent(tsCommon);
        e->SetBounds(125, y, 300, 21);
        e->SetReadOnly(readOnly);
        y += 26;
        return e;
    };
    edCaption = row("edCaption", "Caption", false);
    // Only the caption is editable here; the other four rows are read only and report no change.
    edCaption->OnChange.Set([this](component::TObject*) { SetChanged(); });
    edHardCode = row("edHardCode", "Hard Code", true);
    edLinkTo = row("edLinkTo", "Link to", true);
    edModifiedBy = row("edModifiedBy", "Modified by", true);
    edLastChange = row("edLastChange", "Last Change Date", true);
    auto* gbItems = new TGroupBox(this);
    gbItems->SetParent(tsCommon);
    gbItems->SetCaption("Item attributes");
    gbItems->SetBounds(10, y + 4, 415, 80);
    auto check = [&](const char* name, const char* caption, int left, int top) {
        auto* c = new TCheckBox(this);
        c->SetName(name);
        c->SetParent(gbItems);
        c->SetCaption(caption);
        c->SetBounds(left, top, 190, 20);
        c->OnClick.Set([this](component::TObject*) { SetChanged(); });
        return c;
    };
    cbShowDate = check("cbShowDate", "Show date", 10, 20);
    cbShowNumber = check("cbShowNumber", "Show number", 210, 20);
    cbDateFilter = check("cbDateFilter", "Date filter", 10, 46);
    cbTranslate = check("cbTranslate", "Translate items", 210, 46);

    // Security
    tsSecurity = new TTabSheet(this);
    tsSecurity->SetName("tsSecurity");
    tsSecurity->SetPageControl(pcMain);
    tsSecurity->SetCaption("Security");
    // Each row is a label with a Manage button beside it, at tops 10 and 44.
    auto securityRow = [&](const char* caption, int top) {
        auto* l = new TLabel(this);
        l->SetParent(tsSecurity);
        l->SetCaption(caption);
        l->SetBounds(10, top + 4, 200, 17);
        auto* b = new TButton(this);
        b->SetParent(tsSecurity);
        b->SetCaption("Manage");
        b->SetBounds(220, top, 80, 25);
        // Access management is not part of the system yet.
        b->SetEnabled(false);
        return b;
    };
    btAccess = securityRow("Access permissions", 10);
    btDateAccess = securityRow("Date interval permissions", 44);

    // Tables
    tsTables = new TTabSheet(this);
    tsTables->SetName("tsTables");
    tsTables->SetPageControl(pcMain);
    tsTables->SetCaption("Tables");
    auto combo = [&](const char* name, const char* caption, int top) {
        auto* l = new TLabel(this);
        l->SetParent(tsTables);
        l->SetCaption(caption);
        l->SetBounds(10, top + 3, 60, 17);
        auto* c = new TComboBox(this);
        c->SetName(name);
        c->SetParent(tsTables);
        c->SetStyle(csDropDownList);
        c->SetBounds(75, top, 340, 21);
        // Every combo marks the window changed; cbMaster's handler is replaced just below.
        c->OnChange.Set([this](component::TObject*) { SetChanged(); });
        return c;
    };
    cbKind = combo("cbKind", "Kind", 10);
    cbMaster = combo("cbMaster", "Master", 36);
    // Replaces the handler set by combo(), so MasterChanged runs before SetChanged.
    cbMaster->OnChange.Set([this](component::TObject*) {
        MasterChanged();
        SetChanged();
    });
    cbStyle = combo("cbStyle", "Style", 62);
    auto* lbTree = new TLabel(this);
    lbTree->SetParent(tsTables);
    lbTree->SetCaption("Table Tree");
    lbTree->SetBounds(10, 92, 100, 17);
    tvTables = new TTreeView(this);
    tvTables->SetName("tvTables");
    tvTables->SetParent(tsTables);
    tvTables->SetReadOnly(true);
    tvTables->SetBounds(10, 110, 300, 190);
    // The tree gets glyphs only when the data module exists and has an image list.
    if (core::dm && core::dm->ilMain)
        tvTables->SetImages(core::dm->ilMain.get());
    tvTables->OnExpanding.Set([this](component::TObject*, TTreeNode* node, bool&) { ExpandTable(node); });
    // Both table buttons need a selected node; they start disabled and follow the selection.
    tvTables->OnChange.Set([this](component::TObject*, TTreeNode* node) {
        btTransactions->SetEnabled(node != nullptr);
        btRepository->SetEnabled(node != nullptr);
    });
    btTransactions = new TButton(this);
    btTransactions->SetParent(tsTables);
    btTransactions->SetCaption("Transactions");
    btTransactions->SetBounds(320, 110, 95, 25);
    btTransactions->SetEnabled(false);
    btRepository = new TButton(this);
    btRepository->SetParent(tsTables);
    btRepository->SetCaption("Repository");
    btRepository->SetBounds(320, 140, 95, 25);
    btRepository->SetEnabled(false);
    btTransactions->OnClick.Set([this](component::TObject*) {
        if (TTreeNode* n = tvTables->Selected()) {
            if (!g_rulesOpener)
                throw base::Exception("The table configuration is not available.");
            // The linked object's id wins when there is one: with m_id 12 and m_linkTo 40 the
            // rules open for 40, with the node's text as the table name.
            g_rulesOpener(m_linkTo != 0 ? m_linkTo : m_id, n->Text());
        }
    });
    btRepository->OnClick.Set([this](component::TObject*) {
        if (TTreeNode* n = tvTables->Selected()) {
            if (!g_repositoryOpener)
                throw base::Exception("The table configuration is not available.");
            g_repositoryOpener(n->Text());
        }
    });

    // Grid pages
    Notes = MakeGridPage("Notes", "Notes");
    // The memo edits NOTETEXT of the grid's current note; the grid itself shows only the author
    // column.
    mmNote = new TCustomDBMemo(this);
    mmNote->SetName("mmNote");
    mmNote->SetParent(Notes.Sheet);
    mmNote->SetHeight(120);
    mmNote->SetAlign(alBottom);
    mmNote->SetDataSource(Notes.Source);
    mmNote->SetDataField("NOTETEXT");
    auto* pnNotes = new TPanel(this);
    pnNotes->SetParent(Notes.Sheet);
    pnNotes->SetCaption("");
    pnNotes->SetBevelOuter(bvNone);
    pnNotes->SetHeight(31);
    pnNotes->SetAlign(alTop);
    btNewNote = new TButton(this);
    btNewNote->SetName("btNewNote");
    btNewNote->SetParent(pnNotes);
    btNewNote->SetCaption("&New note");
    btNewNote->SetHint("New note (Ins)");
    btNewNote->SetShowHint(true);
    btNewNote->SetBounds(4, 3, 90, 25);
    // The note being typed is posted before the empty row starts; AfterInsert then moves the focus
    // into the memo.
    btNewNote->OnClick.Set([this](component::TObject*) {
        PostNote();
        Notes.Data->Insert();
    });
    DateRange = MakeGridPage("DateRange", "Date Range");
    Names = MakeGridPage("Names", "Names");
    auto* lbNames = new TLabel(this);
    lbNames->SetName("lbNames");
    lbNames->SetParent(Names.Sheet);
    lbNames->SetCaption("Current object names");
    lbNames->SetHeight(20);
    lbNames->SetAlign(alTop);
    auto* gbNames = new TGroupBox(this);
    gbNames->SetParent(Names.Sheet);
    gbNames->SetCaption("Item Grid");
    gbNames->SetHeight(60);
    gbNames->SetAlign(alBottom);
    cbNameSpace = new TComboBox(this);
    cbNameSpace->SetName("cbNameSpace");
    cbNameSpace->SetParent(gbNames);
    cbNameSpace->SetStyle(csDropDownList);
    cbNameSpace->SetBounds(10, 24, 160, 21);
    cbNameSpace->OnChange.Set([this](component::TObject*) { SetChanged(); });
    cbShowNames = new TCheckBox(this);
    cbShowNames->SetName("cbShowNames");
    cbShowNames->SetParent(gbNames);
    cbShowNames->SetCaption("Show object names from the Name Space");
    cbShowNames->SetBounds(180, 24, 330, 20);
    // The name space combo is usable only while the box is both checked and enabled.
    cbShowNames->OnClick.Set([this](component::TObject*) {
        cbNameSpace->SetEnabled(cbShowNames->Checked() && cbShowNames->Enabled());
        SetChanged();
    });
    Variables = MakeGridPage("Variables", "Variables");
    lbNoVariables = new TLabel(this);
    lbNoVariables->SetName("lbNoVariables");
    lbNoVariables->SetParent(Variables.Sheet);
    lbNoVariables->SetCaption("The object's folder has no variable space: no variables can be kept for it.");
    lbNoVariables->SetHeight(20);
    lbNoVariables->SetAlign(alTop);
    lbNoVariables->SetVisible(false);
    // Defaults of a new variable row come from NewVariable.
    Variables.Data->OnNewRecord = [this](data::TDataSet* ds) { NewVariable(ds); };
    tsTranslate = new TTabSheet(this);
    tsTranslate->SetName("tsTranslate");
    tsTranslate->SetPageControl(pcMain);
    tsTranslate->SetCaption("Translate");
    Translate = new TObjTranslateScroll(this);
    Translate->SetParent(tsTranslate);
    Translate->SetAlign(alClient);
    DBLink = MakeGridPage("DBLink", "DB Link");

    // The columns each grid page shows; the others stay hidden.
    auto column = [](TGridPage& page, const char* field, const char* caption, int width, bool readOnly) {
        // Columns are added explicitly; an empty caption keeps the field's own and a width of 0
        // keeps the default width.
        grid::TColumn* c = page.Grid->Columns()->Add();
        c->SetFieldName(field);
        if (*caption)
            c->SetCaption(caption);
        if (width)
            c->SetWidth(width);
        c->SetReadOnly(readOnly);
    };
    column(Notes, "USNAME", "Author", 0, true);
    column(DateRange, "XDATE", "Date", 0, false);
    column(DateRange, "USDATE", "Create date", 0, true);
    column(DateRange, "USNAME", "User", 0, true);
    column(Names, "GROUPNAME", "Name Group", 0, true);
    column(Names, "OBJNAME", "Object Name", 0, false);
    column(Variables, "VARNAME", "", 0, false);
    column(Variables, "XTYPE", "", 0, false);
    column(Variables, "XDATA", "", 0, false);
    column(Variables, "OBJID", "", 0, false);
    column(Variables, "OBJTITLE", "", 0, true);
    column(DBLink, "DBOBJID", "ID", 8, true);
    column(DBLink, "TITLE", "Database name", 20, true);
    column(DBLink, "DBUSER", "User", 15, true);
    column(DBLink, "DBDATE", "Date", 0, true);
    column(DBLink, "DBTITLE", "Object Title", 30, true);
    // A name exists for every name space and is only changed (emptied, it
    // goes); a replication link is made by the exchange and only deleted
    // here: neither grid offers a new row.
    Names.Grid->SetAllowedOperations(1u << grid::alopUpdate);
    DBLink.Grid->SetAllowedOperations(1u << grid::alopDelete);

    // A new note takes its id when it is kept.
    Notes.Data->BeforePost = [](data::TDataSet* ds) {
        // NOTEID is null only on a new note, so a row already kept keeps its id, and the insert
        // SQL's :NOTEID has a generated value.
        data::TField& f = ds->FieldByName("NOTEID");
        if (f.IsNull())
            f.SetAsInteger(core::dm->GenId("KSN$GEN_OBJNOTE"));
    };
    // Names are stored upper case: "Main store" is posted as "MAIN STORE".
    Names.Data->BeforePost = [](data::TDataSet* ds) {
        data::TField& f = ds->FieldByName("OBJNAME");
        f.SetAsString(base::UpperCase(f.AsString()));
    };
    // The author column shows who wrote the note and, below, when.
    Notes.Grid->SetRowLines(3);
    // On each open, the date field is looked up once and captured by the author's text handler; a
    // missing or null date leaves just the name. Three row lines give room for the second line.
    Notes.Data->AfterOpen = [](data::TDataSet* ds) {
        data::TField* date = ds->FindField("USDATE");
        if (data::TField* author = ds->FindField("USNAME"))
            author->OnGetText = [date](data::TField* sender, std::string& text, bool) {
                text = sender->AsString();
                if (date && !date->IsNull())
                    text += "\n" + base::DateTimeToStr(date->AsDateTime());
            };
    };
    // A new note is written in the memo below the grid.
    Notes.Data->AfterInsert = [this](data::TDataSet*) {
        // The memo may be unable to take focus, for instance while its sheet is not shown; the
        // insert then goes on without moving focus.
        if (mmNote->CanFocus())
            SetActiveControl(mmNote);
    };
}

void TfmObjectProperty::SetChanged()
{
    // m_loading stops filling the controls from enabling Apply.
    if (!m_loading)
        btApply->SetEnabled(true);
}

// ---------------------------------------------------------------- grid pages

void TfmObjectProperty::CommitPage()
{
    // Commit ends the transaction, unlike CommitRetaining; it is skipped when none is open.
    if (m_transaction->InTransaction())
        m_transaction->Commit();
}

void TfmObjectProperty::PostNote()
{
    // Only a row in edit or insert is posted; a browsing data set is left alone.
    const data::TDataSetState state = Notes.Data->State();
    if (state == data::TDataSetState::dsEdit || state == data::TDataSetState::dsInsert)
        Notes.Data->Post();
}

// Order matters: the data set releases its cursor, the previous page's work is committed, a new
// transaction starts, and the page opens with the SQL just set. Because all pages share one
// transaction, each switch ends the last page's.
void TfmObjectProperty::OpenGridPage(TGridPage& page)
{
    page.Data->Close();
    CommitPage();
    m_transaction->StartTransaction();
    page.Data->Open();
}

void TfmObjectProperty::ShowPage(TTabSheet* page)
{
    // The page being left is settled before m_lastPage moves to the new one.
    PostLastPage();
    m_lastPage = page;
    core::Tdm& s = *core::dm;
    const std::string id = std::to_string(m_id);
    // Notes belong to the linked object when there is one, like the table rules above.
    const int ownID = m_linkTo != 0 ? m_linkTo : m_id;
    auto setSQL = [](base::TStringList& list, const std::string& text) {
        list.Clear();
        list.Add(text);
    };
    if (page == Notes.Sheet) {
        data::TIBDataSet& d = *Notes.Data;
        setSQL(d.SelectSQL(), "select NOTETEXT, USNAME, USDATE, NOTEID from KSN$OBJNOTE where ObjID=" +
                                  std::to_string(ownID) + " order by USDATE desc");
        setSQL(d.InsertSQL(), "insert into KSN$OBJNOTE (ObjID, NoteID, NoteText) values (" + std::to_string(ownID) +
                                  ", :NOTEID, :NOTETEXT)");
        setSQL(d.ModifySQL(), "update KSN$OBJNOTE set NoteText=:NOTETEXT where NoteID=:OLD_NOTEID");
        // The server fills in the author and the date: read back after a post.
        setSQL(d.RefreshSQL(), "select NOTETEXT, USNAME, USDATE, NOTEID from KSN$OBJNOTE where NoteID=:NOTEID");
        setSQL(d.DeleteSQL(), "delete from KSN$OBJNOTE where NoteID=:OLD_NOTEID");
        OpenGridPage(Notes);
    } else if (page == DateRange.Sheet) {
        data::TIBDataSet& d = *DateRange.Data;
        // Date ranges are keyed by m_ledger, not by the object id.
        setSQL(d.SelectSQL(), "select XDATE, USDATE, USNAME from DateRange where RID=" + std::to_string(m_ledger) +
                                  " order by XDATE");
        setSQL(d.InsertSQL(), "insert into DateRange (xDate, RID) values (:XDATE, " + std::to_string(m_ledger) + ")");
        setSQL(d.DeleteSQL(),
               "delete from DateRange where RID=" + std::to_string(m_ledger) + " and xDate=:OLD_XDATE");
        OpenGridPage(DateRange);
    } else if (page == Names.Sheet) {
        data::TIBDataSet& d = *Names.Data;
        // A left join on every name group, global ones (GID 0) and those of the parent folder, so
        // a group with no name for the object still shows with an empty OBJNAME. Rows are ordered
        // by the first, then the third column.
        setSQL(d.SelectSQL(),
               "select 2 XTYPE, G.ID NAMESPACE, G.NAME GROUPNAME, N.NAME OBJNAME from KSN$ObjNameGroup G left "
               "join KSN$ObjName N on N.GroupID=G.ID and N.ObjID=" +
                   id +
                   " where G.GID=0 and G.ID<>0"
                   " union all select 1, G.ID, 'Local Group Name', N.NAME from KSN$ObjNameGroup G left join "
                   "KSN$ObjName N on N.GroupID=G.ID and N.ObjID=" +
                   id + " where G.GID=" + std::to_string(m_parent) + " and G.GID<>0 order by 1, 3");
        // Changes go through the stored procedure with the object id, the typed name and the row's
        // group id.
        setSQL(d.ModifySQL(), "execute procedure KSN$UPDATE_OBJNAME(" + id + ", :OBJNAME, :NAMESPACE)");
        OpenGridPage(Names);
    } else if (page == Variables.Sheet) {
        data::TIBDataSet& d = *Variables.Data;
        const int owner = m_varSpace;
        const int key = VariableKey();
        // Only Number 0 rows of this variable space and key are listed; a null OBJID is written as
        // 0, and rows are matched by upper-cased old name, so names compare without regard to
        // case.
        setSQL(d.SelectSQL(), "select V.OwnerID, V.KeyID, V.VARNAME, V.XTYPE, V.XDATA, V.OBJID, " +
                                  s.ObjTitleSelect("V.OBJID", "OBJTITLE") +
                                  " from KSN$VAR V where V.Number=0 and V.OwnerID=" + std::to_string(owner) +
                                  " and V.KeyID=" + std::to_string(key));
        setSQL(d.InsertSQL(), "insert into KSN$VAR (OwnerID, KeyID, VarName, xType, xData, ObjID, Number) values (" +
                                  std::to_string(owner) + ", " + std::to_string(key) +
                                  ", :VARNAME, :XTYPE, :XDATA, coalesce(:OBJID, 0), 0)");
        setSQL(d.ModifySQL(), "update KSN$VAR set VarName=:VARNAME, xType=:XTYPE, xData=:XDATA, "
                              "ObjID=coalesce(:OBJID, 0) where OwnerID=" +
                                  std::to_string(owner) + " and KeyID=" + std::to_string(key) +
                                  " and UpVarName=upper(:OLD_VARNAME) and Number=0");
        setSQL(d.DeleteSQL(), "delete from KSN$VAR where OwnerID=" + std::to_string(owner) +
                                  " and KeyID=" + std::to_string(key) +
                                  " and UpVarName=upper(:OLD_VARNAME) and Number=0");
        // Without a variable space there is nothing to list or keep.
        if (m_varSpace == 0)
            Variables.Data->Close();
        else
            OpenGridPage(Variables);
    } else if (page == DBLink.Sheet) {
        data::TIBDataSet& d = *DBLink.Data;
        // Each link row is joined through its generator to its database; a delete is keyed by
        // generator and the linked object's id.
        setSQL(d.SelectSQL(), "select R.DBGEN, R.DBOBJID, D.TITLE, R.DBUSER, R.DBDATE, R.DBTITLE, D.DBGUID from "
                              "KSN$RPL_OBJ R join KSN$RPL_GENERATOR G on G.ID=R.DBGEN join KSN$RPL_DATABASE D on "
                              "D.ID=G.DB where R.OBJID=" +
                                  id);
        setSQL(d.DeleteSQL(), "delete from KSN$RPL_OBJ where OBJID=" + id +
                                  " and DBGEN=:OLD_DBGEN and DBOBJID=:OLD_DBOBJID");
        OpenGridPage(DBLink);
    } else if (page == tsTranslate) {
        // Translations load once per showing; DoHide clears them, so a window shown again reads
        // them afresh.
        if (!Translate->Loaded_())
            Translate->Load(*s.qeRead, *s.qeWrite, s.Lang().ID(), m_id);
    }
}

// ------------------------------------------------------------------- closing

void TfmObjectProperty::DoHide()
{
    // OK has stored what it keeps by now; any other way out keeps nothing
    // typed.
    DropTyped();
    // The shared transaction ends as the window hides, committing what was posted.
    CommitPage();
    Translate->Clear();
    core::TfmT2Def::DoHide();
}

void TfmObjectProperty::DoClose(TCloseAction& action)
{
    // At the program's close the question has been asked already.
    const bool ask = !m_decided && !Application().Terminated();
    m_decided = false;
    if (ask && !SaveOrDropUnsavedWork()) {
        // caNone keeps the window open, with its typing, when the person cancels or saving is
        // refused.
        action = caNone;
        return;
    }
    core::TfmT2Def::DoClose(action);
    // caFree destroys the window, whose destructor removes it from the open list.
    action = caFree;
}

bool TfmObjectProperty::DoKeyDown(int& key, TShiftState shift)
{
    // The base class handles keys first; only an unhandled plain Esc reaches this step.
    if (core::TfmT2Def::DoKeyDown(key, shift))
        return true;
    if (key != VK_ESCAPE || shift != 0)
        return false;
    // The key is consumed; Close goes through DoClose and its question.
    key = 0;
    Close();
    return true;
}

void ShowObjectProperties(int objectID)
{
    // An open window on the same object is shown and raised instead of a second one.
    for (TfmObjectProperty* w : OpenPropertyWindows())
        if (w->ObjectID() == objectID) {
            w->Show();
            w->BringToFront();
            return;
        }
    auto* w = new TfmObjectProperty(&Application());
    // If loading throws, the window is deleted, which unregisters it, and the error goes on to the
    // caller, so no half-loaded window stays listed.
    try {
        w->LoadObject(objectID);
    } catch (...) {
        delete w;
        throw;
    }
    w->Show();
}

} // namespace orv::objects
