#pragma once

#include "script/EvalState.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orv::script {

class TSystemEval;
struct TNumTurn;
struct TEvalPlan;

// A compiled expression's node; the kinds are EvalCompile.cpp's own.
struct TEvalNode
{
    virtual ~TEvalNode() = default;
    virtual void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) = 0;
    // A plain number without making a value: constants, numeric variables
    // and arithmetic over them. False when the general path must run.
    virtual bool Number(TSystemEval&, TEvalState&, double&) { return false; }
    // A condition answered without making a value (a comparison of plain
    // numbers): 1 or 0; -2 when the general path must run.
    virtual int Test(TSystemEval&, TEvalState&) { return -2; }
    // A condition as a whole: 1 or 0 for a logical value, -1 for any other.
    virtual int Cond(TSystemEval& e, TEvalState& s)
    {
        if (int t = Test(e, s); t >= 0)
            return t;
        TEvalValue v;
        Eval(e, s, v);
        EvalDeref(v);
        return v.Type != evLogical ? -1 : v.Logical != 0;
    }
    // Nothing in it calls out or writes: evaluating it cannot free or
    // redeclare a variable.
    bool Pure = true;
};

// Where the token reader stood when a step could fail or call out.
struct TEvalPos
{
    int TokenPos = 0;
    int Line = 0;
    int Col = 0;
};

// A compiled expression; its nodes are EvalCompile.cpp's own.
struct TEvalExpr
{
    std::unique_ptr<TEvalNode> Root;
    // The first token, which keys the expression with its position.
    uint8_t FirstKind = 0;
    uint8_t FirstKeyword = 0;
    int FirstEnd = 0;
    // Where the token reader stands after the expression.
    TEvalToken EndTok;
    TEvalPos End;
    int EndCur = 0;
    // An assignment as a whole: its value may go unused (TEvalState::Unused).
    bool Assigns = false;

    TEvalExpr();
    ~TEvalExpr();
    // It ends at a line end, which the reader then stands on.
    bool EndsLine() const { return EndTok.Kind == tkDelim && EndTok.Text.size() == 1 && EndTok.Text[0] == '\r'; }
};

// One token as the tokenizer read it at a position: what NextToken leaves in
// the state, so a later read of the same position copies it.
struct TCachedToken
{
    uint8_t Kind = tkNone;
    uint8_t Keyword = 0;
    bool HasNumber = false;
    double Number = 0;
    int TokenPos = 0;
    int Line = 0;
    int Col = 0;
    int End = 0;
    std::string Text;
};

// What reading one source gave, by position. Made lazily by the runs that
// reach a position and thrown away with the source; a change of the decimal
// separator, which changes number tokens, empties it.
struct TEvalSourceCache
{
    char DecimalSeparator = '.';
    // Token index + 1 by position, one table per tokenizer mode.
    std::vector<int32_t> TokenAt[4];
    std::vector<TCachedToken> Tokens;
    // Compiled expressions by the position of their first token; the
    // refusal marker where the expression is left to the token reader.
    std::vector<TEvalExpr*> ExprAt;
    std::vector<std::unique_ptr<TEvalExpr>> Exprs;
    // Lines that are one compiled expression ending the line or the text,
    // by the position where the executor starts reading them.
    enum : uint8_t { lnExpr, lnLoopEnd, lnFor, lnWhile, lnIf, lnReturn, lnEmpty, lnDeclare };
    // A PUBLIC, PRIVATE or LOCAL line of one name (the line's Keyword):
    // the name, its value if any, where the name and the value start, and
    // where the reader stands after the line (EndCur past its end token).
    struct TDeclaration
    {
        std::string Name;
        TEvalExpr* Value = nullptr;
        TEvalPos NameAt;
        TEvalPos ValueAt;
        TEvalPos EndAt;
        int EndCur = 0;
    };
    struct TLine
    {
        uint8_t Kind = lnExpr;
        uint8_t Keyword = 0;
        bool EndsText = false;
        // loop heads: the lines of the body up to the loop end, once each
        // is a line the executor takes from the cache without a structure
        // of its own, so whole turns run without the executor
        enum : uint8_t { tuTries = 3, tuReady = 0xFE, tuNever = 0xFF };
        mutable uint8_t Turns = 0;
        int NextCur = 0;
        TEvalExpr* Expr = nullptr;
        // loop heads: the record and the parts (FOR: init, step, condition)
        TEvalStructRec* Rec = nullptr;
        TEvalExpr* Part[3] = {};
        // the statement's first token, where the reader stands for errors
        // that carry no position of their own
        int TokenPos = 0;
        int Line = 0;
        int Col = 0;
        mutable std::vector<const TLine*> Body;
        // and when every turn is arithmetic over number variables
        mutable TNumTurn* Num = nullptr;
        // else, when only the step and the condition are
        mutable TNumTurn* NumHead = nullptr;
        const TDeclaration* Decl = nullptr;
    };
    std::vector<TLine*> LineAt;
    std::vector<std::unique_ptr<TDeclaration>> Declarations;
    std::vector<std::unique_ptr<TNumTurn>> NumTurns;
    // A deque: a line runs from where it is stored while a recursive run of
    // the same source records more.
    std::deque<TLine> Lines;
    // The whole text as steps, once every line a run can take is learnt
    // (EvalPlan.cpp); tried again on the runs numbered by powers of two.
    enum : uint8_t { plNotYet, plReady, plNever };
    uint8_t PlanState = plNotYet;
    uint32_t Runs = 0;
    // The plans made before it hang on it (TEvalPlan::Older).
    std::unique_ptr<TEvalPlan> Plan;

    TEvalSourceCache();
    ~TEvalSourceCache();
};

// One line of a plan (EvalPlan.cpp).
struct TPlanStep
{
    enum : uint8_t { psRead, psEmpty, psExpr, psIf, psReturn, psClose, psEnd, psDeclare };
    uint8_t Kind = psRead;
    // where the executor begins the line, and the structure it is in there
    int Start = 0;
    TEvalStructRec* Cur = nullptr;
    const TEvalSourceCache::TLine* Line = nullptr;
    // psIf: the IF; psClose: the IF that ELSE or ENDIF leaves
    TEvalStructRec* Rec = nullptr;
    // the next step (psIf: when the condition holds), and psIf's other one
    int Next = -1;
    int Else = -1;
    // psExpr: the next step replaces the value this line gives
    bool Replaced = false;
    // The line may call out (a procedure, a method, a member): what it
    // calls may start the debugger's steps, replace the cache or change
    // the decimal separator, so the run looks again before the next step.
    bool CallsOut = true;
    // psClose: the line end the reader ends the line with, where it stands
    // after it, and where the next line starts
    int TokPos = 0;
    int TokLine = 0;
    int TokCol = 0;
    int TokEnd = 0;
    bool EndsText = false;
    int NextCur = 0;
    // psIf: where the next line starts when the condition holds, and when not
    int YesCur = 0;
    int NoCur = 0;
};

struct TEvalPlan
{
    std::vector<TPlanStep> Steps;
    // Some step hands over only because its line was not learnt yet.
    bool Partial = false;
    // The plan this one replaced, which runs still going may be stepping
    // through.
    std::unique_ptr<TEvalPlan> Older;
};

// Sets a parameter line keeps ready: enough for the nesting of a usual
// recursion, whose calls would otherwise make sets anew past the kept ones.
inline constexpr size_t MaxReadySets = 32;

// A parameter line as read once: the names in order, each bound as a
// PRIVATE (after PUBLIC) or a LOCAL, and where the body of a block starts.
struct TEvalParams
{
    std::string Text;
    std::vector<std::pair<std::string, bool>> Names;
    // A keyword other than PUBLIC or LOCAL: binding fails after the names
    // before it, as reading the line did.
    bool Fails = false;
    int BodyPos = 0;
    // Every name once and all of one kind: calls take sets made ready
    // with the names, and give them back emptied.
    bool Uniform = false;
    bool Private = false;
    uint64_t LayoutId = 0;
    // The ready sets, linked through NextReady: taking one and giving it
    // back is a pointer's move on every call.
    mutable TPrivateVariables* Ready = nullptr;
    mutable size_t ReadyCount = 0;

    TEvalParams() = default;
    TEvalParams(const TEvalParams&) = delete;
    TEvalParams& operator=(const TEvalParams&) = delete;
    ~TEvalParams();
    void KeepReady(std::unique_ptr<TPrivateVariables>& set) const
    {
        TPrivateVariables* p = set.release();
        p->NextReady = Ready;
        Ready = p;
        ++ReadyCount;
    }
};

std::shared_ptr<const TEvalParams> ReadParams(const std::string& text);

// Parameter lines are short: a call compares them inline.
inline bool SameText(const std::string& a, const std::string& b)
{
    size_t n = a.size();
    if (n != b.size())
        return false;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// A set made ready for a uniform parameter line: one it gave back, or a new
// one holding its names.
std::unique_ptr<TPrivateVariables> MakeParamSet(const TEvalParams& params);
inline std::unique_ptr<TPrivateVariables> TakeParamSet(const TEvalParams& params)
{
    TPrivateVariables* p = params.Ready;
    if (!p)
        return MakeParamSet(params);
    params.Ready = p->NextReady;
    --params.ReadyCount;
    p->NextReady = nullptr;
    return std::unique_ptr<TPrivateVariables>(p);
}
// Declares the parameters in the sets (made when first needed) with the
// arguments from argOffset on. With ready, a set the parameters need may
// come from the line's ready sets: the caller then gives it back through
// TQuietSets while the parameters still live.
void BindParams(const TEvalParams& params, TPrivateVariables*& privates,
                std::unique_ptr<TPrivateVariables>& ownPrivates, TPrivateVariables*& locals,
                std::unique_ptr<TPrivateVariables>& ownLocals, TEvalFuncArgs* args, int argOffset,
                bool ready = false);

// An empty, unannounced variable set for a frame, and its return when the
// frame ends (emptied without announcing: no other run could see it).
std::unique_ptr<TPrivateVariables> TakeFrameSet();
void ReturnFrameSet(std::unique_ptr<TPrivateVariables>& set);

// A plain variable for a frame, from those that ended frames gave back.
std::shared_ptr<TVariable> NewFrameVariable();

// A set made ready for the parameters back to their line, emptied, or to
// the frame pool when the run changed it or kept a variable of it.
void ReturnParamSet(const TEvalParams* params, std::unique_ptr<TPrivateVariables>& set);

// ReturnParamSet's usual case, where the run left only the parameters,
// each holding a plain value that nothing else refers to.
inline void GiveBackParamSet(const TEvalParams* params, std::unique_ptr<TPrivateVariables>& set)
{
    TPrivateVariables* p = set.get();
    if (p && params->LayoutId && p->LayoutId == params->LayoutId && p->Count() == p->LayoutCount &&
        params->ReadyCount < MaxReadySets) {
        // Emptied on the way: one not fit to keep sends the whole set back,
        // and the values emptied before it were seen by nothing else.
        const int n = p->LayoutCount;
        int i = 0;
        for (; i < n; ++i) {
            const auto& item = p->ItemPtr(i);
            auto* v = static_cast<TVariable*>(item.get());
            TEvalValue& c = v->Cell();
            if (item.use_count() != 1 || v->ReadOnly || c.Shared || !c.Text.empty())
                break;
            ResetValue(c);
        }
        if (i == n) {
            p->Unannounced = true;
            params->KeepReady(set);
            return;
        }
    }
    ReturnParamSet(params, set);
}

// Returns a call's parameter sets when the call ends.
struct TQuietSets
{
    std::unique_ptr<TPrivateVariables>& a;
    std::unique_ptr<TPrivateVariables>& b;
    const TEvalParams* params = nullptr;
    ~TQuietSets()
    {
        // mostly one of them was never made: no call for it
        if (a)
            ReturnParamSet(params, a);
        if (b)
            ReturnParamSet(params, b);
    }
};

// Evaluates the expression that starts at the state's token from its
// compiled form, compiling it on its first evaluation that is not skipped,
// and leaves the state after it as the token reader would. False when the
// expression is left to the token reader (not compiled yet in skip mode, or
// a form the compiler does not take, such as one with a syntax error).
bool RunCompiled(TSystemEval& eval, TEvalState& s, TEvalValue& result, bool skip);
// The compiled expression whose first token, read as the state's current
// token (kind, keyword, end), starts at pos; none when it is not compiled.
TEvalExpr* CompiledAt(TEvalSourceCache& cache, int pos, const TEvalToken& first, int firstEnd);
// Evaluates a compiled expression (not when skipped) and leaves the state
// after it, unless the caller reads on from elsewhere anyway.
void RunExpr(TSystemEval& eval, TEvalState& s, TEvalExpr& x, TEvalValue& result, bool skip, bool leave = true);

// The expression may run code beyond its own nodes (a call, a method, a
// member of an object); false only when it surely does not.
bool ExprCallsOut(const TEvalExpr& x);

// Evaluates a condition (the caller moves the reader past it): 1 or 0 for
// a logical value, -1 for any other.
int RunTest(TSystemEval& eval, TEvalState& s, TEvalExpr& x);

// Turns of a loop that only computes numbers (EvalCompile.cpp): the body
// lines' expressions, the step (none for WHILE) and the condition; none
// when they are not all of that form.
TNumTurn* MakeNumTurn(TEvalSourceCache& cache, const std::vector<TEvalExpr*>& body, TEvalExpr* step, TEvalExpr* cond);
// Runs up to most turns, each the body then the step, while the condition
// holds; 0 when a variable is not remembered or holds no number now. Gives
// the last body line's value and whether the condition held last.
int RunNumTurns(TNumTurn& t, const TEvalState& s, int most, double& last, bool& more);
// The step (none for WHILE) and the condition alone, for a loop whose body
// is not all numbers; none when they are not of that form.
TNumTurn* MakeNumHead(TEvalSourceCache& cache, TEvalExpr* step, TEvalExpr* cond);
// The step, then the condition, with the reader left after it as reading
// cond leaves it; false, with nothing done, when a variable is not
// remembered or holds no number now.
bool RunNumHead(TNumTurn& t, TEvalState& s, const TEvalExpr& cond, bool& more);

// The reader's position after an expression. Its token is not set: at the
// start of a line the executor never looks at the token before reading or
// setting it, so steps and loop turns that end at line ends leave it.
inline void LeavePosition(TEvalState& s, const TEvalExpr& x)
{
    s.TokenPos = x.End.TokenPos;
    s.Line = x.End.Line;
    s.Col = x.End.Col;
    s.Cur = x.EndCur;
}

// The plan of a source whose lines are all learnt; none while it cannot be
// made (yet).
TEvalPlan* MakePlan(TEvalState& s, TEvalSourceCache& cache);
inline TEvalPlan* PlanOf(TEvalState& s, TEvalSourceCache& cache)
{
    return cache.PlanState == TEvalSourceCache::plReady ? cache.Plan.get() : MakePlan(s, cache);
}

// A call out of the text (a native function, SQL, a script's procedure or
// method) may have taken long: the statement that made it reads the clock
// at its end, so a break is not held back by slow calls. Set when a call
// returns; cleared where a statement's end reads the clock.
[[gnu::visibility("hidden")]] extern bool calledOut;

// The clock is read every few lines: the poll is due only every half
// second.
inline std::chrono::steady_clock::time_point PollNow(TEvalState& s)
{
    auto now = (++s.PollCount & 31) == 0 || s.PollClock == std::chrono::steady_clock::time_point{}
                   ? std::chrono::steady_clock::now()
                   : s.PollClock;
    if (s.PollClock == std::chrono::steady_clock::time_point{})
        s.PollClock = now;
    return now;
}

// Kinds of structure records.
enum : uint8_t { skIf = 8, skWhile = 11, skFor = 12 };

// A jump to a position a structure saved.
[[gnu::always_inline]] inline void RestorePosition(TEvalState& s, int slot, const TEvalStructRec* r)
{
    const TEvalSavedPos& p = r->Slot[slot];
    s.TokenPos = p.Pos;
    s.Line = p.Line;
    s.Col = p.Col;
    s.Cur = p.Pos;
    // The statement that jumped is over, even when its line was the last one.
    s.Tok.Kind = tkDelim;
    s.Tok.Keyword = 0;
    if (s.Tok.Text.size() != 1 || s.Tok.Text[0] != '\r')
        s.Tok.Text.assign(1, '\r');
}

// The reader at a learnt line's first token, as the executor puts it when
// it takes the line from the cache; the clock as the line reads it.
inline std::chrono::steady_clock::time_point AtLine(TEvalState& s, const TEvalSourceCache::TLine& l)
{
    s.TokenPos = l.TokenPos;
    s.Line = l.Line;
    s.Col = l.Col;
    return PollNow(s);
}

// The line end token, as reading an empty line leaves the reader.
inline void SetLineEnd(TEvalToken& tok)
{
    tok.Kind = tkDelim;
    tok.Keyword = 0;
    tok.HasNumber = false;
    tok.Number = 0;
    if (tok.Text.size() != 1 || tok.Text[0] != '\r')
        tok.Text.assign(1, '\r');
}

// Leaves every expression to the token reader (tests compare both forms).
[[gnu::visibility("hidden")]] extern bool EvalNoCompile;

// The source's cache while it serves the run as it stands: the run reads
// the source's own text, and the cache was made for the decimal separator
// now set. None otherwise (SourceCache then makes one anew).
inline TEvalSourceCache* TakenCache(const TEvalState& s)
{
    static const TEvalSettings& settings = EvalSettings();
    const TEvalSource* source = s.Source;
    if (source && source->Cache && source->Cache->DecimalSeparator == settings.DecimalSeparator &&
        s.Text == source->Text.c_str()) [[likely]]
        return source->Cache.get();
    return nullptr;
}

// The plan of a run's text when it is ready and taken as Run would take it
// (a call without a debugger then runs it without the rest of Run); none
// otherwise.
inline TEvalPlan* ReadyPlan(const TEvalState& s)
{
    TEvalSourceCache* cache = TakenCache(s);
    if (!cache || cache->PlanState != TEvalSourceCache::plReady || EvalNoCompile)
        return nullptr;
    return cache->Plan.get();
}

// Makes the source's cache anew. A cache replaced while texts run is kept
// until no text runs, as their lines may still be running from it.
TEvalSourceCache* NewSourceCache(TEvalState& s);
void ReleaseRetiredCaches();

// The cache of a run's source, made on first use; none for text read
// without a source.
inline TEvalSourceCache* SourceCache(TEvalState& s)
{
    if (TEvalSourceCache* cache = TakenCache(s)) [[likely]]
        return cache;
    return NewSourceCache(s);
}

} // namespace orv::script
