/*
 * Tests the object triggers that reach into the ledger. The first test deletes a document and
 * expects its postings, turnover and flags to go with it, and a deleted-record row to keep its
 * title. The second inserts a replicated database and expects the entries staged under its id to
 * be posted. The third checks that the posting-rule table stamps its user and date fields on
 * update. Each test commits its setup before reading back through separate queries.
 */
#include "schema/testing/SchemaFixture.h"
#include "schema/tests/LedgerTest.h"

namespace orv::schema::test {
namespace {

// Object triggers that reach into the ledger: postings go with their
// document, a replicated database posts its staged entries.
class ObjectLedgerTest : public SchemaTest
{
protected:
    // Stages one row in KSN$TRN for the day 2026-01-15 with IsAuto 0. It debits the first chart
    // account and credits the second, sets the level-1 credit object to the first level-1 object,
    // and passes the amount in cents.
    void Stage(TLedgerSession& s, const TChart& c, int doc, std::int64_t cents)
    {
        s.Exec("insert into KSN$TRN (ObjID, xDate, RID, IsAuto, DR, CR, OC1, xSum) values (?, ?, ?, 0, ?, ?, ?, ?)",
            {Int(doc), Day(DayOf(2026, 1, 15)), Int(c.ledger), Int(c.accounts[0].id), Int(c.accounts[1].id),
                Int(c.objects[0][0]), Cents(cents)});
    }
    // Net debit minus credit from TRO over the account's rows with all three object columns 0.
    // coalesce turns an account with no rows into 0 instead of null, so a fully removed turnover
    // reads 0.
    double Turnover(TLedgerSession& s, int account)
    {
        return s.Value("select coalesce(sum(Debit), 0) - coalesce(sum(Credit), 0) from TRO where ACCN = ? "
                       "and Obj1 = 0 and Obj2 = 0 and Obj3 = 0",
            {Int(account)});
    }
};

TEST_F(ObjectLedgerTest, DeletingADocumentTakesItsPostingsAndFlags)
{
    TLedgerSession s(Db());
    const TChart c = BuildChart(s);
    const int doc = s.NewObject(c.docFolder, false, "Invoice");
    Stage(s, c, doc, 12345);
    // Posts the staged row; the count check below expects exactly one TRN row for the document.
    s.Exec("execute procedure KSN$ApplyTRN ?", {Int(doc)});
    s.Exec("insert into KSN$ObjFlag (ID, SYS_Flag, User_Flag) values (?, 1, 2)", {Int(doc)});
    s.Commit();
    ASSERT_EQ(1, IntValue("select count(*) from TRN where ObjID = " + std::to_string(doc)));
    // 12345 staged cents read back as 123.45 on the debit account.
    EXPECT_DOUBLE_EQ(123.45, Turnover(s, c.accounts[0].id));

    // The deletion alone must remove the postings, the flag row and the turnover, and must record
    // the title.
    s.Exec("delete from KSN$OBJ where ID = ?", {Int(doc)});
    s.Commit();
    EXPECT_EQ(0, IntValue("select count(*) from TRN where ObjID = " + std::to_string(doc)));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$ObjFlag where ID = " + std::to_string(doc)));
    EXPECT_DOUBLE_EQ(0, Turnover(s, c.accounts[0].id));
    EXPECT_EQ("Invoice", Value("select Title from KSN$ObjDeleted where ID = " + std::to_string(doc)));
}

TEST_F(ObjectLedgerTest, NewReplicatedDatabasePostsItsStagedEntries)
{
    TLedgerSession s(Db());
    const TChart c = BuildChart(s);
    // Looks up the object id registered under the name LINKDATABASE in the SYS group with GID 0.
    const int folder = IntValue("select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
                                "where g.GID = 0 and g.Name = 'SYS' and n.Name = 'LINKDATABASE'");
    // The id is drawn from gen_obj before any object exists, so entries can be staged under it
    // first.
    const int id = Id(s.Value("select gen_id(gen_obj, 1) from rdb$database"));
    Stage(s, c, id, 500);
    s.Exec("insert into KSN$RPL_DATABASE (ID, GID, Title, DBGUID) values (?, ?, 'Branch', '{X}')",
        {Int(id), Int(folder)});
    s.Commit();
    EXPECT_EQ(std::to_string(folder), Value("select GID from KSN$OBJ where ID = " + std::to_string(id)));
    EXPECT_EQ(1, IntValue("select count(*) from TRN where ObjID = " + std::to_string(id)));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$TRN"));
}

TEST_F(SchemaTest, PostingRulesStampTheirChanges)
{
    const int folder = IntValue("select max(ID) from KSN$GROUP");
    ExecSQL("insert into KSN$TABLE (TableName) values ('DOC')");
    ExecSQL("insert into KSN$TableRule (GID, TableName, NumRule, UsName, UsDate) values (" + std::to_string(folder)
        + ", 'DOC', 1, 'X', '2001-01-01')");
    // Changing only RuleValid must overwrite UsName with SYSDBA and UsDate with a date after 2020,
    // even though both were given on insert.
    ExecSQL("update KSN$TableRule set RuleValid = '1' where NumRule = 1");
    EXPECT_EQ("SYSDBA|1", Value("select UsName || '|' || iif(UsDate > '2020-01-01', 1, 0) from KSN$TableRule"));
    // Values set explicitly in the update are kept as given.
    ExecSQL("update KSN$TableRule set UsName = 'Y', UsDate = '2002-02-02'");
    EXPECT_EQ("Y|2002", Value("select UsName || '|' || extract(year from UsDate) from KSN$TableRule"));
    // Setting UsDate to null must keep the previous date.
    ExecSQL("update KSN$TableRule set UsDate = null");
    EXPECT_EQ("2002", Value("select extract(year from UsDate) from KSN$TableRule"));
}

} // namespace
} // namespace orv::schema::test
