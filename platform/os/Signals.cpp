/*
 * Routes the end-request signals (SIGTERM, SIGINT, SIGHUP) to the event loop through a self-pipe.
 * SetEndRequestHandler opens a non-blocking pipe once, stores the handler, puts a QSocketNotifier
 * on the read end and installs NoteEndSignal as the signal action. NoteEndSignal writes one byte
 * per signal, and the notifier then runs DispatchEndRequests on the event loop, which calls the
 * handler once for each byte. An empty handler restores the default actions and drops the notifier
 * and handler, but the pipe stays open for the next handler.
 */
#include "platform/os/Signals.h"

#include "platform/base/Exception.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace orv::platform::os {

namespace {

constexpr int EndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The signal handler only writes the signal's number into this pipe; the
// event loop reads it and calls the handler outside the signal's context.
int g_pipe[2] = {-1, -1};

TEndRequestHandler& Handler()
{
    static TEndRequestHandler handler;
    return handler;
}

std::unique_ptr<QSocketNotifier>& Notifier()
{
    static std::unique_ptr<QSocketNotifier> notifier;
    return notifier;
}

// Runs in signal context, so it only calls write(). errno is saved and put back so the interrupted
// code never sees the errno that write leaves.
void NoteEndSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &number, 1);
    errno = saved;
}

// Reads until the non-blocking pipe is empty, so signals that arrive between two wake-ups each
// reach the handler once. If the handler is cleared, the remaining bytes are left unread.
void DispatchEndRequests()
{
    unsigned char numbers[16];
    ssize_t count;
    while ((count = read(g_pipe[0], numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < count; ++i) {
            if (!Handler())
                return;
            // Errors are caught here so that none crosses the event loop.
            try {
                Handler()(numbers[i]);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
        }
}

void SetSignalAction(void (*action)(int))
{
    struct sigaction sa = {};
    sa.sa_handler = action;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART resumes system calls these signals interrupt instead of failing them with EINTR.
    sa.sa_flags = SA_RESTART;
    for (int signal : EndSignals)
        sigaction(signal, &sa, nullptr);
}

} // namespace

void SetEndRequestHandler(TEndRequestHandler handler)
{
    if (!handler) {
        SetSignalAction(SIG_DFL);
        Notifier().reset();
        Handler() = nullptr;
        return;
    }
    // O_NONBLOCK keeps the signal handler from blocking on a full pipe and lets the read loop end
    // when the pipe is empty.
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw base::Exception(std::string("The program cannot watch for end requests: ") + std::strerror(errno));
    Handler() = std::move(handler);
    if (!Notifier()) {
        Notifier() = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
        QObject::connect(Notifier().get(), &QSocketNotifier::activated, [] { DispatchEndRequests(); });
    }
    // Installed last, so no signal can arrive before the pipe and notifier exist.
    SetSignalAction(NoteEndSignal);
}

} // namespace orv::platform::os
