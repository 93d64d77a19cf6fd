// A runaway recursion whose every level shows a message box and opens an
// SQL statement: the guard stops it with room left at the deepest level for
// those native calls and for the debugger's stop at the error.
#include "script/bindings/tests/BindingsTestSupport.h"

#include "script/EvalDebugger.h"
#include "script/bindings/KsDbComponents.h"
#include "platform/base/Text.h"
#include "script/SysLibMessages.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

namespace orv::script::test {
namespace {

using platform::ui::TDialogKind;
using platform::ui::TDialogService;

const char* openText = "Q := CREATE('SQL')\n"
                       "Q.Text := 'select NAME from T_DEEP where ID = 1'\n"
                       "Q.Open()\n"
                       "S := Q->NAME\n"
                       "Q.Close()\n"
                       "Q.Free()\n"
                       "RETURN S";

// MSGBOX as the application shows it: through the dialog service.
struct TDialogBox : ISysMessageBox
{
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        TDialogService::MessageBox(text, caption, platform::ui::MB_OK | platform::ui::MB_ICONERROR);
    }
};

// A stop at the error that does what the debugger's window does there: a
// window shown and painted, the error in a box, and text run in the
// stopped run's context.
struct TStoppingDebugger : TEvalDebugger
{
    int stops = 0;
    std::string watched;
    bool IsActive() override { return false; }
    bool GetStepMode() override { return false; }
    void SetStepMode(bool) override {}
    bool DebugStatement(TSystemEval* eval, TEvalState* state, const std::string& message) override
    {
        if (message.empty())
            return false;
        ++stops;
        platform::ui::TForm window(nullptr);
        window.SetCaption("Stop");
        window.Show();
        platform::ui::Application().ProcessMessages();
        TDialogService::MessageBox(message.substr(0, message.find('\n')), "Debugger", platform::ui::MB_OK);
        TEvalValue result;
        eval->ExecuteText(platform::base::ToCrLf(openText), nullptr, state, result);
        watched = EvalToDisplay(result);
        return true;
    }
    void HideDebugger() override {}
};

class DeepRecursionTest : public SessionBindingsTest
{
protected:
    void SetUp() override
    {
        SessionBindingsTest::SetUp();
        Exec("create table T_DEEP (ID integer not null primary key, NAME varchar(20))");
        Exec("insert into T_DEEP values (1, 'one')");
        SetSysMessageBox(&box);
        TDialogService::Reset();
    }
    void TearDown() override
    {
        SetSysMessageBox(nullptr);
        TDialogService::Reset();
        EvalDebuggerHook = nullptr;
        EvalNoBreakPoll = false;
        SessionBindingsTest::TearDown();
    }
    TDialogBox box;
};

TEST_F(DeepRecursionTest, EveryLevelAndTheStopHaveRoomForNativeCalls)
{
    loader->AddClass("SysLib", "KestrinSysLib");
    loader->AddProcedure("SysLib", "DIVE", "n",
                         "MSGBOX('level ' + INTTOSTR(n), 'Dive')\n"
                         "IF OPENONE() # 'one'\n  RETURN 'no row'\nENDIF\n"
                         "RETURN DIVE(n + 1)");
    loader->AddProcedure("SysLib", "OPENONE", "", openText);
    TStoppingDebugger debugger;
    EvalDebuggerHook = &debugger;
    EvalNoBreakPoll = true;
    TKestrinEval diver(FindEvalClass("SysLib"));
    diver.DeclareObject("_TRANSACTION", userTransaction.get());
    TEvalValue result;
    std::string message;
    try {
        diver.ExecuteText(platform::base::ToCrLf("_TRANSACTION.Start()\nRETURN DIVE(1)"), nullptr, nullptr, result);
    } catch (const platform::base::Exception& e) {
        message = e.Message();
    }
    EXPECT_NE(message.find("Nesting too deep"), std::string::npos) << message.substr(0, 300);
    EXPECT_EQ(message.substr(0, 8), "DIVE(2)\n");
    // the stop came once, at the error, and its text ran there
    EXPECT_EQ(debugger.stops, 1);
    EXPECT_EQ(debugger.watched, "one");
    // a box for every level reached, then the stop's
    const auto& shown = TDialogService::Shown();
    ASSERT_GT(shown.size(), 100u);
    EXPECT_EQ(shown.front().text, "level 1");
    EXPECT_EQ(shown[shown.size() - 2].text, "level " + std::to_string(shown.size() - 1));
    EXPECT_EQ(shown.back().caption, "Debugger");
    EXPECT_EQ(shown.back().kind, TDialogKind::Message);
}

} // namespace
} // namespace orv::script::test
