// Expressions compiled once into trees. The compiler reads the tokens
// exactly as the token reader does and refuses any form it does not take
// (the reader then handles it, errors included), so a compiled tree does
// what reading its text did: the same values, side effects in the same
// order, the same errors at the same line and column.
#include "script/EvalCache.h"

#include "script/SystemEval.h"

#include <cmath>
#include <cstdlib>

namespace orv::script {

using platform::base::Exception;

namespace {

using TPos = TEvalPos;

TPos PosOf(const TEvalState& s)
{
    return {s.TokenPos, s.Line, s.Col};
}

inline void MoveTo(TEvalState& s, const TPos& p)
{
    s.TokenPos = p.TokenPos;
    s.Line = p.Line;
    s.Col = p.Col;
}

[[noreturn]] void FailAt(TSystemEval& e, TEvalState& s, const TPos& p, const std::string& message)
{
    MoveTo(s, p);
    e.Fail(s, message);
}

struct TRefuse
{
};

// A number into a value that holds nothing else, without building and
// moving a whole value.
[[gnu::always_inline]] inline void SetNumber(TEvalValue& v, double d)
{
    if ((v.Type == evNumber || v.Type == evNull) && !v.Shared && v.Text.empty()) {
        v.Type = evNumber;
        v.Number = d;
        v.Logical = 0;
    } else {
        v = TEvalValue::FromNumber(d);
    }
}

[[gnu::always_inline]] inline void SetBool(TEvalValue& v, bool b)
{
    if ((v.Type == evLogical || v.Type == evNumber || v.Type == evNull) && !v.Shared && v.Text.empty()) {
        v.Type = evLogical;
        v.Logical = b ? -1 : 0;
        v.Number = 0;
    } else {
        v = TEvalValue::FromBool(b);
    }
}

// Changes of what names mean inside "->(...)" and around a caller's context
// swap: remembered lookups are made again.
struct TContextGuard
{
    TEvalState& s;
    TCustomEvalObject* o;
    TNativeObject* i;
    TEvalObjVMT* d;
    ~TContextGuard()
    {
        s.Obj = o, s.Instance = i, s.Vmt = d;
        BumpBindingEpoch();
    }
};

} // namespace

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
    // Nothing in it calls out or writes: evaluating it cannot free or
    // redeclare a variable.
    bool Pure = true;
};

// Trees are evaluated recursively, so a long chain ("1+1+...") that the
// reader walks in a loop stays with the reader.
inline constexpr int MaxTreeHeight = 256;

namespace {

using PNode = std::unique_ptr<TEvalNode>;

struct TConst : TEvalNode
{
    TEvalValue V;
    void Eval(TSystemEval&, TEvalState&, TEvalValue& out) override { out = V; }
    bool Number(TSystemEval&, TEvalState&, double& d) override
    {
        if (V.Type != evNumber)
            return false;
        d = V.Number;
        return true;
    }
};

// A number literal the conversion refuses: an error only when evaluated.
struct TBadNumber : TEvalNode
{
    std::string Text;
    void Eval(TSystemEval&, TEvalState&, TEvalValue&) override
    {
        throw Exception("'" + Text + "' is not a valid floating point value");
    }
};

struct TBlockConst : TEvalNode
{
    std::shared_ptr<TEvalCodeBlock> Block;
    void Eval(TSystemEval&, TEvalState&, TEvalValue& out) override
    {
        out = TEvalValue();
        out.Type = evCodeBlock;
        out.Shared = Block;
    }
};

// A remembered name lookup, valid for one run while nothing declared,
// removed or renamed a name anywhere.
enum : uint8_t { bnNone, bnLocal, bnProperty, bnGlobal };

struct TBinding
{
    uint64_t Epoch = 0;
    uint64_t Serial = 0;
    TEvalVariable* Var = nullptr;
    TEvalValue* Cell = nullptr;
    uint8_t Kind = bnNone;
    // A parameter found in a set made ready for its line: its position
    // there, which other sets of the same line share.
    uint64_t LayoutId = 0;
    int LayoutIndex = 0;
    // The class had no dynamic member of the name and answers from name
    // sets: no need to ask again while the lookup holds.
    bool NoMember = false;
    bool Valid(const TEvalState& s) const { return Epoch == EvalBindingEpoch() && Serial == s.Serial; }
    void Set(const TEvalState& s, TEvalVariable* v, uint8_t kind)
    {
        Epoch = EvalBindingEpoch();
        Serial = s.Serial;
        Var = v;
        Cell = v->PlainCell();
        Kind = kind;
    }
};

// The LOCAL of that name, through the remembered parameter position when
// the run's set was made ready for the same line.
inline TEvalVariable* FindLocal(TPrivateVariables& locals, const std::string& name, TBinding& b)
{
    if (b.LayoutId && locals.LayoutId == b.LayoutId)
        return locals.Var(b.LayoutIndex);
    TEvalVariable* v = locals.Find(name);
    if (v && locals.LayoutId)
        for (int i = 0; i < locals.LayoutCount; ++i)
            if (locals.Var(i) == v) {
                b.LayoutId = locals.LayoutId;
                b.LayoutIndex = i;
                break;
            }
    return v;
}

inline TEvalObjVMT* ClassOf(const TEvalState& s)
{
    return s.Obj ? s.Obj->Vmt : s.Vmt;
}

inline TNativeObject* InstanceOf(const TEvalState& s)
{
    return s.Obj ? s.Obj->Instance() : s.Instance;
}

struct TName : TEvalNode
{
    std::string Name;
    TPos Pos;
    TBinding B;

    // LOCAL, property, dynamic member, then the caller chain and PUBLIC, as
    // the reader looks; a dynamic member is asked every time.
    void Resolve(TSystemEval& e, TEvalState& s)
    {
        B.Kind = bnNone;
        B.NoMember = false;
        if (s.Locals)
            if (TEvalVariable* v = FindLocal(*s.Locals, Name, B)) {
                B.Set(s, v, bnLocal);
                return;
            }
        bool noMember = true;
        if (TEvalObjVMT* d = ClassOf(s)) {
            if (TEvalVariable* v = d->FindProperty(Name)) {
                B.Set(s, v, bnProperty);
                return;
            }
            if (d->IndexOfMember(InstanceOf(s), Name) >= 0)
                return;
            noMember = d->MembersFollowBindings();
        }
        if (TEvalVariable* v = e.FindVariable(Name, &s, nullptr)) {
            B.Set(s, v, bnGlobal);
            B.NoMember = noMember;
        }
    }

    // A parameter of a set made ready for its line: LOCAL comes first in
    // the lookup, so while the set keeps its layout the name is that cell,
    // whatever else changed.
    [[gnu::always_inline]] TVariable* LayoutVar(const TEvalState& s) const
    {
        const TPrivateVariables* l = s.Locals;
        return B.LayoutId && l && l->LayoutId == B.LayoutId ? static_cast<TVariable*>(l->Var(B.LayoutIndex))
                                                            : nullptr;
    }

    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        if (TVariable* v = LayoutVar(s)) {
            out = v->Cell();  // what a plain variable's GetValue does
            return;
        }
        if (!B.Valid(s))
            Resolve(e, s);
        switch (B.Kind) {
        case bnLocal:
        case bnProperty: B.Var->GetValue(s.Obj, s.Instance, out); return;
        case bnGlobal:
            if (TEvalObjVMT* d = ClassOf(s); d && !B.NoMember) {
                int i = d->IndexOfMember(InstanceOf(s), Name);
                if (i >= 0) {
                    d->ReadMember(InstanceOf(s), i, out);
                    return;
                }
            }
            B.Var->GetValue(&e, &e, out);
            return;
        default: break;
        }
        if (TEvalObjVMT* d = ClassOf(s)) {
            int i = d->IndexOfMember(InstanceOf(s), Name);
            if (i >= 0) {
                d->ReadMember(InstanceOf(s), i, out);
                return;
            }
        }
        FailAt(e, s, Pos, Fmt(msg::UnknownVariable, Name));
    }

    bool Number(TSystemEval& e, TEvalState& s, double& d) override { return NumberOf(e, s, d); }
    [[gnu::always_inline]] bool NumberOf(TSystemEval& e, TEvalState& s, double& d)
    {
        if (TVariable* v = LayoutVar(s)) {
            const TEvalValue& cell = v->Cell();
            if (cell.Type != evNumber)
                return false;
            d = cell.Number;
            return true;
        }
        if (!B.Valid(s)) [[unlikely]]
            Resolve(e, s);
        if (!B.Cell || B.Cell->Type != evNumber ||
            (B.Kind != bnLocal && !(B.Kind == bnGlobal && (B.NoMember || !ClassOf(s)))))
            return false;
        d = B.Cell->Number;
        return true;
    }
};

struct TAssign : TEvalNode
{
    std::string Name;
    PNode Rhs;
    TBinding B;
    // "name := name + pure": the text is appended in the variable instead
    // of copying the whole string out and back.
    TEvalNode* Append = nullptr;
    TAssign() { Pure = false; }

    bool AppendInPlace(TSystemEval& e, TEvalState& s, TEvalValue& out)
    {
        TEvalValue right;
        Append->Eval(e, s, right);
        EvalDeref(right);
        TEvalValue& cell = *B.Cell;
        // anything else takes the general path, errors included
        if (right.Type != evString || !B.Valid(s) || cell.Type != evString ||
            int64_t(cell.Text.size()) + int64_t(right.Text.size()) > EvalMaxStringLength)
            return false;
        cell.Text += right.Text;
        out = cell;
        return true;
    }

    // What goes into the target: the value itself where the line's value
    // is not used (the line then keeps none), else a copy.
    static TEvalValue Stored(TEvalValue& out, bool unused)
    {
        if (unused)
            return std::move(out);
        return out;
    }

    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        // only this node, the line's own, may leave its value out
        const bool unused = s.Unused;
        s.Unused = false;
        // A number into a remembered number variable, as the general path
        // below would write it.
        if (Rhs->Pure && B.Valid(s) && B.Kind != bnNone && B.Cell && B.Cell->Type == evNumber &&
            !B.Var->ReadOnly && !(B.Kind == bnGlobal && !B.NoMember && ClassOf(s))) {
            double n;
            uint64_t epoch = EvalBindingEpoch();
            if (Rhs->Number(e, s, n) && EvalBindingEpoch() == epoch) {
                B.Cell->Number = n;
                SetNumber(out, n);
                return;
            }
        }
        TEvalObjVMT* d = ClassOf(s);
        TNativeObject* dInst = InstanceOf(s);
        TEvalVariable* target = nullptr;
        int member = -1;
        bool global = false;
        if (B.Valid(s) && B.Kind != bnNone) {
            target = B.Var;
            global = B.Kind == bnGlobal;
            if (global && d && !B.NoMember && (member = d->IndexOfMember(dInst, Name)) >= 0)
                target = nullptr;
        } else {
            B.Kind = bnNone;
            B.NoMember = false;
            if (s.Locals && (target = FindLocal(*s.Locals, Name, B)))
                B.Set(s, target, bnLocal);
            if (!target && d) {
                if ((target = d->FindProperty(Name)))
                    B.Set(s, target, bnProperty);
                else
                    member = d->IndexOfMember(dInst, Name);
            }
            if (!target && member < 0) {
                target = e.FindVariable(Name, &s, nullptr);
                global = true;
                if (target) {
                    B.Set(s, target, bnGlobal);
                    B.NoMember = !d || d->MembersFollowBindings();
                }
            }
        }
        // The target is found before the value is computed. A value that
        // calls out may redeclare names: the target is then held.
        std::shared_ptr<TNameCollectionItem> keep;
        if (target && !Rhs->Pure)
            keep = target->shared_from_this();
        uint64_t epoch = EvalBindingEpoch();
        if (target && Rhs->Pure && !target->ReadOnly && B.Valid(s) && B.Var == target && B.Cell &&
            B.Cell->Type == evNumber) {
            double n;
            if (Rhs->Number(e, s, n) && EvalBindingEpoch() == epoch) {
                B.Cell->Number = n;
                SetNumber(out, n);
                return;
            }
        }
        if (target && Append && !target->ReadOnly && B.Valid(s) && B.Var == target && B.Cell &&
            B.Cell->Type == evString && AppendInPlace(e, s, out))
            return;
        Rhs->Eval(e, s, out);
        if (target && !keep && EvalBindingEpoch() != epoch) {
            // Only a native getter could have changed names while the value
            // was read, and the target found before may be gone: look again.
            B.Kind = bnNone;
            target = nullptr;
            member = -1;
            global = false;
            if (s.Locals)
                target = s.Locals->Find(Name);
            if (!target && d && !(target = d->FindProperty(Name)))
                member = d->IndexOfMember(dInst, Name);
            if (!target && member < 0) {
                target = e.FindVariable(Name, &s, nullptr);
                global = true;
            }
        }
        if (target) {
            TEvalValue copy = Stored(out, unused);
            if (global)
                target->SetValue(nullptr, &e, copy, true);
            else
                target->SetValue(s.Obj, s.Instance, copy, true);
            if (unused)
                ResetValue(out);
        } else if (member >= 0) {
            d->WriteMember(dInst, member, out);
        } else {
            auto var = std::make_shared<TVariable>();
            s.EnsurePrivates().Declare(Name, var);
            TEvalValue copy = Stored(out, unused);
            var->SetValue(nullptr, nullptr, copy, true);
            if (unused)
                ResetValue(out);
        }
    }
};

struct TRef : TEvalNode
{
    std::string Name;
    TPos Pos;
    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        TEvalVariable* var = e.FindVariable(Name, &s, nullptr);
        if (!var)
            FailAt(e, s, Pos, Fmt(msg::UnknownVariable, Name));
        out = TEvalValue::FromReference(std::static_pointer_cast<TEvalVariable>(var->shared_from_this()));
    }
};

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
        Left->Eval(e, s, out);
        if (out.Type == evLogical && ((Op == 'A' && !out.Logical) || (Op == 'O' && out.Logical)))
            return;
        TEvalValue right;
        Right->Eval(e, s, right);
        // numbers on both sides after all (calls that gave numbers)
        if (out.Type == evNumber && right.Type == evNumber && Arith(out.Number, right.Number, out))
            return;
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

void CallLabelled(TSystemEval& e, TEvalState& s, const std::string& name, bool bareName,
                  std::shared_ptr<TEvalMember> member, TEvalFuncArgs& args, TCustomEvalObject* obj,
                  TNativeObject* instance, TEvalObjVMT* vmt, TEvalValue& result)
{
    try {
        e.CallMember(result, std::move(member), args, obj, instance, vmt, &s);
    } catch (platform::base::EAbort&) {
        throw;
    } catch (Exception& ex) {
        e.LabelCallError(s, name, bareName, ex);
        throw;
    }
}

// A script procedure its class still holds (no class changed its members
// since it was found): called without taking a reference to it, as the
// call holds its source and parameter line itself.
void CallScriptLabelled(TSystemEval& e, TEvalState& s, const std::string& name, const TEvalMember& member,
                        TEvalFuncArgs& args, TEvalValue& result)
{
    try {
        e.CallScript(member, &args, s.Obj, &s, result);
    } catch (platform::base::EAbort&) {
        throw;
    } catch (Exception& ex) {
        e.LabelCallError(s, name, true, ex);
        throw;
    }
}

// Argument lists of ended calls, emptied, lent to the next calls: a call
// would otherwise allocate its list each time.
std::vector<std::vector<TEvalValue>>& ArgPool()
{
    static auto* pool = new std::vector<std::vector<TEvalValue>>;
    return *pool;
}

struct TPooledArgs : TEvalFuncArgs
{
    TPooledArgs()
    {
        auto& pool = ArgPool();
        if (!pool.empty()) {
            m_values.swap(pool.back());
            pool.pop_back();
        }
    }
    ~TPooledArgs() override
    {
        // freeing the values may run scripts, which may lend lists too
        m_values.clear();
        auto& pool = ArgPool();
        if (pool.size() < 64 && m_values.capacity() <= 16)
            pool.push_back(std::move(m_values));
    }
};

// An argument list; a missing argument (",,") is NIL.
struct TArgs
{
    std::vector<PNode> Items;
    void Eval(TSystemEval& e, TEvalState& s, TEvalFuncArgs& args)
    {
        for (PNode& item : Items) {
            if (!item) {
                args.AddValue();
                continue;
            }
            TEvalValue v;
            item->Eval(e, s, v);
            args.AddMoved(std::move(v));
        }
    }
};

struct TCall : TEvalNode
{
    std::string Name;
    TArgs Args;
    TPos Pos, After;
    // The member found for a class pair while no class changed its members.
    // Held weakly: a procedure that calls itself would otherwise keep its
    // own source, and so itself, alive after its class let it go.
    uint64_t Epoch = 0;
    TEvalObjVMT* Cls = nullptr;
    TEvalObjVMT* Own = nullptr;
    std::weak_ptr<TEvalMember> Member;
    TEvalMember* Held = nullptr;
    bool Found = false;
    int8_t PureArgs = -1;
    TCall() { Pure = false; }

    bool ArgsPure()
    {
        if (PureArgs < 0) {
            PureArgs = 1;
            for (const PNode& item : Args.Items)
                if (item && !item->Pure)
                    PureArgs = 0;
        }
        return PureArgs != 0;
    }

    // A procedure with LOCAL parameters, none repeated, or with none at
    // all, run without a debugger: the arguments go straight into a set
    // made ready for its parameter line (an empty line gets no set, as
    // binding it gives none), and its text runs on a state made here as
    // Execute makes it for a call (written out: going through a shared
    // set-up function measured a tenth slower per call).
    bool CallDirect(TSystemEval& e, TEvalState& s, const TEvalMember& m, TEvalValue& out)
    {
        const TEvalParams* params = m.Params.get();
        if (e.Debugger || !params || params->Private || !m.Source || !SameText(params->Text, m.ArgText))
            return false;
        if (params->Uniform)
            return RunDirect<true>(e, s, m, out);
        if (params->Names.empty() && !params->Fails)
            return RunDirect<false>(e, s, m, out);
        return false;
    }

    template <bool WithSet> bool RunDirect(TSystemEval& e, TEvalState& s, const TEvalMember& m, TEvalValue& out)
    {
        const TEvalParams* params = m.Params.get();
        // held past the run: the class may let them go meanwhile, and the
        // set goes back to the line
        std::shared_ptr<const TEvalParams> heldParams = m.Params;
        std::shared_ptr<TEvalSource> source = m.Source;
        struct TGiveBack
        {
            const TEvalParams* params;
            std::unique_ptr<TPrivateVariables> set;
            ~TGiveBack()
            {
                if constexpr (WithSet)
                    GiveBackParamSet(params, set);
            }
        } locals{params, WithSet ? TakeParamSet(*params) : nullptr};
        TPrivateVariables* set = locals.set.get();
        const int bound = WithSet ? set->LayoutCount : 0;
        const size_t count = Args.Items.size();
        for (size_t i = 0; i < count; ++i) {
            // a missing argument stays NIL, as the set comes emptied
            if (TEvalNode* item = Args.Items[i].get()) {
                if (int(i) < bound) {
                    item->Eval(e, s, static_cast<TVariable*>(set->Var(int(i)))->Cell());
                } else {
                    TEvalValue unused;
                    item->Eval(e, s, unused);
                }
            }
        }
        MoveTo(s, After);
        ResetValue(out);
        try {
            TEvalState run;
            run.Eval = &e;
            run.Source = source.get();
            run.Text = source->Text.c_str();
            run.Parent = &s;
            run.Locals = set;
            if (s.Obj) {
                run.Obj = s.Obj;
            } else {
                run.Instance = s.Instance;
                run.Vmt = s.Vmt;
            }
            run.Step = s.Step;
            run.PollClock = s.PollClock;
            e.ErrorPositioned = false;
            e.Run(run, true, out);
        } catch (platform::base::EAbort&) {
            throw;
        } catch (Exception& ex) {
            e.LabelCallError(s, Name, true, ex);
            throw;
        }
        return true;
    }

    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        TEvalObjVMT* cls = (s.Obj || s.Vmt) ? ClassOf(s) : nullptr;
        std::shared_ptr<TEvalMember> member;
        bool known = Epoch == EvalMemberEpoch() && Cls == cls && Own == e.Vmt;
        // Members leave a class only with its member epoch moving: while it
        // stays, the member found is still there.
        // Arguments that call out could change the class before the call.
        if (known && Found && Held->Kind == mkScript && ArgsPure()) {
            if (CallDirect(e, s, *Held, out))
                return;
            TPooledArgs args;
            Args.Eval(e, s, args);
            MoveTo(s, After);
            out = TEvalValue();
            CallScriptLabelled(e, s, Name, *Held, args, out);
            return;
        }
        if (known && Found && !(member = Member.lock()))
            known = false;
        if (!known) {
            member = cls ? cls->FindMember(Name) : nullptr;
            if (!member && e.Vmt) {
                auto it = e.Vmt->Members.find(Name);
                if (it != e.Vmt->Members.end())
                    member = it->second;
            }
            Member = member;
            Held = member.get();
            Found = member != nullptr;
            Epoch = EvalMemberEpoch();
            Cls = cls;
            Own = e.Vmt;
        }
        if (!member)
            FailAt(e, s, Pos, Fmt(msg::UnknownFunction, Name));
        TPooledArgs args;
        Args.Eval(e, s, args);
        MoveTo(s, After);
        out = TEvalValue();
        CallLabelled(e, s, Name, true, std::move(member), args, s.Obj, s.Instance, s.Vmt, out);
    }
};

struct TArrayLit : TEvalNode
{
    std::vector<PNode> Items;
    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        auto arr = std::make_shared<TEvalArray>();
        for (PNode& item : Items) {
            TEvalValue v;
            if (item)
                item->Eval(e, s, v);
            arr->AddMoved(std::move(v));
        }
        out = TEvalValue::FromArray(std::move(arr));
    }
};

bool Logical(TEvalValue& v)
{
    EvalDeref(v);
    return v.Type == evLogical;
}

struct TInlineIf : TEvalNode
{
    PNode Cond, A, B;
    TPos AfterComma;
    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        TEvalValue cond;
        Cond->Eval(e, s, cond);
        if (!Logical(cond))
            FailAt(e, s, AfterComma, msg::LogicExpected);
        out = TEvalValue();
        if (cond.Logical)
            A->Eval(e, s, out);
        else if (B)
            B->Eval(e, s, out);
        e.IsStatementIf = false;
    }
};

// "[...]" after a value: array elements, or a member of an object by name
// or number.
struct TIndex : TEvalNode
{
    PNode Base;
    std::vector<PNode> Index;
    std::vector<TPos> After;  // after each index
    std::string SecondText;   // the token after the first index
    PNode Rhs;

    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        Base->Eval(e, s, out);
        EvalDeref(out);
        if (out.Type == evObject || out.Type == evObjectRef) {
            TEvalValue target = std::move(out);
            TEvalValue idx;
            Index[0]->Eval(e, s, idx);
            EvalDeref(idx);
            if (idx.Type != evString && idx.Type != evNumber)
                FailAt(e, s, After[0], Fmt(msg::ExpectedFound, "String", EvalTypeName(idx.Type)));
            if (Index.size() != 1)
                FailAt(e, s, After[0], Fmt(msg::ExpectedFound, "]", SecondText));
            TEvalObjVMT* vmt = target.Type == evObject ? target.Object()->Vmt : target.Vmt;
            TNativeObject* inst = target.Type == evObject ? target.Object()->Instance() : target.Native;
            int i = vmt->MemberAt(inst, idx);
            if (i < 0)
                FailAt(e, s, After[0], Fmt(msg::FieldNotFound, idx.Type == evString ? idx.Text : std::string()));
            out = TEvalValue();
            if (Rhs) {
                Rhs->Eval(e, s, out);
                vmt->WriteMember(inst, i, out);
            } else {
                vmt->ReadMember(inst, i, out);
            }
            return;
        }
        std::shared_ptr<TEvalArray> last;
        int lastIndex = 0;
        for (size_t k = 0; k < Index.size(); ++k) {
            TEvalValue idx;
            Index[k]->Eval(e, s, idx);
            EvalDeref(out);
            if (out.Type != evArray)
                FailAt(e, s, After[k], Fmt(msg::ExpectedFound, "Array or Object", EvalTypeName(out.Type)));
            EvalDeref(idx);
            if (idx.Type != evNumber)
                FailAt(e, s, After[k], Fmt(msg::ExpectedFound, "Double", EvalTypeName(idx.Type)));
            double r = EvalRound(idx.Number);
            if (!(r >= 1 && r <= out.Array()->Count()))
                FailAt(e, s, After[k], Fmt(msg::ArrayRange, EvalNumberToText(r)));
            last = out.ArrayPtr();
            lastIndex = int(r) - 1;
            out = last->Raw(lastIndex);
        }
        if (Rhs) {
            Rhs->Eval(e, s, out);
            if (last && lastIndex < last->Count())
                last->Raw(lastIndex) = out;
        }
    }
};

struct TMemberNode : TEvalNode
{
    PNode Base;
    uint8_t Kind = tkMember;
    std::string Name;
    TPos Pos, After;
    TArgs Args;
    PNode Rhs;

    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        Base->Eval(e, s, out);
        EvalDeref(out);
        if (out.Type != evObject && out.Type != evObjectRef)
            FailAt(e, s, Pos, Fmt(msg::Expected, "Object"));
        TEvalValue target = std::move(out);
        out = TEvalValue();
        TEvalObject* obj = target.Type == evObject ? target.Object() : nullptr;
        TEvalObjVMT* vmt = obj ? obj->Vmt : target.Vmt;
        TNativeObject* inst = obj ? obj->Instance() : target.Native;
        if (Kind == tkMethod) {
            TEvalObjVMT* cls = obj ? obj->Vmt : vmt;
            std::shared_ptr<TEvalMember> member = cls ? cls->FindMember(Name) : nullptr;
            if (!member)
                FailAt(e, s, Pos, Fmt(msg::UnknownFunction, Name));
            TPooledArgs args;
            Args.Eval(e, s, args);
            MoveTo(s, After);
            TEvalValue result;
            CallLabelled(e, s, Name, false, std::move(member), args, obj, inst, vmt, result);
            out = std::move(result);
            return;
        }
        auto keep = FindMemberAccess(vmt, inst, Name);
        TEvalVariable* prop = keep.get();
        if (!prop)
            FailAt(e, s, Pos, Fmt(msg::UnknownVariable, Name));
        if (Kind == tkMember) {
            prop->GetValue(obj, inst, out);
            return;
        }
        Rhs->Eval(e, s, out);
        TEvalValue copy = out;
        prop->SetValue(obj, inst, copy, true);
    }
};

struct TArrow : TEvalNode
{
    PNode Base;
    TPos Pos;
    PNode Inner;  // "->(...)"
    std::string Name;
    TPos NamePos;
    PNode Rhs;

    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        Base->Eval(e, s, out);
        EvalDeref(out);
        if (out.Type != evObject && out.Type != evObjectRef)
            FailAt(e, s, Pos, Fmt(msg::NotObject, ""));
        TEvalValue target = std::move(out);
        out = TEvalValue();
        TEvalObject* obj = target.Type == evObject ? target.Object() : nullptr;
        TEvalObjVMT* vmt = obj ? obj->Vmt : target.Vmt;
        TNativeObject* inst = obj ? obj->Instance() : target.Native;
        if (Inner) {
            TEvalValue result;
            {
                TContextGuard restore{s, s.Obj, s.Instance, s.Vmt};
                s.Obj = obj;
                s.Instance = inst;
                s.Vmt = vmt;
                BumpBindingEpoch();
                Inner->Eval(e, s, result);
            }
            out = std::move(result);
            return;
        }
        int i = vmt ? vmt->IndexOfMember(inst, Name) : -1;
        if (i < 0)
            FailAt(e, s, NamePos, Fmt(msg::FieldNotFound, Name));
        if (!Rhs) {
            vmt->ReadMember(inst, i, out);
            return;
        }
        Rhs->Eval(e, s, out);
        vmt->WriteMember(inst, i, out);
    }
};

// The compiler: the token reader's grammar, building nodes instead of
// computing. It runs on the live state's token fields, which the caller
// puts back afterwards.
class TCompiler
{
public:
    TCompiler(TSystemEval& e, TEvalState& s) : m_e(e), m_s(s) {}

    PNode Expression()
    {
        if (++m_depth > 100)
            throw TRefuse();
        PNode left = Primary();
        left = Binary(0, std::move(left));
        --m_depth;
        return left;
    }

private:
    TSystemEval& m_e;
    TEvalState& m_s;
    int m_depth = 0;
    int m_chain = 0;

    void Next(bool checkKeywords = true, bool bracketIsIndex = false) { NextToken(m_s, checkKeywords, bracketIsIndex); }

    static bool Pure(const PNode& n) { return !n || n->Pure; }

    PNode Binary(int minLevel, PNode left)
    {
        for (;;) {
            if (m_s.Tok.Kind != tkOperator)
                return left;
            char op = m_s.Tok.Text[0];
            int level = OperatorLevel(op);
            if (level < 0)
                throw TRefuse();
            if (level < minLevel)
                return left;
            if (level > minLevel) {
                left = Binary(level, std::move(left));
                continue;
            }
            Next();
            PNode right = Primary();
            right = Binary(minLevel + 1, std::move(right));
            if (++m_chain > MaxTreeHeight)
                throw TRefuse();
            auto node = std::make_unique<TBinary>();
            node->Op = op;
            node->Pure = left->Pure && right->Pure;
            node->Left = std::move(left);
            node->Right = std::move(right);
            node->After = PosOf(m_s);
            left = std::move(node);
        }
    }

    PNode Primary()
    {
        if (++m_depth > 100)
            throw TRefuse();
        char prefix = 0;
        if (m_s.Tok.Kind == tkOperator) {
            prefix = m_s.Tok.Text[0];
            Next();
        }
        PNode value;
        bool postfix = false;
        switch (m_s.Tok.Kind) {
        case tkLParen:
            Next();
            value = Expression();
            if (!IsDelimToken(m_s, ')'))
                throw TRefuse();
            Next();
            postfix = true;
            break;
        case tkNumber: {
            if (m_s.Tok.HasNumber) {
                auto c = std::make_unique<TConst>();
                c->V = TEvalValue::FromNumber(m_s.Tok.Number);
                value = std::move(c);
            } else {
                auto c = std::make_unique<TBadNumber>();
                c->Text = m_s.Tok.Text;
                value = std::move(c);
            }
            Next();
            break;
        }
        case tkString: {
            auto c = std::make_unique<TConst>();
            c->V = TEvalValue::FromString(m_s.Tok.Text);
            value = std::move(c);
            Next();
            break;
        }
        case tkLogical: {
            auto c = std::make_unique<TConst>();
            c->V = TEvalValue::FromBool(m_s.Tok.Text[0] == 'T' || m_s.Tok.Text[0] == 'Y');
            value = std::move(c);
            Next();
            break;
        }
        case tkKeyword:
            if (m_s.Tok.Keyword == kwNil) {
                value = std::make_unique<TConst>();
                Next();
            } else if (m_s.Tok.Keyword == kwIf) {
                value = InlineIf();
            } else {
                value = std::make_unique<TConst>();
            }
            break;
        case tkBlockStart: value = CodeBlock(); break;
        case tkArrayStart: value = ArrayLiteral(); break;
        case tkName: {
            auto n = std::make_unique<TName>();
            n->Name = m_s.Tok.Text;
            n->Pos = PosOf(m_s);
            value = std::move(n);
            Next(true, true);
            postfix = true;
            break;
        }
        case tkCall: {
            auto c = std::make_unique<TCall>();
            c->Name = m_s.Tok.Text;
            c->Pos = PosOf(m_s);
            Arguments(c->Args);
            c->After = PosOf(m_s);
            value = std::move(c);
            postfix = true;
            break;
        }
        case tkAssign: {
            auto a = std::make_unique<TAssign>();
            a->Name = m_s.Tok.Text;
            Next();
            a->Rhs = Expression();
            if (auto* plus = dynamic_cast<TBinary*>(a->Rhs.get()))
                if (auto* left = dynamic_cast<TName*>(plus->Left.get()))
                    if (plus->Op == '+' && left->Name == a->Name && plus->Right->Pure)
                        a->Append = plus->Right.get();
            value = std::move(a);
            break;
        }
        case tkRef: {
            Next();
            if (m_s.Tok.Kind != tkName)
                throw TRefuse();
            auto r = std::make_unique<TRef>();
            r->Name = m_s.Tok.Text;
            r->Pos = PosOf(m_s);
            value = std::move(r);
            Next(true, true);
            postfix = true;
            break;
        }
        default: throw TRefuse();
        }
        if (postfix)
            value = Postfix(std::move(value));
        if (prefix) {
            auto m = std::make_unique<TMonadic>();
            m->Op = prefix;
            m->Pure = value->Pure;
            m->Operand = std::move(value);
            m->After = PosOf(m_s);
            value = std::move(m);
        }
        --m_depth;
        return value;
    }

    PNode Postfix(PNode value)
    {
        for (;;) {
            if (++m_chain > MaxTreeHeight)
                throw TRefuse();
            switch (m_s.Tok.Kind) {
            case tkIndex: value = Index(std::move(value)); break;
            case tkMember:
            case tkMethod:
            case tkMemberAssign: value = Member(std::move(value)); break;
            case tkArrow: value = Arrow(std::move(value)); break;
            default: return value;
            }
        }
    }

    // As the reader's list walk: false at the closer.
    bool NextListItem(char closer, bool& first)
    {
        if (IsDelimToken(m_s, closer)) {
            Next(true, true);
            return false;
        }
        if (m_s.Tok.Kind == tkNone)
            throw TRefuse();
        if (m_s.Tok.Kind == tkDelim && m_s.Tok.Text[0] != ',')
            throw TRefuse();
        Next();
        if (first && IsDelimToken(m_s, closer)) {
            Next(true, false);
            return false;
        }
        first = false;
        return true;
    }

    void Arguments(TArgs& args)
    {
        bool first = true;
        while (NextListItem(')', first)) {
            if (m_s.Tok.Kind == tkDelim) {
                args.Items.emplace_back();
                continue;
            }
            args.Items.push_back(Expression());
        }
    }

    bool TakeAssign()
    {
        if (m_s.Tok.Kind == tkDelim && m_s.Tok.Text[0] == ':' && m_s.Text[m_s.Cur] == '=') {
            ++m_s.Cur;
            SkipBlanks(m_s.Text, m_s.Cur);
            Next();
            return true;
        }
        return false;
    }

    PNode Index(PNode base)
    {
        auto node = std::make_unique<TIndex>();
        node->Pure = base->Pure;
        node->Base = std::move(base);
        bool first = true;
        while (NextListItem(']', first)) {
            if (m_s.Tok.Kind == tkDelim)
                throw TRefuse();
            node->Index.push_back(Expression());
            node->Pure = node->Pure && node->Index.back()->Pure;
            node->After.push_back(PosOf(m_s));
            if (node->Index.size() == 1)
                node->SecondText = m_s.Tok.Text;
        }
        // "[]" reads differently for objects and arrays
        if (node->Index.empty())
            throw TRefuse();
        if (TakeAssign()) {
            node->Rhs = Expression();
            node->Pure = false;
        }
        return node;
    }

    PNode Member(PNode base)
    {
        auto node = std::make_unique<TMemberNode>();
        node->Pure = false;
        node->Base = std::move(base);
        node->Kind = m_s.Tok.Kind;
        node->Name = m_s.Tok.Text;
        node->Pos = PosOf(m_s);
        if (node->Kind == tkMethod) {
            Arguments(node->Args);
            node->After = PosOf(m_s);
        } else {
            Next(true, node->Kind == tkMember);
            if (node->Kind == tkMemberAssign)
                node->Rhs = Expression();
        }
        return node;
    }

    PNode Arrow(PNode base)
    {
        auto node = std::make_unique<TArrow>();
        node->Pure = false;
        node->Base = std::move(base);
        node->Pos = PosOf(m_s);
        Next(false, false);
        if (m_s.Tok.Kind == tkLParen) {
            Next();
            node->Inner = Expression();
            if (!IsDelimToken(m_s, ')'))
                throw TRefuse();
            Next();
            return node;
        }
        if (m_s.Tok.Kind != tkName && m_s.Tok.Kind != tkAssign)
            throw TRefuse();
        bool assign = m_s.Tok.Kind == tkAssign;
        node->Name = m_s.Tok.Text;
        node->NamePos = PosOf(m_s);
        if (!assign) {
            Next(true, true);
            return node;
        }
        Next();
        node->Rhs = Expression();
        return node;
    }

    PNode InlineIf()
    {
        // Only the inline form: "IF(" condition "," ...; the statement IF
        // stays with the reader.
        Next();
        if (m_s.Tok.Kind != tkLParen)
            throw TRefuse();
        Next();
        auto node = std::make_unique<TInlineIf>();
        node->Cond = Expression();
        if (!IsDelimToken(m_s, ','))
            throw TRefuse();
        Next();
        node->AfterComma = PosOf(m_s);
        node->A = Expression();
        if (IsDelimToken(m_s, ',')) {
            Next();
            node->B = Expression();
        } else if (!IsDelimToken(m_s, ')')) {
            throw TRefuse();
        }
        Next(true, true);
        node->Pure = node->Cond->Pure && node->A->Pure && Pure(node->B);
        return node;
    }

    PNode ArrayLiteral()
    {
        auto node = std::make_unique<TArrayLit>();
        bool first = true;
        while (NextListItem('}', first)) {
            if (m_s.Tok.Kind != tkDelim) {
                node->Items.push_back(Expression());
                node->Pure = node->Pure && node->Items.back()->Pure;
            } else {
                node->Items.emplace_back();
            }
        }
        return node;
    }

    PNode CodeBlock()
    {
        int start = m_s.Cur;
        bool first = true;
        while (NextListItem('|', first)) {
            if (m_s.Tok.Kind == tkKeyword && (m_s.Tok.Keyword == kwLocal || m_s.Tok.Keyword == kwPublic))
                Next();
            if (m_s.Tok.Kind != tkName)
                throw TRefuse();
            Next();
        }
        for (;;) {
            if (IsDelimToken(m_s, '}'))
                break;
            if (m_s.Tok.Kind == tkNone)
                throw TRefuse();
            Expression();
            if (IsDelimToken(m_s, ',')) {
                Next();
                continue;
            }
            if (!IsDelimToken(m_s, '}'))
                throw TRefuse();
        }
        int end = m_s.TokenPos;
        auto node = std::make_unique<TBlockConst>();
        node->Block = std::make_shared<TEvalCodeBlock>();
        node->Block->Text = std::string(m_s.Text + start, m_s.Text + (end > start ? end : start));
        Next(true, true);
        return node;
    }
};

} // namespace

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
        double Run() const
        {
            const TOp* o = Ops.data();
            switch (Shape) {
            case 1: return *o[0].At;
            case 2: return Apply(o[2].Kind, *o[0].At, *o[1].At);
            case 3: return Apply(o[4].Kind, *o[0].At, Apply(o[3].Kind, *o[1].At, *o[2].At));
            case 4: return Apply(o[4].Kind, Apply(o[2].Kind, *o[0].At, *o[1].At), *o[3].At);
            default: break;
            }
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
    bool Ready(const TEvalState& s)
    {
        for (TName* n : Names)
            if (!n->B.Valid(s) || !n->B.Cell || n->B.Cell->Type != evNumber ||
                (n->B.Kind != bnLocal && !(n->B.Kind == bnGlobal && (n->B.NoMember || !ClassOf(s)))))
                return false;
        for (TSet& set : Sets) {
            TBinding& b = set.Node->B;
            if (!b.Valid(s) || b.Kind == bnNone || !b.Cell || b.Cell->Type != evNumber || b.Var->ReadOnly ||
                (b.Kind == bnGlobal && !b.NoMember && ClassOf(s)))
                return false;
            set.Cell = &b.Cell->Number;
        }
        auto take = [](TSum& sum) {
            for (TOp& op : sum.Ops)
                if (op.Kind == TOp::Leaf)
                    op.At = op.Var ? &op.Var->B.Cell->Number : &op.Value;
        };
        for (TSet& set : Sets)
            take(set.Sum);
        take(Left);
        take(Right);
        return true;
    }

    bool Condition() const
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

TNumTurn* MakeNumTurn(TEvalSourceCache& cache, const std::vector<TEvalExpr*>& body, TEvalExpr* step, TEvalExpr* cond)
{
    auto t = std::make_unique<TNumTurn>();
    for (TEvalExpr* x : body)
        if (!t->Add(x))
            return nullptr;
    t->BodyCount = t->Sets.size();
    if (!t->BodyCount || (step && !t->Add(step)))
        return nullptr;
    auto* c = dynamic_cast<TBinary*>(cond->Root.get());
    if (!c || !c->Pure || !IsComparisonOperator(c->Op) || !TNumTurn::Flatten(c->Left.get(), t->Left, t->Names) ||
        !TNumTurn::Flatten(c->Right.get(), t->Right, t->Names))
        return nullptr;
    t->Cmp = c->Op;
    cache.NumTurns.push_back(std::move(t));
    return cache.NumTurns.back().get();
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
    if (int t = x.Root->Test(eval, s); t >= 0)
        return t;
    TEvalValue v;
    RunExpr(eval, s, x, v, false, false);
    EvalDeref(v);
    return v.Type != evLogical ? -1 : v.Logical != 0;
}

void RunExpr(TSystemEval& eval, TEvalState& s, TEvalExpr& x, TEvalValue& result, bool skip, bool leave)
{
    if (!skip) {
        ResetValue(result);
        x.Root->Eval(eval, s, result);
    }
    if (leave)
        LeaveAfter(s, x);
}

} // namespace orv::script
