/*
 * Works out the rectangles a view covers when it is redrawn. Frame lines widen the view by the
 * pen's width, band titles add a tab rectangle, and wide mode adds 10 on every side.
 */
#include "reports/views/FrViewDraw.h"

#include "reports/FrEngine.h"
#include "reports/TfrBandView.h"
#include "reports/TfrMemoView.h"

#include "platform/component/Object.h"

#include <cmath>

namespace orv::reports {

using platform::component::ObjectAs;

namespace {

TfrDrawRect Widen(TfrDrawRect r, int by) { return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}; }

int TitleWidth(const TfrBandView& band)
{
    TfrFont font;
    font.Size = 8;
    return std::max(100, ReportTextMetrics().TextWidth(font, BandTypeName(band.BandType())) + 8);
}

} // namespace

std::vector<TfrDrawRect> GetClipRegion(TfrView& v, bool wide)
{
    // Right and bottom are one past the view's last pixel: x 10 with dx 20 gives Left 10 and Right
    // 31.
    TfrDrawRect r{v.x, v.y, v.x + v.dx + 1, v.y + v.dy + 1};
    double fw = v.FrameWidth;
    if (auto* line = ObjectAs<TfrLineView>(&v)) {
        // With FrameWidth 2, style 5 gives 3 before and 2 after; other styles give 1 before and 0
        // after.
        int before = v.FrameStyle == 5 ? int(std::trunc(fw * 1.5)) : int(std::trunc(fw / 2));
        int after = v.FrameStyle == 5 ? int(std::trunc(std::trunc((fw - 1) / 2) + fw)) : int(std::trunc((fw - 1) / 2));
        // A line with dy below dx counts as horizontal, so its thickness grows above and below.
        if (line->dy < line->dx) {
            r.Top -= before;
            r.Bottom += after;
        } else {
            r.Left -= before;
            r.Right += after;
        }
        return {wide ? Widen(r, 10) : r};
    }
    if (auto* band = ObjectAs<TfrBandView>(&v)) {
        if (!frShowBandTitles())
            return {wide ? Widen(r, 10) : r};
        int k = band->BandType();
        bool cross = k >= btCrossHeader && k <= btCrossFooter;
        int tw = TitleWidth(*band);
        // The title tab is 18 deep: to the left of cross bands, running down, and above the other
        // bands. Wide mode never widens it.
        TfrDrawRect tab = cross ? TfrDrawRect{v.x - 18, v.y, v.x, v.y + tw} : TfrDrawRect{v.x, v.y - 18, v.x + tw, v.y};
        return {wide ? Widen(r, 10) : r, tab};
    }
    int lt, rb;
    if (v.FrameStyle == 5) {
        lt = frRound(fw * 1.5);
        rb = frRound((fw - 1) / 2 + fw);
    } else {
        lt = frRound(fw / 2);
        rb = frRound((fw - 1) / 2);
    }
    if (v.FrameType & 4)
        r.Left -= lt;
    if (v.FrameType & 8)
        r.Top -= lt;
    if (v.FrameType & 1)
        r.Right += rb;
    if (v.FrameType & 2)
        r.Bottom += rb;
    return {wide ? Widen(r, 10) : r};
}

} // namespace orv::reports
