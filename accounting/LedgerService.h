#pragma once

// The ledger services behind the transaction editor, the transaction list,
// the balance editor and the system calendar, free of any window so they can
// be driven and checked against a real database.
//
// Entries are never written to TRN directly except for the list's delete:
// changes are staged in KSN$TRN and merged by KSN$ApplyTRN, balances are
// adjusted by KSN$ChangeBalance. Each operation runs in its own write
// transaction and is committed or rolled back as a whole.

#include "platform/base/Exception.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// What the calendar offers and confirms: the ledgers listed at start-up and
// the choice of a work date and current ledger.
class TCalendarChoice
{
public:
    void AddLedger(const std::string& title, int id) { m_ledgers.emplace_back(title, id); }
    // Lists the ledgers of the database in the given language, by title.
    void LoadLedgers(platform::db::TIBDatabase& db, int langId);
    const std::vector<std::pair<std::string, int>>& Ledgers() const { return m_ledgers; }

    // -1 selects nothing.
    void Select(int index) { m_selected = index; }
    int SelectedIndex() const { return m_selected; }
    // The id of the selected ledger, 0 when nothing is selected.
    int GetSelectedLedger() const;
    // The title of the first ledger carrying id, "" when none does.
    std::string GetLedgerTitle(int id) const;
    // Selects the ledger's entry when the list holds it; false otherwise.
    bool SelectLedger(int id);

    // The work ledger and date after OK: the selected ledger when the list
    // holds one, else the current ledger is kept.
    std::pair<int, double> Confirm(int currentLedger, double calendarDate) const;

private:
    std::vector<std::pair<std::string, int>> m_ledgers;
    int m_selected = -1;
};

// The list's filter screen: the level objects it holds (0 for none). Until
// the filter-parameter screen exists the list runs without one.
class ITransactionFilter
{
public:
    virtual ~ITransactionFilter() = default;
    virtual int LevelObject(int level) const = 0;
};

enum class TListMode { Document, Debit, Credit };

struct TListQuery
{
    std::string sql;
    // A note for the filter when a level filter is ignored, else "".
    std::string note;
};

// The select statement of the transaction list. objectTitle(expr) gives the
// session's title subselect of an object id expression.
struct TListSpec
{
    TListMode mode = TListMode::Document;
    int id = 0;                         // document or account
    int obj[3] = {0, 0, 0};             // fixed path of the account
    bool fromDate = false, toDate = false;
};
TListQuery BuildTransactionQuery(const TListSpec& spec, const ITransactionFilter* filter, int langId);

} // namespace orv::accounting
