// The ledger's databases made and filled, entries posted the system's way and
// inserted plainly, and what the tables hold summed up for the comparison.
#include "BenchLedger.h"

#include "installer/NewDatabase.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <stdexcept>

#include <unistd.h>

namespace orv::bench {

// The process's processor clock: the engine runs in this process (its
// background threads too), and on a machine shared with other work the wall
// clock also counts the time others held the core.
double Now()
{
    timespec t{};
    // Seconds plus nanoseconds: 2 s and 500000000 ns give 2.5.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Makes a unique folder under TMPDIR, or /tmp when it is unset or empty, creates and opens a new
// database there and builds the chart in one transaction; on return m_tr is in a fresh
// transaction.
TBenchLedger::TBenchLedger(bool locked)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orv-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in the buffer itself, so pattern then holds the folder's name.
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
    if (locked)
        Exec("update KSN$REFLECTION set LOCK_ACCN = 1 where ID = " + std::to_string(m_ledger));
    Commit();
}

TBenchLedger::~TBenchLedger()
{
    // Statements first, then the transaction they use, then the connection, the folder last; the
    // error_code form keeps a failed removal from throwing.
    m_stage.reset();
    m_apply.reset();
    m_writer.reset();
    m_tr.reset();
    if (m_db.Connected())
        m_db.Close();
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

// Stages and posts documents [first, last) and commits; returns the
// seconds it took.
double TBenchLedger::Post(const std::vector<TEntry>& entries, size_t first, size_t last)
{
    // Both statements are prepared on the first call and reused; they stay tied to m_tr, which
    // Commit restarts rather than replaces.
    if (!m_stage) {
        m_stage = Statement("insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, OD2, CR, OC1, OC2, QD1, QC1, "
                            "xSum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        m_apply = Statement("execute procedure KSN$ApplyTRN ?");
    }
    double start = Now();
    for (size_t d = first; d < last; ++d) {
        // Entries of document d only, clipped to the list: with 4 per document and 10 entries,
        // document 2 gets entries 8 and 9.
        for (size_t i = d * kEntriesPerDocument; i < std::min(entries.size(), (d + 1) * kEntriesPerDocument); ++i) {
            Bind(*m_stage, m_docs[d], entries[i]);
            m_stage->ExecQuery();
        }
        m_apply->Params(0).SetAsInteger(m_docs[d]);
        m_apply->ExecQuery();
    }
    Commit();
    return Now() - start;
}

// Inserts the same rows into a plain table, kPlainRuns times into
// fresh ones; returns the seconds of the fastest. A run lasts a fraction
// of the posting's time, so one run alone would follow the machine's
// other load too closely.
double TBenchLedger::Insert(const std::vector<TEntry>& entries)
{
    constexpr int kPlainRuns = 3;
    double best = 0;
    for (int run = 0; run < kPlainRuns; ++run) {
        // Each run creates its own table, BENCH_TRN0 to BENCH_TRN2, and commits it before
        // inserting.
        const std::string table = "BENCH_TRN" + std::to_string(run);
        Exec("create table " + table + " (ObjID integer not null, xDate date not null, "
             "IsAuto smallint not null, DR integer not null, OD1 integer, OD2 integer, CR integer not null, "
             "OC1 integer, OC2 integer, QD1 numeric(18,3), QC1 numeric(18,3), xSum numeric(18,2))");
        Commit();
        db::TIBSQL insert(&m_db, m_tr.get());
        insert.SetSQL("insert into " + table + " (ObjID, xDate, IsAuto, DR, OD1, OD2, CR, OC1, OC2, QD1, "
                      "QC1, xSum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        double start = Now();
        for (size_t i = 0; i < entries.size(); ++i) {
            // Entry i belongs to the same document it gets in Post: i / kEntriesPerDocument.
            Bind(insert, m_docs[i / kEntriesPerDocument], entries[i]);
            insert.ExecQuery();
            // Commits after every kEntriesPerDocument * kDocumentsPerCommit rows, and once more
            // after the loop for the remainder.
            if ((i + 1) % (kEntriesPerDocument * kDocumentsPerCommit) == 0)
                Commit();
        }
        Commit();
        double seconds = Now() - start;
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// count entries dated over days days from first, and their documents.
std::vector<TEntry> TBenchLedger::Entries(int count, int first, int days)
{
    // A fixed seed, so every run draws the same entries and both ways of inserting get identical
    // data.
    std::mt19937 rng(20261214u);
    // Picks a uniformly random element; v must not be empty, which the lists BuildChart fills here
    // are not.
    auto pick = [&](const std::vector<int>& v) { return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)]; };
    auto cents = [&](int lo, int hi) { return static_cast<std::int64_t>(std::uniform_int_distribution<int>(lo, hi)(rng)); };
    std::vector<TEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    while (static_cast<int>(entries.size()) < count) {
        // A day from first to first + days - 1; days must be at least 1.
        int date = first + std::uniform_int_distribution<int>(0, days - 1)(rng);
        int good = pick(m_goods), store = pick(m_stores), customer = pick(m_customers), supplier = pick(m_suppliers);
        // Quantities are thousandths and amounts cents, as Bind scales them: qty runs 1.000 to
        // 20.000, cost 1.00 to 500.00, and price is cost plus 0.00 to 200.00.
        std::int64_t qty = 1000 * cents(1, 20), cost = cents(100, 50000), price = cost + cents(0, 20000);
        // Purchase, sale, cost of the sale, payment.
        entries.push_back({date, 1, m_stock, good, store, m_payables, supplier, 0, qty, cost});
        entries.push_back({date, 1, m_receivables, customer, 0, m_sales, 0, 0, 0, price});
        entries.push_back({date, 1, m_costs, 0, 0, m_stock, good, store, qty, cost});
        entries.push_back({date, 0, pick(m_money), 0, 0, m_receivables, customer, 0, 0, price});
    }
    // Whole groups of four are made, then the surplus dropped: count 10 makes 12 and keeps the
    // first 10, losing the last group's cost and payment.
    entries.resize(static_cast<size_t>(count));
    // Ceiling division: 10 entries at 4 per document make 3 documents.
    int documents = (count + kEntriesPerDocument - 1) / kEntriesPerDocument;
    Exec("execute block as declare variable i integer = 0; begin while (i < " + std::to_string(documents) +
        ") do begin insert into KSN$OBJ (ID, FG, LinkTo, GID) values (0, 0, 0, " + std::to_string(m_docFolder) +
        "); i = i + 1; end end");
    db::TIBSQL q(&m_db, m_tr.get());
    // IDs come back ascending, and Post and Insert take document index d as m_docs[d].
    q.SetSQL("select ID from KSN$OBJ where GID = " + std::to_string(m_docFolder) + " order by ID");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        m_docs.push_back(q.Fields(0).AsInteger());
    q.Close();
    Commit();
    return entries;
}

// Row counts, column sums and a sum of row hashes of TRN, TRO and
// Detail, one text per table.
std::vector<std::string> TBenchLedger::Contents()
{
    static const char* const tables[][2] = {
        {"TRN", "ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, OC2, OC3, CC, QC1, QC2, xSum"},
        {"TRO", "xDate, ACCN, Obj1, CNG, Obj2, Obj3, Debit, QD1, QD2, Credit, QC1, QC2, SRT$DATE"},
        {"Detail", "xDate, ACCN, RID, Obj1, CNG, Obj2, Obj3, xSum, Qty1, Qty2"},
    };
    std::vector<std::string> out;
    for (const auto& t : tables) {
        // Builds, for each column, a null-safe sum and a piece of the row's text.
        std::string columns = t[1], sums, row;
        for (size_t at = 0; at <= columns.size();) {
            // find gives npos after the last comma, clipped to the end so the last column is taken
            // too; at then passes the end and the loop stops.
            size_t comma = std::min(columns.find(',', at), columns.size());
            std::string c = columns.substr(at, comma - at);
            c.erase(0, c.find_first_not_of(' '));
            // Dates are summed as day counts from a fixed day.
            std::string value = c == "xDate" ? "datediff(day from date '2000-01-01' to " + c + ")" : c;
            sums += ", sum(coalesce(" + value + ", 0))";
            // Values join with '/' and a null shows as '-': a row 5, null, 7 reads 5/-/7.
            row += (row.empty() ? "" : " || '/' || ") + std::string("coalesce(cast(") + value + " as varchar(40)), '-')";
            at = comma + 1;
        }
        db::TIBSQL q(&m_db, m_tr.get());
        // The per-row hashes are summed, so the text does not depend on row order.
        q.SetSQL("select count(*)" + sums + ", sum(mod(hash(" + row + "), 1000000007)) from " + t[0]);
        q.ExecQuery();
        std::string text = std::string(t[0]) + ":";
        for (int i = 0; i < q.FieldCount(); ++i)
            text += " " + q.Fields(i).AsString();
        q.Close();
        out.push_back(text);
    }
    Commit();
    return out;
}

// Commits the work so far and goes on in a new transaction.
void TBenchLedger::Commit()
{
    // Commits only when a transaction is open, but always starts one, so m_tr is active after
    // every call.
    if (m_tr->InTransaction())
        m_tr->Commit();
    m_tr->StartTransaction();
}

// The statement runs in m_tr; the caller owns it and must drop it before m_tr goes.
std::unique_ptr<db::TIBSQL> TBenchLedger::Statement(const std::string& sql)
{
    auto q = std::make_unique<db::TIBSQL>(&m_db, m_tr.get());
    q->SetSQL(sql);
    return q;
}

void TBenchLedger::Bind(db::TIBSQL& q, int doc, const TEntry& e)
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
    // The quantity goes to both QD1 and QC1 at scale -3, so 5000 is 5.000; cents at scale -2 make
    // 12345 into 123.45.
    q.Params(9).SetAsScaled(e.qty, -3);
    q.Params(10).SetAsScaled(e.qty, -3);
    q.Params(11).SetAsScaled(e.cents, -2);
}

void TBenchLedger::Exec(const std::string& sql)
{
    // Runs in the current transaction without committing; the next Commit makes it permanent.
    db::TIBSQL q(&m_db, m_tr.get());
    q.SetSQL(sql);
    q.ExecQuery();
}

int TBenchLedger::NextId(const char* generator)
{
    db::TIBSQL q(&m_db, m_tr.get());
    // gen_id with step 1 advances the generator and returns the new value; rdb$database has one
    // row, so one value comes back.
    q.SetSQL(std::string("select gen_id(") + generator + ", 1) from rdb$database");
    q.ExecQuery();
    return q.Fields(0).AsInteger();
}

int TBenchLedger::NewObject(int gid, bool folder)
{
    // Takes the next gen_obj value as ID and stores FG 1 for a folder, 0 otherwise.
    int id = NextId("gen_obj");
    Exec("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + std::to_string(id) + ", " + (folder ? "1" : "0") +
        ", 0, " + std::to_string(gid) + ")");
    return id;
}

std::vector<int> TBenchLedger::Objects(int folder, int count)
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(NewObject(folder, false));
    return ids;
}

int TBenchLedger::Account(const std::string& name, int gid1, int gid2, int flags)
{
    // Adds the account under m_ledger in m_accFolder with gid1 and gid2 as its first two groups,
    // and records it in m_accounts.
    int id = NextId("gen_obj");
    Exec("insert into ACCOUNT (ID, Name, RID, GID, GID1, GID2, GID3, Flags) values (" + std::to_string(id) + ", '" +
        name + "', " + std::to_string(m_ledger) + ", " + std::to_string(m_accFolder) + ", " + std::to_string(gid1) +
        ", " + std::to_string(gid2) + ", 0, " + std::to_string(flags) + ")");
    m_accounts[id] = {m_ledger, {gid1, gid2, 0}, flags};
    return id;
}

void TBenchLedger::BuildChart()
{
    // Order matters: the ledger refers to the currency, and Account needs the ledger and the
    // accounts folder.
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
    // Twelve DateRange rows for the ledger, one for each month's first day.
    for (int month = 1; month <= 12; ++month)
        Exec("insert into DateRange (xDate, RID) values ('2026-" + std::to_string(month) + "-01', " +
            std::to_string(m_ledger) + ")");
}

} // namespace orv::bench
