// The nodes of compiled expressions that name a variable: remembered
// lookups, names, assignments and references. Included by EvalCompile.cpp
// alone, as EvalCompileNodes.h.
#pragma once

#include "script/EvalCompileNodes.h"

namespace orv::script {

namespace {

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
    [[gnu::always_inline]] bool Valid(const TEvalState& s) const
    {
        return Epoch == EvalBindingEpoch() && (Serial == s.Serial || SameCaller(s));
    }
    bool SameCaller(const TEvalState& s) const { return SameCallerHere(s); }
    // Inline where a name's read is all a run does with it (GETX's "RETURN X").
    [[gnu::always_inline]] bool SameCallerHere(const TEvalState& s) const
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

    // What a plain variable's GetValue does: a copy of the cell, field by
    // field where neither side holds text or a shared part.
    [[gnu::always_inline]] static void CopyCell(const TEvalValue& c, TEvalValue& out)
    {
        if (!CopyPlainCell(c, out)) [[unlikely]]
            CopyValue(c, out);
    }
    // False, copying nothing, where either side holds text or a shared part.
    [[gnu::always_inline]] static bool CopyPlainCell(const TEvalValue& c, TEvalValue& out)
    {
        if (c.Shared || !c.Text.empty() || out.Shared || !out.Text.empty()) [[unlikely]]
            return false;
        out.Type = c.Type;
        out.Logical = c.Logical;
        out.RefKind = c.RefKind;
        out.Number = c.Number;
        out.Native = c.Native;
        out.Vmt = c.Vmt;
        return true;
    }
    [[gnu::noinline]] static void CopyValue(const TEvalValue& c, TEvalValue& out) { out = c; }

    // A parameter's cell inline; lookups out of line.
    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        if (TVariable* v = LayoutVar(s); v && CopyPlainCell(v->Cell(), out)) [[likely]]
            return;
        EvalFully(e, s, out);
    }

    // A remembered lookup's plain cell, which is what the lookup below
    // copies, without the rest of it.
    [[gnu::noinline]] void EvalFully(TSystemEval& e, TEvalState& s, TEvalValue& out)
    {
        if (TVariable* v = LayoutVar(s)) {
            out = v->Cell();
            return;
        }
        if (B.Epoch == EvalBindingEpoch() && B.Cell) [[likely]] {
            if (B.Serial == s.Serial) {
                if (B.Kind == bnLocal || B.Kind == bnProperty || (B.Kind == bnGlobal && (B.NoMember || !ClassOf(s))))
                    return CopyCell(*B.Cell, out);
            } else if (B.SameCallerHere(s) && (B.NoMember || !B.Cls)) {
                // a global found in the same class as now (SameCallerHere)
                return CopyCell(*B.Cell, out);
            }
        }
        EvalLookup(e, s, out);
    }

    [[gnu::noinline]] void EvalLookup(TSystemEval& e, TEvalState& s, TEvalValue& out)
    {
        if (!B.Valid(s))
            Resolve(e, s);
        // a plain variable's cell is what its GetValue copies
        switch (B.Kind) {
        case bnLocal:
        case bnProperty:
            if (B.Cell)
                CopyCell(*B.Cell, out);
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
                CopyCell(*B.Cell, out);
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

    // The number without looking up: false where the name is not a
    // remembered lookup that holds a number now (NumberOf then decides).
    // Without Bound only a parameter's cell is read: the quick paths of
    // operators then save no register.
    template <bool Bound = true>
    [[gnu::always_inline]] bool QuickNumber(const TEvalState& s, double& d) const
    {
        if (TVariable* v = LayoutVar(s)) {
            const TEvalValue& cell = v->Cell();
            d = cell.Number;
            return cell.Type == evNumber;
        }
        if (!Bound)
            return false;
        if (!B.Valid(s) || !B.Cell || B.Cell->Type != evNumber ||
            (B.Kind != bnLocal && !(B.Kind == bnGlobal && (B.NoMember || !ClassOf(s)))))
            return false;
        d = B.Cell->Number;
        return true;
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

struct TBinary;

inline bool IsArithmetic(char op)
{
    return op == '+' || op == '-' || op == '*' || op == '/';
}

struct TAssign : TEvalNode
{
    std::string Name;
    PNode Rhs;
    TBinding B;
    // "name := name + pure": the text is appended in the variable instead
    // of copying the whole string out and back.
    TEvalNode* Append = nullptr;
    // "name := name op value" where the value calls out ("s := s + F()"):
    // the operator's node, whose left operand is then read from the
    // target's own cell (EvalCompileOperators.h).
    TBinary* Update = nullptr;
    void EvalUpdate(TSystemEval& e, TEvalState& s, TEvalValue& out, bool unused);
    TAssign() { Pure = false; }

    bool AppendInPlace(TSystemEval& e, TEvalState& s, TEvalValue& out, bool unused)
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
        // the general path leaves no value where the line's is not used
        if (!unused)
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

    [[gnu::noinline]] static void StoreInLocal(TEvalState& s, TEvalVariable& target, TEvalValue& out, bool unused)
    {
        TEvalValue copy = Stored(out, unused);
        target.SetValue(s.Obj, s.Instance, copy, true);
        if (unused)
            ResetValue(out);
    }

    void Eval(TSystemEval& e, TEvalState& s, TEvalValue& out) override
    {
        // only this node, the line's own, may leave its value out
        const bool unused = s.Unused;
        s.Unused = false;
        if (!Rhs->Pure && B.Kind == bnLocal)
            return EvalIntoLocal(e, s, out, unused);
        if (Append)
            return EvalAppend(e, s, out, unused);
        EvalFully(e, s, out, unused);
    }

    // "name := name + pure" on a remembered string variable that no class
    // member may stand for: the text appended in place, as the general path
    // does once it has found the target.
    [[gnu::noinline]] void EvalAppend(TSystemEval& e, TEvalState& s, TEvalValue& out, const bool unused)
    {
        if (B.Valid(s) && B.Kind != bnNone && !(B.Kind == bnGlobal && !B.NoMember && ClassOf(s)) && B.Cell &&
            B.Cell->Type == evString && !B.Var->ReadOnly && AppendInPlace(e, s, out, unused)) [[likely]]
            return;
        EvalFully(e, s, out, unused);
    }

    // A LOCAL of the run holding a number, given a value that calls out
    // ("s := s + F()"): as the general path takes it, where the target found
    // is never held and mostly stays a number cell.
    [[gnu::noinline]] void EvalIntoLocal(TSystemEval& e, TEvalState& s, TEvalValue& out, const bool unused)
    {
        if (!B.Valid(s) || !B.Cell || B.Cell->Type != evNumber || B.Var->ReadOnly) [[unlikely]]
            return EvalFully(e, s, out, unused);
        if (Update)
            return EvalUpdate(e, s, out, unused);
        TEvalVariable* target = B.Var;
        Rhs->Eval(e, s, out);
        if (target == B.Var && B.Cell && B.Cell->Type == evNumber && !target->ReadOnly && out.Type == evNumber &&
            !out.Shared && out.Text.empty()) [[likely]] {
            B.Cell->Number = out.Number;
            return;
        }
        StoreInLocal(s, *target, out, unused);
    }

    [[gnu::noinline]] void EvalFully(TSystemEval& e, TEvalState& s, TEvalValue& out, const bool unused)
    {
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
        // calls out may redeclare names: the target is then held. A LOCAL
        // of the run needs no holding: nothing a value calls takes it out
        // of the run's set (a LOCAL is never declared twice, callees and
        // blocks declare into sets of their own), and holding cost every
        // such assignment a locked count.
        std::shared_ptr<TNameCollectionItem> keep;
        bool held = false;
        if (target && !Rhs->Pure) {
            held = true;
            if (B.Kind != bnLocal || B.Var != target)
                keep = target->shared_from_this();
        }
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
            B.Cell->Type == evString && AppendInPlace(e, s, out, unused))
            return;
        Rhs->Eval(e, s, out);
        // A number that a call gave, into the number variable found above,
        // as SetValue would store it: "s := s + F()" in a loop.
        if (target && (held || EvalBindingEpoch() == epoch) && target == B.Var && B.Cell &&
            B.Cell->Type == evNumber && !target->ReadOnly &&
            out.Type == evNumber && !out.Shared && out.Text.empty()) {
            B.Cell->Number = out.Number;
            return;
        }
        if (target && !held && EvalBindingEpoch() != epoch) {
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

} // namespace

} // namespace orv::script
