#pragma once

// Drawing of views on a canvas: the frame and background every view shares,
// and each kind's own content. A view is drawn at a scale and an offset
// (device pixels per report pixel, and where the page starts); in design
// mode views are drawn at their own size.

#include "platform/print/PrintCanvas.h"
#include "reports/FrEngine.h"
#include "reports/TfrView.h"

#include <vector>

namespace orv::reports {

class TfrMemoView;
class TfrPictureView;
class TfrBandView;
class TfrSubReportView;
class TfrLineView;
class TfrPage;

struct TfrDrawRect
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// One drawing of one view. It scales the view's geometry in place for the
// drawing and puts it back afterwards, so the text layout sees what it would
// see at that size.
class TfrViewPainter
{
public:
    TfrViewPainter(TfrView& view, platform::print::TPrintCanvas& canvas, double scaleX = 1, double scaleY = 1,
                   int offsetX = 0, int offsetY = 0);

    void ScaleForDraw();
    void RestoreScale();
    void PaintBackground();
    void PaintFrame();

    // Draws the view by its kind.
    void Draw();

    TfrView& View;
    platform::print::TPrintCanvas& Canvas;
    double ScaleX, ScaleY;
    int OffsetX, OffsetY;
    TfrDrawRect DRect;

private:
    void DrawSide(int x1, int y1, int x2, int y2, bool horizontal);
    void DrawMemo(TfrMemoView& memo);
    void DrawPicture(TfrPictureView& view);
    void DrawLine(TfrLineView& view);
    void DrawBand(TfrBandView& view);
    void DrawSubReport(TfrSubReportView& view);
    // The scaled right and bottom before insets.
    int m_right = 0, m_bottom = 0;
    int m_sx = 0, m_sy = 0, m_sdx = 0, m_sdy = 0, m_sGapX = 0, m_sGapY = 0;
    float m_sFrameWidth = 1;
    bool m_scaled = false;

    friend class TfrMemoPainter;
};

// Draws the view at the given scale and offset.
void DrawView(TfrView& view, platform::print::TPrintCanvas& canvas, double scaleX = 1, double scaleY = 1,
              int offsetX = 0, int offsetY = 0);

// Draws every visible object of a prepared page, the page's top left at
// (offsetX, offsetY). On a screen (shownOnly) an object is drawn only when
// its scaled rectangle, widened by 10 pixels right and below, meets what
// the canvas shows; a printer or a file gets every object.
void DrawPreparedPage(TfrPage& page, platform::print::TPrintCanvas& canvas, double scale, int offsetX, int offsetY,
                      bool shownOnly = false);

// The picture's image stretched into the rectangle: metafiles played,
// icons drawn on white, bitmaps and JPEG files scaled. A damaged metafile
// raises after what came before the damage was drawn.
void DrawPictureImage(platform::print::TPrintCanvas& canvas, const TfrPicture& picture, int left, int top, int right,
                      int bottom);

// Band titles are drawn outside the bands (a designer option).
bool& frShowBandTitles();

} // namespace orv::reports

namespace orv::reports {

// The area a view covers on the design surface, its frame included; a wide
// region (for the selection) is 10 pixels larger on every side. Band views
// with titles add the title tab.
std::vector<TfrDrawRect> GetClipRegion(TfrView& view, bool wide);

} // namespace orv::reports
