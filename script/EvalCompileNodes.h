// The nodes compiled expressions are made of: values, names, assignments
// and operators; the nodes that call out or reach into a value follow in
// EvalCompileCalls.h. Both are EvalCompile.cpp's own and included there
// alone: the nodes keep the internal linkage of its unit, so the compiler
// sees every path whole and inlines it as it did (giving them linkage made
// calls and assignments measurably slower).
#pragma once

#include "script/EvalCache.h"

#include "script/SystemEval.h"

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

[[gnu::always_inline]] inline TEvalObjVMT* ClassOf(const TEvalState& s)
{
    return s.Obj ? s.Obj->Vmt : s.Vmt;
}

[[gnu::always_inline]] inline TNativeObject* InstanceOf(const TEvalState& s)
{
    return s.Obj ? s.Obj->Instance() : s.Instance;
}

// A remembered name lookup, valid for one run while nothing declared,
// removed or renamed a name anywhere.
enum : uint8_t { bnNone, bnLocal, bnProperty, bnGlobal };

// Moves whenever any remembered lookup is made or dropped: what was checked
// of the lookups before holds while it stays (TNumTurn).
uint64_t bindingChanges = 0;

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
    // Where the run that looked stood: its caller and its context. What a
    // run with no sets of its own found is what a later run of the same
    // caller finds too, when it has no sets either and the same context (a
    // small procedure called in a loop, reading its caller's PRIVATE or a
    // PUBLIC).
    uint64_t CallerSerial = 0;
    const TSystemEval* Eval = nullptr;
    const TEvalObjVMT* Cls = nullptr;
    const TNativeObject* Inst = nullptr;
    bool Valid(const TEvalState& s) const
    {
        return Epoch == EvalBindingEpoch() && (Serial == s.Serial || SameCaller(s));
    }
    bool SameCaller(const TEvalState& s) const
    {
        return Kind == bnGlobal && !s.Locals && !s.Privates && s.Parent && s.Parent->Serial == CallerSerial &&
               s.Eval == Eval && ClassOf(s) == Cls && InstanceOf(s) == Inst;
    }
    void Drop()
    {
        ++bindingChanges;
        Kind = bnNone;
        NoMember = false;
    }
    void Set(const TEvalState& s, TEvalVariable* v, uint8_t kind)
    {
        ++bindingChanges;
        Epoch = EvalBindingEpoch();
        Serial = s.Serial;
        Var = v;
        Cell = v->PlainCell();
        Kind = kind;
        // found in a set of the run's own, it is no other run's
        CallerSerial = s.Parent && !s.Locals && !s.Privates ? s.Parent->Serial : 0;
        Eval = s.Eval;
        Cls = ClassOf(s);
        Inst = InstanceOf(s);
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

struct TName : TEvalNode
{
    std::string Name;
    TPos Pos;
    TBinding B;

    // LOCAL, property, dynamic member, then the caller chain and PUBLIC, as
    // the reader looks; a dynamic member is asked every time.
    void Resolve(TSystemEval& e, TEvalState& s)
    {
        B.Drop();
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
        // a plain variable's cell is what its GetValue copies
        switch (B.Kind) {
        case bnLocal:
        case bnProperty:
            if (B.Cell)
                out = *B.Cell;
            else
                B.Var->GetValue(s.Obj, s.Instance, out);
            return;
        case bnGlobal:
            if (TEvalObjVMT* d = ClassOf(s); d && !B.NoMember) {
                int i = d->IndexOfMember(InstanceOf(s), Name);
                if (i >= 0) {
                    d->ReadMember(InstanceOf(s), i, out);
                    return;
                }
            }
            if (B.Cell)
                out = *B.Cell;
            else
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
            B.Drop();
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
        // A number that a call gave, into the number variable found above,
        // as SetValue would store it: "s := s + F()" in a loop.
        if (target && (keep || EvalBindingEpoch() == epoch) && target == B.Var && B.Cell &&
            B.Cell->Type == evNumber && !target->ReadOnly &&
            out.Type == evNumber && !out.Shared && out.Text.empty()) {
            B.Cell->Number = out.Number;
            return;
        }
        if (target && !keep && EvalBindingEpoch() != epoch) {
            // Only a native getter could have changed names while the value
            // was read, and the target found before may be gone: look again.
            B.Drop();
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
