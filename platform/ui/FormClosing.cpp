// A form's close: the close query, the close action, the window system's
// close button and the release that follows.
#include "platform/ui/Form.h"

#include "platform/base/ScopedFlag.h"
#include "platform/ui/Application.h"

#include <optional>

namespace orv::platform::ui {

constexpr unsigned CM_RELEASE = CM_BASE + 33;

void TCustomForm::DoClose(TCloseAction& action)
{
    OnClose(this, action);
}

bool TCustomForm::CloseQuery()
{
    std::optional<base::TScopedFlag> asking;
    if (!m_askingClose)
        asking.emplace(m_askingClose);
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::EndDialog(TModalResult result)
{
    m_modalResult = result;
    if (!m_modal)
        Close();
}

void TCustomForm::Close()
{
    if (m_modal) {
        m_modalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = m_formStyle == fsMDIChild ? caMinimize : caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application().MainForm() == this) {
        Application().Terminate();
        Hide();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree:
        Hide();
        Release();
        break;
    default: break;
    }
}

void TCustomForm::SystemClose()
{
    // A window that waits for another takes no close: closed under it, what
    // the other one works on would go with it. Its close button brings the
    // window it waits for forward, as a click on it does, and closes
    // nothing.
    if (BringUpWaitedFor())
        return;
    Close();
}

void TCustomForm::Release()
{
    m_releasing = true;
    PostMessage(Handle(), CM_RELEASE);
}

void TCustomForm::DefaultHandler(TMessage& message)
{
    if (message.Msg == CM_RELEASE) {
        delete this;
        return;
    }
    // A posted close runs the whole close as the user's would.
    if (message.Msg == WM_CLOSE) {
        Close();
        return;
    }
    TWinControl::DefaultHandler(message);
}

} // namespace orv::platform::ui
