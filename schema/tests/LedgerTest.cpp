/*
 * Implements the shared ledger test support: a TMPDIR switch used around fixture setup, calendar
 * day numbers, the prepared-statement session and the chart builder. TLedgerSession starts one
 * write, concurrency, nowait transaction on first use and keeps one prepared statement per SQL
 * text, rebinding positional parameters on each call. Exec, Rows and Text all pass through
 * Prepared, so they share that transaction until Commit or Rollback. NewObject, NewLedger and
 * NewAccount build on Exec and Value, and BuildChart uses them in order (currency, ledger, folders
 * and objects, consignments, accounts, closed period) and then commits.
 */
#include "schema/tests/LedgerTest.h"

#include "platform/base/DateTime.h"
#include "platform/db/IBError.h"

#include <cmath>
#include <cstdlib>

#include <unistd.h>

using namespace orv::platform;

namespace orv::schema::test {

TMemoryTempFolders::TMemoryTempFolders()
{
    // Without a writable /dev/shm nothing changes, and m_set stays false, so the destructor does
    // nothing.
    if (access("/dev/shm", W_OK) != 0)
        return;
    const char* old = std::getenv("TMPDIR");
    // Records whether TMPDIR existed and its value, so the destructor can restore it or unset it.
    m_had = old != nullptr;
    m_saved = old ? old : "";
    setenv("TMPDIR", "/dev/shm", 1);
    m_set = true;
}

TMemoryTempFolders::~TMemoryTempFolders()
{
    if (!m_set)
        return;
    if (m_had)
        setenv("TMPDIR", m_saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

void LedgerDialectTest::SetUp()
{
    // The switch lives only through SchemaTest::SetUp, so TMPDIR points at /dev/shm while the
    // database is made and is restored afterwards.
    TMemoryTempFolders memory;
    SchemaTest::SetUp();
}

std::string DialectName(const ::testing::TestParamInfo<int>& info)
{
    return "Dialect" + std::to_string(info.param);
}

int DayOf(int year, int month, int day)
{
    // EncodeDate yields a floating day count. Rounding to the nearest integer, not truncating,
    // keeps a value just below a whole number from becoming the day before.
    return static_cast<int>(std::lround(base::EncodeDate(year, month, day)));
}

TLedgerSession::TLedgerSession(db::TIBDatabase& database) : m_db(database)
{
    // The transaction is not started here. Prepared starts it on the first statement and again
    // after each Commit or Rollback.
    m_tr = std::make_unique<db::TIBTransaction>(&m_db);
    m_tr->Params().Add("write");
    m_tr->Params().Add("concurrency");
    m_tr->Params().Add("nowait");
}

TLedgerSession::~TLedgerSession()
{
    // Statements built on m_tr are freed first. An open transaction is then rolled back, so
    // nothing is kept unless Commit was called.
    m_statements.clear();
    if (m_tr->InTransaction())
        m_tr->Rollback();
}

db::TIBSQL& TLedgerSession::Prepared(const std::string& sql, const std::vector<P>& params)
{
    if (!m_tr->InTransaction())
        m_tr->StartTransaction();
    // operator[] inserts an empty pointer for a new text, so each distinct SQL string is prepared
    // once and reused. Texts that differ only in spacing count as distinct.
    auto& q = m_statements[sql];
    if (!q) {
        q = std::make_unique<db::TIBSQL>(&m_db, m_tr.get());
        q->SetSQL(sql);
    }
    // Closes any cursor left open by an earlier use of the same statement before its parameters
    // are rebound.
    q->Close();
    // Parameters bind by position. Scaled passes value with a negative decimal scale, for example
    // Cents(1234) is 12.34 and Milli(2500) is 2.5.
    for (size_t i = 0; i < params.size(); ++i) {
        const P& p = params[i];
        db::TIBXSQLVAR& v = q->Params(static_cast<int>(i));
        switch (p.kind) {
        case P::Kind::Null: v.Clear(); break;
        case P::Kind::Int: v.SetAsInt64(p.value); break;
        case P::Kind::Scaled: v.SetAsScaled(p.value, p.scale); break;
        case P::Kind::Date: v.SetAsDateTime(p.real); break;
        case P::Kind::Str: v.SetAsString(p.text); break;
        }
    }
    return *q;
}

void TLedgerSession::Exec(const std::string& sql, const std::vector<P>& params)
{
    db::TIBSQL& q = Prepared(sql, params);
    q.ExecQuery();
    q.Close();
}

std::vector<Row> TLedgerSession::Rows(const std::string& sql, const std::vector<P>& params)
{
    db::TIBSQL& q = Prepared(sql, params);
    q.ExecQuery();
    std::vector<Row> rows;
    while (!q.Eof()) {
        Row row(static_cast<size_t>(q.FieldCount()));
        for (int i = 0; i < q.FieldCount(); ++i)
            row[static_cast<size_t>(i)] = q.Fields(i).AsDouble();
        rows.push_back(std::move(row));
        // A non-select statement such as execute procedure yields at most one row of outputs, so
        // the loop stops after it instead of calling Next.
        if (q.SQLType() != db::TIBSQLTypes::Select)
            break;
        q.Next();
    }
    q.Close();
    return rows;
}

double TLedgerSession::Value(const std::string& sql, const std::vector<P>& params)
{
    std::vector<Row> rows = Rows(sql, params);
    // An empty result and a zero-column row both read as 0.
    return rows.empty() || rows[0].empty() ? 0 : rows[0][0];
}

std::string TLedgerSession::Text(const std::string& sql, const std::vector<P>& params)
{
    db::TIBSQL& q = Prepared(sql, params);
    q.ExecQuery();
    // No row gives an empty string.
    std::string text = q.Eof() ? std::string() : q.Fields(0).AsString();
    q.Close();
    return text;
}

std::string TLedgerSession::Error(const std::string& sql, const std::vector<P>& params)
{
    try {
        Exec(sql, params);
    } catch (const db::EIBError& e) {
        return e.what();
    }
    return {};
}

int TLedgerSession::NewObject(int gid, bool folder, const std::string& title)
{
    // The id is drawn from gen_obj before the insert so the caller gets it back. LinkTo starts at
    // 0, and tests make shortcuts by updating it.
    int id = Id(Value("select gen_id(gen_obj, 1) from rdb$database"));
    Exec("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (?, ?, 0, ?)", {Int(id), Int(folder ? 1 : 0), Int(gid)});
    // An empty title skips KSN$UPDATE_TRANSLATE and leaves the object untitled.
    if (!title.empty())
        Exec("execute procedure KSN$UPDATE_TRANSLATE ?, 0, ?", {Int(id), Str(title)});
    return id;
}

void TLedgerSession::Commit()
{
    if (m_tr->InTransaction())
        m_tr->Commit();
}

void TLedgerSession::Rollback()
{
    if (m_tr->InTransaction())
        m_tr->Rollback();
}

int NewLedger(TLedgerSession& s, int currency, const std::string& title)
{
    int id = s.NewObject(0, false, title);
    s.Exec("insert into KSN$REFLECTION (ID, GID, Currency) values (?, 0, ?)", {Int(id), Int(currency)});
    return id;
}

int NewAccount(TLedgerSession& s, int ledger, int folder, const std::string& name, const int gids[3], int flags,
    int cngKind)
{
    // The account draws its id from gen_obj like objects, and tests read KSN$OBJ by that same id.
    int id = Id(s.Value("select gen_id(gen_obj, 1) from rdb$database"));
    s.Exec("insert into ACCOUNT (ID, Name, RID, GID, CNG, GID1, GID2, GID3, Flags, LevelFields) "
           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
        {Int(id), Str(name), Int(ledger), Int(folder), cngKind < 0 ? Null() : Int(cngKind), Int(gids[0]),
            Int(gids[1]), Int(gids[2]), Int(flags)});
    return id;
}

TChart BuildChart(TLedgerSession& s)
{
    TChart c;
    c.currency = s.NewObject(0, false, "Currency");
    s.Exec("insert into KSN$CURRENCY (ID, GID) values (?, 0)", {Int(c.currency)});
    c.ledger = NewLedger(s, c.currency, "Main ledger");
    c.docFolder = s.NewObject(0, true, "Documents");
    c.accFolder = s.NewObject(0, true, "Chart");
    c.closedFolder = s.NewObject(0, true, "Closed chart");
    const char* names[3] = {"Goods", "Stores", "Lots"};
    // Three level folders hold 4, 3 and 2 plain objects, for example objects[0] holds "Goods 0" to
    // "Goods 3".
    const int counts[3] = {4, 3, 2};
    for (int k = 0; k < 3; ++k) {
        c.levelFolder[k] = s.NewObject(0, true, names[k]);
        for (int i = 0; i < counts[k]; ++i)
            c.objects[k].push_back(s.NewObject(c.levelFolder[k], false, std::string(names[k]) + " " + std::to_string(i)));
    }

    s.Exec("insert into KSN$CNG_TYPE (ID, Name) values (null, 'lots')");
    // The insert gives a null ID and the lookup uses 'LOTS' in upper case, so it relies on the
    // schema assigning the ID and upper-casing the name.
    c.cngKind = Id(s.Value("select ID from KSN$CNG_TYPE where Name = 'LOTS'"));
    for (int& cng : c.cng) {
        cng = Id(s.Value("select gen_id(KSN$gen_CNG, 1) from rdb$database"));
        s.Exec("insert into CNG (ID, CNG_Type, Title) values (?, ?, 'lot')", {Int(cng), Int(c.cngKind)});
    }

    // gids give each account its level folders outer first: none, goods, goods and stores, or all
    // three.
    const int* f = c.levelFolder;
    const int none[3] = {0, 0, 0};
    const int l1[3] = {f[0], 0, 0};
    const int l2[3] = {f[0], f[1], 0};
    const int l3[3] = {f[0], f[1], f[2]};
    // Each TAccountDef repeats the arguments passed to NewAccount, so tests read levels, flags and
    // consignments without a query.
    c.accounts.push_back({NewAccount(s, c.ledger, c.accFolder, "A0", none, 0, -1), "A0", 0, 0, false});
    c.accounts.push_back(
        {NewAccount(s, c.ledger, c.accFolder, "A1", l1, AccQty1 | AccEmpty1, -1), "A1", 1, AccQty1 | AccEmpty1, false});
    c.accounts.push_back({NewAccount(s, c.ledger, c.accFolder, "A2", l2, AccQty1 | AccQty2 | AccEmpty2, c.cngKind), "A2",
        2, AccQty1 | AccQty2 | AccEmpty2, true});
    c.accounts.push_back({NewAccount(s, c.ledger, c.accFolder, "A3", l3, AccQty1, -1), "A3", 3, AccQty1, false});
    c.accounts.push_back({NewAccount(s, c.ledger, c.closedFolder, "A4", l1, 0, -1), "A4", 1, 0, false});

    // March 2026 is closed for the current user on the accounts of the
    // closed folder.
    c.closedInterval = 7001;
    s.Exec("insert into KSN$SRT$DATE (SRT$ID, SRT$CLASS, FROM_DATE, TO_DATE) values (?, 77, ?, ?)",
        {Int(c.closedInterval), Day(DayOf(2026, 3, 1)), Day(DayOf(2026, 4, 1))});
    s.Exec("update KSN$GROUP set SRT$CLASS = 77 where ID = ?", {Int(c.closedFolder)});
    s.Exec("insert into KSN$SRT (SRT$ID, OBJECT_TYPE, SRT$GROUP, KSN$USER, KSN$GRANTOR, KSN$PRIVILEGE) "
           "values (?, 2, 0, current_user, 0, 1)",
        {Int(c.closedInterval)});
    // Committed, so a test's Rollback returns to this chart.
    s.Commit();
    return c;
}

} // namespace orv::schema::test
