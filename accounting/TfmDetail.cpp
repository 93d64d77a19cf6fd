/*
 * Shows the detail rows of an account or object in a grid. TfrAccountDetail owns its own
 * transaction, statement and data set: Query builds the statement, OpenDetail opens it and adds
 * computed price fields, and AfterOpen labels the columns and writes a total into the grid footer.
 * A popup menu drives drilling down, transaction lists, search, view choices and amount editing
 * through TfmEditDetail. A lower panel shows a summary for the current row, read once a timer
 * (interval 200) fires after the rows stop moving. TfmDetail hosts the frame with side buttons,
 * opens it on show and closes it on hide; in select mode, OK runs a script block and the target's
 * _AFTEREDIT before closing.
 */
#include "accounting/TfmDetail.h"

#include "accounting/LedgerList.h"
#include "accounting/LedgerWrite.h"
#include "accounting/SideButtons.h"
#include "accounting/TfmEditDetail.h"
#include "accounting/TfmTransactions.h"
#include "core/CloseGuard.h"
#include "core/KsHelpers.h"
#include "core/TFormsControl.h"
#include "core/Tdm.h"
#include "objects/ExplorerWindow.h"
#include "objects/FrameServices.h"
#include "objects/TExplTabContainer.h"
#include "objects/TfmFindLine.h"
#include "platform/base/FormatText.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/FieldKinds.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/os/Timer.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menus.h"
#include "script/EvalCollections.h"
#include "script/EvalObjVMT.h"
#include "script/EvalVariables.h"
#include "script/SystemEval.h"

#include <string>
#include <vector>

#include <cmath>

using namespace orv::platform;
using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::accounting {

ORV_IMPLEMENT_CLASS(TfrAccountDetail, objects::TfrGroupFrame)
ORV_IMPLEMENT_CLASS(TfmDetail, core::TfmT2Def)

void TfrAccountDetail::DeclareProperties(TPropertyTable<TfrAccountDetail>&) {}
void TfmDetail::DeclareProperties(TPropertyTable<TfmDetail>&) {}

namespace {

// Returns 0 both for a missing field and for a null one, so callers treat 0 as "no id". For
// example, a statement without an OBJ column gives row.obj 0, which disables the object commands.
int IntField(data::TDataSet& ds, const char* name)
{
    data::TField* f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// Like IntField, this reads 0.0 when the field is missing or null, so the editor's old values
// start from zero rather than failing.
double FloatField(data::TDataSet& ds, const char* name)
{
    data::TField* f = ds.FindField(name);
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

// Fixed two decimals with no grouping: 1234.5 becomes "1234.50". Only the footer uses this; the
// summary panel uses core::FormatAmount instead.
std::string AmountText(double v) { return base::FormatFloat("0.00", v); }
// A zero divisor yields 0 rather than infinity, so a summary price with no quantity reads 0. For
// example, Div(300, 4) is 75 and Div(300, 0) is 0.
double Div(double a, double b) { return b == 0 ? 0 : a / b; }

} // namespace

// The transaction is made first because both SQL and the list data set are bound to tr.get(). The
// menu comes next, then the timer, the summary panel and finally the grid that uses them.
TfrAccountDetail::TfrAccountDetail(TComponent* owner) : TfrGroupFrame(owner)
{
    SetBounds(0, 0, 560, 360);
    // Without a data module the transaction gets a null database. OpenDetail reads
    // core::dm->Lang(), so the frame may be opened only after dm exists.
    tr = std::make_unique<db::TIBTransaction>(core::dm ? core::dm->DB.get() : nullptr);
    SetLedgerReadParams(*tr);
    SQL = std::make_unique<db::TIBSQL>(core::dm ? core::dm->DB.get() : nullptr, tr.get());
    // The callback handed to the list is RowChanged, which restarts the summary wait while the
    // panel is shown.
    tb = NewLedgerList(this, tr.get(), DataSource1, [this] { RowChanged(); });

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName("PopupMenu1");
    PopupMenu1->OnPopup.Set([this](TObject*) { UpdateMenu(); });
    // Every command is made through NewListCommand with the frame and the popup. The Search and
    // View parents and Filter pass a null click.
    auto item = [this](TMenuItem* parent, const char* name, const char* caption, const char* key,
                       std::function<void()> click) {
        return NewListCommand(this, PopupMenu1, parent, name, caption, key, std::move(click));
    };
    // Default command: in select mode ShowSelect clears this flag and AfterFindOrCreate sets it
    // again.
    imDetail = item(nullptr, "imDetail", "Detail", "Enter", [this] { DetailClick(); });
    imDetail->SetDefault(true);
    // The host's own print: the explorer's print button, or the window's.
    imPrintDetail = item(nullptr, "imPrintDetail", "Print Detail", "Ctrl+P", [this] {
        // A TfmDetail host prints itself; failing that, an explorer host prints. With any other
        // host the command does nothing.
        if (auto* window = dynamic_cast<TfmDetail*>(HostForm))
            window->PrintClick();
        else if (objects::IExplorerWindow* explorer = objects::AsExplorer(dynamic_cast<TForm*>(HostForm)))
            explorer->ClickPrint();
    });
    imObjectDetail = item(nullptr, "imObjectDetail", "Object Detail", "Shift+Enter", [this] {
        TDetailRow row;
        // Acts only when there is a current row with a nonzero OBJ and the frame service is
        // registered.
        if (CurrentRow(row) && row.obj != 0 && objects::FrameServices().ExploreObject)
            objects::FrameServices().ExploreObject(HostForm, row.obj);
    });
    // RowPath resolves the row's account and up to three object levels. The lists cover
    // Query.FirstDate to Query.LastDate, and no row or no path means no window.
    auto transactions = [this](bool debit) {
        int account = 0, path[3] = {0, 0, 0};
        if (!RowPath(account, path))
            return;
        if (debit)
            TfmTransactions::ShowDebitTransactions(HostForm, account, path[0], path[1], path[2], Query.FirstDate(),
                                                   Query.LastDate());
        else
            TfmTransactions::ShowCreditTransactions(HostForm, account, path[0], path[1], path[2], Query.FirstDate(),
                                                    Query.LastDate());
    };
    imDebit = item(nullptr, "imDebit", "Debit transactions", "Ctrl+2", [transactions] { transactions(true); });
    imCredit = item(nullptr, "imCredit", "Credit transactions", "Ctrl+3", [transactions] { transactions(false); });
    // A parent item only, with no action of its own.
    TMenuItem* search = item(nullptr, "imSearch", "&Search", "", nullptr);
    imFilter = item(search, "imFilter", "Filter", "F4", nullptr);
    // Filter is shown but stays disabled and has no click, as does the window's Filter button.
    imFilter->SetEnabled(false);
    imFind = item(search, "imFind", "Find", "Ctrl+F", [this] { objects::SearchDataSet(true, *tb, Grid, 0); });
    item(search, "imSearchAgain", "Search Again", "F3", [this] { objects::SearchDataSet(false, *tb, Grid, 0); });
    imRefresh = item(nullptr, "imRefresh", "Refresh", "F5", [this] { RefreshData(); });
    TMenuItem* view = item(nullptr, "imView", "View", "", nullptr);
    // Each view item only flips its check and reopens; OpenDetail copies the four checks into
    // Query before Build.
    imGroup = item(view, "imGroup", "Show \"Group\"", "", [this] { ToggleView(imGroup); });
    imTitle = item(view, "imTitle", "Show \"Title\"", "", [this] { ToggleView(imTitle); });
    imDate = item(view, "imDate", "Show \"Date\"", "", [this] { ToggleView(imDate); });
    imNumber = item(view, "imNumber", "Show \"Number\"", "", [this] { ToggleView(imNumber); });
    // The panel becomes visible before the timer starts, because RowChanged does nothing while it
    // is hidden; starting the timer here fills the boxes without waiting for a row change.
    imMoreInfo = item(nullptr, "imMoreInfo", "More detail info", "Space", [this] {
        imMoreInfo->SetChecked(!imMoreInfo->Checked());
        pnDetail->SetVisible(imMoreInfo->Checked());
        ClearSummary();
        SummaryTimer->SetEnabled(true);
    });
    imInsertAmount = item(nullptr, "imInsertAmount", "Insert amount", "Ins", [this] { Amount(false); });
    imEditAmount = item(nullptr, "imEditAmount", "Edit amount", "", [this] { Amount(true); });
    imObjectProperties = item(nullptr, "imObjectProperties", "Object properties", "Alt+Enter", [this] {
        TDetailRow row;
        if (CurrentRow(row) && row.obj != 0 && objects::FrameServices().ShowProperties)
            objects::FrameServices().ShowProperties(HostForm, row.obj);
    });

    // Stays off until a row change or More detail info starts it. ReadSummary turns it off first,
    // so each start gives at most one read.
    SummaryTimer = new os::TTimer(this);
    SummaryTimer->SetInterval(200);
    SummaryTimer->SetEnabled(false);
    SummaryTimer->OnTimer.Set([this](TObject*) { ReadSummary(); });

    // Hidden until More detail info is checked.
    pnDetail = new TPanel(this);
    pnDetail->SetName("pnDetail");
    pnDetail->SetParent(this);
    pnDetail->SetCaption("");
    pnDetail->SetHeight(118);
    pnDetail->SetAlign(alBottom);
    pnDetail->SetVisible(false);
    // Column heads sit at x = 60, 210 and 360, which is 60 + 150 times the column.
    const char* heads[3] = {"Opening balance", "Debit", "Credit"};
    for (int c = 0; c < 3; ++c) {
        auto* l = new TLabel(this);
        l->SetParent(pnDetail);
        l->SetCaption(heads[c]);
        l->SetBounds(60 + 150 * c, 2, 140, 17);
    }
    // Five rows by three columns. boxes holds the address of each member, so the loop stores every
    // panel it creates, and names has the same shape. The "Cost" rows hold prices: ReadSummary
    // writes amount divided by quantity into pnPS1, pnPD1, pnPC1 and their row-2 twins. Row r sits
    // at y = 20 + 19r, so 20, 39, 58, 77 and 96.
    const char* rows[5] = {"Amount", "Cost", "Qty", "Cost", "Qty"};
    TPanel** boxes[5][3] = {{&pnSum, &pnDebit, &pnCredit}, {&pnPS1, &pnPD1, &pnPC1}, {&pnQty1, &pnQD1, &pnQC1},
        {&pnPS2, &pnPD2, &pnPC2}, {&pnQty2, &pnQD2, &pnQC2}};
    const char* names[5][3] = {{"pnSum", "pnDebit", "pnCredit"}, {"pnPS1", "pnPD1", "pnPC1"},
        {"pnQty1", "pnQD1", "pnQC1"}, {"pnPS2", "pnPD2", "pnPC2"}, {"pnQty2", "pnQD2", "pnQC2"}};
    for (int r = 0; r < 5; ++r) {
        auto* l = new TLabel(this);
        l->SetParent(pnDetail);
        l->SetCaption(rows[r]);
        l->SetBounds(4, 22 + 19 * r, 54, 17);
        for (int c = 0; c < 3; ++c) {
            auto* p = new TPanel(this);
            p->SetName(names[r][c]);
            p->SetParent(pnDetail);
            p->SetCaption("");
            p->SetBevelOuter(bvLowered);
            p->SetAlignment(taRightJustify);
            p->SetBounds(60 + 150 * c, 20 + 19 * r, 146, 18);
            *boxes[r][c] = p;
        }
    }

    // The grid is read-only with no edit operations. Its single footer row carries the total that
    // AfterOpen writes.
    Grid = new grid::TDBGrid(this);
    Grid->SetName("Grid");
    Grid->SetParent(this);
    Grid->SetAlign(alClient);
    Grid->SetReadOnly(true);
    Grid->SetAllowedOperations(0);
    Grid->SetFooterRowCount(1);
    // Several rows may be picked for a report; a selection window takes one.
    Grid->SetOptions(Grid->Options() | grid::GridOpt(grid::dgMultiSelect));
    Grid->SetDataSource(DataSource1);
    Grid->SetPopupMenu(PopupMenu1);
    // In select mode a double click confirms the row. Otherwise the menu state is refreshed so
    // that imDetail's enabled flag matches the current row before drilling.
    Grid->OnDblClick.Set([this](TObject*) {
        if (auto* w = dynamic_cast<TfmDetail*>(HostForm); w && w->Selecting()) {
            w->SelectOK();
            return;
        }
        UpdateMenu();
        if (imDetail->Enabled())
            DetailClick();
    });
    // Initial view: Title and Date are shown, Group and Number are not. Build may change these on
    // open, and OpenDetail writes the result back.
    imTitle->SetChecked(true);
    imDate->SetChecked(true);
}

// The data set is closed and deleted before the transaction commits, since it reads through that
// transaction.
TfrAccountDetail::~TfrAccountDetail()
{
    Destroying();
    if (tb->Active())
        tb->Close();
    delete tb;
    tb = nullptr;
    if (tr->InTransaction())
        tr->Commit();
}

// ClearPath resets Query before the group's account and date are set. As a result, the ledger, the
// object levels and the view choices all start empty on each activation.
void TfrAccountDetail::Activate()
{
    ClearPath();
    HostForm = ViewContainer ? ViewContainer->Form : nullptr;
    Query.ACCN = GetGroupID();
    Query.Date = TfrGroupFrame::GetCurrentDate();
    OpenDetail(true);
}

void TfrAccountDetail::Deactivate()
{
    TfrGroupFrame::Deactivate();
    CloseDetail();
}

// Resets the whole Query: account, ledger, object path, date, flags and view choices.
void TfrAccountDetail::ClearPath()
{
    Query = {};
}

// Any open transaction is committed and a new one started, so each open reads fresh data. The
// order matters: view choices go into Query, Build may adjust them, and the menu then shows the
// adjusted choices. The statement and parameters are set next, the price fields are added before
// Open, and labels and the footer follow Open. The final RowChanged refreshes the summary for the
// first row.
void TfrAccountDetail::OpenDetail(bool firstOpen)
{
    if (tr->InTransaction())
        tr->Commit();
    tr->StartTransaction();
    Query.ShowGroup = imGroup->Checked();
    Query.ShowTitle = imTitle->Checked();
    Query.ShowDate = imDate->Checked();
    Query.ShowNumber = imNumber->Checked();
    Query.Build(*SQL, core::dm->Lang().ID(), firstOpen);
    imGroup->SetChecked(Query.ShowGroup);
    imTitle->SetChecked(Query.ShowTitle);
    imDate->SetChecked(Query.ShowDate);
    imNumber->SetChecked(Query.ShowNumber);
    // Explorer hosts keep their own caption; only a plain window takes Query.Caption.
    if (HostForm && !objects::AsExplorer(dynamic_cast<TForm*>(HostForm)))
        HostForm->SetCaption(Query.Caption);
    tb->SelectSQL().SetText(Query.Statement);
    Query.SetParams(*tb);
    AddPriceFields();
    tb->Open();
    AfterOpen();
    SetVisible(true);
    RowChanged();
}

// A price field is added only when the statement does not already supply one under that name.
void TfrAccountDetail::AddPriceFields()
{
    // The unit prices are worked out per row: the statement's columns become
    // the data set's fields, and the two prices are added after them.
    tb->FieldDefs().Update();
    tb->CreateFields();
    for (const char* name : {"PRICE1", "PRICE2"})
        if (!tb->FindField(name)) {
            auto f = std::make_unique<data::TFloatField>();
            f->SetFieldName(name);
            f->SetCalculated(true);
            tb->AddField(std::move(f));
        }
    // The handler is replaced on every open. For a row with CUR_SUM 150 and CUR_QTY1 3, PRICE1 is
    // 150 divided by 3, which is 50; a missing quantity field passes 0 to core::SafeDiv. Every
    // statement must list CUR_SUM, because FieldByName is called without a check.
    tb->OnCalcFields = [](data::TDataSet* ds) {
        auto price = [ds](const char* qtyName) {
            const data::TField* qty = ds->FindField(qtyName);
            return core::SafeDiv(ds->FieldByName("CUR_SUM").AsFloat(), qty ? qty->AsFloat() : 0);
        };
        ds->FieldByName("PRICE1").SetAsFloat(price("CUR_QTY1"));
        ds->FieldByName("PRICE2").SetAsFloat(price("CUR_QTY2"));
    };
}

// Committing here ends the read, and the next OpenDetail starts a new transaction.
void TfrAccountDetail::CloseDetail()
{
    if (tb->Active())
        tb->Close();
    // The next open may list other columns (the view choices, object mode).
    tb->ClearFields();
    tb->FieldDefs().Clear();
    if (tr->InTransaction())
        tr->Commit();
}

// Key columns are hidden, labels and formats are set, quantity and price columns are shown by
// Query.Flags, and the footer gets its total.
void TfrAccountDetail::AfterOpen()
{
    for (const char* name : {"OBJ", "ACCN", "OBJ2", "OBJ3", "CNG", "ID"})
        if (data::TField* f = tb->FindField(name))
            f->SetVisible(false);
    // Only fields the statement produced are touched. An empty format leaves the field's own
    // display format in place.
    auto label = [this](const char* name, const char* text, int width, const char* format) {
        if (data::TField* f = tb->FindField(name)) {
            f->SetDisplayLabel(text);
            f->SetDisplayWidth(width);
            if (*format)
                f->SetDisplayFormat(format);
        }
    };
    label("OBJ_DATE", "Date", 13, "");
    label("GRTITLE", "Group", 15, "");
    label("ACCOUNT", "Account", 10, "");
    label("TITLE", "Title", 25, "");
    label("NUMBER", "Number", 10, "");
    // The object's outer path: one level out, two levels out.
    label("TITLE2", "Detail", 20, "");
    label("TITLE3", "Detail", 20, "");
    label("CUR_SUM", "Amount", 15, "0.00");
    label("CUR_QTY1", "Qty", 12, "0.000");
    label("PRICE1", "Price", 10, "0.000");
    label("PRICE2", "Price 2", 10, "0.000");
    label("CUR_QTY2", "Qty 2", 12, "0.000");
    // In account mode, bit 1 of Flags shows the first quantity and price and bit 2 the second
    // pair. Flags 3 shows all four, 1 shows only the first pair, and 0 hides all of them; object
    // mode leaves all four visible.
    if (!Query.ObjectMode()) {
        for (const char* name : {"CUR_QTY1", "PRICE1"})
            if (data::TField* f = tb->FindField(name))
                f->SetVisible(Query.Flags & 1);
        for (const char* name : {"CUR_QTY2", "PRICE2"})
            if (data::TField* f = tb->FindField(name))
                f->SetVisible(Query.Flags & 2);
    }
    // The footer: the sum of the amounts listed.
    double total = 0;
    // The footer wraps the listed statement, with the same parameters, in a sum of CUR_SUM. No
    // rows, or a null sum, leaves the total at 0.
    SQL->Close();
    SQL->SetSQL("select sum(CUR_SUM) from (" + Query.Statement + ")");
    Query.SetParams(*SQL);
    SQL->ExecQuery();
    if (!SQL->Eof() && !SQL->Fields(0).IsNull())
        total = SQL->Fields(0).AsDouble();
    SQL->Close();
    // For an account without levels, the footer shows the closing balance instead of the sum of
    // the listed rows.
    if (Query.AccountWithoutLevels())
        total = AccountClosingBalance();
    // Only visible columns are written: the CUR_SUM column gets the total and every other column
    // is cleared.
    for (int i = 0; i < Grid->VisibleColumnCount(); ++i) {
        grid::TColumn* c = Grid->VisibleColumn(i);
        c->SetFooterText(c->FieldName() == "CUR_SUM" ? AmountText(total) : "");
    }
}

// Reads the summary statement for an empty row and returns opening + debit − credit. For example,
// XSUM 1000, DR 250 and CR 400 give 850; null columns count as 0, and no row at all gives 0.
double TfrAccountDetail::AccountClosingBalance()
{
    SQL->Close();
    SQL->SetSQL(TAccountDetailQuery::kSummary);
    Query.SetSummaryParams(*SQL, TDetailRow{});
    core::CloseGuard guard{*SQL};
    SQL->ExecQuery();
    auto v = [this](const char* name) { return SQL->FieldByName(name).IsNull() ? 0.0 : SQL->FieldByName(name).AsDouble(); };
    return SQL->Eof() ? 0.0 : v("XSUM") + v("DR") - v("CR");
}

// Returns false when the list is closed or empty. Key columns the statement lacks read as 0.
bool TfrAccountDetail::CurrentRow(TDetailRow& row) const
{
    if (!tb->Active() || tb->IsEmpty())
        return false;
    row.accn = IntField(*tb, "ACCN");
    row.obj = IntField(*tb, "OBJ");
    row.obj2 = IntField(*tb, "OBJ2");
    row.obj3 = IntField(*tb, "OBJ3");
    row.cng = IntField(*tb, "CNG");
    return true;
}

bool TfrAccountDetail::RowPath(int& account, int path[3]) const
{
    TDetailRow row;
    if (!CurrentRow(row))
        return false;
    return Query.RowPath(&row, account, path);
}

// Runs on popup, before a double-click drill and in ShowBalance. Object commands need an OBJ
// column with a nonzero value, drilling needs a row that Query allows, and the view items hide in
// object mode.
void TfrAccountDetail::UpdateMenu()
{
    TDetailRow row;
    const bool any = CurrentRow(row);
    const bool hasObj = any && tb->FindField("OBJ") && row.obj != 0;
    imObjectDetail->SetEnabled(hasObj);
    imObjectProperties->SetEnabled(hasObj);
    imDetail->SetEnabled(any && Query.CanDrill());
    for (TMenuItem* i : {imGroup, imTitle, imDate, imNumber})
        i->SetVisible(!Query.ObjectMode());
}

// Query.DrillTarget may use SQL to find the next account and path. Only when it does is a detail
// window opened, at the same work date.
void TfrAccountDetail::DetailClick()
{
    TDetailRow row;
    if (!CurrentRow(row))
        return;
    int account = 0, path[3] = {0, 0, 0};
    if (!Query.DrillTarget(*SQL, row, account, path))
        return;
    TfmDetail::ShowAccountDetail(HostForm, account, path[0], path[1], path[2], Query.Date);
}

// Turning the timer off and on again restarts the wait, so a fast run of row changes ends in one
// summary read.
void TfrAccountDetail::RowChanged()
{
    if (!pnDetail || !pnDetail->Visible())
        return;
    ClearSummary();
    SummaryTimer->SetEnabled(false);
    SummaryTimer->SetEnabled(true);
}

// Blanks all fifteen boxes, so stale figures never show while a new read is pending.
void TfrAccountDetail::ClearSummary()
{
    for (TPanel* p : {pnSum, pnDebit, pnCredit, pnPS1, pnPD1, pnPC1, pnQty1, pnQD1, pnQC1, pnPS2, pnPD2, pnPC2, pnQty2,
                      pnQD2, pnQC2})
        p->SetCaption("");
}

// Without a row, this goes on only for an account without levels. If SetSummaryParams refuses the
// row, the boxes stay blank. On a failed query SQL is closed before the error passes on.
void TfrAccountDetail::ReadSummary()
{
    SummaryTimer->SetEnabled(false);
    TDetailRow row;
    if (!CurrentRow(row) && !Query.AccountWithoutLevels())
        return;
    SQL->Close();
    SQL->SetSQL(TAccountDetailQuery::kSummary);
    if (!Query.SetSummaryParams(*SQL, row))
        return;
    try {
        SQL->ExecQuery();
    } catch (...) {
        SQL->Close();
        throw;
    }
    // Column order: 0 amount, 1–2 quantities, 3 debit, 4–5 debit quantities, 6 credit, 7–8 credit
    // quantities. A null column counts as 0.
    auto v = [this](int i) { return SQL->Fields(i).IsNull() ? 0.0 : SQL->Fields(i).AsDouble(); };
    const double sum = v(0), q1 = v(1), q2 = v(2), dr = v(3), qd1 = v(4), qd2 = v(5), cr = v(6), qc1 = v(7),
                 qc2 = v(8);
    SQL->Close();
    // The summary reads as the session writes amounts and quantities: in
    // its formats, thousands grouped.
    pnSum->SetCaption(core::FormatAmount(sum));
    pnDebit->SetCaption(core::FormatAmount(dr));
    pnCredit->SetCaption(core::FormatAmount(cr));
    pnQty1->SetCaption(core::FormatQty(q1));
    pnQD1->SetCaption(core::FormatQty(qd1));
    pnQC1->SetCaption(core::FormatQty(qc1));
    pnQty2->SetCaption(core::FormatQty(q2));
    pnQD2->SetCaption(core::FormatQty(qd2));
    pnQC2->SetCaption(core::FormatQty(qc2));
    // Prices are amount over quantity. For example, debit 300 with debit quantity 4 shows 75, and
    // a zero quantity shows 0.
    pnPS1->SetCaption(core::FormatAmount(Div(sum, q1)));
    pnPD1->SetCaption(core::FormatAmount(Div(dr, qd1)));
    pnPC1->SetCaption(core::FormatAmount(Div(cr, qc1)));
    pnPS2->SetCaption(core::FormatAmount(Div(sum, q2)));
    pnPD2->SetCaption(core::FormatAmount(Div(dr, qd2)));
    pnPC2->SetCaption(core::FormatAmount(Div(cr, qc2)));
}

void TfrAccountDetail::ToggleView(TMenuItem* item)
{
    item->SetChecked(!item->Checked());
    RefreshData();
}

// The key kept is OBJ in account mode and ACCN in object mode, so the cursor returns to the same
// entry after reopening. A key of 0 (no row, or a null column) skips the Locate.
void TfrAccountDetail::RefreshData()
{
    const bool accountMode = !Query.ObjectMode();
    const int key = tb->Active() && !tb->IsEmpty() ? IntField(*tb, accountMode ? "OBJ" : "ACCN") : 0;
    CloseDetail();
    OpenDetail(false);
    if (key)
        tb->Locate(accountMode ? "OBJ" : "ACCN", base::TVariant(key));
}

// When the list is closed, the new date and ledger only take effect at the next open.
void TfrAccountDetail::SetWorkDate(int ledgerID, base::TDateTime date)
{
    Query.Date = date;
    Query.RID = ledgerID;
    if (tb->Active())
        RefreshData();
}

void TfrAccountDetail::GetWorkDate(base::TDateTime& date, int& ledgerID)
{
    date = Query.Date;
    ledgerID = Query.RID;
}

// After the base variables, the frame adds LEVEL1 and LEVEL2 for the first two nonzero object
// levels that are not yet defined; the third level is never exposed. For example, Obj {12, 0, 5}
// adds only LEVEL1 = 12.
void TfrAccountDetail::SetVariables(script::TObjectVariables& vars)
{
    TfrGroupFrame::SetVariables(vars);
    for (int level = 0; level < 2; ++level) {
        const std::string name = "LEVEL" + std::to_string(level + 1);
        if (Query.Obj[level] == 0 || vars.Find(name))
            continue;
        if (script::TVariable* v = vars.AddVariable(name)) {
            script::TEvalValue n = script::TEvalValue::FromNumber(Query.Obj[level]);
            v->SetValue(nullptr, nullptr, n, false);
        }
    }
}

// Insert and edit go through the menu items, so they follow the same path as the popup.
void TfrAccountDetail::InsertObject() { imInsertAmount->Click(); }
void TfrAccountDetail::EditObject() { imEditAmount->Click(); }

// The enabled state is refreshed first, so the drill runs only when the current row allows it.
void TfrAccountDetail::ShowBalance()
{
    UpdateMenu();
    if (imDetail->Enabled())
        imDetail->Click();
}

void TfrAccountDetail::Find() { imFind->Click(); }
void TfrAccountDetail::FindNext() { objects::SearchDataSet(false, *tb, Grid, 1); }
void TfrAccountDetail::FindPrior() { objects::SearchDataSet(false, *tb, Grid, 2); }
void TfrAccountDetail::ShowFilter() { imFilter->Click(); }

void TfrAccountDetail::FocusContent()
{
    if (HostForm && Grid->CanFocus())
        HostForm->SetActiveControl(Grid);
}

// The editor is found or created before anything else. In edit mode it receives the row's account,
// path, change id, old amount and quantities, and the period's last date. In insert mode it
// receives the frame's account, its first two levels and a zero third level.
void TfrAccountDetail::Amount(bool edit)
{
    auto* editor = core::FormsControl()->FindOrCreateForm<TfmEditDetail>();
    if (edit) {
        int account = 0, path[3] = {0, 0, 0};
        if (!RowPath(account, path))
            return;
        editor->Account = account;
        for (int n = 0; n < 3; ++n)
            editor->Obj[n] = path[n];
        TDetailRow row;
        // RowPath has already succeeded, and it needs CurrentRow to succeed, so row is filled
        // here.
        CurrentRow(row);
        editor->Cng = row.cng;
        editor->OldSum = FloatField(*tb, "CUR_SUM");
        editor->OldQty1 = FloatField(*tb, "CUR_QTY1");
        editor->OldQty2 = FloatField(*tb, "CUR_QTY2");
        editor->AsOf = Query.LastDate();
    } else {
        editor->Account = Query.ACCN;
        editor->Obj[0] = Query.Obj[0];
        editor->Obj[1] = Query.Obj[1];
        editor->Obj[2] = 0;
        // A new amount starts from nothing, not from the row edited last.
        editor->OldSum = editor->OldQty1 = editor->OldQty2 = 0;
    }
    // A confirmed change shows in the list; the editor's own close
    // handler keeps running.
    auto previous = editor->OnClose.GetHandler();
    // The wrapper runs the kept handler, puts it back, and refreshes the list only when the editor
    // closed with OK. The wrapper therefore serves a single close.
    editor->OnClose.Set([this, editor, previous](TObject* sender, TCloseAction& action) {
        // Putting the kept handler back ends this one: what follows uses
        // copies only.
        TfrAccountDetail* frame = this;
        TfmEditDetail* closing = editor;
        const auto kept = previous;
        if (kept)
            kept(sender, action);
        closing->OnClose.Set(kept);
        if (closing->ModalResult() == mrOk)
            frame->RefreshData();
    });
    // The caller form is set only after Show returns.
    editor->Show();
    editor->SetCallerForm(HostForm);
}

namespace {

// Empty until SetDetailPrinterFactory installs a factory. The function-local static can be set
// before or after the first print.
TDetailPrinterFactory& PrinterFactory()
{
    static TDetailPrinterFactory factory;
    return factory;
}

} // namespace

void SetDetailPrinterFactory(TDetailPrinterFactory factory) { PrinterFactory() = std::move(factory); }

// The printer is made once per window, at the first print after a factory exists. With no factory,
// printing does nothing.
void TfmDetail::PrintClick()
{
    if (!m_printer && PrinterFactory())
        m_printer = PrinterFactory()();
    if (m_printer)
        m_printer->Print(*this);
}

// The window holds a right-hand column of buttons, a hidden OK/Cancel bar that marks select mode,
// and the frame. The frame stays hidden until OpenDetail shows it.
TfmDetail::TfmDetail(TComponent* owner) : TfmT2Def(owner)
{
    SetPosition(poDefault);
    SetBounds(0, 0, 640, 420);
    SetKeyPreview(true);
    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetCaption("");
    Panel1->SetWidth(34);
    Panel1->SetAlign(alRight);
    TSideButtons buttons(this, Panel1);
    btPrint = buttons.Add("btPrint", "P", TGlyph::Print, "Print (Ctrl+P)", [this] { PrintClick(); });
    btFind = buttons.Add("btFind", "?", TGlyph::Find, "Find (Ctrl+F)",
                         [this] { objects::SearchDataSet(true, *AccDetail->tb, AccDetail->Grid, 0); });
    btSearchNext =
        buttons.Add("btSearchNext", ">", TGlyph::FindNext, "Search Next", [this] { AccDetail->FindNext(); });
    btSearchPrior =
        buttons.Add("btSearchPrior", "<", TGlyph::FindPrior, "Search Prior", [this] { AccDetail->FindPrior(); });
    btFilter = buttons.Add("btFilter", "F", TGlyph::Filter, "Detail Filter (F4)", [] {});
    btFilter->SetEnabled(false);
    btInsert = buttons.Add("btInsert", "+", TGlyph::Insert, "Insert object", [this] { AccDetail->InsertObject(); });
    btEdit = buttons.Add("btEdit", "E", TGlyph::Edit, "Modify object", [this] { AccDetail->EditObject(); });

    pnBottom = new TPanel(this);
    pnBottom->SetName("pnBottom");
    pnBottom->SetParent(this);
    pnBottom->SetCaption("");
    pnBottom->SetHeight(34);
    pnBottom->SetAlign(alBottom);
    pnBottom->SetVisible(false);
    lbDate = new TLabel(this);
    lbDate->SetName("lbDate");
    lbDate->SetParent(pnBottom);
    lbDate->SetBounds(8, 9, 120, 17);
    btOK = new TButton(this);
    btOK->SetName("btOK");
    btOK->SetParent(pnBottom);
    btOK->SetCaption("&OK");
    btOK->SetDefault(true);
    btOK->SetBounds(470, 4, 75, 25);
    btOK->OnClick.Set([this](TObject*) { SelectOK(); });
    btCancel = new TButton(this);
    btCancel->SetName("btCancel");
    btCancel->SetParent(pnBottom);
    btCancel->SetCaption("&Cancel");
    btCancel->SetCancel(true);
    btCancel->SetBounds(550, 4, 75, 25);
    // mrCancel is set before Close, so the result is known to close handlers.
    btCancel->OnClick.Set([this](TObject*) {
        SetModalResult(mrCancel);
        Close();
    });

    AccDetail = new TfrAccountDetail(this);
    AccDetail->SetName("AccDetail");
    AccDetail->SetParent(this);
    AccDetail->SetAlign(alClient);
    AccDetail->SetVisible(false);
    // Setting HostForm routes print, caption and drill commands through this window. Activate is
    // not relied on here, because it takes the host from a view container.
    AccDetail->HostForm = this;
}

namespace {

// A window whose first open fails (an account or object that is not there)
// closes again: no empty window or tab stays behind the error.
void ShowOrClose(TfmDetail& w, TCustomForm* caller)
{
    // SetCallerForm runs only after Show has succeeded.
    try {
        w.Show();
    } catch (...) {
        w.Close();
        throw;
    }
    w.SetCallerForm(caller);
}

} // namespace

// The path and date are written into the frame's Query, and DoShow opens with them. The ledger is
// left as it was.
TfmDetail* TfmDetail::ShowAccountDetail(TCustomForm* caller, int accountId, int obj1, int obj2, int obj3,
                                        double date)
{
    auto* w = core::FormsControl()->FindOrCreateForm<TfmDetail>();
    w->AccDetail->Query.ACCN = accountId;
    w->AccDetail->Query.Obj[0] = obj1;
    w->AccDetail->Query.Obj[1] = obj2;
    w->AccDetail->Query.Obj[2] = obj3;
    w->AccDetail->Query.Date = date;
    ShowOrClose(*w, caller);
    return w;
}

// The object becomes level one and the ledger is set. The account is left unchanged.
TfmDetail* TfmDetail::ShowObjectDetail(TCustomForm* caller, int ledgerId, int objectId, double date)
{
    auto* w = core::FormsControl()->FindOrCreateForm<TfmDetail>();
    w->AccDetail->Query.RID = ledgerId;
    w->AccDetail->Query.Obj[0] = objectId;
    w->AccDetail->Query.Date = date;
    ShowOrClose(*w, caller);
    return w;
}

// Selecting() is checked before pnBottom is hidden, because it reads that visibility. A window
// that was selecting gets its drill default, its Enter shortcut and multi-select back.
void TfmDetail::AfterFindOrCreate()
{
    TfmT2Def::AfterFindOrCreate();
    AccDetail->ClearPath();
    if (Selecting()) {
        AccDetail->imDetail->SetDefault(true);
        AccDetail->imDetail->SetShortCut(TextToShortCut("Enter"));
        AccDetail->Grid->SetOptions(AccDetail->Grid->Options() | grid::GridOpt(grid::dgMultiSelect));
    }
    pnBottom->SetVisible(false);
    script::EvalClear(OnOkValue);
    script::EvalClear(SelectTarget);
    LocateID = 0;
}

// The bottom bar's visibility is the only record of select mode.
bool TfmDetail::Selecting() const { return pnBottom->Visible(); }

// Multi-select is turned off so that only one row can be confirmed.
void TfmDetail::ShowSelect()
{
    pnBottom->SetVisible(true);
    // Enter and a double click confirm the row instead of drilling down.
    AccDetail->imDetail->SetDefault(false);
    AccDetail->imDetail->SetShortCut(0);
    AccDetail->Grid->SetOptions(AccDetail->Grid->Options() & ~grid::GridOpt(grid::dgMultiSelect));
    Show();
}

void TfmDetail::SelectOK()
{
    using namespace script;
    TSystemEval* eval = MainEvaluator();
    // The calling script has usually finished by now, so the block and the
    // target run at the top level of the main evaluator, not in its frame.
    if (eval && OnOkValue.Type == evCodeBlock) {
        TEvalValue block, result;
        EvalCopy(OnOkValue, block);
        eval->EvalBlock(block, nullptr, nullptr, nullptr, nullptr, nullptr, result);
    }
    // The target is copied before use. A script object, or a native reference with a method table,
    // has _AFTEREDIT called with no arguments when it defines one. The window closes either way.
    TEvalValue target;
    EvalCopy(SelectTarget, target);
    if (eval && target.Type == evObject && target.Object()) {
        TEvalObject* obj = target.Object();
        if (obj->Vmt && obj->Vmt->FindMember("_AFTEREDIT")) {
            TEvalFuncArgs args;
            TEvalValue result;
            obj->CallMethod(eval, "_AFTEREDIT", args, nullptr, result);
        }
    } else if (eval && target.Type == evObjectRef && target.Native && target.Vmt) {
        if (auto member = target.Vmt->FindMember("_AFTEREDIT")) {
            TEvalFuncArgs args;
            TEvalValue result;
            eval->CallMember(result, member, args, nullptr, target.Native, target.Vmt, nullptr);
        }
    }
    Close();
}

// Only plain Enter in select mode confirms and consumes the key; Enter with any shift state goes
// to the base handling.
bool TfmDetail::DoKeyDown(int& key, TShiftState shift)
{
    if (Selecting() && key == VK_RETURN && shift == 0) {
        SelectOK();
        return true;
    }
    return TfmT2Def::DoKeyDown(key, shift);
}

// After the date label is updated and the list opened, the grid gets focus. A pending LocateID is
// used once and then cleared.
void TfmDetail::DoShow()
{
    TfmT2Def::DoShow();
    lbDate->SetCaption(base::DateToStr(AccDetail->Query.Date));
    AccDetail->OpenDetail(true);
    SetActiveControl(AccDetail->Grid);
    if (LocateID != 0) {
        AccDetail->tb->Locate("OBJ", base::TVariant(LocateID));
        LocateID = 0;
    }
}

// The data is closed before the base hide runs.
void TfmDetail::DoHide()
{
    AccDetail->CloseDetail();
    TfmT2Def::DoHide();
}

// The base class answers first; otherwise the frame's work date and ledger are returned. Either
// way the result is true.
bool TfmDetail::GetActiveDate(base::TDateTime& date, int& ledgerId)
{
    if (TfmT2Def::GetActiveDate(date, ledgerId))
        return true;
    AccDetail->GetWorkDate(date, ledgerId);
    return true;
}

// When the base class does not take the date, the frame reloads with the new date and the label
// follows. The result is always true.
bool TfmDetail::SetActiveDate(int ledgerId, base::TDateTime date)
{
    if (TfmT2Def::SetActiveDate(ledgerId, date))
        return true;
    AccDetail->SetWorkDate(ledgerId, date);
    lbDate->SetCaption(base::DateToStr(date));
    return true;
}

// The opener passes the date before the object, while ShowObjectDetail takes the object first;
// this lambda swaps them.
void RegisterDetailWindow()
{
    objects::SetObjectDetailOpener([](TForm* caller, int ledgerID, base::TDateTime date, int objectID) {
        TfmDetail::ShowObjectDetail(caller, ledgerID, objectID, date);
    });
}

} // namespace orv::accounting
