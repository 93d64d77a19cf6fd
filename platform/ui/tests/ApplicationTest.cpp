#include "platform/base/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"
#include "platform/ui/Screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>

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

// Raises an end signal and turns the message loop until done() says it was
// handled (a bound, not a clock).
template <class Done> void RaiseAndTurn(int signal, Done done)
{
    ASSERT_EQ(0, raise(signal));
    for (int turn = 0; turn < 100 && !done(); ++turn)
        Application().ProcessMessages();
}

template <class Done> void EndSignal(Done done)
{
    Application().SetEndOnSystemRequests(true);
    RaiseAndTurn(SIGTERM, done);
    Application().SetEndOnSystemRequests(false);
}

// Raises an end signal with a menu open and turns the loop until the
// request closed the menu, as it does first: true when it was handled.
bool EndSignalHandled()
{
    QMenu menu;
    menu.addAction("Refresh");
    menu.popup(QPoint(10, 10));
    EndSignal([&] { return !menu.isVisible(); });
    return !menu.isVisible();
}

// Keeps the program's end requests on for the scope.
struct TEndRequestsOn
{
    TEndRequestsOn() { Application().SetEndOnSystemRequests(true); }
    ~TEndRequestsOn() { Application().SetEndOnSystemRequests(false); }
    TEndRequestsOn(const TEndRequestsOn&) = delete;
    TEndRequestsOn& operator=(const TEndRequestsOn&) = delete;
};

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

// While the program waits on a modal run that holds typing the main window
// waits too: an end request, like its close button, closes nothing and
// brings the modal window forward with what is typed there; once the run
// ends, the request goes on with the main window's close. A main window not
// yet shown (a login run before it) waits for nothing, and the request ends
// the program.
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
    EXPECT_TRUE(Application().EndHeld()) << "the request was held, not lost";
    for (int turn = 0; turn < 10 && main.asked == 0; ++turn)
        Application().ProcessMessages();
    EXPECT_EQ(1, main.asked) << "the held request goes on with the main window's close";
    EXPECT_TRUE(Application().Terminated());
    EXPECT_FALSE(main.form->Visible());
    Application().ClearTerminated();

    // The same run before the main window shows.
    main.form->Hide();
    main.asked = 0;
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        EndSignal([] { return Application().Terminated(); });
        EXPECT_EQ(1, main.asked);
        EXPECT_TRUE(Application().Terminated());
        if (f.ModalResult() == mrNone)
            f.SetModalResult(mrCancel);
    });
    EXPECT_EQ(mrCancel, dialog.ShowModal());
    EXPECT_EQ(1, main.asked);
    Application().ClearTerminated();
    EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
}

// A modal window that holds nothing typed (an about box, properties only
// looked at, an error's details) gives way to an end request as a message
// box does: its run ends as by Cancel, and the request goes on with the
// window below it, down to the main window's close. One that holds typing
// stops the request there, until its run ends.
TEST(ApplicationTest, AModalWindowThatHoldsNothingTypedGivesWayToAnEndRequest)
{
    const struct
    {
        const char* what;
        bool innerTyped;
        bool outerTyped;
        TModalResult inner, outer;
    } cases[] = {
        {"nothing typed in either", false, false, mrCancel, mrCancel},
        {"typing in the outer one", false, true, mrCancel, mrNone},
        {"typing in the inner one", true, false, mrNone, mrCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDialogService::Reset();
        TCustomForm::ResetModalAnswers();
        TCountingMain main;
        TForm outer(nullptr);
        auto* outerEdit = new TEdit(&outer);
        outerEdit->SetParent(&outer);
        TForm inner(nullptr);
        auto* innerEdit = new TEdit(&inner);
        innerEdit->SetParent(&inner);
        TModalResult innerResult = mrNone;
        bool innerUp = false;
        bool outerUp = false;
        TCustomForm::AnswerModal([&](TCustomForm&) {
            if (c.outerTyped)
                QTest::keyClicks(outerEdit->Widget(), "Acme");
            TCustomForm::AnswerModal([&](TCustomForm& f) {
                if (c.innerTyped)
                    QTest::keyClicks(innerEdit->Widget(), "Bolt");
                EndSignal([&] { return f.ModalResult() != mrNone || Application().EndHeld(); });
                innerUp = f.ModalResult() == mrNone;
                if (innerUp)
                    f.SetModalResult(mrOk);
            });
            innerResult = inner.ShowModal();
            // What the request leaves to the window below comes from the loop.
            for (int turn = 0; turn < 10 && outer.ModalResult() == mrNone; ++turn)
                Application().ProcessMessages();
            outerUp = outer.ModalResult() == mrNone;
            EXPECT_EQ(0, main.asked) << "the main window's close waits for the modal runs";
            if (outerUp)
                outer.SetModalResult(mrOk);
        });
        const TModalResult outerResult = outer.ShowModal();
        EXPECT_EQ(c.inner == mrNone ? mrOk : c.inner, innerResult);
        EXPECT_EQ(c.outer == mrNone ? mrOk : c.outer, outerResult);
        EXPECT_EQ(c.inner == mrNone, innerUp) << "a window with typing holds";
        EXPECT_EQ(c.outer == mrNone, outerUp);
        EXPECT_EQ(std::string(c.outerTyped ? "Acme" : ""), outerEdit->Text());
        EXPECT_EQ(std::string(c.innerTyped ? "Bolt" : ""), innerEdit->Text());
        for (int turn = 0; turn < 10 && main.asked == 0; ++turn)
            Application().ProcessMessages();
        EXPECT_EQ(1, main.asked) << "the request ends with the main window's close";
        EXPECT_TRUE(Application().Terminated());
        Application().ClearTerminated();
    }
    TDialogService::Reset();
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
    TDialogService::ShowNext(TDialogKind::Input, [&] {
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
    // Answered, the box lets the held request go on.
    for (int turn = 0; turn < 10 && main.asked == 0; ++turn)
        Application().ProcessMessages();
    EXPECT_EQ(1, main.asked);
    EXPECT_TRUE(Application().Terminated());
    Application().ClearTerminated();
    TDialogService::Reset();
}

// A message box holds nothing typed: an end request closes it as its close
// button does, the flow behind it goes on with that answer (so a question
// stores nothing), and the main window's close asks its question once.
TEST(ApplicationTest, AMessageBoxGivesWayToAnEndRequestWithItsCloseButtonsAnswer)
{
    const struct
    {
        const char* what;
        std::function<int()> ask;
        int answer;
    } cases[] = {
        {"an error box", [] { return TDialogService::MessageDlg("Unable to post", mtError, Btn(mbOK)); }, mrOk},
        {"an information box",
         [] { return TDialogService::MessageBox("Import is done", "", MB_OK | MB_ICONINFORMATION); }, IDOK},
        {"a question", [] { return TDialogService::MessageDlg("Delete item ?", mtWarning, mbYesNo); }, mrNo},
        {"a question of the message box call",
         [] { return TDialogService::MessageBox("Print the report?", "Print", MB_YESNO | MB_ICONQUESTION); }, IDNO},
        {"a question with Cancel",
         [] { return TDialogService::MessageDlg("Save data changes?", mtConfirmation, mbYesNoCancel); }, mrCancel},
        {"OK or Cancel", [] { return TDialogService::MessageDlg("Go on?", mtConfirmation, mbOKCancel); }, mrCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDialogService::Reset();
        TCountingMain main;
        bool boxUp = false;
        bool handled = false;
        bool boxGone = false;
        TDialogService::ShowNext(TDialogKind::Message, [&] {
            QWidget* box = QApplication::activeModalWidget();
            boxUp = qobject_cast<QMessageBox*>(box) != nullptr;
            handled = EndSignalHandled();
            boxGone = box && !box->isVisible();
        });
        EXPECT_EQ(c.answer, c.ask());
        EXPECT_TRUE(boxUp);
        EXPECT_TRUE(handled);
        EXPECT_TRUE(boxGone);
        EXPECT_EQ(1, main.asked);
        EXPECT_TRUE(Application().Terminated());
        EXPECT_FALSE(main.form->Visible());
        Application().ClearTerminated();
    }
    TDialogService::Reset();
}

// An error box over a modal window gives way; the window holds the request
// and keeps what is typed in it.
TEST(ApplicationTest, AMessageBoxOverAModalWindowGivesWayAndTheWindowHolds)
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
        bool boxGone = false;
        TDialogService::ShowNext(TDialogKind::Message, [&] {
            QWidget* box = QApplication::activeModalWidget();
            EXPECT_TRUE(EndSignalHandled());
            boxGone = box && !box->isVisible();
        });
        EXPECT_EQ(mrOk, TDialogService::MessageDlg("Choose an account", mtError, Btn(mbOK)));
        EXPECT_TRUE(boxGone);
        EXPECT_EQ(&dialog, Screen().ActiveForm()) << "the modal window comes forward";
        EXPECT_EQ(0, main.asked);
        EXPECT_FALSE(Application().Terminated());
        EXPECT_TRUE(f.Visible());
        EXPECT_EQ(mrNone, f.ModalResult()) << "the run goes on";
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(mrOk, dialog.ShowModal());
    EXPECT_EQ("Typed amount", edit->Text());
    EXPECT_TRUE(main.form->Visible());
    Application().ClearTerminated();
    TDialogService::Reset();
}

// A box that holds typing (an input box, a file picker) holds an end
// request also before the main window first shows (the login's file
// picker): the box stays up, nothing is asked, and the program goes on once
// the box is answered. A message box at the login gives way and the
// program ends.
TEST(ApplicationTest, ABoxThatHoldsTypingHoldsAnEndRequestAlsoBeforeTheMainWindowShows)
{
    const struct
    {
        const char* what;
        TDialogKind kind;
        bool mainShown;
        bool holds;
    } cases[] = {
        {"an input box at the login", TDialogKind::Input, false, true},
        {"a file picker at the login", TDialogKind::OpenFile, false, true},
        {"a save picker over the main window", TDialogKind::SaveFile, true, true},
        {"a message box at the login", TDialogKind::Message, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDialogService::Reset();
        TCountingMain main;
        if (!c.mainShown)
            main.form->Hide();
        bool handled = false;
        bool boxUp = false;
        TDialogService::ShowNext(c.kind, [&] {
            QWidget* box = QApplication::activeModalWidget();
            handled = EndSignalHandled();
            boxUp = box && box->isVisible() && QApplication::activeModalWidget() == box;
        });
        std::string name = "Ledger.fdb";
        TFileDialogOptions options;
        options.title = "Database";
        options.filter = "Databases|*.fdb";
        switch (c.kind) {
        case TDialogKind::Input: TDialogService::InputQuery("Add Sub Group", "Title", name); break;
        case TDialogKind::OpenFile: TDialogService::OpenFile(options, name); break;
        case TDialogKind::SaveFile: TDialogService::SaveFile(options, name); break;
        default: TDialogService::MessageDlg("Wrong password", mtError, Btn(mbOK)); break;
        }
        EXPECT_TRUE(handled);
        EXPECT_EQ(c.holds, boxUp);
        EXPECT_EQ(c.holds ? 0 : 1, main.asked);
        EXPECT_EQ(!c.holds, Application().Terminated());
        EXPECT_EQ(c.mainShown, main.form->Visible());
        // The box answered, the held request goes on: the program ends.
        for (int turn = 0; turn < 10 && main.asked == 0; ++turn)
            Application().ProcessMessages();
        EXPECT_EQ(1, main.asked);
        EXPECT_TRUE(Application().Terminated());
        Application().ClearTerminated();
    }
    TDialogService::Reset();
}

// The main window's close asks its question once: a request while the
// question is up brings it forward, and one that arrives with another
// (a hang-up and a kill as the terminal goes) or after the close ran asks
// nothing again.
TEST(ApplicationTest, AnEndRequestAsksTheMainWindowsCloseQuestionOnce)
{
    TDialogService::Reset();
    const struct
    {
        const char* what;
        int alongWith;
        bool whileUp;
    } cases[] = {
        {"another request while the question is up", 0, true},
        {"a hang-up with the kill", SIGHUP, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDialogService::Reset();
        auto form = std::make_unique<TForm>(nullptr);
        ScopedMainForm main(form.get());
        int asked = 0;
        form->OnCloseQuery.Set([&](TObject*, bool& canClose) {
            ++asked;
            canClose = TDialogService::MessageDlg("Save data changes?", mtConfirmation, mbYesNoCancel) != mrCancel;
        });
        form->Show();
        TEndRequestsOn on;
        bool handled = false;
        bool questionUp = false;
        TDialogService::ShowNext(TDialogKind::Message, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(nullptr, box);
            if (c.whileUp) {
                QMenu menu;
                menu.addAction("Refresh");
                menu.popup(QPoint(10, 10));
                RaiseAndTurn(SIGTERM, [&] { return !menu.isVisible(); });
                handled = !menu.isVisible();
                questionUp = box->isVisible() && QApplication::activeModalWidget() == box;
            }
            if (box->isVisible())
                box->button(QMessageBox::No)->click();
        });
        if (c.alongWith) {
            ASSERT_EQ(0, raise(c.alongWith));
        }
        RaiseAndTurn(SIGTERM, [&] { return asked > 0 && Application().Terminated(); });
        // Whatever else is on its way.
        for (int turn = 0; turn < 10; ++turn)
            Application().ProcessMessages();
        EXPECT_EQ(1, asked);
        EXPECT_EQ(c.whileUp, handled);
        EXPECT_EQ(c.whileUp, questionUp);
        EXPECT_TRUE(Application().Terminated());
        EXPECT_FALSE(form->Visible());
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        Application().ClearTerminated();
    }
    TDialogService::Reset();
}
