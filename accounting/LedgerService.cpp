/*
 * Carries out the ledger's entry and balance changes, each in one TLedgerWrite, and reads balances
 * in a read transaction of its own. Entries go through the KSN$TRN staging table and KSN$ApplyTRN,
 * except edited link entries and deletions, which go to TRN directly. Before a change, LockShown
 * or the as-of check in ChangeBalance re-reads what the user saw and compares it as scaled
 * integers. A change made by someone else in the meantime then refuses the operation instead of
 * being overwritten.
 */
#include "accounting/LedgerService.h"
#include "accounting/LedgerWrite.h"

#include "platform/db/IBDatabase.h"
#include "platform/db/IBError.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <cmath>

using namespace orv::platform;

namespace orv::accounting {
namespace {

// Conflicts with another transaction's change of the same row.
constexpr long kDeadlock = 335544336, kLockConflict = 335544345, kUpdateConflict = 335544451;

// Amounts and quantities are compared and sent as whole cents and thousandths, so floating-point
// noise cannot break equality. For example, 19.999 gives 2000 cents, and llround rounds halves
// away from zero.
std::int64_t Cents(double v) { return std::llround(v * 100); }
std::int64_t Milli(double v) { return std::llround(v * 1000); }

const char* const kStage =
    "insert into KSN$TRN (ObjID,xDate,IsAuto,DR,OD1,OD2,OD3,CD,QD1,QD2,CR,OC1,OC2,OC3,CC,QC1,QC2,xSum) values "
    "(:ObjID,:xDate,:IsAuto,:DR,:OD1,:OD2,:OD3,:CD,:QD1,:QD2,:CR,:OC1,:OC2,:OC3,:CC,:QC1,:QC2,:xSum)";

// The key covers the document, date, kind and both sides' accounts, objects and consignments, but
// not quantities or sum. A changed amount therefore still finds the row and is caught by the value
// comparison.
const char* const kKey =
    " where ObjID=:ObjID and xDate=:xDate and IsAuto=:IsAuto and DR=:DR and OD1=:OD1 and OD2=:OD2 and OD3=:OD3 "
    "and CD=:CD and CR=:CR and OC1=:OC1 and OC2=:OC2 and OC3=:OC3 and CC=:CC";

using TWrite = TLedgerWrite;

void SetKey(db::TIBSQL& q, const TEntry& e)
{
    q.ParamByName("ObjID").SetAsInteger(e.doc);
    q.ParamByName("xDate").SetAsDateTime(e.date);
    q.ParamByName("IsAuto").SetAsInteger(e.isAuto);
    q.ParamByName("DR").SetAsInteger(e.dr.account);
    q.ParamByName("OD1").SetAsInteger(e.dr.obj[0]);
    q.ParamByName("OD2").SetAsInteger(e.dr.obj[1]);
    q.ParamByName("OD3").SetAsInteger(e.dr.obj[2]);
    q.ParamByName("CD").SetAsInteger(e.dr.cng);
    q.ParamByName("CR").SetAsInteger(e.cr.account);
    q.ParamByName("OC1").SetAsInteger(e.cr.obj[0]);
    q.ParamByName("OC2").SetAsInteger(e.cr.obj[1]);
    q.ParamByName("OC3").SetAsInteger(e.cr.obj[2]);
    q.ParamByName("CC").SetAsInteger(e.cr.cng);
}

void Stage(db::TIBSQL& q, const TEntry& e, int isAuto, int sign)
{
    // The key parameters come from the entry, so a copy carries the wanted IsAuto.
    TEntry k = e;
    k.isAuto = isAuto;
    SetKey(q, k);
    // Sign -1 stages the reversal: a qty1 of 2.5 goes in as -2500 at scale -3.
    q.ParamByName("QD1").SetAsScaled(sign * Milli(e.dr.qty1), -3);
    q.ParamByName("QD2").SetAsScaled(sign * Milli(e.dr.qty2), -3);
    q.ParamByName("QC1").SetAsScaled(sign * Milli(e.cr.qty1), -3);
    q.ParamByName("QC2").SetAsScaled(sign * Milli(e.cr.qty2), -3);
    q.ParamByName("xSum").SetAsScaled(sign * Cents(e.sum), -2);
    q.ExecQuery();
    // Closing lets SaveEntry run the same statement again for the reversal.
    q.Close();
}

// Re-reads the shown entry under a lock inside the write transaction. A
// concurrent change not yet committed, or committed after the transaction
// began, shows as a lock or update conflict; an earlier one as a difference.
void LockShown(TWrite& w, const TEntry& shown)
{
    auto q = w.Statement(std::string("select QD1, QD2, QC1, QC2, xSum from TRN") + kKey + " with lock");
    SetKey(*q, shown);
    bool same = false;
    try {
        q->ExecQuery();
        // A missing row counts as changed, just like a differing quantity or sum.
        same = !q->Eof() && q->Fields(0).AsScaled(-3) == Milli(shown.dr.qty1) &&
            q->Fields(1).AsScaled(-3) == Milli(shown.dr.qty2) && q->Fields(2).AsScaled(-3) == Milli(shown.cr.qty1) &&
            q->Fields(3).AsScaled(-3) == Milli(shown.cr.qty2) && q->Fields(4).AsScaled(-2) == Cents(shown.sum);
        q->Close();
    } catch (const db::EIBError& e) {
        long code = e.IBErrorCode();
        // Any other database error passes through unchanged.
        if (code != kDeadlock && code != kLockConflict && code != kUpdateConflict)
            throw;
        throw ELedgerError(kEntryChanged);
    }
    if (!same)
        throw ELedgerError(kEntryChanged);
}

} // namespace

TLedgerService::TLedgerService(db::TIBDatabase& database) : m_db(database) {}
TLedgerService::~TLedgerService() = default;

void TLedgerService::SaveEntry(const TEntry& newEntry, const TEntry* old)
{
    // An old entry with both accounts 0 stands for a new one, so this is an insert.
    bool edit = old && (old->dr.account != 0 || old->cr.account != 0);
    if (edit && (old->isAuto & EntryAutomatic))
        throw ELedgerError(kAutomatedEntry);
    TWrite w(m_db);
    // Only an old entry with both accounts set is locked and reversed. If the old entry has just
    // one side set, it is neither, and newEntry is simply staged.
    bool negate = edit && old->dr.account != 0 && old->cr.account != 0;
    if (negate)
        LockShown(w, *old);
    auto stage = w.Statement(kStage);
    // The new entry is always staged as manual, with IsAuto 0.
    Stage(*stage, newEntry, 0, 1);
    if (negate && (old->isAuto & EntryLink)) {
        // An edited link entry becomes a manual one. The staging takes no
        // link rows, so the link is removed itself; its delete trigger
        // reverses its balances.
        auto del = w.Statement(std::string("delete from TRN") + kKey);
        SetKey(*del, *old);
        del->ExecQuery();
        // A count other than 1 means the key no longer matches exactly one row, and the save is
        // refused.
        if (del->RowsAffected() != 1)
            throw ELedgerError(kEntryChanged);
        del->Close();
    } else if (negate) {
        TEntry neg = *old;
        // The reversal is staged under the new document, so the single KSN$ApplyTRN call below
        // processes both rows. It keeps the old IsAuto.
        neg.doc = newEntry.doc;
        Stage(*stage, neg, old->isAuto, -1);
    }
    auto apply = w.Statement("execute procedure KSN$ApplyTRN :ObjID");
    apply->ParamByName("ObjID").SetAsInteger(newEntry.doc);
    apply->ExecQuery();
    apply->Close();
    // Each refusal above throws before this point, so Commit is reached only after every step
    // succeeded.
    w.Commit();
}

void TLedgerService::DeleteEntry(const TEntry& shown)
{
    if (shown.isAuto & EntryAutomatic)
        throw ELedgerError(kAutomatedEntry);
    TWrite w(m_db);
    // The lock is taken in the same transaction as the delete, so the row that was checked is the
    // one removed.
    LockShown(w, shown);
    auto del = w.Statement(std::string("delete from TRN") + kKey);
    SetKey(*del, shown);
    del->ExecQuery();
    if (del->RowsAffected() != 1)
        throw ELedgerError(kEntryChanged);
    del->Close();
    w.Commit();
}

TLedgerService::TBalance TLedgerService::BalanceAfter(int account, const int obj[3], int cng, double day)
{
    db::TIBTransaction tr(&m_db);
    tr.Params().Add("read");
    SetLedgerReadParams(tr);
    tr.StartTransaction();
    db::TIBSQL q(&m_db, &tr);
    // The balance tables key a path innermost first.
    int inner[3] = {0, 0, 0};
    // Example: obj {10,20,0} has depth 2 and becomes inner {20,10,0}. A path with a gap, such as
    // {10,0,30}, has depth 3 and becomes {30,0,10}.
    int depth = obj[2] ? 3 : obj[1] ? 2 : obj[0] ? 1 : 0;
    for (int k = 0; k < depth; ++k)
        inner[k] = obj[depth - 1 - k];
    q.SetSQL("select xSum, Qty1, Qty2 from GetDetailAmount(:ACCN, :D, :O1, :O2, :O3, :CNG)");
    q.ParamByName("ACCN").SetAsInteger(account);
    // The day is rounded down and moved one day on, so day 45000.7 and day 45000 both ask with D
    // 45001.
    q.ParamByName("D").SetAsDateTime(std::floor(day) + 1);
    q.ParamByName("O1").SetAsInteger(inner[0]);
    q.ParamByName("O2").SetAsInteger(inner[1]);
    q.ParamByName("O3").SetAsInteger(inner[2]);
    q.ParamByName("CNG").SetAsInteger(cng);
    q.ExecQuery();
    TBalance b;
    // No row leaves a zero balance.
    if (!q.Eof()) {
        b.sum = static_cast<double>(q.Fields(0).AsScaled(-2)) / 100;
        b.qty1 = static_cast<double>(q.Fields(1).AsScaled(-3)) / 1000;
        b.qty2 = static_cast<double>(q.Fields(2).AsScaled(-3)) / 1000;
    }
    q.Close();
    tr.Commit();
    return b;
}

void TLedgerService::ChangeBalance(int account, const int obj[3], int cng, const TBalance& wanted,
    const TBalance& shown, double asOf)
{
    TWrite w(m_db);
    // The check runs inside the write transaction, so the balance is compared in the same
    // transaction that changes it.
    if (asOf != 0) {
        int inner[3] = {0, 0, 0};
        int depth = obj[2] ? 3 : obj[1] ? 2 : obj[0] ? 1 : 0;
        for (int k = 0; k < depth; ++k)
            inner[k] = obj[depth - 1 - k];
        auto q = w.Statement("select xSum, Qty1, Qty2 from GetDetailAmount(:ACCN, :D, :O1, :O2, :O3, :CNG)");
        q->ParamByName("ACCN").SetAsInteger(account);
        q->ParamByName("D").SetAsDateTime(std::floor(asOf) + 1);
        q->ParamByName("O1").SetAsInteger(inner[0]);
        q->ParamByName("O2").SetAsInteger(inner[1]);
        q->ParamByName("O3").SetAsInteger(inner[2]);
        q->ParamByName("CNG").SetAsInteger(cng);
        q->ExecQuery();
        bool same = !q->Eof() && q->Fields(0).AsScaled(-2) == Cents(shown.sum) &&
            q->Fields(1).AsScaled(-3) == Milli(shown.qty1) && q->Fields(2).AsScaled(-3) == Milli(shown.qty2);
        q->Close();
        if (!same)
            throw ELedgerError(kBalanceChanged);
    }
    // Unlike GetDetailAmount, this procedure gets the objects outermost first, as given.
    auto q = w.Statement(
        "execute procedure KSN$ChangeBalance :iAccount, :iObj1, :iObj2, :iObj3, :iCng, :iQty1, :iQty2, :iSum");
    q->ParamByName("iAccount").SetAsInteger(account);
    q->ParamByName("iObj1").SetAsInteger(obj[0]);
    q->ParamByName("iObj2").SetAsInteger(obj[1]);
    q->ParamByName("iObj3").SetAsInteger(obj[2]);
    q->ParamByName("iCng").SetAsInteger(cng);
    // Differences are taken in scaled integers: a wanted sum of 100.10 and a shown 100.00 send 10
    // at scale -2, that is 0.10.
    q->ParamByName("iQty1").SetAsScaled(Milli(wanted.qty1) - Milli(shown.qty1), -3);
    q->ParamByName("iQty2").SetAsScaled(Milli(wanted.qty2) - Milli(shown.qty2), -3);
    q->ParamByName("iSum").SetAsScaled(Cents(wanted.sum) - Cents(shown.sum), -2);
    q->ExecQuery();
    q->Close();
    w.Commit();
}

} // namespace orv::accounting
