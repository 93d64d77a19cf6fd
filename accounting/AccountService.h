#pragma once

// Creating accounts and changing their properties, free of any window.
// A change of an account's analytic levels rewrites its entries, balance
// snapshots and turnovers (KSN$RESTRUCTURE_ACCOUNT) in the same transaction
// as the account row, with postings held off for its duration: the
// transaction reserves TRN for protected writing, so a posting from another
// connection waits or is refused, and an open posting makes the change
// refused instead.

#include <string>

namespace orv::platform::db {
class TIBDatabase;
}

namespace orv::accounting {

// Level change codes.
enum : int { LevelKept = 0, LevelMadeRequired = 3, LevelAdded = 4, LevelRemoved = 5 };

inline constexpr int kDefaultLevelFields = 1638;

// Told when an account is made while no ledger is current.
inline constexpr const char* NoLedgerMessage =
    "There is no ledger to keep the account in. Make a currency in the explorer's folder \"Currency\" "
    "and a ledger in \"Reference books\" > \"Ledgers\", choose that ledger in the calendar "
    "(Info > Calendar, page \"Reflection\"), then make the account again.";

// What the properties dialog holds for an account.
struct TAccountChoice
{
    std::string name, title;
    int gid[3] = {0, 0, 0};                 // type folder per level, 0 = not used
    bool required[3] = {false, false, false};
    bool qty1 = false, qty2 = false;
    int levelFields = kDefaultLevelFields;
    // The balance a new account without levels opens with.
    double openingBalance = 0;

    // ACCOUNT.Flags: quantity bits and the "may be empty" bit of each used
    // level that is not required.
    int Flags() const;
};

// An account as stored.
struct TStoredAccount
{
    int id = 0;          // the real account
    int ledger = 0;
    int parent = 0;
    std::string name, title;
    int gid[3] = {0, 0, 0};
    int flags = 0;
    int levelFields = kDefaultLevelFields;
    int subAccounts = 0;
    bool isLink = false; // the object read was a shortcut to the account
};

// Told when the first sub-account of an account would change its levels:
// the account keeps them, and with them its entries' objects and level
// balances.
std::string SplitKeepsLevelsMessage(const std::string& name);
// Refuses with that message a choice whose levels (type folders, required)
// differ from the account's.
void CheckSplitKeepsLevels(const TStoredAccount& account, const TAccountChoice& choice);

// The change code of one level (0-based) from the stored account to the
// choice.
int LevelChange(const TStoredAccount& stored, const TAccountChoice& choice, int level);

class TAccountService
{
public:
    TAccountService(platform::db::TIBDatabase& db, int langId);

    // The account behind a tree object; false when there is none.
    bool Load(int objectId, TStoredAccount& out);

    // The balance the account opened with: its total at the first period
    // start of its ledger, summed over the accounts of its ledger below it
    // when it has any, as the account page sums them.
    double OpeningBalance(int account);

    // Creates an account under parent in the ledger. Beside existing
    // sub-accounts (or under a folder that is no account) a new account is
    // inserted; under a leaf account the account is split: a copy with a
    // new id takes its place as a folder and the account itself, with its
    // levels, entries and balances, becomes the first sub-account with the
    // chosen name, title, quantities and shown columns. A choice that
    // changes its levels is refused (CheckSplitKeepsLevels) before anything
    // is written. Returns the new node's account; parent
    // becomes the node that stands for the parent (the copy after a split).
    // An account needs the ledger: one that does not exist (0 on a fresh
    // database) is refused with NoLedgerMessage before anything is written.
    int Create(int& parent, int ledger, const TAccountChoice& choice);

    // Saves an existing account; target[k] is the object that level k's
    // amounts move to when the level is added or made required (1, the
    // "NULL" object, when none was chosen). Writes nothing when nothing
    // changed.
    void Save(const TStoredAccount& stored, const TAccountChoice& choice, const int target[3]);

    // Deletes the account of a tree node. Refused with "Sub accounts Exists"
    // when anything lies below it; false when nothing was deleted (a link
    // node, or an account gone meanwhile). The only sub-account of an
    // account of the same ledger is folded back instead, undoing a split:
    // it keeps its id, entries and balances, takes its parent's place, name
    // and titles, and the parent account goes; parentNode then names it.
    bool Delete(int id, int& parentNode);

    // Moves an account, with all below it, below target: another account of
    // its ledger or a folder of the chart that is no account. A target
    // account that holds entries or balances and has no sub-accounts yet is
    // split first, as Create does, so that they stay on an account without
    // sub-accounts; target then names the copy that now stands in its place.
    // An old parent left without sub-accounts gets its zero total balance
    // rows back at every snapshot date. Runs with postings held off.
    void Move(int account, int& target);

private:
    platform::db::TIBDatabase& m_db;
    int m_lang;
};

} // namespace orv::accounting
