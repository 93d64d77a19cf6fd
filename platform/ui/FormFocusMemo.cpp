// A window disabled while another waits on top of it keeps where its keys
// were, for when it is enabled again.
#include "platform/ui/Form.h"
#include "platform/ui/FormFocusMemo.h"

#include <QWidget>

namespace orv::platform::ui {

void TCustomForm::EnabledChanged()
{
    // Qt takes the focus from a window as it is disabled; enabled again, it
    // would give it to the first control of the tab order.
    QWidget* window = Widget() ? Widget()->window() : nullptr;
    if (!Enabled() && window) {
        if (!m_focusMemo)
            m_focusMemo = std::make_unique<TFocusMemo>();
        m_focusMemo->chain.clear();
        for (QWidget* w = window->focusWidget(); w && w != window; w = w->parentWidget())
            m_focusMemo->chain.emplace_back(w);
    }
    TWinControl::EnabledChanged();
    if (Enabled() && m_focusMemo) {
        std::vector<QPointer<QWidget>> chain = std::move(m_focusMemo->chain);
        m_focusMemo->chain.clear();
        for (const QPointer<QWidget>& w : chain)
            if (w && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus && w->window() == window) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
    }
}

} // namespace orv::platform::ui
