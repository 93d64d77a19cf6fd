// The debugger's logic through a fake window: stops, stepping, watches,
// the calling chain, error stops and runs started during a stop.
#include "platform/base/Text.h"
#include "script/debugger/EvalDebugSession.h"
#include "script/debugger/EvalHistory.h"
#include "script/tests/ScriptTestSupport.h"

#include <deque>

namespace orv::script::test {
namespace {

// Snapshot of what the session reports at one stop: the current line's index and text, the calling
// chain and the watches. It is taken when the stop begins, before any queued answer runs.
struct TStopSeen
{
    int line;
    std::string text;
    std::vector<std::string> stack;
    std::vector<TEvalWatch> watches;
};

// Stands in for the debugger window. Each Wait records the stop and then plays queued answers in
// order until the session's waiting predicate turns false.
class FakeView : public IEvalDebuggerView
{
public:
    bool ViewShown() const override { return shown; }
    void ShowStop() override { shown = true; }
    void HideStop() override { shown = false; }
    void ShowError(const std::string& message) override { errors.push_back(message); }
    void Refresh() override {}
    // An answer need not end the wait: one that only adds watches leaves waiting() true. The loop
    // then takes the next answer at the same stop, so a test queues one answer per action, not one
    // per stop.
    void Wait(const std::function<bool()>& waiting) override
    {
        stops.push_back({session->CurrentLine(), session->CurrentLineText(), session->StackLines(),
                         session->Watches()});
        // Records the margin character of the current line, which the session sets to CurrentMark
        // while it waits.
        marks.push_back(session->SourceLines().at(session->CurrentLine())[0]);
        while (waiting()) {
            if (answers.empty()) {
                ADD_FAILURE() << "a stop nobody answered";
                // When no answers are left, Run ends the wait so the run finishes instead of
                // spinning. The failure is still recorded.
                session->Run();
                return;
            }
            // The answer is taken off the queue before it is called. If it leads to another Wait,
            // that Wait reads the following answer rather than this one.
            auto a = std::move(answers.front());
            answers.pop_front();
            a(*session);
        }
    }

    // Set by the fixture's SetUp. Wait dereferences it, so it must be set before any run can stop.
    TEvalDebugSession* session = nullptr;
    bool shown = false;
    std::vector<std::string> errors;
    std::vector<TStopSeen> stops;
    std::vector<char> marks;
    std::deque<std::function<void(TEvalDebugSession&)>> answers;
};

class EvalDebugSessionTest : public ScriptTest
{
protected:
    // Hooks the session into the evaluator and gives the class loader a Dbg class. Its Inner
    // procedure returns 8: n := 4, then n * 2.
    void SetUp() override
    {
        ScriptTest::SetUp();
        view.session = &session;
        eval->Debugger = &session;
        loader = std::make_shared<TMemoryClassLoader>();
        EvalClassLoader() = loader;
        loader->AddClass("Dbg", "Object");
        loader->AddProcedure("Dbg", "Inner", "", "LOCAL n\nn := 4\nRETURN n * 2");
        // Native code that starts a run of its own, as an event would.
        RegisterSystemFunctions([](TEvalObjVMT& d) {
            // NATIVE runs its first argument as script text through the same evaluator in a new,
            // empty frame, and hands back that run's result. This starts a run of its own that has
            // no script caller.
            d.AddMethod("NATIVE", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
                TEvalSource source;
                source.Text = args.AsString(0);
                TEvalFrame frame;
                info.Evaluator->Execute(source, &frame, result);
            });
        });
    }
    void TearDown() override
    {
        // Some tests set EvalNoBreakPoll to true. It is a global, so it is set back here to keep
        // it from carrying into the next test.
        EvalNoBreakPoll = false;
        EvalClassLoader().reset();
        ScriptTest::TearDown();
    }
    // Runs text stepping from its first statement, as the command window's Step.
    std::string StepRun(const std::string& text)
    {
        // The step request is cleared on both the normal path and the throwing path, so a failing
        // run leaves no stepping for the next run.
        eval->StepRequest = true;
        std::string display;
        try {
            // The texts are written with \n and converted to CR LF line ends before they run.
            EvaluateText(*eval, platform::base::ToCrLf(text), nullptr, display);
        } catch (...) {
            eval->StepRequest = false;
            throw;
        }
        eval->StepRequest = false;
        return display;
    }
    void Answer(std::function<void(TEvalDebugSession&)> a) { view.answers.push_back(std::move(a)); }
    // Formats each recorded stop as "index:text", with the line index counted from 0. For example,
    // the first statement gives "0:a := 1".
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const auto& s : view.stops)
            out.push_back(std::to_string(s.line) + ":" + s.text);
        return out;
    }

    FakeView view;
    // Declared after view, so the view already exists when the session is constructed with its
    // address.
    TEvalDebugSession session{&view};
    std::shared_ptr<TMemoryClassLoader> loader;
};

const auto Step = [](TEvalDebugSession& s) { s.Step(); };
const auto StepIn = [](TEvalDebugSession& s) { s.StepIn(); };
const auto RunOn = [](TEvalDebugSession& s) { s.Run(); };

TEST_F(EvalDebugSessionTest, StepStopsBeforeEachStatementAndRunFinishes)
{
    Answer(Step);
    Answer(RunOn);
    EXPECT_EQ("3", StepRun("a := 1\nb := 2\nc := a + b"));
    EXPECT_EQ((std::vector<std::string>{"0:a := 1", "1:b := 2"}), Lines());
    // The current line is flagged in its margin while the stop waits, and
    // the flag is gone afterwards.
    EXPECT_EQ((std::vector<char>{TEvalDebugSession::CurrentMark, TEvalDebugSession::CurrentMark}), view.marks);
    // Once the stop ends, the margin goes back to a blank.
    EXPECT_EQ(' ', session.SourceLines()[1][0]);
    EXPECT_FALSE(view.shown);
    EXPECT_FALSE(session.Stopped());
}

TEST_F(EvalDebugSessionTest, StepAtTheLastStatementEndsTheRunAndHidesTheWindow)
{
    Answer(Step);
    Answer(Step);
    EXPECT_EQ("2", StepRun("a := 1\na + 1"));
    EXPECT_EQ(2u, view.stops.size());
    EXPECT_FALSE(view.shown);
}

TEST_F(EvalDebugSessionTest, StepEntersACalledScriptProcedureAndTheStackShowsTheChain)
{
    Answer(Step);
    Answer(Step);
    Answer(Step);
    Answer(RunOn);
    EXPECT_EQ("8", StepRun("o := NEW('Dbg')\ny := o.Inner()\nRETURN y"));
    EXPECT_EQ((std::vector<std::string>{"0:o := NEW('Dbg')", "1:y := o.Inner()", "0:LOCAL n", "1:n := 4"}),
              Lines());
    // The chain lists the stopped procedure's line first and then its caller's line. Inside Inner
    // this gives "0" (Inner) followed by "1" (the calling statement).
    EXPECT_EQ((std::vector<std::string>{"1"}), view.stops[1].stack);
    EXPECT_EQ((std::vector<std::string>{"0", "1"}), view.stops[2].stack);
}

TEST_F(EvalDebugSessionTest, OnlyStepInStopsInARunThatNativeCodeStartsAfresh)
{
    // Stepping asked by the debugger's request, which the first run takes,
    // so that the evaluator's own request does not step every run.
    auto run = [this] {
        session.SetStepMode(true);
        std::string display;
        EvaluateText(*eval, "y := NATIVE('5')\r\nRETURN y", nullptr, display);
        return display;
    };
    // Step at the NATIVE line passes over the run that NATIVE starts without stopping in it, and
    // stops next at "RETURN y".
    Answer(Step);
    Answer(RunOn);
    EXPECT_EQ("5", run());
    EXPECT_EQ((std::vector<std::string>{"0:y := NATIVE('5')", "1:RETURN y"}), Lines());

    view.stops.clear();
    // StepIn at the NATIVE line stops at the first line of the new run ("0:5"). Run ends that
    // run's stepping, yet the outer run still stops at "RETURN y", answered by the second Run.
    Answer(StepIn);
    Answer(RunOn);
    Answer(RunOn);
    EXPECT_EQ("5", run());
    EXPECT_EQ((std::vector<std::string>{"0:y := NATIVE('5')", "0:5", "1:RETURN y"}), Lines());
    // Every run takes the request when it starts.
    EXPECT_FALSE(session.GetStepMode());
}

TEST_F(EvalDebugSessionTest, WatchesSeeTheStoppedProcedureAndAFailingOneShowsItsMessage)
{
    Answer(Step);
    Answer(Step);
    Answer(Step);
    // This answer ends no wait, so the Step after it fires at the same stop, "n := 4". Adding ""
    // and modifying to "" leave the list unchanged: three watches remain, the second still "n +
    // 1".
    Answer([](TEvalDebugSession& s) {
        s.AddWatch("n");
        s.AddWatch("n * 10");
        s.AddWatch("nosuchname");
        s.AddWatch("");
        s.ModifyWatch(1, "n + 1");
        s.ModifyWatch(1, "");
    });
    Answer(Step);
    Answer(RunOn);
    EXPECT_EQ("8", StepRun("o := NEW('Dbg')\ny := o.Inner()\nRETURN y"));
    // Five stops: three Steps reach "n := 4", the watch answer adds none, and one more Step
    // reaches "RETURN n * 2".
    ASSERT_EQ(5u, view.stops.size());
    const auto& watches = session.Watches();
    ASSERT_EQ(3u, watches.size());
    EXPECT_EQ("n + 1", watches[1].Expression);
    // At the stop before "RETURN n * 2" the LOCAL n holds 4.
    const auto& seen = view.stops[4].watches;
    ASSERT_EQ(3u, seen.size());
    EXPECT_EQ("4", seen[0].Value);
    EXPECT_EQ(EvalTypeName(evNumber), seen[0].Type);
    EXPECT_EQ("5", seen[1].Value);
    // A failing watch has an empty type. Its value holds the error on one line, with the unknown
    // name in capitals.
    EXPECT_EQ("", seen[2].Type);
    EXPECT_NE(std::string::npos, seen[2].Value.find("Unknown variable"));
    EXPECT_NE(std::string::npos, seen[2].Value.find("NOSUCHNAME"));
    EXPECT_EQ(std::string::npos, seen[2].Value.find_first_of("\r\n"));
}

TEST_F(EvalDebugSessionTest, AFailingStatementStopsWithItsMessageAndTheRunEndsWithTheError)
{
    EvalNoBreakPoll = true;
    Answer(RunOn);
    try {
        // Dereferencing a new string gives a throwaway output that lives to the end of the call,
        // since the display is not needed here.
        EvaluateText(*eval, "a := 1\r\nb := a + 'x'\r\nRETURN a", nullptr, *std::make_unique<std::string>());
        ADD_FAILURE() << "no error";
    } catch (const platform::base::Exception& e) {
        // No step was asked for, so the only stop is the error stop at the failing line. The
        // window shows the exception's own message once, and the exception comes out marked as
        // reported and silent.
        ASSERT_EQ(1u, view.errors.size());
        EXPECT_EQ(e.Message(), view.errors[0]);
        EXPECT_TRUE(e.Reported()) << "the application's handler must not show it again";
        EXPECT_TRUE(platform::base::IsSilent(e));
    }
    EXPECT_EQ((std::vector<std::string>{"1:b := a + 'x'"}), Lines());
}

// An error inside a called procedure stops once, where it happened; the
// calling statements it then passes through do not stop and show it again.
TEST_F(EvalDebugSessionTest, AnErrorInACalledProcedureStopsOnceWhereItHappened)
{
    EvalNoBreakPoll = true;
    loader->AddProcedure("Dbg", "Bad", "", "LOCAL n\nn := 'x' * 2\nRETURN n");
    Answer(RunOn);
    try {
        EvaluateText(*eval, "o := NEW('Dbg')\r\nb := o.Bad() + 1\r\nRETURN b", nullptr,
                     *std::make_unique<std::string>());
        ADD_FAILURE() << "no error";
    } catch (const platform::base::Exception& e) {
        EXPECT_TRUE(e.Reported());
    }
    EXPECT_EQ(1u, view.errors.size());
    EXPECT_EQ((std::vector<std::string>{"1:n := 'x' * 2"}), Lines());
}

// Without a debugger to stop in, the error is the handler's to show.
TEST_F(EvalDebugSessionTest, AnErrorNobodyShowedIsLeftForTheHandler)
{
    EvalNoBreakPoll = true;
    // With no debugger hook, the exception comes out neither reported nor silent.
    eval->Debugger = nullptr;
    try {
        EvaluateText(*eval, "b := 1 + 'x'", nullptr, *std::make_unique<std::string>());
        ADD_FAILURE() << "no error";
    } catch (const platform::base::Exception& e) {
        EXPECT_FALSE(e.Reported());
        EXPECT_FALSE(platform::base::IsSilent(e));
    }
}

// A stop deep in a chain of calls: the watches see the stopped run's LOCAL
// and the nearest caller's PRIVATE; a run that native code starts during the
// stop, with no caller, sees none of them.
TEST_F(EvalDebugSessionTest, WatchesDeepInACallChainSeeTheNearestPrivate)
{
    EvalNoBreakPoll = true;
    loader->AddProcedure("Dbg", "Down", "n, at",
                         "IF n = at\nPRIVATE X := 1000 + n\nENDIF\nIF n > 0\nRETURN Down(n - 1, at)\nENDIF\n"
                         "LOCAL L := 'local'\nRETURN X + 'x'");
    for (int depth : {0, 3, 30})
        for (int at : {-1, depth / 2}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", shadow at " + std::to_string(at));
            view.stops.clear();
            // The session keeps its watches across the loop, so the previous round's watches are
            // deleted first. Run then ends the stop, and the error propagates out of EvaluateText.
            Answer([](TEvalDebugSession& s) {
                while (!s.Watches().empty())
                    s.DeleteWatch(0);
                s.AddWatch("X");
                s.AddWatch("L");
                s.AddWatch("NATIVE('X')");
                s.Run();
            });
            std::string display;
            EXPECT_ANY_THROW(EvaluateText(*eval,
                                          "PRIVATE X := 1\r\no := NEW('Dbg')\r\no.Down(" + std::to_string(depth) +
                                              ", " + std::to_string(at) + ")",
                                          nullptr, display));
            // The watches still hold the values computed at the stop after the run has ended.
            const auto& seen = session.Watches();
            ASSERT_EQ(3u, seen.size());
            // NATIVE's run has no caller, so it sees neither the LOCAL nor any PRIVATE X.
            EXPECT_EQ(at < 0 ? "1" : std::to_string(1000 + at), seen[0].Value);
            EXPECT_EQ("local", seen[1].Value);
            EXPECT_NE(std::string::npos, seen[2].Value.find("Unknown variable \"X\"")) << seen[2].Value;
            EXPECT_EQ((std::vector<std::string>{"7:RETURN X + 'x'"}), Lines());
            // after the run, no PRIVATE of it is left
            EvalNoBreakPoll = false;
            // Evaluating X after the run throws, so no PRIVATE X declared during it remains
            // visible.
            EXPECT_ANY_THROW(EvaluateText(*eval, "X", nullptr, display));
            EvalNoBreakPoll = true;
        }
}

TEST_F(EvalDebugSessionTest, ARunStartedDuringAStopNeitherStopsNorEndsTheStop)
{
    // A run made during the stop with a step request finishes without stopping, computing 7 * 2 =
    // 14. The outer stop stays waiting and shown. This answer ends no wait, so the Step after it
    // fires at the same stop.
    Answer([this](TEvalDebugSession& s) {
        // A timer's script in the same evaluator, with stepping requested.
        s.SetStepMode(true);
        std::string display;
        EvaluateText(*eval, "q := 7\r\nq * 2", nullptr, display);
        EXPECT_EQ("14", display);
        EXPECT_TRUE(s.Waiting());
        EXPECT_TRUE(s.Stopped());
        EXPECT_FALSE(s.IsActive());
        EXPECT_TRUE(view.shown);
    });
    Answer(Step);
    Answer(RunOn);
    EXPECT_EQ("8", StepRun("a := 1\nb := 7\nRETURN a + b"));
    EXPECT_EQ((std::vector<std::string>{"0:a := 1", "1:b := 7"}), Lines());
    // The nested run took the step request, so nothing is left pending afterwards.
    EXPECT_FALSE(session.GetStepMode());
}

TEST_F(EvalDebugSessionTest, FindComparesTrimmedTextWithoutCase)
{
    Answer([](TEvalDebugSession& s) {
        EXPECT_EQ(1, s.FindLine("  B := 2 ", 0));
        EXPECT_EQ(2, s.FindLine("b :=", 2));
        EXPECT_EQ(-1, s.FindLine("b :=", 3));
        s.Run();
    });
    StepRun("a := 1\nb := 2\nb := 3");
}

TEST(EvalHistoryTest, BrowsingRules)
{
    platform::base::TStringList history;
    TEvalHistoryBrowser b(history);
    b.Activate();
    EXPECT_FALSE(b.PrevEnabled());
    EXPECT_FALSE(b.NextEnabled());

    b.Add("one");
    b.Add("one");
    // Adding the same text as the newest entry is skipped, so two adds of "one" keep one entry.
    EXPECT_EQ(1, history.Count());
    EXPECT_TRUE(b.PrevEnabled());
    EXPECT_FALSE(b.NextEnabled());
    EXPECT_EQ("one", b.Prev());
    EXPECT_FALSE(b.PrevEnabled());

    // A repeat that is not the newest entry is stored again, giving one, two, three, two. Add also
    // resets browsing, so the first Prev below returns the newest "two".
    b.Add("two");
    b.Add("three");
    b.Add("two");
    EXPECT_EQ(4, history.Count());
    struct Case
    {
        char command;
        const char* text;
        bool prev;
        bool next;
    };
    // Each case runs a command and gives the expected text and enabled states. Prev walks from the
    // newest entry (index 3) down to "one" (index 0), and Next walks back up to index 3, where
    // Next turns off.
    const Case walk[] = {
        {'P', "two", true, false},   {'P', "three", true, true}, {'P', "two", true, true},
        {'P', "one", false, true},   {'N', "two", true, true},   {'N', "three", true, true},
        {'N', "two", true, false},
    };
    for (const Case& c : walk) {
        SCOPED_TRACE(std::string(1, c.command) + c.text);
        EXPECT_EQ(c.text, c.command == 'P' ? b.Prev() : b.Next());
        EXPECT_EQ(c.prev, b.PrevEnabled());
        EXPECT_EQ(c.next, b.NextEnabled());
    }
    // Disabled commands change nothing.
    EXPECT_EQ("", b.Next());
    EXPECT_EQ(3, b.Index());
    // Activate resets the position to -1, before the newest entry: Prev is on again and Next is
    // off.
    b.Activate();
    EXPECT_EQ(-1, b.Index());
    EXPECT_TRUE(b.PrevEnabled());
    EXPECT_FALSE(b.NextEnabled());
}

} // namespace
} // namespace orv::script::test
