/*
 * Runs database-backed reports against a schema fixture whose tables hold three documents and two
 * clients. SetUp points the report engine's globals (database, table set, title select) at fixture
 * objects, and TearDown clears them before the engine stops. Each test builds a TfrIBReport
 * through NewReport, adds pages, bands and memos with the ReportTest helpers, prepares it and
 * compares the dump of the prepared objects with expected text. Some tests wrap BandSQLGenerator
 * to capture the generated select. Others check the report's transaction, PDF output, recovery
 * after an SQL error, how bands end, designer registration and date formats.
 */
#include "reports/tests/DocConf.h"
#include "reports/tests/ReportTestSupport.h"

#include "reports/ReportGates.h"
#include "reports/TfrPdfExport.h"
#include "reports/TfrIBReport.h"

#include "core/TTableSet.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "schema/testing/SchemaFixture.h"
#include "script/EvalVariables.h"
#include "script/bindings/KsDataBindings.h"
#include "script/bindings/KsDbComponents.h"

#include <tuple>

namespace orv::reports::test {

using platform::base::TVariant;

namespace {

} // namespace

class DatabaseReportTest : public schema::test::SchemaTest
{
protected:
    // The schema fixture must be set up first because every later step uses Db(). Data bindings
    // are registered only when no "Transaction" class exists yet, so the repeated SetUp of later
    // tests does not register them twice.
    void SetUp() override
    {
        SchemaTest::SetUp();
        ReportTest::StartEngine();
        RegisterReportGates();
        if (!script::FindRegisteredClass("Transaction"))
            script::RegisterDataBindings();
        ReportDatabase() = &Db();
        ExecSQL("create table RDOC (ID integer not null primary key, GID integer, NUMBER varchar(20), DDATE date, "
                "CLIENT integer, AMOUNT numeric(18,2))");
        ExecSQL("create table RCLIENT (ID integer not null primary key, NAME varchar(30))");
        ExecSQL("insert into RCLIENT values (7, 'Acme')");
        ExecSQL("insert into RCLIENT values (8, 'Bolt')");
        // GID 10 holds D-1 and D-2 with amounts 10.50 and 20.25, summing to 30.75. GID 11 holds
        // only D-3, dated 2024-02-01, just past the January dates that the date tests use.
        ExecSQL("insert into RDOC values (1, 10, 'D-1', '2024-01-05', 7, 10.50)");
        ExecSQL("insert into RDOC values (2, 10, 'D-2', '2024-01-31', 8, 20.25)");
        ExecSQL("insert into RDOC values (3, 11, 'D-3', '2024-02-01', 7, 5.00)");
        query = std::make_unique<platform::db::TIBSQL>(&Db());
        // The table set reads through this query, so the query must outlive it. TearDown
        // accordingly resets tableSet before query.
        tableSet = std::make_unique<core::TTableSet>(query.get(), [] { return 0; });
        tableSet->AddTable(std::make_unique<TDocConf>(tableSet.get(), "RDOC"));
        ReportTableSet() = tableSet.get();
        // Given a client id expression such as "M.CLIENT", this returns "(select NAME from RCLIENT
        // where ID=M.CLIENT) ". GeneratedSQLTakesTheCallersConditions looks for that subselect in
        // the generated select.
        ReportTitleSelect() = [](const std::string& id) { return "(select NAME from RCLIENT where ID=" + id + ") "; };
        variables = std::make_unique<script::TPrivateVariables>();
    }

    // The engine globals are cleared before the objects they point at are destroyed, so no later
    // test starts with pointers into a freed fixture.
    void TearDown() override
    {
        ReportTitleSelect() = nullptr;
        ReportTableSet() = nullptr;
        ReportDatabase() = nullptr;
        ReportTest::StopEngine();
        tableSet.reset();
        query.reset();
        SchemaTest::TearDown();
    }

    // Each report reads the fixture's variables. Values set through SetVariable therefore reach
    // band parameters such as :GID and the conditions of generated selects. A test that replaces
    // variables must do so before it calls NewReport.
    std::unique_ptr<TfrIBReport> NewReport()
    {
        auto r = std::make_unique<TfrIBReport>(nullptr);
        r->SetName("DocReport");
        r->ShowProgress = false;
        r->Variables = variables.get();
        return r;
    }

    void SetVariable(const std::string& name, const TVariant& value)
    {
        // AddVariable is called whether or not the name already exists, and the value is then set
        // on the result.
        variables->AddVariable(name)->SetAsVariant(value);
    }

    std::unique_ptr<platform::db::TIBSQL> query;
    std::unique_ptr<core::TTableSet> tableSet;
    std::unique_ptr<script::TPrivateVariables> variables;
};

// The band's :GID parameter takes the variable GID=10, so only D-1 and D-2 print. The footer's SUM
// gives 10.50 + 20.25 = 30.75 on the row after them, at y 52.
TEST_F(DatabaseReportTest, BandSQLRunsOnTheReportsOwnTransaction)
{
    auto r = NewReport();
    TfrPage* p = ReportTest::AddPage(*r);
    ReportTest::AddBand(p, btMasterData, "MasterData1", 0, 20)->Memo.List().Add(
        "select NUMBER, AMOUNT from RDOC where GID = :GID order by ID");
    ReportTest::AddMemo(p, "Num", 0, 2, 100, 16, "NUMBER");
    ReportTest::AddMemo(p, "Amount", 100, 2, 100, 16, "AMOUNT")->Format = "0.00";
    ReportTest::AddBand(p, btMasterFooter, "Footer", 30, 20);
    ReportTest::AddMemo(p, "Total", 100, 32, 100, 16, "SUM(\"AMOUNT\")")->Format = "0.00";
    SetVariable("GID", TVariant(10));
    ASSERT_TRUE(r->Prepare()) << ReportTest::UI().LastError;
    EXPECT_EQ(ReportTest::Dump(*r), "page 1\n"
                                    "  0 0,12 100x16 D-1\n"
                                    "  0 100,12 100x16 10.50\n"
                                    "  0 0,32 100x16 D-2\n"
                                    "  0 100,32 100x16 20.25\n"
                                    "  0 100,52 100x16 30.75\n");
    // The outermost preparation committed its transaction.
    EXPECT_FALSE(r->Transaction().InTransaction());

    // Written to PDF headless, read back by the poppler tools.
    r->Title = "Documents";
    // The PDF is written next to the test database. pdfinfo must then report one page, the
    // report's title and A4 size in points (595.28 x 841.89).
    std::string pdf = DatabasePath() + ".pdf";
    SavePreparedPdf(*r, pdf);
    std::string info = Command("pdfinfo '" + pdf + "' 2>&1");
    EXPECT_NE(info.find("Pages: 1"), std::string::npos) << info;
    EXPECT_NE(info.find("Title: Documents"), std::string::npos) << info;
    EXPECT_NE(info.find("595.28 x 841.89 pts (A4)"), std::string::npos) << info;
    std::string text = Command("pdftotext -layout '" + pdf + "' - 2>&1");
    EXPECT_NE(text.find("D-1"), std::string::npos) << text;
    EXPECT_NE(text.find("20.25"), std::string::npos) << text;
    EXPECT_NE(text.find("30.75"), std::string::npos) << text;
}

TEST_F(DatabaseReportTest, ScriptsSeeTheReportsTransactionAndTheBandsFields)
{
    auto r = NewReport();
    TfrPage* p = ReportTest::AddPage(*r);
    ReportTest::AddBand(p, btReportTitle, "Title", 0, 20);
    // The script variable _TRANSACTION names its class, which prints as "Transaction". On the data
    // band, MasterData1.Name is the band's own name.
    ReportTest::AddMemo(p, "Kind", 0, 2, 200, 16, "_TRANSACTION.ClassName()");
    ReportTest::AddBand(p, btMasterData, "MasterData1", 30, 20)->Memo.List().Add(
        "select NUMBER, AMOUNT from RDOC where GID = 10 order by ID");
    ReportTest::AddMemo(p, "Num", 0, 32, 200, 16, "MasterData1.NUMBER + \"/\" + MasterData1.Name");
    ASSERT_TRUE(r->Prepare()) << ReportTest::UI().LastError;
    EXPECT_EQ(ReportTest::Dump(*r), "page 1\n"
                                    "  0 0,12 200x16 Transaction\n"
                                    "  0 0,32 200x16 D-1/MasterData1\n"
                                    "  0 0,52 200x16 D-2/MasterData1\n");
    // The variable holds the report's own transaction, not a new one.
    script::TEvalValue v;
    // The property is read straight from the report's script object, so the test can compare the
    // held transaction's address with the report's own.
    r->ScriptObject()->FindProperty("_TRANSACTION")->GetValue(r->ScriptObject(), r.get(), v);
    auto* held = platform::component::ObjectAs<script::TKsTransaction>(v.Native);
    ASSERT_TRUE(held);
    EXPECT_EQ(&held->Transaction(), &r->Transaction());
}

// A script's assignment to a band's field is what the report reads for that
// record from then on; the row in the database stays as it was.
TEST_F(DatabaseReportTest, AssigningABandsFieldChangesWhatTheReportReadsNotTheDatabase)
{
    auto r = NewReport();
    TfrPage* p = ReportTest::AddPage(*r);
    ReportTest::AddBand(p, btMasterData, "MasterData1", 0, 20)->Memo.List().Add(
        "select ID, NUMBER from RDOC order by ID");
    // Mark sits at x 200 but prints before Num in each row, so its assignment is in place when Num
    // reads NUMBER. The footer's Last then shows the final record's changed value, D-3*.
    ReportTest::AddMemo(p, "Mark", 200, 2, 100, 16, "MasterData1.NUMBER := MasterData1.NUMBER + \"*\"");
    ReportTest::AddMemo(p, "Num", 0, 2, 100, 16, "NUMBER");
    ReportTest::AddBand(p, btMasterFooter, "Footer", 30, 20);
    ReportTest::AddMemo(p, "Last", 0, 32, 100, 16, "MasterData1.NUMBER");
    const std::string printed = "page 1\n"
                                "  0 200,12 100x16 D-1*\n"
                                "  0 0,12 100x16 D-1*\n"
                                "  0 200,32 100x16 D-2*\n"
                                "  0 0,32 100x16 D-2*\n"
                                "  0 200,52 100x16 D-3*\n"
                                "  0 0,52 100x16 D-3*\n"
                                "  0 0,72 100x16 D-3*\n";
    // Both preparations must print the same single star. A second star would mean the first pass's
    // assignments had been kept in the data the band reads.
    for (const char* pass : {"first preparation", "second preparation"}) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(r->Prepare()) << ReportTest::UI().LastError;
        EXPECT_EQ(ReportTest::Dump(*r), printed);
    }
    // The database rows are unchanged after both preparations.
    EXPECT_EQ(Rows("select NUMBER from RDOC order by ID"), (std::vector<std::string>{"D-1", "D-2", "D-3"}));
}

TEST_F(DatabaseReportTest, GeneratedSQLTakesTheCallersConditions)
{
    std::string generated;
    auto generator = BandSQLGenerator();
    // The original generator is kept and still builds the select; the wrapper only records the
    // latest select in generated.
    BandSQLGenerator() = [&](TfrDataBandView* v) { return generated = generator(v); };
    auto build = [&](TfrReport& r) {
        TfrPage* p = ReportTest::AddPage(r);
        auto* band = static_cast<TfrDataBandView*>(ReportTest::AddBand(p, btMasterData, "MasterData1", 0, 20));
        band->TableName = "RDOC";
        band->AutoCreateSQL = true;
        // afObject adds a condition on the record's ID and afToDate a condition on DDATE. With
        // ID=2 and TO_DATE 2024-01-31, only D-2 for client 8 (Bolt) passes.
        band->ExplorerFilter = afObject | afToDate;
        TfrMemoView* num = ReportTest::AddMemo(p, "Num", 0, 2, 100, 16, "NUM");
        num->FieldText = "NUMBER";
        num->FieldAlias = "NUM";
        num->TableAlias = "M";
        TfrMemoView* client = ReportTest::AddMemo(p, "Client", 100, 2, 100, 16, "CLIENTNAME");
        client->FieldText = "%CLIENT";
        client->FieldAlias = "CLIENTNAME";
        client->TableAlias = "M";
    };
    SetVariable("ID", TVariant(2));
    SetVariable("TO_DATE", TVariant::Date(platform::base::EncodeDate(2024, 1, 31)));
    auto r = NewReport();
    build(*r);
    ASSERT_TRUE(r->Prepare()) << ReportTest::UI().LastError;
    EXPECT_NE(generated.find("M.ID=:ID"), std::string::npos) << generated;
    // Comparing against TO_DATE+1 counts the whole of the last day, so D-2, dated 2024-01-31, is
    // kept.
    EXPECT_NE(generated.find("M.DDATE<(:TO_DATE+1)"), std::string::npos) << generated;
    EXPECT_NE(generated.find("(select NAME from RCLIENT where ID=M.CLIENT)"), std::string::npos) << generated;
    EXPECT_EQ(ReportTest::Dump(*r), "page 1\n  0 0,12 100x16 D-2\n  0 100,12 100x16 Bolt\n");
    // Without the variable ID there is no id condition; the whole last day counts.
    variables = std::make_unique<script::TPrivateVariables>();
    SetVariable("TO_DATE", TVariant::Date(platform::base::EncodeDate(2024, 1, 31)));
    auto r2 = NewReport();
    build(*r2);
    ASSERT_TRUE(r2->Prepare()) << ReportTest::UI().LastError;
    // Without the id condition, D-1 and D-2 pass the date condition, while D-3 (2024-02-01) falls
    // past it.
    EXPECT_EQ(generated.find(":ID"), std::string::npos) << generated;
    EXPECT_EQ(ReportTest::Dump(*r2), "page 1\n"
                                     "  0 0,12 100x16 D-1\n  0 100,12 100x16 Acme\n"
                                     "  0 0,32 100x16 D-2\n  0 100,32 100x16 Bolt\n");
}

// Text typed on a band that builds its own select: a bracketed field name
// is selected and printed, a caption is printed as it stands.
TEST_F(DatabaseReportTest, TypedTextOnAGeneratedBandSelectsOnlyItsFields)
{
    std::string generated;
    auto generator = BandSQLGenerator();
    BandSQLGenerator() = [&](TfrDataBandView* v) { return generated = generator(v); };
    auto r = NewReport();
    TfrPage* p = ReportTest::AddPage(*r);
    auto* band = static_cast<TfrDataBandView*>(ReportTest::AddBand(p, btMasterData, "MasterData1", 0, 20));
    band->TableName = "RDOC";
    band->AutoCreateSQL = true;
    // Each memo's text is set as formula text with ExpressionsInBrackets on, so only the bracketed
    // parts are evaluated.
    for (auto [name, x, text] : {std::tuple{"Num", 0, "[NUMBER]"}, {"Caption", 100, "Total"},
                                 {"Both", 200, "No. [NUMBER]"}}) {
        TfrMemoView* m = ReportTest::AddMemo(p, name, x, 2, 100, 16, "");
        m->ExpressionsInBrackets = true;
        platform::base::TStringList lines;
        lines.Add(text);
        m->SetFormulaText(lines);
    }
    ASSERT_TRUE(r->Prepare()) << ReportTest::UI().LastError << generated;
    // Neither the caption text nor any bracket may reach the select; only NUMBER is taken from the
    // bracketed field.
    EXPECT_EQ(generated.find("Total"), std::string::npos) << generated;
    EXPECT_EQ(generated.find("["), std::string::npos) << generated;
    EXPECT_EQ(ReportTest::Dump(*r), "page 1\n"
                                    "  0 0,12 100x16 D-1\n  0 100,12 100x16 Total\n  0 200,12 100x16 No. D-1\n"
                                    "  0 0,32 100x16 D-2\n  0 100,32 100x16 Total\n  0 200,32 100x16 No. D-2\n"
                                    "  0 0,52 100x16 D-3\n  0 100,52 100x16 Total\n  0 200,52 100x16 No. D-3\n");
}

TEST_F(DatabaseReportTest, BandOverAViewWithARowPerLanguagePrintsEachObjectOnce)
{
    // As the folders' views are made: every object crossed with every
    // language, its title where the language has one.
    ExecSQL("create table RCUR (ID integer not null primary key, GID integer, CODE varchar(3))");
    ExecSQL("create table RLANG (ID integer not null primary key)");
    ExecSQL("create table RTITLE (OBJID integer, LANGID integer, TITLE varchar(30))");
    // The single currency crossed with two languages gives two view rows. Only language 0 has a
    // title.
    ExecSQL("create view RVL_CUR (ID, GID, CODE, TITLE, LANGID) as select c.ID, c.GID, c.CODE, t.TITLE, l.ID "
            "from RCUR c cross join RLANG l left join RTITLE t on t.OBJID = c.ID and t.LANGID = l.ID");
    ExecSQL("insert into RCUR values (1, 20, 'EUR')");
    ExecSQL("insert into RLANG values (0)");
    ExecSQL("insert into RLANG values (1)");
    ExecSQL("insert into RTITLE values (1, 0, 'Euro')");
    // The dictionary entry names LANGID as the view's language column, next to its ID and GID
    // columns.
    ExecSQL("insert into KSN$TABLE (TableName, HIDE_TABLE, FIELD_ID, FIELD_GID, FIELD_LANGID) "
            "values ('RVL_CUR', 0, 'ID', 'GID', 'LANGID')");
    auto r = NewReport();
    TfrPage* p = ReportTest::AddPage(*r);
    auto* band = static_cast<TfrDataBandView*>(ReportTest::AddBand(p, btMasterData, "MasterData1", 0, 20));
    band->TableName = "RVL_CUR";
    band->AutoCreateSQL = true;
    // The group filter takes GID from the variable set below, 20, which matches the single
    // currency.
    band->ExplorerFilter = afGroup;
    TfrMemoView* code = ReportTest::AddMemo(p, "Code", 0, 2, 100, 16, "CODE");
    code->FieldText = "CODE";
    code->FieldAlias = "CODE";
    code->TableAlias = "M";
    TfrMemoView* title = ReportTest::AddMemo(p, "Title", 100, 2, 100, 16, "TITLE");
    title->FieldText = "TITLE";
    title->FieldAlias = "TITLE";
    title->TableAlias = "M";
    SetVariable("GID", TVariant(20));
    // The dictionary reads the view's roles as the session's does, in a
    // transaction of its own.
    query->SetTransaction(&Tr());
    // Prepare runs inside the fixture's own transaction, which is committed afterwards.
    Tr().StartTransaction();
    ASSERT_TRUE(r->Prepare()) << ReportTest::UI().LastError;
    Tr().Commit();
    // EUR prints once, with the title Euro, even though the view holds two rows for it.
    EXPECT_EQ(ReportTest::Dump(*r), "page 1\n  0 0,12 100x16 EUR\n  0 100,12 100x16 Euro\n");
}

TEST_F(DatabaseReportTest, SQLErrorIsTheReportsErrorAndTheDesignComesBack)
{
    auto r = NewReport();
    TfrPage* p = ReportTest::AddPage(*r);
    ReportTest::AddBand(p, btMasterData, "MasterData1", 0, 20)->Memo.List().Add("select NOSUCH from RDOC");
    ReportTest::AddMemo(p, "Num", 0, 2, 100, 16, "NUMBER");
    // A failed preparation reports the database error through the UI, leaves no prepared pages and
    // no open transaction, and keeps the design.
    EXPECT_FALSE(r->Prepare());
    EXPECT_NE(ReportTest::UI().LastError.find("NOSUCH"), std::string::npos) << ReportTest::UI().LastError;
    EXPECT_EQ(r->EMFPages.Count(), 0);
    EXPECT_FALSE(r->Transaction().InTransaction());
    ASSERT_EQ(r->Pages.Count(), 1);
    auto* band = r->FindView("MasterData1");
    ASSERT_TRUE(band);
    EXPECT_EQ(band->Memo.List()[0], "select NOSUCH from RDOC");
    // After correcting the band's SQL, the same report object prepares again and yields one page.
    band->Memo.List()[0] = "select NUMBER from RDOC order by ID";
    ASSERT_TRUE(r->Prepare()) << ReportTest::UI().LastError;
    EXPECT_EQ(r->EMFPages.Count(), 1);
}

TEST_F(DatabaseReportTest, SQLBandsEndWithTheirRowsWhateverCountOrHandlerSay)
{
    struct Case
    {
        const char* name;
        int rangeEnd;
        int count;
        enum { none, late, silent } handler;
        std::string expected;
    } cases[] = {
        {"a count past the rows", reCount, 5, Case::none, "page 1\n  0 0,12 100x16 D-1\n  0 0,32 100x16 D-2\n"},
        {"a count within the rows", reCount, 1, Case::none, "page 1\n  0 0,12 100x16 D-1\n"},
        {"a handler that never says the end", reLast, 0, Case::late,
         "page 1\n  0 0,12 100x16 D-1\n  0 0,32 100x16 D-2\n"},
        // A handler that only sets a variable answers "not at the end".
        {"a handler that yields no value", reLast, 0, Case::silent,
         "page 1\n  0 0,12 100x16 D-1\n  0 0,32 100x16 D-2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = NewReport();
        TfrPage* p = ReportTest::AddPage(*r);
        auto* band = static_cast<TfrDataBandView*>(ReportTest::AddBand(p, btMasterData, "MasterData1", 0, 20));
        band->Memo.List().Add("select NUMBER from RDOC where GID = 10 order by ID");
        band->RangeEnd = static_cast<TRangeEnd>(c.rangeEnd);
        band->RangeEndCount = c.count;
        // Bounded: a band that runs past its rows ends after a few more
        // instead of hanging the test.
        int asked = 0;
        if (c.handler == Case::late)
            band->GetEOF.Set([&asked](std::optional<bool>& eof) { eof = ++asked > 6; }, "MasterData1.GetEOF");
        else if (c.handler == Case::silent)
            band->GetEOF.Set([&asked](std::optional<bool>&) { ++asked; }, "MasterData1.GetEOF");
        ReportTest::AddMemo(p, "Num", 0, 2, 100, 16, "NUMBER");
        ASSERT_TRUE(r->Prepare()) << ReportTest::UI().LastError;
        EXPECT_EQ(ReportTest::Dump(*r), c.expected);
    }
}

TEST_F(DatabaseReportTest, GatesRegisterTheFourDesignersInOrder)
{
    std::vector<std::string> seen;
    // The designer list is built by the time SetDesignerRegistrar returns, four entries in order
    // with kinds 1 to 4.
    SetDesignerRegistrar([&](const TDesignerFactoryEntry& e) { seen.push_back(e.ClassName + ":" + std::to_string(e.Kind)); });
    EXPECT_EQ(seen, (std::vector<std::string>{"SysFrameEdit:1", "Report:2", "SYSFRAMEGRID:3", "SysAction:4"}));
    // Entry 1 is the "Report" designer, whose factory must create a TfrIBReport.
    std::unique_ptr<platform::component::TComponent> designed(DesignerFactories()[1].Create(nullptr));
    EXPECT_TRUE(platform::component::ObjectAs<TfrIBReport>(designed.get()));
    // The registrar is cleared so that later tests do not write into this test's local vector.
    SetDesignerRegistrar(nullptr);
}

TEST_F(DatabaseReportTest, DateColumnsPrintInTheMemosFormat)
{
    auto r = NewReport();
    TfrPage* p = ReportTest::AddPage(*r);
    ReportTest::AddBand(p, btMasterData, "MasterData1", 0, 20)->Memo.List().Add(
        "select DDATE from RDOC where ID = 2");
    // Without a format, DDATE prints as 31.01.2024. The other two memos, one using the field
    // directly and one through the band in a script expression, both use their own format.
    ReportTest::AddMemo(p, "Plain", 0, 2, 100, 16, "DDATE");
    ReportTest::AddMemo(p, "Pictured", 100, 2, 100, 16, "DDATE")->Format = "yyyy-mm-dd";
    ReportTest::AddMemo(p, "Script", 200, 2, 100, 16, "MasterData1.DDATE")->Format = "dd/mm/yy";
    ASSERT_TRUE(r->Prepare()) << ReportTest::UI().LastError;
    EXPECT_EQ(ReportTest::Dump(*r), "page 1\n"
                                    "  0 0,12 100x16 31.01.2024\n"
                                    "  0 100,12 100x16 2024-01-31\n"
                                    "  0 200,12 100x16 31/01/24\n");
}

} // namespace orv::reports::test
