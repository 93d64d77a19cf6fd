/*
 * Shows one account of the tree as a read-only page: its name and title, and for the month of a
 * work date its opening balance, debit and credit turnover, and closing balance. LoadAccount reads
 * all of this through the data module's shared read query, and SetWorkDate, RefreshData,
 * ObjectChanged and Activate all lead to it. The page hides itself when the id shown is the
 * account root or when no account has that id. LayOut fits the balance box and its edits to the
 * frame's size at construction and on each resize.
 */
#include "accounting/TfrAccountFrame.h"

#include "core/CloseGuard.h"
#include "core/KsHelpers.h"
#include "core/Tdm.h"
#include "platform/base/FormatText.h"
#include "platform/component/PropertyTable.h"
#include "platform/db/IBSQL.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"

#include <algorithm>

using namespace orv::platform;
using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::accounting {

ORV_IMPLEMENT_CLASS(TfrAccountFrame, objects::TfrGroupFrame)

void TfrAccountFrame::DeclareProperties(TPropertyTable<TfrAccountFrame>&) {}

namespace {

// The label is owned by the frame but placed in the scroll box or the group box, so its owner and
// its layout parent differ.
TLabel* NewLabel(TComponent* owner, TWinControl* parent, const std::string& text, int l, int t, int w, bool right)
{
    auto* c = new TLabel(owner);
    c->SetParent(parent);
    c->SetAutoSize(false);
    if (right)
        c->SetAlignment(taRightJustify);
    c->SetCaption(text);
    c->SetBounds(l, t, w, 17);
    return c;
}

// Every edit is read-only; only LoadAccount puts values into them.
TEdit* NewEdit(TComponent* owner, TWinControl* parent, const std::string& name, int l, int t, int w)
{
    auto* e = new TEdit(owner);
    e->SetName(name);
    e->SetParent(parent);
    e->SetReadOnly(true);
    e->SetBounds(l, t, w, 21);
    return e;
}

// Two decimals without grouping, so 1250.5 shows as "1250.50".
std::string Amount(double v) { return base::FormatFloat("0.00", v); }

} // namespace

TfrAccountFrame::TfrAccountFrame(TComponent* owner) : TfrGroupFrame(owner)
{
    SetBounds(0, 0, 460, 260);
    sb = new TScrollBox(this);
    sb->SetName("sb");
    sb->SetParent(this);
    sb->SetAlign(alClient);
    NewLabel(this, sb, "Name", 8, 11, 60, false);
    edAccName = NewEdit(this, sb, "edAccName", 80, 8, 140);
    NewLabel(this, sb, "Title", 8, 37, 60, false);
    edTitle = NewEdit(this, sb, "edTitle", 80, 34, 300);
    grSaldo = new TGroupBox(this);
    grSaldo->SetName("grSaldo");
    grSaldo->SetParent(sb);
    grSaldo->SetCaption(" Balance ");
    grSaldo->SetBounds(8, 64, 400, 150);
    const char* names[4] = {"edSaldo", "edDebet", "edKredit", "edItogo"};
    const char* captions[4] = {"Opening balance", "Debit", "Credit", "Balance"};
    TEdit** edits[4] = {&edSaldo, &edDebet, &edKredit, &edItogo};
    for (int i = 0; i < 4; ++i) {
        // The rows are 28 pixels apart, and each label sits 4 pixels lower than its edit so the
        // texts line up.
        NewLabel(this, grSaldo, captions[i], 8, 26 + 28 * i, 100, true);
        *edits[i] = NewEdit(this, grSaldo, names[i], 114, 22 + 28 * i, 240);
    }
    // lb1 sits on the opening-balance row and lb2 on the closing row (26 + 84 = 110); each shows
    // the side text of its balance.
    lb1 = NewLabel(this, grSaldo, "", 374, 26, 24, false);
    lb1->SetName("lb1");
    lb2 = NewLabel(this, grSaldo, "", 374, 26 + 28 * 3, 24, false);
    lb2->SetName("lb2");
    LayOut();
}

// A nonzero Folder takes precedence over the group id.
int TfrAccountFrame::Shown() const { return Folder ? Folder : GetGroupID(); }

int TfrAccountFrame::GetCurrentID() { return Shown(); }

void TfrAccountFrame::LoadAccount(base::TDateTime date)
{
    core::Tdm& s = *core::dm;
    db::TIBSQL& q = *s.qeRead;
    // The guard closes the query on every exit, including the early return and any exception.
    core::CloseGuard guard{q};
    // The language id is written into the SQL text while the account id is bound as a parameter.
    // SUB_COUNT counts only the accounts whose GID is this account.
    q.SetSQL("select A.Name,(select TITLE from KSN$TRANSLATE where ObjID=A.ID and LangID=" +
        std::to_string(s.Lang().ID()) +
        ") TITLE,(select COUNT(A2.ID) from Account A2 where A2.GID=A.ID) as SUB_COUNT, A.RID  from Account A  where "
        "A.ID=:ID");
    q.ParamByName("ID").SetAsInteger(Shown());
    q.ExecQuery();
    if (q.Eof()) {
        SetVisible(false);
        return;
    }
    edTitle->SetText(q.FieldByName("TITLE").AsString());
    edAccName->SetText(q.FieldByName("Name").AsString());
    const int subCount = q.FieldByName("SUB_COUNT").AsInteger();
    const int ledger = q.FieldByName("RID").AsInteger();
    q.Close();
    // Sub-accounts of the account's own ledger only: a folder may hold
    // accounts of several ledgers.
    std::string sql = "select SUM(d.XSUM) XSUM, SUM(T.DR) DR, SUM(T.CR) CR";
    // With sub-accounts, the sums run over the tree from GET_OBJECT_TREE, limited to the account's
    // ledger; without them, they cover the account alone. :RID is bound only when the text
    // contains it.
    sql += subCount != 0 ? " from GET_OBJECT_TREE(:ACCN,1) tr inner join Account ac on ac.ID=tr.ID and ac.RID=:RID"
                         : " from Account ac";
    // Both procedures are joined on 1=1 for each account, with all object arguments 0, so the sums
    // are over every object.
    sql += " left outer join GetDetailAmount( ac.ID, :START_DATE, 0,0,0,0 ) d on 1=1 left outer join GetTurnOver( "
           "ac.ID, :START_DATE, :END_DATE, 0,0,0,0 ) T on 1=1";
    if (subCount == 0)
        sql += " where ac.ID = :ACCN";
    q.SetSQL(sql);
    q.ParamByName("ACCN").SetAsInteger(Shown());
    if (subCount != 0)
        q.ParamByName("RID").SetAsInteger(ledger);
    // The period is the whole month that contains the date: a 15 March date gives 1 March to 31
    // March.
    const base::TDateTime first = core::FirstDayOfMonth(date), last = core::LastDayOfMonth(date);
    q.ParamByName("START_DATE").SetAsDateTime(first);
    q.ParamByName("END_DATE").SetAsDateTime(last);
    q.ExecQuery();
    const double saldo = q.FieldByName("XSUM").AsDouble();
    const double debit = q.FieldByName("DR").AsDouble();
    const double credit = q.FieldByName("CR").AsDouble();
    q.Close();
    // The balances show as read, the side text beside them ("-250.00" and
    // "Cr").
    edSaldo->SetText(Amount(saldo));
    edDebet->SetText(Amount(debit));
    edKredit->SetText(Amount(credit));
    // Opening plus debit minus credit: 100 + 50 - 30 gives 120.
    const double closing = saldo + debit - credit;
    edItogo->SetText(Amount(closing));
    lb1->SetCaption(core::DrCrText(saldo));
    lb2->SetCaption(core::DrCrText(closing));
    grSaldo->SetCaption(" Balance Start " + base::DateToStr(first) + " Finish " + base::DateToStr(last) + " ");
}

void TfrAccountFrame::RefreshData() { LoadAccount(GetCurrentDate()); }

void TfrAccountFrame::SetWorkDate(int ledgerID, base::TDateTime date)
{
    TfrGroupFrame::SetWorkDate(ledgerID, date);
    LoadAccount(date);
}

// The id passed in is ignored; the page rereads its own account.
void TfrAccountFrame::ObjectChanged(int)
{
    // Only a page on show: a hidden one reads when it is activated.
    if (Activated() && Visible())
        RefreshData();
}

void TfrAccountFrame::Activate()
{
    // The root account is never shown, and without a data module the page stays hidden.
    const bool account = core::dm && Shown() != core::dm->AccountRootId();
    SetVisible(account);
    if (account)
        RefreshData();
}

// The same visibility rule as Activate, but without reading anything.
void TfrAccountFrame::ShowFrame() { SetVisible(core::dm && Shown() != core::dm->AccountRootId()); }

void TfrAccountFrame::FocusContent()
{
    if (TCustomForm* f = ParentForm())
        f->SetActiveControl(edAccName);
}

int32_t TfrAccountFrame::GetAllowedActions()
{
    using namespace objects::cmd;
    // Printing and Balance are shown and enabled; Transactions is only shown.
    return PrintVisible | TransactionsVisible | BalanceVisible | PrintEnabled | BalanceEnabled;
}

void TfrAccountFrame::Resized()
{
    TfrGroupFrame::Resized();
    LayOut();
}

void TfrAccountFrame::LayOut()
{
    // Resizing can come before the balance box exists; until then there is nothing to lay out.
    if (!grSaldo)
        return;
    const int left = grSaldo->Left();
    // The width is clamped to 226..400. For a left of 8, a 460-wide frame gives 430, capped to
    // 400, and a 200-wide frame gives 162, raised to 226.
    grSaldo->SetWidth(std::max(226, std::min(Width() - 2 * left - 14, 400)));
    grSaldo->SetHeight(std::max(134, Height() - grSaldo->Top() - 24));
    edTitle->SetWidth(std::max(60, Width() - edTitle->Left() - left - 14));
    // The side labels sit 26 pixels from the box's right edge, and the edits end 5 pixels before
    // them: a 400-wide box puts the labels at 374 and makes the edits 374 - 114 - 5 = 255 wide.
    lb1->SetLeft(grSaldo->Width() - 26);
    lb2->SetLeft(grSaldo->Width() - 26);
    const int w = lb1->Left() - edSaldo->Left() - 5;
    for (TEdit* e : {edSaldo, edDebet, edKredit, edItogo})
        e->SetWidth(w);
}

} // namespace orv::accounting
