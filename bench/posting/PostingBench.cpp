// Entries per second posted the system's way (staged in KSN$TRN, merged by
// KSN$ApplyTRN, turnovers and monthly snapshots kept up to date) against two
// others, for entries dated among the snapshot dates and after the last one:
//
// - the floor: the rows posting leaves in TRN, TRO and Detail, computed by
//   the client and written directly into a second fresh database made the
//   same way, every key and index in place, the ledger locked so that the
//   TRN trigger keeps no balances. Each distinct row a document changes is
//   written once (snapshot rows at every later snapshot date), with the
//   values the client computed. Posting cannot write less; after both runs
//   the two databases must hold the same rows (counts, sums and a hash of
//   every row), else the program fails.
// - plain inserts of the same entries into a table without keys or
//   triggers.
//
// Posting and the floor take turns a commit (250 documents) at a time, so
// that both meet the same moments of a shared machine, and every time is
// the process's processor time. Also prints what an entry costs once 1,000
// and 10,000 entries are posted.
//
// ORV_BENCH_ENTRIES overrides the number of entries among the snapshots
// (default 100000; a quarter of it are dated after the last snapshot). The
// databases live under TMPDIR (else /tmp); with forced writes each commit
// waits for the disk, so a memory file system there measures the schema's
// own work.

#include "BenchLedger.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace orv::bench;

namespace {

struct TCase
{
    double posting = 0;
    double floor = 0;
    double plain = 0;
    int entries = 0;
    bool same = false;
};

struct TResults
{
    TCase among;
    TCase after;
    // Seconds per entry for the thousand entries after the first 1,000 and
    // after the first 10,000.
    double at1000 = 0;
    double at10000 = 0;
};

TResults& Results()
{
    static TResults results;
    return results;
}

int EntryCount()
{
    const char* text = std::getenv("ORV_BENCH_ENTRIES");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 100000;
}

// Posts the entries in one ledger and writes the floor's rows in the other,
// a commit's worth of documents at a time, the side that goes first taking
// turns; then compares what the two hold. chunks receives the posting's
// seconds per commit.
void RunBoth(TCase& c, TBenchLedger& ledger, TBenchLedger& floor, const std::vector<TEntry>& entries,
             std::vector<double>* chunks = nullptr)
{
    c.entries = static_cast<int>(entries.size());
    c.plain = ledger.Insert(entries);
    const size_t documents = ledger.Documents();
    for (size_t first = 0, round = 0; first < documents; first += kDocumentsPerCommit, ++round) {
        size_t last = std::min(documents, first + kDocumentsPerCommit);
        double posting = 0;
        if (round % 2 == 0) {
            posting = ledger.Post(entries, first, last);
            c.floor += floor.Floor(entries, first, last);
        } else {
            c.floor += floor.Floor(entries, first, last);
            posting = ledger.Post(entries, first, last);
        }
        c.posting += posting;
        if (chunks)
            chunks->push_back(posting);
    }
    std::vector<std::string> posted = ledger.Contents(), written = floor.Contents();
    c.same = posted == written;
    if (!c.same) {
        std::fprintf(stderr, "The floor's rows differ from the posted ones:\n");
        for (size_t i = 0; i < posted.size(); ++i)
            std::fprintf(stderr, "  posted  %s\n  written %s\n", posted[i].c_str(), written[i].c_str());
    }
}

void Report(benchmark::State& state, const TCase& c)
{
    state.SetIterationTime(c.posting + c.floor + c.plain);
    state.counters["posted_per_s"] = c.entries / c.posting;
    state.counters["floor_per_s"] = c.entries / c.floor;
    state.counters["plain_per_s"] = c.entries / c.plain;
    state.counters["posting/floor"] = c.posting / c.floor;
    state.counters["ratio"] = c.posting / c.plain;
}

// Both ledgers with the same documents.
std::vector<TEntry> SameEntries(TBenchLedger& ledger, TBenchLedger& floor, int count, int first, int days)
{
    std::vector<TEntry> entries = ledger.Entries(count, first, days);
    if (floor.Entries(count, first, days) != entries || floor.Documents() != ledger.Documents())
        throw std::runtime_error("the two databases were not made the same way");
    return entries;
}

// A year of documents among monthly snapshot dates.
void BM_PostingAmongSnapshots(benchmark::State& state)
{
    for (auto _ : state) {
        TBenchLedger ledger, floor(true);
        std::vector<TEntry> entries = SameEntries(ledger, floor, EntryCount(), TBenchLedger::Day(2026, 1, 1), 365);
        TResults& r = Results();
        std::vector<double> chunks;
        RunBoth(r.among, ledger, floor, entries, &chunks);
        // a commit holds 1,000 entries
        constexpr size_t kEntriesPerCommit = kEntriesPerDocument * kDocumentsPerCommit;
        static_assert(kEntriesPerCommit == 1000);
        if (chunks.size() > 10) {
            r.at1000 = chunks[1] / 1000;
            r.at10000 = chunks[10] / 1000;
        }
        Report(state, r.among);
    }
}
BENCHMARK(BM_PostingAmongSnapshots)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Documents of the last month, after its snapshot date.
void BM_PostingAfterLastSnapshot(benchmark::State& state)
{
    for (auto _ : state) {
        TBenchLedger ledger, floor(true);
        std::vector<TEntry> entries = SameEntries(ledger, floor, EntryCount() / 4, TBenchLedger::Day(2026, 12, 1), 31);
        RunBoth(Results().after, ledger, floor, entries);
        Report(state, Results().after);
    }
}
BENCHMARK(BM_PostingAfterLastSnapshot)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void Print(const char* title, const TCase& c)
{
    if (c.entries <= 0 || c.posting <= 0 || c.plain <= 0 || c.floor <= 0)
        return;
    std::printf("\n%s: %d entries\n", title, c.entries);
    std::printf("  posted through staging and KSN$ApplyTRN: %10.0f entries/s (%.1f s)\n", c.entries / c.posting,
        c.posting);
    std::printf("  the floor, the same rows written directly: %10.0f entries/s (%.1f s)%s\n", c.entries / c.floor,
        c.floor, c.same ? "" : "  ROWS DIFFER");
    std::printf("  plain inserts into a table without triggers (fastest of 3): %10.0f entries/s (%.1f s)\n",
        c.entries / c.plain, c.plain);
    std::printf("  ratio (posted / plain): 1/%.1f   posting / floor: %.2f\n", c.posting / c.plain,
        c.posting / c.floor);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const TResults& r = Results();
    Print("Among the snapshot dates", r.among);
    Print("After the last snapshot date", r.after);
    if (r.at1000 > 0)
        std::printf("\nposting cost per entry at 1,000 prior entries: %.0f us, at 10,000: %.0f us\n", r.at1000 * 1e6,
            r.at10000 * 1e6);
    bool failed = (r.among.entries > 0 && !r.among.same) || (r.after.entries > 0 && !r.after.same);
    return failed ? 1 : 0;
}
