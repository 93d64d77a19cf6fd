#pragma once

#include <cstdint>
#include <functional>
#include <map>

// Numbered window messages. A message target has a handle; messages are
// sent (handled at once, with a result) or posted (queued and handled after
// the current event, in the order they were posted). A message posted to a
// target that is gone by then is dropped.

namespace orv::platform::ui {

using HWND = intptr_t;
using WPARAM = intptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct TMessage
{
    unsigned Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

constexpr unsigned WM_MOVE = 0x0003;
constexpr unsigned WM_SIZE = 0x0005;
constexpr unsigned WM_ACTIVATE = 0x0006;
constexpr unsigned WM_SETTEXT = 0x000C;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_USER = 0x0400;
constexpr unsigned CM_BASE = 0xB000;
constexpr unsigned CM_ACTIVATE = CM_BASE + 0;
constexpr unsigned CM_DEACTIVATE = CM_BASE + 1;
constexpr unsigned CM_ENABLEDCHANGED = CM_BASE + 3;
constexpr unsigned CM_TEXTCHANGED = CM_BASE + 18;
constexpr unsigned CM_SHOWINGCHANGED = CM_BASE + 19;

class TMessageTarget
{
public:
    TMessageTarget();
    virtual ~TMessageTarget();
    TMessageTarget(const TMessageTarget&) = delete;
    TMessageTarget& operator=(const TMessageTarget&) = delete;

    // Never reused within a run, so a stale handle reaches nothing.
    HWND Handle() const { return m_handle; }

    // Sends a message to this target now and returns its result.
    LRESULT Perform(unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // A handler for one message number, run by WndProc. Subclasses may
    // override WndProc instead and call the base for what they do not handle.
    using THandler = std::function<void(TMessage&)>;
    void SetMessageHandler(unsigned msg, THandler handler);

    virtual void WndProc(TMessage& message);

protected:
    virtual void DefaultHandler(TMessage& message) {}

private:
    HWND m_handle;
    std::map<unsigned, THandler> m_handlers;
};

TMessageTarget* FindMessageTarget(HWND handle);
// False when no target has that handle.
bool PostMessage(HWND handle, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT SendMessage(HWND handle, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);

} // namespace orv::platform::ui
