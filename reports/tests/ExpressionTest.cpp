#include "reports/tests/ReportTestSupport.h"

#include "platform/base/DateTime.h"
#include "platform/base/DateTimeFormat.h"
#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"

#include <tuple>

namespace orv::reports::test {

using platform::base::TVariant;

// One master band over VALS (groups A, B) with a group footer, a master
// footer and a memo under test.
class ExpressionTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        TTable vals{{"GRP", "V", "I", "D", "S"}, {}};
        double v[] = {5, 3, 7, -2, -8};
        const char* g[] = {"A", "A", "A", "B", "B"};
        for (int i = 0; i < 5; ++i)
            vals.Rows.push_back({TVariant(g[i]), TVariant(v[i]), TVariant(0), TVariant::Date(45000.5), TVariant("s")});
        tables["VALS"] = vals;
        tables["EMPTY"] = TTable{{"GRP", "V"}, {}};
    }

    // Texts the memo in the given band kind prints, in order.
    std::vector<std::string> Texts(const std::string& formula, int kind, const std::string& table = "VALS",
                                   const std::string& format = {}, bool masterVisible = true)
    {
        auto r = NewReport();
        r->DoublePass = doublePass;
        TfrPage* p = AddPage(*r);
        auto* gh = static_cast<TfrGroupHeaderBandView*>(AddBand(p, btGroupHeader, "GroupHeader", 0, 20));
        gh->OnGetCondition.Set(
            [](std::string& c) {
                TVariant v;
                CurrentDataBand()->DataSet->FieldValue("GRP", v);
                c = v.AsString();
            },
            "GroupHeader.OnGetCondition");
        TfrBandView* master = AddBand(p, btMasterData, "Master", 30, 20);
        master->Memo.List().Add(table);
        master->Visible = masterVisible;
        AddBand(p, btGroupFooter, "GroupFooter", 60, 20);
        AddBand(p, btMasterFooter, "MasterFooter", 90, 20);
        int top = kind == btMasterData ? 30 : kind == btGroupFooter ? 60 : kind == btMasterFooter ? 90 : 0;
        TfrMemoView* m = AddMemo(p, "Probe", 0, top + 2, 300, 16, formula);
        m->Format = format;
        lastResult = r->Prepare();
        lastError = UI().LastError;
        std::vector<std::string> out;
        for (int i = 0; i < r->EMFPages.Count(); ++i)
            for (TfrView* v : r->EMFPages.ObjectsToPage(i)->Objects) {
                std::string t = v->Memo.List().Count() ? v->Memo.List()[0] : std::string();
                std::erase(t, '\1');
                out.push_back(t);
            }
        return out;
    }

    bool lastResult = false;
    bool doublePass = false;
    std::string lastError;
};

TEST_F(ExpressionTest, NamesResolveFieldsFirstThenTheScriptEngine)
{
    EXPECT_EQ(Texts("GRP", btMasterData), (std::vector<std::string>{"A", "A", "A", "B", "B"}));
    EXPECT_EQ(Texts("GRP + \"!\"", btMasterData)[0], "A!");
    EXPECT_EQ(Texts("Line", btMasterData), (std::vector<std::string>{"1", "2", "3", "1", "2"}));
    EXPECT_EQ(Texts("LineThrough", btMasterData), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Texts("UPPER(\"x\") + LTRIM(STR(Page))", btMasterData)[0], "X1");
    // FreeSpace: the page bottom (1059) less the current y of the band (30).
    EXPECT_EQ(Texts("FreeSpace", btMasterData)[0], "1029");
}

// The final pass of a double pass counts records as a single pass does.
TEST_F(ExpressionTest, RecordCountersAreTheSameInEitherPassMode)
{
    for (const char* formula : {"Current", "Line", "LineThrough", "LTRIM(STR(Current + 10))"}) {
        SCOPED_TRACE(formula);
        doublePass = false;
        const std::vector<std::string> single = Texts(formula, btMasterData);
        ASSERT_TRUE(lastResult);
        ASSERT_EQ(single.size(), 5u);
        doublePass = true;
        EXPECT_EQ(Texts(formula, btMasterData), single);
        EXPECT_TRUE(lastResult);
    }
}

// What the first pass wrote is not on the final pages: a memo that leaves
// out a repeated value prints it on the final pass as in a single pass.
TEST_F(ExpressionTest, SuppressedMemoOnABreakingBandPrintsInEitherPassMode)
{
    for (bool twoPasses : {false, true}) {
        SCOPED_TRACE(twoPasses ? "double pass" : "single pass");
        auto r = NewReport();
        r->DoublePass = twoPasses;
        TfrPage* p = AddPage(*r);
        // A breaking band's objects are written on the first pass too.
        AddBand(p, btReportTitle, "Title", 0, 20)->SetFlag(flBandBreaked, true);
        AddMemo(p, "Once", 0, 2, 200, 16, "\"once\"")->SetFlag(TfrMemoView::flSuppress, true);
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        EXPECT_EQ(Dump(*r), "page 1\n  0 0,12 200x16 once\n");
    }
}

TEST_F(ExpressionTest, UnknownNameIsAnUndefinedSymbol)
{
    EXPECT_TRUE(Texts("NOSUCH", btMasterData).empty());
    EXPECT_FALSE(lastResult);
    EXPECT_NE(lastError.find("Undefined symbol \"NOSUCH\""), std::string::npos) << lastError;
    EXPECT_NE(lastError.find("Object: Probe"), std::string::npos);
    // Inside a larger expression the engine reports it in its own words.
    Texts("NOSUCH + 1", btMasterData);
    EXPECT_NE(lastError.find("Unknown variable"), std::string::npos) << lastError;
    // A blank line is no symbol at all: it prints nothing.
    Texts("", btMasterData);
    EXPECT_TRUE(lastResult) << lastError;
}

TEST_F(ExpressionTest, FormatsAndHideZeros)
{
    struct Case
    {
        const char* formula;
        const char* format;
        const char* expected;
    } cases[] = {
        {"1234.5", "#,##0.00", "1 234.50"}, // the platform groups thousands with a blank
        {"1234.5", "", "1234.5"},
        {"0.0", "", ""},            // a computed zero is hidden
        {"I", "", "0"},             // an integer zero from a field is not
        {"D", "dd.mm.yyyy", "15.03.2023"},
        {"D", "", "15.03.2023 12:00:00"},
        {"S", "0.00", "s"},
        {"NIL", "0.00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        auto texts = Texts(c.formula, btMasterData, "VALS", c.format);
        ASSERT_FALSE(texts.empty()) << lastError;
        EXPECT_EQ(texts[0], c.expected);
    }
}

TEST_F(ExpressionTest, AggregatesResetWithTheirFooters)
{
    struct Case
    {
        const char* formula;
        int kind;
        std::vector<std::string> expected;
    } cases[] = {
        {"SUM(\"V\")", btGroupFooter, {"15", "-10"}},
        {"AVG(\"V\")", btGroupFooter, {"5", "-5"}},
        {"MIN(\"V\")", btGroupFooter, {"3", "-8"}},
        {"MAX(\"V\")", btGroupFooter, {"7", "-2"}},       // only negatives: the largest of them
        {"COUNT()", btGroupFooter, {"3", "2"}},
        {"SUM(\"V\")", btMasterFooter, {"5"}},             // since the master footer was last shown
        {"SUM(\"V\", \"Master\")", btMasterFooter, {"5"}},
        {"SUM(\"V\", \"Other\")", btMasterFooter, {""}},   // another band: nothing applies (0 is hidden)
        {"MAX(\"V * 2\")", btMasterFooter, {"14"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(Texts(c.formula, c.kind), c.expected) << lastError;
    }
}

TEST_F(ExpressionTest, NumbersAndDatesTakeTheSettingsOfTheRun)
{
    struct Case
    {
        const char* name;
        platform::base::TFormatSettings settings;
        std::vector<std::string> expected; // grouped, plain, date and time, date only, date picture
    } cases[] = {
        {"blank and point", {" ", '.', "dd.mm.yyyy"}, {"1 234 567.50", "1234.5", "15.03.2023 12:00:00", "15.03.2023",
                                                        "15.03.2023"}},
        {"comma and point", {",", '.', "mm/dd/yyyy"}, {"1,234,567.50", "1234.5", "03/15/2023 12:00:00", "03/15/2023",
                                                        "15.03.2023"}},
        {"point and comma", {".", ',', "d.m.yy"}, {"1.234.567,50", "1234,5", "15.3.23 12:00:00", "15.3.23",
                                                   "15.03.2023"}},
        {"no grouping", {"", '.', "yyyy-mm-dd"}, {"1234567.50", "1234.5", "2023-03-15 12:00:00", "2023-03-15",
                                                  "15.03.2023"}},
    };
    tables["VALS"].Rows[0][3] = TVariant::Date(45000.5);
    tables["VALS"].Rows[1][3] = TVariant::Date(45000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::base::FormatSettings() = c.settings;
        std::vector<std::string> got;
        for (const auto& [formula, format, row] :
             std::vector<std::tuple<const char*, const char*, size_t>>{{"1234567.5", "#,##0.00", 0},
                                                                       {"1234.5", "", 0},
                                                                       {"D", "", 0},
                                                                       {"D", "", 1},
                                                                       {"D", "dd.mm.yyyy", 0}}) {
            auto texts = Texts(formula, btMasterData, "VALS", format);
            got.push_back(texts.size() > row ? texts[row] : lastError);
        }
        EXPECT_EQ(got, c.expected);
    }
    platform::base::FormatSettings() = platform::base::TFormatSettings{};
}

TEST_F(ExpressionTest, DatePicturesPrintNamesMinutesAndTheClock)
{
    // English names and the default pictures, whatever the machine's locale.
    platform::base::FormatSettings() = platform::base::TFormatSettings{};
    tables["VALS"].Rows[0][3] =
        TVariant::Date(platform::base::EncodeDate(2023, 3, 15) + platform::base::EncodeTime(21, 5, 7, 0));
    struct Case
    {
        const char* format;
        const char* expected;
    } cases[] = {
        // The designer's own list of date and time pictures.
        {"dd.mm.yyyy", "15.03.2023"},
        {"dd.mm.yy", "15.03.23"},
        {"dd mmmm yyyy", "15 March 2023"},
        {"mmmm yyyy", "March 2023"},
        {"hh:nn:ss", "21:05:07"},
        {"hh:nn", "21:05"},
        // Minutes after an hour, names of days, the 12-hour clock.
        {"hh:mm", "21:05"},
        {"dd.mm.yyyy hh:mm", "15.03.2023 21:05"},
        {"dddd", "Wednesday"},
        {"ddd d mmm", "Wed 15 Mar"},
        {"h:nn am/pm", "9:05 pm"},
        {"", "15.03.2023 21:05:07"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        auto texts = Texts("D", btMasterData, "VALS", c.format);
        ASSERT_FALSE(texts.empty()) << lastError;
        EXPECT_EQ(texts[0], c.expected);
    }
    platform::base::FormatSettings() = platform::base::TFormatSettings{};
}

// Two master data bands, each with a footer below it: a footer's aggregate
// without a band name totals the data band above it.
TEST_F(ExpressionTest, FooterTotalsTheDataBandAboveIt)
{
    tables["MORE"] = TTable{{"GRP", "V"}, {{TVariant("X"), TVariant(10.0)}, {TVariant("Y"), TVariant(20.0)}}};
    struct Case
    {
        const char* first;
        const char* second;
        std::vector<std::string> expected;
    } cases[] = {
        {"SUM(\"V\")", "SUM(\"V\")", {"5", "30"}},
        {"COUNT()", "COUNT()", {"5", "2"}},
        {"MAX(\"V\")", "MIN(\"V\")", {"7", "10"}},
        // Named aggregates stay with the band they name.
        {"SUM(\"V\", \"First\")", "SUM(\"V\", \"Second\")", {"5", "30"}},
        {"COUNT(\"Second\")", "SUM(\"V\")", {"", "30"}}, // printed before Second has records
        // A field only the first band's records have.
        {"COUNT() + SUM(\"I\")", "SUM(\"V\")", {"5", "30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        auto r = NewReport();
        TfrPage* p = AddPage(*r);
        AddBand(p, btMasterData, "First", 0, 20)->Memo.List().Add("VALS");
        AddBand(p, btMasterFooter, "FirstFooter", 30, 20);
        AddMemo(p, "F1", 0, 32, 200, 16, c.first);
        AddBand(p, btMasterData, "Second", 60, 20)->Memo.List().Add("MORE");
        AddBand(p, btMasterFooter, "SecondFooter", 90, 20);
        AddMemo(p, "F2", 0, 92, 200, 16, c.second);
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        std::vector<std::string> totals;
        for (TfrView* v : r->EMFPages.ObjectsToPage(0)->Objects) {
            std::string t = v->Memo.List().Count() ? v->Memo.List()[0] : std::string();
            std::erase(t, '\1');
            totals.push_back(t);
        }
        EXPECT_EQ(totals, c.expected);
    }
}

TEST_F(ExpressionTest, MinAndMaxOverNoRecordsAreEmpty)
{
    // The master footer of an empty source is not shown; a summary is.
    for (const char* f : {"MIN(\"V\")", "MAX(\"V\")"}) {
        SCOPED_TRACE(f);
        auto r = NewReport();
        TfrPage* p = AddPage(*r);
        AddBand(p, btMasterData, "Master", 0, 20)->Memo.List().Add("EMPTY");
        AddBand(p, btReportSummary, "Summary", 30, 20);
        AddMemo(p, "S", 0, 32, 100, 16, std::string("\"[\" + ") + f + " + \"]\"");
        AddMemo(p, "T", 100, 32, 100, 16, f)->Format = "0.00";
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        std::string dump = Dump(*r);
        EXPECT_NE(dump.find("0,12 100x16 []"), std::string::npos) << dump;
        EXPECT_EQ(dump.find("100,12 100x16 "), std::string::npos) << dump;
    }
}

TEST_F(ExpressionTest, CountOfAnInvisibleBandNeedsTheExtraArgument)
{
    EXPECT_EQ(Texts("COUNT(\"\", \"1\")", btMasterFooter, "VALS", "", false), (std::vector<std::string>{"5"}));
    EXPECT_EQ(Texts("COUNT()", btMasterFooter, "VALS", "", false), (std::vector<std::string>{""}));
}

TEST_F(ExpressionTest, TotalPagesIsKnownOnEveryPageOfADoublePass)
{
    auto r = NewReport();
    r->DoublePass = true;
    r->ShowProgress = true;
    TfrPage* p = AddPage(*r);
    TfrBandView* b = AddBand(p, btMasterData, "Master", 0, 20);
    b->Memo.List().Add("VALS");
    b->SetFlag(flBandNewPageAfter, true);
    AddMemo(p, "M", 0, 2, 200, 16, "LTRIM(STR(Page)) + \" of \" + LTRIM(STR(TotalPages))");
    // Messages are processed as each pass begins, before its bands are made.
    UI().OnMessages = [&] { UI().Log.Add(p->BandStore.empty() ? "messages, no bands" : "messages"); };
    ASSERT_TRUE(r->Prepare());
    UI().OnMessages = nullptr;
    ASSERT_EQ(r->EMFPages.Count(), 5);
    EXPECT_NE(Dump(*r).find("1 of 5"), std::string::npos);
    EXPECT_NE(Dump(*r).find("5 of 5"), std::string::npos);
    const auto& log = UI().Log;
    const int begun = log.IndexOf("progress Report preparing | Performing 1st pass:  1");
    ASSERT_GE(begun, 0);
    ASSERT_LT(begun + 2, log.Count());
    EXPECT_EQ(log[begun + 1], "messages, no bands");
    EXPECT_EQ(log[begun + 2], "label Performing 1st pass:  1");
    // The final pass: a step at its start, then one as each new page starts,
    // numbered the prepared page + 1, so the page it leaves.
    std::vector<std::string> labels;
    for (int i = log.IndexOf("label Processing page:  1 from 5"); i >= 0 && i < log.Count() && labels.size() < 5; ++i)
        if (log[i].starts_with("label "))
            labels.push_back(log[i].substr(6));
    EXPECT_EQ(labels, (std::vector<std::string>{"Processing page:  1 from 5", "Processing page:  1 from 5",
                                                "Processing page:  2 from 5", "Processing page:  3 from 5",
                                                "Processing page:  4 from 5"}));
}

TEST_F(ExpressionTest, PageListsForPrinting)
{
    auto r = NewReport();
    for (int i = 0; i < 5; ++i)
        r->EMFPages.Add(AddPage(*r));
    const struct
    {
        const char* text;
        std::vector<int> pages;
    } lists[] = {
        {"1,3-5", {1, 3, 4, 5}},
        {" 2- ", {2, 3, 4, 5}},
        {"5-3", {}},
        {"", {}},
        // A range past the last page lists the pages there are.
        {"4-2147483647", {4, 5}},
        {"2147483647", {2147483647}},
        {"1,3-9", {1, 3, 4, 5}},
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(r->PrintPageList(c.text), c.pages);
    }
    for (const char* bad : {"1,x", "2147483648", "1-99999999999", "99999999999999999999-"}) {
        SCOPED_TRACE(bad);
        try {
            r->PrintPageList(bad);
            ADD_FAILURE() << "accepted";
        } catch (const platform::base::Exception& error) {
            EXPECT_NE(std::string(error.what()).find("is not a valid integer value"), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(ExpressionTest, PageNamesForSelectionByName)
{
    const std::pair<const char*, int> cases[] = {
        {"Page1", 0}, {"page12", 11}, {"PageHeader1", -1}, {"PageFooter", -1}, {"Page", -1}, {"Page1x", -1},
        {"Memo1", -1}, {"Page99999999", -1}};
    for (auto [name, index] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TfrReport::PageIndexOfName(name), index);
    }
}

TEST_F(ExpressionTest, VariablesCompareNamesWithoutCase)
{
    TfrVariables v;
    v.SetValue("Total", TVariant(1));
    v.SetValue("TOTAL", TVariant(2));
    EXPECT_EQ(v.Count(), 1);
    EXPECT_EQ(v.GetValue("total").AsInteger(), 2);
    EXPECT_TRUE(v.GetValue("none").IsNull());
    EXPECT_EQ(v.GetValueByIndex(5).AsInteger(), 0);
    EXPECT_EQ(v.Names(5), "");
}

} // namespace orv::reports::test

namespace orv::reports::test {

// A text object placed with the palette prints what was typed; only what
// stands in square brackets is evaluated.
TEST_F(ExpressionTest, TypedTextPrintsAsTypedAndBracketsAreEvaluated)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* expected; // nullptr: any date, not the words
    } cases[] = {
        {"plain words", "Currency list", "Currency list"},
        {"an expression in brackets", "Total: [1 + 2] items", "Total: 3 items"},
        {"a field", "Row [V]", "Row 5"},
        {"quoted bracket inside", "[\"a]b\"]!", "a]b!"},
        {"an unclosed bracket", "Price [per unit", "Price [per unit"},
        {"the date", "[DATE()]", nullptr},
        {"the date in a sum", "[DATE() + 0.5]", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = NewReport();
        TfrPage* p = AddPage(*r);
        AddBand(p, btMasterData, "Master", 0, 20)->Memo.List().Add("VALS");
        TfrMemoView* m = AddMemo(p, "Memo1", 0, 2, 300, 16, c.text);
        m->ExpressionsInBrackets = true;
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        TfrView* first = r->EMFPages.ObjectsToPage(0)->Objects.at(0);
        std::string printed = first->Memo.List()[0];
        std::erase(printed, '\1');
        if (c.expected) {
            EXPECT_EQ(printed, c.expected);
        } else {
            EXPECT_NE(printed.find(platform::base::FormatDateTime("yyyy", platform::base::Now())), std::string::npos)
                << printed;
        }
    }
    // A stored design's formula stays one expression.
    EXPECT_EQ(Texts("\"Currency list\"", btMasterData).at(0), "Currency list");
}

TEST_F(ExpressionTest, AnErrorNamesTheReportAndTheObject)
{
    auto r = NewReport();
    // A report made in the designer has no component name of its own.
    r->SetName("");
    r->Caption = "Currencies";
    TfrPage* p = AddPage(*r);
    AddBand(p, btMasterData, "Master", 0, 20)->Memo.List().Add("VALS");
    AddMemo(p, "Memo1", 0, 2, 300, 16, "Currency list");
    EXPECT_FALSE(r->Prepare());
    EXPECT_NE(UI().LastError.find("Report: Currencies\r"), std::string::npos) << UI().LastError;
    EXPECT_NE(UI().LastError.find("Object: Memo1\r"), std::string::npos) << UI().LastError;
}

} // namespace orv::reports::test
