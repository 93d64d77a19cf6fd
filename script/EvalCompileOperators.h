// The operator nodes of compiled expressions: monadic and binary operators,
// and arithmetic over numbers flattened into one loop. Included by
// EvalCompile.cpp alone, as EvalCompileNodes.h.
#pragma once

#include "script/EvalCompileNames.h"

namespace orv::script {

namespace {

struct TMonadic : TEvalNode
{
    char Op = 0;
    PNode Operand;
    TPos After;
    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        Operand->Eval(e, s, out);
        if (Op != '-' && Op != '+' && Op != 'N')
            FailAt(e, s, After, Fmt(msg::UnknownMonadic, std::string(1, Op)));
        try {
            EvalMonadic(out, Op);
        } catch (E_Eval&) {
            throw;
        } catch (Exception& ex) {
            FailAt(e, s, After, ex.Message());
        }
    }
    bool Number(TSystemEval& e, TEvalState& s, double& d) override
    {
        if ((Op != '-' && Op != '+') || !Operand->Number(e, s, d))
            return false;
        if (Op == '-')
            d = -d;
        return true;
    }
};

// Arithmetic over numeric constants and names, flattened once into a list
// of steps that a single loop computes: a tree would make a virtual call
// per node on every pass.
struct TNumStep
{
    enum : uint8_t { Const, Name, Add, Sub, Mul, Div, Neg } Kind;
    double Value = 0;
    TName* Var = nullptr;
};

struct TNumProgram
{
    std::vector<TNumStep> Steps;
    static constexpr int MaxDepth = 32;
    int Shape = 0;

    void FindShape()
    {
        const auto& st = Steps;
        if (st.size() == 3 && IsLeaf(st[0]) && IsLeaf(st[1]) && IsOp(st[2]))
            Shape = 1;
        else if (st.size() == 5 && IsLeaf(st[0]) && IsLeaf(st[1]) && IsLeaf(st[2]) && IsOp(st[3]) && IsOp(st[4]))
            Shape = 2;
        else if (st.size() == 5 && IsLeaf(st[0]) && IsLeaf(st[1]) && IsOp(st[2]) && IsLeaf(st[3]) && IsOp(st[4]))
            Shape = 3;
    }

    static bool Leaf(const TNumStep& st, TSystemEval& e, TEvalState& s, double& d)
    {
        if (st.Kind == TNumStep::Const) {
            d = st.Value;
            return true;
        }
        return st.Kind == TNumStep::Name && st.Var->NumberOf(e, s, d);
    }
    static double Apply(uint8_t op, double a, double b)
    {
        switch (op) {
        case TNumStep::Add: return a + b;
        case TNumStep::Sub: return a - b;
        case TNumStep::Mul: return a * b;
        default: return b == 0 ? 0 : a / b;
        }
    }
    static bool IsLeaf(const TNumStep& st) { return st.Kind == TNumStep::Const || st.Kind == TNumStep::Name; }
    static bool IsOp(const TNumStep& st) { return st.Kind >= TNumStep::Add && st.Kind <= TNumStep::Div; }

    // False where a name holds no plain number: the caller takes the tree.
    bool Run(TSystemEval& e, TEvalState& s, double& result)
    {
        // the usual shapes without the stack: "a op b", "a op (b op c)",
        // "(a op b) op c"
        const TNumStep* st = Steps.data();
        switch (Shape) {
        case 1: {
            double a, b;
            if (!Leaf(st[0], e, s, a) || !Leaf(st[1], e, s, b))
                return false;
            result = Apply(st[2].Kind, a, b);
            return true;
        }
        case 2: {
            double a, b, c;
            if (!Leaf(st[0], e, s, a) || !Leaf(st[1], e, s, b) || !Leaf(st[2], e, s, c))
                return false;
            result = Apply(st[4].Kind, a, Apply(st[3].Kind, b, c));
            return true;
        }
        case 3: {
            double a, b, c;
            if (!Leaf(st[0], e, s, a) || !Leaf(st[1], e, s, b))
                return false;
            double ab = Apply(st[2].Kind, a, b);
            if (!Leaf(st[3], e, s, c))
                return false;
            result = Apply(st[4].Kind, ab, c);
            return true;
        }
        default: break;
        }
        double stack[MaxDepth];
        int top = 0;
        for (const TNumStep& st : Steps) {
            switch (st.Kind) {
            case TNumStep::Const: stack[top++] = st.Value; break;
            case TNumStep::Name:
                if (!st.Var->NumberOf(e, s, stack[top]))
                    return false;
                ++top;
                break;
            case TNumStep::Add: --top; stack[top - 1] += stack[top]; break;
            case TNumStep::Sub: --top; stack[top - 1] -= stack[top]; break;
            case TNumStep::Mul: --top; stack[top - 1] *= stack[top]; break;
            case TNumStep::Div:
                --top;
                stack[top - 1] = stack[top] == 0 ? 0 : stack[top - 1] / stack[top];
                break;
            case TNumStep::Neg: stack[top - 1] = -stack[top - 1]; break;
            }
        }
        result = stack[0];
        return true;
    }
};

struct TBinary : TEvalNode
{
    char Op = 0;
    PNode Left, Right;
    TPos After;
    // Made on the first numeric evaluation; Flat tells whether it could be.
    std::unique_ptr<TNumProgram> Program;
    bool Flat = true;

    // What each operand is, found on first use: a number constant and a
    // name are read without a virtual call.
    enum : uint8_t { opUnknown, opNode, opConst, opName };
    uint8_t LeftKind = opUnknown, RightKind = opUnknown;
    double LeftConst = 0, RightConst = 0;
    TName* LeftName = nullptr;
    TName* RightName = nullptr;

    static void Classify(TEvalNode* n, uint8_t& kind, double& c, TName*& name)
    {
        kind = opNode;
        if (auto* k = dynamic_cast<TConst*>(n); k && k->V.Type == evNumber) {
            kind = opConst;
            c = k->V.Number;
        } else if ((name = dynamic_cast<TName*>(n))) {
            kind = opName;
        }
    }
    [[gnu::always_inline]] static bool Operand(uint8_t kind, double c, TName* name, TEvalNode* n, TSystemEval& e, TEvalState& s, double& d)
    {
        if (kind == opConst) {
            d = c;
            return true;
        }
        return kind == opName ? name->NumberOf(e, s, d) : n->Number(e, s, d);
    }
    // Both operands as plain numbers; false where either is not one.
    [[gnu::always_inline]] bool Operands(TSystemEval& e, TEvalState& s, double& a, double& b)
    {
        if (LeftKind == opUnknown) [[unlikely]] {
            Classify(Left.get(), LeftKind, LeftConst, LeftName);
            Classify(Right.get(), RightKind, RightConst, RightName);
        }
        return Operand(LeftKind, LeftConst, LeftName, Left.get(), e, s, a) &&
               Operand(RightKind, RightConst, RightName, Right.get(), e, s, b);
    }

    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        double a, b;
        if (Pure && Operands(e, s, a, b) && Arith(a, b, out))
            return;
        if (LeftKind == opUnknown) [[unlikely]] {
            Classify(Left.get(), LeftKind, LeftConst, LeftName);
            Classify(Right.get(), RightKind, RightConst, RightName);
        }
        // A name holding a number before a value that calls out ("s +
        // F()"): the number is read first, as the value would be, without
        // copying the whole value out.
        if (!Pure && LeftKind == opName && LeftName->NumberOf(e, s, a)) {
            ResetValue(out);
            Right->Eval(e, s, out);
            if (out.Type == evNumber && Arith(a, out.Number, out))
                return;
            TEvalValue right = std::move(out);
            out = TEvalValue::FromNumber(a);
            return Operate(e, s, out, right);
        }
        Left->Eval(e, s, out);
        AfterLeft(e, s, out);
    }

    // The general path once the left operand's value is in out.
    void AfterLeft(TSystemEval& e, TEvalState& s, TEvalValue& out)
    {
        if (out.Type == evLogical && ((Op == 'A' && !out.Logical) || (Op == 'O' && out.Logical)))
            return;
        TEvalValue right;
        Right->Eval(e, s, right);
        // numbers on both sides after all (calls that gave numbers)
        if (out.Type == evNumber && right.Type == evNumber && Arith(out.Number, right.Number, out))
            return;
        Operate(e, s, out, right);
    }

    // The operator over general values, its errors placed after it.
    void Operate(TSystemEval& e, TEvalState& s, TEvalValue& out, TEvalValue& right)
    {
        if (IsComparisonOperator(Op)) {
            try {
                bool r = EvalCompare(std::move(out), Op, std::move(right));
                out = TEvalValue::FromBool(r);
            } catch (E_Eval&) {
                throw;
            } catch (Exception& ex) {
                MoveTo(s, After);
                e.ErrorPositioned = true;
                ex.SetMessage(ex.Message() + s.Where());
                throw;
            }
        } else {
            try {
                EvalOperate(out, Op, std::move(right));
            } catch (E_Eval&) {
                throw;
            } catch (Exception& ex) {
                FailAt(e, s, After, ex.Message());
            }
        }
    }

    void Flatten()
    {
        auto program = std::make_unique<TNumProgram>();
        int depth = 0, most = 0;
        if (FlattenNode(this, program->Steps, depth, most) && most <= TNumProgram::MaxDepth) {
            program->FindShape();
            Program = std::move(program);
        }
        else
            Flat = false;
    }

    static bool FlattenNode(TEvalNode* n, std::vector<TNumStep>& steps, int& depth, int& most);

    int Test(TSystemEval& e, TEvalState& s) override
    {
        double a, b;
        if (!Pure || !IsComparisonOperator(Op) || !Operands(e, s, a, b))
            return -2;
        return Holds(a, b);
    }

    // A comparison of two numbers, as Arith gives it.
    bool Holds(double a, double b) const
    {
        switch (Op) {
        case '#': return !(a == b);
        case '<': return a < b;
        case '>': return a > b;
        case 'B': return !(a > b);
        case 'C': return !(a < b);
        default: return a == b;  // '=' and 'Q'
        }
    }

    // Numbers on both sides: the operator's result without general values.
    [[gnu::always_inline]] bool Arith(double a, double b, TEvalValue& out)
    {
        switch (Op) {
        case '+': SetNumber(out, a + b); return true;
        case '-': SetNumber(out, a - b); return true;
        case '*': SetNumber(out, a * b); return true;
        case '/': SetNumber(out, b == 0 ? 0 : a / b); return true;
        case '=':
        case 'Q': SetBool(out, a == b); return true;
        case '#': SetBool(out, !(a == b)); return true;
        case '<': SetBool(out, a < b); return true;
        case '>': SetBool(out, a > b); return true;
        case 'B': SetBool(out, !(a > b)); return true;
        case 'C': SetBool(out, !(a < b)); return true;
        default: return false;
        }
    }

    bool Number(TSystemEval& e, TEvalState& s, double& d) override
    {
        if (Op != '+' && Op != '-' && Op != '*' && Op != '/')
            return false;
        if (Flat) {
            if (!Program)
                Flatten();
            if (Program)
                return Program->Run(e, s, d);
        }
        double a, b;
        if (!Operands(e, s, a, b))
            return false;
        switch (Op) {
        case '+': d = a + b; break;
        case '-': d = a - b; break;
        case '*': d = a * b; break;
        default: d = b == 0 ? 0 : a / b; break;
        }
        return true;
    }
};

// A binary operator over a name and a number constant, another name or any
// node, its operator and the shape of its operands known when compiled:
// "n - 1", "i <= n", "s + F()" read the name's number cell and compute
// without asking what each operand is. Anything else takes TBinary's paths,
// which give the same results.
enum : uint8_t { rsConst, rsName, rsNode };

template <char Op>
[[gnu::always_inline]] inline double ApplyOp(double a, double b)
{
    if constexpr (Op == '+')
        return a + b;
    else if constexpr (Op == '-')
        return a - b;
    else if constexpr (Op == '*')
        return a * b;
    else
        return b == 0 ? 0 : a / b;
}

template <char Op>
[[gnu::always_inline]] inline bool HoldsOp(double a, double b)
{
    if constexpr (Op == '#')
        return !(a == b);
    else if constexpr (Op == '<')
        return a < b;
    else if constexpr (Op == '>')
        return a > b;
    else if constexpr (Op == 'B')
        return !(a > b);
    else if constexpr (Op == 'C')
        return !(a < b);
    else
        return a == b;  // '=' and 'Q'
}

template <char Op>
inline constexpr bool IsArithOp = Op == '+' || Op == '-' || Op == '*' || Op == '/';

template <char Op>
[[gnu::always_inline]] inline void PutOp(TEvalValue& out, double a, double b)
{
    if constexpr (IsArithOp<Op>)
        SetNumber(out, ApplyOp<Op>(a, b));
    else
        SetBool(out, HoldsOp<Op>(a, b));
}

template <char O, uint8_t Shape>
struct TNameBinary final : TBinary
{
    // Both numbers from remembered lookups: the quick paths below take no
    // call and save no register; anything else goes out of line.
    [[gnu::always_inline]] bool Quick(const TEvalState& s, double& a, double& b) const
    {
        if constexpr (Shape == rsNode)
            return false;
        if (!LeftName->template QuickNumber<false>(s, a))
            return false;
        if constexpr (Shape == rsConst) {
            b = RightConst;
            return true;
        } else {
            return RightName->template QuickNumber<false>(s, b);
        }
    }

    bool Numbers(TSystemEval& e, TEvalState& s, double& a, double& b)
    {
        if (!LeftName->NumberOf(e, s, a))
            return false;
        if constexpr (Shape == rsConst) {
            b = RightConst;
            return true;
        } else if constexpr (Shape == rsName) {
            return RightName->NumberOf(e, s, b);
        } else {
            return Right->Number(e, s, b);
        }
    }

    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        double a, b;
        if constexpr (Shape == rsNode) {
            // a name before a value that calls out ("s + F()"): the number
            // is read first, as TBinary's path does
            if (Pure || !LeftName->QuickNumber(s, a)) [[unlikely]]
                return EvalFully(e, s, out);
            ResetValue(out);
            Right->Eval(e, s, out);
            if (out.Type == evNumber) [[likely]] {
                PutOp<O>(out, a, out.Number);
                return;
            }
            NotNumber(e, s, out, a);
        } else {
            if (Quick(s, a, b)) [[likely]] {
                PutOp<O>(out, a, b);
                return;
            }
            EvalFully(e, s, out);
        }
    }

    // The right value is no number: the operator over general values.
    [[gnu::noinline]] void NotNumber(TSystemEval& e, TEvalState& s, TEvalValue& out, double a)
    {
        TEvalValue right = std::move(out);
        out = TEvalValue::FromNumber(a);
        Operate(e, s, out, right);
    }

    [[gnu::noinline]] void EvalFully(TSystemEval& e, TEvalState& s, TEvalValue& out)
    {
        double a, b;
        if constexpr (Shape == rsNode) {
            if (!Pure) {
                // as TBinary's path for a name before a value that calls out
                if (LeftName->NumberOf(e, s, a)) [[likely]] {
                    ResetValue(out);
                    Right->Eval(e, s, out);
                    if (out.Type == evNumber) [[likely]] {
                        PutOp<O>(out, a, out.Number);
                        return;
                    }
                    return NotNumber(e, s, out, a);
                }
                return TBinary::Eval(e, s, out);
            }
        }
        if (Numbers(e, s, a, b)) [[likely]] {
            PutOp<O>(out, a, b);
            return;
        }
        TBinary::Eval(e, s, out);
    }

    int Test(TSystemEval& e, TEvalState& s) override
    {
        if constexpr (IsArithOp<O>) {
            return -2;
        } else {
            double a, b;
            if (Quick(s, a, b)) [[likely]]
                return HoldsOp<O>(a, b);
            return TestFully(e, s);
        }
    }

    [[gnu::noinline]] int TestFully(TSystemEval& e, TEvalState& s)
    {
        double a, b;
        if ((Shape != rsNode || Pure) && Numbers(e, s, a, b))
            return HoldsOp<O>(a, b);
        return -2;
    }

    int Cond(TSystemEval& e, TEvalState& s) override
    {
        if constexpr (!IsArithOp<O>) {
            double a, b;
            if (Quick(s, a, b)) [[likely]]
                return HoldsOp<O>(a, b);
        }
        return CondFully(e, s);
    }

    [[gnu::noinline]] int CondFully(TSystemEval& e, TEvalState& s)
    {
        if constexpr (!IsArithOp<O>) {
            double a, b;
            if ((Shape != rsNode || Pure) && Numbers(e, s, a, b))
                return HoldsOp<O>(a, b);
        }
        return TBinary::Cond(e, s);
    }

    bool Number(TSystemEval& e, TEvalState& s, double& d) override
    {
        if constexpr (!IsArithOp<O>) {
            return false;
        } else if constexpr (Shape == rsNode) {
            // a longer chain keeps its flattened program
            return TBinary::Number(e, s, d);
        } else {
            double a, b;
            if (Quick(s, a, b)) [[likely]] {
                d = ApplyOp<O>(a, b);
                return true;
            }
            return NumberFully(e, s, d);
        }
    }

    [[gnu::noinline]] bool NumberFully(TSystemEval& e, TEvalState& s, double& d)
    {
        double a, b;
        if (!Numbers(e, s, a, b))
            return false;
        d = ApplyOp<O>(a, b);
        return true;
    }
};

// An operator whose left operand is no name and which calls out ("F(n - 1)
// + F(n - 2)"): a plain number on the left is held as a number while the
// right one is evaluated into the result, as TBinary's path for a name
// before a call does, instead of making a value for the right one.
template <char O>
struct TCallBinary final : TBinary
{
    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        Left->Eval(e, s, out);
        if (out.Type != evNumber || out.Shared || !out.Text.empty()) [[unlikely]]
            return NotNumberLeft(e, s, out);
        const double a = out.Number;
        // emptied as ResetValue empties a plain value
        out.Type = evNull;
        out.Logical = 0;
        out.RefKind = 0;
        out.Number = 0;
        out.Native = nullptr;
        out.Vmt = nullptr;
        Right->Eval(e, s, out);
        if (out.Type == evNumber) [[likely]] {
            PutOp<O>(out, a, out.Number);
            return;
        }
        NotNumberRight(e, s, out, a);
    }

    [[gnu::noinline]] void NotNumberLeft(TSystemEval& e, TEvalState& s, TEvalValue& out) { AfterLeft(e, s, out); }

    [[gnu::noinline]] void NotNumberRight(TSystemEval& e, TEvalState& s, TEvalValue& out, double a)
    {
        TEvalValue right = std::move(out);
        out = TEvalValue::FromNumber(a);
        Operate(e, s, out, right);
    }
};

template <uint8_t Shape>
std::unique_ptr<TBinary> MakeNameBinary(char op)
{
    switch (op) {
    case '+': return std::make_unique<TNameBinary<'+', Shape>>();
    case '-': return std::make_unique<TNameBinary<'-', Shape>>();
    case '*': return std::make_unique<TNameBinary<'*', Shape>>();
    case '/': return std::make_unique<TNameBinary<'/', Shape>>();
    case '=': return std::make_unique<TNameBinary<'=', Shape>>();
    case 'Q': return std::make_unique<TNameBinary<'Q', Shape>>();
    case '#': return std::make_unique<TNameBinary<'#', Shape>>();
    case '<': return std::make_unique<TNameBinary<'<', Shape>>();
    case '>': return std::make_unique<TNameBinary<'>', Shape>>();
    case 'B': return std::make_unique<TNameBinary<'B', Shape>>();
    case 'C': return std::make_unique<TNameBinary<'C', Shape>>();
    default: return nullptr;
    }
}

// The node for an operator over these operands: one made for their shape
// where the left one is a name, else the general one. Its operands are
// classified here, as its first evaluation would.
std::unique_ptr<TBinary> MakeBinary(char op, PNode left, PNode right)
{
    std::unique_ptr<TBinary> node;
    uint8_t leftKind, rightKind;
    double leftConst = 0, rightConst = 0;
    TName* leftName = nullptr;
    TName* rightName = nullptr;
    TBinary::Classify(left.get(), leftKind, leftConst, leftName);
    TBinary::Classify(right.get(), rightKind, rightConst, rightName);
    if (leftKind == TBinary::opName) {
        if (rightKind == TBinary::opConst)
            node = MakeNameBinary<rsConst>(op);
        else if (rightKind == TBinary::opName)
            node = MakeNameBinary<rsName>(op);
        else
            node = MakeNameBinary<rsNode>(op);
    }
    if (!node && !(left->Pure && right->Pure)) {
        switch (op) {
        case '+': node = std::make_unique<TCallBinary<'+'>>(); break;
        case '-': node = std::make_unique<TCallBinary<'-'>>(); break;
        case '*': node = std::make_unique<TCallBinary<'*'>>(); break;
        case '/': node = std::make_unique<TCallBinary<'/'>>(); break;
        default: break;
        }
    }
    if (!node)
        node = std::make_unique<TBinary>();
    node->Op = op;
    node->Pure = left->Pure && right->Pure;
    node->LeftKind = leftKind;
    node->RightKind = rightKind;
    node->LeftConst = leftConst;
    node->RightConst = rightConst;
    node->LeftName = leftName;
    node->RightName = rightName;
    node->Left = std::move(left);
    node->Right = std::move(right);
    return node;
}

// The LOCAL's number is what the operator's left name reads: both look the
// same name up in the same run, LOCAL first. Read before the value calls
// out, as the operator reads it; the rest as the operator and the store
// after it do.
void TAssign::EvalUpdate(TSystemEval& e, TEvalState& s, TEvalValue& out, const bool unused)
{
    TEvalVariable* target = B.Var;
    const double a = B.Cell->Number;
    TBinary& op = *Update;
    ResetValue(out);
    op.Right->Eval(e, s, out);
    if (out.Type == evNumber) [[likely]] {
        const double b = out.Number;
        double r;
        switch (op.Op) {
        case '+': r = a + b; break;
        case '-': r = a - b; break;
        case '*': r = a * b; break;
        default: r = b == 0 ? 0 : a / b; break;
        }
        SetNumber(out, r);
    } else {
        TEvalValue right = std::move(out);
        out = TEvalValue::FromNumber(a);
        op.Operate(e, s, out, right);
    }
    if (target == B.Var && B.Cell && B.Cell->Type == evNumber && !target->ReadOnly && out.Type == evNumber &&
        !out.Shared && out.Text.empty()) [[likely]] {
        B.Cell->Number = out.Number;
        return;
    }
    StoreInLocal(s, *target, out, unused);
}

bool TBinary::FlattenNode(TEvalNode* n, std::vector<TNumStep>& steps, int& depth, int& most)
{
    if (auto* c = dynamic_cast<TConst*>(n)) {
        if (c->V.Type != evNumber)
            return false;
        steps.push_back({TNumStep::Const, c->V.Number, nullptr});
        most = std::max(most, ++depth);
        return true;
    }
    if (auto* name = dynamic_cast<TName*>(n)) {
        steps.push_back({TNumStep::Name, 0, name});
        most = std::max(most, ++depth);
        return true;
    }
    if (auto* m = dynamic_cast<TMonadic*>(n)) {
        if (m->Op != '-' && m->Op != '+')
            return false;
        if (!FlattenNode(m->Operand.get(), steps, depth, most))
            return false;
        if (m->Op == '-')
            steps.push_back({TNumStep::Neg, 0, nullptr});
        return true;
    }
    if (auto* b = dynamic_cast<TBinary*>(n)) {
        uint8_t kind;
        switch (b->Op) {
        case '+': kind = TNumStep::Add; break;
        case '-': kind = TNumStep::Sub; break;
        case '*': kind = TNumStep::Mul; break;
        case '/': kind = TNumStep::Div; break;
        default: return false;
        }
        if (!FlattenNode(b->Left.get(), steps, depth, most) || !FlattenNode(b->Right.get(), steps, depth, most))
            return false;
        steps.push_back({decltype(TNumStep::Kind)(kind), 0, nullptr});
        --depth;
        return true;
    }
    return false;
}

} // namespace

} // namespace orv::script
