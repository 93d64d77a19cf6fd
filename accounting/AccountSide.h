#pragma once

// One side of a ledger entry as the entry frames hold it: an account, its
// analytic objects on up to three levels, a consignment, and which of them
// the account uses. Window-free, so the frames only mirror it.

#include <string>

namespace orv::platform::db {
class TIBDatabase;
}

namespace orv::accounting {

// The structure of an account as the frames need it.
struct TAccountInfo
{
    int rid = 0;
    int flags = 0;
    int gid[3] = {0, 0, 0};
    std::string gidTitle[3];
    int cngKind = 0;
};

// Reads the account; false when no account has that id.
bool ReadAccountInfo(platform::db::TIBDatabase& db, int accountId, int langId, TAccountInfo& info);

// The account whose code (ACCOUNT.Name) is the text, without regard to case
// or surrounding blanks, in the ledger; with ledger 0 in whichever ledger
// has one, when only one has. 0 when there is none.
int FindAccountByCode(platform::db::TIBDatabase& db, const std::string& code, int ledgerId);
// What the user is told when a typed code names no account.
std::string NoAccountWithCode(const std::string& code);

class TAccountSide
{
public:
    // Shows the account (nullptr: no such account, or id 0). A level whose
    // folder changes loses its object, so a hidden level never keeps an
    // object of a folder that the new account uses there.
    void SetAccount(int accountId, const TAccountInfo* info);
    void ClearAccount();
    // 1..3: the level objects, 4: the consignment.
    void SetItem(int index, int objectId);
    // 0: the account, 1..3: the level objects, 4: the consignment.
    int GetItem(int index) const;

    int AccountID() const { return m_account; }
    const TAccountInfo& Info() const { return m_info; }
    bool LevelVisible(int level) const { return m_info.gid[level - 1] != 0; }
    bool Qty1Visible() const { return (m_info.flags & 1) != 0; }
    bool Qty2Visible() const { return (m_info.flags & 2) != 0; }

private:
    int m_account = 0;
    int m_items[5] = {0, 0, 0, 0, 0};
    TAccountInfo m_info;
};

} // namespace orv::accounting
