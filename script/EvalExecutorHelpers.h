// Where the reader stands and which structure it is in, and how a run
// begins, is guarded and ends: shared by the statement executor
// (EvalExecutor.cpp), the loop lines it runs from the cache
// (EvalLoopLines.cpp) and the plans (EvalPlan.cpp).
#pragma once

#include "script/SystemEval.h"

#include "script/EvalCache.h"
#include "script/EvalRunLookup.h"

#include <new>
#include <stdexcept>

namespace orv::script {

inline bool IsDelim(const TEvalState& s, char c)
{
    return s.Tok.Kind == tkDelim && s.Tok.Text[0] == c;
}

inline bool AtEnd(const TEvalState& s)
{
    return s.Tok.Kind == tkNone && s.Text[s.Cur] == 0;
}

inline bool Complete(const TEvalStructRec* r)
{
    return (r->Flags & TEvalStructRec::fComplete) != 0;
}

inline void Close(TEvalState& s)
{
    s.CurStruct = s.CurStruct->Parent;
}

inline bool Logical(TEvalValue& v)
{
    EvalDeref(v);
    return v.Type == evLogical;
}

using TLine = TEvalSourceCache::TLine;

// Runs of any text now under way.
[[gnu::visibility("hidden")]] extern int runningTexts;

// Statements run from the cache on the thread, of any run: the clock is read
// after every StatementsPerClock-th, so that a poll due after a statement is
// seen within a few statements, also across the short runs of a recursion,
// and after every statement that called out (calledOut), which may have
// taken long itself.
[[gnu::visibility("hidden")]] extern unsigned statementsRun;
inline constexpr unsigned StatementsPerClock = 32;

// Whether a statement's end reads the clock.
[[gnu::always_inline]] inline bool ClockDue()
{
    return ((++statementsRun & (StatementsPerClock - 1)) == 0) | calledOut;
}

// A statement is over: the poll, when it is due (the reader stands after the
// statement, where a break places its error).
[[gnu::always_inline]] inline void PollAfterStatement(TSystemEval& e, TEvalState& s)
{
    if (ClockDue()) [[unlikely]]
        e.PollAfterStatements(s);
}

// A run begins: from now on the frame's sets are seen by it.
inline void BeginRun(TEvalState& s)
{
    if (s.Privates)
        s.Privates->Unannounced = false;
    if (s.Locals)
        s.Locals->Unannounced = false;
    ++runningTexts;
    EnterRun(s, s.Parent);
}

// However a run ends.
struct TRunFinish
{
    TSystemEval& e;
    TEvalState& s;
    bool framed;
    ~TRunFinish()
    {
        LeaveRun(s);
        // caches replaced while texts ran may go once none runs
        if (--runningTexts == 0)
            ReleaseRetiredCaches();
        if (framed && s.Parent && s.Step)
            s.Parent->Step = true;
        if (e.Debugger && e.Debugger->IsActive())
            e.Debugger->HideDebugger();
        if (!s.Parent)
            e.TopLevelDone();
    }
};

// An error leaves a run without a result, and stops in the debugger once,
// where it happened.
[[gnu::noinline]] inline void ErrorLeavesRun(TSystemEval& e, TEvalState& s, TEvalValue& result,
                                             platform::base::Exception& error)
{
    result = TEvalValue();
    if (EvalNoBreakPoll && e.Debugger && !error.Reported()) {
        struct TStop
        {
            TStop() { ++EvalStopsShowing; }
            ~TStop() { --EvalStopsShowing; }
        } stop;
        if (e.Debugger->DebugStatement(&e, &s, error.Message()))
            error.SetReported();
    }
}

[[noreturn, gnu::noinline]] inline void OutOfMemoryLeavesRun(TSystemEval& e, TEvalState& s, TEvalValue& result)
{
    result = TEvalValue();
    e.Fail(s, msg::OutOfMemory);
}

// A run's text, guarded as every run is: nested no deeper than the native
// stack holds nor than the runs' bound, and an error leaves the run without a result. The error
// stops in the debugger once, where it happened; the user has seen it then,
// so the calling levels and the application's handler do not show it
// again. Memory the machine cannot give is the script's error, like the
// sizes the engine refuses itself.
template <class Body> void GuardRun(TSystemEval& e, TEvalState& s, TEvalValue& result, Body&& body)
{
    try {
        if (s.Level >= MaxRunLevels + StopRunLevels * EvalStopsShowing) [[unlikely]]
            e.Fail(s, msg::TooDeep);
        TDepthGuard guard(e, s);
        body();
    } catch (platform::base::Exception& error) {
        ErrorLeavesRun(e, s, result, error);
        throw;
    } catch (const std::bad_alloc&) {
        OutOfMemoryLeavesRun(e, s, result);
    } catch (const std::length_error&) {
        OutOfMemoryLeavesRun(e, s, result);
    }
}

// The run of a call made straight from a compiled call (TCall::RunDirect:
// a caller, no debugger then, the run's state made just for it, its set of
// parameters already announced, no PRIVATE set yet): what BeginRun,
// TRunFinish, GuardRun and TDepthGuard do for such a run, within the same
// bounds and with the same errors, without what cannot apply.
template <class Body>
[[gnu::always_inline]] inline void GuardCall(TSystemEval& e, TEvalState& s, TEvalValue& result, Body&& body)
{
    // A caller that is the innermost run counts among the running texts
    // until this run is over: this one need not count itself.
    const bool counted = detail::innermostRun == s.Parent;
    if (!counted) [[unlikely]]
        ++runningTexts;
    EnterCalledRun(s);
    struct TLeave
    {
        TSystemEval& e;
        TEvalState& s;
        bool counted;
        ~TLeave()
        {
            LeaveRun(s);
            if (!counted && --runningTexts == 0) [[unlikely]]
                ReleaseRetiredCaches();
            if (s.Step)
                s.Parent->Step = true;
            if (e.Debugger && e.Debugger->IsActive())
                e.Debugger->HideDebugger();
        }
    } leave{e, s, counted};
    try {
        if (s.Level >= MaxRunLevels + StopRunLevels * EvalStopsShowing) [[unlikely]]
            e.Fail(s, msg::TooDeep);
        // the state is new: its nesting starts here, and ends with it
        char here;
        if (e.m_depth++ == 0) [[unlikely]]
            e.m_stackFloor = StackFloor();
        s.Nesting = 1;
        if (&here < e.m_stackFloor && (!EvalStopsShowing || &here < StopStackFloor())) [[unlikely]] {
            --e.m_depth;
            s.Nesting = 0;
            e.Fail(s, msg::TooDeep);
        }
        struct TDepth
        {
            int& depth;
            int& nesting;
            ~TDepth()
            {
                --depth;
                nesting = 0;
            }
        } depth{e.m_depth, s.Nesting};
        body();
    } catch (platform::base::Exception& error) {
        ErrorLeavesRun(e, s, result, error);
        throw;
    } catch (const std::bad_alloc&) {
        OutOfMemoryLeavesRun(e, s, result);
    } catch (const std::length_error&) {
        OutOfMemoryLeavesRun(e, s, result);
    }
}

// The line after this one is an expression line learnt before, which
// replaces the run's result whichever way the executor takes it.
inline bool ReplacesResult(const TEvalSourceCache& cache, const TLine& line)
{
    if (line.EndsText || size_t(line.NextCur) >= cache.LineAt.size())
        return false;
    const TLine* next = cache.LineAt[size_t(line.NextCur)];
    return next && next->Kind == TEvalSourceCache::lnExpr;
}

} // namespace orv::script
