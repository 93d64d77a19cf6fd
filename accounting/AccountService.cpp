/*
 * Carries out the chart's account operations (create, save, delete, move) and the reads that go
 * with them, each in its own TWrite transaction; the writing ones commit once, at their end.
 * TWrite wraps TLedgerWrite with small statement helpers, and its reserve flag is set for a level
 * change, a split and a move, the cases the header describes as holding postings off. Create and
 * Move share SplitLeaf, which puts a folder copy in a leaf account's place. Save passes level
 * changes through LevelChange and Restructure before the row update. CheckSplitKeepsLevels runs
 * before a split's write transaction starts, so a refused choice writes nothing.
 */
#include "accounting/AccountService.h"
#include "accounting/LedgerWrite.h"

#include "platform/base/Exception.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <cmath>
#include <memory>

using namespace orv::platform;

namespace orv::accounting {
namespace {

std::string Str(int v) { return std::to_string(v); }

// The ledger write with the few statements account changes repeat.
class TWrite : public TLedgerWrite
{
public:
    TWrite(db::TIBDatabase& database, bool reserve) : TLedgerWrite(database, reserve) {}
    std::unique_ptr<db::TIBSQL> Run(const std::string& sql) { return Statement(sql); }
    void Exec(const std::string& sql)
    {
        auto q = Run(sql);
        q->ExecQuery();
        q->Close();
    }
    // Returns the first column of the first row, or 0 when the statement yields no row; callers
    // use it for counts, ids and single values.
    int Int(const std::string& sql)
    {
        auto q = Run(sql);
        q->ExecQuery();
        int v = q->Eof() ? 0 : q->Fields(0).AsInteger();
        q->Close();
        return v;
    }
    // Stores the object's title for one language through KSN$UPDATE_TRANSLATE.
    void Title(int id, int lang, const std::string& title)
    {
        auto q = Run("execute procedure KSN$UPDATE_TRANSLATE (:OBJID,:LANGID,:TITLE)");
        q->ParamByName("OBJID").SetAsInteger(id);
        q->ParamByName("LANGID").SetAsInteger(lang);
        q->ParamByName("TITLE").SetAsString(title);
        q->ExecQuery();
        q->Close();
    }
};

// The Flags bit that marks level k as allowed to be empty; bits 1 and 2 are the quantity flags.
constexpr int kEmptyBit[3] = {4, 8, 16};


// Fills the parameters that both the insert in Create and the update in Save use; each caller adds
// the ones its statement has beyond these.
void SetAccountParams(db::TIBSQL& q, const TAccountChoice& c)
{
    q.ParamByName("NAME").SetAsString(c.name);
    q.ParamByName("GID1").SetAsInteger(c.gid[0]);
    q.ParamByName("GID2").SetAsInteger(c.gid[1]);
    q.ParamByName("GID3").SetAsInteger(c.gid[2]);
    q.ParamByName("FLAGS").SetAsInteger(c.Flags());
    q.ParamByName("LEVELFIELDS").SetAsInteger(c.levelFields);
}

// Rewrites what is stored for the account when a level changed; false
// when no level changed.
bool Restructure(TWrite& w, int account, const int code[3], const int target[3])
{
    // All codes LevelKept (0) means no level changed, so nothing is restructured.
    if (!code[0] && !code[1] && !code[2])
        return false;
    auto q = w.Run("execute procedure KSN$RESTRUCTURE_ACCOUNT (:A, :C1, :C2, :C3, :T1, :T2, :T3)");
    q->ParamByName("A").SetAsInteger(account);
    q->ParamByName("C1").SetAsInteger(code[0]);
    q->ParamByName("C2").SetAsInteger(code[1]);
    q->ParamByName("C3").SetAsInteger(code[2]);
    q->ParamByName("T1").SetAsInteger(target[0]);
    q->ParamByName("T2").SetAsInteger(target[1]);
    q->ParamByName("T3").SetAsInteger(target[2]);
    q->ExecQuery();
    q->Close();
    return true;
}

// A copy of the leaf account takes its place as a folder (no levels, the
// same name and titles, zero totals) and the leaf, with all it holds, moves
// below it. Returns the copy.
int SplitLeaf(TWrite& w, int leaf)
{
    // The copy gets a fresh id from gen_obj and the leaf's parent, ledger and name, but no levels,
    // no flags and the default shown columns.
    const int copy = w.Int("select gen_id(gen_obj, 1) from rdb$database");
    w.Exec("insert into Account (ID,GID,RID,Name,GID1,GID2,GID3,Flags,LevelFields) select " + Str(copy) +
        ",GID,RID,Name,0,0,0,0," + Str(kDefaultLevelFields) + " from Account where ID=" + Str(leaf));
    w.Exec("insert into ksn$translate (ObjID,LangID,TITLE) select " + Str(copy) +
        ",LangID,TITLE from ksn$translate where ObjID=" + Str(leaf));
    // The copy gets its totals through KSN$ACCOUNT_TOTALS before the leaf is re-parented onto it;
    // the leaf itself only changes its GID, keeping its id, entries and balances.
    w.Exec("execute procedure KSN$ACCOUNT_TOTALS " + Str(copy));
    w.Exec("update Account set GID=" + Str(copy) + " where ID=" + Str(leaf));
    return copy;
}

// The opening balance is a balance change of the account, stored with it or
// not at all.
void OpenBalance(TWrite& w, int account, const TAccountChoice& choice)
{
    // Rounded to cents and passed with scale -2, so 12.34 becomes 1234; nothing is written for
    // zero or for an account with a first level.
    const long long cents = std::llround(choice.openingBalance * 100);
    if (cents == 0 || choice.gid[0] != 0)
        return;
    auto b = w.Run("execute procedure KSN$ChangeBalance " + Str(account) + ", 0, 0, 0, 0, 0, 0, :SUM");
    b->ParamByName("SUM").SetAsScaled(cents, -2);
    b->ExecQuery();
    b->Close();
}

} // namespace

int TAccountChoice::Flags() const
{
    // E.g. qty1 set, gid {5,7,0} and required {true,false,false} give 1 | 8 = 9; a required or
    // unused level adds no bit.
    int f = (qty1 ? 1 : 0) | (qty2 ? 2 : 0);
    for (int k = 0; k < 3; ++k)
        if (gid[k] && !required[k])
            f |= kEmptyBit[k];
    return f;
}

int LevelChange(const TStoredAccount& stored, const TAccountChoice& choice, int level)
{
    // Any change of the type folder counts: 0 to 5 is LevelAdded, while 5 to 0 and also 5 to 7 are
    // LevelRemoved.
    if (choice.gid[level] != stored.gid[level])
        return stored.gid[level] == 0 ? LevelAdded : LevelRemoved;
    // Only a change from optional to required is a change; required to optional alters just the
    // flags and stays LevelKept.
    if (choice.gid[level] && choice.required[level] && (stored.flags & kEmptyBit[level]))
        return LevelMadeRequired;
    return LevelKept;
}

TAccountService::TAccountService(db::TIBDatabase& database, int langId) : m_db(database), m_lang(langId) {}

bool TAccountService::Load(int objectId, TStoredAccount& out)
{
    TWrite w(m_db, false);
    // The tree object may be a shortcut: RealID leads to the account, and SUBS counts the accounts
    // directly below it.
    auto q = w.Run("select O.RealID, A.LEVELFIELDS, A.NAME, A.GID1, A.GID2, A.GID3, A.Flags, A.RID, A.GID, "
                   "(select TITLE from KSN$TRANSLATE where ObjID=A.ID and LangID=" +
        Str(m_lang) + ") TITLE, (select count(*) from ACCOUNT S where S.GID=A.ID) SUBS from KSN$OBJ O inner join "
                      "Account A on A.ID=O.RealID where O.ID=" +
        Str(objectId));
    q->ExecQuery();
    if (q->Eof())
        return false;
    out = {};
    out.id = q->FieldByName("RealID").AsInteger();
    out.levelFields = q->FieldByName("LEVELFIELDS").IsNull() ? kDefaultLevelFields
                                                             : q->FieldByName("LEVELFIELDS").AsInteger();
    out.name = q->FieldByName("NAME").AsString();
    out.gid[0] = q->FieldByName("GID1").AsInteger();
    out.gid[1] = q->FieldByName("GID2").AsInteger();
    out.gid[2] = q->FieldByName("GID3").AsInteger();
    out.flags = q->FieldByName("Flags").AsInteger();
    out.ledger = q->FieldByName("RID").AsInteger();
    out.parent = q->FieldByName("GID").AsInteger();
    out.title = q->FieldByName("TITLE").AsString();
    out.subAccounts = q->FieldByName("SUBS").AsInteger();
    // The result is a link when the object read is not the account itself.
    out.isLink = out.id != objectId;
    q->Close();
    return true;
}

double TAccountService::OpeningBalance(int account)
{
    TWrite r(m_db, false);
    // With sub-accounts the sum runs over the account's tree from GET_OBJECT_TREE, limited to
    // accounts of the same ledger; otherwise it covers the account alone.
    const bool subs = r.Int("select count(*) from Account where GID=" + Str(account)) != 0;
    auto q = r.Run(std::string("select sum(d.xSum) from ") +
        (subs ? "GET_OBJECT_TREE(:A, 1) t inner join Account ac on ac.ID=t.ID and ac.RID=(select RID from Account "
                "where ID=:A)"
              : "Account ac") +
        " left outer join GetDetailAmount(ac.ID, (select min(r.xDate) from DateRange r where r.RID=ac.RID), 0, 0, 0, "
        "0) d on 1=1" +
        (subs ? "" : " where ac.ID=:A"));
    q->ParamByName("A").SetAsInteger(account);
    q->ExecQuery();
    // Each account's amount is taken at the earliest DateRange date of its ledger. The sum is read
    // as scaled cents, so 1234 becomes 12.34, and no row or a null sum gives 0.
    const double balance = q->Eof() || q->Fields(0).IsNull() ? 0 : q->Fields(0).AsScaled(-2) / 100.0;
    q->Close();
    return balance;
}

void CheckSplitKeepsLevels(const TStoredAccount& account, const TAccountChoice& choice)
{
    // A used level must keep its folder and its required state, which is read from the stored "may
    // be empty" bit: stored flags with bit 4 set and required[0] true throw.
    for (int k = 0; k < 3; ++k)
        if (choice.gid[k] != account.gid[k] ||
            (account.gid[k] && choice.required[k] != !(account.flags & kEmptyBit[k])))
            throw base::Exception(SplitKeepsLevelsMessage(account.name));
}

std::string SplitKeepsLevelsMessage(const std::string& name)
{
    return "The account \"" + name + "\" keeps its analytic levels when its first sub-account is made: "
           "change them in the account's properties afterwards.";
}

int TAccountService::Create(int& parent, int ledger, const TAccountChoice& choice)
{
    // A split holds postings off while the account moves: decided before
    // the write transaction starts.
    bool split = false;
    TStoredAccount old;
    {
        TWrite r(m_db, false);
        // Without it the server refuses the row by a foreign key; the user
        // is told how to get a ledger instead.
        if (r.Int("select count(*) from KSN$REFLECTION where ID=" + Str(ledger)) == 0)
            throw base::Exception(NoLedgerMessage);
        // A split happens only when parent is an existing account with no sub-account yet; a
        // folder that is no account takes a plain insert.
        split = r.Int("select count(*) from Account where GID=" + Str(parent)) == 0 &&
            r.Int("select count(*) from Account where ID=" + Str(parent)) != 0;
        if (split) {
            auto q = r.Run("select GID1, GID2, GID3, Flags, Name from Account where ID=" + Str(parent));
            q->ExecQuery();
            old.id = parent;
            for (int k = 0; k < 3; ++k)
                old.gid[k] = q->Fields(k).AsInteger();
            old.flags = q->Fields(3).AsInteger();
            old.name = q->Fields(4).AsString();
            q->Close();
        }
    }
    // Checked between the read and the write transactions, so a refused choice leaves no write
    // behind.
    if (split)
        CheckSplitKeepsLevels(old, choice);
    // The write transaction reserves only for a split; it re-reads both counts and follows them.
    TWrite w(m_db, split);
    int account = w.Int("select gen_id(gen_obj, 1) from rdb$database");
    int siblings = w.Int("select count(*) from Account where GID=" + Str(parent));
    int parentIsAccount = w.Int("select count(*) from Account where ID=" + Str(parent));
    if (siblings != 0 || !parentIsAccount) {
        auto q = w.Run("insert into Account ( NAME, RID, ID, GID, Flags, GID1, GID2, GID3, LEVELFIELDS ) values ( "
                       ":Name, :RID, :ID, :GID, :Flags, :GID1, :GID2, :GID3, :LEVELFIELDS )");
        SetAccountParams(*q, choice);
        q->ParamByName("GID").SetAsInteger(parent);
        q->ParamByName("RID").SetAsInteger(ledger);
        q->ParamByName("ID").SetAsInteger(account);
        q->ExecQuery();
        q->Close();
        // Title, totals and opening balance follow the insert in the same transaction and are
        // committed together.
        w.Title(account, m_lang, choice.title);
        w.Exec("execute procedure KSN$ACCOUNT_TOTALS " + Str(account));
        OpenBalance(w, account, choice);
        w.Commit();
        return account;
    }
    // Split: the copy becomes the folder and the account moves below it with
    // its levels, entries and balances as they are; it takes the name, title,
    // quantities and shown columns chosen.
    const int copy = SplitLeaf(w, parent);
    // The leaf keeps its levels, since GID1..GID3 are not written, and takes only the chosen name,
    // flags and shown columns.
    auto q = w.Run("update Account set Name=:Name, Flags=:Flags, LevelFields=:LEVELFIELDS where ID=" + Str(parent));
    q->ParamByName("NAME").SetAsString(choice.name);
    q->ParamByName("FLAGS").SetAsInteger(choice.Flags());
    q->ParamByName("LEVELFIELDS").SetAsInteger(choice.levelFields);
    q->ExecQuery();
    q->Close();
    w.Title(parent, m_lang, choice.title);
    // The account keeps what it holds; the amount typed comes on top.
    OpenBalance(w, parent, choice);
    w.Commit();
    // The caller's parent now names the copy, and the returned account is the former leaf.
    int created = parent;
    parent = copy;
    return created;
}

void TAccountService::Save(const TStoredAccount& stored, const TAccountChoice& choice, const int target[3])
{
    int code[3];
    for (int k = 0; k < 3; ++k)
        code[k] = LevelChange(stored, choice, k);
    // Any level change both forces the row update and makes the transaction reserve.
    bool levels = code[0] || code[1] || code[2];
    bool row = levels || choice.name != stored.name || choice.title != stored.title ||
        choice.Flags() != stored.flags || choice.levelFields != stored.levelFields;
    if (!row)
        return;
    TWrite w(m_db, levels);
    int t[3];
    for (int k = 0; k < 3; ++k)
        t[k] = code[k] == LevelAdded || code[k] == LevelMadeRequired ? (target[k] ? target[k] : 1) : 0;
    // Restructuring runs in the same transaction before the row update, so the stored data are
    // rewritten while the row still has its old levels.
    Restructure(w, stored.id, code, t);
    auto q = w.Run("update Account set GID1=:GID1, GID2=:GID2, GID3=:GID3, NAME=:NAME, FLAGS=:FLAGS, "
                   "LevelFields=:LevelFields where ID=" +
        Str(stored.id));
    SetAccountParams(*q, choice);
    q->ExecQuery();
    q->Close();
    if (choice.title != stored.title)
        w.Title(stored.id, m_lang, choice.title);
    w.Commit();
}

bool TAccountService::Delete(int id, int& parentNode)
{
    TWrite w(m_db, false);
    // Any node below, account or not, refuses the delete.
    if (w.Int("select count(*) from KSN$OBJ where GID=" + Str(id)) != 0)
        throw base::Exception("Sub accounts Exists");
    w.Exec("update KSN$OBJ set ID=ID where ID=" + Str(id));
    const int parent = w.Int("select GID from Account where ID=" + Str(id));
    // Folded only below an account of the same ledger: a folder that is no
    // account has no place to hand over, and another ledger's account must
    // not vanish from its chart.
    const bool fold = w.Int("select count(*) from Account where GID=" + Str(parent)) == 1 &&
        w.Int("select count(*) from Account P join Account A on A.RID=P.RID where P.ID=" + Str(parent) +
              " and A.ID=" + Str(id)) == 1;
    // Folding keeps the child's id: it moves to the grandparent and takes the parent's name and
    // translations, its own being dropped first. The parent row is deleted only after its titles
    // were copied.
    if (fold) {
        const int grandparent = w.Int("select GID from KSN$OBJ where ID=" + Str(parent));
        w.Exec("update Account set GID=" + Str(grandparent) + ", Name=(select Name from Account where ID=" +
               Str(parent) + ") where ID=" + Str(id));
        w.Exec("delete from KSN$TRANSLATE where ObjID=" + Str(id));
        w.Exec("insert into KSN$TRANSLATE (ObjID,LangID,TITLE) select " + Str(id) +
               ",LangID,TITLE from KSN$TRANSLATE where ObjID=" + Str(parent));
        w.Exec("delete from Account where ID=" + Str(parent));
        w.Commit();
        parentNode = id;
        return true;
    }
    // A count other than 1 (e.g. a link node with no Account row) returns false without a commit.
    auto q = w.Run("delete from Account where ID=" + Str(id));
    q->ExecQuery();
    const int deleted = q->RowsAffected();
    q->Close();
    if (deleted != 1)
        return false;
    w.Commit();
    return true;
}

void TAccountService::Move(int account, int& target)
{
    TWrite w(m_db, true);
    int ledger = 0, oldParent = 0;
    {
        // The account's ledger and current parent are read first; a missing account throws.
        auto q = w.Run("select RID, GID from Account where ID=" + Str(account));
        q->ExecQuery();
        if (q->Eof())
            throw base::Exception("Account " + Str(account) + " not found");
        ledger = q->Fields(0).AsInteger();
        oldParent = q->Fields(1).AsInteger();
        q->Close();
    }
    // Only an account target is checked; a chart folder that is no account takes the account as it
    // is.
    if (w.Int("select count(*) from Account where ID=" + Str(target)) != 0) {
        if (w.Int("select RID from Account where ID=" + Str(target)) != ledger)
            throw base::Exception("An account moves only below an account of its own ledger.");
        const bool leaf = w.Int("select count(*) from Account where GID=" + Str(target)) == 0;
        // Holding means any TRN posting on the target as debit or credit, or a Detail row with a
        // non-zero amount or quantity.
        const bool holds = w.Int("select count(*) from TRN where DR=" + Str(target) + " or CR=" + Str(target)) != 0 ||
            w.Int("select count(*) from Detail where ACCN=" + Str(target) +
                  " and (xSum<>0 or Qty1<>0 or Qty2<>0)") != 0;
        // A leaf that holds something is split so that its amounts stay on an account without
        // sub-accounts; target then names the copy.
        if (leaf && holds)
            target = SplitLeaf(w, target);
    }
    w.Exec("update Account set GID=" + Str(target) + " where ID=" + Str(account));
    // An old parent left without sub-accounts gets its totals rows back through
    // KSN$ACCOUNT_TOTALS.
    if (w.Int("select count(*) from Account where GID=" + Str(oldParent)) == 0)
        w.Exec("execute procedure KSN$ACCOUNT_TOTALS " + Str(oldParent));
    w.Commit();
}

} // namespace orv::accounting
