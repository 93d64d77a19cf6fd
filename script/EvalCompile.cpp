// Expressions compiled once into trees. The compiler reads the tokens
// exactly as the token reader does and refuses any form it does not take
// (the reader then handles it, errors included), so a compiled tree does
// what reading its text did: the same values, side effects in the same
// order, the same errors at the same line and column.
#include "script/EvalCompileCalls.h"
#include "script/EvalCompileNames.h"
#include "script/EvalCompileNodes.h"
#include "script/EvalCompileOperators.h"
#include "script/EvalCompiler.h"
#include "script/EvalNumTurn.h"

#include <cmath>
#include <cstdlib>

namespace orv::script {

TEvalExpr::TEvalExpr() = default;
TEvalExpr::~TEvalExpr() = default;

TEvalSourceCache::TEvalSourceCache() = default;
TEvalSourceCache::~TEvalSourceCache() = default;

namespace {

// A single marker stored in ExprAt for positions the compiler refused, telling them apart from
// nullptr (not tried yet). It is only compared by address and never run.
TEvalExpr* Refused()
{
    static TEvalExpr marker;
    return &marker;
}

// Puts the reader where reading the expression would have left it: the token after it, and the
// position and cursor recorded when it was compiled.
void LeaveAfter(TEvalState& s, const TEvalExpr& x)
{
    s.Tok.Kind = x.EndTok.Kind;
    s.Tok.Keyword = x.EndTok.Keyword;
    s.Tok.HasNumber = x.EndTok.HasNumber;
    s.Tok.Number = x.EndTok.Number;
    SetTokenText(s.Tok.Text, x.EndTok.Text);
    MoveTo(s, x.End);
    s.Cur = x.EndCur;
}

// Returns nullptr when the compiler refuses the text. A tree it takes is owned by the source
// cache.
TEvalExpr* Compile(TSystemEval& e, TEvalState& s)
{
    // The compiler reads ahead on the state's token fields; they are put
    // back whatever it decides.
    TEvalToken tok = s.Tok;
    TPos pos = PosOf(s);
    int cur = s.Cur;
    auto x = std::make_unique<TEvalExpr>();
    x->FirstKind = s.Tok.Kind;
    x->FirstKeyword = s.Tok.Keyword;
    x->FirstEnd = s.Cur;
    try {
        TCompiler c(e, s);
        x->Root = c.Expression();
        x->Assigns = dynamic_cast<TAssign*>(x->Root.get()) != nullptr;
        x->EndTok = s.Tok;
        x->End = PosOf(s);
        x->EndCur = s.Cur;
    } catch (const TRefuse&) {
        x.reset();
    } catch (...) {
        s.Tok = std::move(tok);
        MoveTo(s, pos);
        s.Cur = cur;
        throw;
    }
    s.Tok = std::move(tok);
    MoveTo(s, pos);
    s.Cur = cur;
    if (!x)
        return nullptr;
    TEvalSourceCache* cache = SourceCache(s);
    cache->Exprs.push_back(std::move(x));
    return cache->Exprs.back().get();
}

} // namespace

static_assert(TNumTurn::MaxDepth == TNumProgram::MaxDepth);

// Writes n as a postfix sequence of numeric constants, names, unary +/- and + - * /; any other
// node refuses. depth is the stack height: a leaf pushes one, a binary operator pops one, negation
// leaves it. Example a*b+c: a 1, b 2, Mul 1, c 2, Add 1, so most is 2.
bool TNumTurn::Flatten(TEvalNode* n, TSum& sum, int& depth, int& most, std::vector<TEvalNode*>& names)
{
    if (auto* c = dynamic_cast<TConst*>(n)) {
        if (c->V.Type != evNumber)
            return false;
        TOp op{TOp::Leaf};
        op.Value = c->V.Number;
        sum.Ops.push_back(op);
        most = std::max(most, ++depth);
        return true;
    }
    if (auto* name = dynamic_cast<TName*>(n)) {
        TOp op{TOp::Leaf};
        op.Var = name;
        sum.Ops.push_back(op);
        names.push_back(name);
        most = std::max(most, ++depth);
        return true;
    }
    if (auto* m = dynamic_cast<TMonadic*>(n)) {
        if (m->Op != '-' && m->Op != '+')
            return false;
        if (!Flatten(m->Operand.get(), sum, depth, most, names))
            return false;
        if (m->Op == '-')
            sum.Ops.push_back(TOp{TOp::Neg});
        return true;
    }
    if (auto* b = dynamic_cast<TBinary*>(n)) {
        uint8_t kind;
        switch (b->Op) {
        case '+': kind = TOp::Add; break;
        case '-': kind = TOp::Sub; break;
        case '*': kind = TOp::Mul; break;
        case '/': kind = TOp::Div; break;
        default: return false;
        }
        if (!Flatten(b->Left.get(), sum, depth, most, names) || !Flatten(b->Right.get(), sum, depth, most, names))
            return false;
        sum.Ops.push_back(TOp{decltype(TOp::Kind)(kind)});
        --depth;
        return true;
    }
    return false;
}

bool TNumTurn::Flatten(TEvalNode* n, TSum& sum, std::vector<TEvalNode*>& names)
{
    int depth = 0, most = 0;
    // A sum deeper than MaxDepth is refused; the static_assert above ties it to TNumProgram's
    // limit.
    if (!Flatten(n, sum, depth, most, names) || most > MaxDepth)
        return false;
    sum.FindShape();
    return true;
}

bool TNumTurn::Add(TEvalExpr* x)
{
    auto* a = dynamic_cast<TAssign*>(x->Root.get());
    // Only assignments whose right side is pure are taken.
    if (!a || !a->Rhs->Pure)
        return false;
    TSet set;
    set.Node = a;
    if (!Flatten(a->Rhs.get(), set.Sum, Names))
        return false;
    Sets.push_back(std::move(set));
    return true;
}

void TNumTurn::Keep(const TEvalState& s)
{
    Kept.clear();
    KeptSerial = 0;
    bool own = true;
    auto add = [&](const TBinding& b, bool written) {
        // KeptSerial, the epoch and the change count are recorded only when every binding was made
        // under this state's serial; otherwise KeptSerial stays 0 and the next check is done in
        // full.
        own = own && b.Serial == s.Serial;
        for (TKept& k : Kept)
            if (k.Cell == b.Cell) {
                if (written)
                    k.Written = b.Var;
                return;
            }
        Kept.push_back({b.Cell, written ? b.Var : nullptr});
    };
    for (TEvalNode* n : Names)
        add(static_cast<TName*>(n)->B, false);
    for (TSet& set : Sets)
        add(static_cast<TAssign*>(set.Node)->B, true);
    // a lookup that holds through the caller is checked in full
    if (own) {
        KeptSerial = s.Serial;
        KeptEpoch = EvalBindingEpoch();
        KeptChanges = bindingChanges;
    }
}

bool TNumTurn::ReadyAgain(const TEvalState& s)
{
    KeptSerial = 0;
    const TEvalObjVMT* cls = ClassOf(s);
    bool moved = Taken.size() != Names.size();
    if (moved)
        Taken.assign(Names.size(), nullptr);
    for (size_t i = 0; i < Names.size(); ++i) {
        const TBinding& b = static_cast<TName*>(Names[i])->B;
        if (!b.Valid(s) || !b.Cell || b.Cell->Type != evNumber ||
            (b.Kind != bnLocal && !(b.Kind == bnGlobal && (b.NoMember || !cls)))) {
            Taken.clear();
            return false;
        }
        if (Taken[i] != b.Cell) {
            Taken[i] = b.Cell;
            moved = true;
        }
    }
    for (TSet& set : Sets) {
        TBinding& b = static_cast<TAssign*>(set.Node)->B;
        if (!b.Valid(s) || b.Kind == bnNone || !b.Cell || b.Cell->Type != evNumber || b.Var->ReadOnly ||
            (b.Kind == bnGlobal && !b.NoMember && cls)) {
            Taken.clear();
            return false;
        }
        set.Cell = &b.Cell->Number;
    }
    // moved is set on the first use, or when any name's cell changed. Only then are leaves
    // re-aimed, at their cell's number or at the constant held in the op.
    if (moved) {
        auto take = [](TSum& sum) {
            for (TOp& op : sum.Ops)
                if (op.Kind == TOp::Leaf)
                    op.At = op.Var ? &static_cast<TName*>(op.Var)->B.Cell->Number : &op.Value;
            sum.Point();
        };
        for (TSet& set : Sets)
            take(set.Sum);
        take(Left);
        take(Right);
    }
    Keep(s);
    return true;
}

namespace {

// The step and the condition into t, which then belongs to the cache.
TNumTurn* AddHead(TEvalSourceCache& cache, std::unique_ptr<TNumTurn> t, TEvalExpr* step, TEvalExpr* cond)
{
    // The step is added before the condition. If either is refused, t is freed on return and
    // nothing is added to the cache.
    if (step && !t->Add(step))
        return nullptr;
    auto* c = dynamic_cast<TBinary*>(cond->Root.get());
    if (!c || !c->Pure || !IsComparisonOperator(c->Op) || !TNumTurn::Flatten(c->Left.get(), t->Left, t->Names) ||
        !TNumTurn::Flatten(c->Right.get(), t->Right, t->Names))
        return nullptr;
    t->Cmp = c->Op;
    t->Changes = &bindingChanges;
    t->Settle();
    cache.NumTurns.push_back(std::move(t));
    return cache.NumTurns.back().get();
}

} // namespace

TNumTurn* MakeNumTurn(TEvalSourceCache& cache, const std::vector<TEvalExpr*>& body, TEvalExpr* step, TEvalExpr* cond)
{
    auto t = std::make_unique<TNumTurn>();
    for (TEvalExpr* x : body)
        if (!t->Add(x))
            return nullptr;
    // The body's sets come first, so the step's set, if any, sits at index BodyCount; a body with
    // no assignments is refused.
    t->BodyCount = t->Sets.size();
    if (!t->BodyCount)
        return nullptr;
    return AddHead(cache, std::move(t), step, cond);
}

TNumTurn* MakeNumHead(TEvalSourceCache& cache, TEvalExpr* step, TEvalExpr* cond)
{
    return AddHead(cache, std::make_unique<TNumTurn>(), step, cond);
}

bool RunNumHead(TNumTurn& t, TEvalState& s, const TEvalExpr& cond, bool& more)
{
    // the body may have called out and changed any of the variables
    if (!t.Head(s, more))
        return false;
    // the condition ends its line: mostly the loop's end left that token
    if (s.Tok.Kind == tkDelim && s.Tok.Text.size() == 1 && s.Tok.Text[0] == '\r' && cond.EndsLine())
        LeavePosition(s, cond);
    else
        LeaveAfter(s, cond);
    return true;
}

int RunNumTurns(TNumTurn& t, const TEvalState& s, int most, double& last, bool& more)
{
    // Returns 0 turns when the bindings no longer fit. Otherwise the sets run in order each turn,
    // until the condition fails or most turns are done: with most 100 and the condition false
    // after 3 turns, this returns 3 with more false.
    if (!t.Ready(s))
        return 0;
    const size_t n = t.Sets.size();
    const TNumTurn::TSet* sets = t.Sets.data();
    int turns = 0;
    do {
        for (size_t i = 0; i < n; ++i)
            *sets[i].Cell = sets[i].Sum.Run();
        ++turns;
        more = t.Condition();
    } while (more && turns < most);
    // last is the value of the body's final assignment, not the step's.
    last = *sets[t.BodyCount - 1].Cell;
    return turns;
}

bool EvalNoCompile = false;

bool RunCompiled(TSystemEval& eval, TEvalState& s, TEvalValue& result, bool skip)
{
    TEvalSourceCache* cache = SourceCache(s);
    if (!cache || EvalNoCompile)
        return false;
    if (cache->ExprAt.empty())
        cache->ExprAt.assign(s.Source->Text.size() + 1, nullptr);
    TEvalExpr* x = cache->ExprAt[size_t(s.TokenPos)];
    if (x == Refused())
        return false;
    if (!x) {
        // With skip, an untried position is not compiled.
        if (skip)
            return false;
        x = Compile(eval, s);
        // compiling may have replaced the cache (it reads tokens)
        cache = SourceCache(s);
        if (cache->ExprAt.empty())
            cache->ExprAt.assign(s.Source->Text.size() + 1, nullptr);
        cache->ExprAt[size_t(s.TokenPos)] = x ? x : Refused();
        if (!x)
            return false;
    }
    // A tree is used only when the token at this position matches the one it was compiled from.
    if (x->FirstKind != s.Tok.Kind || x->FirstKeyword != s.Tok.Keyword || x->FirstEnd != s.Cur)
        return false;
    RunExpr(eval, s, *x, result, skip);
    return true;
}

TEvalExpr* CompiledAt(TEvalSourceCache& cache, int pos, const TEvalToken& first, int firstEnd)
{
    // The same lookup as RunCompiled, but it never compiles.
    if (EvalNoCompile || size_t(pos) >= cache.ExprAt.size())
        return nullptr;
    TEvalExpr* x = cache.ExprAt[size_t(pos)];
    if (!x || x == Refused() || x->FirstKind != first.Kind || x->FirstKeyword != first.Keyword ||
        x->FirstEnd != firstEnd)
        return nullptr;
    return x;
}

int RunTest(TSystemEval& eval, TEvalState& s, TEvalExpr& x)
{
    return x.Root->Cond(eval, s);
}

namespace {

// Kept out of line so that the common path of RunExpr stays small.
[[gnu::noinline]] void RunExprFully(TSystemEval& eval, TEvalState& s, TEvalExpr& x, TEvalValue& result, bool skip,
                                    bool leave)
{
    if (!skip) {
        ResetValue(result);
        x.Root->Eval(eval, s, result);
    }
    if (leave)
        LeaveAfter(s, x);
}

} // namespace

void RunExpr(TSystemEval& eval, TEvalState& s, TEvalExpr& x, TEvalValue& result, bool skip, bool leave)
{
    // The lines of a plan: a plain result emptied, then the tree alone.
    if (skip || leave || result.Shared || !result.Text.empty()) [[unlikely]]
        return RunExprFully(eval, s, x, result, skip, leave);
    // The check above ensured result holds no shared value or text, so the fields are cleared one
    // by one in place of ResetValue.
    result.Type = evNull;
    result.Logical = 0;
    result.RefKind = 0;
    result.Number = 0;
    result.Native = nullptr;
    result.Vmt = nullptr;
    x.Root->Eval(eval, s, result);
}

} // namespace orv::script
