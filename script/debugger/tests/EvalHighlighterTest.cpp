// Colouring follows the tokenizer on lines where a second reading would go
// wrong.
#include "script/debugger/EvalHighlighter.h"

#include <gtest/gtest.h>

#include <random>

namespace orv::script {
namespace {

using platform::editor::TSynAttr;
using platform::editor::TSynSpan;

// The coloured stretches of a text, symbols left out: "k:IF s:'a'".
std::string Show(const std::string& text)
{
    // Each line's spans give positions within that line. The text is split at \n to cut out each
    // span's characters.
    TEvalHighlighter h;
    auto lines = h.ScanText(text);
    // Indexed by the attribute's integer value, so the letters must follow the order of TSynAttr.
    static const char* names[] = {"t", "k", "s", "c", "n", "y"};
    std::string out;
    size_t start = 0;
    bool first = true;
    for (const auto& spans : lines) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!first)
            out += " |";
        first = false;
        for (const TSynSpan& s : spans) {
            if (s.Attr == TSynAttr::Symbol)
                continue;
            // There is no leading space at the start of the output or right after a "|".
            out += (out.empty() || out.back() == '|' ? "" : " ") + std::string(names[int(s.Attr)]) + ":" +
                   line.substr(s.Start, s.Length);
        }
        start = end + 1;
    }
    return out;
}

TEST(EvalHighlighterTest, FollowsTheTokenizerOnTrickyLines)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* spans;
    };
    // Each case gives a line and the coloured stretches expected on it. The continued-line cases
    // show that the reading state carries across lines: after "a ;" the "[1]" on the next line is
    // an index, but after "1 + ;" the "[s]" is a string.
    const Case cases[] = {
        {"both quotes", "x := \"a'b\" + 'c\"d'", "s:\"a'b\" s:'c\"d'"},
        {"no quote doubling", "'It''s'", "s:'It' s:'s'"},
        {"bracket string at an expression start", "x := [text]", "s:[text]"},
        {"bracket index after a name", "a[1] := 2", "n:1 n:2"},
        {"index after blanks and after a call's list", "f(1) [2] + a [3]", "n:1 n:2 n:3"},
        {"string after a parenthesised expression", "(a)[b]", "s:[b]"},
        {"string after an empty list", "f()[b]", "s:[b]"},
        {"unclosed string is not a string", "x := 'abc", "t:'"},
        {"comment", "a := 1 // note 'x'", "n:1 c:// note 'x'"},
        {"&& is not a comment and not read", "a := b && c", "t:& t:&"},
        {"star is not a comment", "* note", ""},
        {"keywords any case, word operators", "if a .and. b or NOT c", "k:if k:.and. k:or k:NOT"},
        {".TRUE. is not read", "x := .TRUE.", "t:.TRUE."},
        {"logical letters", "x := .T. .n.", "k:.T. k:.n."},
        {"field after arrow is no keyword", "t->DO + t->end", ""},
        {"member named like a keyword is not read", "o.End", "t:.End"},
        {"numbers", "x := 5. + 1E3 + 0.25", "n:5 n:1 n:0.25"},
        {"tab where a token starts", "\tx := 1", "t:\t n:1"},
        {"continued line keeps the index", "a ;\n[1]", " |n:1"},
        {"continued line after an operator", "x := 1 + ;  // more\n[s]", "n:1 c:// more |s:[s]"},
        {"semicolon inside a line is no continuation", "a; [s]", "s:[s]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.spans, Show(c.text));
    }
}

TEST(EvalHighlighterTest, SpansStayInsideTheLineOnAnyBytes)
{
    TEvalHighlighter h;
    // The fixed seed makes every run produce the same 2000 lines, so a failure repeats.
    std::mt19937 random(19);
    const std::string alphabet = "ab1.'\"[]{}()|;:=-><@/ \t&*,\xbb\x01";
    for (int n = 0; n < 2000; ++n) {
        std::string line;
        for (int len = static_cast<int>(random() % 40); len > 0; --len)
            line += random() % 4 ? alphabet[random() % alphabet.size()] : char(random() % 256);
        // Starts the line from a random state between 0 and 3, as a carried-over state from an
        // earlier line would be.
        int state = static_cast<int>(random() % 4);
        std::vector<TSynSpan> spans;
        h.ScanLine(line, state, spans);
        int end = 0;
        for (const TSynSpan& s : spans) {
            // Spans must come in order without overlapping, each must be non-empty, and the last
            // must end within the line.
            ASSERT_GE(s.Start, end) << line;
            ASSERT_GT(s.Length, 0) << line;
            end = s.Start + s.Length;
        }
        ASSERT_LE(end, static_cast<int>(line.size())) << line;
    }
}

} // namespace
} // namespace orv::script
