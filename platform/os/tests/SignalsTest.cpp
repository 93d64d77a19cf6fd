/*
 * Checks that SIGTERM, SIGINT and SIGHUP do not run the end-request handler inside the signal.
 * They reach it in the order raised once the Qt event loop processes events. A null handler then
 * puts back each signal's default action.
 */
#include "platform/os/Signals.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using namespace orv::platform::os;

TEST(SignalsTest, EndRequestsReachTheEventLoopAndTheDefaultActionComesBack)
{
    int argc = 1;
    char name[] = "test_platform_os";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    std::vector<int> asked;
    SetEndRequestHandler([&asked](int signal) { asked.push_back(signal); });
    const std::vector<int> sent = {SIGTERM, SIGINT, SIGHUP};
    for (int signal : sent)
        ASSERT_EQ(0, raise(signal));
    EXPECT_TRUE(asked.empty()) << "the handler ran inside the signal";
    QCoreApplication::processEvents();
    EXPECT_EQ(sent, asked);

    SetEndRequestHandler(nullptr);
    for (int signal : sent) {
        struct sigaction now = {};
        sigaction(signal, nullptr, &now);
        EXPECT_EQ(SIG_DFL, now.sa_handler) << signal;
    }
}
