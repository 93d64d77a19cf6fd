#include "reports/designer/TfrDesignerPaint.h"

#include "reports/FrEngine.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerPage.h"
#include "reports/views/FrViewDraw.h"

#include <QPainter>
#include <QRegion>

#include <cmath>
#include <cstdlib>

namespace orv::reports::designer {

using platform::print::TPrintCanvas;
using platform::print::TPrintImage;

namespace {

constexpr int32_t clGray = 0x808080;
constexpr int32_t clTeal = 0x808000;
constexpr int32_t clSilver = 0xC0C0C0;

void DrawBackground(TfrDesignerForm& f, TPrintCanvas& c, int width, int height)
{
    const auto& o = f.Options;
    if (!o.GridShow || o.GridSize == 18) {
        c.SetBrush(clWhite);
        c.FillRect(0, 0, width, height);
    } else {
        // One black dot per grid cell of an 8x8 pattern.
        uint8_t rows[8] = {};
        rows[0] = o.GridSize == 4 ? 0x88 : 0x80;
        if (o.GridSize == 4)
            rows[4] = 0x88;
        c.SetBrushPattern(rows, clBlack, clWhite);
        c.FillRect(0, 0, width, height);
    }
    if (o.GridShow && o.GridSize == 18) {
        c.SetBrush(clBlack);
        for (int y = 0; y < height; y += 18)
            for (int x = 0; x < width; x += 18)
                c.FillRect(x, y, x + 1, y + 1);
    }
}

void DrawMarginsAndColumns(TfrDesignerForm& f, TPrintCanvas& c)
{
    TfrPage* p = f.Page;
    c.SetPen(clGray, 1, platform::print::ppSolid);
    c.SetBrush(clWhite, true);
    if (p->UseMargins)
        c.Rectangle(p->LeftMargin(), p->TopMargin(), p->RightMargin(), p->BottomMargin());
    if (p->Columns > 1) {
        int cw = (p->RightMargin() - p->LeftMargin() - (p->Columns - 1) * p->ColumnGap) / p->Columns;
        p->ColWidth = cw;
        c.SetPen(clGray, 1, platform::print::ppDot);
        int x = p->LeftMargin();
        for (int i = 0; i < p->Columns; ++i) {
            c.Rectangle(x, -1, x + cw + 1, p->PrnInfo.Pgh + 1);
            x += cw + p->ColumnGap;
        }
        c.SetPen(clGray, 1, platform::print::ppSolid);
    }
}

// The shapes over the page are exclusive-or, as the pens that draw them:
// they show over any fill, a dark one included.

// An axis-parallel line without its end point; a wide one is centred on it
// and reaches half its width beyond its ends, as the canvas draws lines.
void XorLine(TPrintImage& image, int x0, int y0, int x1, int y1, int width, int32_t color)
{
    if (x0 == x1 && y0 == y1)
        return;
    const bool horizontal = y0 == y1;
    const int w = std::max(1, width), half = w > 1 ? w / 2 : 0;
    const int a = horizontal ? x0 : y0, b = horizontal ? x1 : y1;
    const int lo = (a < b ? a : b + 1) - half, hi = (a < b ? b : a + 1) + half;
    const int across = (horizontal ? y0 : x0) - w / 2;
    if (horizontal)
        image.XorRect(lo, across, hi, across + w, color);
    else
        image.XorRect(across, lo, across + w, hi, color);
}

// A handle is one point of a five-pixel pen.
void Handle(TPrintImage& image, int x, int y, int32_t color) { image.XorRect(x - 2, y - 2, x + 3, y + 3, color); }

void DrawSelectionHandles(TfrDesignerForm& f, TPrintImage& image, TfrView* v, int index)
{
    int L = v->x, T = v->y, W = v->dx, H = v->dy, R = L + W, B = T + H;
    Handle(image, L, T, clWhite);
    if (W != 0 && H != 0) {
        Handle(image, R, T, clWhite);
        Handle(image, L, B, clWhite);
    }
    Handle(image, R, B, index == f.RightBottomIndex ? clTeal : clWhite);
    if (f.SelectedCount == 1 && W != 0 && H != 0) {
        Handle(image, L + W / 2, T, clWhite);
        Handle(image, L + W / 2, B, clWhite);
        Handle(image, L, T + H / 2, clWhite);
        Handle(image, R, T + H / 2, clWhite);
    }
}

// A silver one-pixel outline (every pixel once), or a line where the
// rectangle is one pixel wide or high.
void FeedbackRect(TPrintImage& image, TfrRectI r)
{
    if (r.Right == r.Left + 1) {
        XorLine(image, r.Left, r.Top, r.Left, r.Bottom, 1, clSilver);
        return;
    }
    if (r.Bottom == r.Top + 1) {
        XorLine(image, r.Left, r.Top, r.Right, r.Top, 1, clSilver);
        return;
    }
    NormalizeRectangle(r);
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    image.XorRect(r.Left, r.Top, r.Right, r.Top + 1, clSilver);
    if (r.Bottom - 1 > r.Top)
        image.XorRect(r.Left, r.Bottom - 1, r.Right, r.Bottom, clSilver);
    image.XorRect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1, clSilver);
    if (r.Right - 1 > r.Left)
        image.XorRect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1, clSilver);
}

} // namespace

namespace {

// Views that follow their band or the page's margins are laid out against
// this window's page in design mode, whatever page another designer shows;
// the engine's state is given back afterwards.
class TDesignDrawing
{
public:
    explicit TDesignDrawing(TfrDesignerForm& f) : m_engine(frEngine()), m_mode(m_engine.DocMode), m_page(m_engine.CurPage)
    {
        m_engine.DocMode = 0;
        m_engine.CurPage = f.Page;
    }
    ~TDesignDrawing()
    {
        m_engine.DocMode = m_mode;
        m_engine.CurPage = m_page;
    }
    TDesignDrawing(const TDesignDrawing&) = delete;
    TDesignDrawing& operator=(const TDesignDrawing&) = delete;

private:
    TfrEngineState& m_engine;
    int m_mode;
    TfrPage* m_page;
};

void DrawViews(TfrDesignerForm& f, TPrintCanvas& c)
{
    // Bottom to top: a later object covers an earlier one.
    for (TfrView* v : f.PageObjects()) {
        DrawView(*v, c);
        c.SetCharSpacing(0);
    }
}

QRegion ToRegion(const std::vector<TfrDrawRect>& rects)
{
    QRegion region;
    for (const TfrDrawRect& r : rects)
        region += QRect(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
    return region;
}

QRegion ToRegion(const std::vector<TfrRectI>& rects)
{
    QRegion region;
    for (const TfrRectI& r : rects)
        region += QRect(r.Left, r.Top, std::max(0, r.Right - r.Left), std::max(0, r.Bottom - r.Top));
    return region;
}

} // namespace

void DrawDesignPage(TfrDesignerForm& f, TPrintCanvas& c, int width, int height)
{
    if (!f.Page)
        return;
    TDesignDrawing design(f);
    DrawBackground(f, c, width, height);
    DrawViews(f, c);
    DrawMarginsAndColumns(f, c);
}

int DrawDesignPagePart(TfrDesignerForm& f, TPrintCanvas& c, int width, int height, int maxIndex,
                       const std::vector<TfrRectI>& region)
{
    if (!f.Page)
        return 0;
    TDesignDrawing design(f);
    const auto& objects = f.PageObjects();
    // What is drawn: the region and where the selected views lie now, less
    // what the views above maxIndex cover (they stay as they are). Inside
    // it everything is drawn from the background up, as a whole redraw
    // would draw it there.
    QRegion area = ToRegion(region) + ToRegion(f.SelectedViewsRegion());
    area &= QRegion(0, 0, width, height);
    for (size_t i = size_t(std::max(0, maxIndex + 1)); i < objects.size(); ++i)
        area -= ToRegion(GetClipRegion(*objects[i], false));
    if (area.isEmpty())
        return 0;
    QPainter* p = c.Painter();
    p->setClipRegion(area);
    DrawBackground(f, c, width, height);
    int drawn = 0;
    for (size_t i = 0; i < objects.size() && int(i) <= maxIndex; ++i) {
        TfrView* v = objects[i];
        // A view wholly outside the area is passed over.
        if (!v->IsSelected() && !ToRegion(GetClipRegion(*v, true)).intersects(area))
            continue;
        DrawView(*v, c);
        c.SetCharSpacing(0);
        ++drawn;
    }
    DrawMarginsAndColumns(f, c);
    c.RemoveClip();
    return drawn;
}

void MeasureAllViews(TfrDesignerForm& f)
{
    if (!f.Page)
        return;
    // Drawing lays a view out (a band takes the page's width, a line its
    // direction): done once, out of sight, the geometry the status bar, the
    // handles and hit-testing use is right before the first real paint.
    TDesignDrawing design(f);
    TPrintImage scratch(8, 8);
    TPrintCanvas c(scratch);
    DrawViews(f, c);
}

void DrawDesignFeedback(TfrDesignerForm& f, TPrintImage& image)
{
    TfrDesignerPage& s = f.Surface();
    const auto& objects = f.PageObjects();
    if (s.HandlesOn)
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->IsSelected())
                DrawSelectionHandles(f, image, objects[i], int(i));
    if (s.OutlinesOn)
        for (TfrView* v : objects)
            if (v->IsSelected())
                FeedbackRect(image, {v->x, v->y, v->x + v->dx + 1, v->y + v->dy + 1});
    if (s.FeedbackOn)
        FeedbackRect(image, f.FeedbackRect);
    if (s.LineOn) {
        // The inverting pen: white exclusive-or.
        const TfrRectI& r = f.FeedbackRect;
        // Rounded as the inserted line will be drawn: halves to even.
        const int w = frRound(f.Current.LineWidth);
        if (std::abs(r.Right - r.Left) > std::abs(r.Bottom - r.Top))
            XorLine(image, r.Left, r.Top, r.Right, r.Top, w, clWhite);
        else
            XorLine(image, r.Left, r.Top, r.Left, r.Bottom, w, clWhite);
    }
    if (s.SplitterOn) {
        const TfrRectI& r = s.SplitterState.Line;
        XorLine(image, r.Left, r.Top, r.Right, r.Bottom, 1, clSilver);
    }
}

int TfrSurfaceImage::Width() const { return m_form.Page ? m_form.Page->PrnInfo.Pgw : 0; }

int TfrSurfaceImage::Height() const
{
    int h = m_form.Page ? m_form.Page->PrnInfo.Pgh : 0;
    return m_form.Options.UnlimitedHeight ? 3 * h : h;
}

TPrintImage& TfrSurfaceImage::Compose()
{
    int w = std::max(1, Width()), h = std::max(1, Height());
    if (!m_page || m_version != m_form.PageVersion() || m_page->Width() != w || m_page->Height() != h) {
        m_page = std::make_unique<TPrintImage>(w, h);
        {
            TPrintCanvas c(*m_page);
            DrawDesignPage(m_form, c, w, h);
        }
        m_version = m_form.PageVersion();
        m_form.TakeRedraws();
        m_viewsDrawn = int(m_form.PageObjects().size());
        ++m_made;
    } else {
        // Only what changed is drawn again.
        for (const TfrDesignerForm::TPartialRedraw& r : m_form.TakeRedraws()) {
            TPrintCanvas c(*m_page);
            m_viewsDrawn = DrawDesignPagePart(m_form, c, w, h, r.MaxIndex, r.Region);
            ++m_regions;
        }
    }
    m_shown = std::make_unique<TPrintImage>(*m_page);
    DrawDesignFeedback(m_form, *m_shown);
    return *m_shown;
}

} // namespace orv::reports::designer
