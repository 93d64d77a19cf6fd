/*
 * Checks the SQL highlighter on sample lines, across lines through ScanText, and on random bytes,
 * comparing spans in a compact "attr:text" form.
 */
#include "platform/editor/SynHighlighter.h"

#include <gtest/gtest.h>

#include <random>

namespace orv::platform::editor {
namespace {

// Spans as text: each coloured stretch as "attr:text".
std::string Show(const std::string& line, const std::vector<TSynSpan>& spans)
{
    // The letters follow the order of TSynAttr (Text, Keyword, String, Comment, Number, Symbol),
    // since each span's attribute is used as an index.
    static const char* names[] = {"t", "k", "s", "c", "n", "y"};
    std::string out;
    for (const TSynSpan& s : spans) {
        if (!out.empty())
            out += ' ';
        out += std::string(names[int(s.Attr)]) + ":" + line.substr(s.Start, s.Length);
    }
    return out;
}

TEST(SQLHighlighterTest, ColoursKeywordsStringsCommentsAndNumbers)
{
    TSynSQLHighlighter h;
    struct Case
    {
        const char* line;
        const char* spans;
    };
    const Case cases[] = {
        {"select NAME from CUSTOMER", "k:select k:from"},
        {"where x = 'it''s' -- note", "k:where y:= s:'it''s' c:-- note"},
        {"id in (1, 2.5)", "k:in y:( n:1 y:, n:2.5 y:)"},
        {"/* a */ SELECT", "c:/* a */ k:SELECT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int state = 0;
        std::vector<TSynSpan> spans;
        h.ScanLine(c.line, state, spans);
        EXPECT_EQ(c.spans, Show(c.line, spans));
        // None of the sample lines leaves a block comment open.
        EXPECT_EQ(0, state);
    }
}

TEST(SQLHighlighterTest, BlockCommentsSpanLines)
{
    TSynSQLHighlighter h;
    auto lines = h.ScanText("select /* one\ntwo\nthree */ from T");
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("k:select c:/* one", Show("select /* one", lines[0]));
    EXPECT_EQ("c:two", Show("two", lines[1]));
    EXPECT_EQ("c:three */ k:from", Show("three */ from T", lines[2]));
}

TEST(SQLHighlighterTest, SpansStayInsideTheLineOnAnyBytes)
{
    TSynSQLHighlighter h;
    // The fixed seed keeps the random lines the same on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::string alphabet = "ab1.'\"-*/ \t(),";
    // The state is carried from line to line, so lines that begin inside an open block comment are
    // tested too.
    int state = 0;
    for (int n = 0; n < 2000; ++n) {
        std::string line;
        for (int len = static_cast<int>(random() % 40); len > 0; --len)
            line += random() % 4 ? alphabet[random() % alphabet.size()] : char(random() % 256);
        std::vector<TSynSpan> spans;
        h.ScanLine(line, state, spans);
        int end = 0;
        for (const TSynSpan& s : spans) {
            ASSERT_GE(s.Start, end) << line;
            ASSERT_GT(s.Length, 0) << line;
            end = s.Start + s.Length;
        }
        ASSERT_LE(end, static_cast<int>(line.size())) << line;
    }
}

} // namespace
} // namespace orv::platform::editor
