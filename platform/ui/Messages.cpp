/*
 * Keeps a registry from handles to live message targets, gives each new target the next value of a
 * counter that only grows, and routes numbered messages by handle. SendMessage looks the target up
 * and runs its WndProc at once. PostMessage wraps the message in a Qt event posted to one shared
 * dispatcher, which looks the handle up again on delivery, so a target destroyed in between
 * receives nothing. WndProc runs the handler registered for the message number, or else
 * DefaultHandler.
 */
#include "platform/ui/Messages.h"

#include "platform/ui/ExceptionGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <unordered_map>

namespace orv::platform::ui {

namespace {

// Only ever incremented, so a handle freed by a destroyed target is not handed out again.
HWND g_nextHandle = 0x10000;

std::unordered_map<HWND, TMessageTarget*>& Targets()
{
    // A function-local static is built on first use, so a target constructed during static
    // initialization still finds the registry.
    static std::unordered_map<HWND, TMessageTarget*> t;
    return t;
}

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 7);

struct PostedMessageEvent : QEvent
{
    PostedMessageEvent(HWND h, TMessage m) : QEvent(kPostedMessage), handle(h), message(m) {}
    HWND handle;
    TMessage message;
};

// One receiver for every posted message keeps them in posting order.
class Dispatcher : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() != kPostedMessage)
            return QObject::event(e);
        auto* pe = static_cast<PostedMessageEvent*>(e);
        // Posted messages have no caller waiting, so the Result a handler writes into this copy is
        // dropped.
        TMessage m = pe->message;
        Guarded([&] {
            // Looked up at delivery, not at posting, which is what drops messages to targets
            // destroyed meanwhile.
            if (TMessageTarget* t = FindMessageTarget(pe->handle))
                t->WndProc(m);
        });
        return true;
    }
};

Dispatcher& TheDispatcher()
{
    static Dispatcher* d = new Dispatcher;
    return *d;
}

} // namespace

TMessageTarget::TMessageTarget() : m_handle(g_nextHandle++)
{
    Targets()[m_handle] = this;
}

TMessageTarget::~TMessageTarget()
{
    Targets().erase(m_handle);
}

LRESULT TMessageTarget::Perform(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    TMessage m{msg, wParam, lParam, 0};
    WndProc(m);
    return m.Result;
}

void TMessageTarget::SetMessageHandler(unsigned msg, THandler handler)
{
    // An empty handler removes the entry, so that message number falls back to DefaultHandler
    // again.
    if (handler)
        m_handlers[msg] = std::move(handler);
    else
        m_handlers.erase(msg);
}

void TMessageTarget::WndProc(TMessage& message)
{
    auto it = m_handlers.find(message.Msg);
    // A registered handler consumes the message; DefaultHandler runs only when none matches.
    if (it != m_handlers.end()) {
        THandler h = it->second; // the handler may replace itself
        h(message);
        return;
    }
    DefaultHandler(message);
}

TMessageTarget* FindMessageTarget(HWND handle)
{
    auto it = Targets().find(handle);
    return it == Targets().end() ? nullptr : it->second;
}

bool PostMessage(HWND handle, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // Checked at posting time; the dispatcher checks again when the event is delivered.
    if (!FindMessageTarget(handle))
        return false;
    QCoreApplication::postEvent(&TheDispatcher(), new PostedMessageEvent(handle, TMessage{msg, wParam, lParam, 0}));
    return true;
}

LRESULT SendMessage(HWND handle, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    TMessageTarget* t = FindMessageTarget(handle);
    // An unknown handle yields 0, the same as a handler that leaves Result at 0.
    return t ? t->Perform(msg, wParam, lParam) : 0;
}

} // namespace orv::platform::ui
