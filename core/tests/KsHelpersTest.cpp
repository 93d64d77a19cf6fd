/*
 * Tests small helpers: reading integer items from backslash-separated paths, division guarded
 * against zero, first and last day of a month, binary search over a sorted list, and owned copies
 * of C strings. Table-driven cases use SCOPED_TRACE so a failure names its input.
 */
#include "core/KsHelpers.h"

#include "platform/base/Exception.h"

#include <gtest/gtest.h>
#include <vector>

using namespace orv::core;
using namespace orv::platform::base;

TEST(KsHelpersTest, GetPathIntReadsBackslashItems)
{
    // In C++ this reads 10\20\\40, giving the items 10, 20, an empty item and 40. The empty item
    // and indexes past the end give the default -1.
    const std::string s = "10\\20\\\\40";
    struct Case
    {
        int index;
        int want;
    } cases[] = {{0, 10}, {1, 20}, {2, -1}, {3, 40}, {4, -1}, {9, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.want, GetPathInt(s, c.index, -1));
    }
    EXPECT_EQ(7, GetPathInt("", 0, 7));
    EXPECT_EQ(-5, GetPathInt("x\\-5", 1, 0));
    // A leading $ marks hexadecimal: $1F = 31.
    EXPECT_EQ(31, GetPathInt("$1F", 0, 0));
    try {
        GetPathInt("10\\abc", 1, 0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ("'abc' is not a valid integer value", e.Message());
    }
    EXPECT_THROW(GetPathInt("5 ", 0, 0), Exception); // no trimming
    // The value is out of int range, so it throws instead of wrapping.
    EXPECT_THROW(GetPathInt("99999999999", 0, 0), Exception);
}

TEST(KsHelpersTest, SafeDivAndMonthBounds)
{
    EXPECT_EQ(0, SafeDiv(5, 0));
    EXPECT_DOUBLE_EQ(2.5, SafeDiv(5, 2));
    for (int day = 1; day <= 29; ++day) {
        SCOPED_TRACE(day);
        // The 0.75 adds a time of day that the month bounds must drop. 2004 is a leap year, so
        // February ends on the 29th.
        TDateTime d = EncodeDate(2004, 2, day) + 0.75;
        EXPECT_EQ(EncodeDate(2004, 2, 29), LastDayOfMonth(d));
        EXPECT_EQ(EncodeDate(2004, 2, 1), FirstDayOfMonth(d));
    }
    EXPECT_EQ(EncodeDate(2003, 12, 31), LastDayOfMonth(EncodeDate(2003, 12, 5)));
}

TEST(KsHelpersTest, FindInSortedListGivesFirstMatchOrInsertionPoint)
{
    std::vector<int> list = {1, 3, 3, 5};
    // The comparer returns negative, zero or positive, as the search expects.
    auto cmp = [](int item, int key) { return item - key; };
    struct Case
    {
        int key;
        bool found;
        int index;
    } cases[] = {{3, true, 1}, {4, false, 3}, {6, false, 4}, {0, false, 0}, {1, true, 0}, {5, true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        int index = -1;
        EXPECT_EQ(c.found, FindInSortedList(list, cmp, c.key, index));
        EXPECT_EQ(c.index, index);
    }
    std::vector<int> empty;
    int index = -1;
    EXPECT_FALSE(FindInSortedList(empty, cmp, 1, index));
    EXPECT_EQ(0, index);
}

TEST(KsHelpersTest, NewPCharCopiesAndEmptyGivesNone)
{
    auto p = StrToNewPChar("abc");
    ASSERT_TRUE(p);
    EXPECT_STREQ("abc", p.get());
    FreePChar(p);
    // FreePChar also empties the pointer it was given.
    EXPECT_FALSE(p);
    EXPECT_FALSE(StrToNewPChar(""));
}
