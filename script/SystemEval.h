#pragma once

#include "script/EvalCache.h"
#include "script/EvalDebugger.h"
#include "script/StackFloor.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::script {

class TSystemEval;

// The call context a run receives.
struct TEvalFrame
{
    TCustomEvalObject* Obj = nullptr;
    TNativeObject* Instance = nullptr;
    TEvalObjVMT* Vmt = nullptr;
    TEvalState* ParentState = nullptr;
    TPrivateVariables* Privates = nullptr;
    TPrivateVariables* Locals = nullptr;
};

// The debugger in force for evaluators made from now on.
extern TEvalDebugger* EvalDebuggerHook;
// Host switch: no keyboard poll, and failing statements stop in the debugger.
extern bool EvalNoBreakPoll;
// The debugger's stops at an error now showing: what runs there may go past
// the bounds that stopped the failing run, by a stop's room.
[[gnu::visibility("hidden")]] extern int EvalStopsShowing;
// The keyboard poll of the host: sets step and returns true for a break
// request. None in headless use.
using TEvalPollKeys = bool (*)(TEvalState& state);
extern TEvalPollKeys EvalPollKeys;

// The descriptor "SystemEval": the evaluator's variables are its dynamic members.
class TSystemEvalVMT : public TEvalObjVMT
{
public:
    explicit TSystemEvalVMT(const std::string& name = "SystemEval");
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
    TEvalMember* AddIndexedMember(const std::string& name, int index) override;
    int IndexOfMember(TNativeObject* instance, const std::string& name) override;
    int MemberCount(TNativeObject* instance) override;
    bool MembersFollowBindings() const override { return true; }
    void SetMemberValue(TNativeObject* instance, int index, TEvalValue& value) override;
    void GetMemberValue(TNativeObject* instance, int index, TEvalValue& result) override;
};

// Adds native functions to "SystemEval" and every descriptor of its class,
// now and for descriptors made later (the SYSTEM library registers here).
void RegisterSystemFunctions(std::function<void(TEvalObjVMT&)> installer);
// Forgets the installers (engine shutdown).
void ResetSystemFunctions();
TEvalObjVMT* SystemEvalVMT();

// The object in whose name script text runs.
class TSystemEval : public TCustomEvalObject
{
    ORV_CLASS(TSystemEval, TCustomEvalObject)

public:
    explicit TSystemEval(TEvalObjVMT* vmt = nullptr, TSystemEval* parent = nullptr);
    ~TSystemEval() override;
    // A child evaluator, freed with this one.
    TSystemEval* AddChild(TEvalObjVMT* vmt = nullptr);

    TObjectVariables Variables;
    TSystemEval* ParentEval = nullptr;
    std::vector<std::unique_ptr<TSystemEval>> Children;
    bool ErrorPositioned = false;
    bool StepRequest = false;
    TEvalDebugger* Debugger = nullptr;

    TEvalVariable* FindProperty(const std::string& name) override { return Variables.Find(name); }
    void DeclareObject(const std::string& name, TNativeObject* obj);
    TEvalVariable* FindVariable(const std::string& name, TEvalState* state, TCustomEvalObject* obj);
    TNativeObject* GetObjectVariable(const std::string& name, TEvalState* state, TCustomEvalObject* obj,
                                     const TEvalNativeClass* expectedClass = nullptr);

    // Running script text.
    void Execute(TEvalSource& source, TEvalFrame* frame, TEvalValue& result);
    // Runs the text of a state set up for it; framed: a call's run, which
    // hands a step request back to its caller.
    void Run(TEvalState& s, bool framed, TEvalValue& result);
    // A call's run, made without a debugger, whose text has a ready plan
    // (ReadyPlan): the plan without the rest of Run; and the same for a plan
    // that is one RETURN line, which runs that line alone.
    void RunPlanned(TEvalState& s, TEvalPlan& plan, TEvalValue& result);
    void RunReturn(TEvalState& s, const TEvalSourceCache::TLine& line, TEvalValue& result);
    // Runs text; V receives the result as a variant, or Null when Discard.
    void Evaluate(const std::string& text, TCustomEvalObject* context, TEvalState* parentState, bool discard,
                  TVariant& v);
    void EvaluateValue(const std::string& text, TCustomEvalObject* context, TEvalState* parentState,
                       TEvalValue& result);
    void ExecuteText(const std::string& text, TCustomEvalObject* context, TEvalState* parentState,
                     TEvalValue& result);
    void EvalBlock(const TEvalValue& block, TEvalFuncArgs* args, TCustomEvalObject* obj, TNativeObject* instance,
                   TEvalObjVMT* vmt, TEvalState* parentState, TEvalValue& result, int argOffset = 0);
    void EvalBlockArgs(TEvalFuncArgs& args, TCustomEvalObject* context, TEvalState* parentState,
                       TEvalValue& result);

    // Calls.
    void CallMember(TEvalValue& result, std::shared_ptr<TEvalMember> member, TEvalFuncArgs& args,
                    TCustomEvalObject* obj, TNativeObject* instance, TEvalObjVMT* vmt, TEvalState* state);
    void CallScript(const TEvalMember& member, TEvalFuncArgs* args, TCustomEvalObject* obj, TEvalState* state,
                    TEvalValue& result);
    static int BindParameters(const std::string& text, TPrivateVariables*& privates,
                              std::unique_ptr<TPrivateVariables>& ownPrivates, TPrivateVariables*& locals,
                              std::unique_ptr<TPrivateVariables>& ownLocals, TEvalFuncArgs* args, int argOffset);

    virtual void CallIndexedMember(int index, TEvalFuncArgs& args, TCustomEvalObject* obj, TEvalState* state,
                                   TEvalValue& result)
    {
    }
    virtual void TopLevelDone() {}

    // Expression parser (one pass over the tokens, no tree).
    void EvalExpression(TEvalState& s, TEvalValue& result, bool skip);

private:
    friend class TStatementRunner;
    void ParseExpression(TEvalState& s, int minLevel, TEvalValue& left, bool skip);
    void ParsePrimary(TEvalState& s, TEvalValue& value, bool skip);
    void ParsePostfix(TEvalState& s, TEvalValue& value, bool skip);
    bool NextListItem(TEvalState& s, char closer, bool& first);
    std::unique_ptr<TEvalFuncArgs> ParseArguments(TEvalState& s, bool skip);
    void ParseCodeBlock(TEvalState& s, TEvalValue& value);
    void ParseArrayLiteral(TEvalState& s, TEvalValue& value, bool skip);
    void ParseReference(TEvalState& s, TEvalValue& value, bool skip);
    void ParseIndex(TEvalState& s, TEvalValue& value, bool skip);
    void ParseMember(TEvalState& s, TEvalValue& value, bool skip);
    void ParseArrow(TEvalState& s, TEvalValue& value, bool skip);
    void ReadName(TEvalState& s, TEvalValue& value);
    void AssignName(TEvalState& s, TEvalValue& value, bool skip);
    void CallFunction(TEvalState& s, TEvalValue& value, bool skip);
    bool CallObjectMethod(TEvalState& s, TCustomEvalObject* obj, TNativeObject* instance, TEvalObjVMT* vmt,
                          const std::string& name, TEvalValue& result, bool bareName);
    void CallLabelled(TEvalState& s, const std::string& name, bool bareName, const std::function<void()>& call);
    // The IF keyword inside an expression: inline IF or IF statement.
    void ParseIf(TEvalState& s, TEvalValue& value, bool skip, bool& statementForm);
    void RunStatement(TEvalState& s, TEvalValue& result);
    // The condition of a loop: true when the body runs this turn.
    bool LoopCondition(TEvalState& s, TEvalStructRec* rec);
    bool RunLoopLine(TEvalState& s, const TEvalSourceCache::TLine& line, TEvalValue& result);
    // A PUBLIC, PRIVATE or LOCAL line of one name read before, from what
    // reading it left; the reader ends before the line end.
    void RunDeclaration(TEvalState& s, const TEvalSourceCache::TLine& line);
    // The source's plan from its start, right after the run found the cache
    // as the executor takes it: false, with the state where the executor
    // reads on, when a step must be read instead.
    bool RunPlan(TEvalState& s, TEvalSourceCache& cache, TEvalPlan& plan, TEvalValue& result);
    // RunPlan's steps, written into RunPlanned too.
    [[gnu::always_inline]] inline bool RunSteps(TEvalState& s, TEvalSourceCache& cache, TEvalPlan& plan,
                                                TEvalValue& result);
    // The executor reading on line by line from where the run stands.
    void ReadLines(TEvalState& s, TEvalValue& result);
    void RunLoopTurns(TEvalState& s, const TEvalSourceCache::TLine& head, TEvalValue& result);

public:
    [[noreturn]] void Fail(TEvalState& s, const std::string& message);
    // Labels an error from inside a call made from the text with the
    // callee's name: its line there, or the caller's position.
    void LabelCallError(TEvalState& s, const std::string& name, bool bareName, platform::base::Exception& e);
    // Every half second a run asks the host whether to break. The time is
    // now's unless the statement called out: then the clock says it.
    void PollDue(TEvalState& s, std::chrono::steady_clock::time_point now)
    {
        if (calledOut) [[unlikely]] {
            calledOut = false;
            now = std::chrono::steady_clock::now();
            // a clock not started yet starts here
            if (s.PollClock == std::chrono::steady_clock::time_point{}) {
                s.PollClock = now;
                return;
            }
        }
        if (now - s.PollClock > std::chrono::milliseconds(500)) [[unlikely]]
            PollBreak(s);
    }
    // The poll itself: the next half second runs from the next statement's
    // start, which is now. (A clock left unset until a statement's end would
    // lose that statement's time: the poll after it would come a statement
    // late.) A called run polls on a copy of its caller's clock, so the
    // callers' clocks start again too: else each would poll once more at
    // its own statement's end, and every call after it at its first.
    [[gnu::noinline, gnu::cold]] void PollBreak(TEvalState& s);
    // After a statement run from the cache, every StatementsPerClock-th of
    // the thread's and every one that called out: the poll when it is due
    // (EvalPlan.cpp).
    [[gnu::noinline]] void PollAfterStatements(TEvalState& s);
    bool IsStatementIf = false;

private:
    const char* m_stackFloor = nullptr;
    int m_depth = 0;
    // The labels of the error passing out of nested calls: the innermost
    // ones kept with the error, the outermost ones above, and how many
    // between them were left out; the message as last labelled tells
    // whether the next label belongs to the same error.
    struct TLabelChain
    {
        std::string message;
        std::string inner;
        int innerLabels = 0;
        std::vector<std::string> outer;  // outermost first
        int omitted = 0;
    } m_labels;
    // The last IF statement read, for the executor's line cache.
    TEvalStructRec* m_ifRec = nullptr;
    TEvalExpr* m_ifCond = nullptr;
    const TEvalSource* m_ifSource = nullptr;
    bool m_ifCacheable = false;
    friend struct TDepthGuard;
    template <class Body> friend void GuardCall(TSystemEval& e, TEvalState& s, TEvalValue& result, Body&& body);
};

// Guards the native stack against runaway nesting of expressions and calls.
struct TDepthGuard
{
    TDepthGuard(TSystemEval& eval, TEvalState& s) : e(eval), st(s)
    {
        char here;
        if (e.m_depth++ == 0)
            e.m_stackFloor = StackFloor();
        if ((&here < e.m_stackFloor && (!EvalStopsShowing || &here < StopStackFloor())) ||
            ++st.Nesting > MaxExpressionNesting) [[unlikely]]
            Refuse();
    }
    ~TDepthGuard()
    {
        --e.m_depth;
        --st.Nesting;
    }
    [[noreturn]] void Refuse()
    {
        --e.m_depth;
        if (st.Nesting > 0)
            --st.Nesting;
        e.Fail(st, msg::TooDeep);
    }
    TSystemEval& e;
    TEvalState& st;
};

// Runs text for the command window: the display text of its result.
void EvaluateText(TSystemEval& eval, const std::string& text, TNativeObject* selfObj, std::string& display);

} // namespace orv::script
