// Creating, splitting, changing and deleting accounts case by case, as the
// administration role; level changes against a posting on another
// connection.

#include "accounting/AccountService.h"
#include "accounting/LedgerService.h"

#include "schema/tests/LedgerInvariants.h"
#include "schema/tests/LedgerTest.h"

#include "platform/base/Exception.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <gtest/gtest.h>

#include <functional>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;

// Each test gets a chart, an invoice document, a language id and a DateRange snapshot on 1 June
// for the ledger. TAccountService runs on its own connection as ADMINA with role OVM_ADMIN, while
// s reads and writes on the test's connection.
class AccountServiceTest : public LedgerDialectTest
{
protected:
    void SetUp() override
    {
        LedgerDialectTest::SetUp();
        s = std::make_unique<TLedgerSession>(Db());
        chart = BuildChart(*s);
        doc = s->NewObject(chart.docFolder, false, "Invoice");
        lang = Id(s->Value("select min(ID) from KSN$LANGUAGE"));
        // The 1 June snapshot gives each new account a second total row beside the 1900-01-01 one,
        // as the first test expects.
        s->Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(DayOf(2026, 6, 1)), Int(chart.ledger)});
        s->Commit();
        ExecSQL("grant OVM_ADMIN to ADMINA");
        admin = Connect("ADMINA", "OVM_ADMIN");
        accounts = std::make_unique<TAccountService>(*admin, lang);
    }
    void TearDown() override
    {
        // The service holds the admin connection by reference, so it goes first, then the
        // connection, then the session and the base teardown.
        accounts.reset();
        admin.reset();
        s.reset();
        LedgerDialectTest::TearDown();
    }
    // Commits before and after reading, so the snapshot sees the latest committed data and leaves
    // no transaction open in s.
    TState State()
    {
        s->Commit();
        TState state = ReadLedgerState(*s);
        s->Commit();
        return state;
    }
    // Returns the message of a platform Exception, or "(empty)" for an empty message so that it
    // differs from no error. Returns an empty string when the call does not throw.
    std::string Refusal(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const platform::base::Exception& e) {
            return e.Message().empty() ? "(empty)" : e.Message();
        }
        return {};
    }
    // A May entry of sum from account dr with level-1 object od1 to account cr with no levels; the
    // day defaults to the 10th.
    TEntry Entry(int dr, int od1, int cr, double sum, int day = 10)
    {
        TEntry e;
        e.doc = doc;
        e.date = DayOf(2026, 5, day);
        e.dr = {dr, {od1, 0, 0}, 0, 0, 0};
        e.cr = {cr, {0, 0, 0}, 0, 0, 0};
        e.sum = sum;
        return e;
    }
    // Commits on both sides so the rows reflect everything the service's connection committed.
    std::vector<Row> Rows(const std::string& sql, const std::vector<P>& params = {})
    {
        s->Commit();
        auto r = s->Rows(sql, params);
        s->Commit();
        return r;
    }
    int Acc(int i) const { return chart.accounts[static_cast<size_t>(i)].id; }

    std::unique_ptr<TLedgerSession> s;
    std::unique_ptr<platform::db::TIBDatabase> admin;
    std::unique_ptr<TAccountService> accounts;
    TChart chart;
    int doc = 0, lang = 0;
};

TEST_P(AccountServiceTest, NewAccountBesideOthersGetsItsRowTitleAndZeroTotals)
{
    TAccountChoice c;
    c.name = "B1";
    c.title = "Bank";
    c.gid[0] = chart.levelFolder[0];
    c.gid[1] = chart.levelFolder[1];
    c.required[0] = true;
    c.qty2 = true;
    // The expected row below holds Flags 2|8, derived from required[0] and qty2, and LevelFields
    // 0x21 as chosen. Beside other accounts, parent comes back unchanged.
    c.levelFields = 0x21;
    int parent = chart.accFolder;
    int id = accounts->Create(parent, chart.ledger, c);
    EXPECT_EQ(parent, chart.accFolder);
    s->Commit();
    EXPECT_EQ(s->Text("select NAME from ACCOUNT where ID = ?", {Int(id)}), "B1");
    EXPECT_EQ(Rows("select RID, GID, GID1, GID2, GID3, Flags, LevelFields from ACCOUNT where ID = ?", {Int(id)}),
        (std::vector<Row>{{double(chart.ledger), double(chart.accFolder), double(chart.levelFolder[0]),
            double(chart.levelFolder[1]), 0, double(2 | 8), double(0x21)}}));
    s->Commit();
    EXPECT_EQ(s->Text("select TITLE from KSN$TRANSLATE where ObjID = ? and LangID = ?", {Int(id), Int(lang)}), "Bank");
    // Two zero totals: the 1900-01-01 row and the 1 June snapshot.
    EXPECT_EQ(Rows("select xDate, xSum from Detail where ACCN = ? order by 1", {Int(id)}),
        (std::vector<Row>{{double(DayOf(1900, 1, 1)), 0}, {double(DayOf(2026, 6, 1)), 0}}));
}

// An opening balance is kept to the cent as typed: amounts such as 19.99 are
// a hair below their cents in binary and must round, not truncate.
TEST_P(AccountServiceTest, NewAccountOpensWithTheBalanceAsTyped)
{
    TLedgerService ledger(Db());
    const int none[3] = {0, 0, 0};
    int n = 0;
    // Values such as 19.99 sit just below their cents in binary. Each one, negatives too, is
    // created and read back through BalanceAfter at a date after every entry.
    for (const double typed : {19.99, 0.29, 1.15, 4.35, -19.99, -0.29, 1000.5}) {
        SCOPED_TRACE(::testing::Message() << "opening balance " << typed);
        TAccountChoice c;
        c.name = "N" + std::to_string(++n);
        c.title = "Opened";
        c.openingBalance = typed;
        int parent = chart.accFolder;
        const int id = accounts->Create(parent, chart.ledger, c);
        s->Commit();
        EXPECT_DOUBLE_EQ(ledger.BalanceAfter(id, none, 0, DayOf(2030, 1, 1)).sum, typed);
    }
}

// No current ledger (a fresh database has none) or one that is gone: a
// plain message that says how to get one, and nothing written.
TEST_P(AccountServiceTest, AccountWithoutALedgerIsRefusedWithAPlainMessage)
{
    TAccountChoice c;
    c.name = "B1";
    c.title = "Bank";
    const int before = std::stoi(s->Text("select count(*) from ACCOUNT"));
    // 0 for no current ledger, and chart.ledger + 100000 for a ledger id that has no row.
    for (const int ledger : {0, chart.ledger + 100000}) {
        SCOPED_TRACE(ledger);
        int parent = chart.accFolder;
        try {
            accounts->Create(parent, ledger, c);
            ADD_FAILURE() << "the account was made";
        } catch (const platform::base::Exception& e) {
            EXPECT_STREQ(NoLedgerMessage, e.what());
        }
    }
    s->Commit();
    // The account count is unchanged, so neither refusal wrote a row.
    EXPECT_EQ(std::to_string(before), s->Text("select count(*) from ACCOUNT"));
}

TEST_P(AccountServiceTest, FirstSubAccountSplitsALeafAccountKeepingItsEntries)
{
    // A0 has no levels and an entry of 40 in May.
    TLedgerService ledger(Db());
    ledger.SaveEntry(Entry(Acc(0), 0, Acc(1), 40));
    TStoredAccount before;
    ASSERT_TRUE(accounts->Load(Acc(0), before));
    const std::vector<Row> entries = Rows("select ObjID, DR, OD1, CR, OC1, xSum from TRN order by ObjID");
    const std::vector<Row> balances =
        Rows("select xDate, Obj1, Obj2, Obj3, xSum from Detail where ACCN = ? order by 1, 2", {Int(Acc(0))});

    TAccountChoice c;
    c.name = "A0-1";
    c.title = "Cash desk";
    c.qty1 = true;
    // node goes in as the account to split and comes back as the new folder's id, while Create
    // returns the original account id that now stands below it.
    int node = Acc(0);
    int made = accounts->Create(node, chart.ledger, c);

    // The account keeps its id below the new folder, with the name, title
    // and quantities chosen, and its entry and balances as they were.
    EXPECT_EQ(made, Acc(0));
    ASSERT_NE(node, Acc(0));
    TStoredAccount sub, folder;
    ASSERT_TRUE(accounts->Load(made, sub));
    ASSERT_TRUE(accounts->Load(node, folder));
    EXPECT_EQ(sub.parent, node);
    EXPECT_EQ(sub.name, "A0-1");
    EXPECT_EQ(sub.title, "Cash desk");
    EXPECT_EQ(sub.gid[0], 0);
    EXPECT_EQ(sub.flags, 1);
    EXPECT_EQ(folder.parent, before.parent);
    EXPECT_EQ(folder.name, before.name);
    EXPECT_EQ(folder.title, before.title);
    EXPECT_EQ(folder.gid[0], 0);
    // The folder takes the old name, title and parent with no flags and one sub-account; its
    // Detail rows are level-free totals, one per snapshot date.
    EXPECT_EQ(folder.flags, 0);
    EXPECT_EQ(folder.subAccounts, 1);
    EXPECT_EQ(Rows("select ObjID, DR, OD1, CR, OC1, xSum from TRN order by ObjID"), entries);
    EXPECT_EQ(Rows("select xDate, Obj1, Obj2, Obj3, xSum from Detail where ACCN = ? order by 1, 2", {Int(made)}),
              balances);
    EXPECT_EQ(Rows("select count(*) from Detail where ACCN = ? and Obj1 = 0", {Int(node)}), (std::vector<Row>{{2}}));
}

// An opening balance typed for the first sub-account comes on top of what
// the split account holds.
TEST_P(AccountServiceTest, FirstSubAccountTakesTheOpeningBalanceOnTopOfWhatItHolds)
{
    TLedgerService ledger(Db());
    ledger.SaveEntry(Entry(Acc(0), 0, Acc(1), 40));
    const int none[3] = {0, 0, 0};
    // held is A0's balance after the entry of 40; once split, the sub-account ends at held + 25.5.
    const double held = ledger.BalanceAfter(Acc(0), none, 0, DayOf(2030, 1, 1)).sum;
    TAccountChoice c;
    c.name = "A0-1";
    c.title = "Cash desk";
    c.openingBalance = 25.5;
    int node = Acc(0);
    const int made = accounts->Create(node, chart.ledger, c);
    ASSERT_EQ(made, Acc(0));
    EXPECT_DOUBLE_EQ(ledger.BalanceAfter(made, none, 0, DayOf(2030, 1, 1)).sum, held + 25.5);
}

// The account that becomes the first sub-account keeps its analytic levels:
// its entries' level objects, level balances and turnovers stay. A choice
// that would change a level is refused before anything is written.
TEST_P(AccountServiceTest, FirstSubAccountKeepsTheLevelsAndLevelDataOfTheAccount)
{
    // A1: level 1 optional, quantity 1; entries on two level-1 objects.
    TLedgerService ledger(Db());
    ledger.SaveEntry(Entry(Acc(1), chart.objects[0][0], Acc(0), 40));
    ledger.SaveEntry(Entry(Acc(1), chart.objects[0][1], Acc(0), 15, 12));
    TStoredAccount a1;
    ASSERT_TRUE(accounts->Load(Acc(1), a1));
    const std::string trnSql = "select ObjID, DR, OD1, OD2, CR, OC1, xSum from TRN order by ObjID, xSum";
    const std::string detailSql =
        "select xDate, Obj1, Obj2, Obj3, CNG, xSum, Qty1 from Detail where ACCN = ? order by 1, 2, 3";
    const std::string troSql =
        "select xDate, Obj1, Obj2, Obj3, Debit, Credit from TRO where ACCN = ? order by 1, 2, 3";
    const std::vector<Row> entries = Rows(trnSql);
    const std::vector<Row> balances = Rows(detailSql, {Int(Acc(1))});
    const std::vector<Row> turnovers = Rows(troSql, {Int(Acc(1))});
    // A precondition: without level balances, keeping them would prove nothing.
    ASSERT_GT(Rows("select count(*) from Detail where ACCN = ? and Obj1 <> 0", {Int(Acc(1))}).at(0).at(0), 0)
        << "the account has level balances to keep";

    TAccountChoice kept;
    kept.name = "A1-1";
    kept.title = "Goods in stock";
    kept.gid[0] = chart.levelFolder[0];
    kept.qty1 = true;
    kept.levelFields = a1.levelFields;

    struct Case
    {
        const char* name;
        std::function<void(TAccountChoice&)> change;
    };
    // Each change touches level 1 or 2, so the split is refused with the same message naming A1.
    const Case refused[] = {
        {"level 1 dropped", [](TAccountChoice& c) { c.gid[0] = 0; }},
        {"level 2 added", [&](TAccountChoice& c) { c.gid[1] = chart.levelFolder[1]; }},
        {"level 1 made required", [](TAccountChoice& c) { c.required[0] = true; }},
    };
    for (const Case& row : refused) {
        SCOPED_TRACE(row.name);
        TAccountChoice c = kept;
        row.change(c);
        // The state is taken before each refused call and compared after it, so a refusal must
        // write nothing; node and the count of accounts below A1 are checked too.
        const TState before = State();
        int node = Acc(1);
        EXPECT_EQ(Refusal([&] { accounts->Create(node, chart.ledger, c); }), SplitKeepsLevelsMessage("A1"));
        EXPECT_EQ(node, Acc(1));
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Rows("select count(*) from ACCOUNT where GID = ?", {Int(Acc(1))}), (std::vector<Row>{{0}}));
    }

    int node = Acc(1);
    // kept repeats A1's level folder, quantity and level fields, so the split goes through and the
    // entries, balances and turnovers read the same as before.
    ASSERT_EQ(accounts->Create(node, chart.ledger, kept), Acc(1));
    ASSERT_NE(node, Acc(1));
    TStoredAccount sub;
    ASSERT_TRUE(accounts->Load(Acc(1), sub));
    EXPECT_EQ(sub.parent, node);
    EXPECT_EQ(sub.name, "A1-1");
    EXPECT_EQ(sub.gid[0], chart.levelFolder[0]);
    EXPECT_EQ(sub.flags, a1.flags);
    EXPECT_EQ(Rows(trnSql), entries);
    EXPECT_EQ(Rows(detailSql, {Int(Acc(1))}), balances);
    EXPECT_EQ(Rows(troSql, {Int(Acc(1))}), turnovers);
    // No KSN$REFLECTION row keeps a LOCK_ACCN after the split.
    EXPECT_EQ(Rows("select count(*) from KSN$REFLECTION where LOCK_ACCN <> 0"), (std::vector<Row>{{0}}));
}

TEST_P(AccountServiceTest, OnlyChangedPropertiesAreWrittenAndLevelsNeedNoOpenPostings)
{
    TLedgerService ledger(Db());
    ledger.SaveEntry(Entry(Acc(0), 0, Acc(1), 40));
    TStoredAccount a0;
    ASSERT_TRUE(accounts->Load(Acc(0), a0));
    TAccountChoice c;
    c.name = a0.name;
    c.title = "Renamed";
    c.levelFields = a0.levelFields;
    const int none[3] = {0, 0, 0};

    // An open posting on another connection: a new title still saves (no
    // lock taken), a new level is refused and changes nothing.
    auto other = Connect("SYSDBA", "");
    // A write, concurrency, nowait transaction on another connection inserts a KSN$TRN row on A0,
    // applies it and stays open until the commit below.
    platform::db::TIBTransaction tr(other.get());
    tr.Params().Add("write");
    tr.Params().Add("concurrency");
    tr.Params().Add("nowait");
    tr.StartTransaction();
    platform::db::TIBSQL post(other.get(), &tr);
    post.SetSQL("insert into KSN$TRN (ObjID, xDate, IsAuto, DR, CR, xSum) values (" + std::to_string(doc) +
        ", '2026-05-20', 0, " + std::to_string(Acc(0)) + ", " + std::to_string(Acc(1)) + ", 5)");
    post.ExecQuery();
    post.SetSQL("execute procedure KSN$ApplyTRN " + std::to_string(doc));
    post.ExecQuery();
    post.Close();

    // Only the title differs from what is stored, so this save goes through while the posting is
    // open.
    accounts->Save(a0, c, none);
    ASSERT_TRUE(accounts->Load(Acc(0), a0));
    EXPECT_EQ(a0.title, "Renamed");

    TState before = State();
    TAccountChoice level = c;
    level.gid[0] = chart.levelFolder[0];
    const int target[3] = {chart.objects[0][0], 0, 0};
    // A level-1 folder with target path {o1, 0, 0} is refused while the other posting is open, and
    // the state stays as it was.
    EXPECT_NE(Refusal([&] { accounts->Save(a0, level, target); }), "");
    EXPECT_EQ(State(), before);
    tr.Commit();

    // Once the posting is in, the change goes through and moves it too.
    accounts->Save(a0, level, target);
    // Both of A0's debit postings, 5 from the other connection and 40, now stand on the target
    // object.
    EXPECT_EQ(Rows("select OD1, xSum from TRN where DR = ? order by 2", {Int(Acc(0))}),
        (std::vector<Row>{{double(chart.objects[0][0]), 5}, {double(chart.objects[0][0]), 40}}));
    EXPECT_EQ(Rows("select count(*) from KSN$REFLECTION where LOCK_ACCN <> 0"), (std::vector<Row>{{0}}));
}

TEST_P(AccountServiceTest, PostingWaitsOutARestructuringOnAnotherConnection)
{
    TLedgerService ledger(Db());
    ledger.SaveEntry(Entry(Acc(0), 0, Acc(1), 40));
    // The restructuring as the service runs it, held open.
    platform::db::TIBTransaction tr(admin.get());
    // The same parameters as the service's restructuring, with a protected write lock on TRN, held
    // open with nowait.
    for (const char* p : {"write", "concurrency", "nowait", "lock_write=TRN", "protected"})
        tr.Params().Add(p);
    tr.StartTransaction();
    platform::db::TIBSQL q(admin.get(), &tr);
    // Moves A0's level-free entries onto level-1 object objects[0][1] and gives A0 a level-1
    // folder, all inside the open transaction.
    q.SetSQL("execute procedure KSN$RESTRUCTURE_ACCOUNT " + std::to_string(Acc(0)) + ", 4, 0, 0, " +
        std::to_string(chart.objects[0][1]) + ", 0, 0");
    q.ExecQuery();
    q.SetSQL("update ACCOUNT set GID1 = " + std::to_string(chart.levelFolder[0]) + " where ID = " +
        std::to_string(Acc(0)));
    q.ExecQuery();
    q.Close();

    TState before = State();
    // The entry runs from A1 to A1 and does not touch A0, yet it is still refused while the
    // restructuring holds TRN, and nothing changes.
    TEntry during = Entry(Acc(1), chart.objects[0][0], Acc(1), 3);
    during.cr.obj[0] = chart.objects[0][1];
    EXPECT_NE(Refusal([&] { ledger.SaveEntry(during); }), "");
    EXPECT_EQ(State(), before);
    tr.Commit();

    TEntry after = Entry(Acc(0), chart.objects[0][2], Acc(1), 7);
    after.cr.obj[0] = chart.objects[0][0];
    // After the commit, a posting on A0 with a level-1 object goes through under the new
    // structure.
    ledger.SaveEntry(after);
    EXPECT_EQ(Rows("select OD1, xSum from TRN where DR = ? order by 2", {Int(Acc(0))}),
        (std::vector<Row>{{double(chart.objects[0][2]), 7}, {double(chart.objects[0][1]), 40}}));
    // 1 June snapshot: the level-free total is 47 (40 + 7), with one row for each object.
    EXPECT_EQ(Rows("select Obj1, xSum from Detail where ACCN = ? and xDate = ? order by 1",
                  {Int(Acc(0)), Day(DayOf(2026, 6, 1))}),
        (std::vector<Row>{{0, 47}, {double(chart.objects[0][1]), 40}, {double(chart.objects[0][2]), 7}}));
}

TEST_P(AccountServiceTest, DeletingReportsWhatItDid)
{
    TAccountChoice c;
    c.name = "X";
    int parent = chart.accFolder;
    int id = accounts->Create(parent, chart.ledger, c);
    int node = 0;
    // The accounts folder still has sub-accounts, X among them, so it is refused with that text.
    EXPECT_EQ(Refusal([&] { accounts->Delete(chart.accFolder, node); }), "Sub accounts Exists");
    EXPECT_TRUE(accounts->Delete(id, node));
    EXPECT_EQ(Rows("select count(*) from Detail where ACCN = ?", {Int(id)}), (std::vector<Row>{{0}}));
    // Gone meanwhile, or never an account: nothing deleted, and said so.
    EXPECT_FALSE(accounts->Delete(id, node));
    EXPECT_FALSE(accounts->Delete(doc, node));
    EXPECT_EQ(node, 0);
    // An account with entries stays.
    TLedgerService ledger(Db());
    ledger.SaveEntry(Entry(Acc(0), 0, Acc(1), 40));
    TState before = State();
    // A0 has an entry, so deleting it is refused and writes nothing.
    EXPECT_NE(Refusal([&] { accounts->Delete(Acc(0), node); }), "");
    EXPECT_EQ(State(), before);
}

TEST_P(AccountServiceTest, DeletingTheOnlySubAccountFoldsItBackIntoItsParentsPlace)
{
    TLedgerService ledger(Db());
    ledger.SaveEntry(Entry(Acc(0), 0, Acc(1), 40));
    // A0's title is set before the split, so the folder copy carries "Cash".
    s->Exec("execute procedure KSN$UPDATE_TRANSLATE ?, ?, 'Cash'", {Int(Acc(0)), Int(lang)});
    s->Commit();
    // The first sub-account splits A0: a folder copy takes its place.
    TAccountChoice c;
    c.name = "A0-1";
    c.title = "Cash desk";
    int folder = Acc(0);
    ASSERT_EQ(accounts->Create(folder, chart.ledger, c), Acc(0));
    ASSERT_NE(folder, Acc(0));
    const std::vector<Row> entries = Rows("select ObjID, DR, CR, xSum from TRN order by ObjID");
    const std::vector<Row> totals = Rows("select xDate, xSum from Detail where ACCN = ? order by 1", {Int(Acc(0))});

    // Deleting it undoes the split: the account stands where the folder
    // stood, under the folder's name and title, and keeps what it holds.
    int node = 0;
    // Deleting the only sub-account removes the folder row. The account returns under accFolder
    // with the folder's name and title, and its entries and totals are unchanged.
    ASSERT_TRUE(accounts->Delete(Acc(0), node));
    EXPECT_EQ(node, Acc(0)) << "the parent's node now stands for the account";
    EXPECT_EQ(Rows("select count(*) from ACCOUNT where ID = ?", {Int(folder)}), (std::vector<Row>{{0}}));
    EXPECT_EQ(Rows("select GID from ACCOUNT where ID = ?", {Int(Acc(0))}),
              (std::vector<Row>{{double(chart.accFolder)}}));
    s->Commit();
    EXPECT_EQ(s->Text("select NAME from ACCOUNT where ID = ?", {Int(Acc(0))}), "A0");
    EXPECT_EQ(s->Text("select TITLE from KSN$TRANSLATE where ObjID = ? and LangID = ?", {Int(Acc(0)), Int(lang)}),
              "Cash");
    EXPECT_EQ(Rows("select ObjID, DR, CR, xSum from TRN order by ObjID"), entries);
    EXPECT_EQ(Rows("select xDate, xSum from Detail where ACCN = ? order by 1", {Int(Acc(0))}), totals);

    // Below an account of another ledger the account is simply deleted.
    int parent = 0, foreign = 0;
    {
        const int none[3] = {0, 0, 0};
        const int other = NewLedger(*s, chart.currency, "Other ledger");
        // P belongs to this ledger and X1 to another ledger below P. Deleting X1 leaves P as it
        // is, and node stays 0.
        parent = NewAccount(*s, chart.ledger, chart.accFolder, "P", none, 0, -1);
        foreign = NewAccount(*s, other, parent, "X1", none, 0, -1);
        s->Commit();
    }
    node = 0;
    ASSERT_TRUE(accounts->Delete(foreign, node));
    EXPECT_EQ(node, 0);
    EXPECT_EQ(Rows("select count(*) from ACCOUNT where ID in (?, ?)", {Int(parent), Int(foreign)}),
              (std::vector<Row>{{1}}));
}

TEST_P(AccountServiceTest, MovingAnAccountKeepsEveryBalanceOnAnAccountWithoutSubAccounts)
{
    const int none[3] = {0, 0, 0};
    int p = 0, p1 = 0, q = 0, foreign = 0;
    {
        // P and Q made without their total rows, as older data has them.
        p = NewAccount(*s, chart.ledger, chart.accFolder, "P", none, 0, -1);
        p1 = NewAccount(*s, chart.ledger, p, "P1", none, 0, -1);
        q = NewAccount(*s, chart.ledger, chart.accFolder, "Q", none, 0, -1);
        NewAccount(*s, chart.ledger, q, "Q1", none, 0, -1);
        foreign = NewAccount(*s, NewLedger(*s, chart.currency, "Other ledger"), chart.accFolder, "X", none, 0, -1);
        s->Commit();
    }
    TLedgerService ledger(Db());
    ledger.SaveEntry(Entry(p1, 0, Acc(1), 40));
    ledger.SaveEntry(Entry(Acc(0), 0, Acc(1), 5));
    auto gid = [&](int id) { return Id(Rows("select GID from ACCOUNT where ID = ?", {Int(id)}).at(0).at(0)); };
    auto zeroTotals = [&](int id) {
        return Rows("select xDate, xSum from Detail where ACCN = ? and Obj1 = 0 and Obj2 = 0 and Obj3 = 0 "
                    "order by 1",
                    {Int(id)});
    };
    // One zero total at each snapshot date: 1900-01-01 and 1 June.
    const std::vector<Row> everyDate{{double(DayOf(1900, 1, 1)), 0}, {double(DayOf(2026, 6, 1)), 0}};

    // Beside other sub-accounts; the parent left without any becomes an
    // account of its own again, with a zero total at every snapshot date.
    ASSERT_TRUE(zeroTotals(p).empty());
    const std::vector<Row> entries = Rows("select ObjID, DR, CR, xSum from TRN order by DR");
    int target = q;
    // Q already has Q1, so P1 goes beside it and target stays Q. P is left with no sub-account and
    // gets zero totals at every snapshot date.
    accounts->Move(p1, target);
    EXPECT_EQ(target, q);
    EXPECT_EQ(gid(p1), q);
    EXPECT_EQ(zeroTotals(p), everyDate);
    EXPECT_EQ(Rows("select ObjID, DR, CR, xSum from TRN order by DR"), entries);

    // Onto an account without sub-accounts that holds nothing: it becomes
    // their parent as it is.
    target = p;
    // P holds no entry, so it takes P1 below it as it is, and target stays P.
    accounts->Move(p1, target);
    EXPECT_EQ(target, p);
    EXPECT_EQ(gid(p1), p);

    // Onto one that holds an entry: a copy takes its place as the folder,
    // and both stand below it.
    target = Acc(0);
    // A0 holds an entry of 5. target comes back as a new folder named A0 under accFolder, with A0
    // and P both below it, and the entries unchanged.
    accounts->Move(p, target);
    ASSERT_NE(target, Acc(0));
    EXPECT_EQ(gid(target), chart.accFolder);
    EXPECT_EQ(gid(Acc(0)), target);
    EXPECT_EQ(gid(p), target);
    s->Commit();
    EXPECT_EQ(s->Text("select NAME from ACCOUNT where ID = ?", {Int(target)}), "A0");
    EXPECT_EQ(Rows("select ObjID, DR, CR, xSum from TRN order by DR"), entries);
    EXPECT_EQ(Rows("select count(*) from KSN$REFLECTION where LOCK_ACCN <> 0"), (std::vector<Row>{{0}}));

    // Never below an account of another ledger.
    const TState before = State();
    // foreign is in another ledger, so the move is refused with that text, nothing is written and
    // Q stays under accFolder.
    target = foreign;
    EXPECT_EQ(Refusal([&] { accounts->Move(q, target); }),
              "An account moves only below an account of its own ledger.");
    EXPECT_EQ(State(), before);
    EXPECT_EQ(gid(q), chart.accFolder);
}

TEST_P(AccountServiceTest, AParentWithOneSubAccountIsNotDeleted)
{
    // A0 split by its first sub-account: the node above has exactly one child.
    TAccountChoice c;
    c.name = "A0-1";
    int parent = Acc(0);
    // The split returns A0's id as the sub-account and sets parent to the new folder above it.
    const int sub = accounts->Create(parent, chart.ledger, c);
    ASSERT_NE(parent, sub);
    TStoredAccount before;
    ASSERT_TRUE(accounts->Load(parent, before));
    ASSERT_EQ(before.subAccounts, 1);
    const TState state = State();

    int node = 0;
    // A folder with one sub-account is still refused, and both rows and the whole state stay as
    // they were.
    EXPECT_EQ(Refusal([&] { accounts->Delete(parent, node); }), "Sub accounts Exists");
    TStoredAccount after;
    ASSERT_TRUE(accounts->Load(parent, after));
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.subAccounts, 1);
    EXPECT_EQ(Rows("select count(*) from ACCOUNT where ID in (?, ?)", {Int(parent), Int(sub)}),
        (std::vector<Row>{{2}}));
    EXPECT_EQ(State(), state);
}

// A single instantiation, for the dialect value 3, named by DialectName.
INSTANTIATE_TEST_SUITE_P(Dialects, AccountServiceTest, ::testing::Values(3), DialectName);

} // namespace
} // namespace orv::accounting
