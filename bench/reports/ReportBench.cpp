// Preparing a 1,000-page report from 50,000 rows: three memos per row (a
// field, a computed text, a formatted amount), a page header and a page
// footer with the page number and a running sum. There is no peer to
// compare with: the figures are pages per second and the peak memory.

#include "reports/ReportScript.h"
#include "reports/TfrBandView.h"
#include "reports/TfrDataset.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"

#include "script/SysLib.h"
#include "script/SystemEval.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace orv;
using namespace orv::reports;

namespace {

constexpr int kRows = 50000;

// Serves kRows rows with no table behind them: each field comes from the row number alone, and
// every cursor move also calls the base class so its own position moves in step.
class TRowSource : public TfrDataset
{
public:
    using TfrDataset::TfrDataset;
    void First() override { m_row = 0; TfrDataset::First(); }
    void Next() override { ++m_row; TfrDataset::Next(); }
    void Prior() override { --m_row; TfrDataset::Prior(); }
    // Eof ignores the base class and ends once m_row reaches kRows, so a pass starting at First
    // sees exactly 50,000 rows.
    bool Eof() override { return m_row >= kRows; }
    bool CanEnd() const override { return true; }
    bool FieldValue(const std::string& name, platform::base::TVariant& value) override
    {
        // N counts from 1, so row 0 gives 1. AMOUNT repeats every 1,000 rows: row 1,001 gives 1 *
        // 1.25 = 1.25, and row 999 gives 1,248.75. Any other name returns false and leaves value
        // untouched.
        if (name == "N")
            value = platform::base::TVariant(m_row + 1);
        else if (name == "AMOUNT")
            value = platform::base::TVariant((m_row % 1000) * 1.25);
        else
            return false;
        return true;
    }

private:
    int m_row = 0;
};

TfrMemoView* Memo(TfrReport& r, TfrPage* p, int x, int y, int w, const std::string& formula)
{
    // Each memo is 16 pixels high and holds one formula line.
    auto* m = static_cast<TfrMemoView*>(CreateViewByKind(gtMemo, "", &r));
    m->SetBounds(x, y, w, 16);
    m->Memo.List().Add(formula);
    m->SetParentComponent(p);
    return m;
}

TfrBandView* Band(TfrReport& r, TfrPage* p, int kind, const std::string& name, int top, int height)
{
    TfrBandView* b = CreateBandViewByKind(kind, &r);
    b->SetName(name);
    b->SetBounds(0, top, 700, height);
    b->SetParentComponent(p);
    return b;
}

void BM_Prepare1000Pages(benchmark::State& state)
{
    script::EvalEngineStart();
    script::RegisterSysLib();
    StartReportEngine();
    SetReportTextMetrics(std::make_unique<TfrFixedTextMetrics>(7));
    // Every data band gets a TRowSource through this factory. It is cleared again before
    // DoneReportScript.
    DataSourceClass() = [](TfrDataBandView* v) { return std::make_unique<TRowSource>(v); };
    TfrReport r(nullptr);
    r.SetName("Bench");
    r.ShowProgress = false;
    TfrPage* p = r.Pages.Add();
    p->SetName("Page1");
    // 50 rows of 20 pixels between the header and the footer.
    p->pgMargins = {0, 0, 0, 19};
    Band(r, p, btPageHeader, "Header", 0, 20);
    Memo(r, p, 0, 2, 200, "\"Listing\"");
    Band(r, p, btMasterData, "Master", 30, 20)->Memo.List().Add("ROWS");
    Memo(r, p, 0, 32, 80, "N");
    Memo(r, p, 100, 32, 200, "\"Row \" + LTRIM(STR(N))");
    Memo(r, p, 320, 32, 100, "AMOUNT")->Format = "#,##0.00";
    Band(r, p, btPageFooter, "Footer", 60, 20);
    Memo(r, p, 0, 62, 200, "\"Page \" + LTRIM(STR(Page))");
    Memo(r, p, 300, 62, 200, "SUM(\"AMOUNT\")");
    int pages = 0;
    for (auto _ : state) {
        r.Prepare();
        // Only the last Prepare's page count is kept. With one iteration, that is the only
        // Prepare.
        pages = r.EMFPages.Count();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = pages;
    // kIsIterationInvariantRate multiplies pages by the iteration count and divides by the
    // measured time, which gives pages per second.
    state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB. It is the whole process's
    // peak, not only Prepare's.
    state.counters["peak_MiB"] = usage.ru_maxrss / 1024.0;
    DataSourceClass() = nullptr;
    DoneReportScript();
}

} // namespace

// Each of the three repetitions times a single Prepare, in milliseconds.
BENCHMARK(BM_Prepare1000Pages)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_MAIN();
