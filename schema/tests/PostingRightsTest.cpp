// Users in the application role post entries, set opening balances and
// create ledgers through the schema's procedures and triggers, but cannot
// write balances, turnovers or snapshot dates themselves.

#include "schema/tests/LedgerTest.h"

#include <gtest/gtest.h>

namespace orv::schema::test {
namespace {

// Reuses the ledger fixture unchanged, parameterised by dialect.
class PostingRightsTest : public LedgerDialectTest
{
};

TEST_P(PostingRightsTest, ApplicationRolePostsThroughTheSchemaButCannotWriteBalances)
{
    TChart c;
    {
        TLedgerSession owner(Db());
        c = BuildChart(owner);
    }
    ExecSQL("grant OVM_PUBLIC to CLERK");
    std::unique_ptr<platform::db::TIBDatabase> clerkDb = Connect("CLERK", "OVM_PUBLIC");
    TLedgerSession s(*clerkDb);
    // a1 takes the debit and a0 the credit in the entry below.
    const int a1 = c.accounts[1].id, a0 = c.accounts[0].id, jan = DayOf(2026, 1, 15);

    int doc = s.NewObject(c.docFolder, false);
    // The xSum of 250 reads back as 25000 cents, and the ChangeBalance amount of 100 as 10000.
    s.Exec("insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, CR, xSum) values (?, ?, 0, ?, ?, ?, 250)",
        {Int(doc), Day(jan), Int(a1), Int(c.objects[0][0]), Int(a0)});
    s.Exec("execute procedure KSN$ApplyTRN ?", {Int(doc)});
    s.Exec("execute procedure KSN$ChangeBalance ?, ?, 0, 0, 0, 0, 0, 100", {Int(a1), Int(c.objects[0][1])});
    s.Commit();
    // Obj1 = 0 selects the account-level turnover row, which the clerk can read but not write.
    EXPECT_EQ(AsCents(s.Value("select Debit from TRO where ACCN = ? and Obj1 = 0", {Int(a1)})), 25000);
    EXPECT_EQ(AsCents(s.Value("select xSum from Detail where ACCN = ? and Obj1 = 0", {Int(a1)})), 10000);
    s.Exec("update TRN set xSum = 300 where ObjID = ?", {Int(doc)});
    // Direct update and delete on TRN are allowed. Their row triggers must leave no turnover row
    // at all, on either account.
    s.Exec("delete from TRN where ObjID = ?", {Int(doc)});
    s.Commit();
    EXPECT_EQ(s.Value("select count(*) from TRO"), 0);

    // A new ledger brings its first snapshot date through its trigger.
    int ledgerObj = s.NewObject(0, false);
    // The clerk creates a ledger through the view; its trigger adds the first DateRange row.
    s.Exec("insert into vl_reflection (ID, GID, TITLE, CURRENCY, NAME, LANGID) values (?, 0, 'Second', ?, 'L2', 0)",
        {Int(ledgerObj), Int(c.currency)});
    s.Commit();
    EXPECT_EQ(s.Value("select count(*) from DateRange where RID = ?", {Int(ledgerObj)}), 1);
    EXPECT_EQ(s.Text("select NAME from vl_reflection where ID = ? and LANGID = 0", {Int(ledgerObj)}), "L2");

    // Matched as a substring of the error text, so the rest of the server message may vary.
    const std::string denied = "no permission";
    // Each is a direct write to balances, turnovers, snapshot dates or accounts, or a call to a
    // low-level procedure the triggers use. All must be refused for the role, even though the same
    // changes succeed above when made through entries.
    const std::string writes[] = {
        "insert into Detail (xDate, ACCN, RID, Obj1, CNG, Obj2, Obj3, xSum) values ('1900-01-01', " +
            std::to_string(a1) + ", " + std::to_string(c.ledger) + ", 0, 0, 0, 0, 5)",
        "update Detail set xSum = 0",
        "delete from Detail",
        "insert into TRO (xDate, ACCN, Obj1, CNG, Obj2, Obj3, Debit) values ('2026-01-01', " + std::to_string(a1) +
            ", 0, 0, 0, 0, 5)",
        "update TRO set Debit = 0",
        "insert into DateRange (xDate, RID) values ('2026-02-01', " + std::to_string(c.ledger) + ")",
        "execute procedure KSN$UPDATE_DETAIL '2026-01-01', " + std::to_string(a1) + ", 1, 0, 0, 0, 0, 0, 0, 0",
        "execute procedure KSN$UPDATE_TRO 0, '2026-01-01', " + std::to_string(a1) + ", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0",
        "execute procedure KSN$ApplyBalance 1, 0, '2026-01-01', " + std::to_string(a1) + ", " +
            std::to_string(c.ledger) + ", 0, 0, 0, 0, 0, 0, 1",
        "update ACCOUNT set Flags = 0",
    };
    for (const std::string& sql : writes) {
        SCOPED_TRACE(sql);
        // TryExec returns the error text. find returning npos would mean the write passed or
        // failed for another reason.
        EXPECT_NE(TryExec(*clerkDb, sql).find(denied), std::string::npos);
    }
}

TEST_P(PostingRightsTest, AdministrationRoleCreatesAccounts)
{
    TChart c;
    {
        TLedgerSession owner(Db());
        c = BuildChart(owner);
    }
    // Both grants are made before either user connects.
    ExecSQL("grant OVM_ADMIN to BOSS");
    ExecSQL("grant OVM_PUBLIC to CLERK");
    const int none[3] = {0, 0, 0};
    {
        std::unique_ptr<platform::db::TIBDatabase> bossDb = Connect("BOSS", "OVM_ADMIN");
        TLedgerSession s(*bossDb);
        int acc = NewAccount(s, c.ledger, c.accFolder, "B1", none, 0, -1);
        s.Commit();
        // FG = 1 marks the new account's object row. That shows the whole creation path ran under
        // the administration role.
        EXPECT_EQ(s.Value("select count(*) from KSN$OBJ where ID = ? and FG = 1", {Int(acc)}), 1);
    }
    std::unique_ptr<platform::db::TIBDatabase> clerkDb = Connect("CLERK", "OVM_PUBLIC");
    TLedgerSession s(*clerkDb);
    // NewAccount reports a refusal by throwing; returning normally fails the test.
    try {
        NewAccount(s, c.ledger, c.accFolder, "B2", none, 0, -1);
        ADD_FAILURE() << "an application-role user created an account";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("no permission"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Dialects, PostingRightsTest, ::testing::Values(3, 1),
    DialectName);

} // namespace
} // namespace orv::schema::test
