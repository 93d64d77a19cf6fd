/*
 * Tests how messages reach a target's handlers. Posted messages wait in the queue until the event
 * loop runs, and sent messages return the handler's Result. Messages to a freed handle are
 * dropped. An exception escaping a posted handler reaches the dialog service, while Abort stays
 * silent. Recorder logs each message that has no handler of its own.
 */
#include "platform/base/Exception.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Messages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace orv::platform::ui;

namespace {

class Recorder : public TMessageTarget
{
public:
    std::vector<std::string> log;

protected:
    // Any message with no handler set lands here, so the log shows which ones fell through, as
    // WM_USER + 7 does below.
    void DefaultHandler(TMessage& m) override { log.push_back("default " + std::to_string(m.Msg)); }
};

} // namespace

TEST(MessagesTest, PostedMessagesArriveInOrderAfterTheCurrentHandler)
{
    Recorder r;
    r.SetMessageHandler(WM_USER + 1, [&](TMessage& m) {
        r.log.push_back("user1 " + std::to_string(m.WParam));
        // Only the first call posts, so the messages posted here never post again.
        if (m.WParam == 0) {
            PostMessage(r.Handle(), 2050, 7);
            PostMessage(r.Handle(), WM_USER + 7, 8);
            // This is logged before "2050 7" because posting only queues; the posted messages run
            // at processEvents.
            r.log.push_back("handler end");
        }
    });
    r.SetMessageHandler(2050, [&](TMessage& m) { r.log.push_back("2050 " + std::to_string(m.WParam)); });
    // Perform runs the handler at once, in this call; the handler sets no Result, and 0 is
    // expected back.
    EXPECT_EQ(0, r.Perform(WM_USER + 1, 0));
    QCoreApplication::processEvents();
    std::vector<std::string> want = {"user1 0", "handler end", "2050 7", "default " + std::to_string(WM_USER + 7)};
    EXPECT_EQ(want, r.log);
}

TEST(MessagesTest, SentMessagesReturnResults)
{
    Recorder r;
    // Result is WParam + LParam, so 2 and 3 come back as 5.
    r.SetMessageHandler(1034, [](TMessage& m) { m.Result = m.WParam + m.LParam; });
    EXPECT_EQ(5, SendMessage(r.Handle(), 1034, 2, 3));
    // Handle 0 names no target, and the send yields 0 without running any handler.
    EXPECT_EQ(0, SendMessage(0, 1034, 2, 3));
}

TEST(MessagesTest, MessagesToAFreedTargetAreDropped)
{
    auto r = std::make_unique<Recorder>();
    HWND h = r->Handle();
    EXPECT_TRUE(PostMessage(h, WM_USER + 1));
    // The target is freed while its message is still queued; processEvents must then drop the
    // message.
    r.reset();
    QCoreApplication::processEvents();
    Recorder other;
    // A new target does not take over the old handle, so posting to the old one now fails.
    EXPECT_NE(h, other.Handle());
    EXPECT_FALSE(PostMessage(h, WM_USER + 1));
}

TEST(MessagesTest, ErrorsEscapingAPostedHandlerGoToTheErrorBoxAbortStaysSilent)
{
    TDialogService::Reset();
    Recorder r;
    r.SetMessageHandler(WM_USER + 1, [](TMessage&) { throw orv::platform::base::Exception("Boom"); });
    r.SetMessageHandler(WM_USER + 2, [](TMessage&) { orv::platform::base::Abort(); });
    // Abort is posted first and must show nothing, so the box that shows can only come from the
    // later Exception.
    PostMessage(r.Handle(), WM_USER + 2);
    PostMessage(r.Handle(), WM_USER + 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(1u, TDialogService::Shown().size());
    EXPECT_EQ("Boom", TDialogService::Shown()[0].text);
    TDialogService::Reset();
}
