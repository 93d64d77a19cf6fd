#include "reports/designer/TfrDesignerPage.h"

#include "reports/FrEngine.h"
#include "reports/TfrBandView.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"
#include "reports/views/FrViewDraw.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace orv::reports::designer {

using platform::component::ObjectAs;

namespace {

bool IsBand(const TfrView* v) { return v->Typ == gtBand; }

int Right(const TfrView* v) { return v->x + v->dx; }
int Bottom(const TfrView* v) { return v->y + v->dy; }

bool IsCrossBand(const TfrView* v)
{
    if (auto* b = ObjectAs<TfrBandView>(const_cast<TfrView*>(v)))
        return b->BandType() >= btCrossHeader && b->BandType() <= btCrossFooter;
    return false;
}

} // namespace

void TfrDesignerPage::ResetState()
{
    ButtonDown = false;
    DoubleClickPending = false;
    RubberBandActive = false;
    ResizeSide = 0;
    Cursor = crDefault;
    FeedbackOn = LineOn = SplitterOn = OutlinesOn = false;
}

TfrRectI TfrDesignerPage::PlacePage(int clientWidth) const
{
    TfrPage* page = Designer.Page;
    int w = page->PrnInfo.Pgw, h = page->PrnInfo.Pgh;
    if (Designer.Options.UnlimitedHeight)
        h *= 3;
    int left;
    if (clientWidth - 11 < w || Designer.Options.PagePosition == 3)
        left = 10;
    else if (Designer.Options.PagePosition == 5)
        left = (clientWidth - w) / 2;
    else
        left = clientWidth - w - 11;
    return {left, 10, left + w, 10 + h};
}

bool TfrDesignerPage::NearPoint(int x, int y, int px, int py, int d)
{
    return px - d <= x && x <= px + d + 1 && py - d <= y && y <= py + d + 1;
}

bool TfrDesignerPage::ApplyGridStep(int& kx, int& ky) const
{
    int g = Designer.Options.GridSize;
    if (std::abs(kx) < g && std::abs(ky) < g)
        return false;
    kx -= kx % g;
    ky -= ky % g;
    return true;
}

void TfrDesignerPage::SnapToGrid(int& x, int& y) const
{
    if (!Designer.Options.GridAlign)
        return;
    int g = Designer.Options.GridSize;
    x = x / g * g;
    y = y / g * g;
}

bool TfrDesignerPage::SnapToNearestCorner(int& x, int& y) const
{
    double best = Designer.Options.GridSize;
    bool found = false;
    int bx = x, by = y;
    for (TfrView* v : Designer.PageObjects()) {
        const int cx[4] = {v->x, Right(v), Right(v), v->x};
        const int cy[4] = {v->y, v->y, Bottom(v), Bottom(v)};
        for (int i = 0; i < 4; ++i) {
            double d = std::sqrt(double((cx[i] - x) * (cx[i] - x) + (cy[i] - y) * (cy[i] - y)));
            if (d < best) {
                best = d;
                bx = cx[i];
                by = cy[i];
                found = true;
            }
        }
    }
    x = bx;
    y = by;
    return found;
}

TfrView* TfrDesignerPage::HitTest(int x, int y) const
{
    const auto& list = Designer.PageObjects();
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        TfrView* v = list[size_t(i)];
        if (std::abs(v->dx) < 3 || std::abs(v->dy) < 3) {
            if (x >= v->x - 3 && x < Right(v) + 3 && y >= v->y - 3 && y < Bottom(v) + 3)
                return v;
            continue;
        }
        for (const TfrDrawRect& r : GetClipRegion(*v, false))
            if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
                return v;
    }
    return nullptr;
}

// ---- press

void TfrDesignerPage::PageMouseDown(TfrMouseButton button, unsigned shift, int x, int y)
{
    // The middle button does nothing here: its release is never handled,
    // so a press would leave a drag that no button holds.
    if (button == mbMiddle)
        return;
    TfrDesignerForm& f = Designer;
    f.ShowSizes = false;
    CtrlAtPress = (shift & ssCtrl) != 0;
    if (DoubleClickPending) {
        DoubleClickPending = false;
        return;
    }
    // The right button cancels a rubber band: it goes off the screen, shown
    // or not, and is never flipped back on.
    if (button == mbRight && ButtonDown && RubberBandActive)
        FeedbackOn = false;
    RubberBandActive = false;
    HandlesOn = false;
    ButtonDown = true;
    // Over a handle or a shared edge a press resizes or splits the
    // selection, Ctrl held or not.
    const bool sizing = Cursor != crDefault && Cursor != crCross && Cursor != crPencil;
    if (button == mbLeft && !sizing) {
        if ((shift & ssCtrl) || Cursor == crCross) {
            RubberBandActive = true;
            if (Cursor == crCross) {
                // The default-size rectangle shown before the press is kept
                // for a click without dragging.
                if (FeedbackOn)
                    DrawFeedbackRect();
                SnapToGrid(x, y);
                f.SavedRect = f.FeedbackRect;
            }
            f.FeedbackRect = {x, y, x, y};
            f.Unselect();
            LastMouseX = x;
            LastMouseY = y;
            return;
        }
        if (Cursor == crPencil) {
            // A line records its own undo point when it is placed; a stale
            // flag from an earlier click must not mark the design changed.
            FirstChangePending = false;
            if (f.Options.GridAlign && !SnapToNearestCorner(x, y)) {
                int g = f.Options.GridSize;
                x = frRound(double(x) / g) * g;
                y = frRound(double(y) / g) * g;
            }
            f.FeedbackRect = {x, y, x, y};
            f.Unselect();
            LastMouseX = x;
            LastMouseY = y;
            return;
        }
    }
    if (Cursor == crDefault) {
        TfrView* hit = HitTest(x, y);
        if (hit) {
            if (shift & ssShift)
                f.Select(hit, !hit->IsSelected());
            else if (!hit->IsSelected()) {
                f.Unselect();
                f.Select(hit, true);
            }
            if (f.SelectedCount == 0)
                f.FirstPicked = nullptr;
            else if (f.SelectedCount == 1)
                f.FirstPicked = hit->IsSelected() ? hit : f.FirstPicked;
            if (f.SelectedCount == 1 && !hit->IsSelected()) {
                // The one left selected is the other view.
                for (TfrView* v : f.PageObjects())
                    if (v->IsSelected())
                        f.FirstPicked = v;
            }
            if (f.FirstPicked && !f.FirstPicked->IsSelected())
                f.FirstPicked = nullptr;
        } else {
            f.Unselect();
            if (button == mbLeft) {
                RubberBandActive = true;
                f.FeedbackRect = {x, y, x, y};
                LastMouseX = x;
                LastMouseY = y;
                MovedSincePress = false;
                return;
            }
        }
        f.CollectMultiSelection();
    }
    if (f.SelectedCount == 0) {
        f.RightBottomIndex = -1;
        f.MultiRectValid = false;
    }
    LastMouseX = x;
    LastMouseY = y;
    MovedSincePress = false;
    FirstChangePending = true;
    f.SelectionRegion.clear();
    CarryBandContents = true;
    if (button == mbRight) {
        HandlesOn = f.SelectedCount > 0;
        ButtonDown = false;
    } else if (button == mbLeft && f.Options.Selection == 0) {
        DrawOutlines();
    }
}

// ---- move

void TfrDesignerPage::RedrawSelection()
{
    TfrDesignerForm& f = Designer;
    // Moves that stayed below one grid step captured nothing: the whole
    // page is drawn again then.
    f.DrawViews(f.LastSelectedIndex(), std::exchange(f.SelectionRegion, {}));
}

void TfrDesignerPage::RepaintViews()
{
    if (Designer.Options.Selection == 0) {
        OutlinesOn = true;
        Designer.RepaintShapes();
    } else {
        // A band taken along lies inside its band's old place, which the
        // step's region holds.
        std::vector<TfrRectI> region = std::move(m_stepRegion);
        const std::vector<TfrRectI> now = Designer.SelectedViewsRegion();
        region.insert(region.end(), now.begin(), now.end());
        Designer.RedrawRegion(region);
    }
}

void TfrDesignerPage::AutoScroll(unsigned shift, int x, int y)
{
    if ((shift & (ssShift | ssAlt | ssCtrl | ssLeft | ssRight | ssMiddle)) == ssLeft && Designer.OnAutoScroll)
        Designer.OnAutoScroll(x, y);
}

void TfrDesignerPage::ResizeOne(TfrView* v, int kx, int ky, int d)
{
    int L = v->x, T = v->y, W = v->dx, H = v->dy, R = L + W;
    auto near = [&](int px, int py) { return NearPoint(LastMouseX, LastMouseY, px, py, d); };
    // Which end the drag holds: decided at its first step, kept afterwards.
    int side = ResizeSide;
    switch (Cursor) {
    case crSizeNWSE:
        if (side != 1 && side != 2)
            side = near(L, T) ? 1 : 2;
        break;
    case crSizeNESW:
        if (side != 3 && side != 4)
            side = near(R, T) ? 3 : 4;
        break;
    case crSizeWE:
        if (side != 5 && side != 6)
            side = near(L, T + H / 2) ? 5 : 6;
        break;
    case crSizeNS:
        if (side != 7 && side != 8)
            side = near(L + W / 2, T) ? 7 : 8;
        break;
    default: return;
    }
    switch (side) {
    case 1: v->x += kx; v->dx -= kx; v->y += ky; v->dy -= ky; break;
    case 2: v->dx += kx; v->dy += ky; break;
    case 3: v->y += ky; v->dx += kx; v->dy -= ky; break;
    case 4: v->x += kx; v->dx -= kx; v->dy += ky; break;
    case 5: v->x += kx; v->dx -= kx; break;
    case 6: v->dx += kx; break;
    case 7: v->y += ky; v->dy -= ky; break;
    case 8: v->dy += ky; break;
    }
    bool flipX = v->dx < 0, flipY = v->dy < 0;
    if (flipX || flipY) {
        NormalizeViewSize(v);
        // The drag goes on at the opposite end.
        static const int opposite[9] = {0, 2, 1, 4, 3, 6, 5, 8, 7};
        side = opposite[side];
    }
    ResizeSide = side;
}

void TfrDesignerPage::PageMouseMove(unsigned shift, int x, int y)
{
    TfrDesignerForm& f = Designer;
    MovedSincePress = true;
    DragInProgress = false;
    // The status shows the insertion rectangle only for the move that set
    // it (hover and insertion drag below), never the object placed after.
    f.ShowSizes = false;
    bool alignToGrid = f.Options.GridAlign != ((shift & ssAlt) != 0);
    int d = 2;
    int kx = x - LastMouseX, ky = y - LastMouseY;
    // With contents shown, a step redraws only where the views were and
    // where they go.
    m_stepRegion.clear();
    if (ButtonDown && f.Options.Selection != 0 && f.SelectedCount > 0)
        m_stepRegion = f.SelectedViewsRegion();

    // 2: the first effective change records the undo point.
    if (FirstChangePending && ButtonDown && !RubberBandActive) {
        int tx = kx, ty = ky;
        if (!alignToGrid || ApplyGridStep(tx, ty)) {
            f.CaptureSelectionRegion();
            f.AddUndoAction(acEdit);
        }
    }
    // 3: tool mode.
    if (!ButtonDown) {
        if (f.Tool == toolSelect) {
            SelectToolMode = true;
            Cursor = crDefault;
            if (f.SelectedCount == 0)
                f.FeedbackRect = {x, y, x, y};
        } else if (f.Tool == toolLine) {
            SelectToolMode = true;
            Cursor = crPencil;
        } else {
            SelectToolMode = false;
            if (Cursor != crCross) {
                int sx = x, sy = y;
                SnapToGrid(sx, sy);
                int w, h;
                f.GetDefaultSize(w, h);
                if (f.Tool == toolBand)
                    w = f.Page->PrnInfo.Pgw;
                f.FeedbackRect = {sx, sy, sx + w, sy + h};
                FeedbackOn = false;
                DrawFeedbackRect();
                Cursor = crCross;
            }
        }
    }
    // 4: insertion hover.
    if (!ButtonDown && !SelectToolMode) {
        SnapToGrid(x, y);
        TfrRectI& r = f.FeedbackRect;
        r = {x, y, x + (r.Right - r.Left), y + (r.Bottom - r.Top)};
        FeedbackOn = true;
        f.ShowSizes = true;
        return;
    }
    // 5: hover cursor over the handles of one selected view.
    if (!ButtonDown && f.SelectedCount == 1 && SelectToolMode && f.Tool != toolLine) {
        TfrView* v = f.PageObjects()[size_t(f.LastSelectedIndex())];
        int L = v->x, T = v->y, W = v->dx, H = v->dy, R = L + W, B = T + H;
        if (NearPoint(x, y, L, T, d) || NearPoint(x, y, R, B, d))
            Cursor = crSizeNWSE;
        else if (NearPoint(x, y, R, T, d) || NearPoint(x, y, L, B, d))
            Cursor = crSizeNESW;
        else if (NearPoint(x, y, L + W / 2, T, d) || NearPoint(x, y, L + W / 2, B, d))
            Cursor = crSizeNS;
        else if (NearPoint(x, y, L, T + H / 2, d) || NearPoint(x, y, R, T + H / 2, d))
            Cursor = crSizeWE;
        else
            Cursor = crDefault;
    }
    // 6: rubber band.
    if (ButtonDown && RubberBandActive) {
        if (Cursor == crCross)
            SnapToGrid(x, y);
        f.FeedbackRect.Right = x;
        f.FeedbackRect.Bottom = y;
        FeedbackOn = true;
        f.ShowSizes = Cursor == crCross;
        return;
    }
    // 7: line drawing.
    if (ButtonDown && Cursor == crPencil) {
        if (alignToGrid && !ApplyGridStep(kx, ky))
            return;
        f.FeedbackRect.Right += kx;
        f.FeedbackRect.Bottom += ky;
        LineOn = f.FeedbackRect.Right != f.FeedbackRect.Left || f.FeedbackRect.Bottom != f.FeedbackRect.Top;
        LastMouseX += kx;
        LastMouseY += ky;
        return;
    }
    // 8: the anchor's handle.
    if (!ButtonDown && f.SelectedCount > 1 && SelectToolMode) {
        // The tool's own cursor (arrow or pencil, step 3) stays elsewhere.
        if (f.RightBottomIndex >= 0) {
            TfrView* a = f.PageObjects()[size_t(f.RightBottomIndex)];
            if (NearPoint(x, y, Right(a), Bottom(a), d))
                Cursor = crSizeNWSE;
        }
        // 9: a shared edge of two selected views.
        for (TfrView* v : f.PageObjects()) {
            if (!v->IsSelected() || IsBand(v) || v->Typ == gtLine)
                continue;
            if (x < v->x || x > Right(v) || y < v->y || y > Bottom(v))
                continue;
            for (TfrView* v2 : f.PageObjects()) {
                if (v2 == v || !v2->IsSelected() || IsBand(v2))
                    continue;
                if (Right(v2) == v->x && v->x <= x && x <= v->x + 2) {
                    Cursor = crHSplit;
                    SplitterState = {{v->x, v->y, v->x, Bottom(v)}, v->x, v2, v};
                } else if (v2->x == Right(v) && Right(v) - 2 <= x && x <= Right(v)) {
                    Cursor = crHSplit;
                    SplitterState = {{Right(v), v->y, Right(v), Bottom(v)}, Right(v), v, v2};
                }
            }
        }
    }
    // 10: splitter drag.
    if (ButtonDown && f.MultiRectValid && SelectToolMode && Cursor == crHSplit) {
        ky = 0;
        if (alignToGrid && !ApplyGridStep(kx, ky))
            return;
        SplitterState.Line.Left += kx;
        SplitterState.Line.Right += kx;
        SplitterOn = true;
        LastMouseX += kx;
        return;
    }
    // 11: proportional resize by the anchor's handle.
    if (ButtonDown && f.MultiRectValid && SelectToolMode && Cursor != crDefault) {
        if (alignToGrid && !ApplyGridStep(kx, ky))
            return;
        TfrRectI& r = f.FeedbackRect;
        if (r.Right + kx >= r.Left && r.Bottom + ky >= r.Top) {
            r.Right += kx;
            r.Bottom += ky;
        }
        const TfrRectI& s = f.SavedRect;
        // Bounds of no extent have no scale: that extent stays as recorded.
        bool scaleX = s.Right != s.Left, scaleY = s.Bottom != s.Top;
        double sx = scaleX ? double(r.Right - r.Left) / (s.Right - s.Left) : 1;
        double sy = scaleY ? double(r.Bottom - r.Top) / (s.Bottom - s.Top) : 1;
        for (TfrView* v : f.PageObjects()) {
            if (!v->IsSelected())
                continue;
            auto it = f.RecordedRect.find(v);
            if (it == f.RecordedRect.end())
                continue;
            const TfrRectI& rec = it->second; // left, top, width, height
            // Both edges are rounded as the engine rounds (halves to even);
            // the extent is their difference, so touching views stay touching.
            double nx = (rec.Left - f.OriginX) * sx, nw = rec.Right * sx;
            v->x = frRound(nx) + f.OriginX;
            v->dx = frRound(nx + nw) - frRound(nx);
            double ny = (rec.Top - f.OriginY) * sy, nh = rec.Bottom * sy;
            v->y = frRound(ny) + f.OriginY;
            v->dy = frRound(ny + nh) - frRound(ny);
        }
        LastMouseX += kx;
        LastMouseY += ky;
        RepaintViews();
        return;
    }
    // 12: moving.
    if (ButtonDown && SelectToolMode && f.SelectedCount > 0 && Cursor == crDefault) {
        if (alignToGrid && !ApplyGridStep(kx, ky))
            return;
        if (CarryBandContents && f.SelectedCount == 1 && (kx != 0 || ky != 0) && !(shift & ssAlt)) {
            TfrView* band = nullptr;
            if (f.FindSelectedBand(band)) {
                std::vector<TfrView*> taken;
                for (TfrView* v : f.PageObjects())
                    if (!IsBand(v) && v->x >= band->x && Right(v) <= Right(band) && v->y >= band->y &&
                        Bottom(v) <= Bottom(band)) {
                        f.Select(v, true);
                        taken.push_back(v);
                    }
                // The drag's undo point holds the band alone so far.
                f.AddToLastChange(taken);
                f.CollectMultiSelection();
                f.SelectionChanged();
            }
        }
        CarryBandContents = false;
        for (TfrView* v : f.PageObjects())
            if (v->IsSelected()) {
                v->x += kx;
                v->y += ky;
            }
        LastMouseX += kx;
        LastMouseY += ky;
        RepaintViews();
        AutoScroll(shift, x, y);
        return;
    }
    // 13: resizing one view.
    if (ButtonDown && SelectToolMode && f.SelectedCount == 1 && Cursor != crDefault && Cursor != crHSplit) {
        if (alignToGrid && !ApplyGridStep(kx, ky))
            return;
        d = 3;
        ResizeOne(f.PageObjects()[size_t(f.LastSelectedIndex())], kx, ky, d);
        LastMouseX += kx;
        LastMouseY += ky;
        RepaintViews();
    }
    AutoScroll(shift, x, y);
}

// ---- release

void TfrDesignerPage::RubberBandRelease()
{
    TfrDesignerForm& f = Designer;
    FeedbackOn = false;
    RubberBandActive = false;
    TfrRectI r = f.FeedbackRect;
    NormalizeRectangle(r);
    f.Unselect();
    auto touches = [&](TfrView* v) {
        return v->x <= r.Right && Right(v) >= r.Left && v->y <= r.Bottom && Bottom(v) >= r.Top;
    };
    for (TfrView* v : f.PageObjects())
        if (!IsBand(v) && touches(v))
            f.Select(v, true);
    if (f.SelectedCount == 0)
        for (TfrView* v : f.PageObjects())
            if (touches(v))
                f.Select(v, true);
    f.CollectMultiSelection();
    HandlesOn = f.SelectedCount > 0;
}

void TfrDesignerPage::InsertRelease()
{
    TfrDesignerForm& f = Designer;
    SelectToolMode = true;
    FeedbackOn = false;
    if (f.FeedbackRect.Left == f.FeedbackRect.Right && f.FeedbackRect.Top == f.FeedbackRect.Bottom)
        f.FeedbackRect = f.SavedRect;
    NormalizeRectangle(f.FeedbackRect);
    // The place clicked: the band dialog covers the page, and the pointer
    // leaving it moves the feedback off the page.
    TfrRectI r = f.FeedbackRect;
    RubberBandActive = false;
    TfrView* v = nullptr;
    if (f.Tool == toolBand)
        v = f.InsertBandView();
    else if (f.Tool == toolSubReport)
        v = f.InsertSubReportView();
    else if (f.Tool == toolText || f.Tool == toolPicture)
        v = f.CreateViewOfKind(f.Tool);
    if (v) {
        if (v->Typ == gtSubReport)
            f.UpdatePageTabs();
        if (r.Right == r.Left || r.Bottom == r.Top) {
            if (v->Typ == gtMemo) {
                int w, h;
                f.GetDefaultSize(w, h);
                r.Right = r.Left + w;
                r.Bottom = r.Top + h;
            } else {
                r.Right = r.Left + 36;
                r.Bottom = r.Top + 36;
            }
        }
        f.FeedbackRect = r;
        f.Unselect();
        v->x = r.Left;
        v->y = r.Top;
        if (v->dx == 0 && v->dy == 0) {
            v->dx = r.Right - r.Left;
            v->dy = r.Bottom - r.Top;
        }
        if (IsCrossBand(v) && v->dx > f.Page->PrnInfo.Pgw - 10)
            v->dx = 40;
        v->FrameWidth = f.Current.FrameWidth;
        v->FrameColor = f.Current.FrameColor;
        v->FillColor = f.Current.FillColor;
        f.Select(v, true);
        if (auto* m = ObjectAs<TfrMemoView>(v)) {
            m->FrameType = f.Current.FrameType;
            m->Font.Name = f.Current.FontName;
            m->Font.Size = f.Current.FontSize;
            m->Font.Color = f.Current.FontColor;
            m->Font.Style = uint16_t(f.Current.FontStyle);
            m->Font.Charset = f.Current.FontCharset;
            m->Alignment = f.Current.Alignment;
            // What a person types into a new text object prints as typed;
            // expressions go in square brackets.
            m->ExpressionsInBrackets = true;
        }
        f.SelectedCount = 1;
        f.RedrawPage();
        // Tool bars and inspector show the new object before its editor
        // opens over them.
        f.SelectionChanged();
        f.AddUndoAction(acInsert);
        // A new sub-report's page is not shown: its "editor" would show it.
        if (f.Options.EditAfterInsert && !DragInProgress && v->Typ != gtSubReport)
            f.ShowEditor();
    } else {
        // The press emptied the selection; the inspector must not go on
        // showing what was selected before the band dialog was cancelled.
        f.SelectionChanged();
    }
    if (!f.RepeatInsert) {
        f.Tool = toolSelect;
    } else {
        FeedbackOn = true;
    }
}

void TfrDesignerPage::LineRelease()
{
    TfrDesignerForm& f = Designer;
    TfrRectI r = f.FeedbackRect;
    if (r.Left == r.Right && r.Top == r.Bottom)
        return;
    LineOn = false;
    TfrView* v = f.CreateViewOfKind(gtLine);
    v->x = r.Left;
    v->y = r.Top;
    v->dx = r.Right - r.Left;
    v->dy = r.Bottom - r.Top;
    if (v->dx < 0) {
        v->dx = -v->dx;
        if (v->dx > std::abs(v->dy))
            v->x = r.Right;
    }
    if (v->dy < 0) {
        v->dy = -v->dy;
        if (v->dy > std::abs(v->dx))
            v->y = r.Bottom;
    }
    f.Select(v, true);
    v->FrameWidth = f.Current.LineWidth;
    v->FrameColor = f.Current.FrameColor;
    f.SelectedCount = 1;
    f.RedrawPage();
    f.SelectionChanged();
    f.AddUndoAction(acInsert);
}

void TfrDesignerPage::PageMouseUp(TfrMouseButton button, unsigned shift, int x, int y)
{
    Designer.ShowSizes = false;
    if (button != mbLeft)
        return;
    TfrDesignerForm& f = Designer;
    ButtonDown = false;
    OutlinesOn = false;
    if (Cursor == crCross) {
        InsertRelease();
        return;
    }
    if (Cursor == crPencil) {
        LineRelease();
        return;
    }
    if (RubberBandActive) {
        RubberBandRelease();
        f.SelectionChanged();
        return;
    }
    if (MovedSincePress && f.MultiRectValid && Cursor == crHSplit) {
        SplitterOn = false;
        TfrSplitterState& s = SplitterState;
        int delta = s.Line.Left - s.Edge;
        if (s.LeftView && s.RightView && s.LeftView->dx + delta > 0 && s.RightView->dx - delta > 0) {
            s.LeftView->dx += delta;
            s.RightView->x += delta;
            s.RightView->dx -= delta;
        }
        // The next drag of this edge, hovered again or not, starts where the
        // edge now is, whether the step was taken or refused.
        if (s.LeftView) {
            s.Edge = Right(s.LeftView);
            s.Line.Left = s.Line.Right = s.Edge;
        }
        f.CollectMultiSelection();
        RedrawSelection();
        return;
    }
    if (MovedSincePress && f.MultiRectValid && Cursor != crDefault) {
        RedrawSelection();
        return;
    }
    if (MovedSincePress && f.SelectedCount > 0) {
        // Several views moved keep the formatting tool bar as it was: only
        // the inspector follows the new positions.
        if (f.SelectedCount > 1) {
            RedrawSelection();
            f.CollectMultiSelection();
        } else {
            NormalizeViewSize(f.PageObjects()[size_t(f.LastSelectedIndex())]);
            RedrawSelection();
            f.SelectionChanged();
        }
        f.RefreshInspector();
    } else if (!MovedSincePress) {
        f.SelectionChanged();
        HandlesOn = f.SelectedCount > 0;
    }
    MovedSincePress = false;
    ResizeSide = 0;
}

void TfrDesignerPage::PageDblClick()
{
    TfrDesignerForm& f = Designer;
    ButtonDown = false;
    if (f.SelectedCount == 0) {
        if (f.OnPageOptions)
            f.OnPageOptions();
        else
            f.Host->PageOptions(f.Page);
        DoubleClickPending = true;
    } else if (f.SelectedCount == 1) {
        DoubleClickPending = true;
        if (CtrlAtPress)
            f.EditViewText(nullptr);
        else
            f.ShowEditor();
    }
}

// ---- list-box drag

void TfrDesignerPage::PageDragOver(bool fromListBox, int x, int y, bool& accept)
{
    accept = fromListBox;
    if (!accept)
        return;
    TfrDesignerForm& f = Designer;
    int w, h;
    f.GetDefaultSize(w, h);
    if (!DragInProgress) {
        DragInProgress = true;
        f.FeedbackRect = {x - 4, y - 4, x + w - 4, y + h - 4};
    }
    SnapToGrid(x, y);
    f.FeedbackRect = {x - 4, y - 4, x - 4 + w, y - 4 + h};
    FeedbackOn = true;
}

void TfrDesignerPage::PageDragDrop(int, int)
{
    TfrDesignerForm& f = Designer;
    HandlesOn = false;
    f.Tool = toolText;
    Cursor = crCross;
    InsertRelease();
    // The drag counts as in progress until the next move. The cross goes
    // at once when the select tool is back: a press before any move would
    // otherwise start an insertion with no tool to insert.
    if (f.Tool == toolSelect)
        Cursor = crDefault;
}

void TfrDesignerPage::MouseLeave()
{
    TfrDesignerForm& f = Designer;
    if ((f.Tool != toolSelect && f.Tool != toolLine && !ButtonDown) || DragInProgress) {
        FeedbackOn = false;
        f.ShowSizes = false;
        f.FeedbackRect.Left -= 10000;
        f.FeedbackRect.Right -= 10000;
        f.FeedbackRect.Top -= 10000;
        f.FeedbackRect.Bottom -= 10000;
    }
}

} // namespace orv::reports::designer
