/*
 * A list of ledger entries in one of three modes: the entries of one document, or the entries on
 * the debit or credit side of an account, narrowed by path objects and dates. The static Show
 * functions fill a reused window's fields through OpenList. DoShow then sets the caption and calls
 * OpenQuery, which restarts the read transaction, builds the SQL from a TListRequest and the
 * optional filter, and opens the data set. After the open it lays out the columns, the sub-account
 * note and the row panels. Insert, edit and delete work only in document mode: insert and edit go
 * through the TfmEdBusiness editor, whose OnOk refreshes the list and finds the saved entry again,
 * and delete goes to the ledger service. The filter comes from a factory set elsewhere; without
 * one the filter commands stay disabled.
 */
#include "accounting/TfmTransactions.h"

#include "accounting/LedgerList.h"
#include "accounting/LedgerWrite.h"
#include "accounting/SideButtons.h"
#include "accounting/TfmEdBusiness.h"
#include "core/CloseGuard.h"
#include "core/TFormsControl.h"
#include "core/Tdm.h"
#include "objects/FrameServices.h"
#include "objects/TfmFindLine.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

#include <cmath>
#include <utility>

using namespace orv::platform;
using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::accounting {

ORV_IMPLEMENT_CLASS(TfmTransactions, core::TfmT2Def)

void TfmTransactions::DeclareProperties(TPropertyTable<TfmTransactions>&) {}

namespace {

// A function-local static, so the factory exists at first use whatever the order of static
// initialization.
TTransactionFilterFactory& FilterFactory()
{
    static TTransactionFilterFactory factory;
    return factory;
}

// fill runs before Show because DoShow derives the mode from the fields fill sets and runs the
// query with them.
TfmTransactions* OpenList(TCustomForm* caller, const std::function<void(TfmTransactions&)>& fill)
{
    auto* list = core::FormsControl()->FindOrCreateForm<TfmTransactions>();
    fill(*list);
    list->Show();
    list->SetCallerForm(caller);
    return list;
}

} // namespace

void SetTransactionFilterFactory(TTransactionFilterFactory factory)
{
    FilterFactory() = std::move(factory);
}

TfmTransactions::TfmTransactions(TComponent* owner) : TfmT2Def(owner)
{
    SetPosition(poDefault);
    SetBounds(0, 0, 720, 420);

    // Without a data module the transaction is created with no database.
    tr = std::make_unique<db::TIBTransaction>(core::dm ? core::dm->DB.get() : nullptr);
    SetLedgerReadParams(*tr);
    // The callback runs RowChanged as the current row moves, keeping the bottom panels and Delete
    // in step.
    tb = NewLedgerList(this, tr.get(), DataSource1, [this] { RowChanged(); });

    ppMain = new TPopupMenu(this);
    ppMain->SetName("ppMain");
    ppMain->OnPopup.Set([this](TObject*) { PopupMenu(); });
    auto item = [this](TMenuItem* parent, const char* name, const char* caption, const char* key,
                       std::function<void()> click) {
        return NewListCommand(this, ppMain, parent, name, caption, key, std::move(click));
    };
    imObjectDetail = item(nullptr, "imObjectDetail", "Object Detail", "Shift+Enter", [this] { ObjectDetailClick(); });
    imSearch = item(nullptr, "imSearch", "&Search", "", nullptr);
    imFilter = item(imSearch, "imFilter", "Filter", "F4", [this] { FilterClick(); });
    imFind = item(imSearch, "imFind", "Find...", "Ctrl+F", [this] { objects::SearchDataSet(true, *tb, Grid, 0); });
    imSearchAgain =
        item(imSearch, "imSearchAgain", "Search Again", "F3", [this] { objects::SearchDataSet(false, *tb, Grid, 0); });
    imRefresh = item(nullptr, "imRefresh", "Refresh", "F5", [this] { OpenQuery(); });
    imInsert = item(nullptr, "imInsert", "Insert", "Ins", [this] { InsertClick(); });
    imEdit = item(nullptr, "imEdit", "Edit", "Enter", [this] { EditClick(); });
    imDelete = item(nullptr, "imDelete", "Delete", "Ctrl+Del", [this] { DeleteClick(); });

    Panel2 = new TPanel(this);
    Panel2->SetName("Panel2");
    Panel2->SetParent(this);
    Panel2->SetCaption("");
    Panel2->SetWidth(34);
    Panel2->SetAlign(alRight);
    TSideButtons buttons(this, Panel2);
    btFind = buttons.Add("btFind", "?", TGlyph::Find, "Find (Ctrl+F)", [this] { imFind->Click(); });
    btSearchNext = buttons.Add("btSearchNext", ">", TGlyph::FindNext, "Search Next",
                               [this] { objects::SearchDataSet(false, *tb, Grid, 1); });
    btSearchPrior = buttons.Add("btSearchPrior", "<", TGlyph::FindPrior, "Search Prior",
                                [this] { objects::SearchDataSet(false, *tb, Grid, 2); });
    btFilter = buttons.Add("btFilter", "F", TGlyph::Filter, "Transaction Filter (F4)", [this] { imFilter->Click(); });
    btInsert = buttons.Add("btInsert", "+", TGlyph::Insert, "Insert transaction (Ins)", [this] { imInsert->Click(); });
    btEdit = buttons.Add("btEdit", "E", TGlyph::Edit, "Edit transaction (Enter)", [this] { imEdit->Click(); });
    btDelete = buttons.Add("btDelete", "-", TGlyph::Delete, "Delete transaction (Ctrl+Del)",
                           [this] { imDelete->Click(); });
    // These start disabled: DoShow, AfterOpen and RowChanged enable them by mode and by whether
    // there are rows.
    for (TButton* b : {btFilter, btInsert, btEdit, btDelete})
        b->SetEnabled(false);

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetCaption("");
    Panel1->SetHeight(50);
    Panel1->SetAlign(alBottom);
    auto box = [this](const char* name, int left, int top) {
        auto* p = new TPanel(this);
        p->SetName(name);
        p->SetParent(Panel1);
        p->SetCaption("");
        p->SetBevelOuter(bvLowered);
        p->SetAlignment(taLeftJustify);
        p->SetBounds(left, top, 226, 21);
        return p;
    };
    pnOD1 = box("pnOD1", 4, 3);
    pnOD2 = box("pnOD2", 232, 3);
    pnOD3 = box("pnOD3", 460, 3);
    pnOC1 = box("pnOC1", 4, 26);
    pnOC2 = box("pnOC2", 232, 26);
    pnOC3 = box("pnOC3", 460, 26);

    pnSubAccounts = new TPanel(this);
    pnSubAccounts->SetName("pnSubAccounts");
    pnSubAccounts->SetParent(this);
    pnSubAccounts->SetCaption("");
    pnSubAccounts->SetBevelOuter(bvNone);
    pnSubAccounts->SetAlignment(taLeftJustify);
    pnSubAccounts->SetHeight(22);
    pnSubAccounts->SetAlign(alTop);
    pnSubAccounts->SetVisible(false);

    Grid = new grid::TDBGrid(this);
    Grid->SetName("Grid");
    Grid->SetParent(this);
    Grid->SetAlign(alClient);
    Grid->SetReadOnly(true);
    Grid->SetAllowedOperations(0);
    Grid->SetDataSource(DataSource1);
    Grid->SetPopupMenu(ppMain);

    // Without a factory m_filter stays null, and FilterClick and DoShow treat the filter as
    // absent.
    if (FilterFactory())
        m_filter = FilterFactory()();
}

TfmTransactions::~TfmTransactions()
{
    BeginDestroy();
    // The data set goes before its transaction, which is a member and so
    // would go before the components the form owns.
    if (tb->Active())
        tb->Close();
    delete tb;
    tb = nullptr;
    // Ends the read transaction before tr's unique_ptr destroys it.
    if (tr->InTransaction())
        tr->Commit();
}

TfmTransactions* TfmTransactions::ShowDocumentTransactions(TCustomForm* caller, int documentId)
{
    return OpenList(caller, [&](TfmTransactions& l) { l.DocumentID = documentId; });
}

TfmTransactions* TfmTransactions::ShowDebitTransactions(TCustomForm* caller, int accountId, int obj1, int obj2,
                                                        int obj3, double fromDate, double toDate)
{
    return OpenList(caller, [&](TfmTransactions& l) {
        l.DebitAccount = accountId;
        l.Obj[0] = obj1;
        l.Obj[1] = obj2;
        l.Obj[2] = obj3;
        l.FromDate = fromDate;
        l.ToDate = toDate;
    });
}

TfmTransactions* TfmTransactions::ShowCreditTransactions(TCustomForm* caller, int accountId, int obj1, int obj2,
                                                         int obj3, double fromDate, double toDate)
{
    return OpenList(caller, [&](TfmTransactions& l) {
        l.CreditAccount = accountId;
        l.Obj[0] = obj1;
        l.Obj[1] = obj2;
        l.Obj[2] = obj3;
        l.FromDate = fromDate;
        l.ToDate = toDate;
    });
}

void TfmTransactions::AfterFindOrCreate()
{
    TfmT2Def::AfterFindOrCreate();
    // A reused window must not keep an earlier mode. For example, ShowDebitTransactions sets no
    // DocumentID, so a document left from the last use would otherwise switch the list back to
    // document mode.
    DocumentID = DebitAccount = CreditAccount = 0;
    Obj[0] = Obj[1] = Obj[2] = 0;
    DocumentDate = FromDate = ToDate = 0;
}

// A document wins over accounts. Otherwise a debit account gives Debit, and anything else gives
// Credit, even when every id is 0.
TListMode TfmTransactions::Mode() const
{
    if (DocumentID != 0)
        return TListMode::Document;
    return DebitAccount != 0 ? TListMode::Debit : TListMode::Credit;
}

void TfmTransactions::DoShow()
{
    TfmT2Def::DoShow();
    const TListMode mode = Mode();
    std::string caption = std::string("Transactions of") + " ";
    if (mode == TListMode::Document) {
        // The document's title in the current language goes into the caption. Its date becomes the
        // default date for Insert, and stays 0 when the date is null or no row is found.
        db::TIBSQL& q = *core::dm->qeRead;
        core::CloseGuard guard{q};
        q.SetSQL("select xDate, Title from v_obj where ID=" + std::to_string(DocumentID) +
                 " and LangID=" + std::to_string(core::dm->Lang().ID()));
        q.ExecQuery();
        if (!q.Eof()) {
            caption += q.FieldByName("TITLE").AsString();
            DocumentDate = q.FieldByName("XDATE").IsNull() ? 0 : q.FieldByName("XDATE").AsDateTime();
        }
    } else {
        std::string name;
        core::dm->GetAccountName(mode == TListMode::Debit ? DebitAccount : CreditAccount, name);
        caption += std::string(mode == TListMode::Debit ? "Dr" : "Cr") + " " + name;
    }
    SetCaption(caption);
    // A list shown again (another account) starts without level objects.
    if (m_filter)
        m_filter->ClearLevels();
    OpenQuery();
    // Filtering applies only to account lists that have a filter; inserting applies only to
    // document lists.
    const bool accountMode = mode != TListMode::Document;
    imFilter->SetEnabled(accountMode && m_filter != nullptr);
    btFilter->SetEnabled(accountMode && m_filter != nullptr);
    imInsert->SetEnabled(!accountMode);
    btInsert->SetEnabled(!accountMode);
    // The keys go to the rows, so that the list's keys work at once.
    SetActiveControl(Grid);
}

void TfmTransactions::DoHide()
{
    // A hidden list keeps no open data set and no running transaction.
    if (tb->Active())
        tb->Close();
    if (tr->InTransaction())
        tr->Commit();
    TfmT2Def::DoHide();
}

void TfmTransactions::OpenQuery()
{
    // Each open runs in a new transaction; the previous one is committed first.
    tb->Close();
    if (tr->InTransaction())
        tr->Commit();
    tr->StartTransaction();
    TListRequest request;
    request.mode = Mode();
    request.id = request.mode == TListMode::Document ? DocumentID
                 : request.mode == TListMode::Debit  ? DebitAccount
                                                     : CreditAccount;
    for (int n = 0; n < 3; ++n)
        request.obj[n] = Obj[n];
    // A date of 0 means no bound, so only non-zero dates become parameters. With FromDate 0 and
    // ToDate set, only TO_DATE is bound.
    request.fromDate = FromDate != 0;
    request.toDate = ToDate != 0;
    TListQuery query = BuildTransactionQuery(request, m_filter.get(), core::dm->Lang().ID());
    // The builder's note on the active filter is kept and handed to the filter for display.
    m_filterNote = query.note;
    if (m_filter)
        m_filter->SetNote(m_filterNote);
    tb->SelectSQL().SetText(query.sql);
    if (request.fromDate)
        tb->ParamByName("FROM_DATE").SetAsDateTime(FromDate);
    if (request.toDate)
        tb->ParamByName("TO_DATE").SetAsDateTime(ToDate);
    tb->Open();
    AfterOpen();
    // Document lists pass 0, so they never show the sub-account note.
    ShowSubAccounts(request.mode == TListMode::Document ? 0 : request.id);
    RowChanged();
}

void TfmTransactions::ShowSubAccounts(int account)
{
    std::string names;
    if (account != 0) {
        db::TIBSQL& q = *core::dm->qeRead;
        core::CloseGuard guard{q};
        q.SetSQL("select NAME from ACCOUNT where GID=:ID order by NAME");
        q.ParamByName("ID").SetAsInteger(account);
        for (q.ExecQuery(); !q.Eof(); q.Next())
            names += (names.empty() ? "" : ", ") + q.Fields(0).AsString();
    }
    pnSubAccounts->SetCaption(names.empty() ? std::string()
                                            : " The entries of this account stand on its sub-accounts (" + names +
                                                  "): their lists show them.");
    pnSubAccounts->SetVisible(!names.empty());
}

void TfmTransactions::AfterOpen()
{
    const TListMode mode = Mode();
    const bool document = mode == TListMode::Document;
    // Editing needs document mode and at least one row.
    imEdit->SetEnabled(document && !tb->IsEmpty());
    btEdit->SetEnabled(document && !tb->IsEmpty());
    auto hide = [this](const char* name) {
        if (data::TField* f = tb->FindField(name))
            f->SetVisible(false);
    };
    // Ids and secondary columns are hidden from the grid but stay readable: CurrentEntry reads
    // OBJID, OD1, CD, DR and the rest by name.
    for (const char* name : {"OBJID", "OD1", "OD2", "OD3", "ODV2", "ODV3", "CD", "QD2", "OC1", "OC2", "OC3", "OCV2",
                             "OCV3", "CC", "QC2", "DR", "CR", "ISAUTO"})
        hide(name);
    auto label = [this](const char* name, const char* text, int width) {
        if (data::TField* f = tb->FindField(name)) {
            f->SetDisplayLabel(text);
            f->SetDisplayWidth(width);
        }
    };
    tb->FieldByName("ODV1").SetDisplayWidth(25);
    tb->FieldByName("OCV1").SetDisplayWidth(25);
    // The objects of each side by level, titled as the quantities are.
    for (const auto& [name, text] : {std::pair{"ODV1", "Dr Detail"}, {"ODV2", "Dr Detail 2"}, {"ODV3", "Dr Detail 3"},
                                     {"OCV1", "Cr Detail"}, {"OCV2", "Cr Detail 2"}, {"OCV3", "Cr Detail 3"}})
        if (data::TField* f = tb->FindField(name))
            f->SetDisplayLabel(text);
    label("XDATE", "Date", 10);
    // On the listed side the fixed levels say nothing: only the first
    // level left open is shown.
    auto side = [&](bool listed, const char* nameField, const char* caption, const char* prefix) {
        if (!listed) {
            label(nameField, caption, 10);
            return;
        }
        // The listed account is fixed and named in the caption, so its name column is hidden.
        tb->FieldByName(nameField).SetVisible(false);
        const std::string p = prefix;
        tb->FieldByName(p + "1").SetVisible(Obj[0] == 0);
        if (Obj[0] != 0)
            tb->FieldByName(p + "2").SetVisible(Obj[1] == 0);
        if (Obj[0] != 0 && Obj[1] != 0)
            tb->FieldByName(p + "3").SetVisible(Obj[2] == 0);
    };
    side(mode == TListMode::Debit, "DR_NAME", "Debit", "ODV");
    side(mode == TListMode::Credit, "CR_NAME", "Credit", "OCV");
    label("XSUM", "Amount", 12);
    tb->FieldByName("XSUM").SetDisplayFormat("0.00");
    label("QD1", "Dr Qty", 10);
    label("QC1", "Cr Qty", 10);
}

void TfmTransactions::RowChanged()
{
    const bool rows = tb->Active() && !tb->IsEmpty();
    auto text = [&](const char* name) { return rows ? tb->FieldByName(name).AsString() : std::string(); };
    pnOD1->SetCaption(text("ODV1"));
    pnOD2->SetCaption(text("ODV2"));
    pnOD3->SetCaption(text("ODV3"));
    pnOC1->SetCaption(text("OCV1"));
    pnOC2->SetCaption(text("OCV2"));
    pnOC3->SetCaption(text("OCV3"));
    // Only manual entries of a document can be deleted; an entry with the automatic bit in ISAUTO
    // cannot.
    const bool deletable =
        Mode() == TListMode::Document && rows && (tb->FieldByName("ISAUTO").AsInteger() & EntryAutomatic) == 0;
    imDelete->SetEnabled(deletable);
    btDelete->SetEnabled(deletable);
}

void TfmTransactions::PopupMenu()
{
    // Object Detail opens a row's OBJID, so it is enabled only in account modes with a row.
    imObjectDetail->SetEnabled(Mode() != TListMode::Document && tb->Active() && !tb->IsEmpty());
}

TEntry TfmTransactions::CurrentEntry() const
{
    TEntry e;
    auto i = [this](const char* name) { return tb->FieldByName(name).AsInteger(); };
    auto d = [this](const char* name) { return tb->FieldByName(name).AsFloat(); };
    // Document lists do not use the row's OBJID; the document is the list's own DocumentID.
    e.doc = Mode() == TListMode::Document ? DocumentID : i("OBJID");
    e.date = tb->FieldByName("XDATE").AsDateTime();
    e.isAuto = i("ISAUTO");
    // Side fields in TEntrySide order: the account, the three path objects, the consignment, then
    // the two quantities.
    e.dr = {i("DR"), {i("OD1"), i("OD2"), i("OD3")}, i("CD"), d("QD1"), d("QD2")};
    e.cr = {i("CR"), {i("OC1"), i("OC2"), i("OC3")}, i("CC"), d("QC1"), d("QC2")};
    e.sum = d("XSUM");
    return e;
}

// Scans from the first row and stops on the first match, leaving it current. Dates match by whole
// day, since the int cast drops the time. Sides match on account, path and consignment, but not on
// quantities. Amounts match in cents: 12.345 and 12.35 both round to 1235.
void TfmTransactions::LocateEntry(const TEntry& entry)
{
    if (!tb->Active())
        return;
    auto same = [](const TEntrySide& a, const TEntrySide& b) {
        return a.account == b.account && a.obj[0] == b.obj[0] && a.obj[1] == b.obj[1] && a.obj[2] == b.obj[2] &&
               a.cng == b.cng;
    };
    const int recNo = tb->RecNo();
    for (tb->First(); !tb->Eof(); tb->Next()) {
        const TEntry row = CurrentEntry();
        if (static_cast<int>(row.date) == static_cast<int>(entry.date) && same(row.dr, entry.dr) &&
            same(row.cr, entry.cr) && std::llround(row.sum * 100) == std::llround(entry.sum * 100))
            return;
    }
    // With no match the earlier row is restored; a RecNo of 0 or less, as on an empty list, leaves
    // the cursor at the end.
    if (recNo > 0)
        tb->SetRecNo(recNo);
}

void TfmTransactions::OpenEditor(const TEntry& old)
{
    auto* editor = core::FormsControl()->FindOrCreateForm<TfmEdBusiness>();
    editor->ObjID = DocumentID;
    editor->OldEntry = old;
    // The entry entered or edited stays the current row.
    editor->OnOk = [this](TfmEdBusiness* e) {
        RefreshList();
        LocateEntry(e->SavedEntry);
    };
    editor->Show();
    editor->SetCallerForm(this);
}

void TfmTransactions::InsertClick()
{
    if (Mode() != TListMode::Document)
        return;
    TEntry old;
    // A new entry defaults to the document's date, or to today when the document has none.
    old.date = DocumentDate != 0 ? DocumentDate : base::Today();
    OpenEditor(old);
}

void TfmTransactions::EditClick()
{
    if (Mode() != TListMode::Document || !tb->Active() || tb->IsEmpty())
        return;
    OpenEditor(CurrentEntry());
}

void TfmTransactions::DeleteClick()
{
    if (Mode() != TListMode::Document || !tb->Active() || tb->IsEmpty())
        return;
    // The entry asked about is the one deleted, though a key pressed as the
    // question closes moves the list on.
    const TEntry asked = CurrentEntry();
    if (TDialogService::MessageDlg("Delete current transaction ?", mtConfirmation, mbYesNo) != mrYes)
        return;
    // By the entry's whole key, refused when it changed meanwhile, and
    // checked to hit exactly one row.
    TLedgerService(*core::dm->DB).DeleteEntry(asked);
    // The list is read again so the deleted row disappears and the panels follow the new current
    // row.
    OpenQuery();
}

void TfmTransactions::FilterClick()
{
    if (Mode() == TListMode::Document || !m_filter)
        return;
    // Only a confirmed filter reads the list again; a cancelled one leaves the current rows.
    if (!m_filter->Execute(this, FromDate, ToDate, Obj))
        return;
    OpenQuery();
}

void TfmTransactions::ObjectDetailClick()
{
    // Works only in account modes with a current row, the same rule PopupMenu uses to enable the
    // item.
    if (Mode() == TListMode::Document || !tb->Active() || tb->IsEmpty())
        return;
    // With the list as caller: it waits, disabled, until the explorer closes.
    if (objects::FrameServices().ExploreObject)
        objects::FrameServices().ExploreObject(this, tb->FieldByName("OBJID").AsInteger());
}

} // namespace orv::accounting
