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

#include <cmath>
#include <cstdlib>

namespace orv::script {

TEvalExpr::TEvalExpr() = default;
TEvalExpr::~TEvalExpr() = default;

TEvalSourceCache::TEvalSourceCache() = default;
TEvalSourceCache::~TEvalSourceCache() = default;

namespace {

TEvalExpr* Refused()
{
    static TEvalExpr marker;
    return &marker;
}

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

// Whole loop turns over numbers: each body line and the step assign a
// number variable the value of arithmetic over number variables and
// constants, and the condition compares two such values. While every
// variable involved is remembered and holds a number, a turn is plain
// arithmetic on the cells, as the nodes' own number paths would compute it.
struct TNumTurn
{
    struct TOp
    {
        enum : uint8_t { Leaf, Add, Sub, Mul, Div, Neg } Kind;
        TName* Var = nullptr;     // a variable leaf
        double Value = 0;         // a constant leaf
        const double* At = &Value;
    };
    struct TSum
    {
        std::vector<TOp> Ops;
        // the usual shapes without the stack: a leaf, "a op b",
        // "a op (b op c)", "(a op b) op c"
        int Shape = 0;
        void FindShape()
        {
            auto leaf = [&](size_t i) { return Ops[i].Kind == TOp::Leaf; };
            auto op = [&](size_t i) { return Ops[i].Kind >= TOp::Add && Ops[i].Kind <= TOp::Div; };
            if (Ops.size() == 1 && leaf(0))
                Shape = 1;
            else if (Ops.size() == 3 && leaf(0) && leaf(1) && op(2))
                Shape = 2;
            else if (Ops.size() == 5 && leaf(0) && leaf(1) && leaf(2) && op(3) && op(4))
                Shape = 3;
            else if (Ops.size() == 5 && leaf(0) && leaf(1) && op(2) && leaf(3) && op(4))
                Shape = 4;
        }
        static double Apply(uint8_t op, double a, double b)
        {
            switch (op) {
            case TOp::Add: return a + b;
            case TOp::Sub: return a - b;
            case TOp::Mul: return a * b;
            default: return b == 0 ? 0 : a / b;
            }
        }
        // the usual shapes inline where the turns run
        [[gnu::always_inline]] double Run() const
        {
            const TOp* o = Ops.data();
            switch (Shape) {
            case 1: return *o[0].At;
            case 2: return Apply(o[2].Kind, *o[0].At, *o[1].At);
            case 3: return Apply(o[4].Kind, *o[0].At, Apply(o[3].Kind, *o[1].At, *o[2].At));
            case 4: return Apply(o[4].Kind, Apply(o[2].Kind, *o[0].At, *o[1].At), *o[3].At);
            default: return RunStack();
            }
        }
        [[gnu::noinline]] double RunStack() const
        {
            double stack[TNumProgram::MaxDepth];
            int top = 0;
            for (const TOp& op : Ops) {
                switch (op.Kind) {
                case TOp::Leaf: stack[top++] = *op.At; break;
                case TOp::Add: --top; stack[top - 1] = stack[top - 1] + stack[top]; break;
                case TOp::Sub: --top; stack[top - 1] = stack[top - 1] - stack[top]; break;
                case TOp::Mul: --top; stack[top - 1] = stack[top - 1] * stack[top]; break;
                case TOp::Div:
                    --top;
                    stack[top - 1] = stack[top] == 0 ? 0 : stack[top - 1] / stack[top];
                    break;
                case TOp::Neg: stack[top - 1] = -stack[top - 1]; break;
                }
            }
            return stack[0];
        }
    };
    struct TSet
    {
        TAssign* Node = nullptr;
        double* Cell = nullptr;
        TSum Sum;
    };
    std::vector<TSet> Sets;  // body lines, then the step
    size_t BodyCount = 0;
    char Cmp = 0;
    TSum Left, Right;
    std::vector<TName*> Names;

    static bool Flatten(TEvalNode* n, TSum& sum, int& depth, int& most, std::vector<TName*>& names)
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
    static bool Flatten(TEvalNode* n, TSum& sum, std::vector<TName*>& names)
    {
        int depth = 0, most = 0;
        if (!Flatten(n, sum, depth, most, names) || most > TNumProgram::MaxDepth)
            return false;
        sum.FindShape();
        return true;
    }
    bool Add(TEvalExpr* x)
    {
        auto* a = dynamic_cast<TAssign*>(x->Root.get());
        if (!a || !a->Rhs->Pure)
            return false;
        TSet set;
        set.Node = a;
        if (!Flatten(a->Rhs.get(), set.Sum, Names))
            return false;
        Sets.push_back(std::move(set));
        return true;
    }

    // Every variable remembered for this run, of the kinds the number
    // paths take, holding a number: the cells are taken for the turns.
    // Taken are the cells the leaves point at now: most calls find the same
    // ones and need not point them again.
    std::vector<const TEvalValue*> Taken;
    // What the last full check found, for a run that asks again while no
    // lookup was made or dropped and no name changed (a loop whose body
    // calls out asks every turn): the cells then, each still to hold a
    // number.
    struct TKept
    {
        const TEvalValue* Cell;
        const TEvalVariable* Written;  // none for a cell only read
    };
    std::vector<TKept> Kept;
    uint64_t KeptEpoch = 0;
    uint64_t KeptSerial = 0;
    uint64_t KeptChanges = 0;
    bool StillReady(const TEvalState& s) const
    {
        if (KeptSerial != s.Serial || KeptEpoch != EvalBindingEpoch() || KeptChanges != bindingChanges)
            return false;
        for (const TKept& k : Kept)
            if (k.Cell->Type != evNumber || (k.Written && k.Written->ReadOnly))
                return false;
        return true;
    }
    void Keep(const TEvalState& s)
    {
        Kept.clear();
        KeptSerial = 0;
        bool own = true;
        auto add = [&](const TBinding& b, bool written) {
            own = own && b.Serial == s.Serial;
            for (TKept& k : Kept)
                if (k.Cell == b.Cell) {
                    if (written)
                        k.Written = b.Var;
                    return;
                }
            Kept.push_back({b.Cell, written ? b.Var : nullptr});
        };
        for (TName* n : Names)
            add(n->B, false);
        for (TSet& set : Sets)
            add(set.Node->B, true);
        // a lookup that holds through the caller is checked in full
        if (own) {
            KeptSerial = s.Serial;
            KeptEpoch = EvalBindingEpoch();
            KeptChanges = bindingChanges;
        }
    }
    bool Ready(const TEvalState& s)
    {
        if (StillReady(s))
            return true;
        KeptSerial = 0;
        const TEvalObjVMT* cls = ClassOf(s);
        bool moved = Taken.size() != Names.size();
        if (moved)
            Taken.assign(Names.size(), nullptr);
        for (size_t i = 0; i < Names.size(); ++i) {
            const TBinding& b = Names[i]->B;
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
            TBinding& b = set.Node->B;
            if (!b.Valid(s) || b.Kind == bnNone || !b.Cell || b.Cell->Type != evNumber || b.Var->ReadOnly ||
                (b.Kind == bnGlobal && !b.NoMember && cls)) {
                Taken.clear();
                return false;
            }
            set.Cell = &b.Cell->Number;
        }
        if (moved) {
            auto take = [](TSum& sum) {
                for (TOp& op : sum.Ops)
                    if (op.Kind == TOp::Leaf)
                        op.At = op.Var ? &op.Var->B.Cell->Number : &op.Value;
            };
            for (TSet& set : Sets)
                take(set.Sum);
            take(Left);
            take(Right);
        }
        Keep(s);
        return true;
    }

    // Inline: a loop's turn is little more than its body and this.
    [[gnu::always_inline]] bool Condition() const
    {
        double a = Left.Run(), b = Right.Run();
        switch (Cmp) {
        case '=':
        case 'Q': return a == b;
        case '#': return !(a == b);
        case '<': return a < b;
        case '>': return a > b;
        case 'B': return !(a > b);
        default: return !(a < b);
        }
    }
};

namespace {

// The step and the condition into t, which then belongs to the cache.
TNumTurn* AddHead(TEvalSourceCache& cache, std::unique_ptr<TNumTurn> t, TEvalExpr* step, TEvalExpr* cond)
{
    if (step && !t->Add(step))
        return nullptr;
    auto* c = dynamic_cast<TBinary*>(cond->Root.get());
    if (!c || !c->Pure || !IsComparisonOperator(c->Op) || !TNumTurn::Flatten(c->Left.get(), t->Left, t->Names) ||
        !TNumTurn::Flatten(c->Right.get(), t->Right, t->Names))
        return nullptr;
    t->Cmp = c->Op;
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
    if (!t.Ready(s))
        return false;
    for (const TNumTurn::TSet& set : t.Sets)
        *set.Cell = set.Sum.Run();
    more = t.Condition();
    // the condition ends its line: mostly the loop's end left that token
    if (s.Tok.Kind == tkDelim && s.Tok.Text.size() == 1 && s.Tok.Text[0] == '\r' && cond.EndsLine())
        LeavePosition(s, cond);
    else
        LeaveAfter(s, cond);
    return true;
}

int RunNumTurns(TNumTurn& t, const TEvalState& s, int most, double& last, bool& more)
{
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
    if (x->FirstKind != s.Tok.Kind || x->FirstKeyword != s.Tok.Keyword || x->FirstEnd != s.Cur)
        return false;
    RunExpr(eval, s, *x, result, skip);
    return true;
}

TEvalExpr* CompiledAt(TEvalSourceCache& cache, int pos, const TEvalToken& first, int firstEnd)
{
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
    result.Type = evNull;
    result.Logical = 0;
    result.RefKind = 0;
    result.Number = 0;
    result.Native = nullptr;
    result.Vmt = nullptr;
    x.Root->Eval(eval, s, result);
}

} // namespace orv::script
