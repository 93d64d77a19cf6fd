#include "platform/editor/SynHighlighter.h"

#include <gtest/gtest.h>

namespace orv::platform::editor {
namespace {

// Spans as text: each coloured stretch as "attr:text".
std::string Show(const std::string& line, const std::vector<TSynSpan>& spans)
{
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

} // namespace
} // namespace orv::platform::editor
