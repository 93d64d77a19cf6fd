// Tokens, keywords, literals and their limits.
#include "script/tests/ScriptTestSupport.h"

#include <vector>

namespace orv::script::test {

namespace {

// One token as these tests compare it, by kind and text; a keyword's text is its number written
// out.
struct Tok
{
    int kind;
    std::string text;
    bool operator==(const Tok& o) const { return kind == o.kind && text == o.text; }
};

std::ostream& operator<<(std::ostream& os, const Tok& t)
{
    return os << "{" << t.kind << ",'" << t.text << "'}";
}

// Tokens of a text as a statement would read them (brackets after names index).
std::vector<Tok> Tokens(const std::string& text)
{
    TEvalState s;
    s.Text = text.c_str();
    std::vector<Tok> out;
    bool index = false;
    // The cap of 100 tokens ends the loop even if NextToken stops advancing.
    for (int guard = 0; guard < 100; ++guard) {
        NextToken(s, true, index);
        if (s.Tok.Kind == tkNone)
            break;
        // Keywords are recorded by number, so IF becomes "8" in the cases below.
        out.push_back({s.Tok.Kind, s.Tok.Kind == tkKeyword ? std::to_string(s.Tok.Keyword) : s.Tok.Text});
        // A bracket right after a name or member reads as an index (tkIndex); elsewhere "[text]"
        // is a string literal.
        index = s.Tok.Kind == tkName || s.Tok.Kind == tkMember;
    }
    return out;
}

} // namespace

TEST(TokenizerTest, TokenKinds)
{
    // Operators come back as codes: <>, # and >< all give "#", == gives "Q", <= gives "B", >=
    // gives "C" and ! gives "N". Names are uppercased. A doubled quote splits into two strings,
    // and a tab, ~, .TRUE. or an unclosed quote yields no tokens at all.
    struct
    {
        const char* text;
        std::vector<Tok> tokens;
    } cases[] = {
        {"a <> b", {{tkName, "A"}, {tkOperator, "#"}, {tkName, "B"}}},
        {"a # b", {{tkName, "A"}, {tkOperator, "#"}, {tkName, "B"}}},
        {"a >< b", {{tkName, "A"}, {tkOperator, "#"}, {tkName, "B"}}},
        {"a == b", {{tkName, "A"}, {tkOperator, "Q"}, {tkName, "B"}}},
        {"a <= b >= c", {{tkName, "A"}, {tkOperator, "B"}, {tkName, "B"}, {tkOperator, "C"}, {tkName, "C"}}},
        {"!a", {{tkOperator, "N"}, {tkName, "A"}}},
        {".AND. AND", {{tkOperator, "AND"}, {tkOperator, "AND"}}},
        {".not. x", {{tkOperator, "NOT"}, {tkName, "X"}}},
        {".T. .y. TRUE", {{tkLogical, "T"}, {tkLogical, "Y"}, {tkLogical, "TRUE"}}},
        {"f (x)", {{tkCall, "F"}, {tkName, "X"}, {tkDelim, ")"}}},
        {"x := 1", {{tkAssign, "X"}, {tkNumber, "1"}}},
        {"o.Name", {{tkName, "O"}, {tkMember, "NAME"}}},
        {"o.Run( )", {{tkName, "O"}, {tkMethod, "RUN"}, {tkDelim, ")"}}},
        {"o.Name := 1", {{tkName, "O"}, {tkMemberAssign, "NAME"}, {tkNumber, "1"}}},
        {"o->x", {{tkName, "O"}, {tkArrow, ""}, {tkName, "X"}}},
        {"a[1]", {{tkName, "A"}, {tkIndex, ""}, {tkNumber, "1"}, {tkDelim, "]"}}},
        {"[text]", {{tkString, "text"}}},
        {"'It''s'", {{tkString, "It"}, {tkString, "s"}}},
        {"\"q\"", {{tkString, "q"}}},
        {"5.", {{tkNumber, "5"}, {tkDelim, "."}}},
        {"1.25", {{tkNumber, "1.25"}}},
        {"1E3", {{tkNumber, "1"}, {tkName, "E3"}}},
        {"{|x| x}", {{tkBlockStart, ""}, {tkName, "X"}, {tkDelim, "|"}, {tkName, "X"}, {tkDelim, "}"}}},
        {"{1}", {{tkArrayStart, "{"}, {tkNumber, "1"}, {tkDelim, "}"}}},
        {"@x", {{tkRef, ""}, {tkName, "X"}}},
        {"IF x", {{tkKeyword, "8"}, {tkName, "X"}}},
        {"endfor", {{tkKeyword, "18"}}},
        {"a // comment\r\nb", {{tkName, "A"}, {tkDelim, "\r"}, {tkDelim, "\n"}, {tkName, "B"}}},
        {"x ;\r\n + 1", {{tkName, "X"}, {tkOperator, "+"}, {tkNumber, "1"}}},
        {"x ; y", {{tkName, "X"}, {tkDelim, ";"}, {tkName, "Y"}}},
        {"a?&@b", {{tkName, "A?&@B"}}},
        {"\tx", {}},
        {"~", {}},
        {".TRUE.", {}},
        {"'open", {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokens(c.text), c.tokens);
    }
}

TEST(TokenizerTest, LiteralAndNameLimits)
{
    // String literals and digit runs stop at 400 characters; at 401 nothing is returned. Longer
    // names are cut to 31 characters.
    std::string s400 = "'" + std::string(400, 'a') + "'";
    std::string s401 = "'" + std::string(401, 'a') + "'";
    EXPECT_EQ(Tokens(s400).size(), 1u);
    EXPECT_TRUE(Tokens(s401).empty());
    EXPECT_EQ(Tokens(std::string(400, '7')).size(), 1u);
    EXPECT_TRUE(Tokens(std::string(401, '7')).empty());
    std::string longName(40, 'n');
    EXPECT_EQ(Tokens(longName)[0].text, std::string(31, 'N'));
}

TEST(TokenizerTest, KeywordsAreNotRecognisedAfterArrow)
{
    std::string text = "DO";
    TEvalState s;
    s.Text = text.c_str();
    // With the keyword flag false, "DO" comes back as a plain name, not a keyword.
    NextToken(s, false, false);
    EXPECT_EQ(s.Tok.Kind, tkName);
    EXPECT_EQ(s.Tok.Text, "DO");
}

TEST(TokenizerTest, PositionsCountLinesAndColumns)
{
    std::string text = "a\r\nb\r\n  c";
    TEvalState s;
    s.Text = text.c_str();
    for (int i = 0; i < 7; ++i)
        NextToken(s);
    EXPECT_EQ(s.Tok.Text, "C");
    EXPECT_EQ(s.Line, 2);
    EXPECT_EQ(s.Col, 2);
}

class TokenErrorTest : public ScriptTest
{
};

TEST_F(TokenErrorTest, UnreadableTokensStopTheRun)
{
    struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"x := 1\r\n\tx := 2", "Cannot interprete\rLine 2\rCol  1"},
        {"x := 1\r\ny := 2\nz := 3", "Cannot interprete\rLine 2\rCol  7"},
        {"x := .TRUE.", "Cannot interprete\rLine 1\rCol  6"},
        {"x := 1 ~", "Cannot interprete\rLine 1\rCol  8"},
        {"x := 'open", "Cannot interprete\rLine 1\rCol  6"},
        {"x := 1.2.3", "'1.2.3' is not a valid floating point value"},
        {"x := --1", "Cannot interprete\rLine 1\rCol  7"},
        {"TO", "Cannot interprete\rLine 1\rCol  1"},
        {"x := 1 &&", "Cannot interprete\rLine 1\rCol  8"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        TEvalSource source;
        source.Text = text;
        TEvalValue result;
        std::string got;
        try {
            eval->Execute(source, nullptr, result);
        } catch (const platform::base::Exception& e) {
            got = e.Message();
        }
        EXPECT_EQ(got, c.error);
    }
}

TEST_F(TokenErrorTest, LineContinuationAndComments)
{
    // ';' before a newline continues the statement, and // comments run to the line end, so x ends
    // as 1 + 2.
    EXPECT_EQ(Number("x := 1 ;\n + 2 // sum\n// a comment line\nx"), 3);
}

} // namespace orv::script::test
