/*
 * Checks the single-byte text helpers: conversion between the code page and UTF-8, case mapping
 * and case-insensitive comparison by code page, and line-end and blank trimming. It also checks
 * two orderings, CompareCollated following the database's Cyrillic collation and CompareLocale
 * following the users' alphabet. SetCodePage changes the code page the helpers use, so the last
 * test switches it per case and ends on Win1251 again.
 */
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
    // Each single byte except one must survive the trip to UTF-8 and back unchanged.
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue;
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(FromUtf8(ToUtf8(one)), one) << b;
    }
    // A character the code page lacks becomes '?', and so does a truncated UTF-8 sequence, taken
    // whole.
    EXPECT_EQ(FromUtf8("€ 漢"), "\x88 ?");
    EXPECT_EQ(FromUtf8("\xE2\x82"), "?"); // truncated sequence
}

TEST(Text, CaseFollowsTheCodePage)
{
    // Upper-casing maps the code page's letters as well as ASCII, and leaves punctuation and
    // blanks unchanged.
    EXPECT_EQ(UpperCase(kCyr), "\xCF\xD0\xC8\xC2\xC5\xD2, \xA8\xC6");
    EXPECT_EQ(LowerCase("\xA8\xC6 ABC"), "\xB8\xE6 abc");
    EXPECT_EQ(CompareText("abc", "ABC"), 0);
    // A proper prefix sorts before the longer string.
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
    // stable_sort keeps "Ель" before "ель", as in the input, because case-folded comparison makes
    // them equal.
    std::stable_sort(titles.begin(), titles.end(),
                     [](const std::string& a, const std::string& b) { return CompareCollated(a, b, true) < 0; });
    std::vector<std::string> expected;
    for (const char* t : {"Акула", "Ель", "ель", "ёж", "Ёлка", "Жук", "Яма"})
        expected.push_back(FromUtf8(t));
    EXPECT_EQ(titles, expected);
    // Passing true folds case. With false, the capital sorts first, and a difference in letters
    // ("е" against "ё") decides before length does.
    EXPECT_EQ(CompareCollated(FromUtf8("Ёж"), FromUtf8("ёж"), true), 0);
    EXPECT_LT(CompareCollated(FromUtf8("Ёж"), FromUtf8("ёж"), false), 0);
    EXPECT_LT(CompareCollated(FromUtf8("ежи"), FromUtf8("ёж"), false), 0);
    EXPECT_LT(CompareCollated(FromUtf8("ё"), FromUtf8("ж"), false), 0);
}

// The users' order: blanks, symbols, digits, letters; a letter's cases and
// accented forms beside it, the extra Cyrillic letters beside their
// relatives; the same bytes alone compare equal. Each list is sorted, and
// every pair of it compares both ways.
TEST(Text, LocaleOrderIsTheUsersAlphabet)
{
    const struct
    {
        const char* name;
        CodePage codePage;
        std::vector<const char*> sorted;
    } cases[] = {
        {"both cases of a letter together", CodePage::Win1251,
         {"a", "A", "ab", "Ab", "B", "еж", "Еж", "ежи", "ёж", "Ёж", "ж"}},
        {"symbols, then digits, then letters", CodePage::Win1251,
         {"A B", "A:B", "A_B", "A«B»", "A—B", "A№1", "A1", "A9", "Ab", "AB", "AБ"}},
        {"extra Cyrillic letters beside their relatives", CodePage::Win1251,
         {"Г", "ґ", "Ґ", "Ѓ", "Д", "Ђ", "Е", "Ё", "є", "Є", "Ж", "З", "Ѕ", "И", "і", "І", "Іван", "Ігор", "ї", "Ї",
          "Й", "Ј", "К", "Ќ", "Л", "Љ", "М", "Н", "Њ", "Т", "Ћ", "У", "ў", "Ў", "Ф", "Ч", "Џ", "Ш", "Я"}},
        {"accents after the letters, case last", CodePage::Latin1,
         {"e", "E", "é", "É", "ê", "éa", "eb", "f", "Fa", "resume", "résumé", "resumes", "Z"}},
        {"extra Western letters", CodePage::Latin1,
         {"A_B", "A1", "Az", "Æ", "B", "O", "Ø", "Oz", "Ss", "ß", "T", "Y", "ý", "Ý", "ÿ", "Z", "Þ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetCodePage(c.codePage);
        // Every pair i <= j is compared both ways, expecting exactly -1, 0 or 1, so both order and
        // symmetry are checked along with the exact return values.
        for (size_t i = 0; i < c.sorted.size(); ++i)
            for (size_t j = i; j < c.sorted.size(); ++j) {
                SCOPED_TRACE(std::string(c.sorted[i]) + " / " + c.sorted[j]);
                const std::string a = FromUtf8(c.sorted[i]), b = FromUtf8(c.sorted[j]);
                // If the code page lacks a character of the test text, FromUtf8 turns it into '?',
                // so the comparisons would prove nothing. The ASSERT stops first.
                ASSERT_EQ(ToUtf8(a), c.sorted[i]) << "the code page holds the test text";
                EXPECT_EQ(CompareLocale(a, b), i == j ? 0 : -1);
                EXPECT_EQ(CompareLocale(b, a), i == j ? 0 : 1);
            }
    }
    // The code page is switched back so that later tests run under Win1251, as the earlier ones
    // did.
    SetCodePage(CodePage::Win1251);
}
