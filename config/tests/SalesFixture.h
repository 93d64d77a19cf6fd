#pragma once

// A sales configuration on a fresh database: a master SALES with a document
// table DOC and two line tables, DOCLINE (items numbered by the document's
// counter) and DOCSERV (items numbered by a generator), a folder F shown by
// the master's view, a ledger with five accounts and two goods, and posting
// rules of every kind the generator writes.

#include "config/TTriggerGenerator.h"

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
};

std::string DialectName(const ::testing::TestParamInfo<int>& info);

} // namespace orv::config::test
