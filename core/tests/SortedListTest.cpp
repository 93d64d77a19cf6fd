/*
 * Tests TSortedList, a list ordered by a three-way compare. Adding leaves it unsorted, and the
 * first Find sorts it. Find then bisects and gives the first of several equal keys, or the
 * position where a missing key would go. Equal keys keep the order in which they were added.
 */
#include "core/TSortedList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using orv::core::TSortedList;

TEST(SortedList, SortsOnSearchAndBisects)
{
    // Negative, zero or positive, as a is before, equal to, or after b.
    TSortedList<int> list([](const int& a, const int& b) { return a - b; });
    for (int v : {5, 3, 1, 3})
        list.Add(v);
    EXPECT_FALSE(list.Sorted());
    int index = -1;
    EXPECT_TRUE(list.Find(3, index));
    EXPECT_TRUE(list.Sorted());
    EXPECT_EQ(index, 1); // the first of the equal keys
    EXPECT_FALSE(list.Find(4, index));
    // Sorted as 1, 3, 3, 5, the missing 4 would go before 5, at index 3.
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(list.Find(6, index));
    // 6 goes past the end, so the index equals the count of 4.
    EXPECT_EQ(index, 4);
    // Removes one of the two 3s, taking the count from 4 to 3.
    EXPECT_TRUE(list.Remove(3));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_FALSE(list.Remove(7));
}

TEST(SortedList, EqualKeysKeepTheirAddingOrder)
{
    using Item = std::pair<int, std::string>;
    TSortedList<Item> list([](const Item& a, const Item& b) { return a.first - b.first; });
    list.Add({2, "first"});
    list.Add({1, "x"});
    list.Add({2, "second"});
    int index;
    ASSERT_TRUE(list.Find({2, ""}, index));
    EXPECT_EQ(list.Items(index).second, "first");
    EXPECT_EQ(list.Items(index + 1).second, "second");
}
