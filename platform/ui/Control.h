#pragma once

#include "platform/component/Component.h"
#include "platform/component/Event.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Types.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace orv::platform::ui {

class TWinControl;
class TPopupMenu;
class TCustomForm;
class TAction;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = unsigned;

using TMouseEvent = component::TEvent<component::TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = component::TEvent<component::TObject*, TShiftState, int, int>;
// Key is the virtual key code; a handler may set it to 0 to swallow the key.
using TKeyEvent = component::TEvent<component::TObject*, int&, TShiftState>;
using TKeyPressEvent = component::TEvent<component::TObject*, char&>;

// Cursor identities, as stored designs keep them.
using TCursor = int;
constexpr TCursor crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6, crSizeNS = -7,
                  crSizeNWSE = -8, crSizeWE = -9, crHourGlass = -11, crDrag = -12, crHSplit = -14, crSQLWait = -17,
                  crHelp = -20, crHandPoint = -21;
// Positive numbers are the program's own cursors (TScreen::SetCursorImage).

// Key codes used by the layer and its callers.
constexpr int VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
              VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45,
              VK_DELETE = 46, VK_F1 = 112, VK_F2 = 113, VK_F4 = 115;

// Limits of a control's size; 0 means no limit.
class TSizeConstraints : public component::TPersistent
{
    ORV_CLASS(TSizeConstraints, component::TPersistent)

public:
    TSizeConstraints() = default;
    int MinWidth() const { return m_minWidth; }
    void SetMinWidth(int v) { m_minWidth = v; Changed(); }
    int MinHeight() const { return m_minHeight; }
    void SetMinHeight(int v) { m_minHeight = v; Changed(); }
    int MaxWidth() const { return m_maxWidth; }
    void SetMaxWidth(int v) { m_maxWidth = v; Changed(); }
    int MaxHeight() const { return m_maxHeight; }
    void SetMaxHeight(int v) { m_maxHeight = v; Changed(); }
    void Apply(int& width, int& height) const;
    void Assign(const component::TPersistent* source) override;

    std::function<void()> OnChange;

private:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }
    int m_minWidth = 0, m_minHeight = 0, m_maxWidth = 0, m_maxHeight = 0;
};

// A visible element: a component with a position inside its parent, an
// alignment, anchors, a font and colour, and mouse and key events. Every
// control owns one widget; its Left/Top/Width/Height are the truth and the
// widget follows them.
class TControl : public component::TComponent, public TMessageTarget
{
    ORV_CLASS(TControl, component::TComponent)

public:
    explicit TControl(component::TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return m_parent; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int v) { SetBounds(v, m_top, m_width, m_height); }
    void SetTop(int v) { SetBounds(m_left, v, m_width, m_height); }
    void SetWidth(int v) { SetBounds(m_left, m_top, v, m_height); }
    void SetHeight(int v) { SetBounds(m_left, m_top, m_width, v); }
    // Placement by hand: also the origin that anchors keep distances from.
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(m_left, m_top, m_width, m_height); }
    virtual int ClientWidth() const { return m_width; }
    virtual int ClientHeight() const { return m_height; }
    void SetClientWidth(int v) { SetWidth(m_width - ClientWidth() + v); }
    void SetClientHeight(int v) { SetHeight(m_height - ClientHeight() + v); }
    TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }

    TSizeConstraints* Constraints() const { return m_constraints.get(); }
    void SetConstraints(TSizeConstraints* c);

    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return m_anchors; }
    void SetAnchors(TAnchors anchors);

    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible and every parent visible.
    bool Showing() const;
    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);

    // The control's text: the caption of labels, buttons and forms, the
    // contents of edits. Subclasses publish it as Caption or Text.
    std::string Text() const { return GetText(); }
    void SetText(const std::string& text);
    std::string Caption() const { return GetText(); }
    void SetCaption(const std::string& text) { SetText(text); }

    TFont* Font() const { return m_font.get(); }
    void SetFont(TFont* font);
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool v);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool v);
    const std::string& Hint() const { return m_hint; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool v) { m_showHint = v; }
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);
    // While captured, every mouse event of the program comes to this control
    // (with its cursor shown), wherever the mouse is.
    void SetMouseCapture(bool capture);
    bool MouseCaptured() const;
    // Moves of the mouse with no button held come to OnMouseMove too: for a
    // surface that shows what a press would do where the pointer is.
    void SetTrackMouse(bool track);
    // A floating control is a small frameless window over its parent's
    // window (a drop-down list): never clipped by its parent, never taking
    // the keys; its Left and Top are screen coordinates then.
    bool Floating() const { return m_floating; }
    void SetFloating(bool floating);
    TPopupMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(TPopupMenu* menu);
    TAction* Action() const { return m_action; }
    void SetAction(TAction* action);

    // The form the control sits on (nullptr when not on a form).
    TCustomForm* ParentForm() const;
    // Screen / parent coordinates.
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    virtual void Click();
    void Repaint();
    void Invalidate();
    void BringToFront();
    void SendToBack();

    component::TNotifyEvent OnClick;
    component::TNotifyEvent OnDblClick;
    component::TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // Platform side.
    QWidget* Widget() const { return m_widget; }
    // Bounds set by the parent's layout: the anchor origin stays.
    void PlaceByLayout(const TRect& r);
    TLayoutItem& LayoutItem() { return m_layout; }
    // Placed by a Qt container (tab sheets): the widget's geometry is the truth.
    virtual bool ExternallyPlaced() const { return false; }
    // Called by the action the control is linked to when it changes.
    virtual void ActionChanged();

    bool HasParent() const override { return true; }
    component::TComponent* GetParentComponent() const override;
    void SetParentComponent(component::TComponent* parent) override;
    void Loaded() override;
    // Components read as children of a control belong to the stream's root.
    component::TComponent* GetChildOwner() override { return Owner() ? Owner() : this; }
    void Notification(component::TComponent* component, component::TOperation operation) override;

protected:
    // Subclasses give the control its widget in their constructor.
    void SetWidget(QWidget* widget);
    // The widget goes through the event loop instead of with the control:
    // for widgets Qt may still be inside when the program frees their
    // control from one of their own events.
    void FreeWidgetLater() { m_freeWidgetLater = true; }
    virtual std::string GetText() const { return m_text; }
    // Pushes text to the widget; m_text already holds it.
    virtual void TextChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void EnabledChanged();
    virtual void VisibleChanged();
    // After a size change, for containers to lay out their children.
    virtual void Resized();
    void DefaultHandler(TMessage& message) override;
    // Widget events: the platform's event filter calls these.
    friend class TWidgetBridge;
    virtual void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DoDblClick();
    virtual void DoMouseMove(TShiftState shift, int x, int y);
    virtual bool DoKeyDown(int& key, TShiftState shift) { return false; }
    virtual void DoContextPopup(int x, int y);
    // A top-level window moved or resized by the user.
    virtual void WidgetGeometryChanged(int left, int top, int width, int height);
    void ApplyGeometry();
    void UpdateAnchorOrigin();

    std::string m_text;
    bool m_inSetText = false;

private:
    void ApplyFont();
    void ApplyColor();
    void ParentFontChanged();
    void ParentColorChanged();

    QWidget* m_widget = nullptr;
    std::unique_ptr<class TWidgetBridge> m_bridge;
    TWinControl* m_parent = nullptr;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    TAlign m_align = alNone;
    TAnchors m_anchors = akDefault;
    TLayoutItem m_layout;
    bool m_visible = true;
    bool m_floating = false;
    bool m_enabled = true;
    std::unique_ptr<TFont> m_font;
    std::unique_ptr<TSizeConstraints> m_constraints;
    bool m_parentFont = true;
    TColor m_color = clBtnFace;
    bool m_parentColor = false;
    bool m_freeWidgetLater = false;
    std::string m_hint;
    bool m_showHint = false;
    TCursor m_cursor = crDefault;
    TPopupMenu* m_popupMenu = nullptr;
    TAction* m_action = nullptr;
    friend class TWinControl;
};

// Published types of controls, shared by every control class.
const component::TTypeInfo* AlignType();
const component::TTypeInfo* AnchorsType();
const component::TTypeInfo* MouseEventType();
const component::TTypeInfo* MouseMoveEventType();
const component::TTypeInfo* KeyEventType();
const component::TTypeInfo* KeyPressEventType();

} // namespace orv::platform::ui
