/*
 * Runs script text through an evaluator object whose variables, and those of its parent
 * evaluators, are exposed as numbered members by the "SystemEval" descriptor class. A process-wide
 * list of installers adds native functions to descriptors of that class, both those already
 * registered and those built later. Each entry point (Evaluate, EvaluateValue, ExecuteText,
 * EvalBlock, CallScript) fills a TEvalFrame and hands it to Execute. Parameter lines are read by
 * ReadParams into TEvalParams, and BindParams then builds the private and local sets and copies
 * arguments into them by position. Variable lookup goes through the state's locals, the run
 * lookup, object properties, own variables and then the parent chain.
 */
#include "script/SystemEval.h"

#include "script/EvalCache.h"
#include "script/EvalClassLoader.h"
#include "script/EvalRunLookup.h"
#include "platform/base/Text.h"

#include <cstring>

namespace orv::script {

using platform::base::Exception;

ORV_IMPLEMENT_CLASS(TSystemEval, TCustomEvalObject)
void TSystemEval::DeclareProperties(platform::component::TPropertyTable<TSystemEval>&) {}

namespace {

// A function-local static builds the one shared list on first use, so registration works from any
// static initialiser regardless of file order.
std::vector<std::function<void(TEvalObjVMT&)>>& SystemInstallers()
{
    static std::vector<std::function<void(TEvalObjVMT&)>> installers;
    return installers;
}

// While text runs for a caller, the caller's state speaks for context.
class TContextSwap
{
public:
    // A null state makes the swap do nothing; otherwise the destructor restores the saved object
    // even when the run throws, and BumpBindingEpoch is called on both the swap and the restore.
    TContextSwap(TEvalState* state, TCustomEvalObject* context) : m_state(state)
    {
        if (m_state) {
            m_saved = m_state->Obj;
            m_state->Obj = context;
            BumpBindingEpoch();
        }
    }
    ~TContextSwap()
    {
        if (m_state) {
            m_state->Obj = m_saved;
            BumpBindingEpoch();
        }
    }

private:
    TEvalState* m_state;
    TCustomEvalObject* m_saved = nullptr;
};

// Null for an instance that is not a TSystemEval, so the member loops below run zero times:
// IndexOfMember gives -1 and MemberCount gives 0.
TSystemEval* AsEval(TNativeObject* instance)
{
    return dynamic_cast<TSystemEval*>(instance);
}

} // namespace

TSystemEvalVMT::TSystemEvalVMT(const std::string& name)
    : TEvalObjVMT(name, TSystemEval::StaticClass())
{
    EngineValueMembers = true;
}

std::unique_ptr<TEvalObjVMT> TSystemEvalVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TSystemEvalVMT>(name);
}

// SYSTEM is added as a property; each evaluator's constructor copies the properties into its own
// Variables and points SYSTEM at itself. The installers run after the base members.
void TSystemEvalVMT::AddMembers()
{
    TEvalObjVMT::AddMembers();
    Properties.AddVariable("SYSTEM");
    for (auto& install : SystemInstallers())
        install(*this);
}

TEvalMember* TSystemEvalVMT::AddIndexedMember(const std::string& name, int index)
{
    TEvalMember* m = TEvalObjVMT::AddIndexedMember(name, index);
    m->Kind = mkEvalIndexed;
    return m;
}

// Indexes run across the chain: own variables first, then each parent's after the counts before
// it. With 3 own variables and a name at index 1 of the parent, the result is 3 + 1 = 4. A name
// found in the child shadows the same name in a parent.
int TSystemEvalVMT::IndexOfMember(TNativeObject* instance, const std::string& name)
{
    int passed = 0;
    for (TSystemEval* e = AsEval(instance); e; e = e->ParentEval) {
        if (TEvalVariable* v = e->Variables.Find(name))
            return passed + e->Variables.IndexOf(v);
        passed += e->Variables.Count();
    }
    return -1;
}

int TSystemEvalVMT::MemberCount(TNativeObject* instance)
{
    int n = 0;
    for (TSystemEval* e = AsEval(instance); e; e = e->ParentEval)
        n += e->Variables.Count();
    return n;
}

// Uses the same numbering as IndexOfMember. An index past every set matches nothing, and the loop
// ends without storing the value.
void TSystemEvalVMT::SetMemberValue(TNativeObject* instance, int index, TEvalValue& value)
{
    for (TSystemEval* e = AsEval(instance); e; e = e->ParentEval) {
        if (index < e->Variables.Count()) {
            e->Variables.Var(index)->SetValue(e, e, value, true);
            return;
        }
        index -= e->Variables.Count();
    }
}

void TSystemEvalVMT::GetMemberValue(TNativeObject* instance, int index, TEvalValue& result)
{
    for (TSystemEval* e = AsEval(instance); e; e = e->ParentEval) {
        if (index < e->Variables.Count()) {
            e->Variables.Var(index)->GetValue(e, e, result);
            return;
        }
        index -= e->Variables.Count();
    }
}

// Installs into every registered descriptor of the SystemEval class now, then keeps the installer
// so that AddMembers applies it to descriptors made later.
void RegisterSystemFunctions(std::function<void(TEvalObjVMT&)> installer)
{
    for (TEvalObjVMT* d : EvalRegistry())
        if (dynamic_cast<TSystemEvalVMT*>(d))
            installer(*d);
    SystemInstallers().push_back(std::move(installer));
}

void ResetSystemFunctions()
{
    SystemInstallers().clear();
}

TEvalObjVMT* SystemEvalVMT()
{
    return FindRegisteredClass("SystemEval");
}

// A null vmt falls back to the registered "SystemEval". Each property is cloned with NewSame and
// Assign, so every evaluator holds its own values rather than the descriptor's.
TSystemEval::TSystemEval(TEvalObjVMT* vmt, TSystemEval* parent)
    : TCustomEvalObject(vmt ? vmt : SystemEvalVMT()), ParentEval(parent), Debugger(EvalDebuggerHook)
{
    if (Vmt)
        for (int i = 0; i < Vmt->Properties.Count(); ++i) {
            TEvalVariable* src = Vmt->Properties.Var(i);
            auto item = src->NewSame();
            item->Assign(*src);
            Variables.Add(item);
        }
    if (Variables.Find("SYSTEM"))
        SetObjectVariable("SYSTEM", this);
}

// The children hold ParentEval pointers to this evaluator, so they are destroyed here while it is
// still whole.
TSystemEval::~TSystemEval()
{
    Children.clear();
}

// The child lives in a unique_ptr, so the returned pointer stays valid when Children grows, until
// this evaluator is destroyed.
TSystemEval* TSystemEval::AddChild(TEvalObjVMT* vmt)
{
    Children.push_back(std::make_unique<TSystemEval>(vmt, this));
    return Children.back().get();
}

void TSystemEval::DeclareObject(const std::string& name, TNativeObject* obj)
{
    Variables.AddObjectRef(name, obj);
}

// Order: the state's locals, the runs known to the state, the object's properties, own variables,
// then the parents. Parents are searched with null state and object, so caller locals and object
// properties are only consulted at the first level.
TEvalVariable* TSystemEval::FindVariable(const std::string& name, TEvalState* state, TCustomEvalObject* obj)
{
    if (state) {
        if (state->Locals)
            if (TEvalVariable* v = state->Locals->Find(name))
                return v;
        if (TEvalVariable* v = FindInRuns(state, name))
            return v;
    }
    if (obj)
        if (TEvalVariable* v = obj->FindProperty(name))
            return v;
    if (TEvalVariable* v = Variables.Find(name))
        return v;
    return ParentEval ? ParentEval->FindVariable(name, nullptr, nullptr) : nullptr;
}

// Returns nullptr when the name is unknown, and throws when the value is not an object reference
// or fails the class check. A null Native passes the class check and is returned as is.
TNativeObject* TSystemEval::GetObjectVariable(const std::string& name, TEvalState* state, TCustomEvalObject* obj,
                                              const TEvalNativeClass* expectedClass)
{
    TEvalVariable* v = FindVariable(name, state, obj);
    if (!v)
        return nullptr;
    TEvalValue value;
    v->GetValue(obj, obj ? obj->Instance() : nullptr, value);
    if (value.Type != evObjectRef)
        throw Exception(Fmt(msg::NotObject, name));
    if (expectedClass && value.Native && !value.Native->InheritsFrom(expectedClass))
        throw E_Eval(Fmt(msg::ExpectedFound, expectedClass->Name(), value.Native->ClassName()));
    return value.Native;
}

// The result is cleared first, so kinds that do nothing, and mkIndexed on an object that is not a
// TEvalObject, return an empty value. Setting calledOut makes the next PollDue read the clock
// again.
void TSystemEval::CallMember(TEvalValue& result, std::shared_ptr<TEvalMember> member, TEvalFuncArgs& args,
                             TCustomEvalObject* obj, TNativeObject* instance, TEvalObjVMT* vmt, TEvalState* state)
{
    result = TEvalValue();
    switch (member->Kind) {
    case mkScript: CallScript(*member, &args, obj, state, result); break;
    case mkNative: {
        TEvalCallInfo info;
        info.Evaluator = this;
        info.Obj = obj;
        // An explicit instance wins, and only then is the given vmt used; otherwise both come from
        // obj, or stay null without one.
        info.Instance = instance ? instance : obj ? obj->Instance() : nullptr;
        info.Vmt = instance ? vmt : obj ? obj->Vmt : nullptr;
        info.State = state;
        member->Proc(args, info, result);
        break;
    }
    case mkIndexed:
        if (auto* o = dynamic_cast<TEvalObject*>(obj))
            o->CallIndexedMember(this, member->Index, args, state, result);
        break;
    case mkEvalIndexed: CallIndexedMember(member->Index, args, obj, state, result); break;
    default: break;
    }
    calledOut = true;
}

void TSystemEval::CallScript(const TEvalMember& member, TEvalFuncArgs* args, TCustomEvalObject* obj,
                             TEvalState* state, TEvalValue& result)
{
    // Holding the source here keeps it alive for the run even if the member's Source is replaced
    // meanwhile.
    std::shared_ptr<TEvalSource> source = member.Source;
    TEvalFrame frame;
    frame.Obj = obj;
    frame.ParentState = state;
    // The parameter line is read again when it was never read or the member's argument text no
    // longer matches the text it was read from.
    if (!member.Params || !SameText(member.Params->Text, member.ArgText))
        const_cast<TEvalMember&>(member).Params = ReadParams(member.ArgText);
    // held past the sets, which may go back to it
    std::shared_ptr<const TEvalParams> params = member.Params;
    std::unique_ptr<TPrivateVariables> privates, locals;
    TQuietSets quiet{privates, locals, params.get()};
    BindParams(*params, frame.Privates, privates, frame.Locals, locals, args, 0, true);
    Execute(*source, &frame, result);
    // Its statements poll on this caller's clock, but a short run read by
    // the token reader counts too few of them to read it: the calling
    // statement does. (A call run straight from a compiled call polls as
    // the thread's statements do, and so leaves this to them.)
    calledOut = true;
}

// Reads names up to CR, LF or '|', uppercased and cut to MaxNameLength. PUBLIC sends the following
// names to the private set and LOCAL sends them back to the locals. Any other keyword sets Fails
// and stops reading. With "a, PUBLIC b | body" this gives A as local, B as private, and BodyPos
// just after the '|'.
std::shared_ptr<const TEvalParams> ReadParams(const std::string& text)
{
    auto params = std::make_shared<TEvalParams>();
    params->Text = text;
    const char* t = text.c_str();
    int pos = 0;
    // Empty text yields no names, Uniform stays at its default and BodyPos is not set.
    if (!t[0])
        return params;
    bool toPrivate = false;
    while (t[pos] && t[pos] != '\r' && t[pos] != '\n' && t[pos] != '|') {
        std::string word;
        while (t[pos] && !std::strchr("\n\r ,|", t[pos])) {
            if (word.size() < size_t(MaxNameLength))
                word += platform::base::UpperChar(t[pos]);
            ++pos;
        }
        if (!word.empty()) {
            uint8_t kw = KeywordCode(word.data(), word.size());
            if (kw == kwPublic) {
                toPrivate = true;
            } else if (kw == kwLocal) {
                toPrivate = false;
            } else if (kw) {
                params->Fails = true;
                return params;
            } else {
                params->Names.emplace_back(word, toPrivate);
            }
        } else if (t[pos] && !std::strchr("\n\r ,|", t[pos])) {
            ++pos;
        }
        SkipBlanks(t, pos);
        if (t[pos] == ',')
            ++pos;
        SkipBlanks(t, pos);
    }
    if (t[pos] == '|')
        ++pos;
    params->BodyPos = pos;
    // Uniform needs at least one name, no failure, distinct names and the same kind for all: "a,
    // b" qualifies, "a, PUBLIC b" and "a, a" do not.
    params->Uniform = !params->Fails && !params->Names.empty();
    for (size_t i = 0; i < params->Names.size() && params->Uniform; ++i)
        for (size_t j = 0; j < i; ++j)
            if (params->Names[j].first == params->Names[i].first ||
                params->Names[j].second != params->Names[i].second)
                params->Uniform = false;
    if (params->Uniform) {
        // Each uniform read takes a new id from a counter shared by all calls, so two reads of the
        // same text get different layout ids.
        static uint64_t layouts = 0;
        params->Private = params->Names[0].second;
        params->LayoutId = ++layouts;
    }
    return params;
}

// Takes a set from the frame pool, adds one fresh variable per name in order, and tags it with the
// layout id and name count.
std::unique_ptr<TPrivateVariables> MakeParamSet(const TEvalParams& params)
{
    std::unique_ptr<TPrivateVariables> own = TakeFrameSet();
    for (const auto& name : params.Names) {
        std::shared_ptr<TVariable> var = NewFrameVariable();
        var->SetName(name.first);
        own->Add(var);
    }
    own->LayoutId = params.LayoutId;
    own->LayoutCount = int(params.Names.size());
    return own;
}

// Fast path when ready and Uniform and the target set is not yet there: one pooled set, with
// arguments copied by position. Otherwise each name gets a set made on demand and a fresh
// variable. Argument i of the names is args[i + argOffset], so EvalBlockArgs passes 1 to skip the
// block itself. Names beyond the arguments stay NIL.
void BindParams(const TEvalParams& params, TPrivateVariables*& privates,
                std::unique_ptr<TPrivateVariables>& ownPrivates, TPrivateVariables*& locals,
                std::unique_ptr<TPrivateVariables>& ownLocals, TEvalFuncArgs* args, int argOffset, bool ready)
{
    if (ready && params.Uniform && !(params.Private ? privates : locals)) {
        auto& own = params.Private ? ownPrivates : ownLocals;
        own = TakeParamSet(params);
        (params.Private ? privates : locals) = own.get();
        // ready sets come emptied: a missing argument stays NIL
        int count = args ? args->Count() : 0;
        for (int i = 0; i < own->LayoutCount; ++i)
            if (i + argOffset < count)
                static_cast<TVariable*>(own->Var(i))->Cell() = args->Raw(i + argOffset);
        return;
    }
    int n = 0;
    for (const auto& [word, toPrivate] : params.Names) {
        TPrivateVariables*& set = toPrivate ? privates : locals;
        if (!set) {
            auto& own = toPrivate ? ownPrivates : ownLocals;
            own = TakeFrameSet();
            set = own.get();
        }
        std::shared_ptr<TVariable> var = NewFrameVariable();
        // a repeated name replaces the first, as a declaration does
        if (set->Find(word)) {
            set->Declare(word, var);
        } else {
            var->SetName(word);
            set->Add(var);
        }
        int a = n + argOffset;
        if (args && a < args->Count())
            var->Cell() = args->Raw(a);
        ++n;
    }
    // Raised only after the names read before the offending keyword have been bound.
    if (params.Fails)
        throw Exception(Fmt(msg::Expected, "variable name"));
}

// Always takes the general path (ready is false) and returns BodyPos, where the caller's body text
// starts.
int TSystemEval::BindParameters(const std::string& text, TPrivateVariables*& privates,
                                std::unique_ptr<TPrivateVariables>& ownPrivates, TPrivateVariables*& locals,
                                std::unique_ptr<TPrivateVariables>& ownLocals, TEvalFuncArgs* args, int argOffset)
{
    std::shared_ptr<const TEvalParams> params = ReadParams(text);
    BindParams(*params, privates, ownPrivates, locals, ownLocals, args, argOffset);
    return params->BodyPos;
}

void TSystemEval::EvalBlock(const TEvalValue& block, TEvalFuncArgs* args, TCustomEvalObject* obj,
                            TNativeObject* instance, TEvalObjVMT* vmt, TEvalState* parentState, TEvalValue& result,
                            int argOffset)
{
    if (block.Type != evCodeBlock)
        throw Exception(Fmt(msg::ExpectedFound, "CodeBlock", EvalTypeName(block.Type)));
    // The shared block object is held for the whole call, which also keeps the parameters and body
    // cached in it alive.
    auto keep = std::static_pointer_cast<TEvalCodeBlock>(block.Shared);
    TEvalFrame frame;
    frame.Obj = obj;
    frame.Instance = instance;
    frame.Vmt = vmt;
    frame.ParentState = parentState;
    // The block keeps its parameter line and body as first read, with the
    // body's caches, so calling it again reads nothing anew.
    if (!keep->Params || keep->Params->Text != keep->Text) {
        keep->Params = ReadParams(keep->Text);
        keep->Body = std::make_shared<TEvalSource>();
        // With text "x, y | x + y", BodyPos points just after the '|', so the body is " x + y".
        keep->Body->Text = keep->Text.substr(size_t(keep->Params->BodyPos));
    }
    // Nothing replaces them once read (the text is the block's for good):
    // the block held holds them through the run and past the sets going
    // back to the line, without a count of their own on every call.
    const TEvalParams* params = keep->Params.get();
    TEvalSource* body = keep->Body.get();
    std::unique_ptr<TPrivateVariables> privates, locals;
    TQuietSets quiet{privates, locals, params};
    BindParams(*params, frame.Privates, privates, frame.Locals, locals, args, argOffset, true);
    result = TEvalValue();
    Execute(*body, &frame, result);
}

// Argument 0 must be the block; the arguments after it are bound to its parameters through
// argOffset 1. So args (block, 3, 4) bind 3 and 4 to its first two names. The context takes effect
// through the swap on parentState, not through the frame.
void TSystemEval::EvalBlockArgs(TEvalFuncArgs& args, TCustomEvalObject* context, TEvalState* parentState,
                                TEvalValue& result)
{
    if (args.Count() < 1)
        throw Exception(Fmt(msg::Expected, "CodeBlock"));
    TEvalValue& block = args.GetItem(0);
    if (block.Type != evCodeBlock)
        throw Exception(Fmt(msg::ExpectedFound, "CodeBlock", EvalTypeName(block.Type)));
    TEvalValue keep = block;
    TContextSwap swap(parentState, context);
    EvalBlock(keep, &args, nullptr, nullptr, nullptr, parentState, result, 1);
}

// With discard, the text still runs fully and only the result is dropped.
void TSystemEval::Evaluate(const std::string& text, TCustomEvalObject* context, TEvalState* parentState,
                           bool discard, TVariant& v)
{
    TEvalValue result;
    // Formulas come from stored data and editors, which may carry bare LF.
    EvaluateValue(platform::base::ToCrLf(text), context, parentState, result);
    if (discard)
        v = TVariant::Null();
    else
        EvalToVariant(result, true, v);
}

void TSystemEval::EvaluateValue(const std::string& text, TCustomEvalObject* context, TEvalState* parentState,
                                TEvalValue& result)
{
    TEvalSource source;
    source.Text = text;
    TEvalFrame frame;
    frame.Obj = context;
    frame.ParentState = parentState;
    Execute(source, &frame, result);
}

// Unlike EvaluateValue, a caller's state carries the context through the swap, so frame.Obj is set
// only when there is no parent state.
void TSystemEval::ExecuteText(const std::string& text, TCustomEvalObject* context, TEvalState* parentState,
                              TEvalValue& result)
{
    TEvalSource source;
    source.Text = text;
    TEvalFrame frame;
    frame.ParentState = parentState;
    TContextSwap swap(parentState, context);
    if (!parentState)
        frame.Obj = context;
    Execute(source, &frame, result);
}

// The frame gets the given instance and its descriptor but no object and no parent state; the
// result is turned into display text.
void EvaluateText(TSystemEval& eval, const std::string& text, TNativeObject* selfObj, std::string& display)
{
    TEvalSource source;
    source.Text = platform::base::ToCrLf(text);
    TEvalFrame frame;
    if (selfObj) {
        frame.Instance = selfObj;
        frame.Vmt = FindObjVMT(selfObj);
    }
    TEvalValue result;
    eval.Execute(source, &frame, result);
    display = EvalToDisplay(result);
}

} // namespace orv::script
