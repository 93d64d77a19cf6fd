// MSGBOX, PARAMSTR and ALTD called from script text.
#include "script/tests/SysLibTest.h"

#include "script/SysLibMessages.h"
#include "platform/base/Text.h"

#include <vector>

namespace orv::script::test {

#define ARGS(f) "!Error in function arguments \"" f "\"\n"

namespace {

// Keeps each text and caption pair that MSGBOX passes, in call order, instead of showing a box.
struct TRecordingBox : ISysMessageBox
{
    std::vector<std::pair<std::string, std::string>> shown;
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        shown.emplace_back(text, caption);
    }
};

// Stays inactive and records, counted from one, the line of each stop that carries no message.
struct TRecordingDebugger : TEvalDebugger
{
    std::vector<int> lines;
    bool step = false;
    bool IsActive() override { return false; }
    bool GetStepMode() override { return step; }
    void SetStepMode(bool s) override { step = s; }
    bool DebugStatement(TSystemEval*, TEvalState* state, const std::string& message) override
    {
        if (message.empty())
            lines.push_back(state->Line + 1);
        return false;
    }
    void HideDebugger() override {}
};

} // namespace

TEST_F(SysLibTest, MsgBoxGoesToTheInstalledBox)
{
    TRecordingBox box;
    SetSysMessageBox(&box);
    Check({
        {"MSGBOX('Saved', 'Title')", "NULL"},
        {"MSGBOX('Done')", "NULL"},
        {"MSGBOX('x', NIL)", "NULL"},
        {"MSGBOX(5)", ARGS("MSGBOX") "Expected \"String\", but is found \"Double\".\nindex \"0\""},
        {"MSGBOX('x', 5)", ARGS("MSGBOX") "Expected \"String\", but is found \"Double\".\nindex \"1\""},
    });
    // Uninstalled before the asserts, so a failed ASSERT cannot leave the local box installed for
    // later tests.
    SetSysMessageBox(nullptr);
    // Only the three calls with valid arguments reach the box; the two type errors show nothing.
    ASSERT_EQ(box.shown.size(), 3u);
    EXPECT_EQ(box.shown[0], std::make_pair(std::string("Saved"), std::string("Title")));
    // The default caption is the program file's name without its folder.
    EXPECT_EQ(box.shown[1].first, "Done");
    // test_syslib is the name of the running test program.
    EXPECT_EQ(box.shown[1].second, "test_syslib");
    EXPECT_EQ(box.shown[2].second, "test_syslib");
}

TEST_F(SysLibTest, ParamStrGivesTheCommandLine)
{
    std::string program = Run("PARAMSTR(0)").Text;
    EXPECT_EQ(program.substr(program.rfind('/') + 1), "test_syslib");
    // PARAMSTR(0) is the program's path from the root.
    EXPECT_EQ(program[0], '/');
    // An index outside the command line gives an empty string rather than an error.
    Check({
        {"PARAMSTR(-1)", "''"},
        {"PARAMSTR(100000)", "''"},
        {"VALTYPE(PARAMSTR(1))", "'C'"},
        {"PARAMSTR('1')", ARGS("PARAMSTR") "Expected \"Double\", but is found \"String\".\nindex \"0\""},
    });
}

TEST_F(SysLibTest, AltdStopsTheDebuggerBeforeTheNextStatement)
{
    TRecordingDebugger debugger;
    // The hook is set only while debugged is constructed, so only that evaluator runs with the
    // recording debugger; the fixture's own evaluator has none.
    EvalDebuggerHook = &debugger;
    TSystemEval debugged;
    EvalDebuggerHook = nullptr;
    auto run = [&](const std::string& text) {
        TEvalSource source;
        // Script lines are separated by CR LF.
        source.Text = platform::base::ToCrLf(text);
        TEvalValue result;
        debugged.Execute(source, nullptr, result);
        return result;
    };
    run("x := 1\ny := 2");
    EXPECT_TRUE(debugger.lines.empty());
    TEvalValue r = run("x := 1\nALTD()\ny := 2\nz := 3");
    EXPECT_EQ(r.Type, evNumber);
    ASSERT_FALSE(debugger.lines.empty());
    EXPECT_EQ(debugger.lines.front(), 3);
    // With no debugger, ALTD just gives NULL.
    EXPECT_EQ(Show("ALTD()"), "NULL");
}

} // namespace orv::script::test
