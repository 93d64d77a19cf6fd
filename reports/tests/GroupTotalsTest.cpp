/*
 * Checks group, master-footer, cross-tab and sub-report totals, and the page flow of a nested
 * sub-report, by preparing small reports and comparing the page dump or pieces of it. SetUp stores
 * a five-row CUSTOMERS table. CityGroups builds the same layout each time: a group header keyed on
 * CITY, a master band over CUSTOMERS, and a group footer with COUNT and SUM. Each test builds its
 * report with NewReport and AddPage, adds bands and memos, and calls Prepare. A failed Prepare is
 * reported through UI().LastError.
 */
#include "reports/tests/ReportTestSupport.h"

namespace orv::reports::test {

using platform::base::TVariant;

// Five customers in two cities, grouped by city.
class GroupTotalsTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // IDs run 1 to 5, so Oslo holds 1 and 2 (count 2, sum 3, average 1.5) and Rome holds 3, 4
        // and 5 (count 3, sum 12, average 4); every expected dump below rests on these numbers.
        TTable customers{{"ID", "NAME", "CITY"}, {}};
        const char* names[] = {"Ann", "Bob", "Cid", "Dan", "Eve"};
        const char* cities[] = {"Oslo", "Oslo", "Rome", "Rome", "Rome"};
        for (int i = 0; i < 5; ++i)
            customers.Rows.push_back({TVariant(i + 1), TVariant(names[i]), TVariant(cities[i])});
        tables["CUSTOMERS"] = customers;
    }

    // Adds a band whose memo's first line names its data source, either a table name or a filtered
    // form such as "QUARTERS/CUST=ID". The band is returned so a caller can still change its
    // bounds.
    TfrBandView* Data(TfrPage* p, int kind, const std::string& name, int top, int height, const std::string& sql)
    {
        TfrBandView* b = AddBand(p, kind, name, top, height);
        b->Memo.List().Add(sql);
        return b;
    }

    TfrGroupHeaderBandView* CityGroups(TfrPage* p)
    {
        // The cast assumes AddBand builds a group-header view for btGroupHeader.
        auto* gh = static_cast<TfrGroupHeaderBandView*>(AddBand(p, btGroupHeader, "GroupCity", 0, 20));
        // The condition is the current record's CITY as text; the rows give Oslo, Oslo, Rome,
        // Rome, Rome, so the tests expect two groups, closing after Bob and after Eve.
        gh->OnGetCondition.Set(
            [](std::string& c) {
                TVariant v;
                CurrentDataBand()->DataSet->FieldValue("CITY", v);
                c = v.AsString();
            },
            "GroupCity.OnGetCondition");
        // Each memo's top falls inside one band's span: G1 at 2 in the header (0 to 20), M1 at 32
        // in the master (30 to 50), GF1 and GF2 at 62 in the footer (60 to 80).
        AddMemo(p, "G1", 0, 2, 100, 16, "CITY");
        Data(p, btMasterData, "Master", 30, 20, "CUSTOMERS");
        AddMemo(p, "M1", 20, 32, 100, 16, "NAME");
        AddBand(p, btGroupFooter, "GroupFooter", 60, 20);
        AddMemo(p, "GF1", 0, 62, 100, 16, "COUNT()");
        AddMemo(p, "GF2", 100, 62, 100, 16, "SUM(\"ID\")");
        return gh;
    }
};

TEST_F(GroupTotalsTest, HiddenGroupHeaderStillClosesItsGroupOnlyWhereTheValueChanges)
{
    auto r = NewReport();
    // With the header hidden no city line prints, yet its condition must still decide where each
    // footer falls.
    CityGroups(AddPage(*r))->Visible = false;
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    // Two footers, each with its group's count and sum.
    EXPECT_EQ(Dump(*r), "page 1\n"
                        "  0 20,12 100x16 Ann\n  0 20,32 100x16 Bob\n"
                        "  0 0,52 100x16 2\n  0 100,52 100x16 3\n"
                        "  0 20,72 100x16 Cid\n  0 20,92 100x16 Dan\n  0 20,112 100x16 Eve\n"
                        "  0 0,132 100x16 3\n  0 100,132 100x16 12\n");
}

TEST_F(GroupTotalsTest, CrossTabTotalsRowKeepsItsColumnsWhenTheSourceFollowsTheMaster)
{
    // Each customer's own quarters: past the last customer there are none.
    TTable quarters{{"CUST", "Q"}, {}};
    // Three quarters per customer, so while the master is on any customer the cross band has the
    // columns Q = 1, 2 and 3.
    for (int c = 1; c <= 5; ++c)
        for (int q = 1; q <= 3; ++q)
            quarters.Rows.push_back({TVariant(c), TVariant(q)});
    tables["QUARTERS"] = quarters;
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    Data(p, btMasterData, "Master", 30, 20, "CUSTOMERS");
    AddMemo(p, "M1", 0, 32, 60, 16, "NAME");
    // The cross band stands at x 100 and is 80 wide, so cells step 80 apart: C1, designed at 110,
    // prints at 110, 190 and 270.
    Data(p, btCrossData, "Cross", 0, 0, "QUARTERS/CUST=ID")->SetBounds(100, 0, 80, 200);
    AddMemo(p, "C1", 110, 32, 60, 16, "Master.ID * Cross.Q");
    AddBand(p, btMasterFooter, "Footer", 60, 20);
    AddMemo(p, "F1", 0, 62, 60, 16, "\"Total\"");
    AddMemo(p, "F2", 110, 62, 60, 16, "SUM(\"Master.ID * Cross.Q\")");
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    const std::string dump = Dump(*r);
    // Compares from the start of the line holding Total to the dump's end. Each column sums ID
    // times Q over IDs 1 to 5 (sum 15), giving 15, 30 and 45.
    EXPECT_EQ(dump.substr(dump.rfind('\n', dump.find("Total")) + 1),
              "  0 0,112 60x16 Total\n  0 110,112 60x16 15\n  0 190,112 60x16 30\n  0 270,112 60x16 45\n");
}

TEST_F(GroupTotalsTest, SubReportInsideASubReportGoesOnOverPagesOnce)
{
    TTable many{{"N"}, {}};
    for (int i = 1; i <= 60; ++i)
        many.Rows.push_back({TVariant(i)});
    tables["MANY"] = many;
    auto r = NewReport();
    TfrPage* outer = AddPage(*r);
    TfrPage* middle = AddPage(*r);
    TfrPage* inner = AddPage(*r);
    // SubPage indexes the report's pages: 1 is middle and 2 is inner. The top of 5 puts the view
    // inside the title band (0 to 30) on the outer page and inside MiddleData (0 to 30) on the
    // middle page.
    auto place = [&](TfrPage* on, const char* name, int page) {
        auto* sub = static_cast<TfrSubReportView*>(CreateViewByKind(gtSubReport, "", r.get()));
        sub->SetName(name);
        sub->SetBounds(0, 5, 200, 20);
        sub->SubPage = page;
        sub->SetParentComponent(on);
    };
    AddBand(outer, btReportTitle, "Title", 0, 30);
    place(outer, "SubMiddle", 1);
    AddBand(outer, btPageHeader, "Header", 70, 20);
    AddMemo(outer, "H1", 0, 72, 100, 16, "\"Head\"");
    AddBand(outer, btReportSummary, "Summary", 40, 20);
    AddMemo(outer, "S1", 0, 42, 100, 16, "\"After\"");
    // A sub-report page has no title: one record carries the inner sub-report.
    tables["ONE"] = TTable{{"X"}, {{TVariant(1)}}};
    Data(middle, btMasterData, "MiddleData", 0, 30, "ONE");
    place(middle, "SubInner", 2);
    Data(inner, btMasterData, "Rows", 0, 20, "MANY");
    AddMemo(inner, "R1", 0, 2, 100, 16, "N");
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    // Every row once, in order, over two pages, then the summary; the new
    // page is the outer page's, with its header (the title still runs on
    // the first page, so the header has not come there yet).
    std::string texts;
    int pages = 0, headers = 0;
    const std::string dump = Dump(*r);
    // Walks the dump a line at a time. Lines starting with "page" count pages, and lines ending in
    // " Head" count headers. Every other line adds its last word, the printed text.
    for (size_t at = 0; at < dump.size();) {
        size_t end = dump.find('\n', at);
        std::string line = dump.substr(at, end - at);
        at = end + 1;
        if (line.rfind("page", 0) == 0)
            ++pages;
        else if (line.ends_with(" Head"))
            ++headers;
        else
            texts += line.substr(line.rfind(' ') + 1) + " ";
    }
    std::string expected;
    for (int i = 1; i <= 60; ++i)
        expected += std::to_string(i) + " ";
    EXPECT_EQ(texts, expected + "After ");
    EXPECT_EQ(pages, 2) << dump;
    EXPECT_EQ(headers, 1) << dump;
    // The header must be the first line of page 2.
    EXPECT_NE(dump.find("page 2\n  0 0,12 100x16 Head\n"), std::string::npos) << dump;
}

// Each footer averages over the records since it was last printed, whatever
// other footers of the same data band reset meanwhile.
TEST_F(GroupTotalsTest, AveragesOfGroupAndMasterFootersKeepTheirOwnCounts)
{
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    CityGroups(p);
    // GF3 joins the footer made by CityGroups. MasterFooter lies below it (90 to 110) and prints
    // once, after the last group's footer.
    AddMemo(p, "GF3", 200, 62, 100, 16, "AVG(\"ID\")");
    AddBand(p, btMasterFooter, "MasterFooter", 90, 20);
    AddMemo(p, "MF1", 0, 92, 100, 16, "AVG(\"ID\")");
    AddMemo(p, "MF2", 100, 92, 100, 16, "COUNT()");
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    // Group averages 1.5 and 4; the master footer's over all five: 3.
    EXPECT_EQ(Dump(*r), "page 1\n"
                        "  0 0,12 100x16 Oslo\n  0 20,32 100x16 Ann\n  0 20,52 100x16 Bob\n"
                        "  0 0,72 100x16 2\n  0 100,72 100x16 3\n  0 200,72 100x16 1.5\n"
                        "  0 0,92 100x16 Rome\n  0 20,112 100x16 Cid\n  0 20,132 100x16 Dan\n  0 20,152 100x16 Eve\n"
                        "  0 0,172 100x16 3\n  0 100,172 100x16 12\n  0 200,172 100x16 4\n"
                        "  0 0,192 100x16 3\n  0 100,192 100x16 5\n");
}

} // namespace orv::reports::test

namespace orv::reports::test {

TEST_F(GroupTotalsTest, TotalsTakeTextOfNumbersAndDatesAsVariantsDo)
{
    // Only a missing value counts as 0.
    TTable t{{"ID", "D", "S", "W"}, {}};
    for (int i = 0; i < 3; ++i)
        t.Rows.push_back({TVariant(i + 1), TVariant::Date(46000.0 + i * 10), TVariant(std::to_string(5 + i)),
                          TVariant(i ? "word" : "1")});
    // This row's S is null, so SUM("S") gives 5 + 6 + 7 = 18. Its date 46005 lies between the
    // others, so MAX and MIN must look at every row, not only the first or the last.
    t.Rows.push_back({TVariant(4), TVariant::Date(46005.0), TVariant::Null(), TVariant("1")});
    tables["T"] = t;
    const struct
    {
        const char* name;
        const char* formula;
        const char* shown;
    } cases[] = {
        {"sum of numeric text", "SUM(\"S\")", "18"},
        {"latest date", "MAX(\"D\")", "46020"},
        {"earliest date", "MIN(\"D\")", "46000"},
        {"sum of numbers", "SUM(\"ID\")", "10"},
    };
    // Each formula gets a fresh report. The master band has no memo of its own, so the dump holds
    // only the summary line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = NewReport();
        TfrPage* p = AddPage(*r);
        Data(p, btMasterData, "Master", 0, 20, "T");
        AddBand(p, btReportSummary, "Summary", 40, 20);
        AddMemo(p, "S1", 0, 42, 100, 16, c.formula);
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        EXPECT_EQ(Dump(*r), std::string("page 1\n  0 0,92 100x16 ") + c.shown + "\n");
    }
    // Text that is no number is an error of the report, not a 0.
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    Data(p, btMasterData, "Master", 0, 20, "T");
    AddBand(p, btReportSummary, "Summary", 40, 20);
    // W holds "1" and then "word" twice, so SUM must fail the preparation with the conversion
    // message instead of counting the text as 0.
    AddMemo(p, "S1", 0, 42, 100, 16, "SUM(\"W\")");
    EXPECT_FALSE(r->Prepare());
    EXPECT_NE(UI().LastError.find("'word' is not a valid floating point value"), std::string::npos) << UI().LastError;
}

} // namespace orv::reports::test
