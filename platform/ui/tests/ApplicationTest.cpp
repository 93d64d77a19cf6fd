#include "platform/base/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

#include <QObject>
#include <QTimer>
#include <gtest/gtest.h>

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
