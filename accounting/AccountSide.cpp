/*
 * Reads an account's structure and resolves typed account codes, each in a short read transaction
 * of its own, and keeps one entry side's account, level objects and consignment in TAccountSide.
 * ReadAccountInfo fills the TAccountInfo that SetAccount then takes. SetAccount compares that info
 * with the previous one to decide which level objects survive.
 */
#include "accounting/AccountSide.h"
#include "accounting/LedgerWrite.h"

#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

using namespace orv::platform;

namespace orv::accounting {

// Each of the three folder columns comes with its title from V_OBJ in the given language through a
// subselect. The info is reset and filled only when the row exists, so on false the caller's info
// is left as it was.
bool ReadAccountInfo(db::TIBDatabase& database, int accountId, int langId, TAccountInfo& info)
{
    db::TIBTransaction tr(&database);
    tr.Params().Add("read");
    SetLedgerReadParams(tr);
    tr.StartTransaction();
    db::TIBSQL q(&database, &tr);
    auto title = [&](const std::string& expr, const std::string& alias) {
        return "(select TITLE from V_OBJ where ID=" + expr + " and LangID=" + std::to_string(langId) + ") " + alias;
    };
    q.SetSQL("select A.FLAGS, A.CNG, A.RID," + title("A.GID1", "GID1_TITLE") + ",A.GID1," +
        title("A.GID2", "GID2_TITLE") + ",A.GID2," + title("A.GID3", "GID3_TITLE") + ",A.GID3" +
        " from Account A where A.ID = :ID");
    q.ParamByName("ID").SetAsInteger(accountId);
    q.ExecQuery();
    bool found = !q.Eof();
    if (found) {
        info = {};
        info.flags = static_cast<int>(q.FieldByName("FLAGS").AsInt64());
        // A null CNG reads as 0.
        info.cngKind = q.FieldByName("CNG").IsNull() ? 0 : static_cast<int>(q.FieldByName("CNG").AsInt64());
        info.rid = static_cast<int>(q.FieldByName("RID").AsInt64());
        for (int n = 0; n < 3; ++n) {
            std::string k = std::to_string(n + 1);
            info.gid[n] = static_cast<int>(q.FieldByName("GID" + k).AsInt64());
            info.gidTitle[n] = q.FieldByName("GID" + k + "_TITLE").AsString();
        }
    }
    q.Close();
    tr.Commit();
    return found;
}

int FindAccountByCode(db::TIBDatabase& database, const std::string& code, int ledgerId)
{
    const std::string wanted = base::Trim(code);
    if (wanted.empty())
        return 0;
    db::TIBTransaction tr(&database);
    tr.Params().Add("read");
    SetLedgerReadParams(tr);
    tr.StartTransaction();
    db::TIBSQL q(&database, &tr);
    // Fetching at most two rows is enough to tell a single match from an ambiguous one. With
    // ledgerId 0 the RID filter is left out and every ledger is searched.
    q.SetSQL(std::string("select first 2 A.ID from Account A where upper(A.Name) = upper(:CODE)") +
             (ledgerId != 0 ? " and A.RID = :RID" : "") + " order by A.ID");
    q.ParamByName("CODE").SetAsString(wanted);
    if (ledgerId != 0)
        q.ParamByName("RID").SetAsInteger(ledgerId);
    q.ExecQuery();
    int id = 0;
    if (!q.Eof()) {
        id = static_cast<int>(q.Fields(0).AsInt64());
        q.Next();
        // Two ledgers with that code and none chosen: neither is meant.
        if (!q.Eof())
            id = 0;
    }
    q.Close();
    tr.Commit();
    return id;
}

std::string NoAccountWithCode(const std::string& code)
{
    return "No account has the code \"" + base::Trim(code) + "\".";
}

void TAccountSide::SetAccount(int accountId, const TAccountInfo* info)
{
    // The id is stored even when the side is cleared below, so AccountID reports it while Info is
    // empty.
    m_account = accountId;
    if (accountId == 0 || !info) {
        ClearAccount();
        return;
    }
    // Example: old folders {5,0,0} and new {5,7,0} keep m_items[1] and zero m_items[2].
    // m_items[4], the consignment, is never reset here.
    for (int n = 0; n < 3; ++n)
        if (info->gid[n] != m_info.gid[n])
            m_items[n + 1] = 0;
    m_info = *info;
}

void TAccountSide::ClearAccount()
{
    // The level objects stay while their levels are hidden: the next
    // account compares its folders with 0 and so clears every level it uses.
    m_info = {};
}

void TAccountSide::SetItem(int index, int objectId)
{
    // Index 0 (the account) and any index outside 1..4 are ignored; the account is set only
    // through SetAccount.
    if (index >= 1 && index <= 4)
        m_items[index] = objectId;
}

int TAccountSide::GetItem(int index) const
{
    if (index == 0)
        return m_account;
    // Any other index yields 0.
    return index >= 1 && index <= 4 ? m_items[index] : 0;
}

} // namespace orv::accounting
