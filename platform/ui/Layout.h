#pragma once

#include "platform/ui/Types.h"

#include <vector>

// Our own placement rules for child controls, kept free of widgets so they
// can be checked as plain tables.

namespace orv::platform::ui {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = unsigned; // bit (1 << TAnchorKind)
constexpr TAnchors Anchor(TAnchorKind k) { return 1u << k; }
constexpr TAnchors akDefault = Anchor(akLeft) | Anchor(akTop);

struct TLayoutItem
{
    TAlign Align = alNone;
    TAnchors Anchors = akDefault;
    bool Visible = true;
    TRect Bounds;
    // Where the control stood, and the parent's client size, when it was
    // last placed by hand; anchors keep their distances from these.
    TRect Origin;
    int OriginParentWidth = 0;
    int OriginParentHeight = 0;
};

// Places items (in creation order) inside client:
// - an unaligned item follows the parent's change of size from its origin:
//   anchored on both sides it stretches, on the far side only it moves, on
//   neither it keeps its centre (moves by half the change);
// - aligned items then take strips in the order top, bottom, left, right,
//   client; within one kind by their current position (top: smaller Top
//   first; bottom: larger Bottom first; left: smaller Left; right: larger
//   Right), creation order breaking ties. Each strip keeps the item's own
//   height (top, bottom) or width (left, right) and shrinks the free area.
// Invisible items are left where they are.
void ArrangeItems(std::vector<TLayoutItem>& items, const TRect& client);

} // namespace orv::platform::ui
