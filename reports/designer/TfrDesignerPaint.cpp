#include "reports/designer/TfrDesignerPaint.h"

#include "reports/FrEngine.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerPage.h"
#include "reports/views/FrViewDraw.h"

#include <cmath>
#include <cstdlib>

namespace orv::reports::designer {

using platform::print::TPrintCanvas;
using platform::print::TPrintImage;

namespace {

constexpr int32_t clGray = 0x808080;
constexpr int32_t clTeal = 0x808000;
// What an exclusive-or silver pen shows over a white page.
constexpr int32_t clFeedback = 0x3F3F3F;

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

void Handle(TPrintCanvas& c, int x, int y, int32_t color)
{
    c.SetBrush(color);
    c.FillRect(x - 2, y - 2, x + 3, y + 3);
}

void DrawSelectionHandles(TfrDesignerForm& f, TPrintCanvas& c, TfrView* v, int index)
{
    int L = v->x, T = v->y, W = v->dx, H = v->dy, R = L + W, B = T + H;
    Handle(c, L, T, clBlack);
    if (W != 0 && H != 0) {
        Handle(c, R, T, clBlack);
        Handle(c, L, B, clBlack);
    }
    Handle(c, R, B, index == f.RightBottomIndex ? clTeal : clBlack);
    if (f.SelectedCount == 1 && W != 0 && H != 0) {
        Handle(c, L + W / 2, T, clBlack);
        Handle(c, L + W / 2, B, clBlack);
        Handle(c, L, T + H / 2, clBlack);
        Handle(c, R, T + H / 2, clBlack);
    }
}

void FeedbackRect(TPrintCanvas& c, TfrRectI r)
{
    c.SetPen(clFeedback, 1, platform::print::ppSolid);
    c.SetBrush(clWhite, true);
    if (r.Right == r.Left + 1 || r.Bottom == r.Top + 1) {
        c.MoveTo(r.Left, r.Top);
        c.LineTo(r.Right == r.Left + 1 ? r.Right - 1 : r.Right, r.Right == r.Left + 1 ? r.Bottom : r.Bottom - 1);
        return;
    }
    NormalizeRectangle(r);
    c.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

} // namespace

void DrawDesignPage(TfrDesignerForm& f, TPrintCanvas& c, int width, int height)
{
    if (!f.Page)
        return;
    // Views that follow their band or the page's margins are laid out
    // against this window's page, whatever page another designer shows.
    auto& e = frEngine();
    struct TRestore
    {
        TfrEngineState& e;
        int mode;
        TfrPage* page;
        ~TRestore()
        {
            e.DocMode = mode;
            e.CurPage = page;
        }
    } restore{e, e.DocMode, e.CurPage};
    e.DocMode = 0;
    e.CurPage = f.Page;
    DrawBackground(f, c, width, height);
    // Bottom to top: a later object covers an earlier one.
    for (TfrView* v : f.PageObjects()) {
        DrawView(*v, c);
        c.SetCharSpacing(0);
    }
    DrawMarginsAndColumns(f, c);
}

void DrawDesignFeedback(TfrDesignerForm& f, TPrintCanvas& c)
{
    TfrDesignerPage& s = f.Surface();
    const auto& objects = f.PageObjects();
    if (s.HandlesOn)
        for (size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->IsSelected())
                DrawSelectionHandles(f, c, objects[i], int(i));
    if (s.OutlinesOn)
        for (TfrView* v : objects)
            if (v->IsSelected())
                FeedbackRect(c, {v->x, v->y, v->x + v->dx + 1, v->y + v->dy + 1});
    if (s.FeedbackOn)
        FeedbackRect(c, f.FeedbackRect);
    if (s.LineOn) {
        const TfrRectI& r = f.FeedbackRect;
        c.SetPen(clBlack, int(std::lround(f.Current.LineWidth)), platform::print::ppSolid);
        c.MoveTo(r.Left, r.Top);
        if (std::abs(r.Right - r.Left) > std::abs(r.Bottom - r.Top))
            c.LineTo(r.Right, r.Top);
        else
            c.LineTo(r.Left, r.Bottom);
    }
    if (s.SplitterOn) {
        const TfrRectI& r = s.SplitterState.Line;
        c.SetPen(clFeedback, 1, platform::print::ppSolid);
        c.MoveTo(r.Left, r.Top);
        c.LineTo(r.Right, r.Bottom);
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
        ++m_made;
    }
    m_shown = std::make_unique<TPrintImage>(*m_page);
    {
        TPrintCanvas c(*m_shown);
        DrawDesignFeedback(m_form, c);
    }
    return *m_shown;
}

} // namespace orv::reports::designer
