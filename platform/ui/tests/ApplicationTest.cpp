#include "platform/base/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using namespace orv::platform::ui;
using orv::platform::base::Exception;
using orv::platform::component::TObject;

namespace {

// Makes form the application's main form for the scope.
class ScopedMainForm
{
public:
    explicit ScopedMainForm(TCustomForm* form) : m_previous(Application().MainForm())
    {
        Application().SetMainForm(form);
    }
    ~ScopedMainForm() { Application().SetMainForm(m_previous); }
    ScopedMainForm(const ScopedMainForm&) = delete;
    ScopedMainForm& operator=(const ScopedMainForm&) = delete;

private:
    TCustomForm* m_previous;
};

} // namespace

TEST(ApplicationTest, AnErrorOfTheMainFormsFirstShowingIsReportedAndTheLoopRuns)
{
    TDialogService::Reset();
    auto form = std::make_unique<TForm>(nullptr);
    form->OnShow.Set([](TObject*) { throw Exception("Unable to open file \"Default.xml\"."); });
    ScopedMainForm main(form.get());
    // The person closes the window the loop keeps on screen.
    QObject closer;
    QTimer::singleShot(0, &closer, [&form] { form->Hide(); });
    EXPECT_NO_THROW(Application().Run());
    ASSERT_EQ(1u, TDialogService::Shown().size());
    EXPECT_EQ("Unable to open file \"Default.xml\".", TDialogService::Shown()[0].text);
    TDialogService::Reset();
}

// A request to end (an end signal) runs the main window's close: the
// program ends when the window goes and keeps running when the close is
// refused.
TEST(ApplicationTest, AnEndRequestEndsTheProgramOnlyWhenTheMainWindowCloses)
{
    const struct
    {
        const char* what;
        bool canClose;
        TCloseAction action;
        bool ends;
    } cases[] = {
        {"the close let go", true, caHide, true},
        {"the close query answered Cancel", false, caHide, false},
        {"the close handler keeps the window", true, caNone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = std::make_unique<TForm>(nullptr);
        int asked = 0;
        form->OnCloseQuery.Set([&](TObject*, bool& canClose) {
            ++asked;
            canClose = c.canClose;
        });
        form->OnClose.Set([&](TObject*, TCloseAction& action) { action = c.action; });
        ScopedMainForm main(form.get());
        form->Show();
        Application().SetEndOnSystemRequests(true);
        ASSERT_EQ(0, raise(SIGTERM));
        // The request waits for the message loop (a bound, not a clock).
        for (int turn = 0; turn < 100 && asked == 0; ++turn)
            Application().ProcessMessages();
        Application().SetEndOnSystemRequests(false);
        EXPECT_EQ(1, asked);
        EXPECT_EQ(c.ends, Application().Terminated());
        EXPECT_EQ(!c.ends, form->Visible());
        Application().ClearTerminated();
    }
}
