// A text whose lines are learnt runs as a list of steps: each step does to
// the run exactly what the executor does with that line, without finding
// the line again, so a procedure called many times goes straight from one
// line to the next. Where a line is not learnt (or is a loop, a declaration
// or anything else the steps do not take), its step hands the run over to
// the executor at that line with the state the executor would have there.
#include "script/SystemEval.h"

#include "script/EvalCache.h"
#include "script/EvalExecutorHelpers.h"

#include <unordered_map>

namespace orv::script {

namespace {

// Keywords whose lines are always read: they never become learnt lines.
bool AlwaysRead(uint8_t kw)
{
    switch (kw) {
    case kwPublic: case kwPrivate: case kwLocal: case kwExit: case kwInherited: case kwNil:
    case kwDo: case kwWhile: case kwFor: case kwEndDo: case kwEndFor:
        return true;
    default: return false;
    }
}

class TPlanner
{
public:
    TPlanner(TEvalState& s, TEvalSourceCache& cache, TEvalPlan& plan) : m_s(s), m_cache(cache), m_plan(plan) {}

    // False when no plan can be made (the text is too long for one).
    bool Build()
    {
        Get(0, nullptr);
        while (!m_todo.empty()) {
            int k = m_todo.back();
            m_todo.pop_back();
            Fill(k);
            if (m_plan.Steps.size() > MaxSteps || m_conflict)
                return false;
        }
        // Empty lines only move the reader on, and every step (a hand-over
        // too) sets where the reader stands itself: links go past them.
        for (TPlanStep& st : m_plan.Steps) {
            st.Next = PastEmpty(st.Next);
            st.Else = PastEmpty(st.Else);
        }
        // An expression line replaces the run's result before anything
        // else runs (an error clears it too).
        for (TPlanStep& st : m_plan.Steps)
            if (st.Kind == TPlanStep::psExpr && st.Next >= 0) {
                uint8_t next = m_plan.Steps[size_t(st.Next)].Kind;
                st.Replaced = next == TPlanStep::psExpr || next == TPlanStep::psReturn;
            }
        // Lines that run no code beyond their own nodes change nothing the
        // run would look at before its next step.
        for (TPlanStep& st : m_plan.Steps)
            switch (st.Kind) {
            case TPlanStep::psEmpty: case TPlanStep::psClose: st.CallsOut = false; break;
            case TPlanStep::psExpr: st.CallsOut = ExprCallsOut(*st.Line->Expr); break;
            case TPlanStep::psIf: st.CallsOut = ExprCallsOut(*st.Line->Part[0]); break;
            default: break;
            }
        return true;
    }

private:
    static constexpr size_t MaxSteps = 20000;
    static constexpr uint32_t DeclarationRuns = 4;

    int Get(int p, TEvalStructRec* cur)
    {
        if (auto it = m_at.find(p); it != m_at.end()) {
            if (m_plan.Steps[size_t(it->second)].Cur != cur)
                m_conflict = true;
            return it->second;
        }
        int k = int(m_plan.Steps.size());
        TPlanStep& st = m_plan.Steps.emplace_back();
        st.Start = p;
        st.Cur = cur;
        m_at.emplace(p, k);
        m_todo.push_back(k);
        return k;
    }

    // The step at index k, from the line the executor would meet there.
    void Fill(int k)
    {
        const int p = m_plan.Steps[size_t(k)].Start;
        TEvalStructRec* cur = m_plan.Steps[size_t(k)].Cur;
        const char* text = m_s.Text;
        auto next = [&](int pos, TEvalStructRec* in) {
            // only forward: a jump back is a loop, which the executor runs
            if (pos <= p)
                return Read(k, false);
            int n = Get(pos, in);
            m_plan.Steps[size_t(k)].Next = n;
        };
        const TLine* l = size_t(p) < m_cache.LineAt.size() ? m_cache.LineAt[size_t(p)] : nullptr;
        if (l) {
            TPlanStep& st = m_plan.Steps[size_t(k)];
            st.Line = l;
            switch (l->Kind) {
            case TEvalSourceCache::lnEmpty:
                st.Kind = TPlanStep::psEmpty;
                return next(l->NextCur, cur);
            case TEvalSourceCache::lnExpr:
                st.Kind = TPlanStep::psExpr;
                if (!l->EndsText)
                    next(l->NextCur, cur);
                return;
            case TEvalSourceCache::lnDeclare:
                st.Kind = TPlanStep::psDeclare;
                if (!l->EndsText)
                    next(l->NextCur, cur);
                return;
            case TEvalSourceCache::lnIf: {
                TEvalStructRec* rec = l->Rec;
                const TEvalExpr& cond = *l->Part[0];
                if (!Complete(rec) || !cond.EndsLine())
                    return Read(k, true);
                if (rec->Parent != cur)
                    return Read(k, false);
                int yes = cond.EndCur + (text[cond.EndCur] == '\n' ? 1 : 0);
                int no = rec->Slot[0].Pos + (text[rec->Slot[0].Pos] == '\n' ? 1 : 0);
                if (yes <= p || no <= p)
                    return Read(k, false);
                st.Kind = TPlanStep::psIf;
                st.Rec = rec;
                st.YesCur = yes;
                st.NoCur = no;
                int a = Get(yes, rec);
                int b = Get(no, (rec->Flags & TEvalStructRec::fHasElse) ? rec : rec->Parent);
                m_plan.Steps[size_t(k)].Next = a;
                m_plan.Steps[size_t(k)].Else = b;
                return;
            }
            case TEvalSourceCache::lnReturn:
                for (TEvalStructRec* r = cur; r; r = r->Parent)
                    if (!Complete(r))
                        return Read(k, true);
                st.Kind = TPlanStep::psReturn;
                return;
            default: return Read(k, false);  // loops
            }
        }
        int q = p;
        SkipBlanks(text, q);
        if (!text[q]) {
            m_plan.Steps[size_t(k)].Kind = TPlanStep::psEnd;
            return;
        }
        // A line not learnt: ELSE and ENDIF are read every time, but what
        // reading them does is known.
        TEvalState r;
        r.Source = m_s.Source;
        r.Text = text;
        r.Cur = p;
        try {
            SkipBlanks(text, r.Cur);
            NextToken(r);
            uint8_t kw = r.Tok.Kind == tkKeyword ? r.Tok.Keyword : 0;
            if (kw == kwEnd && cur && cur->Kind == skIf)
                kw = kwEndIf;
            if ((kw != kwElse && kw != kwEndIf) || !cur || cur->Kind != skIf || !Complete(cur)) {
                // a declaration of one name is learnt once carried out: one
                // the first runs did not learn is read from then on
                bool declaration = kw == kwPublic || kw == kwPrivate || kw == kwLocal;
                return Read(k, !AlwaysRead(kw) || (declaration && m_cache.Runs < DeclarationRuns));
            }
            if (kw == kwElse) {
                if (!(cur->Flags & TEvalStructRec::fHasElse) || cur->Slot[0].Pos != r.Cur)
                    return Read(k, false);
                const TEvalSavedPos& to = cur->Slot[1];
                r.TokenPos = to.Pos;
                r.Line = to.Line;
                r.Col = to.Col;
                r.Cur = to.Pos;
            } else {
                if (cur->Slot[1].Pos != r.Cur)
                    return Read(k, false);
                AdvancePosition(r, r.Cur);
            }
            NextToken(r);
        } catch (platform::base::Exception&) {
            return Read(k, false);
        }
        bool endsText = r.Tok.Kind == tkNone && !text[r.Cur];
        if (!endsText && !(r.Tok.Kind == tkDelim && r.Tok.Text == "\r"))
            return Read(k, false);
        TPlanStep& st = m_plan.Steps[size_t(k)];
        st.Kind = TPlanStep::psClose;
        st.Rec = cur;
        st.TokPos = r.TokenPos;
        st.TokLine = r.Line;
        st.TokCol = r.Col;
        st.TokEnd = r.Cur;
        st.EndsText = endsText;
        if (!endsText) {
            st.NextCur = r.Cur + (text[r.Cur] == '\n' ? 1 : 0);
            next(st.NextCur, cur->Parent);
        }
    }

    int PastEmpty(int k) const
    {
        while (k >= 0 && m_plan.Steps[size_t(k)].Kind == TPlanStep::psEmpty)
            k = m_plan.Steps[size_t(k)].Next;
        return k;
    }

    // The executor reads this line; notLearnt: it may be learnt later.
    void Read(int k, bool notLearnt)
    {
        m_plan.Steps[size_t(k)].Kind = TPlanStep::psRead;
        m_plan.Steps[size_t(k)].Next = -1;
        if (notLearnt)
            m_plan.Partial = true;
    }

    TEvalState& m_s;
    TEvalSourceCache& m_cache;
    TEvalPlan& m_plan;
    std::unordered_map<int, int> m_at;
    std::vector<int> m_todo;
    bool m_conflict = false;
};

inline void JumpTo(TEvalState& s, const TEvalSavedPos& p)
{
    s.TokenPos = p.Pos;
    s.Line = p.Line;
    s.Col = p.Col;
    s.Cur = p.Pos;
}

// The reader at a learnt line's first token (AtLine without its clock: a
// plan's run polls once, when it starts).
inline void At(TEvalState& s, const TLine& l)
{
    s.TokenPos = l.TokenPos;
    s.Line = l.Line;
    s.Col = l.Col;
}

// A RETURN line the plan takes: it ends the run. The run's structure flags
// that the executor would set here are read by nothing after it.
inline void ReturnLine(TSystemEval& e, TEvalState& s, const TLine& l, TEvalValue& result)
{
    At(s, l);
    s.Stop = true;
    // What RunExpr does for a plan's line, without the call: the result
    // emptied, then the tree (its nodes place their own errors).
    TEvalExpr& x = *l.Part[0];
    ResetValue(result);
    x.Root->Eval(e, s, result);
    LeavePosition(s, x);
    PollAfterStatement(e, s);
}

} // namespace

void TSystemEval::PollAfterStatements(TEvalState& s)
{
    calledOut = false;
    auto now = std::chrono::steady_clock::now();
    // a clock not started yet starts here
    if (s.PollClock == std::chrono::steady_clock::time_point{}) {
        s.PollClock = now;
        return;
    }
    PollDue(s, now);
}

void TSystemEval::PollBreak(TEvalState& s)
{
    const auto now = std::chrono::steady_clock::now();
    for (TEvalState* run = &s; run; run = run->Parent)
        run->PollClock = now;
    if (!EvalNoBreakPoll && EvalPollKeys && EvalPollKeys(s))
        Fail(s, msg::Terminated);
}

void TSystemEval::RunReturn(TEvalState& s, const TLine& line, TEvalValue& result)
{
    GuardCall(*this, s, result, [&] { ReturnLine(*this, s, line, result); });
}

void TSystemEval::RunPlanned(TEvalState& s, TEvalPlan& plan, TEvalValue& result)
{
    GuardCall(*this, s, result, [&] {
        if (!RunSteps(s, *s.Source->Cache, plan, result))
            ReadLines(s, result);
    });
}

TEvalPlan* MakePlan(TEvalState& s, TEvalSourceCache& cache)
{
    if (cache.PlanState == TEvalSourceCache::plNever)
        return nullptr;
    uint32_t n = ++cache.Runs;
    // A partial plan is made again on the runs numbered by powers of two:
    // lines learnt since may complete it.
    if (n & (n - 1))
        return cache.Plan.get();
    auto plan = std::make_unique<TEvalPlan>();
    if (!TPlanner(s, cache, *plan).Build()) {
        // the plan made before stays: a run may be going through it
        cache.PlanState = TEvalSourceCache::plNever;
        return nullptr;
    }
    if (!plan->Partial)
        cache.PlanState = TEvalSourceCache::plReady;
    // a run of the same text may still be going through the old one
    plan->Older = std::move(cache.Plan);
    cache.Plan = std::move(plan);
    return cache.Plan.get();
}

bool TSystemEval::RunPlan(TEvalState& s, TEvalSourceCache& cache, TEvalPlan& plan, TEvalValue& result)
{
    // The poll clock runs from the first statement's start, as the
    // executor starts it (a called run has its caller's).
    if (s.PollClock == std::chrono::steady_clock::time_point{})
        s.PollClock = std::chrono::steady_clock::now();
    return RunSteps(s, cache, plan, result);
}

inline bool TSystemEval::RunSteps(TEvalState& s, TEvalSourceCache& cache, TEvalPlan& plan, TEvalValue& result)
{
    static const TEvalSettings& settings = EvalSettings();
    const TPlanStep* steps = plan.Steps.data();
    const TPlanStep* st = steps;
    // The run has just found the cache taken as the executor takes it. Past
    // a line that called out, or a poll, the executor reads the next line
    // when it would not take it from the cache.
    bool look = false;
    // After each line, as the executor polls; a poll may ask for steps.
    auto poll = [&] {
        if (ClockDue()) [[unlikely]] {
            PollAfterStatements(s);
            look = true;
        }
    };
    for (;;) {
        if (look && ((s.Step && Debugger) || EvalNoCompile || s.Source->Cache.get() != &cache ||
                     cache.DecimalSeparator != settings.DecimalSeparator)) [[unlikely]] {
            s.Cur = st->Start;
            s.CurStruct = st->Cur;
            return false;
        }
        look = st->CallsOut;
        const TLine* l = st->Line;
        switch (st->Kind) {
        case TPlanStep::psRead:
            s.Cur = st->Start;
            s.CurStruct = st->Cur;
            return false;
        case TPlanStep::psEmpty:
            At(s, *l);
            poll();
            s.Cur = l->NextCur;
            st = steps + st->Next;
            break;
        case TPlanStep::psExpr:
            At(s, *l);
            IsStatementIf = false;
            s.Unused = st->Replaced && l->Expr->Assigns;
            RunExpr(*this, s, *l->Expr, result, false, false);
            LeavePosition(s, *l->Expr);
            poll();
            if (l->EndsText)
                return true;
            s.Cur = l->NextCur;
            st = steps + st->Next;
            break;
        case TPlanStep::psIf: {
            At(s, *l);
            // its run flags stay as a new run has them: no step comes back
            // to the same IF, and the executor reads them as set so
            TEvalStructRec* rec = st->Rec;
            s.CurStruct = rec;
            int test = RunTest(*this, s, *l->Part[0]);
            LeavePosition(s, *l->Part[0]);
            if (test < 0)
                Fail(s, msg::LogicExpected);
            bool holds = test != 0;
            if (!holds) {
                JumpTo(s, rec->Slot[0]);
                if (!(rec->Flags & TEvalStructRec::fHasElse))
                    s.CurStruct = rec->Parent;
            }
            IsStatementIf = false;
            // the IF statement's value
            ResetValue(result);
            poll();
            // past the line end the reader stands on
            s.Cur = holds ? st->YesCur : st->NoCur;
            st = steps + (holds ? st->Next : st->Else);
            break;
        }
        case TPlanStep::psDeclare:
            At(s, *l);
            RunDeclaration(s, *l);
            poll();
            if (l->EndsText)
                return true;
            s.Cur = l->NextCur;
            st = steps + st->Next;
            break;
        case TPlanStep::psReturn: ReturnLine(*this, s, *l, result); return true;
        case TPlanStep::psClose:
            // read: the keyword, its structure closed, then the line end
            s.TokenPos = st->TokPos;
            s.Line = st->TokLine;
            s.Col = st->TokCol;
            s.CurStruct = st->Rec->Parent;
            poll();
            if (st->EndsText) {
                s.Cur = st->TokEnd;
                return true;
            }
            s.Cur = st->NextCur;
            st = steps + st->Next;
            break;
        default: return true;  // the text's end
        }
    }
}

} // namespace orv::script
