/*
 * Checks TStringList: splitting and building comma text with its quoting, line-based text with
 * CRLF ends, and case-insensitive name=value lookups.
 */
#include "platform/base/StringList.h"

#include <gtest/gtest.h>

using namespace orv::platform::base;

TEST(StringList, CommaTextSplitsOnCommasAndBlanksAndQuotesGroup)
{
    // Runs of blanks around items count as one separator, but each comma separates on its own, so
    // ",," yields an empty item and a trailing comma yields a trailing empty item. Inside quotes,
    // a doubled quote stands for one quote.
    struct Case { const char* text; std::vector<std::string> items; } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a b  c", {"a", "b", "c"}},
        {" APP_ROLE , ADMIN ", {"APP_ROLE", "ADMIN"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList l;
        l.SetCommaText(c.text);
        EXPECT_EQ(l.Items(), c.items);
    }
}

TEST(StringList, CommaTextRoundTrips)
{
    TStringList l;
    for (const char* s : {"plain", "with blank", "q\"uote", "a,b"})
        l.Add(s);
    TStringList back;
    // These items contain blanks, quotes and commas, so CommaText must quote them for the split to
    // give them back.
    back.SetCommaText(l.CommaText());
    EXPECT_EQ(back.Items(), l.Items());
}

TEST(StringList, TextAndValues)
{
    TStringList l;
    l.SetText("Name=One\r\nother\nKey=Two");
    EXPECT_EQ(l.Count(), 3);
    // Lookups ignore case. SetValue replaces the existing line in place and takes the new spelling
    // of the name.
    EXPECT_EQ(l.Value("name"), "One");
    l.SetValue("KEY", "Three");
    EXPECT_EQ(l[2], "KEY=Three");
    EXPECT_EQ(l.IndexOf("OTHER"), 1);
    // Text ends every line with CRLF, the last one included, whatever endings were read in.
    EXPECT_EQ(l.Text(), "Name=One\r\nother\r\nKEY=Three\r\n");
}
