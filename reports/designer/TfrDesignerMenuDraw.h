#pragma once

// How the designer window draws and measures the items of its menus: a
// glyph column with the command's button glyph or the check and radio
// marks, the caption, the short-cut text at the right, embossed text for
// disabled items, highlight colours for the selected one.

#include "platform/ui/Menus.h"

#include <string>

namespace orv::platform::ui {
class TBitmap;
class TCanvas;
struct TRect;
} // namespace orv::platform::ui

namespace orv::reports::designer {

constexpr int MenuItemHeight = 19;
constexpr int MenuLineHeight = 10;

// The designer's own small bitmaps by name: "RP_CHECK" and "RP_RADIO",
// 16 x 16 with a transparent background; nullptr for another name.
const platform::ui::TBitmap* DesignerBitmap(const std::string& name);

// Items are 19 pixels high, lines 10; every item of a list is as wide as
// the widest caption + 31 plus the widest short-cut text + 15.
void MeasureDesignerMenuItem(platform::ui::TMenuItem* item, platform::ui::TCanvas& canvas, int& width,
                             int& height);
void DrawDesignerMenuItem(platform::ui::TMenuItem* item, platform::ui::TCanvas& canvas,
                          const platform::ui::TRect& rect, platform::ui::TOwnerDrawState state);

// Hands the menu's items to the two above.
void OwnerDrawDesignerMenu(platform::ui::TMenu& menu);

} // namespace orv::reports::designer
