// The lines a memo writes into a prepared page.

#include "reports/tests/ReportTestSupport.h"

#include "platform/base/Stream.h"

namespace orv::reports::test {

using platform::base::TVariant;

// Fixture for the lines memos write on prepared pages. Tests that install other text metrics rely
// on TearDown to put the fixed ones back.
class MemoTextTest : public ReportTest
{
protected:
    void TearDown() override
    {
        // The metrics installed by SetReportTextMetrics reach later reports, so the fixed ones are
        // restored before the base teardown; otherwise TStyledWider would leak into the next test.
        SetReportTextMetrics(std::make_unique<TfrFixedTextMetrics>());
        ReportTest::TearDown();
    }

    // The lines of each memo on the prepared pages, in page order.
    static std::vector<std::vector<std::string>> MemoLines(TfrReport& r)
    {
        // Produces one entry per memo view on the prepared pages, with pages in order and views in
        // each page's object order; other views are skipped. Each '\1' is removed, so expected
        // lines are written without it.
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < r.EMFPages.Count(); ++i)
            for (TfrView* v : r.EMFPages.ObjectsToPage(i)->Objects)
                if (platform::component::ObjectAs<TfrMemoView>(v)) {
                    std::vector<std::string> lines;
                    for (std::string l : v->Memo.List().Items()) {
                        std::erase(l, '\1');
                        lines.push_back(l);
                    }
                    out.push_back(lines);
                }
        return out;
    }

    // A master band over T (one column S) with memo M showing S.
    std::unique_ptr<TfrReport> OneField(const std::string& value, bool stretched, int width,
                                        TfrMemoView** memo = nullptr)
    {
        // T gets one row with one column S holding value. M is 50 high at 32, inside the master
        // band (30 to 90), and width decides where its text wraps. If memo is given it receives M,
        // so the test can change M before Prepare.
        tables["T"] = TTable{{"S"}, {{TVariant(value)}}};
        auto r = NewReport();
        TfrPage* p = AddPage(*r);
        TfrBandView* master = AddBand(p, btMasterData, "Master", 30, 60);
        master->Memo.List().Add("T");
        // The stretch flag is taken from the argument, so each test checks its text both in a
        // fixed-height band and in a stretched one.
        master->SetFlag(flBandStretched, stretched);
        TfrMemoView* m = AddMemo(p, "M", 0, 32, width, 50, "S");
        if (memo)
            *memo = m;
        return r;
    }
};

// A final "\r\n" or "\n" adds no empty line, but a blank line before it stays: "abc\r\n\r\n" gives
// "abc" and "".
TEST_F(MemoTextTest, ValueEndingInALineBreakHasNoEmptyLineAfterIt)
{
    const struct
    {
        const char* name;
        const char* value;
        std::vector<std::string> lines;
    } cases[] = {
        {"one line and a break", "abc\r\n", {"abc"}},
        {"a bare line feed", "abc\n", {"abc"}},
        {"no break", "abc", {"abc"}},
        {"an empty line before the break", "abc\r\n\r\n", {"abc", ""}},
        {"two lines", "ab\r\ncd", {"ab", "cd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool stretched : {false, true}) {
            SCOPED_TRACE(stretched ? "stretched" : "fixed height");
            auto r = OneField(c.value, stretched, 300);
            ASSERT_TRUE(r->Prepare()) << UI().LastError;
            auto lines = MemoLines(*r);
            // Exactly one memo must reach the page; otherwise there is no single list of lines to
            // compare.
            ASSERT_EQ(lines.size(), 1u) << Dump(*r);
            EXPECT_EQ(lines[0], c.lines);
        }
    }
}

// Characters 7 pixels wide, 9 in any styled font.
class TStyledWider : public TfrTextMetrics
{
public:
    int TextWidth(const TfrFont& font, const std::string& text) override
    {
        // Seven pixels per character with no style bits set and nine with any, so "mmmm mmmm"
        // measures 63 plain and 81 styled.
        return (font.Style ? 9 : 7) * static_cast<int>(text.size());
    }
    // Heights come from the fixed metrics, so only widths differ between the fonts.
    int FontHeight(const TfrFont& font) override { return m_fixed.FontHeight(font); }

private:
    TfrFixedTextMetrics m_fixed;
};

TEST_F(MemoTextTest, HighlightedTextIsWrappedInTheFontItIsWrittenIn)
{
    SetReportTextMetrics(std::make_unique<TStyledWider>());
    // "mmmm mmmm" fits the width in the plain font (63) but not styled (81).
    for (bool stretched : {false, true}) {
        SCOPED_TRACE(stretched ? "stretched" : "fixed height");
        TfrMemoView* m = nullptr;
        // A width of 67 leaves 63 once the gaps take 4. Plain, two words fit. Styled, "mmmm" (36)
        // fits but two words (81) do not, so the text takes three lines.
        auto r = OneField("mmmm mmmm mmmm", stretched, 63 + 4, &m);
        m->Highlight.FontStyle = 1;
        // Every value is highlighted, so M is drawn in style 1 and must be wrapped with the wider
        // measure.
        m->GetHighlight.Set([](std::optional<bool>& on) { on = true; }, "M.GetHighlight");
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        auto lines = MemoLines(*r);
        ASSERT_EQ(lines.size(), 1u) << Dump(*r);
        EXPECT_EQ(lines[0], (std::vector<std::string>{"mmmm", "mmmm", "mmmm"}));
    }
    // Without the highlight the plain font's two words share a line.
    for (bool stretched : {false, true}) {
        SCOPED_TRACE(stretched ? "plain, stretched" : "plain, fixed height");
        auto r = OneField("mmmm mmmm mmmm", stretched, 63 + 4);
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        auto lines = MemoLines(*r);
        ASSERT_EQ(lines.size(), 1u) << Dump(*r);
        EXPECT_EQ(lines[0], (std::vector<std::string>{"mmmm mmmm", "mmmm"}));
    }
}

TEST_F(MemoTextTest, RotatedTextGoesWholeIntoThePartOfAPageBreak)
{
    // Four lines in a view 20 high: upright only the first fits the part.
    const struct
    {
        const char* name;
        int alignment;
        int written, left;
    } cases[] = {
        {"rotated", 4, 4, 0},
        {"upright", 0, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A standalone memo 20 high with four unwrapped lines, measured and then written. Rotated
        // (alignment 4), it writes all four and keeps none in Memo1. Upright, it writes one and
        // keeps the other three for the next part.
        TfrMemoView m(nullptr);
        m.SetBounds(0, 0, 200, 20);
        m.Alignment = c.alignment;
        m.SetFlag(TfrMemoView::flTextOnly, true);
        m.SetFlag(TfrMemoView::flWordWrap, false);
        m.Memo.List().SetText("a\r\nb\r\nc\r\nd");
        m.MeasureHeight();
        m.StretchState = 2;
        platform::base::TMemoryStream s;
        m.WritePrepared(s);
        // Memo1 holds the lines that were not written.
        EXPECT_EQ(m.Memo1.Count(), c.left);
        // The record: the kind byte, then the view with its lines.
        s.SetPosition(1);
        TfrMemoView written(nullptr);
        written.LoadFromStream(s);
        int lines = 0;
        // Only lines with some character other than '\1' are counted.
        for (const auto& l : written.Memo.List().Items())
            lines += l.find_first_not_of('\1') != std::string::npos;
        EXPECT_EQ(lines, c.written);
    }
}

} // namespace orv::reports::test

namespace orv::reports::test {

TEST_F(MemoTextTest, ThickFrameNarrowsTheLinesAsDrawingDoes)
{
    // "abcd efgh" is 63 pixels: it fits the view's width less the gaps,
    // not less the insets of a frame 3 wide too.
    const struct
    {
        const char* name;
        float frame;
        std::vector<std::string> lines;
    } cases[] = {
        {"thin frame", 1, {"abcd efgh"}},
        {"thick frame", 3, {"abcd", "efgh"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool stretched : {false, true}) {
            SCOPED_TRACE(stretched ? "stretched" : "fixed height");
            TfrMemoView* m = nullptr;
            // A width of 67 less the 4 of the gaps leaves exactly 63 for "abcd efgh". A frame 3
            // wide takes more room, so the words split onto two lines.
            auto r = OneField("abcd efgh", stretched, 4 + 63, &m);
            m->FrameWidth = c.frame;
            m->FrameType = 15;
            ASSERT_TRUE(r->Prepare()) << UI().LastError;
            auto lines = MemoLines(*r);
            ASSERT_EQ(lines.size(), 1u) << Dump(*r);
            EXPECT_EQ(lines[0], c.lines);
        }
    }
}

} // namespace orv::reports::test

namespace orv::reports::test {

// The field a text object binds for generated SQL follows its text: a
// stored formula as a whole, typed text only as a bracketed field name.
TEST_F(MemoTextTest, TheBoundFieldFollowsTheText)
{
    // Each case presets FieldText and FieldAlias, then passes each text through SetFormulaText in
    // turn, and only the final state is checked. For example, typed "[NUMBER]" then "[DDATE]" ends
    // on DDATE, while "[NUMBER]" then "Total" clears both.
    struct Case
    {
        const char* name;
        bool typed;
        std::string fieldText, fieldAlias; // before
        std::vector<std::string> texts;    // written one after another
        std::string wantText, wantAlias;
    } cases[] = {
        {"typed field name", true, "", "", {"[NUMBER]"}, "NUMBER", "NUMBER"},
        {"typed caption", true, "", "", {"Total"}, "", ""},
        {"typed expression", true, "", "", {"[NUMBER] pcs"}, "", ""},
        {"typed sum", true, "", "", {"[SUM(AMOUNT)]"}, "", ""},
        {"typed field, then another", true, "", "", {"[NUMBER]", "[DDATE]"}, "DDATE", "DDATE"},
        {"typed field, then a caption", true, "", "", {"[NUMBER]", "Total"}, "", ""},
        {"typed over a field set by hand", true, "M.PRICE*2", "TOTAL", {"[TOTAL]"}, "M.PRICE*2", "TOTAL"},
        {"typed two lines", true, "", "", {"[NUMBER]", "[NUMBER]\n[DDATE]"}, "", ""},
        {"stored formula", false, "", "", {"NUMBER"}, "NUMBER", "NUMBER"},
        {"stored formula, then another", false, "", "", {"NUMBER", "DDATE"}, "DDATE", "DDATE"},
        {"stored formula over a field set by hand", false, "M.NUMBER", "NUM", {"NUMBER"}, "M.NUMBER", "NUM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrMemoView m(nullptr);
        m.ExpressionsInBrackets = c.typed;
        m.FieldText = c.fieldText;
        m.FieldAlias = c.fieldAlias;
        for (const std::string& text : c.texts) {
            platform::base::TStringList lines;
            // SetText splits at line breaks, so "[NUMBER]\n[DDATE]" arrives as two lines, and the
            // expectation for two lines is no bound field.
            lines.SetText(text);
            m.SetFormulaText(lines);
        }
        // The expectations keep a field set by hand (M.PRICE*2 aliased TOTAL, M.NUMBER aliased
        // NUM) whatever text is written over it.
        EXPECT_EQ(m.FieldText, c.wantText);
        EXPECT_EQ(m.FieldAlias, c.wantAlias);
    }
}

} // namespace orv::reports::test
