// Full scans of 10^5 rows: the data set against the access layer's plain
// fetch, in the same run, and opening the data set (which reads one row).
// The ratio takes the fastest of several alternating scans of each, timed
// on the scanning thread's processor clock, so that other work on a shared
// machine weighs on neither side.

#include "platform/data/DataLink.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "../BenchClock.h"
#include "../BenchRows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace orv::platform;

namespace {

using orv::bench::Database;
using orv::bench::kRows;
using orv::bench::ThreadSeconds;
using orv::bench::kSelect;
using orv::bench::Db;

double g_plainRate = 0;
double g_dataSetRate = 0;

std::int64_t PlainScan(Database& d)
{
    std::int64_t rows = 0;
    d.tr.StartTransaction();
    db::TIBSQL q(&d.db, &d.tr);
    q.SetSQL(kSelect);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        benchmark::DoNotOptimize(q.Fields(0).AsInteger());
        benchmark::DoNotOptimize(q.Fields(1).AsString());
        benchmark::DoNotOptimize(q.Fields(2).AsScaled(-2));
        benchmark::DoNotOptimize(q.Fields(3).AsDouble());
        benchmark::DoNotOptimize(q.Fields(4).AsDateTime());
        ++rows;
    }
    q.Close();
    d.tr.Commit();
    return rows;
}

// A link that counts the scrolls it is told of, as a grid would follow them.
class TScrollCounter : public data::TDataLink
{
public:
    int scrolls = 0;

protected:
    void DataSetScrolled() override { ++scrolls; }
};

// With linked set, a data source and a link follow the scan, as behind a grid.
std::int64_t DataSetScan(Database& d, bool linked = false)
{
    std::int64_t rows = 0;
    data::TIBDataSet ds;
    data::TDataSource source;
    TScrollCounter link;
    if (linked) {
        source.SetDataSet(&ds);
        link.SetDataSource(&source);
    }
    ds.SetDatabase(&d.db);
    ds.SelectSQL().SetText(kSelect);
    ds.Open();
    data::TField* f[5];
    for (int i = 0; i < 5; ++i)
        f[i] = ds.Fields(i);
    for (; !ds.Eof(); ds.Next()) {
        for (data::TField* field : f)
            benchmark::DoNotOptimize(field->Value());
        ++rows;
    }
    ds.Close();
    return rows;
}

// Runs scan (which returns the rows it read) per iteration; reports rows per second.
template <class Scan> void TimedScans(benchmark::State& state, Scan scan)
{
    std::int64_t rows = 0;
    for (auto _ : state)
        rows += scan();
    state.SetItemsProcessed(rows);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

void BM_PlainFetch(benchmark::State& state)
{
    TimedScans(state, [] { return PlainScan(Db()); });
}

void BM_DataSetScan(benchmark::State& state)
{
    TimedScans(state, [] { return DataSetScan(Db()); });
}

void BM_DataSetScanLinked(benchmark::State& state)
{
    TimedScans(state, [] { return DataSetScan(Db(), true); });
}

// The ratio: plain fetch and data set scans taking turns, the fastest of each.
void BM_ScanRatio(benchmark::State& state)
{
    Database& d = Db();
    double plain = 1e9, dataSet = 1e9;
    for (auto _ : state) {
        for (int round = 0; round < 8; ++round) {
            double start = ThreadSeconds();
            std::int64_t rows = PlainScan(d);
            plain = std::min(plain, (ThreadSeconds() - start) / static_cast<double>(rows));
            start = ThreadSeconds();
            rows = DataSetScan(d);
            dataSet = std::min(dataSet, (ThreadSeconds() - start) / static_cast<double>(rows));
        }
    }
    g_plainRate = 1 / plain;
    g_dataSetRate = 1 / dataSet;
    state.counters["ratio"] = plain / dataSet;
}

// Opening shows the first row without reading the rest.
void BM_DataSetOpen(benchmark::State& state)
{
    Database& d = Db();
    int buffered = 0;
    for (auto _ : state) {
        data::TIBDataSet ds;
        ds.SetDatabase(&d.db);
        ds.SelectSQL().SetText(kSelect);
        ds.Open();
        benchmark::DoNotOptimize(ds.Fields(1)->AsString());
        buffered = ds.RecordCount();
        ds.Close();
    }
    state.counters["rows read"] = buffered;
}

// Scrolling a screenful reads that many rows and no more.
void BM_DataSetScrollPage(benchmark::State& state)
{
    Database& d = Db();
    int buffered = 0;
    for (auto _ : state) {
        data::TIBDataSet ds;
        ds.SetDatabase(&d.db);
        ds.SelectSQL().SetText(kSelect);
        ds.Open();
        for (int i = 0; i < 40; ++i)
            ds.Next();
        benchmark::DoNotOptimize(ds.Fields(1)->AsString());
        buffered = ds.RecordCount();
        ds.Close();
    }
    state.counters["rows read"] = buffered;
}

} // namespace

BENCHMARK(BM_PlainFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DataSetScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DataSetScanLinked)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScanRatio)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DataSetOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetScrollPage)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Db();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_plainRate > 0 && g_dataSetRate > 0)
        std::printf("Full scan of %d rows, fastest of 8 on the thread's clock: data set %.0f rows/s, "
                    "plain fetch %.0f rows/s, ratio %.2f\n", kRows,
                    g_dataSetRate, g_plainRate, g_dataSetRate / g_plainRate);
    return 0;
}
