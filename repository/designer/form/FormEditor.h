#pragma once
// The design surface's engine: selection, moving and sizing with the mouse
// and the keys, the rubber band, the design grid, and the alignment, size,
// ordering and delete commands over a live frame of real controls. The
// geometry lives here; the surface only forwards events and paints.

#include "platform/ui/DesignSurface.h"
#include "repository/designer/DesignerGate.h"

#include <functional>
#include <memory>
#include <vector>

namespace orv::platform::ui {
class TPopupMenu;
class TWinControl;
}

namespace orv::repository::designer::form {

using platform::ui::TControl;
using platform::ui::TPoint;
using platform::ui::TRect;
using platform::ui::TWinControl;

// The design grid, shared by every frame designer for the program's life.
struct TGridSettings
{
    int StepX = 8;
    int StepY = 8;
    int Style = 0;  // 0 small dots, 1 large dots, 2 lines
    bool Show = true;
};
TGridSettings& GridSettings();

enum TGridStyle { gsSmallDots = 0, gsLargeDots = 1, gsLines = 2 };

// value rounded to the nearest multiple of step, halves to even.
int SnapToGrid(int value, int step);

// Handle positions 1..8: the corners and edge middles of a rectangle.
TPoint HandlePoint(const TRect& r, int position);
// The 5 x 5 square of a handle, centred on its point.
TRect HandleRect(const TRect& r, int position);
platform::ui::TCursor HandleCursor(int position);
// The eight grey squares a member of a multiple selection shows, in its
// own bounds' coordinates (kept inside the control).
std::vector<TRect> SelectionSquares(int width, int height);

// Popup command numbers.
enum TFormCommand {
    fcAlignToGrid = 0, fcBringToFront = 1, fcSendToBack = 2, fcAlignControls = 3, fcSizeControls = 4,
    fcGridOptions = 5, fcDeleteObject = 6
};

// Choices of AlignControls and SizeControls (the dialogs' item indexes).
enum TAlignChoice { acNoChange = 0, acFirst = 1, acCenters = 2, acLast = 3, acSpaceEqually = 4, acCenterInWindow = 5 };
enum TSizeChoice { scNoChange = 0, scShrink = 1, scGrow = 2, scValue = 3 };

// The dialogs the commands run; the frame designer's unit supplies them
// (tests answer them through the modal-answer queue).
struct TFormEditorDialogs
{
    // OK → true with the horizontal and vertical choice.
    std::function<bool(TWinControl* owner, int& horizontal, int& vertical)> Alignment;
    std::function<bool(TWinControl* owner, int& horizontal, int& vertical, int& width, int& height)> Size;
    std::function<bool(TWinControl* owner, TGridSettings& grid)> Grid;
};
TFormEditorDialogs& FormEditorDialogs();

// Hears every selection handed to the inspector (tests, other hosts).
using TInspectorLink = std::function<void(IKestrinClassInterface* designer, TKestrinSelectionList* selection)>;
TInspectorLink& InspectorLink();
// Hands a selection to the property inspector (and the link), and
// remembers whose it was.
void HandToInspector(IKestrinClassInterface* designer, TKestrinSelectionList* selection);
// The designer whose selection the inspector was handed last.
IKestrinClassInterface* InspectorDesigner();

class TFormEditor : public platform::component::TComponent, public platform::ui::IDesignSurfaceSink
{
    ORV_CLASS(TFormEditor, platform::component::TComponent)

public:
    TFormEditor(TWinControl* root, IKestrinClassInterface* designer);
    ~TFormEditor() override;

    TWinControl* Root() const { return m_root; }
    void SetRoot(TWinControl* root);
    IKestrinClassInterface* Designer() const { return m_designer; }
    void SetDesigner(IKestrinClassInterface* designer) { m_designer = designer; }

    // --- selection
    const std::vector<TControl*>& Selection() const { return m_selection; }
    void AddToSelection(TControl* control);
    void RemoveFromSelection(TControl* control);
    void ClearSelection();
    void RecalcSelRect();
    // Hands the selection to the inspector.
    void SelectionToInspector();
    // In the coordinates of the first selected control's parent.
    TRect SelRect() const { return m_selRect; }
    bool HandlesVisible() const { return m_handlesVisible; }
    void ShowHandles();
    void HideHandles();
    void RefreshHandles();

    // --- hit tests (points in the parent's client coordinates)
    TControl* ControlAt(TWinControl* parent, TPoint p) const;
    // The offset of a control's client origin in the root's client area.
    TPoint OriginInRoot(const TWinControl* parent) const;
    // The handle under a point of the root, 0 for none.
    int HandleAt(TPoint rootPoint) const;

    // --- the mouse and keys, as the surface hands them (root coordinates)
    bool DesignMouseDown(platform::ui::TMouseButton button, platform::ui::TShiftState shift, TPoint p) override;
    bool DesignMouseMove(platform::ui::TShiftState shift, TPoint p) override;
    bool DesignMouseUp(platform::ui::TMouseButton button, platform::ui::TShiftState shift, TPoint p) override;
    bool DesignDblClick(platform::ui::TMouseButton) override { return true; }
    bool DesignKeyDown(int key, platform::ui::TShiftState shift) override;
    void DesignPaintBackground(platform::ui::TCanvas& canvas, const TRect& client) override;
    void DesignPaintOverlay(platform::ui::TCanvas& canvas, const TRect& client) override;

    // Drag state, for the surface's painting and for tests.
    bool Dragging() const { return m_mouseDown; }
    bool Moving() const { return m_moving; }
    bool Resizing() const { return m_resizing; }
    bool RubberBand() const { return m_mouseDown && !m_moving && !m_resizing; }
    // The outlines shown while dragging, in root coordinates.
    std::vector<TRect> Feedback() const;
    // The rectangle the drag point is kept in (the mode's coordinates).
    TRect ConfineRect() const;

    // The class designed is read-only: selecting works, nothing changes.
    bool ReadOnlyDesign() const;

    // --- commands
    void DoCommand(int tag);
    bool CommandEnabled(int tag) const;
    void AlignToGrid();
    void BringToFront();
    void SendToBack();
    void DeleteSelected();
    void AlignControls(int horizontal, int vertical);
    void SizeControls(int horizontal, int vertical, int width, int height);
    // The popup at a screen point; tests replace it to see when it opens.
    std::function<void(TPoint screen)> OnPopup;
    platform::ui::TPopupMenu* PopupMenu();

    // The surface repaints both layers.
    void Repaint();
    platform::ui::TDesignSurface* Surface() const { return m_surface.get(); }

    void Notification(platform::component::TComponent* component, platform::component::TOperation operation) override;

private:
    TPoint DragPoint(TPoint rootPoint) const;
    TPoint Clamp(TPoint p) const;
    TWinControl* SelectionParent() const;
    void ApplyDrag();
    void RubberBandSelect();
    void Edited();
    TRect InRoot(const TRect& r, const TWinControl* parent) const;
    void PopupAt(TPoint rootPoint);
    void ApplyGridTo(int& value, int step) const;

    TWinControl* m_root = nullptr;
    IKestrinClassInterface* m_designer = nullptr;
    std::vector<TControl*> m_selection;
    TRect m_selRect;
    bool m_handlesVisible = false;
    bool m_resizing = false;
    bool m_moving = false;
    bool m_mouseDown = false;
    TPoint m_startPt;
    TPoint m_lastPt;
    int m_handle = 0;
    std::unique_ptr<platform::ui::TDesignSurface> m_surface;
    platform::ui::TPopupMenu* m_popup = nullptr;
};

// The one form editor of the program; made by the first frame designer.
TFormEditor* SharedFormEditor();
TFormEditor* CreateSharedFormEditor(TWinControl* root, IKestrinClassInterface* designer);
void FreeSharedFormEditor();

} // namespace orv::repository::designer::form
