/*
 * Declares the label control's text-layout enum and its TLabel class, whose setters forward to the
 * Qt label in Label.cpp. The member defaults match the defaults declared for its streamed
 * properties.
 */
#pragma once

#include "platform/ui/Containers.h"
#include "platform/ui/Control.h"

namespace orv::platform::ui {

// The order must match the names registered for "TTextLayout", since values are streamed by
// position.
enum TTextLayout { tlTop, tlCenter, tlBottom };

// A caption on a form. '&' marks the access key that focuses FocusControl.
class TLabel : public TControl
{
    ORV_CLASS(TLabel, TControl)

public:
    explicit TLabel(component::TComponent* owner);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment v);
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout v);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool v);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool v);
    TWinControl* FocusControl() const { return m_focusControl; }
    void SetFocusControl(TWinControl* control);

    void Notification(component::TComponent* component, component::TOperation operation) override;

protected:
    void TextChanged() override;
    void FontChanged() override;

private:
    void UpdateAlignment();
    void AdjustSize();

    // These initial values equal the property defaults, so a new label streams none of them.
    TAlignment m_alignment = taLeftJustify;
    TTextLayout m_layout = tlTop;
    bool m_autoSize = true;
    bool m_wordWrap = false;
    bool m_transparent = false;
    // Not owned: Notification sets it to null when that control is removed.
    TWinControl* m_focusControl = nullptr;
};

} // namespace orv::platform::ui
