#include "platform/base/Text.h"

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
