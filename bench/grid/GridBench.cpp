// Opening a 10^5-row select in the data grid and scrolling it page by page to
// the end, painting every page, against a plain Qt table model that reads the
// same rows with the access layer and shows them in the same view.

#include "platform/data/DataSource.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "platform/grid/DBGrid.h"
#include "../BenchRows.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace orv::platform;

namespace {

using orv::bench::Database;
using orv::bench::kRows;
using orv::bench::kSelect;
using orv::bench::Db;

// Heap in use: both contenders run in one process, so resident size would
// mostly show what the first one left to the allocator.
double HeapMB()
{
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// Scrolls the view a page at a time to the last row, painting each page; the
// view asks its model for more rows when it reaches the end of what it has.
int ScrollThrough(QTableView& view, QWidget& window)
{
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    for (;;) {
        view.viewport()->repaint();
        if (bar->value() >= bar->maximum() && !view.model()->canFetchMore(QModelIndex()))
            break;
        bar->setValue(bar->value() + bar->pageStep());
        QApplication::processEvents();
    }
    return view.model()->rowCount();
}

// The peer: every row read into memory first, as a plain model holds them.
class PlainModel : public QAbstractTableModel
{
public:
    explicit PlainModel(Database& d)
    {
        d.tr.StartTransaction();
        db::TIBSQL q(&d.db, &d.tr);
        q.SetSQL(kSelect);
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            std::array<QString, 5> row;
            for (int i = 0; i < 5; ++i)
                row[static_cast<size_t>(i)] = QString::fromStdString(q.Fields(i).AsString());
            m_rows.push_back(std::move(row));
        }
        q.Close();
        d.tr.Commit();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return m_rows[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
    }

private:
    std::vector<std::array<QString, 5>> m_rows;
};

struct Figures
{
    double rowsPerSecond = 0;
    double heldMB = 0;
};
Figures g_grid, g_plain;

template <class Run> void Timed(benchmark::State& state, Figures& figures, Run run)
{
    std::int64_t rows = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double before = HeapMB();
        const auto start = std::chrono::steady_clock::now();
        double held = 0;
        rows += run(before, held);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        figures.heldMB = held;
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["MB at end"] = figures.heldMB;
    figures.rowsPerSecond = seconds > 0 ? static_cast<double>(rows) / seconds : 0;
}

void BM_GridOpenAndScroll(benchmark::State& state)
{
    Database& d = Db();
    Timed(state, g_grid, [&d](double before, double& held) {
        data::TIBDataSet ds;
        ds.SetDatabase(&d.db);
        ds.SelectSQL().SetText(kSelect);
        data::TDataSource source;
        source.SetDataSet(&ds);
        grid::TDBGrid grid(nullptr);
        grid.SetDataSource(&source);
        ds.Open();
        const int rows = ScrollThrough(*grid.View(), *grid.Widget());
        held = HeapMB() - before;
        if (rows != kRows)
            std::fprintf(stderr, "grid showed %d rows\n", rows);
        ds.Close();
        return rows;
    });
}

void BM_PlainModelOpenAndScroll(benchmark::State& state)
{
    Database& d = Db();
    Timed(state, g_plain, [&d](double before, double& held) {
        PlainModel model(d);
        QTableView view;
        view.setModel(&model);
        // The rows laid out as the grid lays out its own.
        view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        const int rows = ScrollThrough(view, view);
        held = HeapMB() - before;
        return rows;
    });
}

} // namespace

BENCHMARK(BM_GridOpenAndScroll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainModelOpenAndScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Db();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_grid.rowsPerSecond > 0 && g_plain.rowsPerSecond > 0)
        std::printf("Open and scroll %d rows: grid %.0f rows/s (%.1f MB held), plain Qt model %.0f rows/s "
                    "(%.1f MB held), ratio %.2f\n",
                    kRows, g_grid.rowsPerSecond, g_grid.heldMB, g_plain.rowsPerSecond, g_plain.heldMB,
                    g_grid.rowsPerSecond / g_plain.rowsPerSecond);
    return 0;
}
