#pragma once

// The design surface's interaction: pressing, moving and releasing the mouse
// over the page selects, moves, resizes, splits and inserts objects. The
// screen-side shapes that follow the mouse are kept here as state (on or off
// with their rectangles); the widget paints them over the cached page.

#include "reports/designer/TfrDesignerForm.h"

namespace orv::reports::designer {

enum TfrCursor { crDefault, crCross, crPencil, crSizeNWSE, crSizeNESW, crSizeWE, crSizeNS, crHSplit };
enum TfrMouseButton { mbLeft, mbRight, mbMiddle };
enum : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };

struct TfrSplitterState
{
    TfrRectI Line;
    int Edge = 0;
    TfrView* LeftView = nullptr;
    TfrView* RightView = nullptr;
};

class TfrDesignerPage
{
public:
    explicit TfrDesignerPage(TfrDesignerForm& designer) : Designer(designer) {}

    TfrDesignerForm& Designer;
    bool ButtonDown = false;
    bool MovedSincePress = false;
    bool DoubleClickPending = false;
    bool RubberBandActive = false;
    bool SelectToolMode = true;
    int ResizeSide = 0;
    int LastMouseX = 0, LastMouseY = 0;
    TfrSplitterState SplitterState;
    bool CarryBandContents = false;
    bool CtrlAtPress = false;
    bool DragInProgress = false;
    bool FirstChangePending = false;
    bool PaintingSuspended = false;
    TfrCursor Cursor = crDefault;

    // Shapes shown over the page. Drawing one twice takes it away again.
    bool FeedbackOn = false;  // the rectangle FeedbackRect
    bool LineOn = false;      // the line being drawn
    bool SplitterOn = false;  // the splitter line
    bool OutlinesOn = false;  // outlines of the selected views
    bool HandlesOn = false;   // selection handles

    void ResetState();
    // Position and size of the surface in a scroll box of client width cw.
    TfrRectI PlacePage(int clientWidth) const;

    void PageMouseDown(TfrMouseButton button, unsigned shift, int x, int y);
    void PageMouseMove(unsigned shift, int x, int y);
    void PageMouseUp(TfrMouseButton button, unsigned shift, int x, int y);
    void PageDblClick();
    void PageDragOver(bool fromListBox, int x, int y, bool& accept);
    void PageDragDrop(int x, int y);
    void MouseLeave();

    void DrawFeedbackRect() { FeedbackOn = !FeedbackOn; }
    void DrawLineFeedback() { LineOn = !LineOn; }
    void DrawSplitterLine() { SplitterOn = !SplitterOn; }
    void DrawHandles() { HandlesOn = !HandlesOn; }
    void DrawOutlines() { OutlinesOn = !OutlinesOn; }

    // Steps of the grid and corners of views.
    bool ApplyGridStep(int& kx, int& ky) const;
    void SnapToGrid(int& x, int& y) const;
    bool SnapToNearestCorner(int& x, int& y) const;
    static bool NearPoint(int x, int y, int px, int py, int d);

private:
    TfrView* HitTest(int x, int y) const;
    void InsertRelease();
    void LineRelease();
    void RubberBandRelease();
    void ResizeOne(TfrView* v, int kx, int ky, int d);
    // After a step that moved or resized views: outlines in outline mode
    // (the page stays as it was until the release), else the page again
    // where the views were before the step and where they are now.
    void RepaintViews();
    // The release draws again where the selection was when the change
    // began, and the selected views where they are now.
    void RedrawSelection();
    // Where the selected views stood when the step began.
    std::vector<TfrRectI> m_stepRegion;
    // The page scrolls after a step past the visible edge (left button alone).
    void AutoScroll(unsigned shift, int x, int y);
};

} // namespace orv::reports::designer
