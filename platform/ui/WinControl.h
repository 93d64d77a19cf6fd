#pragma once

#include "platform/ui/Control.h"

#include <functional>
#include <vector>

namespace orv::platform::ui {

// A control that can hold other controls, take the focus and keys. Its
// children are laid out by the Align and Anchors rules whenever its size or
// a child's placement changes.
class TWinControl : public TControl
{
    ORV_CLASS(TWinControl, TControl)

public:
    explicit TWinControl(component::TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(m_controls.size()); }
    TControl* Controls(int index) const { return m_controls.at(static_cast<size_t>(index)); }
    const std::vector<TControl*>& ControlList() const { return m_controls; }
    bool ContainsControl(const TControl* control) const;

    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool v) { m_tabStop = v; }
    bool Focused() const;
    bool CanFocus() const;
    virtual void SetFocus();

    // The area children are aligned in, in the child coordinates.
    virtual TRect AlignRect() const;
    // Lays the children out now.
    void Realign();
    void DisableAlign() { ++m_alignDisabled; }
    void EnableAlign();

    component::TNotifyEvent OnEnter;
    component::TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // Platform side: the widget children go into.
    virtual QWidget* ClientWidget() const;
    void GetChildren(const component::TGetChildProc& proc, component::TComponent* root) override;
    void SetChildOrder(component::TComponent* child, int order) override;
    void Loaded() override;

protected:
    friend class TControl;
    virtual void InsertControl(TControl* control);
    virtual void RemoveControl(TControl* control);
    // After the children were laid out (scroll ranges follow them).
    virtual void AfterRealign() {}
    // Children the page-like parents place themselves.
    virtual bool LaysOut(const TControl* control) const { return true; }
    void Resized() override;
    bool DoKeyDown(int& key, TShiftState shift) override;

private:
    std::vector<TControl*> m_controls;
    std::vector<TWinControl*> m_tabList;
    bool m_tabStop = false;
    int m_alignDisabled = 0;
    bool m_aligning = false;
};

// Listeners hear which control took the focus (the window system's focus
// change), e.g. buttons that follow the focus with their default look.
using TFocusListener = std::function<void(TWinControl* focused)>;
int AddFocusListener(TFocusListener listener);
void RemoveFocusListener(int id);
void NotifyFocusChange(TWinControl* focused);

} // namespace orv::platform::ui
