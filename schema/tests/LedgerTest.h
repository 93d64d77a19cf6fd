#pragma once

// Shared support of the ledger and posting tests: a write session with
// positional parameters over one connection, and a small chart of accounts
// (ledger, object folders, accounts with analytic levels, consignments).

#include "schema/testing/SchemaFixture.h"

#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::schema::test {

// One positional parameter. Amounts travel as exact cents, quantities as
// thousandths, dates as day numbers (days since 1899-12-30).
struct P
{
    enum class Kind { Null, Int, Scaled, Date, Str };
    Kind kind = Kind::Null;
    std::int64_t value = 0;
    int scale = 0;
    std::string text;
    double real = 0;
};
inline P Null() { return {}; }
inline P Int(std::int64_t v) { return {P::Kind::Int, v, 0, {}}; }
inline P Cents(long long v) { return {P::Kind::Scaled, v, -2, {}}; }
inline P Milli(long long v) { return {P::Kind::Scaled, v, -3, {}}; }
inline P Day(int day) { return {P::Kind::Date, 0, 0, {}, static_cast<double>(day)}; }
// A day number with a time of day as its fraction.
inline P DayTime(double day) { return {P::Kind::Date, 0, 0, {}, day}; }
inline P Str(std::string s) { return {P::Kind::Str, 0, 0, std::move(s)}; }

// While it lives, new temporary folders go to the memory file system when
// the machine has one: ledger tests commit often, and each commit of a
// database on disk waits for the disk.
class TMemoryTempFolders
{
public:
    TMemoryTempFolders();
    ~TMemoryTempFolders();
    TMemoryTempFolders(const TMemoryTempFolders&) = delete;
    TMemoryTempFolders& operator=(const TMemoryTempFolders&) = delete;

private:
    bool m_set = false;
    bool m_had = false;
    std::string m_saved;
};

// A day number of a calendar date.
int DayOf(int year, int month, int day);

using Row = std::vector<double>;

// Statements on one read-write transaction, prepared once per text.
class TLedgerSession
{
public:
    explicit TLedgerSession(platform::db::TIBDatabase& db);
    ~TLedgerSession();

    void Exec(const std::string& sql, const std::vector<P>& params = {});
    // Every row, each column read as a number (NULL reads as 0).
    std::vector<Row> Rows(const std::string& sql, const std::vector<P>& params = {});
    // The first column of the first row, 0 when there is none.
    double Value(const std::string& sql, const std::vector<P>& params = {});
    std::string Text(const std::string& sql, const std::vector<P>& params = {});
    // Runs sql and returns the server's message, or "" when it succeeded.
    std::string Error(const std::string& sql, const std::vector<P>& params = {});

    int NewObject(int gid, bool folder, const std::string& title = {});

    void Commit();
    void Rollback();
    platform::db::TIBTransaction& Transaction() { return *m_tr; }

private:
    platform::db::TIBSQL& Prepared(const std::string& sql, const std::vector<P>& params);

    platform::db::TIBDatabase& m_db;
    std::unique_ptr<platform::db::TIBTransaction> m_tr;
    std::map<std::string, std::unique_ptr<platform::db::TIBSQL>> m_statements;
};

inline std::int64_t AsCents(double v) { return static_cast<std::int64_t>(v * 100 + (v < 0 ? -0.5 : 0.5)); }
inline std::int64_t AsMilli(double v) { return static_cast<std::int64_t>(v * 1000 + (v < 0 ? -0.5 : 0.5)); }
inline int Id(double v) { return static_cast<int>(v + (v < 0 ? -0.5 : 0.5)); }

// Account flags.
enum : int { AccQty1 = 1, AccQty2 = 2, AccEmpty1 = 4, AccEmpty2 = 8, AccEmpty3 = 16 };

struct TAccountDef
{
    int id = 0;
    std::string name;
    int levels = 0;     // used analytic levels
    int flags = 0;
    bool consignments = false;
};

// A ledger with three object folders (level objects), a consignment kind
// with two consignments and five accounts:
//   A0 no levels; A1 level 1, may be empty, quantity 1;
//   A2 levels 1-2 with consignments, both quantities, level 2 may be empty;
//   A3 levels 1-3, quantity 1, every level required;
//   A4 level 1, in a folder whose accounts have a closed period (March 2026).
struct TChart
{
    int currency = 0;
    int ledger = 0;
    int docFolder = 0;
    int accFolder = 0;
    int closedFolder = 0;
    int levelFolder[3] = {0, 0, 0};
    std::vector<int> objects[3];  // plain objects of each level folder
    int cngKind = 0;
    int cng[2] = {0, 0};
    int closedInterval = 0;
    std::vector<TAccountDef> accounts;
};

// Builds the chart through the schema's own triggers and commits it.
TChart BuildChart(TLedgerSession& s);

// Creates a ledger (object plus ledger row) in the given currency.
int NewLedger(TLedgerSession& s, int currency, const std::string& title);
// Creates an account; its object is made by the account's trigger.
int NewAccount(TLedgerSession& s, int ledger, int folder, const std::string& name, const int gids[3], int flags,
    int cngKind /* -1: none */);

// A full database of the dialect the test is instantiated with, on the
// memory file system when there is one.
class LedgerDialectTest : public SchemaTest, public ::testing::WithParamInterface<int>
{
protected:
    int Dialect() const override { return GetParam(); }
    void SetUp() override;
};

// "Dialect3" and "Dialect1" as the names of instantiated tests.
std::string DialectName(const ::testing::TestParamInfo<int>& info);

} // namespace orv::schema::test
