#pragma once

#include "platform/ui/Dialogs.h"
#include "platform/ui/WinControl.h"

namespace orv::platform::ui {

// A push button. A click runs OnClick (or the linked action) and then, when
// the button has a modal result, hands it to its form, which ends a modal
// run. The default button answers Enter, the cancel button Esc.
class TButton : public TWinControl
{
    ORV_CLASS(TButton, TWinControl)

public:
    explicit TButton(component::TComponent* owner);

    TModalResult ModalResult() const { return m_modalResult; }
    void SetModalResult(TModalResult r) { m_modalResult = r; }
    bool Default() const { return m_default; }
    void SetDefault(bool v);
    bool Cancel() const { return m_cancel; }
    // A cancel button takes no focus from a click (SetFocusOnClick).
    void SetCancel(bool v);
    // Whether a click gives the button the focus; Tab reaches it either
    // way. A button that drops what was typed takes none, so the box being
    // typed in runs no exit check (a date refused in words) on the way out.
    void SetFocusOnClick(bool v);
    void Click() override;
    // Whether Enter on the form presses this button; the default button
    // unless a subclass keeps its own rule.
    virtual bool AnswersEnter() const { return m_default; }
    // The default button's look, without changing Default.
    void ShowAsDefault(bool v);

protected:
    void TextChanged() override;

private:
    TModalResult m_modalResult = mrNone;
    bool m_default = false;
    bool m_cancel = false;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// A check box; changing Checked, also from code, runs OnClick.
class TCheckBox : public TWinControl
{
    ORV_CLASS(TCheckBox, TWinControl)

public:
    explicit TCheckBox(component::TComponent* owner);

    bool Checked() const { return m_state == cbChecked; }
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return m_state; }
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool v);

protected:
    void TextChanged() override;

private:
    TCheckBoxState m_state = cbUnchecked;
    bool m_allowGrayed = false;
    bool m_updating = false;
};

// A radio button: checking one unchecks its siblings.
class TRadioButton : public TWinControl
{
    ORV_CLASS(TRadioButton, TWinControl)

public:
    explicit TRadioButton(component::TComponent* owner);

    bool Checked() const { return m_checked; }
    void SetChecked(bool v);

protected:
    void TextChanged() override;

private:
    bool m_checked = false;
    bool m_updating = false;
};

} // namespace orv::platform::ui
