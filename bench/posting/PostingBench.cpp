// Entries per second posted the system's way (staged in KSN$TRN, merged by
// KSN$ApplyTRN, turnovers and monthly snapshots kept up to date) against
// plain inserts of the same rows into a table without triggers, in one run
// on one fresh embedded database per case. Prints both rates and their
// ratio for entries dated among the snapshot dates and for entries dated
// after the last one, and what an entry costs once 1,000 and 10,000
// entries are posted.
//
// ORV_BENCH_ENTRIES overrides the number of entries among the snapshots
// (default 100000; a quarter of it are dated after the last snapshot). The
// database lives under TMPDIR (else /tmp); with forced writes each commit
// waits for the disk, so a memory file system there measures the schema's
// own work.

#include "installer/NewDatabase.h"
#include "platform/base/DateTime.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using namespace orv;
using namespace orv::platform;

namespace {

constexpr int kEntriesPerDocument = 4;
constexpr int kDocumentsPerCommit = 250;

struct TEntry
{
    int date;
    int isAuto;
    int dr, od1, od2, cr, oc1, oc2;
    std::int64_t qty;   // thousandths
    std::int64_t cents;
};

// A chart of a small trading firm: goods in stores, customers, suppliers,
// cash, bank, sales and costs, with snapshot dates on the first of every
// month; a year of purchase, sale, cost and payment documents.
class TBenchLedger
{
public:
    TBenchLedger()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orv-bench-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_folder = pattern;
        installer::TNewDatabaseSettings settings;
        settings.Path = m_folder + "/posting.fdb";
        settings.UserName = "SYSDBA";
        installer::CreateNewDatabase(settings);
        m_db.SetDatabaseName(settings.Path);
        m_db.SetUserName("SYSDBA");
        m_db.Open();
        m_tr = std::make_unique<db::TIBTransaction>(&m_db);
        m_tr->StartTransaction();
        BuildChart();
        Commit();
    }

    ~TBenchLedger()
    {
        m_tr.reset();
        if (m_db.Connected())
            m_db.Close();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    // Stages and posts every document; returns the seconds it took. When
    // given, at[i] receives the seconds from the start until the document
    // holding entry i was posted.
    double Post(const std::vector<TEntry>& entries, std::map<size_t, double>* at = nullptr)
    {
        db::TIBSQL stage(&m_db, m_tr.get());
        stage.SetSQL("insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, OD2, CR, OC1, OC2, QD1, QC1, xSum) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        db::TIBSQL apply(&m_db, m_tr.get());
        apply.SetSQL("execute procedure KSN$ApplyTRN ?");
        auto start = std::chrono::steady_clock::now();
        return Timed([&] {
            for (size_t i = 0; i < entries.size(); ++i) {
                int doc = m_docs[i / kEntriesPerDocument];
                Bind(stage, doc, entries[i]);
                stage.ExecQuery();
                if ((i + 1) % kEntriesPerDocument == 0 || i + 1 == entries.size()) {
                    apply.Params(0).SetAsInteger(doc);
                    apply.ExecQuery();
                    if ((i / kEntriesPerDocument + 1) % kDocumentsPerCommit == 0)
                        Commit();
                }
                if (at && at->count(i))
                    (*at)[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
        });
    }

    // Inserts the same rows into a plain table, kPlainRuns times into
    // fresh ones; returns the seconds of the fastest. A run lasts a fraction
    // of the posting's time, so one run alone would follow the machine's
    // other load too closely.
    double Insert(const std::vector<TEntry>& entries)
    {
        constexpr int kPlainRuns = 3;
        double best = 0;
        for (int run = 0; run < kPlainRuns; ++run) {
            const std::string table = "BENCH_TRN" + std::to_string(run);
            Exec("create table " + table + " (ObjID integer not null, xDate date not null, "
                 "IsAuto smallint not null, DR integer not null, OD1 integer, OD2 integer, CR integer not null, "
                 "OC1 integer, OC2 integer, QD1 numeric(18,3), QC1 numeric(18,3), xSum numeric(18,2))");
            Commit();
            db::TIBSQL insert(&m_db, m_tr.get());
            insert.SetSQL("insert into " + table + " (ObjID, xDate, IsAuto, DR, OD1, OD2, CR, OC1, OC2, QD1, "
                          "QC1, xSum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            double seconds = Timed([&] {
                for (size_t i = 0; i < entries.size(); ++i) {
                    Bind(insert, m_docs[i / kEntriesPerDocument], entries[i]);
                    insert.ExecQuery();
                    if ((i + 1) % (kEntriesPerDocument * kDocumentsPerCommit) == 0)
                        Commit();
                }
            });
            best = run == 0 ? seconds : std::min(best, seconds);
        }
        return best;
    }

    // count entries dated over days days from first.
    std::vector<TEntry> Entries(int count, int first, int days)
    {
        std::mt19937 rng(20261214u);
        auto pick = [&](const std::vector<int>& v) { return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)]; };
        auto cents = [&](int lo, int hi) { return static_cast<std::int64_t>(std::uniform_int_distribution<int>(lo, hi)(rng)); };
        std::vector<TEntry> entries;
        entries.reserve(static_cast<size_t>(count));
        while (static_cast<int>(entries.size()) < count) {
            int date = first + std::uniform_int_distribution<int>(0, days - 1)(rng);
            int good = pick(m_goods), store = pick(m_stores), customer = pick(m_customers), supplier = pick(m_suppliers);
            std::int64_t qty = 1000 * cents(1, 20), cost = cents(100, 50000), price = cost + cents(0, 20000);
            // Purchase, sale, cost of the sale, payment.
            entries.push_back({date, 1, m_stock, good, store, m_payables, supplier, 0, qty, cost});
            entries.push_back({date, 1, m_receivables, customer, 0, m_sales, 0, 0, 0, price});
            entries.push_back({date, 1, m_costs, 0, 0, m_stock, good, store, qty, cost});
            entries.push_back({date, 0, pick(m_money), 0, 0, m_receivables, customer, 0, 0, price});
        }
        entries.resize(static_cast<size_t>(count));
        int documents = (count + kEntriesPerDocument - 1) / kEntriesPerDocument;
        Exec("execute block as declare variable i integer = 0; begin while (i < " + std::to_string(documents) +
            ") do begin insert into KSN$OBJ (ID, FG, LinkTo, GID) values (0, 0, 0, " + std::to_string(m_docFolder) +
            "); i = i + 1; end end");
        db::TIBSQL q(&m_db, m_tr.get());
        q.SetSQL("select ID from KSN$OBJ where GID = " + std::to_string(m_docFolder) + " order by ID");
        for (q.ExecQuery(); !q.Eof(); q.Next())
            m_docs.push_back(q.Fields(0).AsInteger());
        q.Close();
        Commit();
        return entries;
    }

    static int Day(int y, int m, int d) { return static_cast<int>(std::lround(base::EncodeDate(y, m, d))); }

private:
    // Commits the work so far and goes on in a new transaction.
    void Commit()
    {
        if (m_tr->InTransaction())
            m_tr->Commit();
        m_tr->StartTransaction();
    }

    template <class F>
    double Timed(F&& work)
    {
        Commit();
        auto start = std::chrono::steady_clock::now();
        work();
        Commit();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    static void Bind(db::TIBSQL& q, int doc, const TEntry& e)
    {
        q.Params(0).SetAsInteger(doc);
        q.Params(1).SetAsDateTime(e.date);
        q.Params(2).SetAsInteger(e.isAuto);
        q.Params(3).SetAsInteger(e.dr);
        q.Params(4).SetAsInteger(e.od1);
        q.Params(5).SetAsInteger(e.od2);
        q.Params(6).SetAsInteger(e.cr);
        q.Params(7).SetAsInteger(e.oc1);
        q.Params(8).SetAsInteger(e.oc2);
        q.Params(9).SetAsScaled(e.qty, -3);
        q.Params(10).SetAsScaled(e.qty, -3);
        q.Params(11).SetAsScaled(e.cents, -2);
    }

    void Exec(const std::string& sql)
    {
        db::TIBSQL q(&m_db, m_tr.get());
        q.SetSQL(sql);
        q.ExecQuery();
    }

    int NextId(const char* generator)
    {
        db::TIBSQL q(&m_db, m_tr.get());
        q.SetSQL(std::string("select gen_id(") + generator + ", 1) from rdb$database");
        q.ExecQuery();
        return q.Fields(0).AsInteger();
    }

    int NewObject(int gid, bool folder)
    {
        int id = NextId("gen_obj");
        Exec("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + std::to_string(id) + ", " + (folder ? "1" : "0") +
            ", 0, " + std::to_string(gid) + ")");
        return id;
    }

    std::vector<int> Objects(int folder, int count)
    {
        std::vector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(NewObject(folder, false));
        return ids;
    }

    int Account(const std::string& name, int gid1, int gid2, int flags)
    {
        int id = NextId("gen_obj");
        Exec("insert into ACCOUNT (ID, Name, RID, GID, GID1, GID2, GID3, Flags) values (" + std::to_string(id) + ", '" +
            name + "', " + std::to_string(m_ledger) + ", " + std::to_string(m_accFolder) + ", " + std::to_string(gid1) +
            ", " + std::to_string(gid2) + ", 0, " + std::to_string(flags) + ")");
        return id;
    }

    void BuildChart()
    {
        int currency = NewObject(0, false);
        Exec("insert into KSN$CURRENCY (ID, GID) values (" + std::to_string(currency) + ", 0)");
        m_ledger = NewObject(0, false);
        Exec("insert into KSN$REFLECTION (ID, GID, Currency) values (" + std::to_string(m_ledger) + ", 0, " +
            std::to_string(currency) + ")");
        m_docFolder = NewObject(0, true);
        m_accFolder = NewObject(0, true);
        int goods = NewObject(0, true), stores = NewObject(0, true), customers = NewObject(0, true),
            suppliers = NewObject(0, true);
        m_goods = Objects(goods, 300);
        m_stores = Objects(stores, 8);
        m_customers = Objects(customers, 150);
        m_suppliers = Objects(suppliers, 40);

        m_stock = Account("10", goods, stores, 1);
        m_payables = Account("60", suppliers, 0, 0);
        m_receivables = Account("62", customers, 0, 0);
        m_sales = Account("90.1", 0, 0, 0);
        m_costs = Account("90.2", 0, 0, 0);
        m_money = {Account("50", 0, 0, 0), Account("51", 0, 0, 0), Account("52", 0, 0, 0)};
        // The rest of a plan of accounts, unused by these documents.
        for (const char* name : {"01", "02", "08", "19", "20", "26", "44", "68", "69", "70", "71", "76", "80", "84", "99"})
            Account(name, 0, 0, 0);
        for (int month = 1; month <= 12; ++month)
            Exec("insert into DateRange (xDate, RID) values ('2026-" + std::to_string(month) + "-01', " +
                std::to_string(m_ledger) + ")");
    }

    std::string m_folder;
    db::TIBDatabase m_db;
    std::unique_ptr<db::TIBTransaction> m_tr;
    int m_ledger = 0, m_docFolder = 0, m_accFolder = 0;
    int m_stock = 0, m_payables = 0, m_receivables = 0, m_sales = 0, m_costs = 0;
    std::vector<int> m_money, m_goods, m_stores, m_customers, m_suppliers, m_docs;
};

struct TCase
{
    double posting = 0;
    double plain = 0;
    int entries = 0;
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

void Report(benchmark::State& state, const TCase& c)
{
    state.SetIterationTime(c.posting + c.plain);
    state.counters["posted_per_s"] = c.entries / c.posting;
    state.counters["plain_per_s"] = c.entries / c.plain;
    state.counters["ratio"] = c.posting / c.plain;
}

// A year of documents among monthly snapshot dates.
void BM_PostingAmongSnapshots(benchmark::State& state)
{
    for (auto _ : state) {
        TBenchLedger ledger;
        std::vector<TEntry> entries = ledger.Entries(EntryCount(), TBenchLedger::Day(2026, 1, 1), 365);
        TResults& r = Results();
        r.among.entries = static_cast<int>(entries.size());
        r.among.plain = ledger.Insert(entries);
        std::map<size_t, double> at;
        for (size_t i : {999u, 1999u, 9999u, 10999u})
            if (i < entries.size())
                at[i] = 0;
        r.among.posting = ledger.Post(entries, &at);
        if (entries.size() > 10999) {
            r.at1000 = (at[1999] - at[999]) / 1000;
            r.at10000 = (at[10999] - at[9999]) / 1000;
        }
        Report(state, r.among);
    }
}
BENCHMARK(BM_PostingAmongSnapshots)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Documents of the last month, after its snapshot date.
void BM_PostingAfterLastSnapshot(benchmark::State& state)
{
    for (auto _ : state) {
        TBenchLedger ledger;
        std::vector<TEntry> entries = ledger.Entries(EntryCount() / 4, TBenchLedger::Day(2026, 12, 1), 31);
        TResults& r = Results();
        r.after.entries = static_cast<int>(entries.size());
        r.after.plain = ledger.Insert(entries);
        r.after.posting = ledger.Post(entries);
        Report(state, r.after);
    }
}
BENCHMARK(BM_PostingAfterLastSnapshot)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void Print(const char* title, const TCase& c)
{
    if (c.entries <= 0 || c.posting <= 0 || c.plain <= 0)
        return;
    std::printf("\n%s: %d entries\n", title, c.entries);
    std::printf("  posted through staging and KSN$ApplyTRN: %10.0f entries/s (%.1f s)\n", c.entries / c.posting,
        c.posting);
    std::printf("  plain inserts into a table without triggers (fastest of 3): %10.0f entries/s (%.1f s)\n",
        c.entries / c.plain,
        c.plain);
    std::printf("  ratio (posted / plain): 1/%.1f\n", c.posting / c.plain);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const TResults& r = Results();
    Print("Among the snapshot dates", r.among);
    Print("After the last snapshot date", r.after);
    if (r.at1000 > 0)
        std::printf("\nposting cost per entry at 1,000 prior entries: %.0f us, at 10,000: %.0f us\n", r.at1000 * 1e6,
            r.at10000 * 1e6);
    return 0;
}
