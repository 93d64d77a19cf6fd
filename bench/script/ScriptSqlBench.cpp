// Reading the columns of 10^5 rows through the script class "SQL", against
// the same loop in C++ over the access layer, in the same run; prints both
// times and the ratio script/C++.
#include "script/bindings/KestrinEval.h"
#include "script/bindings/KsDbComponents.h"
#include "core/Tdm.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/testing/DatabaseFixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace orv;

namespace {

// Each scan must return exactly this many rows; the fixture inserts this many, and Timed marks the
// run as failed on any other count.
constexpr int kRows = 100000;
// The same select text that kScript assigns to Q.Text, so both scans read the same five columns in
// ID order.
const char* kSelect = "select ID, NAME, AMOUNT, QTY, XDATE from BENCH_ROWS order by ID";

// Starts and commits the shared transaction through _TRANSACTION, walks Q to EOF reading every
// column into a variable, and returns the row count N, which BM_ScriptColumns hands to Timed for
// the row check.
const char* kScript =
    "_TRANSACTION.Start()\n"
    "Q := CREATE('SQL')\n"
    "Q.Text := 'select ID, NAME, AMOUNT, QTY, XDATE from BENCH_ROWS order by ID'\n"
    "Q.Open()\n"
    "N := 0\n"
    "WHILE !Q.EOF\n"
    "  A := Q->ID\n"
    "  B := Q->NAME\n"
    "  C := Q->AMOUNT\n"
    "  D := Q->QTY\n"
    "  E := Q->XDATE\n"
    "  N := N + 1\n"
    "  Q.Next()\n"
    "ENDDO\n"
    "Q.Close()\n"
    "Q.Free()\n"
    "_TRANSACTION.Commit()\n"
    "RETURN N";

// The session's database with the rows, and the script engine with the
// application's classes and "_TRANSACTION".
struct Fixture
{
    // Declared first, so it is built before the session and destroyed after it; the database file
    // created below lies in this folder.
    platform::db::test::TTempFolder folder;
    core::Tdm session;
    std::unique_ptr<platform::db::TIBTransaction> tr;
    std::unique_ptr<script::TKsTransaction> scriptTransaction;
    std::unique_ptr<script::TKestrinEval> eval;

    Fixture()
    {
        platform::db::test::CreateTestDatabase(*session.DB, folder.File("bench.fdb"));
        Exec("create table BENCH_ROWS (ID integer not null primary key, NAME varchar(40), "
             "AMOUNT numeric(18,2), QTY double precision, XDATE date)");
        // One server-side statement inserts all kRows rows: ID i, a name built from i, AMOUNT
        // i*1.25, QTY i/3.0, and a date that cycles through 3650 days from the start date.
        Exec("execute block as declare i integer = 0; begin while (i < " + std::to_string(kRows) +
             ") do begin insert into BENCH_ROWS values (:i, 'row number ' || :i, :i * 1.25, :i / 3.0, "
             "dateadd(mod(:i, 3650) day to date '2015-01-01')); i = i + 1; end end");
        // The read-committed transaction used by the C++ scan directly and by the script through
        // scriptTransaction, which wraps the same object.
        tr = std::make_unique<platform::db::TIBTransaction>(session.DB.get());
        tr->Params().SetText("read_committed\nrec_version\nnowait");
        script::StartApplicationScript();
        scriptTransaction = std::make_unique<script::TKsTransaction>(nullptr, tr.get());
        eval = std::make_unique<script::TKestrinEval>();
        eval->DeclareObject("_TRANSACTION", scriptTransaction.get());
    }
    // Teardown runs in reverse of setup: evaluator, then the application script, then the script's
    // transaction wrapper; tr and the session go afterwards with the remaining members.
    ~Fixture()
    {
        eval.reset();
        script::StopApplicationScript();
        scriptTransaction.reset();
    }
    void Exec(const std::string& sql)
    {
        platform::db::TIBTransaction t(session.DB.get());
        platform::db::TIBSQL q(session.DB.get(), &t);
        // With parameter checking off, the :i names inside the execute block are left to the
        // server instead of being taken as parameters of this statement.
        q.SetParamCheck(false);
        q.SetSQL(sql);
        t.StartTransaction();
        q.ExecQuery();
        t.Commit();
    }
};

Fixture& Fx()
{
    static Fixture fixture;
    return fixture;
}

double g_cppSeconds = 0, g_scriptSeconds = 0;

// Keeps the fastest single wall-clock scan in best, where 0 means no scan yet; every iteration
// times one full scan.
template <class Scan> void Timed(benchmark::State& state, double& best, Scan scan)
{
    best = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::int64_t rows = scan();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rows != kRows)
            state.SkipWithError("wrong row count");
        if (best == 0 || s < best)
            best = s;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_CppColumns(benchmark::State& state)
{
    Fixture& f = Fx();
    Timed(state, g_cppSeconds, [&f] {
        std::int64_t rows = 0;
        // Each scan starts and commits the shared transaction, as the script does.
        f.tr->StartTransaction();
        platform::db::TIBSQL q(f.session.DB.get(), f.tr.get());
        q.SetSQL(kSelect);
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            benchmark::DoNotOptimize(q.Fields(0).AsInteger());
            benchmark::DoNotOptimize(q.Fields(1).AsString());
            // The -2 matches the two decimals of AMOUNT's numeric(18,2).
            benchmark::DoNotOptimize(q.Fields(2).AsScaled(-2));
            benchmark::DoNotOptimize(q.Fields(3).AsDouble());
            benchmark::DoNotOptimize(q.Fields(4).AsDateTime());
            ++rows;
        }
        q.Close();
        f.tr->Commit();
        return rows;
    });
}

void BM_ScriptColumns(benchmark::State& state)
{
    Fixture& f = Fx();
    // Line endings are converted once, outside the timed loop.
    std::string text = platform::base::ToCrLf(kScript);
    Timed(state, g_scriptSeconds, [&f, &text] {
        script::TEvalValue result;
        f.eval->ExecuteText(text, nullptr, nullptr, result);
        return static_cast<std::int64_t>(result.Number);
    });
}

} // namespace

BENCHMARK(BM_CppColumns)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ScriptColumns)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Creating the database and its rows here keeps that cost out of every timed scan.
    Fx();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter may run only one side; the ratio is printed only when both have a time.
    if (g_cppSeconds > 0 && g_scriptSeconds > 0)
        std::printf("Columns of %d rows (best run): script %.1f ms, C++ %.1f ms, ratio script/C++ %.2f\n", kRows,
                    g_scriptSeconds * 1000, g_cppSeconds * 1000, g_scriptSeconds / g_cppSeconds);
    return 0;
}
