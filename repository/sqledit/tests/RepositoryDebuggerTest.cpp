// The debugger window stopping in a script class read from the repository.
#include "platform/ui/Application.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Lists.h"
#include "repository/tests/RepositoryTestSupport.h"
#include "script/SysLib.h"
#include "script/debugger/TfmEvalDebugger.h"

#include <QPixmap>
#include <QWidget>
#include "testsupport/WidgetShot.h"

namespace orv::repository::test {
namespace {

using namespace orv::script;
using namespace orv::platform::ui;

// Each test gets a fresh script engine with the system library, a NEW function and a running
// debugger, and classes load from the repository store rps.
class RepositoryDebuggerTest : public RepositoryTestBase
{
protected:
    void SetUp() override
    {
        RepositoryTestBase::SetUp();
        // The engine is shut down and its settings reset before it starts, so it runs on default
        // settings.
        EvalEngineShutdown();
        EvalSettings() = TEvalSettings{};
        EvalEngineStart();
        RegisterSysLib();
        RegisterSystemFunctions([](TEvalObjVMT& d) {
            // NEW makes an object of the class named by its one argument and runs that object's
            // constructor with no arguments.
            d.AddMethod("NEW", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
                std::shared_ptr<TEvalObject> obj = CreateEvalObject(args.AsString(0));
                TEvalFuncArgs rest;
                obj->CallConstructor(info.Evaluator, &rest, info.State);
                result = TEvalValue::FromObject(obj);
            });
        });
        StartEvalDebugger();
        debugger = CreateEvalDebugger(nullptr);
        eval = std::make_unique<TSystemEval>();
        EvalClassLoader() = rps;
    }
    // Teardown runs in reverse: the evaluator goes before the debugger, and the class loader is
    // dropped before the engine shuts down.
    void TearDown() override
    {
        eval.reset();
        delete debugger;
        StopEvalDebugger();
        EvalClassLoader().reset();
        EvalEngineShutdown();
        RepositoryTestBase::TearDown();
    }
    std::unique_ptr<TSystemEval> eval;
    TfmEvalDebugger* debugger = nullptr;
};

// Total sets a to 20, stops at ALTD(), then returns (20 + 1) * 2 = 42. The first stop shows the
// line after ALTD().
TEST_F(RepositoryDebuggerTest, StopsAtABreakInAStoredClassAndStepsToTheEnd)
{
    TClassItems items;
    items.Functions.push_back({"", "Total", "LOCAL a\r\na := 20\r\nALTD()\r\nb := a + 1\r\nRETURN b * 2", ""});
    rps->CreateClass("DebugMe", "Object");
    rps->SaveFunctions("DebugMe", items);
    rps->CheckIn("DebugMe", "", 0);
    store->Commit();

    std::vector<std::string> lines;
    TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
        lines.push_back(d.edCurLine->Text());
        // Row 3 of the listing is the fourth source line, marked as current.
        EXPECT_EQ(std::string(1, TEvalDebugSession::CurrentMark) + " b := a + 1", d.liEvalText->Items()->List()[3]);
        d.Session().AddWatch("a");
        d.ShortCutCommand('S', 1u << ssCtrl);
        ASSERT_EQ(2, d.liStack->Items()->Count());
        d.SetBounds(0, 0, 640, 400);
        Application().ProcessMessages();
        EXPECT_TRUE(orv::testing::SaveShot(d.Widget(), "debugger_repository_class.png"));
        d.ShortCutCommand(VK_F1 + 7, 0);
    });
    // This second stop comes one line on, where the watch on a, added at the first stop, reads
    // "20".
    TfmEvalDebugger::AnswerStop([&](TfmEvalDebugger& d) {
        lines.push_back(d.edCurLine->Text());
        EXPECT_EQ("20", d.Session().Watches()[0].Value);
        d.ShortCutCommand(VK_F1 + 7, 0);
    });
    TSystemEval& e = *eval;
    std::string display;
    EvaluateText(e, "o := NEW('DebugMe')\r\nRETURN o.Total()", nullptr, display);
    EXPECT_EQ("42", display);
    // The test expects two stops in this order, and both queued answers used up; the window is
    // hidden once the script ends.
    EXPECT_EQ((std::vector<std::string>{"b := a + 1", "RETURN b * 2"}), lines);
    EXPECT_FALSE(debugger->Visible());
    EXPECT_EQ(0, TfmEvalDebugger::PendingStopAnswers());
}

} // namespace
} // namespace orv::repository::test
