#include "platform/base/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QTest>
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

// Sends the program an end signal and turns the message loop until done()
// says it was handled (a bound, not a clock).
template <class Done> void EndSignal(Done done)
{
    Application().SetEndOnSystemRequests(true);
    ASSERT_EQ(0, raise(SIGTERM));
    for (int turn = 0; turn < 100 && !done(); ++turn)
        Application().ProcessMessages();
    Application().SetEndOnSystemRequests(false);
}

// A main window on the screen that counts the close questions it is asked.
struct TCountingMain
{
    TCountingMain() : form(std::make_unique<TForm>(nullptr)), main(form.get())
    {
        form->OnCloseQuery.Set([this](TObject*, bool&) { ++asked; });
        form->Show();
    }
    std::unique_ptr<TForm> form;
    ScopedMainForm main;
    int asked = 0;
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

// While the program waits on a modal run the main window waits too: an end
// request, like its close button, closes nothing and brings the modal
// window forward with what is typed there. A main window not yet shown (a
// login run before it) waits for nothing, and the request ends the program.
TEST(ApplicationTest, AnEndRequestDuringAModalRunBringsTheModalWindowForward)
{
    TDialogService::Reset();
    TCustomForm::ResetModalAnswers();
    TCountingMain main;
    TForm dialog(nullptr);
    auto* edit = new TEdit(&dialog);
    edit->SetParent(&dialog);
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        QTest::keyClicks(edit->Widget(), "Typed amount");
        Screen().SetActiveForm(nullptr);
        EndSignal([] { return Screen().ActiveForm() != nullptr; });
        EXPECT_EQ(&dialog, Screen().ActiveForm()) << "the modal window comes forward";
        EXPECT_EQ(0, main.asked);
        EXPECT_FALSE(Application().Terminated());
        EXPECT_TRUE(main.form->Visible());
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(mrNone, f.ModalResult()) << "the run goes on";
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(mrOk, dialog.ShowModal());
    EXPECT_EQ("Typed amount", edit->Text());
    EXPECT_TRUE(main.form->Visible());

    // The same run before the main window shows.
    main.form->Hide();
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        EndSignal([] { return Application().Terminated(); });
        EXPECT_EQ(1, main.asked);
        EXPECT_TRUE(Application().Terminated());
        if (f.ModalResult() == mrNone)
            f.SetModalResult(mrCancel);
    });
    EXPECT_EQ(mrCancel, dialog.ShowModal());
    Application().ClearTerminated();
    EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
}

// An input box (a new group's title, a new procedure's name) keeps what is
// typed through an end request: the box stays up and its OK afterwards
// gives the text. Open menus close: they hold nothing typed.
TEST(ApplicationTest, AnInputBoxKeepsItsTypedTextThroughAnEndRequest)
{
    TDialogService::Reset();
    TCountingMain main;
    bool menuClosed = false;
    bool boxUp = false;
    std::string shown;
    TDialogService::ShowNextInput([&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, box);
        auto* line = box->findChild<QLineEdit*>();
        ASSERT_NE(nullptr, line);
        line->selectAll();
        QTest::keyClicks(line, "Typed title");
        QMenu menu;
        menu.addAction("Refresh");
        menu.popup(QPoint(10, 10));
        EndSignal([&] { return !menu.isVisible(); });
        menuClosed = !menu.isVisible();
        boxUp = box->isVisible() && QApplication::activeModalWidget() == box;
        shown = line->text().toStdString();
        if (boxUp)
            box->accept();
    });
    std::string value = "Group";
    EXPECT_TRUE(TDialogService::InputQuery("Add Sub Group", "Title", value));
    EXPECT_TRUE(menuClosed) << "the request was handled";
    EXPECT_TRUE(boxUp);
    EXPECT_EQ("Typed title", shown);
    EXPECT_EQ("Typed title", value);
    EXPECT_EQ(0, main.asked);
    EXPECT_FALSE(Application().Terminated());
    Application().ClearTerminated();
    TDialogService::Reset();
}
