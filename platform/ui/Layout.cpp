/*
 * Computes child bounds for a parent's client rectangle without any widgets. The first pass moves
 * or stretches unaligned items from their stored origin by the parent's change of size, according
 * to their anchors. The second pass gives aligned items strips of a shrinking free rectangle, kind
 * by kind. Results are written back into each item's Bounds, which later calls read as the current
 * position.
 */
#include "platform/ui/Layout.h"

#include <algorithm>

namespace orv::platform::ui {

namespace {

// Origin left 10 and width 50, with the parent grown by 40: anchored on both sides the width
// becomes 90, on the far side only the left becomes 50, and on neither side the left becomes 30.
void AnchorAxis(bool nearSide, bool farSide, int originPos, int originSize, int delta, int& pos, int& size)
{
    pos = originPos;
    size = originSize;
    if (nearSide && farSide)
        size = std::max(0, originSize + delta);
    else if (farSide)
        pos = originPos + delta;
    else if (!nearSide)
        pos = originPos + delta / 2;
}

bool Before(TAlign align, const TLayoutItem& a, const TLayoutItem& b)
{
    switch (align) {
    case alTop: return a.Bounds.Top < b.Bounds.Top;
    case alBottom: return a.Bounds.Bottom > b.Bounds.Bottom;
    case alLeft: return a.Bounds.Left < b.Bounds.Left;
    case alRight: return a.Bounds.Right > b.Bounds.Right;
    // alClient and the other kinds compare equal, so the stable sort keeps creation order for
    // them.
    default: return false;
    }
}

} // namespace

void ArrangeItems(std::vector<TLayoutItem>& items, const TRect& client)
{
    for (auto& it : items) {
        if (!it.Visible || it.Align != alNone)
            continue;
        int left, width, top, height;
        AnchorAxis(it.Anchors & Anchor(akLeft), it.Anchors & Anchor(akRight), it.Origin.Left, it.Origin.Width(),
                   client.Width() - it.OriginParentWidth, left, width);
        AnchorAxis(it.Anchors & Anchor(akTop), it.Anchors & Anchor(akBottom), it.Origin.Top, it.Origin.Height(),
                   client.Height() - it.OriginParentHeight, top, height);
        it.Bounds = Bounds(left, top, width, height);
    }

    // Each strip that is placed takes its room off free, so later kinds fit into what remains.
    TRect free = client;
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TLayoutItem*> list;
        for (auto& it : items)
            if (it.Visible && it.Align == align)
                list.push_back(&it);
        std::stable_sort(list.begin(), list.end(),
                         [align](const TLayoutItem* a, const TLayoutItem* b) { return Before(align, *a, *b); });
        for (TLayoutItem* it : list) {
            int w = it->Bounds.Width(), h = it->Bounds.Height();
            // An exhausted free area gives 0, not a negative size, to the next strips.
            int fw = std::max(0, free.Width()), fh = std::max(0, free.Height());
            switch (align) {
            case alTop:
                it->Bounds = Bounds(free.Left, free.Top, fw, h);
                free.Top += h;
                break;
            case alBottom:
                it->Bounds = Bounds(free.Left, free.Bottom - h, fw, h);
                free.Bottom -= h;
                break;
            case alLeft:
                it->Bounds = Bounds(free.Left, free.Top, w, fh);
                free.Left += w;
                break;
            case alRight:
                it->Bounds = Bounds(free.Right - w, free.Top, w, fh);
                free.Right -= w;
                break;
            default:
                // Every alClient item gets the same remaining rectangle, so several of them
                // overlap.
                it->Bounds = Bounds(free.Left, free.Top, fw, fh);
                break;
            }
        }
    }
}

} // namespace orv::platform::ui
