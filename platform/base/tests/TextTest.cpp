#include "platform/base/Text.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace orv::platform::base;

namespace {
// "Привет, Ёж" in WIN1251.
const std::string kCyr = "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6";
const std::string kCyrUtf8 = "Привет, Ёж";
} // namespace

TEST(Text, Win1251ConvertsToUtf8AndBack)
{
    EXPECT_EQ(ToUtf8(kCyr), kCyrUtf8);
    EXPECT_EQ(FromUtf8(kCyrUtf8), kCyr);
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue;
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(FromUtf8(ToUtf8(one)), one) << b;
    }
    EXPECT_EQ(FromUtf8("€ 漢"), "\x88 ?");
    EXPECT_EQ(FromUtf8("\xE2\x82"), "?"); // truncated sequence
}

TEST(Text, CaseFollowsTheCodePage)
{
    EXPECT_EQ(UpperCase(kCyr), "\xCF\xD0\xC8\xC2\xC5\xD2, \xA8\xC6");
    EXPECT_EQ(LowerCase("\xA8\xC6 ABC"), "\xB8\xE6 abc");
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    EXPECT_LT(CompareText("ab", "abc"), 0);
    EXPECT_TRUE(SameText("\xE0\xE1", "\xC0\xC1"));
    EXPECT_FALSE(SameText("a", "ab"));
}

TEST(Text, LineEndsBecomeCrLf)
{
    EXPECT_EQ(ToCrLf("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(Trim("  x y \r\n"), "x y");
}

// Sorts the program does itself follow the database's Cyrillic collation:
// Ё after Е, not before А where its code would put it.
TEST(Text, CollatedOrderPutsYoAfterYe)
{
    std::vector<std::string> titles;
    for (const char* t : {"Жук", "ёж", "Ёлка", "Акула", "Ель", "ель", "Яма"})
        titles.push_back(FromUtf8(t));
    std::stable_sort(titles.begin(), titles.end(),
                     [](const std::string& a, const std::string& b) { return CompareCollated(a, b, true) < 0; });
    std::vector<std::string> expected;
    for (const char* t : {"Акула", "Ель", "ель", "ёж", "Ёлка", "Жук", "Яма"})
        expected.push_back(FromUtf8(t));
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(CompareCollated(FromUtf8("Ёж"), FromUtf8("ёж"), true), 0);
    EXPECT_LT(CompareCollated(FromUtf8("Ёж"), FromUtf8("ёж"), false), 0);
    EXPECT_LT(CompareCollated(FromUtf8("ежи"), FromUtf8("ёж"), false), 0);
    EXPECT_LT(CompareCollated(FromUtf8("ё"), FromUtf8("ж"), false), 0);
}

// The users' order: both cases of a letter together, the small one first
// where nothing else differs; the same bytes alone compare equal. In the
// Western code page too.
TEST(Text, LocaleOrderKeepsBothCasesOfALetterTogether)
{
    const struct
    {
        CodePage codePage;
        const char* sorted[6];
    } cases[] = {
        {CodePage::Win1251, {"a", "A", "ab", "Ab", "B", "\xE5\xE6"}},        // last: "еж"
        {CodePage::Latin1, {"e", "E", "f", "Fa", "Z", "\xE9"}},             // last: "é"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage == CodePage::Win1251 ? "WIN1251" : "Latin1");
        SetCodePage(c.codePage);
        for (size_t i = 0; i + 1 < std::size(c.sorted); ++i) {
            SCOPED_TRACE(c.sorted[i]);
            EXPECT_LT(CompareLocale(c.sorted[i], c.sorted[i + 1]), 0);
            EXPECT_GT(CompareLocale(c.sorted[i + 1], c.sorted[i]), 0);
            EXPECT_EQ(CompareLocale(c.sorted[i], c.sorted[i]), 0);
        }
    }
    SetCodePage(CodePage::Win1251);
}
