#pragma once

// The invariants of the ledger tables, shared by every randomized driver of
// posting: the posted entries, turnovers and balance snapshots held against
// a plain recalculation from the entries and openings.

#include "schema/tests/LedgerModel.h"
#include "schema/tests/LedgerTest.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace orv::schema::test {

// Every row of every ledger table (entries, turnovers, snapshots, snapshot
// dates, staging count), ordered: equal states read equal.
using TState = std::vector<std::vector<Row>>;
TState ReadLedgerState(TLedgerSession& s);

std::string Describe(const TRowKey& k);

template <size_t N>
bool IsZero(const std::array<std::int64_t, N>& a)
{
    return std::all_of(a.begin(), a.end(), [](std::int64_t v) { return v == 0; });
}

// "" when the staging is empty, the entries equal the model's, turnovers and
// snapshots equal the recalculation at the given snapshot dates, snapshots
// telescope, level rows add up to their parents and debits equal credits per
// ledger and day; else what broke first.
std::string CheckLedgerTables(TLedgerSession& s, const TChart& c, const TLedgerModel& model,
    const std::set<int>& snapshotDates);

} // namespace orv::schema::test
