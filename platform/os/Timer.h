#pragma once

#include "platform/component/Component.h"
#include "platform/component/Event.h"

#include <exception>
#include <functional>
#include <memory>

class QTimer;

// The window system's timer without windows: it runs on the thread's event
// loop, so headless libraries (the repository store, the session core) use it
// without linking the widget layer.

namespace orv::platform::os {

// An error escaping OnTimer must not cross the event loop; it goes here. The
// window layer points this at the application's error handler.
using TTimerErrorHandler = std::function<void(const std::exception& e)>;
void SetTimerErrorHandler(TTimerErrorHandler handler);

// Calls OnTimer every Interval milliseconds while enabled.
class TTimer : public component::TComponent
{
    ORV_CLASS(TTimer, component::TComponent)

public:
    explicit TTimer(component::TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    int Interval() const { return m_interval; }
    void SetInterval(int v);
    component::TNotifyEvent OnTimer;

    // Runs OnTimer now, as an elapsed interval does, for callers that drive
    // time themselves (tests) instead of waiting on the clock.
    void Expire();

    void Loaded() override;

private:
    void Restart();
    std::unique_ptr<QTimer> m_timer;
    bool m_enabled = true;
    int m_interval = 1000;
};

} // namespace orv::platform::os
