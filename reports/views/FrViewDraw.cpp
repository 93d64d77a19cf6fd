/*
 * Paints report views on a print canvas for the designer, the preview and the printer. A
 * TfrViewPainter serves one drawing of one view. ScaleForDraw saves the view's position, size,
 * frame width and gaps, then overwrites them with scaled values and fills in the inset drawing
 * rectangle DRect. The kind-specific method paints, and RestoreScale writes the saved values back.
 * Painting reads engine state through frEngine(): DocMode 0 is design mode, where scale and offset
 * are ignored and placeholders are drawn, and FirstPass suppresses background and frame.
 * DrawPreparedPage takes the engine out of design mode around a whole page and puts its state back
 * afterwards.
 */
#include "reports/views/FrViewDraw.h"

#include "platform/graphics/Icon.h"

#include "reports/FrEngine.h"
#include "reports/TfrBandView.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"

#include "platform/component/Object.h"

#include <cmath>

namespace orv::reports {

using platform::component::ObjectAs;
using platform::print::TPrintCanvas;
using platform::print::TPrintFont;
using platform::print::TPrintPenStyle;

// One flag for the whole program, on by default; callers change it through the returned reference,
// and the next drawing of a band follows it.
bool& frShowBandTitles()
{
    static bool show = true;
    return show;
}

namespace {

constexpr int32_t kBtnFace = 0xC0C0C0, kBtnShadow = 0x808080, kBtnHighlight = 0xFFFFFF;

// DrawPreparedPage sets DocMode to 1 for the pages it draws, so the same view draws as a
// placeholder or as content by this state alone.
bool DesignMode() { return frEngine().DocMode == 0; }

TPrintFont SmallArial(int orientation = 0)
{
    TPrintFont f;
    f.Name = "Arial";
    f.Height = -frRound(8 * 96.0 / 72);
    f.Orientation = orientation;
    return f;
}

} // namespace

// Only stores the arguments; nothing is scaled until ScaleForDraw.
TfrViewPainter::TfrViewPainter(TfrView& view, TPrintCanvas& canvas, double scaleX, double scaleY, int offsetX,
                               int offsetY)
    : View(view), Canvas(canvas), ScaleX(scaleX), ScaleY(scaleY), OffsetX(offsetX), OffsetY(offsetY)
{
}

// Must be paired with RestoreScale, because the view's own fields are overwritten and anything
// reading the view in between sees scaled values. Example at scale 2 and offset 5: x 10 and dx 50
// become x 25 and dx 100, and m_right is (10 + 50) * 2 + 5 = 125.
void TfrViewPainter::ScaleForDraw()
{
    TfrView& v = View;
    m_sx = v.x;
    m_sy = v.y;
    m_sdx = v.dx;
    m_sdy = v.dy;
    m_sFrameWidth = v.FrameWidth;
    m_sGapX = v.GapX;
    m_sGapY = v.GapY;
    m_scaled = true;
    // The overwritten scale stays for the rest of this painter's work, so the picture sizing in
    // DrawPicture also uses 1 in design mode.
    if (DesignMode()) {
        ScaleX = ScaleY = 1;
        OffsetX = OffsetY = 0;
    }
    double kx = ScaleX, ky = ScaleY;
    v.x = frRound(m_sx * kx) + OffsetX;
    v.y = frRound(m_sy * ky) + OffsetY;
    v.dx = frRound(m_sdx * kx);
    v.dy = frRound(m_sdy * ky);
    double w = m_sFrameWidth;
    // The scaled frame width is split in two for the insets, the right and bottom taking w*kx/2
    // against (w*kx-1)/2 for the left and top.
    int li = frRound((w * kx - 1) / 2), ri = frRound(w * kx / 2);
    int ti = frRound((w * ky - 1) / 2), bi = frRound(w * ky / 2);
    v.FrameWidth = float(w * kx);
    v.GapX = frRound(m_sGapX * kx) + ri;
    v.GapY = frRound(m_sGapY * ky) + bi / 2;
    // Rounded once from the unscaled sum, so the right and bottom edges do not collect the
    // rounding of both position and size.
    m_right = frRound((m_sx + m_sdx) * kx + OffsetX);
    m_bottom = frRound((m_sy + m_sdy) * ky + OffsetY);
    int right = m_right, bottom = m_bottom, left = v.x, top = v.y;
    // Only sides that have a frame are inset; bit 1 is the right, 2 the bottom, 4 the left and 8
    // the top, as PaintFrame also reads them.
    if (v.FrameType & 1)
        right -= ri;
    if (v.FrameType & 2)
        bottom -= bi;
    if (v.FrameType & 4)
        left += li;
    if (v.FrameType & 8)
        top += ti;
    // Right and bottom are one past the last pixel, so Width() counts pixels and PaintFrame steps
    // back by one to find the edge.
    DRect = {left, top, right + 1, bottom + 1};
}

void TfrViewPainter::RestoreScale()
{
    // Guarded so that a second call, or a call without ScaleForDraw, does not write the initial
    // zeros or stale values into the view.
    if (!m_scaled)
        return;
    TfrView& v = View;
    v.x = m_sx;
    v.y = m_sy;
    v.dx = m_sdx;
    v.dy = m_sdy;
    v.FrameWidth = m_sFrameWidth;
    v.GapX = m_sGapX;
    v.GapY = m_sGapY;
    m_scaled = false;
}

void TfrViewPainter::PaintBackground()
{
    TfrView& v = View;
    // The frame follows the same first-pass rule.
    if (frEngine().FirstPass)
        return;
    int32_t fill = v.FillColor;
    // A view without a fill colour is transparent in a report but shows white in the designer.
    if (fill == clNone) {
        if (!DesignMode())
            return;
        fill = clWhite;
    }
    Canvas.SetBrush(fill);
    // The designer fills only the inset rectangle; a report fills the whole scaled box up to
    // m_right and m_bottom, under the frame.
    if (DesignMode())
        Canvas.FillRect(DRect.Left, DRect.Top, DRect.Right, DRect.Bottom);
    else
        Canvas.FillRect(v.x, v.y, m_right, m_bottom);
}

void TfrViewPainter::DrawSide(int x1, int y1, int x2, int y2, bool horizontal)
{
    TfrView& v = View;
    // At least one pixel, so a frame width below one still draws.
    int width = std::max(1, frRound(v.FrameWidth));
    auto line = [&](int shift) {
        int dx = horizontal ? 0 : shift, dy = horizontal ? shift : 0;
        Canvas.MoveTo(x1 + dx, y1 + dy);
        Canvas.LineTo(x2 + dx, y2 + dy);
    };
    // Style 5 draws three lines one pen width apart. Styles 1 to 4 are passed on as pen styles.
    // Any other value, 0 included, draws one solid line.
    if (v.FrameStyle == 5) {
        // Double: frame colour either side of a line in the fill colour.
        Canvas.SetPen(v.FrameColor, width);
        line(-width);
        if (v.FillColor != clNone) {
            Canvas.SetPen(v.FillColor, width);
            line(0);
        }
        Canvas.SetPen(v.FrameColor, width);
        line(width);
    } else if (v.FrameStyle != 0 && v.FrameStyle < 5) {
        // Patterned pens are one pixel wide: a wide side is parallel lines.
        Canvas.SetPen(v.FrameColor, 1, TPrintPenStyle(v.FrameStyle));
        // Example: width 3 draws at shifts -1, 0 and 1; width 4 draws at -2 to 1.
        for (int i = 0; i < width; ++i)
            line(-(width / 2) + i);
    } else {
        Canvas.SetPen(v.FrameColor, width);
        line(0);
    }
}

void TfrViewPainter::PaintFrame()
{
    TfrView& v = View;
    if (frEngine().FirstPass)
        return;
    if (!DesignMode() && (v.FrameType & 15) == 0)
        return;
    // Designer corner marks, two short strokes at each corner of the unscaled box. They are drawn
    // even when no side has a frame, and a view with no width or height gets none.
    if (DesignMode() && v.dx >= 1 && v.dy >= 1) {
        int L = v.x, T = v.y, R = L + v.dx, B = T + v.dy;
        Canvas.SetPen(clBlack, 1);
        auto stroke = [&](int ax, int ay, int bx, int by) {
            Canvas.MoveTo(ax, ay);
            Canvas.LineTo(bx, by);
        };
        stroke(L, T + 3, L, T);
        stroke(L, T, L + 4, T);
        stroke(L, B - 3, L, B);
        stroke(L, B, L + 4, B);
        stroke(R - 3, T, R, T);
        stroke(R, T, R, T + 4);
        stroke(R - 3, B, R, B);
        stroke(R, B, R, B - 4);
    }
    // Right and bottom sides run one pixel in from DRect's exclusive edges; left and top sides use
    // v.x and v.y, which the insets did not move.
    int right = DRect.Right - 1, bottom = DRect.Bottom - 1;
    if (v.FrameType & 1)
        DrawSide(right, v.y, right, bottom, false);
    if (v.FrameType & 4)
        DrawSide(v.x, v.y, v.x, bottom, false);
    if (v.FrameType & 2)
        DrawSide(v.x, bottom, right, bottom, true);
    if (v.FrameType & 8)
        DrawSide(v.x, v.y, right, v.y, true);
}

void TfrViewPainter::Draw()
{
    // The first matching kind wins; a view of any other kind draws nothing, not even its
    // background or frame.
    if (auto* m = ObjectAs<TfrMemoView>(&View))
        DrawMemo(*m);
    else if (auto* p = ObjectAs<TfrPictureView>(&View))
        DrawPicture(*p);
    else if (auto* l = ObjectAs<TfrLineView>(&View))
        DrawLine(*l);
    else if (auto* b = ObjectAs<TfrBandView>(&View))
        DrawBand(*b);
    else if (auto* s = ObjectAs<TfrSubReportView>(&View))
        DrawSubReport(*s);
}

void TfrViewPainter::DrawPicture(TfrPictureView& v)
{
    // PrepareDraw runs before the geometry is saved, so what it changes in the view stays after
    // RestoreScale.
    v.PrepareDraw();
    ScaleForDraw();
    PaintBackground();
    // A damaged metafile or icon has no size and draws as an empty picture.
    bool showable = !v.Picture.Empty();
    int iw = 0, ih = 0;
    if (showable)
        v.Picture.Size(iw, ih);
    // Metafile and icon sizes come only from Size. For other kinds, a zero size is read again from
    // the image data by the canvas, and a failure there counts as an empty picture.
    bool decodedHere = v.Picture.ImageKind == TfrPicture::pkMetafile || v.Picture.ImageKind == TfrPicture::pkIcon;
    if (showable && (iw <= 0 || ih <= 0) && !decodedHere && !TPrintCanvas::ImageSize(v.Picture.Data, iw, ih))
        showable = false;
    if (!showable || iw <= 0 || ih <= 0) {
        if (DesignMode()) {
            Canvas.SetFont(SmallArial());
            Canvas.TextRect(DRect.Left, DRect.Top, DRect.Right, DRect.Bottom, v.x + 20, v.y + 3, "[Picture]");
            // The empty-picture mark: a small framed square.
            Canvas.SetPen(0x808080, 1);
            Canvas.SetBrush(clWhite);
            Canvas.Rectangle(v.x + 1, v.y + 2, v.x + 17, v.y + 18);
        }
    } else {
        TfrDrawRect r = DRect;
        int w = DRect.Width(), h = DRect.Height();
        // Unstretched: the natural size times the scale, anchored top left or centred; a large
        // image can reach past DRect.
        if (!v.GetFlag(flStretched)) {
            int sw = frRound(iw * ScaleX), sh = frRound(ih * ScaleY);
            r.Right = r.Left + sw;
            r.Bottom = r.Top + sh;
            if (v.GetFlag(TfrPictureView::flPictCenter)) {
                int mx = (w - sw) / 2, my = (h - sh) / 2;
                r = {r.Left + mx, r.Top + my, r.Right + mx, r.Bottom + my};
            }
        } else if (v.GetFlag(TfrPictureView::flPictRatio)) {
            double kx = double(v.dx) / iw, ky = double(v.dy) / ih;
            if (kx < ky)
                r.Bottom = r.Top + frRound(ih * kx);
            else
                r.Right = r.Left + frRound(iw * ky);
            if (v.GetFlag(TfrPictureView::flPictCenter)) {
                int mx = (w - r.Width()) / 2, my = (h - r.Height()) / 2;
                r = {r.Left + mx, r.Top + my, r.Right + mx, r.Bottom + my};
            }
        }
        // Stretched without keeping the ratio, r is still the whole of DRect.
        DrawPictureImage(Canvas, v.Picture, r.Left, r.Top, r.Right, r.Bottom);
    }
    // The frame is painted after the image, on top of it.
    PaintFrame();
    RestoreScale();
}

void DrawPictureImage(TPrintCanvas& canvas, const TfrPicture& picture, int left, int top, int right, int bottom)
{
    switch (picture.ImageKind) {
    case TfrPicture::pkMetafile: canvas.DrawMetafile(left, top, right, bottom, picture.Data); break;
    case TfrPicture::pkIcon: {
        // Drawn onto a new bitmap of its own: what it leaves clear is white.
        platform::graphics::TRgbImage image = platform::graphics::DecodeIcon(picture.Data);
        platform::graphics::FlattenOnWhite(image);
        canvas.DrawPixels(left, top, right, bottom, image);
        break;
    }
    // Every other kind, bitmaps and JPEG files among them, goes to the canvas as its encoded data.
    default: canvas.DrawImage(left, top, right, bottom, picture.Data); break;
    }
}

void TfrViewPainter::DrawLine(TfrLineView& v)
{
    v.PrepareDraw();
    // The longer side decides: a line wider than tall keeps only its top side, otherwise only its
    // left side, and a square counts as vertical. These edits come before ScaleForDraw saves the
    // geometry, so they stay in the view.
    if (v.dy < v.dx) {
        v.dy = 0;
        v.FrameType = 8;
    } else {
        v.dx = 0;
        v.FrameType = 4;
    }
    ScaleForDraw();
    PaintFrame();
    RestoreScale();
}

void TfrViewPainter::DrawBand(TfrBandView& v)
{
    // Set before PrepareDraw and ScaleForDraw, so the saved and restored frame width is already 1.
    v.FrameWidth = 1;
    TfrPage* page = v.ParentPage;
    int kind = v.BandType();
    // Cross bands span the page height and keep their own x and width; other bands span the width
    // and keep their y and height.
    bool cross = kind >= btCrossHeader && kind <= btCrossFooter;
    if (page) {
        if (cross) {
            v.y = 0;
            // The printer page size when it is known, the page's own size otherwise.
            v.dy = page->PrnInfo.Pgh ? page->PrnInfo.Pgh : page->Height();
        } else {
            v.x = 0;
            v.dx = page->PrnInfo.Pgw ? page->PrnInfo.Pgw : page->Width();
        }
    }
    v.PrepareDraw();
    ScaleForDraw();
    // A light dotted fill tells bands from the page.
    static const uint8_t pattern[8] = {0xAA, 0x00, 0x55, 0x00, 0xAA, 0x00, 0x55, 0x00};
    Canvas.SetBrushPattern(pattern, 0xC0C0C0, clWhite);
    Canvas.FillRect(DRect.Left, DRect.Top, DRect.Right, DRect.Bottom);
    Canvas.SetFont(SmallArial());
    Canvas.SetPen(kBtnFace, 1);
    Canvas.SetBrush(0, true);
    Canvas.Rectangle(v.x, v.y, v.x + v.dx + 1, v.y + v.dy + 1);
    if (v.Columns > 1) {
        int left = page ? page->LeftMargin() : 0;
        Canvas.SetPen(clBlack, 1, platform::print::ppDot);
        // Columns start at the page's left margin, not at the band. With margin 20, column width
        // 100 and gap 10, the second column starts at 20 + 1 * 110 = 130.
        for (int i = 1; i <= v.Columns; ++i) {
            int cx = left + (i - 1) * (v.ColumnWidth + v.ColumnGap);
            Canvas.Rectangle(cx, v.y, cx + v.ColumnWidth, v.y + v.dy + 1);
        }
    }
    const std::string& name = BandTypeName(kind);
    // The tab is at least 100 pixels long: a name 60 pixels wide gives max(100, 68) = 100.
    int titleWidth = std::max(100, Canvas.TextWidth(name) + 8);
    if (frShowBandTitles()) {
        // The tab sits 18 pixels above the band, or left of a cross band, with a shadow line and a
        // black line at its far end.
        if (!cross) {
            Canvas.SetBrush(kBtnFace);
            Canvas.FillRect(v.x, v.y - 18, v.x + titleWidth, v.y);
            Canvas.SetPen(kBtnShadow, 1);
            Canvas.MoveTo(v.x + titleWidth - 2, v.y - 18);
            Canvas.LineTo(v.x + titleWidth - 2, v.y);
            Canvas.SetPen(clBlack, 1);
            Canvas.MoveTo(v.x + titleWidth - 1, v.y - 18);
            Canvas.LineTo(v.x + titleWidth - 1, v.y);
            Canvas.TextOut(v.x + 4, v.y - 17, name);
        } else {
            Canvas.SetBrush(kBtnFace);
            Canvas.FillRect(v.x - 18, v.y, v.x, v.y + titleWidth);
            Canvas.SetPen(kBtnShadow, 1);
            Canvas.MoveTo(v.x - 18, v.y + titleWidth - 2);
            Canvas.LineTo(v.x, v.y + titleWidth - 2);
            Canvas.SetPen(clBlack, 1);
            Canvas.MoveTo(v.x - 18, v.y + titleWidth - 1);
            Canvas.LineTo(v.x, v.y + titleWidth - 1);
            Canvas.SetPen(kBtnHighlight, 1);
            Canvas.MoveTo(v.x - 18, v.y);
            Canvas.LineTo(v.x - 18, v.y + titleWidth);
            // Measured with the upright font before the rotated one is set; the rotated name
            // starts nameWidth + 4 below the tab's top.
            int nameWidth = Canvas.TextWidth(name);
            Canvas.SetFont(SmallArial(900));
            Canvas.TextOut(v.x - 15, v.y + nameWidth + 4, name);
        }
    } else if (!cross) {
        Canvas.TextOut(v.x + 4, v.y + 2, name);
    } else {
        Canvas.SetFont(SmallArial(900));
        Canvas.TextOut(v.x + 2, v.y + 94, name);
    }
    RestoreScale();
}

void TfrViewPainter::DrawSubReport(TfrSubReportView& v)
{
    v.PrepareDraw();
    v.FrameWidth = 1;
    ScaleForDraw();
    Canvas.SetFont(SmallArial());
    Canvas.SetPen(clBlack, 1);
    Canvas.SetBrush(clWhite);
    Canvas.Rectangle(v.x, v.y, v.x + v.dx + 1, v.y + v.dy + 1);
    Canvas.SetBrush(0, true);
    // The name is clipped to DRect.
    Canvas.TextRect(DRect.Left, DRect.Top, DRect.Right, DRect.Bottom, v.x + 2, v.y + 2, v.Name());
    RestoreScale();
}

void DrawView(TfrView& view, TPrintCanvas& canvas, double scaleX, double scaleY, int offsetX, int offsetY)
{
    // A new painter for each view, so no saved geometry carries from one view to the next.
    TfrViewPainter(view, canvas, scaleX, scaleY, offsetX, offsetY).Draw();
}

void DrawPreparedPage(TfrPage& page, TPrintCanvas& canvas, double scale, int offsetX, int offsetY, bool shownOnly)
{
    auto& e = frEngine();
    TfrPage* savedPage = e.CurPage;
    TfrBand* savedBand = e.CurBand;
    int savedMode = e.DocMode;
    // DocMode 1 takes the views out of design mode, so they use the given scale and offset.
    // CurBand is cleared so that no band from the caller stays current.
    e.DocMode = 1;
    e.CurPage = &page;
    e.CurBand = nullptr;
    // The destructor puts back page, band and mode even when a view's drawing throws, as a damaged
    // metafile does.
    struct TRestore
    {
        TfrEngineState& e;
        TfrPage* page;
        TfrBand* band;
        int mode;
        ~TRestore()
        {
            e.CurPage = page;
            e.CurBand = band;
            e.DocMode = mode;
        }
    } restore{e, savedPage, savedBand, savedMode};
    for (TfrView* v : page.Objects) {
        if (!v->Visible)
            continue;
        // Example: at scale 2 and offset 0, a view at 10,10 sized 50 by 20 is tested as the
        // rectangle 20,20 to 130,70.
        if (shownOnly) {
            const int left = frRound(v->x * scale) + offsetX, top = frRound(v->y * scale) + offsetY;
            const int right = frRound((v->x + v->dx) * scale) + offsetX + 10;
            const int bottom = frRound((v->y + v->dy) * scale) + offsetY + 10;
            if (!canvas.RectVisible(left, top, right, bottom))
                continue;
        }
        // Both axes get the same scale.
        DrawView(*v, canvas, scale, scale, offsetX, offsetY);
    }
}

} // namespace orv::reports
