// The command window and the debugger window on the offscreen platform.
#include "platform/editor/SourceEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Menus.h"
#include "script/debugger/TfmEvalDebugger.h"
#include "script/debugger/TfmEvalText.h"
#include "script/tests/ScriptTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QPixmap>
#include <QWidget>
#include "platform/ui/Screen.h"
#include "testsupport/WidgetShot.h"

namespace orv::script::test {
namespace {

using namespace orv::platform::ui;

// Pictures of the windows for a person to look at.
void SaveShot(TControl* control, const char* file)
{
    // Pending events are handled first, so the picture shows the laid-out window.
    Application().ProcessMessages();
    EXPECT_TRUE(orv::testing::SaveShot(control->Widget(), file));
}

class EvalWindowsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        TDialogService::Reset();
        // The history is global, so it is cleared to give each test an empty one.
        EvalHistory().Clear();
        StartEvalDebugger();
        debugger = CreateEvalDebugger(nullptr);
        eval = std::make_unique<TSystemEval>();
    }
    void TearDown() override
    {
        // The loop re-reads OpenWindows each time. It ends only because deleting a window removes
        // it from that list.
        while (!TfmEvalText::OpenWindows().empty())
            delete TfmEvalText::OpenWindows().front();
        delete debugger;
        StopEvalDebugger();
        TDialogService::Reset();
        ScriptTest::TearDown();
    }
    TfmEvalDebugger* debugger = nullptr;
};

TEST_F(EvalWindowsTest, CommandWindowRunsTextKeepsHistoryAndListsResults)
{
    TfmEvalText* w = ShowEvalText(eval.get());
    // A second call for the same evaluator returns the window already open.
    EXPECT_EQ(w, ShowEvalText(eval.get()));
    EXPECT_FALSE(w->btEvalPrev->Enabled());
    w->mmEvalText->SetText("a := 6\n");
    w->mmEvalText->SetCaretXY(1, 2);
    w->mmEvalText->SetSelText("\ta * 7");
    // Ctrl+Enter runs the text.
    EXPECT_TRUE(w->ShortCutCommand(VK_RETURN, 1u << ssCtrl));
    w->Eval();
    EXPECT_EQ(1, EvalHistory().Count());
    ASSERT_EQ(2, w->liEvalResults->Items()->Count());
    EXPECT_EQ("42", w->liEvalResults->Items()->List()[1]);
    EXPECT_EQ(1, w->liEvalResults->ItemIndex());
    EXPECT_TRUE(w->btEvalPrev->Enabled());
    EXPECT_FALSE(w->imEvalNext->Enabled());

    w->mmEvalText->SetText("");
    w->Prev();
    // Prev brings back the stored text with CR LF line ends. It is the only entry, so Prev then
    // turns off.
    EXPECT_EQ("a := 6\r\n   a * 7", w->mmEvalText->Text());
    EXPECT_FALSE(w->btEvalPrev->Enabled());
    w->mmEvalText->SetText("// the answer\na := 6\nIF a > 1\n   s := 'six times seven'\nENDIF\nRETURN a * 7");
    w->Eval();
    EXPECT_EQ("42", w->liEvalResults->Items()->List()[2]);
    w->SetBounds(0, 0, 520, 360);
    SaveShot(w, "eval_window.png");
    w->DelAll();
    EXPECT_EQ(0, w->liEvalResults->Items()->Count());
}

// A run that fails adds no result, and the result of the text before it no
// longer stands marked under the new text as if it were its result.
TEST_F(EvalWindowsTest, AFailingRunLeavesNoEarlierResultMarked)
{
    TfmEvalText* w = ShowEvalText(eval.get());
    // The selection is also checked on the Qt list widget itself, not only through the wrapper's
    // ItemIndex.
    auto* list = qobject_cast<QListWidget*>(w->liEvalResults->Widget());
    ASSERT_NE(nullptr, list);
    w->mmEvalText->SetText("6 * 7");
    w->Eval();
    ASSERT_EQ(1, w->liEvalResults->Items()->Count());
    EXPECT_EQ(0, w->liEvalResults->ItemIndex());
    // One text fails to parse and the other fails when run. Each failure throws out of Eval and
    // adds no result.
    for (const char* failing : {"6 *", "NoSuchFunction(1)"}) {
        SCOPED_TRACE(failing);
        w->mmEvalText->SetText(failing);
        EXPECT_ANY_THROW(w->Eval());
        EXPECT_EQ(1, w->liEvalResults->Items()->Count());
        EXPECT_EQ(-1, w->liEvalResults->ItemIndex());
        EXPECT_TRUE(list->selectedItems().isEmpty());
    }
    w->SetBounds(0, 0, 520, 360);
    SaveShot(w, "eval_window_failed_run.png");
    // The next good run marks its own result.
    w->mmEvalText->SetText("1 + 1");
    w->Eval();
    ASSERT_EQ(2, w->liEvalResults->Items()->Count());
    EXPECT_EQ("2", w->liEvalResults->Items()->List()[1]);
    EXPECT_EQ(1, w->liEvalResults->ItemIndex());
}

TEST_F(EvalWindowsTest, CommandWindowOpensWithTheKeysInItsText)
{
    TfmEvalText* w = ShowEvalText(eval.get());
    Application().ProcessMessages();
    EXPECT_EQ(w->mmEvalText, w->ActiveControl());
    QWidget* focus = w->Widget()->focusWidget();
    ASSERT_NE(nullptr, focus);
    // The focus may sit on a child widget inside the editor, so any descendant counts.
    EXPECT_TRUE(focus == w->mmEvalText->Widget() || w->mmEvalText->Widget()->isAncestorOf(focus))
        << "the focus is on " << focus->metaObject()->className();
}

TEST_F(EvalWindowsTest, StepFromTheCommandWindowStopsInTheDebuggerWindow)
{
    TfmEvalText* w = ShowEvalText(eval.get());
    w->mmEvalText->SetText("a := 1\nb := a + 1\nRETURN b * 10");
    std::vector<std::string> seen;
    TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
        seen.push_back(d.edCurLine->Text());
        EXPECT_TRUE(d.Visible());
        EXPECT_FALSE(w->Enabled());
        // Key F1 + 7 is F8, which steps to "b := a + 1".
        d.ShortCutCommand(VK_F1 + 7, 0);
    });
    TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
        seen.push_back(d.edCurLine->Text());
        // Queues the text that the add-watch command's input box will receive. At this stop a is
        // 1, so "a + 100" shows 101 in the value column.
        TDialogService::AnswerInput(true, "a + 100");
        d.imAddPoint->Click();
        ASSERT_EQ(1, d.lvPoints->Items().Count());
        EXPECT_EQ("101", d.lvPoints->Items().Item(0)->SubItems()[1]);
        // Ctrl+S brings up the calling chain. The source list marks the current line with
        // CurrentMark and a space.
        d.ShortCutCommand('S', 1u << ssCtrl);
        EXPECT_TRUE(d.liStack->Visible());
        EXPECT_EQ("1", d.liStack->Items()->List()[0]);
        EXPECT_EQ(std::string(1, TEvalDebugSession::CurrentMark) + " b := a + 1", d.liEvalText->Items()->List()[1]);
        d.SetBounds(0, 0, 640, 420);
        SaveShot(&d, "debugger_window.png");
        // Escape at the second stop ends it. No further stop is answered, and the run finishes
        // with b * 10 = 20.
        d.ShortCutCommand(VK_ESCAPE, 0);
    });
    w->StepRun();
    EXPECT_EQ((std::vector<std::string>{"a := 1", "b := a + 1"}), seen);
    EXPECT_EQ("20", w->liEvalResults->Items()->List()[0]);
    EXPECT_FALSE(debugger->Visible());
    EXPECT_TRUE(w->Enabled());
    EXPECT_FALSE(eval->StepRequest);
    // Zero pending answers shows that every queued stop answer was used.
    EXPECT_EQ(0, TfmEvalDebugger::PendingStopAnswers());
}

// The stop's commands are on the window with their keys: F8 in the current
// line steps, the Run button lets the run go on.
TEST_F(EvalWindowsTest, TheDebuggerWindowHasRunAndStepButtonsAndTheirKeys)
{
    TfmEvalText* w = ShowEvalText(eval.get());
    w->mmEvalText->SetText("a := 1\nb := a + 1\nc := b + 1\nRETURN c");
    std::vector<std::string> seen;
    TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
        seen.push_back(d.edCurLine->Text());
        EXPECT_EQ("Run", d.btRun->Caption());
        EXPECT_EQ("Step (F8)", d.btStep->Hint());
        EXPECT_EQ("Step IN (F7)", d.btStepIn->Hint());
        EXPECT_TRUE(d.btRun->Showing());
        // F8 is sent as a real key press to the current-line field, so the key goes through the
        // window's own key handling rather than ShortCutCommand.
        QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
        QCoreApplication::sendEvent(d.edCurLine->Widget(), &f8);
    });
    TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
        seen.push_back(d.edCurLine->Text());
        d.btStep->Click();
    });
    TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
        seen.push_back(d.edCurLine->Text());
        d.btRun->Click();
    });
    w->StepRun();
    EXPECT_EQ((std::vector<std::string>{"a := 1", "b := a + 1", "c := b + 1"}), seen);
    EXPECT_EQ("3", w->liEvalResults->Items()->List()[0]);
    EXPECT_EQ(0, TfmEvalDebugger::PendingStopAnswers());
}

// A stop reached from inside a modal run comes to the front with the keys:
// not greyed by the modal window, not blocked by a box of the platform.
TEST_F(EvalWindowsTest, AStopInsideAModalRunTakesTheInput)
{
    TfmEvalText* w = ShowEvalText(eval.get());
    w->mmEvalText->SetText("a := 1\nRETURN a");
    TForm modal(nullptr);
    QDialog box;
    const struct
    {
        const char* name;
        std::function<void(std::function<void()> run)> around;
    } ways[] = {
        {"a modal window of the program", [&](std::function<void()> run) {
             TCustomForm::AnswerModal([run](TCustomForm& f) {
                 run();
                 f.SetModalResult(mrOk);
             });
             modal.ShowModal();
         }},
        {"a report's progress box", [&](std::function<void()> run) {
             // An application-modal Qt dialog is shown for the length of the run, as a progress
             // box would be.
             box.setWindowModality(Qt::ApplicationModal);
             box.show();
             run();
             box.hide();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        int stops = 0;
        TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
            ++stops;
            EXPECT_TRUE(d.Enabled());
            EXPECT_EQ(&d, Screen().ActiveForm());
            // The debugger must be the active modal widget, with the focus on its current-line
            // field, while the other modal window is still open.
            EXPECT_EQ(d.Widget(), QApplication::activeModalWidget()) << "another window takes the input";
            EXPECT_EQ(d.edCurLine->Widget(), d.Widget()->focusWidget());
            d.imRun->Click();
        });
        way.around([&] { w->StepRun(); });
        EXPECT_EQ(1, stops);
        EXPECT_FALSE(debugger->Visible());
        // After the stop, the debugger no longer holds the modal input.
        EXPECT_NE(debugger->Widget(), QApplication::activeModalWidget());
    }
}

TEST_F(EvalWindowsTest, ClosingTheWindowEndsTheStopAndReenablesTheOthers)
{
    TfmEvalText* w = ShowEvalText(eval.get());
    w->mmEvalText->SetText("a := 1\nb := 2\na + b");
    TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
        EXPECT_FALSE(w->Enabled());
        // Close ends the stop: the window hides and the command window is enabled again. The run
        // still steps, so the next statement stops again.
        d.Close();
        EXPECT_FALSE(d.Visible());
        EXPECT_TRUE(w->Enabled());
    });
    // The run still steps: its next statement stops again.
    TfmEvalDebugger::AnswerStop([](TfmEvalDebugger& d) {
        EXPECT_EQ("b := 2", d.edCurLine->Text());
        d.imRun->Click();
    });
    w->StepRun();
    EXPECT_EQ("3", w->liEvalResults->Items()->List()[0]);
    EXPECT_EQ(0, TfmEvalDebugger::PendingStopAnswers());
}

// A window that came up during the stop (shown by a script a message ran,
// or clicked by the user) does not keep the front when the stop ends: the
// window the user ran the text in takes the keys again.
TEST_F(EvalWindowsTest, TheWindowActiveBeforeTheStopComesBackAfterIt)
{
    TfmEvalText* w = ShowEvalText(eval.get());
    ASSERT_EQ(w, Screen().ActiveForm());
    w->mmEvalText->SetText("a := 1\nRETURN a");
    TForm raised(nullptr);
    raised.SetCaption("raised");
    TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
        // Another form is shown and activated during the stop. After the run, the command window
        // must be the active one again.
        raised.Show();
        raised.Widget()->activateWindow();
        Application().ProcessMessages();
        d.imRun->Click();
    });
    w->StepRun();
    Application().ProcessMessages();
    EXPECT_FALSE(debugger->Visible());
    EXPECT_EQ(w, Screen().ActiveForm());
    EXPECT_EQ(w->Widget(), QApplication::activeWindow()) << "the window raised during the stop kept the keys";
}

TEST_F(EvalWindowsTest, WithoutTheWindowTheHookLetsRunsGoOn)
{
    // Deleting the window clears fmEvalDebugger but leaves the evaluator's hook set. A stepping
    // run through it then goes on to the end without stopping and gives 2 * 3 = 6.
    delete debugger;
    debugger = nullptr;
    EXPECT_EQ(nullptr, fmEvalDebugger);
    ASSERT_NE(nullptr, eval->Debugger);
    eval->StepRequest = true;
    std::string display;
    EvaluateText(*eval, "a := 2\r\na * 3", nullptr, display);
    eval->StepRequest = false;
    EXPECT_EQ("6", display);
}

TEST_F(EvalWindowsTest, WatchCommandsFindAndTheCurrentColumn)
{
    std::vector<std::string> notFound;
    auto savedFind = EvalFindService();
    EvalFindService().NotFound = [&](const std::string& text) { notFound.push_back(text); };
    // Three Steps pass "a := 1", "b := 2" and "IF .T.", reaching the indented "   c := 3".
    for (int i = 0; i < 3; ++i)
        TfmEvalDebugger::AnswerStop([](TfmEvalDebugger& d) { d.Session().Step(); });
    TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
        // The caret stands at the statement's column.
        EXPECT_EQ("   c := 3", d.edCurLine->Text());
        // The caret stands after the three leading spaces, at the statement's first character.
        EXPECT_EQ(3, d.edCurLine->SelStart());
        EXPECT_FALSE(d.ShortCutCommand(VK_DELETE, 0)) << "Del needs a selected watch";
        TDialogService::AnswerInput(true, "c");
        d.ShortCutCommand(VK_INSERT, 0);
        TDialogService::AnswerInput(true, "a + b");
        d.imAddPoint->Click();
        d.lvPoints->SetItemIndex(0);
        // Enter on the selected watch with an empty answer leaves "c" as it was. The next Enter
        // with "c * 2" changes the expression.
        TDialogService::AnswerInput(true, "");
        d.ShortCutCommand(VK_RETURN, 0);
        EXPECT_EQ("c", d.lvPoints->Items().Item(0)->Caption());
        TDialogService::AnswerInput(true, "c * 2");
        d.ShortCutCommand(VK_RETURN, 0);
        ASSERT_EQ(2, d.lvPoints->Items().Count());
        // c is assigned by this statement: not yet known.
        EXPECT_EQ("", d.lvPoints->Items().Item(0)->SubItems()[0]);
        // The second watch, a + b, shows 1 + 2 = 3 in the value column.
        EXPECT_EQ("3", d.lvPoints->Items().Item(1)->SubItems()[1]);
        d.lvPoints->SetItemIndex(1);
        EXPECT_TRUE(d.ShortCutCommand(VK_DELETE, 0));
        EXPECT_EQ(1, d.lvPoints->Items().Count());

        TDialogService::AnswerInput(true, " B :=");
        d.ShortCutCommand('F', 1u << ssCtrl);
        EXPECT_EQ(1, d.liEvalText->ItemIndex());
        d.ShortCutCommand('L', 1u << ssCtrl);
        EXPECT_EQ(5, d.liEvalText->ItemIndex());
        d.ShortCutCommand('L', 1u << ssCtrl);
        EXPECT_EQ((std::vector<std::string>{" B :="}), notFound);
        // With the saved NotFound back in place, a failed search shows a message box with "String
        // not found", a CR and the text.
        EvalFindService().NotFound = savedFind.NotFound;
        d.ShortCutCommand('L', 1u << ssCtrl);
        ASSERT_FALSE(TDialogService::Shown().empty());
        EXPECT_EQ("String not found\r B :=", TDialogService::Shown().back().text);
        d.ShortCutCommand(VK_ESCAPE, 0);
    });
    eval->StepRequest = true;
    std::string display;
    EvaluateText(*eval, "a := 1\r\nb := 2\r\nIF .T.\r\n   c := 3\r\nENDIF\r\nb := a + c", nullptr, display);
    eval->StepRequest = false;
    EvalFindService() = savedFind;
}

// The find window is kept hidden between searches; the stop must not leave
// it disabled, or Find and Find Next fail instead of asking.
TEST_F(EvalWindowsTest, FindAtAStopOpensAWindowKeptHiddenBetweenSearches)
{
    TForm findWindow(nullptr);
    // Shown once and then hidden, so the form exists but is not visible when the stop begins.
    findWindow.Show();
    findWindow.Hide();
    auto savedFind = EvalFindService();
    int asked = 0;
    std::string typed = "c :=";
    EvalFindService().Ask = [&](std::string& text) {
        ++asked;
        TCustomForm::AnswerModal([](TCustomForm& form) { form.SetModalResult(mrOk); });
        if (findWindow.ShowModal() != mrOk)
            return false;
        text = typed;
        return true;
    };
    // The search text stays empty until Ask has run. The first Ctrl+L therefore has no text and
    // has to ask.
    EvalFindService().Text = [&] { return asked ? typed : std::string(); };
    TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
        EXPECT_EQ(d.Caption(), "fmEvalDebugger");
        EXPECT_TRUE(findWindow.Enabled()) << "a hidden window is left alone";
        EXPECT_TRUE(platform::ui::Guarded([&] { d.ShortCutCommand('L', 1u << ssCtrl); }))
            << "Find Next without a text asks as Find does";
        EXPECT_EQ(1, asked);
        EXPECT_EQ(1, d.liEvalText->ItemIndex());
        EXPECT_TRUE(platform::ui::Guarded([&] { d.ShortCutCommand('F', 1u << ssCtrl); }));
        EXPECT_EQ(2, asked);
        EXPECT_EQ(1, d.liEvalText->ItemIndex());
        EXPECT_TRUE(TDialogService::Shown().empty());
        d.ShortCutCommand(VK_ESCAPE, 0);
    });
    eval->StepRequest = true;
    std::string display;
    EvaluateText(*eval, "a := 1\r\nc := 2", nullptr, display);
    eval->StepRequest = false;
    EvalFindService() = savedFind;
    EXPECT_EQ(0, TfmEvalDebugger::PendingStopAnswers());
}

TEST_F(EvalWindowsTest, ScriptRunFromAMessageDuringAStopDoesNotEndIt)
{
    // As a timer's or a posted message's handler would, dispatched by the
    // stop's wait.
    int runs = 0;
    std::string nestedResult;
    TMessageTarget target;
    // The handler runs a script of its own in the same evaluator. The post and ProcessMessages
    // below dispatch it while the stop waits.
    target.SetMessageHandler(WM_USER + 1, [&](TMessage&) {
        ++runs;
        EvaluateText(*eval, "t := 5\r\nt + 1", nullptr, nestedResult);
    });
    TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
        ASSERT_TRUE(PostMessage(target.Handle(), WM_USER + 1));
        Application().ProcessMessages();
        EXPECT_EQ(1, runs);
        EXPECT_EQ("6", nestedResult);
        // After the nested run, which gave 5 + 1 = 6, the stop is still shown and waiting. F8 then
        // steps to the next statement.
        EXPECT_TRUE(d.Visible());
        EXPECT_TRUE(d.Session().Waiting());
        d.ShortCutCommand(VK_F1 + 7, 0);
    });
    TfmEvalDebugger::AnswerStop([](TfmEvalDebugger& d) {
        EXPECT_EQ("y := x + 1", d.edCurLine->Text());
        d.ShortCutCommand(VK_ESCAPE, 0);
    });
    eval->StepRequest = true;
    std::string display;
    EvaluateText(*eval, "x := 1\r\ny := x + 1\r\ny", nullptr, display);
    eval->StepRequest = false;
    // Escape at the second stop lets the run finish with y = 1 + 1 = 2.
    EXPECT_EQ("2", display);
    EXPECT_EQ(0, TfmEvalDebugger::PendingStopAnswers());
}

} // namespace
} // namespace orv::script::test
