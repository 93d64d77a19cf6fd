/*
 * Tests ArrangeItems, which places a list of TLayoutItem inside a client rectangle. Aligned items
 * take strips off the edges in turn, and alClient gets what remains. Anchored items keep their
 * distances to the anchored sides of the parent when it resizes from the size recorded with them.
 * Two helpers build one item of each kind.
 */
#include "platform/ui/Layout.h"

#include <gtest/gtest.h>

using namespace orv::platform::ui;

namespace {

TLayoutItem Aligned(TAlign a, TRect r)
{
    TLayoutItem it;
    it.Align = a;
    it.Bounds = r;
    return it;
}

// Origin and the recorded parent width and height are what anchored positions are measured from,
// so they start equal to Bounds.
TLayoutItem Anchored(TAnchors an, TRect r, int pw, int ph)
{
    TLayoutItem it;
    it.Anchors = an;
    it.Bounds = it.Origin = r;
    it.OriginParentWidth = pw;
    it.OriginParentHeight = ph;
    return it;
}

} // namespace

TEST(LayoutTest, AlignedChildrenTakeStripsInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<TLayoutItem> items;
        TRect client;
        std::vector<TRect> want;
    } cases[] = {
        {"top bottom left right client",
         {Aligned(alClient, Bounds(0, 0, 1, 1)), Aligned(alTop, Bounds(0, 0, 10, 20)),
          Aligned(alBottom, Bounds(0, 0, 10, 15)), Aligned(alLeft, Bounds(0, 0, 30, 10)),
          Aligned(alRight, Bounds(0, 0, 40, 10))},
         Rect(0, 0, 300, 200),
         {Rect(30, 20, 260, 185), Bounds(0, 0, 300, 20), Bounds(0, 185, 300, 15), Bounds(0, 20, 30, 165),
          Bounds(260, 20, 40, 165)}},
        {"two tops with equal Top keep creation order",
         {Aligned(alTop, Bounds(0, 0, 10, 20)), Aligned(alTop, Bounds(0, 0, 10, 30))},
         Rect(0, 0, 100, 100),
         {Bounds(0, 0, 100, 20), Bounds(0, 20, 100, 30)}},
        {"a top placed lower stays below",
         {Aligned(alTop, Bounds(0, 50, 10, 20)), Aligned(alTop, Bounds(0, 0, 10, 30))},
         Rect(0, 0, 100, 100),
         {Bounds(0, 30, 100, 20), Bounds(0, 0, 100, 30)}},
        {"two bottoms: first created lowest",
         {Aligned(alBottom, Bounds(0, 10, 10, 20)), Aligned(alBottom, Bounds(0, 0, 10, 30))},
         Rect(0, 0, 100, 100),
         {Bounds(0, 80, 100, 20), Bounds(0, 50, 100, 30)}},
        {"client with nothing left gets zero size",
         {Aligned(alTop, Bounds(0, 0, 10, 150)), Aligned(alClient, Bounds(0, 0, 10, 10))},
         Rect(0, 0, 100, 100),
         {Bounds(0, 0, 100, 150), Bounds(0, 150, 100, 0)}},
        {"client area offset by the parent's border",
         {Aligned(alLeft, Bounds(0, 0, 25, 5)), Aligned(alClient, Bounds(0, 0, 1, 1))},
         Rect(2, 3, 102, 53),
         {Bounds(2, 3, 25, 50), Rect(27, 3, 102, 53)}},
    };
    // Results are matched by index, so the kind of each item, not its place in the list, decides
    // where it goes. In a 300 by 200 client the top takes 20 rows and the bottom takes 15 from y
    // 185. Left and right fill the 165 rows between them, and the alClient item listed first gets
    // Rect(30, 20, 260, 185).
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ArrangeItems(c.items, c.client);
        for (size_t i = 0; i < c.want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.want[i], c.items[i].Bounds);
        }
    }
}

TEST(LayoutTest, InvisibleChildrenTakeNoSpace)
{
    std::vector<TLayoutItem> items = {Aligned(alTop, Bounds(0, 0, 10, 20)), Aligned(alTop, Bounds(0, 0, 10, 30))};
    // An invisible item is skipped and keeps its own bounds, so the second top item starts at y 0.
    items[0].Visible = false;
    ArrangeItems(items, Rect(0, 0, 100, 100));
    EXPECT_EQ(Bounds(0, 0, 100, 30), items[1].Bounds);
    EXPECT_EQ(Bounds(0, 0, 10, 20), items[0].Bounds);
}

TEST(LayoutTest, AnchorsFollowParentSize)
{
    const TAnchors L = Anchor(akLeft), T = Anchor(akTop), R = Anchor(akRight), B = Anchor(akBottom);
    struct Case
    {
        const char* name;
        TAnchors anchors;
        int newW, newH;
        TRect want;
    } cases[] = {
        {"left top stays", L | T, 300, 250, Bounds(10, 20, 50, 30)},
        {"right moves", R | T, 300, 250, Bounds(110, 20, 50, 30)},
        {"left right stretches", L | R | T, 300, 250, Bounds(10, 20, 150, 30)},
        {"all four stretch", L | R | T | B, 300, 250, Bounds(10, 20, 150, 80)},
        {"bottom moves", L | B, 300, 250, Bounds(10, 70, 50, 30)},
        {"none keeps centre", 0, 300, 250, Bounds(60, 45, 50, 30)},
        {"shrinking below zero width stops at zero", L | R, 100, 200, Bounds(10, 20, 0, 30)},
        {"shrinking back restores", L | R | T | B, 200, 200, Bounds(10, 20, 50, 30)},
    };
    // The item starts at Bounds(10, 20, 50, 30) in a 200 by 200 parent. Growing to 300 by 250 adds
    // 100 and 50. A right anchor moves x to 110, left and right anchors stretch the width to 150,
    // and no anchor shifts it by half the growth, to (60, 45). Narrowing to 100 would give a width
    // of -50, which is held at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TLayoutItem> items = {Anchored(c.anchors, Bounds(10, 20, 50, 30), 200, 200)};
        ArrangeItems(items, Rect(0, 0, c.newW, c.newH));
        EXPECT_EQ(c.want, items[0].Bounds);
    }
}
