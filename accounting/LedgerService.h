#pragma once

// The ledger services behind the transaction editor, the transaction list
// and the balance editor, free of any window so they can
// be driven and checked against a real database.
//
// Entries are never written to TRN directly except for the list's delete:
// changes are staged in KSN$TRN and merged by KSN$ApplyTRN, balances are
// adjusted by KSN$ChangeBalance. Each operation runs in its own write
// transaction and is committed or rolled back as a whole.

#include "platform/base/Exception.h"

#include <cstdint>
#include <string>

namespace orv::platform::db {
class TIBDatabase;
class TIBTransaction;
}

namespace orv::accounting {

// A refusal of a ledger service; the message is meant for the user.
class ELedgerError : public platform::base::Exception
{
public:
    using Exception::Exception;
};

inline constexpr const char* kAutomatedEntry = "Can't modify automated transaction.";
inline constexpr const char* kEntryChanged =
    "The transaction was changed or deleted by another user meanwhile. Refresh the list and try again.";
inline constexpr const char* kBalanceChanged =
    "The balance was changed by another user meanwhile. Refresh the list and try again.";

// IsAuto bits of an entry.
enum : int { EntryAutomatic = 1, EntryLink = 2 };

// One side of an entry: account, analytic objects of levels 1 to 3
// (outermost first), consignment and quantities.
struct TEntrySide
{
    int account = 0;
    int obj[3] = {0, 0, 0};
    int cng = 0;
    double qty1 = 0, qty2 = 0;
};

// A posted entry as a list shows it. Amounts are exact to the cent,
// quantities to the thousandth; dates are day numbers.
struct TEntry
{
    int doc = 0;
    double date = 0;
    int isAuto = 0;
    TEntrySide dr, cr;
    double sum = 0;
};

class TLedgerService
{
public:
    explicit TLedgerService(platform::db::TIBDatabase& db);
    ~TLedgerService();
    TLedgerService(const TLedgerService&) = delete;
    TLedgerService& operator=(const TLedgerService&) = delete;

    // Inserts newEntry into its document (old == nullptr or an old entry
    // with both accounts 0), or replaces old by newEntry. The old entry is
    // re-read and locked first: when it changed or vanished since it was
    // shown the save is refused with kEntryChanged. An automatic entry is
    // refused with kAutomatedEntry. The staged entry is always manual.
    void SaveEntry(const TEntry& newEntry, const TEntry* old = nullptr);

    // Deletes one posted entry, identified by its whole key; refused when it
    // is automatic, or when it changed or vanished since it was shown.
    void DeleteEntry(const TEntry& shown);

    // Sets the balance of an account or of one path of it by sending the
    // difference between the wanted and the shown values to
    // KSN$ChangeBalance. With asOf not 0 the balance after that day is
    // re-read first and the change refused with kBalanceChanged when it is no
    // longer what was shown.
    struct TBalance
    {
        double sum = 0, qty1 = 0, qty2 = 0;
    };
    void ChangeBalance(int account, const int obj[3], int cng, const TBalance& wanted, const TBalance& shown,
        double asOf = 0);

    // The balance after the given day (so the balance at the end of a month
    // when given the month's last day), objects outermost first.
    TBalance BalanceAfter(int account, const int obj[3], int cng, double day);

private:
    platform::db::TIBDatabase& m_db;
};

} // namespace orv::accounting
