// The same random documents, corrections and direct entries posted into two
// databases: one with the current posting procedures, one with the former
// ones that applied every entry through the row triggers. After every step
// both hold the same rows in TRN, TRO and Detail, and a refused step is
// refused by both with the same message.

#include "schema/tests/LedgerTest.h"
#include "schema/tests/ReferencePosting.h"

#include "platform/db/IBTransaction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

namespace orv::schema::test {
namespace {

// Random steps per dialect; the main test needs more than half of them to commit, so a small value
// makes that check coarse.
constexpr int kSteps = 300;

// Each query orders by its leading columns so that the row lists from both databases can be
// compared position by position. Entries pair by index with kTableNames, which Compare uses to
// name the differing table. The last query counts staging rows left behind by either side.
const char* const kCompared[] = {
    "select ObjID, xDate, IsAuto, DR, OD1, OD2, OD3, CD, CR, OC1, OC2, OC3, CC, QD1, QD2, QC1, QC2, xSum, RID "
    "from TRN order by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13",
    "select xDate, ACCN, Obj1, Obj2, Obj3, CNG, Debit, QD1, QD2, Credit, QC1, QC2, SRT$DATE from TRO "
    "order by 1, 2, 3, 4, 5, 6",
    "select xDate, ACCN, Obj1, Obj2, Obj3, CNG, xSum, Qty1, Qty2, RID from Detail order by 1, 2, 3, 4, 5, 6",
    "select xDate, NextDate, RID from DateRange order by 3, 1",
    "select count(*) from KSN$TRN",
};
// Must keep the same length and order as kCompared; Compare indexes both arrays with one counter.
const char* const kTableNames[] = {"TRN", "TRO", "Detail", "DateRange", "KSN$TRN"};

// One statement and its bound values. Step builds lists of these, and Run or Both send each list
// to both sessions in order.
struct TStep
{
    std::string sql;
    std::vector<P> params;
};

// The server's message without the lines that say where in the procedures
// it was raised: the bodies differ, the error must not.
std::string WithoutPlace(const std::string& message)
{
    // When no "\nAt " is present, find returns npos and substr keeps the whole message, so an
    // empty message (a success) stays empty.
    return message.substr(0, message.find("\nAt "));
}

// Seventeen significant digits tell apart two doubles that differ only in their last bits, so a
// reported difference is visible in the printed rows.
std::string Describe(const Row& r)
{
    std::ostringstream o;
    o.precision(17);
    for (double v : r)
        o << v << ' ';
    return o.str();
}

// Db() from the base fixture is the current database. SetUp adds a reference database copied from
// the same schema template the dialect parameter selects, with the former procedure bodies
// installed over it.
class PostingReferenceTest : public LedgerDialectTest
{
protected:
    void SetUp() override
    {
        LedgerDialectTest::SetUp();
        TMemoryTempFolders memory;
        m_refFolder = std::make_unique<platform::db::test::TTempFolder>();
        std::string path = m_refFolder->File("reference.fdb");
        // m_refFolder is created anew in every SetUp, so each test starts from an unused copy of
        // the template.
        std::filesystem::copy_file(SchemaTemplate(GetParam()), path);
        m_ref = std::make_unique<platform::db::TIBDatabase>();
        m_ref->SetDatabaseName(path);
        m_ref->SetUserName("SYSDBA");
        m_ref->SetCharacterSet("WIN1251");
        m_ref->Open();
        // TryExec returns the server's error text, so "" means the alter succeeded; a failure here
        // stops the test before its body runs.
        for (const char* body : {kReferenceApplyBalance, kReferenceApplyTRNX})
            ASSERT_EQ(TryExec(*m_ref, body), "");
    }

    // The reference connection is closed and released before the folder that holds its file, and
    // both before the base fixture tears down.
    void TearDown() override
    {
        if (m_ref && m_ref->Connected())
            m_ref->Close();
        m_ref.reset();
        m_refFolder.reset();
        LedgerDialectTest::TearDown();
    }

    // Holds reference.fdb; the reset order in TearDown releases it only after m_ref is gone.
    std::unique_ptr<platform::db::test::TTempFolder> m_refFolder;
    std::unique_ptr<platform::db::TIBDatabase> m_ref;
};

// Drives both sessions with the same statements.
class TTwin
{
public:
    // Creates eight documents in each session. Both databases start from the same template and
    // chart, so the ids must match: every later step binds one id to both sides. Three snapshot
    // dates for the ledger are then committed, so no later rollback removes them.
    TTwin(TLedgerSession& current, TLedgerSession& reference, const TChart& chart, unsigned seed, bool exactOnly)
        : m_cur(current), m_ref(reference), m_c(chart), m_rng(seed), m_exactOnly(exactOnly)
    {
        for (int i = 0; i < 8; ++i) {
            int a = m_cur.NewObject(m_c.docFolder, false, "Doc " + std::to_string(i));
            int b = m_ref.NewObject(m_c.docFolder, false, "Doc " + std::to_string(i));
            EXPECT_EQ(a, b);
            m_docs.push_back(a);
        }
        for (const char* date : {"2026-02-01", "2026-04-01", "2026-06-01"})
            Both({{"insert into DateRange (xDate, RID) values ('" + std::string(date) + "', ?)", {Int(m_c.ledger)}}});
        Commit();
    }

    // One random step; "" when both databases agree afterwards.
    std::string Step();
    // Runs the statements on both until one fails; both must fail alike,
    // and agree afterwards.
    std::string Run(const std::vector<TStep>& steps);
    // Indexed access for the fixed cases; the private overload below picks a random document.
    int Doc(size_t i) const { return m_docs[i]; }

    // Run raises one of these counters for each batch it commits or rolls back.
    int committed = 0;
    int refused = 0;

private:
    // uniform_int_distribution includes both bounds, so Rand(0, 9) has ten outcomes.
    int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    int Doc() { return m_docs[static_cast<size_t>(Rand(0, static_cast<int>(m_docs.size()) - 1))]; }
    // One of 181 days starting from the first day of the year. Random dates land before, between
    // and after the snapshot dates the constructor adds.
    int Date() { return DayOf(2026, 1, 1) + Rand(0, 180); }
    // Amounts in cents; dialect 1 keeps them in binary floating point, where
    // quarters add up exactly in any order.
    std::int64_t Amount()
    {
        // With exactOnly the amount is a multiple of 25 from 25 to 100000; for example, Rand
        // giving 4000 yields 100000 cents. Otherwise it is any value from 1 to 100000. Fifteen
        // percent of amounts come out negative.
        std::int64_t v = m_exactOnly ? 25 * Rand(1, 4000) : Rand(1, 100000);
        return Chance(0.15) ? -v : v;
    }
    // A multiple of 500 from -2000 to 6000, zero included; callers pass it through Milli.
    std::int64_t Qty() { return 500 * Rand(-4, 12); }
    // Draws from the first five accounts only, so the chart must hold at least five.
    const TAccountDef& Account() { return m_c.accounts[static_cast<size_t>(Rand(0, 4))]; }
    // The level's folder object is returned only when the caller allows it, and then with a 2%
    // chance. Otherwise there is a 10% chance of 0, an empty level, and else a random object of
    // that level.
    int Object(int level, bool allowFolder)
    {
        if (allowFolder && Chance(0.02))
            return m_c.levelFolder[level];
        return Chance(0.1) ? 0 : m_c.objects[level][static_cast<size_t>(Rand(0, static_cast<int>(m_c.objects[level].size()) - 1))];
    }
    int Cng() { return Chance(0.5) ? 0 : m_c.cng[Rand(0, 1)]; }

    TStep Stage(int doc, int date, int isAuto, std::int64_t sum);
    void Both(const std::vector<TStep>& steps);
    std::string Compare();
    void Commit()
    {
        m_cur.Commit();
        m_ref.Commit();
    }

    TLedgerSession& m_cur;
    TLedgerSession& m_ref;
    const TChart& m_c;
    std::mt19937 m_rng;
    bool m_exactOnly;
    std::vector<int> m_docs;
};

// A random staged entry. Folders are allowed only on the first two debit levels, and only in 30%
// of entries. A braced list is evaluated left to right, so the random draws inside it run in a
// fixed order. Parameter positions 8, 9, 15, 16 and 17 hold QD1, QD2, QC1, QC2 and xSum; Step
// negates exactly these.
TStep TTwin::Stage(int doc, int date, int isAuto, std::int64_t sum)
{
    const TAccountDef& d = Account();
    const TAccountDef& c = Account();
    bool folder = Chance(0.3);
    return {"insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, OC2, OC3, CC, QC1, "
            "QC2, xSum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {Int(doc), Day(date), Int(isAuto), Int(d.id), Int(Object(0, folder)), Int(Object(1, folder)),
            Int(Object(2, false)), Int(Cng()), Milli(Qty()), Milli(Qty()), Int(c.id), Int(Object(0, false)),
            Int(Object(1, false)), Int(Object(2, false)), Int(Cng()), Milli(Qty()), Milli(Qty()), Cents(sum)}};
}

// Executes without comparing errors or contents; used only for setup rows that both databases must
// accept.
void TTwin::Both(const std::vector<TStep>& steps)
{
    for (const TStep& st : steps) {
        m_cur.Exec(st.sql, st.params);
        m_ref.Exec(st.sql, st.params);
    }
}

// Compares the error texts of each statement, with the location lines stripped. On the first
// refusal, the partly applied state must match on both sides before the rollback, and again after
// it. The rest of the batch is then skipped. A batch commits only if every statement succeeded and
// all tables agree. When the error texts differ, it returns at once and leaves both transactions
// open.
std::string TTwin::Run(const std::vector<TStep>& steps)
{
    for (const TStep& st : steps) {
        std::string cur = WithoutPlace(m_cur.Error(st.sql, st.params));
        std::string ref = WithoutPlace(m_ref.Error(st.sql, st.params));
        if (cur != ref)
            return "\"" + st.sql + "\" ended with \"" + cur + "\", the reference with \"" + ref + "\"";
        if (!cur.empty()) {
            if (std::string diff = Compare(); !diff.empty())
                return "after a refused statement: " + diff;
            m_cur.Rollback();
            m_ref.Rollback();
            ++refused;
            return Compare();
        }
    }
    if (std::string diff = Compare(); !diff.empty())
        return diff;
    Commit();
    ++committed;
    return {};
}

// Reports the first table whose rows differ, with both row counts and the first differing pair.
// When one list is a prefix of the other, only the counts are given. Returns "" when every query
// agrees.
std::string TTwin::Compare()
{
    for (size_t i = 0; i < std::size(kCompared); ++i) {
        std::vector<Row> a = m_cur.Rows(kCompared[i]);
        std::vector<Row> b = m_ref.Rows(kCompared[i]);
        if (a == b)
            continue;
        std::string where = std::string(kTableNames[i]) + " differs: " + std::to_string(a.size()) + " rows, reference " +
            std::to_string(b.size());
        for (size_t r = 0; r < std::min(a.size(), b.size()); ++r)
            if (a[r] != b[r])
                return where + "; first difference: " + Describe(a[r]) + "| reference " + Describe(b[r]);
        return where;
    }
    return {};
}

// Draws from ten outcomes. Branches 0 to 2 (30%) stage new entries; 3 reposts; 4 changes TRN
// directly; 5 writes a link entry; 6 posts under a lock; 7 changes a balance directly. Branch 8
// may add a snapshot date and then, like 9, cancels entries.
std::string TTwin::Step()
{
    int doc = Doc();
    std::vector<TStep> steps;
    switch (Rand(0, 9)) {
    case 0:
    case 1:
    case 2: {
        // A new document or more of one: several entries, some staged twice
        // or staged back out, on one or several dates.
        int date = Date();
        int count = Rand(1, 5);
        for (int i = 0; i < count; ++i) {
            // About 4% of staged entries carry a sum of 0, which exercises entries with quantities
            // only, or with nothing at all.
            TStep st = Stage(doc, Chance(0.3) ? Date() : date, Rand(0, 1), Chance(0.04) ? 0 : Amount());
            steps.push_back(st);
            // The identical staging row twice, so posting must add repeated staging rows of one
            // entry.
            if (Chance(0.1))
                steps.push_back(st);
            if (Chance(0.1)) {
                // The negated copy cancels one staging of the entry within the same document.
                for (size_t p : {8u, 9u, 15u, 16u, 17u})
                    st.params[p].value = -st.params[p].value;
                steps.push_back(st);
            }
        }
        steps.push_back({"execute procedure KSN$ApplyTRN ?", {Int(doc)}});
        break;
    }
    case 3: {
        // A document reposted: its automatic entries reversed and partly
        // staged again, some changed.
        steps.push_back({"execute procedure KSN$UndoTRN ?", {Int(doc)}});
        // Read from the current database only. The last batch left both databases equal, so these
        // rows stand for both. The rows are read before the queued KSN$UndoTRN runs.
        for (const Row& r : m_cur.Rows("select xDate, IsAuto, DR, OD1, OD2, OD3, CR, OC1, OC2, OC3, QD1, QD2, QC1, QC2, "
                                       "xSum from TRN where ObjID = ? and IsAuto = 1 order by 1, 3, 4, 5, 6, 7, 8, 9, 10",
                 {Int(doc)})) {
            if (Chance(0.3))
                continue;
            // r[14] is xSum; 60% of re-staged entries keep their former amount.
            std::int64_t sum = Chance(0.6) ? AsCents(r[14]) : Amount();
            steps.push_back({"insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, OD2, OD3, QD1, QD2, CR, OC1, OC2, "
                             "OC3, QC1, QC2, xSum) values (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {Int(doc), Day(Id(r[0])), Int(Id(r[2])), Int(Id(r[3])), Int(Id(r[4])), Int(Id(r[5])),
                    Milli(AsMilli(r[10])), Milli(AsMilli(r[11])), Int(Id(r[6])), Int(Id(r[7])), Int(Id(r[8])),
                    Int(Id(r[9])), Milli(AsMilli(r[12])), Milli(AsMilli(r[13])), Cents(sum)}});
        }
        if (Chance(0.5))
            steps.push_back(Stage(doc, Date(), 1, Amount()));
        steps.push_back({"execute procedure KSN$ApplyTRN ?", {Int(doc)}});
        break;
    }
    // These bypass staging. The update changes entries dated before a random day, the delete
    // removes entries after another random day.
    case 4:
        // Direct changes of posted entries go through the row triggers.
        if (Chance(0.5))
            steps.push_back({"update TRN set xSum = xSum + ?, QD1 = QD1 + 1 where ObjID = ? and xDate < ?",
                {Cents(Amount()), Int(doc), Day(Date())}});
        else
            steps.push_back({"delete from TRN where ObjID = ? and xDate > ?", {Int(doc), Day(Date())}});
        break;
    // Both sides use accounts[2] with the same level-1 object and quantity. This needs at least
    // four level-1 and three level-2 objects. IsAuto is 2 or 3, so the cancelling branch, which
    // reads IsAuto < 2, never stages these rows back out.
    case 5: {
        // A link entry within one account, straight into TRN.
        const TAccountDef& a = m_c.accounts[2];
        int o1 = m_c.objects[0][static_cast<size_t>(Rand(0, 3))];
        int o2 = m_c.objects[1][static_cast<size_t>(Rand(0, 2))];
        int o2b = m_c.objects[1][static_cast<size_t>(Rand(0, 2))];
        std::int64_t q = Qty();
        steps.push_back({"insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, QD1, CR, OC1, OC2, QC1, xSum) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {Int(doc), Day(Date()), Int(m_c.ledger), Int(Rand(2, 3)), Int(a.id), Int(o1), Int(o2), Milli(q), Int(a.id),
                Int(o1), Int(o2b), Milli(q), Cents(Amount())}});
        break;
    }
    // The lock is set and cleared within one batch. A commit leaves it cleared, and a refusal
    // rolls it back, so no later step sees it set.
    case 6:
        // Posting while the ledger is locked changes no balance.
        steps.push_back({"update KSN$REFLECTION set LOCK_ACCN = 1 where ID = ?", {Int(m_c.ledger)}});
        steps.push_back(Stage(doc, Date(), 0, Amount()));
        steps.push_back({"execute procedure KSN$ApplyTRN ?", {Int(doc)}});
        steps.push_back({"update KSN$REFLECTION set LOCK_ACCN = 0 where ID = ?", {Int(m_c.ledger)}});
        break;
    // Changes a balance through the procedure rather than through an entry.
    case 7: {
        const TAccountDef& a = Account();
        steps.push_back({"execute procedure KSN$ChangeBalance ?, ?, ?, ?, ?, ?, ?, ?",
            {Int(a.id), Int(Object(0, false)), Int(Object(1, false)), Int(Object(2, false)), Int(Cng()), Milli(Qty()),
                Milli(Qty()), Cents(Amount())}});
        break;
    }
    case 8:
        // The count is checked on the current database only, since both agree. Skipping an
        // existing day avoids a duplicate snapshot date.
        if (Chance(0.3)) {
            int day = Date();
            if (m_cur.Value("select count(*) from DateRange where xDate = ? and RID = ?", {Day(day), Int(m_c.ledger)}) == 0)
                steps.push_back({"insert into DateRange (xDate, RID) values (?, ?)", {Day(day), Int(m_c.ledger)}});
        }
        // The new snapshot date is queued ahead of the cancellation, so the apply below already
        // sees it.
        [[fallthrough]];
    // About 70% of the document's entries with IsAuto below 2 are staged with negated quantities
    // (r[12] to r[15]) and sum (r[16]). The other fields are copied unchanged.
    default:
        // The document cancelled entry by entry through staging.
        for (const Row& r : m_cur.Rows("select xDate, IsAuto, DR, OD1, OD2, OD3, CD, CR, OC1, OC2, OC3, CC, QD1, QD2, "
                                       "QC1, QC2, xSum from TRN where ObjID = ? and IsAuto < 2 order by 1, 3, 4, 5, 6",
                 {Int(doc)}))
            if (Chance(0.7))
                steps.push_back({"insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, "
                                 "OC2, OC3, CC, QC1, QC2, xSum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?)",
                    {Int(doc), Day(Id(r[0])), Int(Id(r[1])), Int(Id(r[2])), Int(Id(r[3])), Int(Id(r[4])),
                        Int(Id(r[5])), Int(Id(r[6])), Milli(-AsMilli(r[12])), Milli(-AsMilli(r[13])), Int(Id(r[7])),
                        Int(Id(r[8])), Int(Id(r[9])), Int(Id(r[10])), Int(Id(r[11])), Milli(-AsMilli(r[14])),
                        Milli(-AsMilli(r[15])), Cents(-AsCents(r[16]))}});
        steps.push_back({"execute procedure KSN$ApplyTRN ?", {Int(doc)}});
        break;
    }
    return Run(steps);
}

// Each session builds its own chart, and the ids must agree because every step binds one set of
// ids to both. The seed differs by dialect. Only dialect 1 draws amounts restricted to quarters.
TEST_P(PostingReferenceTest, CurrentAndFormerPostingLeaveTheSameRows)
{
    TLedgerSession current(Db());
    TLedgerSession reference(*m_ref);
    TChart chart = BuildChart(current);
    TChart refChart = BuildChart(reference);
    ASSERT_EQ(chart.ledger, refChart.ledger);
    ASSERT_EQ(chart.accounts.back().id, refChart.accounts.back().id);

    TTwin twin(current, reference, chart, 20261214u + static_cast<unsigned>(GetParam()), GetParam() == 1);
    for (int step = 1; step <= kSteps; ++step)
        ASSERT_EQ(twin.Step(), "") << "step " << step;
    // Requires that most batches commit and that at least one is refused, so the refusal path is
    // exercised.
    EXPECT_GT(twin.committed, kSteps / 2);
    EXPECT_GT(twin.refused, 0);
}

// Documents at the edges of netting: entries that cancel on a row that has
// no snapshot row yet or has one, a side of amount 0, several dates.
TEST_P(PostingReferenceTest, DocumentsThatCancelOrCarryNoAmountLeaveTheSameRows)
{
    TLedgerSession current(Db());
    TLedgerSession reference(*m_ref);
    TChart chart = BuildChart(current);
    BuildChart(reference);
    // Seed 1 and exact amounts. The constructor's documents and snapshot dates are shared by all
    // the cases below.
    TTwin twin(current, reference, chart, 1u, true);
    const TAccountDef& a1 = chart.accounts[1];
    const TAccountDef& a2 = chart.accounts[2];
    const TAccountDef& a3 = chart.accounts[3];
    const int* g = chart.objects[0].data();
    const int* s = chart.objects[1].data();
    const int* l = chart.objects[2].data();
    // Pads missing object levels with 0 and writes quantity q on both QD1 and QC1. The entry is
    // always automatic (IsAuto 1).
    auto stage = [](int doc, int day, const TAccountDef& d, std::vector<int> od, const TAccountDef& c,
                     std::vector<int> oc, std::int64_t q, std::int64_t sum) {
        od.resize(3);
        oc.resize(3);
        return TStep{"insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, OD2, OD3, QD1, CR, OC1, OC2, OC3, QC1, xSum) "
                     "values (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {Int(doc), Day(day), Int(d.id), Int(od[0]), Int(od[1]), Int(od[2]), Milli(q), Int(c.id), Int(oc[0]),
                Int(oc[1]), Int(oc[2]), Milli(q), Cents(sum)}};
    };
    auto apply = [](int doc) { return TStep{"execute procedure KSN$ApplyTRN ?", {Int(doc)}}; };
    // jan lies before every snapshot date the constructor adds; mar lies between the first two.
    const int jan = DayOf(2026, 1, 10), mar = DayOf(2026, 3, 10);
    struct TCase
    {
        const char* name;
        std::vector<TStep> steps;
    };
    // The cases run in order and each commits, so later ones build on earlier ones. For example,
    // "the path brought to 0" negates the Doc(2) entry that "on a path that has snapshot rows"
    // posted.
    const TCase cases[] = {
        {"within one account and path, before any snapshot row",
            {stage(twin.Doc(0), jan, a1, {g[0]}, a1, {g[0]}, 1000, 500), apply(twin.Doc(0))}},
        {"in and out of one path of another account",
            {stage(twin.Doc(1), jan, a3, {g[1], s[0], l[0]}, a1, {g[2]}, 2000, 700),
                stage(twin.Doc(1), jan, a1, {g[2]}, a3, {g[1], s[0], l[0]}, 2000, 700), apply(twin.Doc(1))}},
        {"on a path that has snapshot rows",
            {stage(twin.Doc(2), jan, a3, {g[1], s[0], l[0]}, a1, {g[2]}, 1000, 300), apply(twin.Doc(2)),
                stage(twin.Doc(3), mar, a1, {g[2]}, a3, {g[1], s[0], l[0]}, 1000, 300),
                stage(twin.Doc(3), jan, a3, {g[1], s[0], l[0]}, a1, {g[3]}, 1000, 300), apply(twin.Doc(3))}},
        {"the path brought to 0 at every later snapshot",
            {stage(twin.Doc(2), jan, a3, {g[1], s[0], l[0]}, a1, {g[2]}, -1000, -300), apply(twin.Doc(2))}},
        {"a side of amount 0 with quantities",
            {stage(twin.Doc(4), jan, a2, {g[0], s[1]}, chart.accounts[4], {g[1]}, 3000, 0), apply(twin.Doc(4))}},
        {"the amount of 0 reached by a correction",
            {stage(twin.Doc(5), jan, a2, {g[3], s[2]}, a1, {g[1]}, 1000, 900), apply(twin.Doc(5)),
                stage(twin.Doc(5), jan, a2, {g[3], s[2]}, a1, {g[1]}, 500, -900), apply(twin.Doc(5))}},
        {"the same entry staged in and out",
            {stage(twin.Doc(6), mar, a1, {g[0]}, a3, {g[0], s[0], l[1]}, 1000, 100),
                stage(twin.Doc(6), mar, a1, {g[0]}, a3, {g[0], s[0], l[1]}, -1000, -100), apply(twin.Doc(6))}},
        {"after the last snapshot",
            {stage(twin.Doc(7), DayOf(2026, 6, 20), a1, {g[0]}, a3, {g[0], s[0], l[1]}, 1000, 100),
                apply(twin.Doc(7))}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(twin.Run(c.steps), "");
    }
    // These documents are all valid, so no case may end in a rollback.
    EXPECT_EQ(twin.refused, 0);
}

// The netted merge runs with its own rights: a user of the application role
// holds none on turnovers and snapshots, and a refusal would only send every
// document down the row by row merge, unseen but slow.
TEST_P(PostingReferenceTest, ApplicationRoleMergesWithTheProcedureRights)
{
    TChart c;
    {
        // The owner session is scoped so it closes before the clerk connects.
        TLedgerSession owner(Db());
        c = BuildChart(owner);
        owner.Exec("insert into DateRange (xDate, RID) values ('2026-06-01', ?)", {Int(c.ledger)});
        owner.Commit();
    }
    ExecSQL("grant OVM_PUBLIC to CLERK");
    // Only to call it directly here; the role reaches it through KSN$ApplyTRNX.
    ExecSQL("grant execute on procedure KSN$MERGE_TRN to CLERK");
    std::unique_ptr<platform::db::TIBDatabase> clerkDb = Connect("CLERK", "OVM_PUBLIC");
    TLedgerSession s(*clerkDb);
    int doc = s.NewObject(c.docFolder, false);
    s.Exec("insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, OD2, OD3, CR, OC1, xSum) values (?, ?, 1, ?, ?, ?, ?, ?, "
           "?, 250)",
        {Int(doc), Day(DayOf(2026, 1, 15)), Int(c.accounts[3].id), Int(c.objects[0][0]), Int(c.objects[1][0]),
            Int(c.objects[2][0]), Int(c.accounts[1].id), Int(c.objects[0][1])});
    // The staged entry has three debit levels on accounts[3] and one credit level on accounts[1].
    EXPECT_EQ(s.Error("execute procedure KSN$MERGE_TRN ?", {Int(doc)}), "");
    // Six Detail rows on the snapshot date. Without balance-level limits, the reference
    // ApplyBalance writes one account row plus one row per filled level: four on the debit side
    // and two on the credit side.
    EXPECT_EQ(s.Value("select count(*) from Detail where xDate = '2026-06-01'"), 6);
}

// Dialect 3 and dialect 1; in dialect 1 amounts stay quarters, as TTwin's constructor flag
// requires.
INSTANTIATE_TEST_SUITE_P(Dialects, PostingReferenceTest, ::testing::Values(3, 1), DialectName);

} // namespace
} // namespace orv::schema::test
