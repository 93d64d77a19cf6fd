/*
 * Exercises the SQL statement class against the fixture's database. Each test starts the fixture's
 * transaction, sets SQL text, binds parameters by name or by position, runs the statement and
 * reads fields back. SetUp gives every test a table T with one column of each server type, so most
 * tests insert into T and select the rows back. The tests cover parameter naming rules, statement
 * types reported before execution, conversion of values in both directions, server errors,
 * prepared statements that outlive their transaction, and copying field values into parameters.
 */
#include "platform/db/testing/DatabaseFixture.h"

#include "platform/base/DateTime.h"
#include "platform/db/IBError.h"

#include <cmath>

using namespace orv::platform;
using namespace orv::platform::db;
using db::test::DatabaseTest;

namespace {

// Fixture that adds table T on top of the base database fixture.
class StatementTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that the connection exists before T is created.
        DatabaseTest::SetUp();
        ExecSQL("create table T (ID integer not null primary key, NAME varchar(40), CODE char(4), "
                "SM smallint, BI bigint, AMOUNT numeric(18,2), QTY decimal(9,3), D double precision, "
                "F float, DT date, TM time, TS timestamp, MEMO blob sub_type text, DATA blob sub_type binary, "
                "FLAG boolean)");
    }
};

} // namespace

TEST_F(StatementTest, RepeatedNamedParameterIsOneParameter)
{
    Tr().StartTransaction();
    TIBSQL q(&Db(), &Tr());
    // :id, :Id and :ID differ only in case, and the test expects a single parameter, so one
    // SetAsInteger(21) fills ID, SM and the expression ID * 2 = 42.
    q.SetSQL("insert into T (ID, SM, BI) values (:id, :Id, :ID * 2)");
    ASSERT_EQ(q.ParamCount(), 1);
    q.ParamByName("iD").SetAsInteger(21);
    q.ExecQuery();
    EXPECT_EQ(q.RowsAffected(), 1);

    // The same rule holds in a where clause: :x and :X are one parameter, so the query finds row
    // 21.
    q.SetSQL("select ID, SM, BI from T where ID = :x and SM = :X");
    q.ParamByName("x").SetAsInteger(21);
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("sm").AsInteger(), 21);
    EXPECT_EQ(q.FieldByName("BI").AsInt64(), 42);
    // Only one row exists, so Next returns false and leaves Eof set.
    EXPECT_FALSE(q.Next());
    EXPECT_TRUE(q.Eof());
}

TEST_F(StatementTest, ReportsStatementTypes)
{
    Tr().StartTransaction();
    // Each SQL text is paired with the type it must report right after SetSQL; both table and
    // generator creation count as DDL, and an execute block counts as a procedure call.
    const struct
    {
        const char* sql;
        TIBSQLTypes type;
    } cases[] = {
        {"select ID from T", TIBSQLTypes::Select},
        {"select ID from T for update", TIBSQLTypes::SelectForUpdate},
        {"insert into T (ID) values (1)", TIBSQLTypes::Insert},
        {"update T set NAME = 'x'", TIBSQLTypes::Update},
        {"delete from T", TIBSQLTypes::Delete},
        {"create table U (A integer)", TIBSQLTypes::DDL},
        {"create generator G1", TIBSQLTypes::DDL},
        {"execute block as begin end", TIBSQLTypes::ExecProcedure},
    };
    TIBSQL q(&Db(), &Tr());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        q.SetSQL(c.sql);
        // SQLType is read without ExecQuery, so none of these statements is executed, including
        // the create table.
        EXPECT_EQ(q.SQLType(), c.type);
    }
}

TEST_F(StatementTest, EachColumnTypeRoundTrips)
{
    // "Привет, мир" in WIN1251.
    const std::string cyrillic = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";
    // The blob holds more than 65535 bytes. Because 7 and 256 share no factor, every byte value
    // including zero appears, so the round trip shows that no byte is treated as a terminator.
    std::string binary;
    for (int i = 0; i < 70000; ++i)
        binary += static_cast<char>(i * 7 % 256);
    // A leap day and a time with 250 ms test both the date arithmetic and the sub-second
    // precision.
    const base::TDateTime day = base::EncodeDate(2024, 2, 29);
    const base::TDateTime time = base::EncodeTime(13, 45, 30, 250);

    Tr().StartTransaction();
    TIBSQL ins(&Db(), &Tr());
    ins.SetSQL("insert into T (ID, NAME, CODE, SM, BI, AMOUNT, QTY, D, F, DT, TM, TS, MEMO, DATA, FLAG) values "
               "(:ID, :NAME, :CODE, :SM, :BI, :AMOUNT, :QTY, :D, :F, :DT, :TM, :TS, :MEMO, :DATA, :FLAG)");
    ins.ParamByName("ID").SetAsInteger(1);
    ins.ParamByName("NAME").SetAsString(cyrillic);
    // Two characters go into char(4); the server pads fixed-width text, and the read expects two
    // trailing spaces back.
    ins.ParamByName("CODE").SetAsString("\xC0\xC1");
    ins.ParamByName("SM").SetAsInteger(-32768);
    // 2^53 + 1 cannot be held exactly in a double, so any path that passes a bigint through
    // floating point would change it.
    ins.ParamByName("BI").SetAsInt64(9007199254740993LL);
    // The raw integer at scale -2 stands for -1234567890123456.78, all 18 digits that
    // numeric(18,2) can hold.
    ins.ParamByName("AMOUNT").SetAsScaled(-123456789012345678LL, -2);
    ins.ParamByName("QTY").SetAsDouble(1.5);
    // 0.1 has no exact binary form; double precision must return the same bits, and the check uses
    // exact equality rather than a tolerance.
    ins.ParamByName("D").SetAsDouble(0.1);
    // 2.5 is exact in single precision, so reading the float column as a double still compares
    // exactly.
    ins.ParamByName("F").SetAsDouble(2.5);
    // The same day-plus-time value goes into all three columns; the reads expect DT to keep only
    // the day and TM only the time of day.
    ins.ParamByName("DT").SetAsDateTime(day + time);
    ins.ParamByName("TM").SetAsDateTime(day + time);
    ins.ParamByName("TS").SetAsDateTime(day + time);
    // The CR LF pair inside the text blob must come back unchanged.
    ins.ParamByName("MEMO").SetAsString(cyrillic + "\r\n" + cyrillic);
    ins.ParamByName("DATA").SetAsBlob(binary);
    ins.ParamByName("FLAG").SetAsBoolean(true);
    ins.ExecQuery();

    ins.ParamByName("ID").SetAsInteger(2);
    // Row 2 reuses the same insert; clearing every parameter after ID (index 0) sends null for all
    // other columns.
    for (int i = 1; i < ins.ParamCount(); ++i)
        ins.Params(i).Clear();
    ins.ExecQuery();
    Tr().Commit();

    Tr().StartTransaction();
    TIBSQL q(&Db(), &Tr());
    // Ordering by ID puts the fully filled row first and the null row second.
    q.SetSQL("select * from T order by ID");
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NAME").AsString(), cyrillic);
    // Field metadata reports the source table and the column name.
    EXPECT_EQ(q.FieldByName("NAME").RelationName(), "T");
    EXPECT_EQ(q.FieldByName("NAME").SQLName(), "NAME");
    EXPECT_EQ(q.FieldByName("CODE").AsString(), "\xC0\xC1  ");
    EXPECT_EQ(q.FieldByName("SM").AsInteger(), -32768);
    EXPECT_EQ(q.FieldByName("BI").AsInt64(), 9007199254740993LL);
    EXPECT_EQ(q.FieldByName("AMOUNT").Scale(), -2);
    EXPECT_EQ(q.FieldByName("AMOUNT").AsScaled(-2), -123456789012345678LL);
    // A scaled value prints with exactly -scale decimals: -123456789012345678 at scale -2 gives
    // -1234567890123456.78, and the decimal(9,3) value 1.5 prints as 1.500.
    EXPECT_EQ(q.FieldByName("AMOUNT").AsString(), "-1234567890123456.78");
    EXPECT_EQ(q.FieldByName("QTY").AsString(), "1.500");
    EXPECT_DOUBLE_EQ(q.FieldByName("QTY").AsDouble(), 1.5);
    EXPECT_EQ(q.FieldByName("D").AsDouble(), 0.1);
    EXPECT_EQ(q.FieldByName("F").AsDouble(), 2.5);
    EXPECT_EQ(q.FieldByName("DT").AsDateTime(), day);
    // A time column reads back as a fraction of a day with no date part; a tolerance allows for
    // the conversion between day fractions and the server's time units.
    EXPECT_NEAR(q.FieldByName("TM").AsDateTime(), time, 1e-9);
    EXPECT_NEAR(q.FieldByName("TS").AsDateTime(), day + time, 1e-9);
    // Timestamp text shows the milliseconds as three digits.
    EXPECT_EQ(q.FieldByName("TS").AsString(), "2024-02-29 13:45:30.250");
    EXPECT_EQ(q.FieldByName("MEMO").AsString(), cyrillic + "\r\n" + cyrillic);
    EXPECT_EQ(q.FieldByName("DATA").AsBlob(), binary);
    EXPECT_TRUE(q.FieldByName("FLAG").AsBoolean());

    ASSERT_TRUE(q.Next());
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
    // Starting at index 1 skips ID; every other column of row 2 is null and must read as empty
    // text and as zero.
    for (int i = 1; i < q.FieldCount(); ++i) {
        SCOPED_TRACE(q.Fields(i).Name());
        EXPECT_TRUE(q.Fields(i).IsNull());
        EXPECT_EQ(q.Fields(i).AsString(), "");
        EXPECT_EQ(q.Fields(i).AsInteger(), 0);
    }
    EXPECT_FALSE(q.Next());
}

TEST_F(StatementTest, ValuesConvertToTheColumnType)
{
    Tr().StartTransaction();
    TIBSQL q(&Db(), &Tr());
    // Every parameter gets a value of a type other than its column's, and the test expects each
    // one converted: text "7" to an integer, 12 to text, "10.25" to scaled 1025, 3.0 to bigint 3,
    // and ISO date text to a date.
    q.SetSQL("insert into T (ID, NAME, AMOUNT, BI, DT) values (:ID, :NAME, :AMOUNT, :BI, :DT)");
    q.ParamByName("ID").SetAsString("7");
    q.ParamByName("NAME").SetAsInteger(12);
    q.ParamByName("AMOUNT").SetAsString("10.25");
    q.ParamByName("BI").SetAsDouble(3.0);
    q.ParamByName("DT").SetAsString("2020-01-31");
    q.ExecQuery();
    // The inserted row is visible because the select runs in the same transaction.
    q.SetSQL("select NAME, AMOUNT, BI, DT from T where ID = 7");
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName("NAME").AsString(), "12");
    EXPECT_EQ(q.FieldByName("AMOUNT").AsScaled(-2), 1025);
    EXPECT_EQ(q.FieldByName("BI").AsInt64(), 3);
    EXPECT_EQ(q.FieldByName("DT").AsDateTime(), base::EncodeDate(2020, 1, 31));
}

TEST_F(StatementTest, TooLongTextIsAServerError)
{
    Tr().StartTransaction();
    TIBSQL q(&Db(), &Tr());
    // CODE is char(4) and five characters are bound; the test expects the server to reject the
    // value with an EIBError whose message mentions truncation.
    q.SetSQL("insert into T (ID, CODE) values (1, :CODE)");
    q.ParamByName("CODE").SetAsString("12345");
    try {
        q.ExecQuery();
        FAIL() << "no error";
    } catch (const EIBError& e) {
        EXPECT_NE(e.Message().find("truncation"), std::string::npos) << e.Message();
    }
}

TEST_F(StatementTest, ParamCheckOffSendsBodiesAsWritten)
{
    Tr().StartTransaction();
    TIBSQL q(&Db(), &Tr());
    // With parameter checking off, the :A inside the procedure body is not taken as a client
    // parameter, so the text goes to the server as written and the statement has no parameters.
    q.SetParamCheck(false);
    q.SetSQL("create procedure P_DOUBLE (A integer) returns (B integer) as begin B = :A * 2; suspend; end");
    EXPECT_EQ(q.ParamCount(), 0);
    EXPECT_EQ(q.SQLType(), TIBSQLTypes::DDL);
    q.ExecQuery();
    Tr().Commit();

    Tr().StartTransaction();
    // Checking is turned on again before SetSQL, so the :A in the select becomes a client
    // parameter.
    q.SetParamCheck(true);
    q.SetSQL("select B from P_DOUBLE(:A)");
    q.ParamByName("A").SetAsInteger(21);
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName("B").AsInteger(), 42);
}

TEST_F(StatementTest, ExecuteProcedureFillsFields)
{
    ExecSQL("create procedure P_SUM (A integer, B integer) returns (S integer) as begin S = A + B; end");
    Tr().StartTransaction();
    TIBSQL q(&Db(), &Tr());
    // An execute procedure statement returns its output parameters as fields, readable right after
    // ExecQuery with no Next.
    q.SetSQL("execute procedure P_SUM(:A, :B)");
    q.ParamByName("A").SetAsInteger(2);
    q.ParamByName("B").SetAsInteger(3);
    EXPECT_EQ(q.SQLType(), TIBSQLTypes::ExecProcedure);
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName("S").AsInteger(), 5);
}

TEST_F(StatementTest, DatesAgreeWithTheServerOnBothSidesOfDayZero)
{
    // 1899-12-30 is day zero, where EncodeDate gives 0; the earlier dates give negative values,
    // and each case gives the text the server prints for the timestamp.
    const struct
    {
        int y, mo, d, h, mi, s, ms;
        const char* serverText;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, "1899-12-30 00:00:00.0000"},
        {1858, 11, 17, 12, 0, 0, 0, "1858-11-17 12:00:00.0000"},
        {1850, 6, 15, 6, 30, 0, 0, "1850-06-15 06:30:00.0000"},
        {2099, 12, 31, 23, 59, 59, 999, "2099-12-31 23:59:59.9990"},
    };
    Tr().StartTransaction();
    TIBSQL q(&Db(), &Tr());
    // :TS appears twice but is one parameter; the server casts it to text once and returns it as a
    // timestamp once, so both the server's view and the round trip are checked.
    q.SetSQL("select cast(cast(:TS as timestamp) as varchar(30)), cast(:TS as timestamp) from rdb$database");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverText);
        base::TDateTime date = base::EncodeDate(c.y, c.mo, c.d);
        base::TDateTime time = base::EncodeTime(c.h, c.mi, c.s, c.ms);
        // Before day zero the integer part is negative and the fraction's size is the time of day,
        // so the time is subtracted: 1899-12-29 06:00 would be -1 - 0.25 = -1.25.
        base::TDateTime value = date < 0 ? date - time : date + time;
        q.ParamByName("TS").SetAsDateTime(value);
        q.ExecQuery();
        EXPECT_EQ(q.Fields(0).AsString(), c.serverText);
        EXPECT_NEAR(q.Fields(1).AsDateTime(), value, 1e-9);
    }
}

TEST_F(StatementTest, PreparedStatementServesLaterTransactions)
{
    Tr().StartTransaction();
    TIBSQL q(&Db(), &Tr());
    q.SetSQL("select count(*) from T where ID > :MIN");
    // Prepare makes the plan text available, and it must contain the word PLAN.
    q.Prepare();
    EXPECT_NE(q.Plan().find("PLAN"), std::string::npos) << q.Plan();
    q.ParamByName("MIN").SetAsInteger(0);
    // Commit ends the transaction but leaves the statement prepared; running it with no active
    // transaction is a client error.
    Tr().Commit();
    EXPECT_TRUE(q.Prepared());
    EXPECT_THROW(q.ExecQuery(), EIBClientError);

    ExecSQL("insert into T (ID) values (5)");
    Tr().StartTransaction();
    // After a new transaction starts, the same statement runs again with its bound parameter and
    // counts the row that ExecSQL inserted.
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}

TEST_F(StatementTest, QuestionMarksAreSeparateParametersWithParamCheckOnOrOff)
{
    Tr().StartTransaction();
    // Positional markers must give two parameters whether checking is on or off; each pass uses
    // its own ID so the second insert does not hit the first row's key.
    for (const bool check : {true, false}) {
        SCOPED_TRACE(check ? "ParamCheck on" : "ParamCheck off");
        const int id = check ? 3 : 4;
        TIBSQL q(&Db(), &Tr());
        q.SetParamCheck(check);
        q.SetSQL("insert into T (ID, NAME) values (?, ?)");
        q.Prepare();
        ASSERT_EQ(q.ParamCount(), 2);
        q.Params(0).SetAsInteger(id);
        q.Params(1).SetAsString("three");
        q.ExecQuery();
        q.SetSQL("select NAME from T where ID = " + std::to_string(id));
        q.ExecQuery();
        EXPECT_EQ(q.Fields(0).AsString(), "three");
    }
    // Beside a named parameter, each marker still stands alone.
    TIBSQL q(&Db(), &Tr());
    // ?, :ID and ? give three parameters in the order they appear, so index 1 is :ID.
    q.SetSQL("select count(*) from T where ID = ? or ID = :ID or NAME = ?");
    ASSERT_EQ(q.ParamCount(), 3);
    q.Params(0).SetAsInteger(3);
    q.ParamByName("ID").SetAsInteger(4);
    q.Params(2).SetAsString("none");
    EXPECT_EQ(q.Params(1).AsInteger(), 4);
    q.ExecQuery();
    // IDs 3 and 4 both exist and no row has the name "none", so the count is 2.
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
}

TEST_F(StatementTest, TransactionStatementsAreRefused)
{
    Tr().StartTransaction();
    TIBSQL q(&Db(), &Tr());
    q.SetSQL("commit");
    // The client refuses transaction control text before it runs, and the transaction stays active
    // and usable.
    EXPECT_THROW(q.ExecQuery(), EIBClientError);
    EXPECT_TRUE(Tr().InTransaction());
    q.SetSQL("select 1 from rdb$database");
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
}

TEST_F(StatementTest, FieldValuesCopyIntoParametersExactly)
{
    Tr().StartTransaction();
    TIBSQL ins(&Db(), &Tr());
    ins.SetSQL("insert into T (ID, AMOUNT, MEMO, TS) values (:ID, :AMOUNT, :MEMO, :TS)");
    ins.ParamByName("ID").SetAsInteger(1);
    // 123456789012345601 at scale -2 uses all 18 digits and ends in a non-zero digit, so any pass
    // through a double would change it.
    ins.ParamByName("AMOUNT").SetAsScaled(123456789012345601LL, -2);
    ins.ParamByName("MEMO").SetAsString(std::string(40000, 'x'));
    // 45000.5 is noon of a day, so the time part is not zero.
    ins.ParamByName("TS").SetAsDateTime(45000.5);
    ins.ExecQuery();

    TIBSQL sel(&Db(), &Tr());
    sel.SetSQL("select * from T where ID = 1");
    sel.ExecQuery();
    ins.ParamByName("ID").SetAsInteger(2);
    // Assign copies each field into the matching parameter; the self-join on equal columns must
    // then find exactly one pair.
    for (const char* name : {"AMOUNT", "MEMO", "TS"})
        ins.ParamByName(name).Assign(sel.FieldByName(name));
    // The insert runs after sel is closed, so the assigned values must stay usable once the source
    // cursor is gone.
    sel.Close();
    ins.ExecQuery();

    sel.SetSQL("select count(*) from T a join T b on a.AMOUNT = b.AMOUNT and a.MEMO = b.MEMO and a.TS = b.TS "
               "where a.ID = 1 and b.ID = 2");
    sel.ExecQuery();
    EXPECT_EQ(sel.Fields(0).AsInteger(), 1);
}
