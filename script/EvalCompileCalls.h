// The nodes of compiled expressions that call out or reach into a value:
// calls, array literals, the inline IF, indexes, members and "->". Included
// by EvalCompile.cpp alone, as EvalCompileNodes.h.
#pragma once

#include "script/EvalCompileNodes.h"

namespace orv::script {

namespace {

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
    // Found a script procedure, and the arguments call nothing.
    bool HeldScript = false;
    int8_t PureArgs = -1;
    // The parameter line of Held found fit for a direct call, and whether
    // the call binds it into a set.
    const TEvalParams* Direct = nullptr;
    bool DirectSet = false;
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
    // set-up function measured a tenth slower per call). Whether the
    // procedure is such is decided once for its parameter line as read:
    // the member gets another one only with its text, and its class keeps
    // it while no class changes its members (the call's Epoch).
    bool CallDirect(TSystemEval& e, TEvalState& s, const TEvalMember& m, TEvalValue& out)
    {
        const TEvalParams* params = m.Params.get();
        if (e.Debugger || !m.Source) [[unlikely]]
            return false;
        if (params != Direct || !params) [[unlikely]] {
            Direct = nullptr;
            if (!params || params->Private || !SameText(params->Text, m.ArgText))
                return false;
            if (params->Uniform)
                DirectSet = true;
            else if (params->Names.empty() && !params->Fails)
                DirectSet = false;
            else
                return false;
            Direct = params;
        }
        return DirectSet ? RunDirect<true>(e, s, m, out) : RunDirect<false>(e, s, m, out);
    }

    template <bool WithSet> bool RunDirect(TSystemEval& e, TEvalState& s, const TEvalMember& m, TEvalValue& out)
    {
        const TEvalParams* params = m.Params.get();
        // The class may let the member go during the run: its source then
        // stays until no text runs (KeepSourceWhileRunning), so the call
        // holds none itself, which cost every call a pair of atomic counts.
        // The parameter line is only needed after the run, to take the set
        // back, and is the member's while no class changed its members.
        TEvalSource* source = m.Source.get();
        struct TGiveBack
        {
            const TEvalParams* params;
            std::unique_ptr<TPrivateVariables> set;
            uint64_t members = EvalMemberEpoch();
            ~TGiveBack()
            {
                if constexpr (WithSet) {
                    if (EvalMemberEpoch() == members)
                        GiveBackParamSet(params, set);
                    else
                        ReturnFrameSet(set);
                }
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
        try {
            TEvalState run;
            run.Eval = &e;
            run.Source = source;
            run.Text = source->Text.c_str();
            run.Parent = &s;
            if constexpr (WithSet) {
                // the run begins with it: from now on the run's set is seen
                run.Locals = set;
                set->Unannounced = false;
            }
            if (s.Obj) {
                run.Obj = s.Obj;
            } else {
                run.Instance = s.Instance;
                run.Vmt = s.Vmt;
            }
            run.Step = s.Step;
            run.PollClock = s.PollClock;
            e.ErrorPositioned = false;
            // ReadyPlan, knowing the run reads the source's own text
            static const TEvalSettings& settings = EvalSettings();
            TEvalSourceCache* cache = source->Cache.get();
            if (cache && cache->PlanState == TEvalSourceCache::plReady && !EvalNoCompile &&
                cache->DecimalSeparator == settings.DecimalSeparator) [[likely]] {
                TEvalPlan* plan = cache->Plan.get();
                const TPlanStep& first = plan->Steps.front();
                // the RETURN line's expression empties the result first
                if (first.Kind == TPlanStep::psReturn) {
                    e.RunReturn(run, *first.Line, out);
                } else {
                    ResetValue(out);
                    e.RunPlanned(run, *plan, out);
                }
            } else {
                ResetValue(out);
                e.Run(run, true, out);
            }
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
        TEvalObjVMT* cls = ClassOf(s);
        std::shared_ptr<TEvalMember> member;
        bool known = Epoch == EvalMemberEpoch() && Cls == cls && Own == e.Vmt;
        // Members leave a class only with its member epoch moving: while it
        // stays, the member found is still there, and of the same kind.
        // Arguments that call out could change the class before the call.
        if (known && HeldScript) [[likely]] {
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
            HeldScript = Found && member->Kind == mkScript && ArgsPure();
            Epoch = EvalMemberEpoch();
            Direct = nullptr;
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

} // namespace

bool ExprCallsOut(const TEvalExpr& x)
{
    return !x.Root || !x.Root->Pure;
}

} // namespace orv::script
