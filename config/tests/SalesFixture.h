#pragma once

// A sales configuration on a fresh database: a master SALES with a document
// table DOC and two line tables, DOCLINE (items numbered by the document's
// counter) and DOCSERV (items numbered by a generator), a folder F shown by
// the master's view, a ledger with five accounts and two goods, and posting
// rules of every kind the generator writes.

#include "config/triggers/TTriggerGenerator.h"

#include "schema/testing/SchemaFixture.h"

#include <map>
#include <string>
#include <vector>

namespace orv::config::test {

class SalesTest : public schema::test::SchemaTest, public ::testing::WithParamInterface<int>
{
protected:
    int Dialect() const override { return GetParam(); }
    void SetUp() override;

    // Builds the tables, the configuration and the chart; commits.
    void BuildSales();
    // The tables, the ledger, goods, accounts and the folder F.
    void BuildObjects();
    // KSN$TABLE rows, the master, its tree and view, fields and rules.
    void BuildConfiguration();
    // Posts documents through the generated triggers step by step and
    // compares the entries with rows written by hand.
    void RunPostingScenario();

    // The database the helpers below work on: Db() unless another is set.
    void UseDatabase(platform::db::TIBDatabase* db) { m_current = db; }
    platform::db::TIBDatabase& Current() { return m_current ? *m_current : Db(); }
    void ExecSQL(const std::string& sql);
    std::string Value(const std::string& sql);
    int IntValue(const std::string& sql);
    std::vector<std::string> Rows(const std::string& sql);
    // Rebuilds the triggers of a table in a transaction of its own and
    // commits.
    void Rebuild(const std::string& table);
    // The generated triggers' names and sources of a table.
    std::vector<std::string> TriggerSources(const std::string& table);

    // Replaces {NAME} by the id of a named object: accounts, goods, the
    // folder F, documents D<NUM> (looked up by their number).
    std::string Sub(const std::string& text);
    int Id(const std::string& name);
    int NewObject(int gid, bool folder);

    // TRN rows as "DOC|DATE|DR|OD1|CR|OC1|QD1|QC1|SUM" with names for ids,
    // "-" for 0, quantities in thousandths and amounts in cents; sorted.
    std::vector<std::string> Entries();
    // "" when turnovers and balance snapshots agree with TRN, else what differs.
    std::string LedgerMismatch();

    std::map<std::string, int> m_ids;
    int m_ledger = 0;
    platform::db::TIBDatabase* m_current = nullptr;
};

std::string DialectName(const ::testing::TestParamInfo<int>& info);

} // namespace orv::config::test
