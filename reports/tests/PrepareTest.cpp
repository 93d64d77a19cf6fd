/*
 * Tests report preparation, the step that turns design pages with bands and memos into prepared
 * pages. The PrepareTest fixture fills named in-memory tables, and a band's memo names its source
 * table and for a detail band the link to its master. Each case is then compared with the text
 * that Dump gives, one line per page and per object. A parameterised catalogue builds a report per
 * case through a free function and prepares it twice, so preparation must leave the design
 * unchanged. The single tests cover auto-sized memos, sub-reports showing each other, cross-tab
 * cells and totals, the bottom page limit, split bands, an embedded preview, scripts that change
 * band visibility, and groups inside details.
 */
#include "reports/tests/ReportTestSupport.h"

#include "platform/base/Exception.h"
#include "reports/TfrPreview.h"
#include "reports/TfrPrintOutput.h"

#include <iostream>

namespace orv::reports::test {

using platform::base::TVariant;

class PrepareTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // CUSTOMERS gives IDs 1 to 5, two customers in Oslo and three in Rome. The groups in the
        // catalogue depend on that order.
        TTable customers{{"ID", "NAME", "CITY"}, {}};
        const char* names[] = {"Ann", "Bob", "Cid", "Dan", "Eve"};
        const char* cities[] = {"Oslo", "Oslo", "Rome", "Rome", "Rome"};
        for (int i = 0; i < 5; ++i)
            customers.Rows.push_back({TVariant(i + 1), TVariant(names[i]), TVariant(cities[i])});
        tables["CUSTOMERS"] = customers;
        TTable orders{{"CUST", "AMOUNT"}, {}};
        // Order pairs are (customer, amount). Customers 3 and 5 have no orders, which the detail
        // cases depend on. Customer 1 totals 30, customer 2 totals 5 and customer 4 totals 24, 59
        // in all.
        int amounts[][2] = {{1, 10}, {1, 20}, {2, 5}, {4, 7}, {4, 8}, {4, 9}};
        for (auto& a : amounts)
            orders.Rows.push_back({TVariant(a[0]), TVariant(double(a[1]))});
        tables["ORDERS"] = orders;
        TTable many{{"N"}, {}};
        // Sixty single-number rows, enough to fill nine pages in the page-break case.
        for (int i = 1; i <= 60; ++i)
            many.Rows.push_back({TVariant(i)});
        tables["MANY"] = many;
        TTable months{{"MONTH"}, {}};
        for (int i = 1; i <= 9; ++i)
            months.Rows.push_back({TVariant("M" + std::to_string(i))});
        tables["MONTHS"] = months;
        // Two equal rows, used where a repeated value must be suppressed.
        tables["TWICE"] = TTable{{"V"}, {{TVariant("Y")}, {TVariant("Y")}}};
    }

    // Adds a band whose memo's first line names its data source. That is either a table name or,
    // as in "ORDERS/CUST=ID", a table with a link, which the golden dumps show selecting the
    // current master's rows.
    TfrBandView* Data(TfrPage* p, int kind, const std::string& name, int top, int height, const std::string& sql)
    {
        TfrBandView* b = AddBand(p, kind, name, top, height);
        b->Memo.List().Add(sql);
        return b;
    }

    // EXPECT rather than ASSERT, so a failed preparation still returns a dump to compare.
    std::string Run(TfrReport& r)
    {
        EXPECT_TRUE(r.Prepare());
        return Dump(r);
    }
};

// Each report of the catalogue is built by one function; the dumps list one
// line per prepared page and per object (kind, position, size, text).
struct TCatalogueCase
{
    // The case name, also used as the test's name.
    const char* name;
    // Builds the report's pages and bands on the given test fixture.
    void (*build)(PrepareTest& t, TfrReport& r);
    // The golden dump.
    const char* expected;
};

// The using-declarations make the fixture's protected helpers public, so the free build functions
// below can call them through the T cast.
class CatalogueTest : public PrepareTest, public ::testing::WithParamInterface<TCatalogueCase>
{
public:
    using PrepareTest::AddBand;
    using PrepareTest::AddMemo;
    using PrepareTest::AddPage;
    using PrepareTest::Data;
};

// Valid because every build function receives the running CatalogueTest as its PrepareTest. The
// macro is undefined after the last build function.
#define T static_cast<CatalogueTest&>(t)

// Report title, page header, master data, master footer, page footer and summary. Bands are laid
// down from a top offset of 10 in design order: the title at 10 puts its memo at 15, and each
// master row follows 20 lower from 62. "Line" prints each row's record number, COUNT() gives 5,
// and the page footer sits at the bottom of the page (1041).
static void TitleHeaderFooter(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    T.AddBand(p, btReportTitle, "Title", 0, 30);
    T.AddMemo(p, "T1", 0, 5, 200, 20, "\"Customers\"");
    T.AddBand(p, btPageHeader, "Header", 40, 20);
    T.AddMemo(p, "H1", 0, 42, 100, 16, "\"Name\"");
    T.Data(p, btMasterData, "Master", 70, 20, "CUSTOMERS");
    T.AddMemo(p, "M1", 0, 72, 100, 16, "NAME");
    T.AddMemo(p, "M2", 100, 72, 100, 16, "Line");
    T.AddBand(p, btMasterFooter, "Footer", 100, 20);
    T.AddMemo(p, "F1", 0, 102, 100, 16, "COUNT()");
    T.AddBand(p, btPageFooter, "PageFooter", 130, 20);
    T.AddMemo(p, "P1", 0, 132, 100, 16, "\"Page \" + LTRIM(STR(Page))");
    T.AddBand(p, btReportSummary, "Summary", 160, 20);
    T.AddMemo(p, "S1", 0, 162, 200, 16, "\"End\"");
}

// Customers grouped by city, with the condition read from the current data band's CITY field.
// "Line" restarts in each group (1, 2, then 1, 2, 3). The group footer counts and sums IDs per
// group: Oslo 2 and 3, Rome 3 and 12.
static void Groups(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    auto* gh = static_cast<TfrGroupHeaderBandView*>(T.AddBand(p, btGroupHeader, "GroupCity", 0, 20));
    gh->OnGetCondition.Set(
        [](std::string& c) {
            TVariant v;
            CurrentDataBand()->DataSet->FieldValue("CITY", v);
            c = v.AsString();
        },
        "GroupCity.OnGetCondition");
    T.AddMemo(p, "G1", 0, 2, 100, 16, "CITY");
    T.Data(p, btMasterData, "Master", 30, 20, "CUSTOMERS");
    T.AddMemo(p, "M1", 20, 32, 100, 16, "NAME");
    T.AddMemo(p, "M2", 120, 32, 60, 16, "Line");
    T.AddBand(p, btGroupFooter, "GroupFooter", 60, 20);
    T.AddMemo(p, "GF1", 0, 62, 100, 16, "COUNT()");
    T.AddMemo(p, "GF2", 100, 62, 100, 16, "SUM(\"ID\")");
}

// A detail of orders under each customer. Cid and Eve, who have no orders, print no master row at
// all. Detail footers sum per customer (30, 5, 24), and the master footer sums the detail band's
// amounts over all customers (59).
static void MasterDetail(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    T.Data(p, btMasterData, "Master", 0, 20, "CUSTOMERS");
    T.AddMemo(p, "M1", 0, 2, 100, 16, "NAME");
    T.AddBand(p, btDetailHeader, "DetailHeader", 30, 20);
    T.AddMemo(p, "DH", 20, 32, 100, 16, "\"Orders\"");
    T.Data(p, btDetailData, "Detail", 60, 20, "ORDERS/CUST=ID");
    T.AddMemo(p, "D1", 20, 62, 100, 16, "AMOUNT");
    T.AddBand(p, btDetailFooter, "DetailFooter", 90, 20);
    T.AddMemo(p, "DF", 20, 92, 100, 16, "SUM(\"AMOUNT\")");
    T.AddBand(p, btMasterFooter, "MasterFooter", 120, 20);
    T.AddMemo(p, "MF", 0, 122, 100, 16, "SUM(\"AMOUNT\", \"Detail\")");
}

// The same report, but the master band's flag prints customers with no orders: Cid and Eve appear
// with no detail under them.
static void PrintIfDetailEmpty(PrepareTest& t, TfrReport& r)
{
    MasterDetail(t, r);
    r.Pages[0]->FindObject("Master")->SetFlag(flBandPrintIfSubsetEmpty, true);
}

// The large bottom margin shortens the page. Seven 40-high rows fit between the header and the
// footer, so 60 rows take eight full pages and a ninth with four rows. The footer's Page memo
// counts 1 to 9.
static void PageBreaks(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    p->pgMargins = {0, 0, 0, 700};
    T.AddBand(p, btPageHeader, "Header", 0, 20);
    T.AddMemo(p, "H1", 0, 2, 100, 16, "\"Numbers\"");
    T.Data(p, btMasterData, "Master", 30, 40, "MANY");
    T.AddMemo(p, "M1", 0, 32, 100, 16, "N");
    T.AddBand(p, btPageFooter, "PageFooter", 80, 20);
    T.AddMemo(p, "P1", 0, 82, 100, 16, "Page");
}

// A new page after each record except the last: Eve and the summary share page 5.
static void ForceNewPage(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    T.Data(p, btMasterData, "Master", 0, 20, "CUSTOMERS");
    T.AddMemo(p, "M1", 0, 2, 100, 16, "NAME");
    p->FindObject("Master")->SetFlag(flBandNewPageAfter, true);
    r.Pages[0]->FindObject("Master")->Visible = true;
    T.AddBand(p, btReportSummary, "Summary", 40, 20);
    T.AddMemo(p, "S1", 0, 42, 100, 16, "\"Done\"");
}

// Double pass: TotalPages is only known after a first pass, so the footer's "n/5" needs the second
// one.
static void DoublePassTotal(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    r.DoublePass = true;
    T.Data(p, btMasterData, "Master", 0, 20, "CUSTOMERS");
    T.AddMemo(p, "M1", 0, 2, 100, 16, "NAME");
    p->FindObject("Master")->SetFlag(flBandNewPageAfter, true);
    T.AddBand(p, btPageFooter, "PageFooter", 40, 20);
    T.AddMemo(p, "P1", 0, 42, 200, 16, "LTRIM(STR(Page)) + \"/\" + LTRIM(STR(TotalPages))");
}

// Two page columns, the second starting at 378. The margin leaves room for the column header and
// two rows, so Ann and Bob fill column 1, Cid and Dan fill column 2, and Eve opens page 2. Each
// column repeats the column header.
static void PageColumns(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    p->Columns = 2;
    p->ColumnGap = 20;
    p->pgMargins = {0, 0, 0, 980};
    T.AddBand(p, btColumnHeader, "ColHeader", 0, 20);
    T.AddMemo(p, "CH", 0, 2, 100, 16, "\"Col\"");
    T.Data(p, btMasterData, "Master", 30, 20, "CUSTOMERS");
    T.AddMemo(p, "M1", 0, 32, 100, 16, "NAME");
}

// Band columns of 150 with a gap of 10 put records at x 0, 160 and 320, filling across before
// going down. The summary follows below the last row.
static void BandColumns(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    TfrBandView* b = T.Data(p, btMasterData, "Master", 0, 20, "CUSTOMERS");
    b->Columns = 3;
    b->ColumnWidth = 150;
    b->ColumnGap = 10;
    T.AddMemo(p, "M1", 0, 2, 100, 16, "NAME");
    T.AddBand(p, btReportSummary, "Summary", 30, 20);
    T.AddMemo(p, "S1", 0, 32, 100, 16, "\"End\"");
}

// A stretched title that may split: its long memo wraps one word per line, and each page takes
// three lines ("|" marks a line break in the dump). The page footer prints on each of the three
// pages.
static void BreakedBand(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    p->pgMargins = {0, 0, 0, 990};
    T.AddBand(p, btPageFooter, "PageFooter", 200, 10);
    T.AddMemo(p, "P1", 0, 200, 50, 10, "Page");
    TfrBandView* b = T.AddBand(p, btReportTitle, "Title", 0, 20);
    b->SetFlag(flBandStretched | flBandBreaked, true);
    TfrMemoView* m = T.AddMemo(p, "Long", 0, 0, 60, 20, "\"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii\"");
    m->LineSpacing = 0;
    m->Font.Size = 12;
}

// Two sub-report views on the title, at x 0 and 300, each running its own page: customer names on
// the left and six amounts on the right. The summary starts below the taller of the two (137).
static void SubReports(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    TfrPage* left = T.AddPage(r);
    TfrPage* right = T.AddPage(r);
    T.AddBand(p, btReportTitle, "Title", 0, 30);
    T.AddSubReport(p, "SubLeft", 0, 5, 1);
    T.AddSubReport(p, "SubRight", 300, 5, 2);
    T.AddBand(p, btReportSummary, "Summary", 40, 20);
    T.AddMemo(p, "S1", 0, 42, 100, 16, "\"After\"");
    T.Data(left, btMasterData, "LeftData", 0, 20, "CUSTOMERS");
    T.AddMemo(left, "L1", 0, 2, 100, 16, "NAME");
    T.Data(right, btMasterData, "RightData", 0, 20, "ORDERS");
    T.AddMemo(right, "R1", 0, 2, 100, 16, "AMOUNT");
}

// A title band with two sub-report views, at 0 and 300, both showing the
// page of names; gives the page that shows them.
static TfrPage* TwoViewsOfOnePage(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    TfrPage* names = T.AddPage(r);
    T.AddBand(p, btReportTitle, "Title", 0, 30);
    T.AddSubReport(p, "SubLeft", 0, 5, 1);
    T.AddSubReport(p, "SubRight", 300, 5, 1);
    T.Data(names, btMasterData, "NameData", 0, 20, "CUSTOMERS");
    T.AddMemo(names, "N1", 0, 2, 100, 16, "NAME");
    return p;
}

// Each view prints the page, side by side, and what follows the band
// starts below both.
static void SubReportsOfOnePage(PrepareTest& t, TfrReport& r)
{
    // Adds a summary after the title and a count footer on the shown page, so each showing ends
    // with 5.
    TfrPage* p = TwoViewsOfOnePage(t, r);
    T.AddBand(p, btReportSummary, "Summary", 40, 20);
    T.AddMemo(p, "S1", 0, 42, 100, 16, "\"After\"");
    T.AddBand(r.Pages[1], btMasterFooter, "NameFooter", 30, 20);
    T.AddMemo(r.Pages[1], "N2", 0, 32, 100, 16, "COUNT()");
}

// The same when the first showing goes on over a page: the second starts
// below it on the page where it ended.
static void SubReportsOfOnePageOverAPageBreak(PrepareTest& t, TfrReport& r)
{
    // The large margin leaves room for three rows on page 1. The left showing ends on page 2, and
    // the right one starts below it there.
    TwoViewsOfOnePage(t, r)->pgMargins = {0, 0, 0, 990};
}

// The page a sub-report shows may come before the page that shows it: its
// bands' "Force new page" is ignored from the first preparation on.
static void SubReportPageFirst(PrepareTest& t, TfrReport& r)
{
    // The shown page comes first and is printed only through the view on the second page: the
    // golden dump has a single page, with the header's new page after it ignored.
    TfrPage* sub = T.AddPage(r);
    TfrPage* p = T.AddPage(r);
    T.AddBand(p, btReportTitle, "Title", 0, 30);
    T.AddSubReport(p, "SubFirst", 0, 5, 0);
    T.AddBand(sub, btMasterHeader, "SubHeader", 0, 20)->SetFlag(flBandNewPageAfter, true);
    T.AddMemo(sub, "H1", 0, 2, 100, 16, "\"Names\"");
    T.Data(sub, btMasterData, "SubData", 30, 20, "CUSTOMERS");
    T.AddMemo(sub, "L1", 0, 32, 100, 16, "NAME");
}

// A sub-report run for each master record starts its "Suppress repeated
// values" afresh, as a detail band does: one "Y" per master record.
static void SubReportSuppressPerMaster(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    TfrPage* sub = T.AddPage(r);
    // Two master records, each running the sub-report over two equal "Y" rows. Suppression
    // restarts per run, so one "Y" prints per master record.
    T.Data(p, btMasterData, "Master", 0, 30, "TWICE");
    T.AddSubReport(p, "SubRepeats", 0, 5, 1);
    T.Data(sub, btMasterData, "SubData", 0, 20, "TWICE");
    T.AddMemo(sub, "V1", 0, 2, 100, 16, "V")->SetFlag(TfrMemoView::flSuppress, true);
}

// A group inside a sub-report opens once per value, not once per record.
static void SubReportGroups(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    TfrPage* sub = T.AddPage(r);
    T.AddBand(p, btReportTitle, "Title", 0, 30);
    T.AddSubReport(p, "SubGroups", 0, 5, 1);
    // The sub-report's group opens once for Oslo and once for Rome, with the matching names under
    // each.
    auto* gh = static_cast<TfrGroupHeaderBandView*>(T.AddBand(sub, btGroupHeader, "GroupCity", 0, 20));
    gh->OnGetCondition.Set(
        [](std::string& c) {
            TVariant v;
            CurrentDataBand()->DataSet->FieldValue("CITY", v);
            c = v.AsString();
        },
        "GroupCity.OnGetCondition");
    T.AddMemo(sub, "G1", 0, 2, 100, 16, "CITY");
    T.Data(sub, btMasterData, "SubData", 30, 20, "CUSTOMERS");
    T.AddMemo(sub, "L1", 20, 32, 100, 16, "NAME");
}

// A cross band at x 100, 80 wide, repeats its column for each month, so cells fall at 110, 190,
// ... 670. Eight months fit the page width. The ninth continues on page 2 with the header
// repeated.
static void CrossTab(PrepareTest& t, TfrReport& r)
{
    TfrPage* p = T.AddPage(r);
    T.AddBand(p, btPageHeader, "Header", 0, 20);
    T.AddMemo(p, "H1", 0, 2, 60, 16, "\"Name\"");
    T.Data(p, btMasterData, "Master", 30, 20, "CUSTOMERS");
    T.AddMemo(p, "M1", 0, 32, 60, 16, "NAME");
    TfrBandView* cross = T.Data(p, btCrossData, "Cross", 0, 0, "MONTHS");
    cross->SetBounds(100, 0, 80, 200);
    T.AddMemo(p, "C1", 110, 32, 60, 16, "MONTH");
}

// The second page prints on the first, continuing below the first page's title.
static void PrintToPrevPage(PrepareTest& t, TfrReport& r)
{
    TfrPage* p1 = T.AddPage(r);
    T.AddBand(p1, btReportTitle, "Title1", 0, 20);
    T.AddMemo(p1, "A", 0, 2, 100, 16, "\"First\"");
    TfrPage* p2 = T.AddPage(r);
    p2->PrintToPrevPage = true;
    T.AddBand(p2, btReportTitle, "Title2", 0, 20);
    T.AddMemo(p2, "B", 0, 2, 100, 16, "\"Second\"");
}

#undef T

TEST_P(CatalogueTest, GivesItsGoldenPages)
{
    // A fresh report per parameter. The build function gets this fixture so its helpers and tables
    // are used.
    auto r = NewReport();
    GetParam().build(*this, *r);
    std::string first = Run(*r);
    EXPECT_EQ(first, GetParam().expected);
    // The design is back as it was: a second preparation gives the same pages.
    EXPECT_EQ(Run(*r), first);
}

const TCatalogueCase kCatalogue[] = {
    {"TitleHeaderFooter", TitleHeaderFooter,
     "page 1\n"
     "  0 0,15 200x20 Customers\n"
     "  0 0,42 100x16 Name\n"
     "  0 0,62 100x16 Ann\n"
     "  0 100,62 100x16 1\n"
     "  0 0,82 100x16 Bob\n"
     "  0 100,82 100x16 2\n"
     "  0 0,102 100x16 Cid\n"
     "  0 100,102 100x16 3\n"
     "  0 0,122 100x16 Dan\n"
     "  0 100,122 100x16 4\n"
     "  0 0,142 100x16 Eve\n"
     "  0 100,142 100x16 5\n"
     "  0 0,162 100x16 5\n"
     "  0 0,182 200x16 End\n"
     "  0 0,1041 100x16 Page 1\n"},
    {"Groups", Groups,
     "page 1\n"
     "  0 0,12 100x16 Oslo\n"
     "  0 20,32 100x16 Ann\n"
     "  0 120,32 60x16 1\n"
     "  0 20,52 100x16 Bob\n"
     "  0 120,52 60x16 2\n"
     "  0 0,72 100x16 2\n"
     "  0 100,72 100x16 3\n"
     "  0 0,92 100x16 Rome\n"
     "  0 20,112 100x16 Cid\n"
     "  0 120,112 60x16 1\n"
     "  0 20,132 100x16 Dan\n"
     "  0 120,132 60x16 2\n"
     "  0 20,152 100x16 Eve\n"
     "  0 120,152 60x16 3\n"
     "  0 0,172 100x16 3\n"
     "  0 100,172 100x16 12\n"},
    {"MasterDetail", MasterDetail,
     "page 1\n"
     "  0 0,12 100x16 Ann\n"
     "  0 20,32 100x16 Orders\n"
     "  0 20,52 100x16 10\n"
     "  0 20,72 100x16 20\n"
     "  0 20,92 100x16 30\n"
     "  0 0,112 100x16 Bob\n"
     "  0 20,132 100x16 Orders\n"
     "  0 20,152 100x16 5\n"
     "  0 20,172 100x16 5\n"
     "  0 0,192 100x16 Dan\n"
     "  0 20,212 100x16 Orders\n"
     "  0 20,232 100x16 7\n"
     "  0 20,252 100x16 8\n"
     "  0 20,272 100x16 9\n"
     "  0 20,292 100x16 24\n"
     "  0 0,312 100x16 59\n"},
    {"PrintIfDetailEmpty", PrintIfDetailEmpty,
     "page 1\n"
     "  0 0,12 100x16 Ann\n"
     "  0 20,32 100x16 Orders\n"
     "  0 20,52 100x16 10\n"
     "  0 20,72 100x16 20\n"
     "  0 20,92 100x16 30\n"
     "  0 0,112 100x16 Bob\n"
     "  0 20,132 100x16 Orders\n"
     "  0 20,152 100x16 5\n"
     "  0 20,172 100x16 5\n"
     "  0 0,192 100x16 Cid\n"
     "  0 0,212 100x16 Dan\n"
     "  0 20,232 100x16 Orders\n"
     "  0 20,252 100x16 7\n"
     "  0 20,272 100x16 8\n"
     "  0 20,292 100x16 9\n"
     "  0 20,312 100x16 24\n"
     "  0 0,332 100x16 Eve\n"
     "  0 0,352 100x16 59\n"},
    {"PageBreaks", PageBreaks,
     "page 1\n"
     "  0 0,12 100x16 Numbers\n"
     "  0 0,32 100x16 1\n"
     "  0 0,72 100x16 2\n"
     "  0 0,112 100x16 3\n"
     "  0 0,152 100x16 4\n"
     "  0 0,192 100x16 5\n"
     "  0 0,232 100x16 6\n"
     "  0 0,272 100x16 7\n"
     "  0 0,351 100x16 1\n"
     "page 2\n"
     "  0 0,12 100x16 Numbers\n"
     "  0 0,32 100x16 8\n"
     "  0 0,72 100x16 9\n"
     "  0 0,112 100x16 10\n"
     "  0 0,152 100x16 11\n"
     "  0 0,192 100x16 12\n"
     "  0 0,232 100x16 13\n"
     "  0 0,272 100x16 14\n"
     "  0 0,351 100x16 2\n"
     "page 3\n"
     "  0 0,12 100x16 Numbers\n"
     "  0 0,32 100x16 15\n"
     "  0 0,72 100x16 16\n"
     "  0 0,112 100x16 17\n"
     "  0 0,152 100x16 18\n"
     "  0 0,192 100x16 19\n"
     "  0 0,232 100x16 20\n"
     "  0 0,272 100x16 21\n"
     "  0 0,351 100x16 3\n"
     "page 4\n"
     "  0 0,12 100x16 Numbers\n"
     "  0 0,32 100x16 22\n"
     "  0 0,72 100x16 23\n"
     "  0 0,112 100x16 24\n"
     "  0 0,152 100x16 25\n"
     "  0 0,192 100x16 26\n"
     "  0 0,232 100x16 27\n"
     "  0 0,272 100x16 28\n"
     "  0 0,351 100x16 4\n"
     "page 5\n"
     "  0 0,12 100x16 Numbers\n"
     "  0 0,32 100x16 29\n"
     "  0 0,72 100x16 30\n"
     "  0 0,112 100x16 31\n"
     "  0 0,152 100x16 32\n"
     "  0 0,192 100x16 33\n"
     "  0 0,232 100x16 34\n"
     "  0 0,272 100x16 35\n"
     "  0 0,351 100x16 5\n"
     "page 6\n"
     "  0 0,12 100x16 Numbers\n"
     "  0 0,32 100x16 36\n"
     "  0 0,72 100x16 37\n"
     "  0 0,112 100x16 38\n"
     "  0 0,152 100x16 39\n"
     "  0 0,192 100x16 40\n"
     "  0 0,232 100x16 41\n"
     "  0 0,272 100x16 42\n"
     "  0 0,351 100x16 6\n"
     "page 7\n"
     "  0 0,12 100x16 Numbers\n"
     "  0 0,32 100x16 43\n"
     "  0 0,72 100x16 44\n"
     "  0 0,112 100x16 45\n"
     "  0 0,152 100x16 46\n"
     "  0 0,192 100x16 47\n"
     "  0 0,232 100x16 48\n"
     "  0 0,272 100x16 49\n"
     "  0 0,351 100x16 7\n"
     "page 8\n"
     "  0 0,12 100x16 Numbers\n"
     "  0 0,32 100x16 50\n"
     "  0 0,72 100x16 51\n"
     "  0 0,112 100x16 52\n"
     "  0 0,152 100x16 53\n"
     "  0 0,192 100x16 54\n"
     "  0 0,232 100x16 55\n"
     "  0 0,272 100x16 56\n"
     "  0 0,351 100x16 8\n"
     "page 9\n"
     "  0 0,12 100x16 Numbers\n"
     "  0 0,32 100x16 57\n"
     "  0 0,72 100x16 58\n"
     "  0 0,112 100x16 59\n"
     "  0 0,152 100x16 60\n"
     "  0 0,351 100x16 9\n"},
    {"ForceNewPage", ForceNewPage,
     "page 1\n"
     "  0 0,12 100x16 Ann\n"
     "page 2\n"
     "  0 0,12 100x16 Bob\n"
     "page 3\n"
     "  0 0,12 100x16 Cid\n"
     "page 4\n"
     "  0 0,12 100x16 Dan\n"
     "page 5\n"
     "  0 0,12 100x16 Eve\n"
     "  0 0,32 100x16 Done\n"},
    {"DoublePassTotal", DoublePassTotal,
     "page 1\n"
     "  0 0,12 100x16 Ann\n"
     "  0 0,1041 200x16 1/5\n"
     "page 2\n"
     "  0 0,12 100x16 Bob\n"
     "  0 0,1041 200x16 2/5\n"
     "page 3\n"
     "  0 0,12 100x16 Cid\n"
     "  0 0,1041 200x16 3/5\n"
     "page 4\n"
     "  0 0,12 100x16 Dan\n"
     "  0 0,1041 200x16 4/5\n"
     "page 5\n"
     "  0 0,12 100x16 Eve\n"
     "  0 0,1041 200x16 5/5\n"},
    {"PageColumns", PageColumns,
     "page 1\n"
     "  0 0,12 100x16 Col\n"
     "  0 0,32 100x16 Ann\n"
     "  0 0,52 100x16 Bob\n"
     "  0 378,12 100x16 Col\n"
     "  0 378,32 100x16 Cid\n"
     "  0 378,52 100x16 Dan\n"
     "page 2\n"
     "  0 0,12 100x16 Col\n"
     "  0 0,32 100x16 Eve\n"},
    {"BandColumns", BandColumns,
     "page 1\n"
     "  0 0,12 100x16 Ann\n"
     "  0 160,12 100x16 Bob\n"
     "  0 320,12 100x16 Cid\n"
     "  0 0,32 100x16 Dan\n"
     "  0 160,32 100x16 Eve\n"
     "  0 0,52 100x16 End\n"},
    {"BreakedBand", BreakedBand,
     "page 1\n"
     "  0 0,10 60x58 aaaa|bbbb|cccc|\n"
     "  0 0,69 50x10 1\n"
     "page 2\n"
     "  0 0,10 60x57 dddd|eeee|ffff|\n"
     "  0 0,69 50x10 2\n"
     "page 3\n"
     "  0 0,10 60x51 gggg|hhhh|iiii\n"
     "  0 0,69 50x10 3\n"},
    {"SubReports", SubReports,
     "page 1\n"
     "  0 0,17 100x16 Ann\n"
     "  0 0,37 100x16 Bob\n"
     "  0 0,57 100x16 Cid\n"
     "  0 0,77 100x16 Dan\n"
     "  0 0,97 100x16 Eve\n"
     "  0 300,17 100x16 10\n"
     "  0 300,37 100x16 20\n"
     "  0 300,57 100x16 5\n"
     "  0 300,77 100x16 7\n"
     "  0 300,97 100x16 8\n"
     "  0 300,117 100x16 9\n"
     "  0 0,137 100x16 After\n"},
    {"SubReportsOfOnePage", SubReportsOfOnePage,
     "page 1\n"
     "  0 0,17 100x16 Ann\n"
     "  0 0,37 100x16 Bob\n"
     "  0 0,57 100x16 Cid\n"
     "  0 0,77 100x16 Dan\n"
     "  0 0,97 100x16 Eve\n"
     "  0 0,117 100x16 5\n"
     "  0 300,17 100x16 Ann\n"
     "  0 300,37 100x16 Bob\n"
     "  0 300,57 100x16 Cid\n"
     "  0 300,77 100x16 Dan\n"
     "  0 300,97 100x16 Eve\n"
     "  0 300,117 100x16 5\n"
     "  0 0,137 100x16 After\n"},
    {"SubReportsOfOnePageOverAPageBreak", SubReportsOfOnePageOverAPageBreak,
     "page 1\n"
     "  0 0,17 100x16 Ann\n"
     "  0 0,37 100x16 Bob\n"
     "  0 0,57 100x16 Cid\n"
     "page 2\n"
     "  0 0,12 100x16 Dan\n"
     "  0 0,32 100x16 Eve\n"
     "  0 300,52 100x16 Ann\n"
     "page 3\n"
     "  0 300,12 100x16 Bob\n"
     "  0 300,32 100x16 Cid\n"
     "  0 300,52 100x16 Dan\n"
     "page 4\n"
     "  0 300,12 100x16 Eve\n"},
    {"SubReportPageFirst", SubReportPageFirst,
     "page 1\n"
     "  0 0,17 100x16 Names\n"
     "  0 0,37 100x16 Ann\n"
     "  0 0,57 100x16 Bob\n"
     "  0 0,77 100x16 Cid\n"
     "  0 0,97 100x16 Dan\n"
     "  0 0,117 100x16 Eve\n"},
    {"SubReportGroups", SubReportGroups,
     "page 1\n"
     "  0 0,17 100x16 Oslo\n"
     "  0 20,37 100x16 Ann\n"
     "  0 20,57 100x16 Bob\n"
     "  0 0,77 100x16 Rome\n"
     "  0 20,97 100x16 Cid\n"
     "  0 20,117 100x16 Dan\n"
     "  0 20,137 100x16 Eve\n"},
    {"SubReportSuppressPerMaster", SubReportSuppressPerMaster,
     "page 1\n"
     "  0 0,17 100x16 Y\n"
     "  0 0,62 100x16 Y\n"},
    {"CrossTab", CrossTab,
     "page 1\n"
     "  0 0,12 60x16 Name\n"
     "  0 0,32 60x16 Ann\n"
     "  0 110,32 60x16 M1\n"
     "  0 190,32 60x16 M2\n"
     "  0 270,32 60x16 M3\n"
     "  0 350,32 60x16 M4\n"
     "  0 430,32 60x16 M5\n"
     "  0 510,32 60x16 M6\n"
     "  0 590,32 60x16 M7\n"
     "  0 670,32 60x16 M8\n"
     "  0 0,52 60x16 Bob\n"
     "  0 110,52 60x16 M1\n"
     "  0 190,52 60x16 M2\n"
     "  0 270,52 60x16 M3\n"
     "  0 350,52 60x16 M4\n"
     "  0 430,52 60x16 M5\n"
     "  0 510,52 60x16 M6\n"
     "  0 590,52 60x16 M7\n"
     "  0 670,52 60x16 M8\n"
     "  0 0,72 60x16 Cid\n"
     "  0 110,72 60x16 M1\n"
     "  0 190,72 60x16 M2\n"
     "  0 270,72 60x16 M3\n"
     "  0 350,72 60x16 M4\n"
     "  0 430,72 60x16 M5\n"
     "  0 510,72 60x16 M6\n"
     "  0 590,72 60x16 M7\n"
     "  0 670,72 60x16 M8\n"
     "  0 0,92 60x16 Dan\n"
     "  0 110,92 60x16 M1\n"
     "  0 190,92 60x16 M2\n"
     "  0 270,92 60x16 M3\n"
     "  0 350,92 60x16 M4\n"
     "  0 430,92 60x16 M5\n"
     "  0 510,92 60x16 M6\n"
     "  0 590,92 60x16 M7\n"
     "  0 670,92 60x16 M8\n"
     "  0 0,112 60x16 Eve\n"
     "  0 110,112 60x16 M1\n"
     "  0 190,112 60x16 M2\n"
     "  0 270,112 60x16 M3\n"
     "  0 350,112 60x16 M4\n"
     "  0 430,112 60x16 M5\n"
     "  0 510,112 60x16 M6\n"
     "  0 590,112 60x16 M7\n"
     "  0 670,112 60x16 M8\n"
     "page 2\n"
     "  0 0,12 60x16 Name\n"
     "  0 20,32 60x16 M9\n"
     "  0 20,52 60x16 M9\n"
     "  0 20,72 60x16 M9\n"
     "  0 20,92 60x16 M9\n"
     "  0 20,112 60x16 M9\n"},
    {"PrintToPrevPage", PrintToPrevPage,
     "page 1\n"
     "  0 0,12 100x16 First\n"
     "  0 0,32 100x16 Second\n"},
};

// Each instance is named after its case, so single cases can be picked by name.
INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueTest, ::testing::ValuesIn(kCatalogue),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrepareTest, AnAutoSizeMemoPrintsItsWholeLineOnABandThatDoesNotStretch)
{
    // 31 characters of 7 pixels: 217, with frame and gaps 223 wide. The
    // width follows the text, a right-aligned memo keeps its right edge
    // (at 360) and a rotated one takes the text's extent as its height.
    const struct
    {
        // alignment is the value stored in the memo's Alignment.
        const char* name;
        int alignment;
        const char* expected;
    } cases[] = {
        {"left", 0, "page 1\n  0 300,12 223x18 Tom Sawyer and Huckleberry Finn\n"},
        {"right", 1, "page 1\n  0 137,12 223x18 Tom Sawyer and Huckleberry Finn\n"},
        {"rotated", 4, "page 1\n  0 300,12 60x223 Tom Sawyer and Huckleberry Finn\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A memo 60 wide, on a band that does not stretch, with auto-width set.
        auto r = NewReport();
        TfrPage* p = AddPage(*r);
        AddBand(p, btReportTitle, "Title", 0, 30);
        TfrMemoView* m = AddMemo(p, "Auto", 300, 2, 60, 18, "\"Tom Sawyer and Huckleberry Finn\"");
        m->SetFlag(TfrMemoView::flAutoWidth, true);
        m->Alignment = c.alignment;
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        // Worked numbers: 31 characters of 7 pixels give 217, and 223 with frame and gaps.
        // Right-aligned, the right edge stays at 300 + 60 = 360, so x becomes 360 - 223 = 137.
        // Rotated, the width stays 60 and the height becomes 223.
        EXPECT_EQ(Dump(*r), c.expected);
        // The design keeps its own size for the next preparation.
        EXPECT_EQ(r->FindView("Auto")->dx, 60);
        EXPECT_EQ(r->FindView("Auto")->x, 300);
        EXPECT_EQ(r->FindView("Auto")->dy, 18);
    }
}

// Sub-report pages that show each other: a page is not formed again inside
// its own run, so preparation ends.
TEST_F(PrepareTest, SubReportPagesShowingEachOtherAreFormedOncePerRun)
{
    // The title shows the second page. The second page shows the third, and the third shows the
    // second again.
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    TfrPage* second = AddPage(*r);
    TfrPage* third = AddPage(*r);
    AddBand(p, btReportTitle, "Title", 0, 30);
    AddSubReport(p, "SubA", 0, 5, 1);
    Data(second, btMasterData, "Second", 0, 30, "TWICE");
    AddMemo(second, "V2", 0, 2, 100, 16, "V");
    AddSubReport(second, "SubB", 100, 5, 2);
    Data(third, btMasterData, "Third", 0, 30, "TWICE");
    AddMemo(third, "V3", 0, 2, 100, 16, "\"3\"");
    AddSubReport(third, "SubC", 100, 5, 1);
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    // The third page's view back to the second page shows nothing.
    EXPECT_EQ(Dump(*r), "page 1\n"
                        "  0 0,17 100x16 Y\n"
                        "  0 100,22 100x16 3\n"
                        "  0 100,52 100x16 3\n"
                        "  0 0,82 100x16 Y\n"
                        "  0 100,87 100x16 3\n"
                        "  0 100,117 100x16 3\n");
}

TEST_F(PrepareTest, ASubReportRecordTallerThanAPageGoesOnPastItsBottom)
{
    auto r = NewReport();
    // Bounded: a report that asks for page after page is cancelled.
    r->ShowProgress = true;
    // Progress steps are shown, and the test UI cancels after 50 of them, so a preparation that
    // keeps adding pages stops rather than running on.
    UI().CancelAfterSteps = 50;
    TfrPage* p = AddPage(*r);
    TfrPage* sub = AddPage(*r);
    // The large bottom margin makes a record taller than the room below the title.
    p->pgMargins = {0, 0, 0, 990};
    AddBand(p, btPageFooter, "PageFooter", 200, 10);
    AddMemo(p, "P1", 0, 200, 50, 10, "Page");
    AddBand(p, btReportTitle, "Title", 0, 30);
    AddSubReport(p, "Sub", 0, 5, 1);
    TfrBandView* b = AddBand(sub, btMasterData, "SubData", 0, 20);
    b->Memo.List().Add("CUSTOMERS");
    b->SetFlag(flBandStretched, true);
    TfrMemoView* m = AddMemo(sub, "Long", 0, 0, 60, 20, "\"aaaa bbbb cccc dddd eeee ffff\"");
    m->LineSpacing = 0;
    m->Font.Size = 12;
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    // The first record does not fit below the title: a page per record
    // from the second page on, each record whole on its page.
    const std::string pages = Dump(*r);
    // The first page holds only the title, and each of pages 2 to 6 holds one whole record: five
    // records, six pages.
    ASSERT_EQ(r->EMFPages.Count(), 6) << pages;
    size_t records = 0;
    // Counts the records printed whole, with all six lines together.
    for (size_t at = pages.find("aaaa|bbbb|cccc|dddd|eeee|ffff"); at != std::string::npos;
         at = pages.find("aaaa|bbbb|cccc|dddd|eeee|ffff", at + 1))
        ++records;
    EXPECT_EQ(records, 5u) << pages;
}

TEST_F(PrepareTest, PageWidthCellOfACrossBandTakesTheColumnsWidth)
{
    // Two quarters, so two cross cells per row.
    tables["QUARTERS"] = TTable{{"Q"}, {{TVariant(1)}, {TVariant(2)}}};
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    Data(p, btMasterData, "Master", 30, 20, "CUSTOMERS");
    AddMemo(p, "M1", 0, 32, 60, 16, "NAME");
    Data(p, btCrossData, "Cross", 0, 0, "QUARTERS")->SetBounds(100, 0, 80, 200);
    // baWidth makes each cell as wide as the cross band's column (80), not its own 60: cells at
    // 110 and 190, 80 wide.
    AddMemo(p, "C1", 110, 32, 60, 16, "Cross.Q")->BandAlign = baWidth;
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    const std::string dump = Dump(*r);
    // Only the first row is compared, up to Bob's name.
    EXPECT_EQ(dump.substr(0, dump.find("Bob")), "page 1\n  0 0,12 60x16 Ann\n  0 110,12 80x16 1\n  0 190,12 80x16 2\n  0 0,32 60x16 ");
}

TEST_F(PrepareTest, CrossTabTotalsPerColumnAndRowsAsTallAsTheirCells)
{
    tables["QUARTERS"] = TTable{{"Q"}, {{TVariant(1)}, {TVariant(2)}, {TVariant(3)}}};
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    // The stretched master band lets a row grow with its tallest cell.
    Data(p, btMasterData, "Master", 30, 20, "CUSTOMERS")->SetFlag(flBandStretched, true);
    AddMemo(p, "M1", 0, 32, 60, 16, "NAME");
    Data(p, btCrossData, "Cross", 0, 0, "QUARTERS")->SetBounds(100, 0, 80, 200);
    // Bob's second quarter wraps to three lines: his whole row grows.
    AddMemo(p, "C1", 110, 32, 60, 16,
            "IF(Master.ID = 2, IF(Cross.Q = 2, \"aaaa bbbb cccc\", Master.ID * Cross.Q), Master.ID * Cross.Q)");
    AddBand(p, btMasterFooter, "Footer", 60, 20);
    AddMemo(p, "F1", 0, 62, 60, 16, "\"Total\"");
    AddMemo(p, "F2", 110, 62, 60, 16, "SUM(\"Master.ID * Cross.Q\")");
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    // Each column sums its own cells: 15 x 1, 15 x 2, 15 x 3.
    EXPECT_EQ(Dump(*r), "page 1\n"
                        "  0 0,12 60x16 Ann\n  0 110,12 60x16 1\n  0 190,12 60x16 2\n  0 270,12 60x16 3\n"
                        "  0 0,32 60x47 Bob\n  0 110,32 60x47 2\n  0 190,32 60x47 aaaa|bbbb|cccc\n"
                        "  0 270,32 60x47 6\n"
                        "  0 0,81 60x16 Cid\n  0 110,81 60x16 3\n  0 190,81 60x16 6\n  0 270,81 60x16 9\n"
                        "  0 0,101 60x16 Dan\n  0 110,101 60x16 4\n  0 190,101 60x16 8\n  0 270,101 60x16 12\n"
                        "  0 0,121 60x16 Eve\n  0 110,121 60x16 5\n  0 190,121 60x16 10\n  0 270,121 60x16 15\n"
                        "  0 0,141 60x16 Total\n  0 110,141 60x16 15\n  0 190,141 60x16 30\n  0 270,141 60x16 45\n");
}

TEST_F(PrepareTest, TotalsOfDifferentFieldsInOneFooterEachSumTheirOwn)
{
    // Amounts 10, 20 and 5. Quantities 1, 2 and 4.
    tables["LINES"] = TTable{{"AMOUNT", "QTY"},
                             {{TVariant(10.0), TVariant(1)}, {TVariant(20.0), TVariant(2)}, {TVariant(5.0), TVariant(4)}}};
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    Data(p, btMasterData, "Master", 0, 20, "LINES");
    AddMemo(p, "M1", 0, 2, 60, 16, "AMOUNT");
    AddBand(p, btMasterFooter, "Footer", 30, 20);
    AddMemo(p, "F1", 0, 32, 60, 16, "SUM(\"AMOUNT\")");
    AddMemo(p, "F2", 100, 32, 60, 16, "SUM(\"QTY\")");
    AddMemo(p, "F3", 200, 32, 60, 16, "MAX(\"QTY\")");
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    // Each footer memo keeps its own total: amounts sum to 35, quantities to 7, and the largest
    // quantity is 4.
    EXPECT_EQ(Dump(*r), "page 1\n"
                        "  0 0,12 60x16 10\n  0 0,32 60x16 20\n  0 0,52 60x16 5\n"
                        "  0 0,72 60x16 35\n  0 100,72 60x16 7\n  0 200,72 60x16 4\n");
}

TEST_F(PrepareTest, ABandEndingOnTheBottomLimitStaysOnItsPage)
{
    // Two rows, 20 high each.
    tables["TWO"] = TTable{{"N"}, {{TVariant(1)}, {TVariant(2)}}};
    // The title leaves room for exactly two rows of 20 above the limit (369
    // with these margins), then for one pixel less.
    const struct
    {
        const char* name;
        int title;
        const char* pages;
    } cases[] = {
        {"the second row ends on the limit", 319,
         "page 1\n  0 0,331 60x16 1\n  0 0,351 60x16 2\n"},
        {"the second row ends one pixel below it", 320,
         "page 1\n  0 0,332 60x16 1\npage 2\n  0 0,12 60x16 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A stretched row measures its memo again on the new page, over its
        // own record.
        for (bool stretched : {false, true}) {
            SCOPED_TRACE(stretched ? "stretched" : "fixed height");
            auto r = NewReport();
            TfrPage* p = AddPage(*r);
            p->pgMargins = {0, 0, 0, 700};
            AddBand(p, btReportTitle, "Title", 0, c.title);
            // Both fixed and stretched rows must break at the same place.
            Data(p, btMasterData, "Master", 400, 20, "TWO")->SetFlag(flBandStretched, stretched);
            AddMemo(p, "M1", 0, 402, 60, 16, "N");
            EXPECT_EQ(Run(*r), c.pages) << UI().LastError;
        }
    }
}

TEST_F(PrepareTest, BreakedBandMovesWhatLiesBelowAContinuingObject)
{
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    p->pgMargins = {0, 0, 0, 990};
    TfrBandView* b = AddBand(p, btReportTitle, "Title", 0, 150);
    // A stretched band that may split, with a long memo at its top. One word per line, four lines
    // fit on page 1.
    b->SetFlag(flBandStretched | flBandBreaked, true);
    TfrMemoView* m = AddMemo(p, "Long", 0, 0, 60, 20, "\"aaaa bbbb cccc dddd eeee ffff\"");
    m->LineSpacing = 0;
    m->Font.Size = 12;
    // Below the text and across it, below it beside it.
    for (auto [name, x] : {std::pair<const char*, int>{"Sign", 0}, {"Side", 100}}) {
        // Two short memos at 140 that do not stretch: "Sign" directly below the long memo, and
        // "Side" beside the memo's column.
        TfrMemoView* s = AddMemo(p, name, x, 140, 60, 10, std::string("\"") + name + "\"");
        s->SetFlag(flStretched, false);
    }
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    // The text ends on page 2: "Sign" keeps its distance to the memo's end
    // and comes with it; "Side" stays where the band puts it, on page 3.
    EXPECT_EQ(Dump(*r), "page 1\n  0 0,10 60x68 aaaa|bbbb|cccc|dddd|\n"
                        "page 2\n  0 0,10 60x35 eeee|ffff\n  0 0,28 60x10 Sign\n"
                        "page 3\n  0 100,16 60x10 Side\n");
}

// An embedded preview that counts how often it was asked to draw again.
class TCountingPreview : public TfrPreview
{
public:
    using TfrPreview::TfrPreview;
    // Counts PagesChanged calls.
    int Changes = 0;

protected:
    // Called when the preview must draw its pages again.
    void PagesChanged() override { ++Changes; }
};

// A printer job that prints nowhere.
class TQuietOutput : public TfrPrintOutput
{
public:
    // Every printing hook does nothing. The printer index is fixed at 0 and the printer name is
    // fixed.
    int PrinterIndex() const override { return 0; }
    void SetPrinterIndex(int) override {}
    std::string PrinterName() const override { return "Orvenda PDF"; }
    void BeginDoc(const std::string&, int, const TfrEMFPage&) override {}
    void NewPage(const TfrEMFPage&) override {}
    void DrawPage(TfrPage&, const TfrEMFPage&) override {}
    void EndDoc() override {}
    void Abort() override {}
};

TEST_F(PrepareTest, EmbeddedPreviewShowsThePagesInPlaceOfAWindow)
{
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    AddBand(p, btReportTitle, "Title", 0, 20);
    AddMemo(p, "M", 0, 2, 100, 16, "\"Shown\"");
    // An embedded preview with no parent control.
    auto preview = std::make_unique<TCountingPreview>(nullptr);
    r->SetPreview(preview.get());
    // Show prepares and hands the pages to the embedded preview: it draws once, and the log shows
    // no preview window.
    r->Show();
    EXPECT_EQ(preview->Report(), r.get());
    EXPECT_EQ(preview->Changes, 1);
    EXPECT_EQ(UI().Log.IndexOf("preview Preview 1"), -1) << "no preview window";

    // Printing without pages shows none in the control meanwhile.
    TfrReport* seenByPrinter = r.get();
    // Records which report the preview holds while printing runs.
    r->OnPrintReport.Set([&] { seenByPrinter = preview->Report(); }, "Report1.OnPrintReport");
    // The quiet output replaces the print output for the whole process until it is reset at the
    // end.
    SetReportPrintOutput(std::make_unique<TQuietOutput>());
    r->EMFPages.Clear();
    // While pages are printed without a preview of them, the control shows no report. Afterwards
    // it shows the report again.
    r->PrintPrepared("", 1, true);
    EXPECT_EQ(seenByPrinter, nullptr);
    EXPECT_EQ(preview->Report(), r.get());
    SetReportPrintOutput(nullptr);

    // The property empties when the control goes, and the control forgets
    // a report that goes.
    auto other = std::make_unique<TCountingPreview>(nullptr);
    // A second preview is connected. Deleting the first clears the report's Preview, and deleting
    // the report clears the second preview's Report.
    other->Connect(r.get());
    preview.reset();
    EXPECT_EQ(r->Preview(), nullptr);
    r.reset();
    EXPECT_EQ(other->Report(), nullptr);
}

TEST_F(PrepareTest, TwoMasterBandsEachPrintTheFieldsOfTheirOwnSource)
{
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    Data(p, btMasterData, "Customers", 0, 20, "CUSTOMERS");
    AddMemo(p, "M1", 0, 2, 60, 16, "NAME");
    Data(p, btMasterData, "Months", 30, 20, "MONTHS");
    AddMemo(p, "M2", 0, 32, 60, 16, "MONTH");
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    const std::string dump = Dump(*r);
    // Customers take rows 12 to 92. The months band follows at 112, and its ninth row lands at 112
    // + 8 * 20 = 272.
    EXPECT_NE(dump.find("  0 0,112 60x16 M1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  0 0,272 60x16 M9\n"), std::string::npos) << dump;
}

TEST_F(PrepareTest, BandsShownOrHiddenByAScriptWhileThePagesAreBuiltFollowIt)
{
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    auto* master = static_cast<TfrDataBandView*>(Data(p, btMasterData, "Master", 30, 20, "CUSTOMERS"));
    AddMemo(p, "M1", 0, 32, 60, 16, "NAME");
    AddBand(p, btMasterHeader, "Header", 0, 20);
    AddMemo(p, "H1", 0, 2, 60, 16, "\"Names\"");
    AddBand(p, btMasterFooter, "Footer", 60, 20);
    AddMemo(p, "F1", 0, 62, 60, 16, "COUNT()");
    // The data band's first record hides the header and the footer, as a
    // handler of the report's script would.
    master->OnFirst.Set([&r](platform::component::TObject*) {
        r->FindView("Header")->Visible = false;
        r->FindView("Footer")->Visible = false;
    }, "Master.OnFirst");
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    const std::string dump = Dump(*r);
    EXPECT_EQ(dump.find("Names"), std::string::npos) << dump;
    EXPECT_EQ(dump.find(" 5\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("  0 0,12 60x16 Ann\n"), std::string::npos) << dump;
}

// The final pass of a double pass starts with the bands as the first pass
// started with them, not as its scripts left them.
TEST_F(PrepareTest, TheFinalPassStartsWithTheBandsAsTheFirstDid)
{
    auto r = NewReport();
    // The first pass only counts pages. The dump comes from the final pass.
    r->DoublePass = true;
    TfrPage* p = AddPage(*r);
    AddBand(p, btPageHeader, "Top", 0, 20);
    AddMemo(p, "T1", 0, 2, 60, 16, "\"Top\"");
    auto* master = static_cast<TfrDataBandView*>(Data(p, btMasterData, "Master", 30, 20, "CUSTOMERS"));
    master->SetFlag(flBandNewPageAfter, true);
    AddMemo(p, "M1", 0, 32, 60, 16, "NAME");
    // Hides the page header at the first move to a next record. In the final pass the header is
    // visible again at the start, so page 1 shows "Top" and the later pages do not.
    master->OnNext.Set([&r](platform::component::TObject*) { r->FindView("Top")->Visible = false; }, "Master.OnNext");
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    const std::string dump = Dump(*r);
    EXPECT_EQ(dump.substr(0, dump.find("page 2")), "page 1\n  0 0,12 60x16 Top\n  0 0,32 60x16 Ann\n");
    EXPECT_EQ(dump.find("Top", dump.find("page 2")), std::string::npos) << dump;
}

// A group header naming a detail band groups that band's records, under
// each master record; its own fields are the detail's.
TEST_F(PrepareTest, GroupOfADetailBandBreaksOverTheDetailsOfEachMaster)
{
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    Data(p, btMasterData, "Master", 0, 20, "CUSTOMERS");
    AddMemo(p, "M1", 0, 2, 60, 16, "NAME");
    auto* gh = static_cast<TfrGroupHeaderBandView*>(AddBand(p, btGroupHeader, "Size", 30, 20));
    // The group header is tied to the detail band by name, so its condition runs over the orders
    // of each customer.
    gh->DataBand = "Detail";
    gh->OnGetCondition.Set(
        [](std::string& c) {
            TVariant v;
            CurrentDataBand()->DataSet->FieldValue("AMOUNT", v);
            // The condition is read from the detail's current record: amounts of 9 or more are
            // "big".
            c = v.AsDouble() >= 9 ? "big" : "small";
        },
        "Size.OnGetCondition");
    AddMemo(p, "G1", 20, 32, 60, 16, "IF(AMOUNT >= 9, \"big\", \"small\")");
    Data(p, btDetailData, "Detail", 60, 20, "ORDERS/CUST=ID");
    AddMemo(p, "D1", 40, 62, 60, 16, "AMOUNT");
    AddBand(p, btGroupFooter, "SizeFooter", 90, 20);
    // COUNT over the detail band counts the group's order rows.
    AddMemo(p, "GF1", 20, 92, 60, 16, "COUNT(\"Detail\")");
    ASSERT_TRUE(r->Prepare()) << UI().LastError;
    // Dan's orders 7, 8 and 9 give a "small" group of two, then a "big" group of one. Groups
    // restart under each customer, so Bob's single 5 gets a group of its own.
    EXPECT_EQ(Dump(*r), "page 1\n"
                        "  0 0,12 60x16 Ann\n  0 20,32 60x16 big\n  0 40,52 60x16 10\n  0 40,72 60x16 20\n"
                        "  0 20,92 60x16 2\n"
                        "  0 0,112 60x16 Bob\n  0 20,132 60x16 small\n  0 40,152 60x16 5\n  0 20,172 60x16 1\n"
                        "  0 0,192 60x16 Dan\n  0 20,212 60x16 small\n  0 40,232 60x16 7\n  0 40,252 60x16 8\n"
                        "  0 20,272 60x16 2\n  0 20,292 60x16 big\n  0 40,312 60x16 9\n  0 20,332 60x16 1\n");
}

} // namespace orv::reports::test
