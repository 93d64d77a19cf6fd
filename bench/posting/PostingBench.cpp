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

#include "installer/NewDatabase.h"
#include "platform/base/DateTime.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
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
    bool operator==(const TEntry&) const = default;
};

struct TAccount
{
    int rid = 0;
    int gid[3] = {};
    int flags = 0;
};

// One side of an entry as staging leaves it: the objects the account keeps,
// the quantities its flags keep. None of these accounts keeps consignments.
struct TSide
{
    int accn = 0;
    int obj[3] = {};
    int cng = 0;
    std::int64_t qty1 = 0, qty2 = 0;
    auto operator<=>(const TSide&) const = default;
};

// A turnover or snapshot row's key: the account and the path innermost
// first, as the schema stores it.
struct TRowKey
{
    int date, accn, obj1, cng, obj2, obj3;
    auto operator<=>(const TRowKey&) const = default;
};

struct TTurnover
{
    std::int64_t debit = 0, qd1 = 0, qd2 = 0, credit = 0, qc1 = 0, qc2 = 0;
};

struct TBalance
{
    std::int64_t sum = 0, qty1 = 0, qty2 = 0;
    bool Zero() const { return sum == 0 && qty1 == 0 && qty2 == 0; }
};

// Calls f(obj1, obj2, obj3, cng) for the rows one side of an entry moves:
// the total, then levels 3, 2 and 1; the consignment on the deepest level.
template <class F> void ForLevels(const TSide& s, F f)
{
    int cngLevel = s.obj[2] ? 3 : s.obj[1] ? 2 : 1;
    f(0, 0, 0, 0);
    if (s.obj[2])
        f(s.obj[2], s.obj[1], s.obj[0], cngLevel == 3 ? s.cng : 0);
    if (s.obj[1])
        f(s.obj[1], s.obj[0], 0, cngLevel == 2 ? s.cng : 0);
    if (s.obj[0])
        f(s.obj[0], 0, 0, cngLevel == 1 ? s.cng : 0);
}

// An entry as the floor writes it into TRN; its sides carry the summed
// quantities.
struct TTrnRow
{
    int doc = 0, date = 0, rid = 0, isAuto = 0;
    TSide dr, cr;
    std::int64_t sum = 0;
};

// A turnover row with its values (Debit, QD1, QD2, Credit, QC1, QC2), a
// snapshot row with its (xSum, Qty1, Qty2), or a snapshot row to delete.
struct TFloorRow
{
    enum : int { Turnover = 1, Balance, DropBalance };
    int kind;
    TRowKey key;
    int rid;
    std::int64_t v[6];
};

// The floor's statements, one per row and kind: "update or insert" on each
// table's key, and the delete of a snapshot row that came to 0. Blocks of
// rows per call ("execute block" with slots of parameters, 1 to 32 rows)
// were measured: they cost the floor 25-35% more processor time than
// these statements, so the floor writes row by row.
class TFloorWriter
{
public:
    TFloorWriter(db::TIBDatabase* database, db::TIBTransaction* tr)
    {
        auto make = [&](const std::string& sql) {
            auto q = std::make_unique<db::TIBSQL>(database, tr);
            q->SetSQL(sql);
            return q;
        };
        const std::string key = " matching (Obj1, xDate, ACCN, CNG, Obj2, Obj3)";
        m_trn = make("update or insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, "
                     "CR, OC1, OC2, OC3, CC, QC1, QC2, xSum) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                     "matching (ObjID, xDate, IsAuto, DR, OD1, CD, OD2, OD3, CR, OC1, CC, OC2, OC3)");
        m_rows[TFloorRow::Turnover] = make("update or insert into TRO (xDate, ACCN, Obj1, CNG, Obj2, Obj3, Debit, "
                                           "QD1, QD2, Credit, QC1, QC2) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)" +
                                           key);
        m_rows[TFloorRow::Balance] = make("update or insert into Detail (xDate, ACCN, RID, Obj1, CNG, Obj2, Obj3, "
                                          "xSum, Qty1, Qty2) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)" + key);
        m_rows[TFloorRow::DropBalance] = make("delete from Detail where xDate = ? and ACCN = ? and Obj1 = ? "
                                              "and CNG = ? and Obj2 = ? and Obj3 = ?");
    }

    void Trn(const TTrnRow& r)
    {
        db::TIBSQL& q = *m_trn;
        q.Params(0).SetAsInteger(r.doc);
        q.Params(1).SetAsDateTime(r.date);
        q.Params(2).SetAsInteger(r.rid);
        q.Params(3).SetAsInteger(r.isAuto);
        int at = 4;
        for (const TSide* d : {&r.dr, &r.cr}) {
            q.Params(at).SetAsInteger(d->accn);
            q.Params(at + 1).SetAsInteger(d->obj[0]);
            q.Params(at + 2).SetAsInteger(d->obj[1]);
            q.Params(at + 3).SetAsInteger(d->obj[2]);
            q.Params(at + 4).SetAsInteger(d->cng);
            q.Params(at + 5).SetAsScaled(d->qty1, -3);
            q.Params(at + 6).SetAsScaled(d->qty2, -3);
            at += 7;
        }
        q.Params(at).SetAsScaled(r.sum, -2);
        q.ExecQuery();
    }

    void Row(const TFloorRow& r)
    {
        db::TIBSQL& q = *m_rows[r.kind];
        // Detail's RID comes after ACCN
        const int gap = r.kind == TFloorRow::Balance ? 1 : 0;
        q.Params(0).SetAsDateTime(r.key.date);
        q.Params(1).SetAsInteger(r.key.accn);
        if (gap)
            q.Params(2).SetAsInteger(r.rid);
        q.Params(2 + gap).SetAsInteger(r.key.obj1);
        q.Params(3 + gap).SetAsInteger(r.key.cng);
        q.Params(4 + gap).SetAsInteger(r.key.obj2);
        q.Params(5 + gap).SetAsInteger(r.key.obj3);
        static const int scales[6] = {-2, -3, -3, -2, -3, -3};
        int values = r.kind == TFloorRow::Turnover ? 6 : r.kind == TFloorRow::Balance ? 3 : 0;
        for (int i = 0; i < values; ++i)
            q.Params(6 + gap + i).SetAsScaled(r.v[i], scales[i]);
        q.ExecQuery();
    }

private:
    std::unique_ptr<db::TIBSQL> m_trn, m_rows[4];
};

// The process's processor clock: the engine runs in this process (its
// background threads too), and on a machine shared with other work the wall
// clock also counts the time others held the core.
double Now()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A chart of a small trading firm: goods in stores, customers, suppliers,
// cash, bank, sales and costs, with snapshot dates on the first of every
// month; a year of purchase, sale, cost and payment documents. With locked
// set the ledger is locked once the chart is made (the floor's database).
class TBenchLedger
{
public:
    explicit TBenchLedger(bool locked = false)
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
        if (locked)
            Exec("update KSN$REFLECTION set LOCK_ACCN = 1 where ID = " + std::to_string(m_ledger));
        Commit();
    }

    ~TBenchLedger()
    {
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
    double Post(const std::vector<TEntry>& entries, size_t first, size_t last)
    {
        if (!m_stage) {
            m_stage = Statement("insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, OD2, CR, OC1, OC2, QD1, QC1, "
                                "xSum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            m_apply = Statement("execute procedure KSN$ApplyTRN ?");
        }
        double start = Now();
        for (size_t d = first; d < last; ++d) {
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

    // Writes the rows posting leaves for documents [first, last), computed
    // here, and commits; returns the seconds it took.
    double Floor(const std::vector<TEntry>& entries, size_t first, size_t last)
    {
        if (!m_writer)
            PrepareFloor();
        double start = Now();
        for (size_t d = first; d < last; ++d) {
            size_t from = d * kEntriesPerDocument, to = std::min(entries.size(), from + kEntriesPerDocument);
            WriteDocument(m_docs[d], entries.data() + from, to - from);
        }
        Commit();
        return Now() - start;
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
            double start = Now();
            for (size_t i = 0; i < entries.size(); ++i) {
                Bind(insert, m_docs[i / kEntriesPerDocument], entries[i]);
                insert.ExecQuery();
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

    size_t Documents() const { return m_docs.size(); }

    // Row counts, column sums and a sum of row hashes of TRN, TRO and
    // Detail, one text per table.
    std::vector<std::string> Contents()
    {
        static const char* const tables[][2] = {
            {"TRN", "ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, OC2, OC3, CC, QC1, QC2, xSum"},
            {"TRO", "xDate, ACCN, Obj1, CNG, Obj2, Obj3, Debit, QD1, QD2, Credit, QC1, QC2, SRT$DATE"},
            {"Detail", "xDate, ACCN, RID, Obj1, CNG, Obj2, Obj3, xSum, Qty1, Qty2"},
        };
        std::vector<std::string> out;
        for (const auto& t : tables) {
            std::string columns = t[1], sums, row;
            for (size_t at = 0; at <= columns.size();) {
                size_t comma = std::min(columns.find(',', at), columns.size());
                std::string c = columns.substr(at, comma - at);
                c.erase(0, c.find_first_not_of(' '));
                std::string value = c == "xDate" ? "datediff(day from date '2000-01-01' to " + c + ")" : c;
                sums += ", sum(coalesce(" + value + ", 0))";
                row += (row.empty() ? "" : " || '/' || ") + std::string("coalesce(cast(") + value + " as varchar(40)), '-')";
                at = comma + 1;
            }
            db::TIBSQL q(&m_db, m_tr.get());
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

    static int Day(int y, int m, int d) { return static_cast<int>(std::lround(base::EncodeDate(y, m, d))); }

private:
    // Commits the work so far and goes on in a new transaction.
    void Commit()
    {
        if (m_tr->InTransaction())
            m_tr->Commit();
        m_tr->StartTransaction();
    }

    std::unique_ptr<db::TIBSQL> Statement(const std::string& sql)
    {
        auto q = std::make_unique<db::TIBSQL>(&m_db, m_tr.get());
        q->SetSQL(sql);
        return q;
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

    // The floor's statements, and the rows already written, which the
    // client keeps to compute the new values.
    void PrepareFloor()
    {
        m_writer = std::make_unique<TFloorWriter>(&m_db, m_tr.get());
        db::TIBSQL q(&m_db, m_tr.get());
        q.SetSQL("select xDate from DateRange where RID = " + std::to_string(m_ledger) + " order by xDate");
        for (q.ExecQuery(); !q.Eof(); q.Next())
            m_snapshots.push_back(static_cast<int>(std::lround(q.Fields(0).AsDateTime())));
        q.Close();
        q.SetSQL("select xDate, ACCN, Obj1, CNG, Obj2, Obj3, Debit, QD1, QD2, Credit, QC1, QC2 from TRO");
        for (q.ExecQuery(); !q.Eof(); q.Next())
            m_turnovers[Key(q)] = {q.Fields(6).AsScaled(-2), q.Fields(7).AsScaled(-3), q.Fields(8).AsScaled(-3),
                                   q.Fields(9).AsScaled(-2), q.Fields(10).AsScaled(-3), q.Fields(11).AsScaled(-3)};
        q.Close();
        q.SetSQL("select xDate, ACCN, Obj1, CNG, Obj2, Obj3, xSum, Qty1, Qty2 from Detail");
        for (q.ExecQuery(); !q.Eof(); q.Next())
            m_balances[Key(q)] = {q.Fields(6).AsScaled(-2), q.Fields(7).AsScaled(-3), q.Fields(8).AsScaled(-3)};
        q.Close();
    }

    static TRowKey Key(db::TIBSQL& q)
    {
        return {static_cast<int>(std::lround(q.Fields(0).AsDateTime())), q.Fields(1).AsInteger(),
                q.Fields(2).AsInteger(), q.Fields(3).AsInteger(), q.Fields(4).AsInteger(), q.Fields(5).AsInteger()};
    }

    // An entry side as staging normalises it: an object only on the
    // account's levels (an empty one where the account lets it be empty),
    // a quantity only where the account keeps it.
    TSide Normalise(int accn, int o1, int o2, std::int64_t qty) const
    {
        const TAccount& a = m_accounts.at(accn);
        TSide s;
        s.accn = accn;
        const int given[3] = {o1, o2, 0};
        for (int k = 0; k < 3; ++k)
            if (a.gid[k]) {
                s.obj[k] = given[k];
                if (!s.obj[k]) {
                    if (!(a.flags & (4 << k)))
                        throw std::runtime_error("an entry leaves a level of its account empty");
                    s.obj[k] = 1;
                }
            }
        s.qty1 = (a.flags & 1) ? qty : 0;
        return s;
    }

    // One document's rows: its entries summed per key as the staging view
    // sums them, each turnover row it moves and each snapshot row at every
    // later snapshot date, written once with its new values.
    void WriteDocument(int doc, const TEntry* e, size_t n)
    {
        struct TTrnKey
        {
            int date, isAuto;
            TSide dr, cr;
            auto operator<=>(const TTrnKey&) const = default;
        };
        std::map<TTrnKey, TTrnRow> entries;
        for (size_t i = 0; i < n; ++i) {
            TSide dr = Normalise(e[i].dr, e[i].od1, e[i].od2, e[i].qty);
            TSide cr = Normalise(e[i].cr, e[i].oc1, e[i].oc2, e[i].qty);
            auto [it, added] = entries.try_emplace({e[i].date, e[i].isAuto & 3, dr, cr});
            TTrnRow& row = it->second;
            if (added) {
                row = {doc, e[i].date, m_accounts.at(dr.accn).rid, e[i].isAuto & 3, dr, cr, 0};
                row.dr.qty1 = row.dr.qty2 = row.cr.qty1 = row.cr.qty2 = 0;
            }
            row.dr.qty1 += dr.qty1;
            row.dr.qty2 += dr.qty2;
            row.cr.qty1 += cr.qty1;
            row.cr.qty2 += cr.qty2;
            row.sum += e[i].cents;
        }
        std::map<TRowKey, TTurnover> turnovers;
        std::map<TRowKey, TBalance> net;
        const int lastSnapshot = m_snapshots.empty() ? 0 : m_snapshots.back();
        for (const auto& entry : entries) {
            const TTrnRow& row = entry.second;
            if (row.dr.qty1 == 0 && row.dr.qty2 == 0 && row.cr.qty1 == 0 && row.cr.qty2 == 0 && row.sum == 0)
                continue;
            m_writer->Trn(row);
            for (int side = 0; side < 2; ++side) {
                const TSide& d = side == 0 ? row.dr : row.cr;
                ForLevels(d, [&](int o1, int o2, int o3, int cng) {
                    TRowKey key{row.date, d.accn, o1, cng, o2, o3};
                    TTurnover& t = turnovers[key];
                    if (side == 0) {
                        t.debit += row.sum;
                        t.qd1 += d.qty1;
                        t.qd2 += d.qty2;
                    } else {
                        t.credit += row.sum;
                        t.qc1 += d.qty1;
                        t.qc2 += d.qty2;
                    }
                    if (row.date < lastSnapshot) {
                        TBalance& b = net[key];
                        int sign = side == 0 ? 1 : -1;
                        b.sum += sign * row.sum;
                        b.qty1 += sign * d.qty1;
                        b.qty2 += sign * d.qty2;
                    }
                });
            }
        }
        for (auto& [key, delta] : turnovers) {
            TTurnover& t = m_turnovers[key];
            t.debit += delta.debit;
            t.qd1 += delta.qd1;
            t.qd2 += delta.qd2;
            t.credit += delta.credit;
            t.qc1 += delta.qc1;
            t.qc2 += delta.qc2;
            m_writer->Row({TFloorRow::Turnover, key, 0, {t.debit, t.qd1, t.qd2, t.credit, t.qc1, t.qc2}});
        }
        // A level row that comes to 0 goes, a total row stays; a net 0
        // changes no present row, and only a total row is written for it.
        for (auto& [key, delta] : net) {
            const bool total = key.obj1 == 0 && key.obj2 == 0 && key.obj3 == 0 && key.cng == 0;
            const int rid = m_accounts.at(key.accn).rid;
            for (auto d = std::upper_bound(m_snapshots.begin(), m_snapshots.end(), key.date); d != m_snapshots.end(); ++d) {
                TRowKey at{*d, key.accn, key.obj1, key.cng, key.obj2, key.obj3};
                auto found = m_balances.find(at);
                if (found == m_balances.end() && delta.Zero() && !total)
                    continue;
                if (found != m_balances.end() && delta.Zero())
                    continue;
                TBalance& b = found != m_balances.end() ? found->second : m_balances[at];
                b.sum += delta.sum;
                b.qty1 += delta.qty1;
                b.qty2 += delta.qty2;
                if (!total && b.Zero()) {
                    m_writer->Row({TFloorRow::DropBalance, at, rid, {}});
                    m_balances.erase(at);
                } else {
                    m_writer->Row({TFloorRow::Balance, at, rid, {b.sum, b.qty1, b.qty2, 0, 0, 0}});
                }
            }
        }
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
        m_accounts[id] = {m_ledger, {gid1, gid2, 0}, flags};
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
    std::map<int, TAccount> m_accounts;
    // posting
    std::unique_ptr<db::TIBSQL> m_stage, m_apply;
    // the floor
    std::unique_ptr<TFloorWriter> m_writer;
    std::vector<int> m_snapshots;
    std::map<TRowKey, TTurnover> m_turnovers;
    std::map<TRowKey, TBalance> m_balances;
};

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
