// A report prepared while another one is, and a print job that fails on
// a page.

#include "reports/tests/ReportTestSupport.h"

#include "platform/base/Exception.h"
#include "reports/TfrPrintOutput.h"

namespace orv::reports::test {

using platform::base::TVariant;

class ReportRunTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        TTable t{{"ID"}, {}};
        for (int i = 1; i <= 3; ++i)
            t.Rows.push_back({TVariant(i)});
        tables["T"] = t;
        TTable many{{"ID"}, {}};
        for (int i = 1; i <= 80; ++i)
            many.Rows.push_back({TVariant(i)});
        tables["MANY"] = many;
    }

    // A data band over `table` with its ID, a page footer, and `extra` as
    // a second memo of the data band.
    static void Build(TfrReport& r, const std::string& table, const std::string& extra)
    {
        TfrPage* p = AddPage(r);
        AddBand(p, btPageFooter, "PF", 1000, 20);
        AddMemo(p, "F1", 0, 1002, 100, 16, "\"footer\"");
        AddBand(p, btMasterData, "Master", 0, 20)->Memo.List().Add(table);
        AddMemo(p, "M1", 0, 2, 100, 16, "ID");
        AddMemo(p, "M2", 100, 2, 100, 16, extra);
    }

    static std::unique_ptr<TfrReport> OtherReport()
    {
        auto b = NewReport();
        TfrPage* p = AddPage(*b);
        AddBand(p, btReportTitle, "T", 0, 20);
        AddMemo(p, "T1", 0, 2, 100, 16, "\"other\"");
        return b;
    }
};

TEST_F(ReportRunTest, AnotherReportPreparedMeanwhileLeavesThePagesAsWithoutIt)
{
    // The report alone has `alone` where the other one is prepared.
    const struct
    {
        const char* name;
        const char* table;
        const char* extra; // PARAMS is the other report
        const char* alone;
        bool fromProgress;
    } cases[] = {
        {"from a memo of the second record", "T", "IF(ID = 2, PARAMS.Prepare(), \"x\")",
         "IF(ID = 2, \"\", \"x\")", false},
        {"from a step of the progress at a page break", "MANY", "\"x\"", "\"x\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto alone = NewReport();
        Build(*alone, c.table, c.alone);
        alone->ShowProgress = c.fromProgress;
        ASSERT_TRUE(alone->Prepare()) << UI().LastError;
        const std::string expected = Dump(*alone);

        auto b = OtherReport();
        auto a = NewReport();
        Build(*a, c.table, c.extra);
        a->ShowProgress = c.fromProgress;
        a->ScriptObject()->SetObjectVariable("PARAMS", b.get());
        int steps = 0;
        if (c.fromProgress)
            UI().OnMessages = [&] {
                if (++steps == 2)
                    b->Prepare();
            };
        UI().LastError.clear();
        const bool ok = a->Prepare();
        UI().OnMessages = nullptr;
        ASSERT_TRUE(ok) << UI().LastError;
        if (c.fromProgress) {
            EXPECT_GE(steps, 2);
        }
        EXPECT_EQ(Dump(*a), expected);
        // The other report has its own page.
        EXPECT_EQ(Dump(*b), "page 1\n  0 0,12 100x16 other\n");
    }
}

// A job that notes what the report asks of it.
class TNotingOutput : public TfrPrintOutput
{
public:
    explicit TNotingOutput(std::string* log) : m_log(log) {}
    int PrinterIndex() const override { return 0; }
    void SetPrinterIndex(int) override {}
    std::string PrinterName() const override { return "Noting"; }
    void BeginDoc(const std::string&, int, const TfrEMFPage&) override { *m_log += "begin "; }
    void NewPage(const TfrEMFPage&) override { *m_log += "page "; }
    void DrawPage(TfrPage&, const TfrEMFPage&) override { *m_log += "draw "; }
    void EndDoc() override { *m_log += "end"; }
    void Abort() override { *m_log += "abort"; }

private:
    std::string* m_log;
};

TEST_F(ReportRunTest, PageThatCannotBeUnpackedAbortsThePrintJob)
{
    std::string log;
    SetReportPrintOutput(std::make_unique<TNotingOutput>(&log));
    struct TRemove
    {
        ~TRemove() { SetReportPrintOutput(nullptr); }
    } remove;
    for (bool progress : {false, true}) {
        SCOPED_TRACE(progress ? "with progress" : "without progress");
        log.clear();
        auto r = NewReport();
        Build(*r, "MANY", "\"x\"");
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        ASSERT_GE(r->EMFPages.Count(), 2);
        // The second page's objects: a version, then no known kind.
        TfrEMFPage& second = r->EMFPages[1];
        second.Stream.Clear();
        const unsigned char bad[] = {24, 0xEE};
        second.Stream.Write(bad, sizeof bad);
        r->ShowProgress = progress;
        EXPECT_THROW(r->PrintPrepared("", 1, false, 0), platform::base::Exception);
        EXPECT_EQ(log, "begin draw page abort");
        // The pages that are sound still print.
        log.clear();
        EXPECT_TRUE(r->PrintPrepared("1", 1, false, 0));
        EXPECT_EQ(log, "begin draw end");
    }
}

} // namespace orv::reports::test

namespace orv::reports::test {

TEST_F(ReportRunTest, DataBandNamingANumberCountsThatManyRecords)
{
    const struct
    {
        const char* name;
        const char* source;
        int rows;
    } cases[] = {
        {"a count", "3", 3},
        {"a count of two digits", "12", 12},
        {"a count with blanks around", " 2 \r\n", 2},
        {"a table", "T", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = NewReport();
        TfrPage* p = AddPage(*r);
        auto* band = static_cast<TfrDataBandView*>(AddBand(p, btMasterData, "Master", 0, 20));
        band->Memo.List().Add(c.source);
        AddMemo(p, "M1", 0, 2, 100, 16, "\"row\"");
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        const std::string dump = Dump(*r);
        int rows = 0;
        for (size_t at = dump.find(" row\n"); at != std::string::npos; at = dump.find(" row\n", at + 1))
            ++rows;
        EXPECT_EQ(rows, c.rows) << dump;
        // The design, as read back after the run, keeps its own range.
        band = static_cast<TfrDataBandView*>(r->FindView("Master"));
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->RangeEnd, reLast);
    }
    // A name starting with a digit that is no number is a clear error.
    std::unique_ptr<TfrDataset> ds;
    TfrMasterDataBandView view(nullptr);
    EXPECT_THROW(MakeCountedDataSource("12abc", ds, &view, nullptr), platform::base::Exception);
    EXPECT_THROW(MakeCountedDataSource("99999999999", ds, &view, nullptr), platform::base::Exception);
    // 0 or a letter first makes nothing and leaves the view as it is.
    for (const char* name : {"0", "A1", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(MakeCountedDataSource(name, ds, &view, nullptr));
        EXPECT_EQ(ds, nullptr);
        EXPECT_EQ(view.RangeEnd, reLast);
    }
}

} // namespace orv::reports::test
