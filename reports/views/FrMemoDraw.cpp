/*
 * Paints a memo view's background, frame, underlines and text on the print canvas. DrawMemo first
 * copies the source lines into Memo1 and wraps them at scale 1 and offset 0, the scale the layout
 * was made at. It then restores the caller's scale and offsets and paints through TfrMemoPainter.
 * The painter moves the memo's x and y for vertical alignment while it draws the text, then puts
 * them back.
 */
#include "reports/views/FrViewDraw.h"

#include "reports/FrEngine.h"
#include "reports/TfrMemoView.h"

#include <cmath>

namespace orv::reports {

using platform::print::TPrintCanvas;
using platform::print::TPrintFont;

namespace {

// Fonts are sized at 96 dots per inch although report pixels are 18 to 5 mm:
// stored layouts rely on that ratio.
int FontPixels(const TfrFont& font, double scaleY)
{
    // Points become pixels at 96/72: Size 10 gives 13.33. That rounds to 13 at scale 1; at ScaleY
    // 1.5 the scaled 20 is truncated instead.
    double px = font.Size * 96.0 / 72;
    return scaleY == 1 ? frRound(px) : int(std::trunc(px * scaleY));
}

bool DesignMode() { return frEngine().DocMode == 0; }

} // namespace

// The memo's text on the canvas: font, underlines and the lines as wrapped,
// aligned, justified or turned upward.
class TfrMemoPainter
{
public:
    TfrMemoPainter(TfrViewPainter& p, TfrMemoView& m) : P(p), M(m) {}

    void ApplyFont()
    {
        TPrintFont f;
        f.Name = M.Font.Name;
        // The height is set negative. FontHeight returns this same negative value, so subtracting
        // FontHeight below adds the font's pixel height.
        f.Height = -FontPixels(M.Font, P.ScaleY);
        f.Style = M.Font.Style;
        f.Color = M.Font.Color;
        // Alignment bit 4 turns the text upward, and OutputText then lays the lines out left to
        // right.
        f.Orientation = (M.Alignment & 4) ? 900 : 0;
        P.Canvas.SetFont(f);
        P.Canvas.SetBrush(0, true);
    }

    int FontHeight() const { return -FontPixels(M.Font, P.ScaleY); }

    void PaintUnderlines()
    {
        if (!M.GetFlag(TfrMemoView::flUnderlines))
            return;
        ApplyFont();
        P.Canvas.SetPen(M.FrameColor, std::max(1, frRound(M.FrameWidth)));
        // Rows are LineSpacing apart plus the font height. For Size 10, LineSpacing 2 and scale 1:
        // step = 2 + 13 = 15, and the first underline is also 15 below the top gap.
        int step = frRound(M.LineSpacing * P.ScaleY) - FontHeight();
        int first = frRound(2 * P.ScaleY) - FontHeight();
        // A step of zero or less would divide by zero in the loop bound below.
        if (step <= 0)
            return;
        // One underline for each whole step in the height: dy 100 with step 15 draws 6.
        for (int k = 0; k < M.dy / step; ++k) {
            int y = M.y + M.GapY + k * step + first;
            P.Canvas.MoveTo(M.x, y);
            P.Canvas.LineTo(M.x + M.dx - 1, y);
        }
    }

    void OutputText(bool partial)
    {
        TPrintCanvas& c = P.Canvas;
        ApplyFont();
        c.SetCharSpacing(frRound(M.CharSpacing * P.ScaleX));
        c.SetRightToLeft(M.GetFlag(TfrMemoView::flRTLReading));
        const TfrDrawRect& d = P.DRect;
        // The text is clipped one pixel inside the left edge and two inside the right.
        TfrDrawRect clip{d.Left + 1, d.Top, d.Right - 2, d.Bottom - 1};
        int th = frRound(frEngine().TextHeight * P.ScaleY);
        // M.x and M.y are moved for vertical alignment and put back at the end, so the view's
        // stored position is unchanged after drawing.
        int savedX = M.x, savedY = M.y;
        bool rotated = (M.Alignment & 4) != 0;
        // Bit 8 centres and bit 16 bottom-aligns using the engine's TextHeight. Partial output of
        // unrotated text keeps the top.
        int vertical = M.Alignment & 24;
        if (!rotated && !partial) {
            if (vertical == 8)
                M.y += (d.Height() - th) / 2;
            else if (vertical == 16)
                M.y = d.Bottom - th - 1;
        } else if (rotated) {
            if (vertical == 8)
                M.x += (d.Width() - th) / 2;
            else if (vertical == 16)
                M.x = d.Right - th;
        }
        int horizontal = M.Alignment & 3;
        const auto& lines = M.Memo1.List();
        int fh = FontHeight();
        if (!rotated) {
            int y = M.y + M.GapY;
            int step = -fh + frRound(M.LineSpacing * P.ScaleY);
            int W = d.Width();
            // In design mode, a single line starting with '[' that is wider than the clip is
            // right-aligned, so that its end stays visible.
            bool rightBracket = DesignMode() && lines.Count() == 1 && !lines[0].empty() && lines[0][0] == '[' &&
                                c.TextWidth(lines[0]) > clip.Right - clip.Left;
            for (int i = 0; i < lines.Count(); ++i) {
                // Partial output stops before the first line whose step would pass the clip's
                // bottom.
                if (partial && y + step > clip.Bottom)
                    break;
                std::string line = lines[i];
                // A trailing '\1' marks the last line of a paragraph. It is stripped before
                // measuring, and such lines are never justified.
                bool last = !line.empty() && line.back() == '\1';
                if (last)
                    line.pop_back();
                int tw = c.TextWidth(line);
                int x = M.x + M.GapX;
                int align = rightBracket ? 1 : horizontal;
                if (align == 1)
                    x = M.x + W - 1 - M.GapX - tw;
                else if (align == 2)
                    x = M.x + M.GapX + (W - 2 * M.GapX - tw) / 2;
                int blanks = int(std::count(line.begin(), line.end(), ' '));
                // Alignment 3 spreads the free width over the line's blanks. The reset after each
                // line keeps the spacing from carrying into the next one.
                if (align == 3 && !last && blanks > 0)
                    c.SetTextJustification(W - 2 * M.GapX - tw, blanks);
                c.TextRect(clip.Left, clip.Top, clip.Right, clip.Bottom, x, y, line);
                c.SetTextJustification(0, 0);
                y += step;
            }
        } else {
            int x = M.x + M.GapX;
            int step = -fh + frRound(M.LineSpacing * P.ScaleX);
            int H = d.Height();
            for (int i = 0; i < lines.Count(); ++i) {
                std::string line = lines[i];
                bool last = !line.empty() && line.back() == '\1';
                if (last)
                    line.pop_back();
                int tw = c.TextWidth(line);
                // Rotated text runs upward from y, so each horizontal alignment picks where along
                // the height the line starts.
                int y = d.Bottom - M.GapY;
                if (horizontal == 1)
                    y = M.y + M.GapY + tw;
                else if (horizontal == 2)
                    y = d.Bottom - 1 - M.GapY - (H - 2 * M.GapY - tw) / 2;
                else if (horizontal == 3)
                    y = H + M.y - M.GapY;
                int blanks = int(std::count(line.begin(), line.end(), ' '));
                if (horizontal == 3 && !last && blanks > 0)
                    c.SetTextJustification(H - 2 * M.GapY - tw, blanks);
                c.TextRect(clip.Left, clip.Top, clip.Right, clip.Bottom, x, y, line);
                c.SetTextJustification(0, 0);
                x += step;
            }
        }
        c.SetRightToLeft(false);
        M.x = savedX;
        M.y = savedY;
    }

    TfrViewPainter& P;
    TfrMemoView& M;
};

void TfrViewPainter::DrawMemo(TfrMemoView& m)
{
    // Output mode is any DocMode other than 0. Only then are auto width fitting and the 100-pixel
    // widening below applied.
    bool output = !DesignMode();
    if (output && m.AutoWidthOutput())
        m.FitAutoWidth(m.Memo.List());
    m.PrepareDraw();
    m.Memo1.List() = m.Memo.List();
    TfrMemoPainter mp(*this, m);
    if (m.Memo1.Count() > 0) {
        auto& lines = m.Memo1.List();
        // The memo counts as wrapped when any line holds the '\1' paragraph marker. A lone "\1" as
        // the final line is dropped.
        m.Wrapped = lines.Text().find('\1') != std::string::npos;
        if (lines[lines.Count() - 1] == "\1")
            lines.Delete(lines.Count() - 1);
        // Wrapped at scale 1, as the layout was made.
        double kx = ScaleX, ky = ScaleY;
        int ox = OffsetX, oy = OffsetY;
        ScaleX = ScaleY = 1;
        OffsetX = OffsetY = 0;
        ScaleForDraw();
        if (output && m.GetFlag(TfrMemoView::flAutoWidth))
            m.dx += 100;
        m.WrapText();
        RestoreScale();
        ScaleX = kx;
        ScaleY = ky;
        OffsetX = ox;
        OffsetY = oy;
        // The wrapped lines are taken from the engine's WorkLines and replace the unwrapped copy.
        m.Memo1.List() = frEngine().WorkLines;
    }
    // Painting happens at the caller's restored scale, in order: background, frame, underlines,
    // then text over them.
    ScaleForDraw();
    PaintBackground();
    PaintFrame();
    mp.PaintUnderlines();
    if (m.Memo1.Count() > 0)
        mp.OutputText(false);
    Canvas.SetCharSpacing(0);
    RestoreScale();
}

} // namespace orv::reports
