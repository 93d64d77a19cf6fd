/*
 * A timer component built on QTimer, whose timeout calls Expire. Expire runs OnTimer and passes
 * any error to Report, which drops EAbort and hands other errors to the handler set by
 * SetTimerErrorHandler, or to stderr when none is set. Every setter and Loaded call Restart, which
 * runs the QTimer only while the timer is enabled, has a positive interval and is not loading.
 */
#include "platform/os/Timer.h"

#include "platform/base/Exception.h"
#include "platform/component/PropertyTable.h"

#include <QTimer>

#include <cstdio>

using namespace orv::platform::component;

namespace orv::platform::os {

namespace {

TTimerErrorHandler& ErrorHandler()
{
    static TTimerErrorHandler h;
    return h;
}

void Report(const std::exception& e)
{
    // An EAbort is dropped without a report.
    if (dynamic_cast<const base::EAbort*>(&e))
        return;
    if (ErrorHandler()) {
        ErrorHandler()(e);
        return;
    }
    // No window layer to show it: the console is the only place left.
    std::fprintf(stderr, "%s\n", e.what());
}

} // namespace

void SetTimerErrorHandler(TTimerErrorHandler handler)
{
    ErrorHandler() = std::move(handler);
}

ORV_IMPLEMENT_CLASS(TTimer, TComponent)

void TTimer::DeclareProperties(TPropertyTable<TTimer>& p)
{
    p.Bool("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
    // These defaults match the field initializers m_enabled and m_interval.
    p.Integer("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(int64_t(1000));
    p.Event("OnTimer", types::TNotifyEvent(), &TTimer::OnTimer);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner), m_timer(std::make_unique<QTimer>())
{
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Expire(); });
    // Starts at once with the defaults (enabled, 1000 ms) unless csLoading is set.
    Restart();
}

TTimer::~TTimer()
{
    m_timer->stop();
}

void TTimer::Expire()
{
    try {
        OnTimer(this);
    } catch (const std::exception& e) {
        Report(e);
    } catch (...) {
        // Errors that are not std::exception are reported as "Unknown error".
        Report(base::Exception("Unknown error"));
    }
}

void TTimer::Restart()
{
    // Stopping first means a new interval starts a full new period. An interval of 0 or less, or a
    // disabled timer, stays stopped.
    m_timer->stop();
    if (m_enabled && m_interval > 0 && !HasState(csLoading))
        m_timer->start(m_interval);
}

void TTimer::SetEnabled(bool v)
{
    m_enabled = v;
    Restart();
}

void TTimer::SetInterval(int v)
{
    m_interval = v;
    Restart();
}

void TTimer::Loaded()
{
    TComponent::Loaded();
    // Runs after the base's Loaded so the timer starts with the Enabled and Interval values that
    // were read while Restart held it stopped.
    Restart();
}

} // namespace orv::platform::os
