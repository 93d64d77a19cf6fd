// The driver itself: a wait that is not met fails within its bound, naming
// its step and keeping a picture of the screen, and a window that holds a
// step in its own loop (one nothing answers, or one whose answer cannot go
// on) is closed when the bound is out, so a journey never hangs.
#include "app/journeys/JourneyDriver.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orv::app::journeys {

namespace {

// Short, so that the failures these tests make come soon.
constexpr std::chrono::milliseconds ShortBound{1500};

// The failures a step reports, kept from failing the test that makes them.
class TFailures
{
public:
    std::string Text() const
    {
        std::string all;
        for (int i = 0; i < m_results.size(); ++i)
            all += std::string(m_results.GetTestPartResult(i).message()) + "\n";
        return all;
    }
    int Count() const { return m_results.size(); }
    ::testing::TestPartResultArray* Results() { return &m_results; }

private:
    ::testing::TestPartResultArray m_results;
};

// A window with a button that opens a modal dialog with an OK button.
class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_driver = std::make_unique<TDriver>(std::string("Driver") + info->name());
        ASSERT_EQ("", m_driver->DesktopProblem());
        m_driver->SetBound(ShortBound);
        m_window.setWindowTitle("Driver test");
        auto* layout = new QHBoxLayout(&m_window);
        m_open = new QPushButton("Open", &m_window);
        layout->addWidget(m_open);
        m_dialog = new QDialog(&m_window);
        m_dialog->setWindowTitle("Question");
        m_ok = new QPushButton("OK", m_dialog);
        (new QHBoxLayout(m_dialog))->addWidget(m_ok);
        QObject::connect(m_ok, &QPushButton::clicked, m_dialog, &QDialog::accept);
        QObject::connect(m_open, &QPushButton::clicked, [this] { m_result = m_dialog->exec(); });
        m_window.resize(300, 120);
        m_window.show();
        ASSERT_NE(nullptr, m_driver->WaitForWindow("Driver test"));
    }

    // Clicks Open with the driver's failures caught; whether the click
    // came back as done.
    bool ClickOpen(TFailures& failures)
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, failures.Results());
        return m_driver->Click(m_open);
    }

    std::unique_ptr<TDriver> m_driver;
    QWidget m_window;
    QPushButton* m_open = nullptr;
    QDialog* m_dialog = nullptr;
    QPushButton* m_ok = nullptr;
    int m_result = -1;
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(DriverTest, AWindowThatNeverComesFailsWithinTheBoundWithAPicture)
{
    TFailures failures;
    QWidget* found = nullptr;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, failures.Results());
        found = m_driver->WaitForWindow("A window that never comes");
    }
    EXPECT_EQ(nullptr, found);
    ASSERT_EQ(1, failures.Count()) << failures.Text();
    EXPECT_TRUE(Contains(failures.Text(), "in vain for the window \"A window that never comes\"")) << failures.Text();
    ASSERT_EQ(1u, m_driver->Shots().size());
    EXPECT_TRUE(std::filesystem::exists(m_driver->Shots().front()));
}

TEST_F(DriverTest, ADialogAnsweredByTheDriverCloses)
{
    m_driver->WhenShown("Question", [this](QWidget& dialog) { m_driver->ClickButton(&dialog, "OK"); });
    TFailures failures;
    EXPECT_TRUE(ClickOpen(failures)) << failures.Text();
    EXPECT_EQ(0, failures.Count()) << failures.Text();
    EXPECT_EQ(QDialog::Accepted, m_result);
    EXPECT_EQ(0, m_driver->PendingAnswers());
}

TEST_F(DriverTest, AnAnswerWhoseButtonNeverEnablesFailsAndClosesTheDialog)
{
    m_ok->setEnabled(false);
    m_driver->WhenShown("Question", [this](QWidget& dialog) { m_driver->ClickButton(&dialog, "OK"); });
    TFailures failures;
    ClickOpen(failures);
    EXPECT_TRUE(Contains(failures.Text(), "in vain for \"OK\" in \"Question\" on screen and enabled")) << failures.Text();
    EXPECT_EQ(QDialog::Rejected, m_result);
    EXPECT_FALSE(m_dialog->isVisible());
}

TEST_F(DriverTest, ADialogNothingAnswersIsClosedWhenTheStepsBoundIsOut)
{
    TFailures failures;
    EXPECT_FALSE(ClickOpen(failures));
    EXPECT_TRUE(Contains(failures.Text(), "the window \"Question\" holds it, and nothing answers it")) << failures.Text();
    EXPECT_EQ(QDialog::Rejected, m_result);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_FALSE(m_driver->Shots().empty()) << "no picture of the screen";
}

TEST_F(DriverTest, AnAnswerThatLeavesItsDialogOpenFailsAndClosesIt)
{
    // The answer's click misses on purpose: the dialog stays open.
    m_driver->WhenShown("Question", [](QWidget&) {});
    TFailures failures;
    ClickOpen(failures);
    EXPECT_TRUE(Contains(failures.Text(), "\"Question\" to close after its answer")) << failures.Text();
    EXPECT_EQ(QDialog::Rejected, m_result);
    EXPECT_FALSE(m_dialog->isVisible());
}

TEST_F(DriverTest, AltF4ClosesTheWindowAlsoWhenAPopupOfItHoldsTheKeyboard)
{
    // A menu left open holds the keyboard: Alt+F4 would go to it, and the
    // window would stay.
    QMenu menu(&m_window);
    menu.addAction("An item");
    menu.popup(m_window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(m_driver->WaitUntil([&] { return menu.isVisible(); }, "the menu"));
    TFailures failures;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, failures.Results());
        EXPECT_TRUE(m_driver->CloseWindow(&m_window));
        EXPECT_TRUE(m_driver->WaitUntilClosed(&m_window, "the window"));
    }
    EXPECT_EQ(0, failures.Count()) << failures.Text();
    EXPECT_FALSE(m_window.isVisible());
    EXPECT_FALSE(menu.isVisible());
}

} // namespace orv::app::journeys
