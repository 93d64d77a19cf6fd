/*
 * Keeps the engine's class descriptors in a registry searched newest first by case-insensitive
 * name, with ownership held in a separate list so a class can leave lookups without being
 * destroyed. Each descriptor holds members keyed by an upper-cased name cut to 31 characters, plus
 * declared or imported properties whose slot count sizes the value table of each of its objects.
 * Clone builds a derived descriptor from its parent's script members, events and property items,
 * then registers it. A script object creates its native instance on first request and then hooks
 * script event procedures onto the instance's method properties, using binders registered per
 * event type. EvalEngineShutdown empties every table and bumps the member and binding epochs, so
 * later checks against those epochs fail.
 */
#include "script/EvalObjVMT.h"

#include <limits>
#include <unordered_set>

#include "script/EvalClassLoader.h"
#include "script/SystemEval.h"
#include "platform/base/Text.h"
#include "platform/component/ComponentStream.h"
#include "platform/component/PropAccess.h"

#include <algorithm>

namespace orv::script {

using platform::base::Exception;
using platform::base::UpperCase;

namespace {

std::vector<TEvalObjVMT*>& Registry()
{
    // Register inserts at the front, so a search meets the most recently registered class first.
    static std::vector<TEvalObjVMT*> registry;  // newest first
    return registry;
}

std::vector<std::unique_ptr<TEvalObjVMT>>& Owned()
{
    // Registry holds raw pointers into this list. RetireEvalClass drops only the registry entry
    // and leaves the descriptor owned here, so pointers already handed out stay valid.
    static std::vector<std::unique_ptr<TEvalObjVMT>> owned;
    return owned;
}

std::vector<std::unique_ptr<TEvalMethod>>& Binders()
{
    // RegisterEvalMethod inserts at the front, so FindEvalMethod returns the latest binder for an
    // event type.
    static std::vector<std::unique_ptr<TEvalMethod>> binders;
    return binders;
}

// Members are matched case-insensitively on their first 31 characters only. Two names that differ
// only after the 31st character share one slot; shorter names are kept whole.
std::string MemberKey(const std::string& name)
{
    return UpperCase(name.substr(0, 31));
}

} // namespace

ORV_IMPLEMENT_CLASS(TCustomEvalObject, TNativeObject)
void TCustomEvalObject::DeclareProperties(platform::component::TPropertyTable<TCustomEvalObject>&) {}
ORV_IMPLEMENT_CLASS(TEvalObject, TCustomEvalObject)
void TEvalObject::DeclareProperties(platform::component::TPropertyTable<TEvalObject>&) {}
ORV_IMPLEMENT_CLASS(TPrivateVariables, TNativeObject)
void TPrivateVariables::DeclareProperties(platform::component::TPropertyTable<TPrivateVariables>&) {}

TEvalMember& TEvalMember::operator=(const TEvalMember& other)
{
    if (this != &other) {
        // The old Source goes to KeepSourceWhileRunning before it is overwritten, as it does in
        // the destructor. Every path that drops a member's source passes through that call.
        KeepSourceWhileRunning(Source);
        Kind = other.Kind;
        ArgText = other.ArgText;
        Params = other.Params;
        Source = other.Source;
        Proc = other.Proc;
        Index = other.Index;
    }
    return *this;
}

TEvalMember& TEvalMember::operator=(TEvalMember&& other)
{
    if (this != &other) {
        // The same hand-off as the copy assignment; Kind and Index are plain values and are
        // copied.
        KeepSourceWhileRunning(Source);
        Kind = other.Kind;
        ArgText = std::move(other.ArgText);
        Params = std::move(other.Params);
        Source = std::move(other.Source);
        Proc = std::move(other.Proc);
        Index = other.Index;
    }
    return *this;
}

TEvalMember::~TEvalMember()
{
    KeepSourceWhileRunning(Source);
}

TEvalObjVMT::TEvalObjVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                         TEvalInstanceFactory instanceClass)
    : Name(platform::base::Trim(name)), NativeClass(nativeClass), InstanceClass(instanceClass)
{
}

TEvalObjVMT::~TEvalObjVMT() = default;

// Clone calls this to make a descriptor of the same kind; TPrivateVariablesVMT overrides it so
// that its clones keep engine-value members.
std::unique_ptr<TEvalObjVMT> TEvalObjVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TEvalObjVMT>(name);
}

void TEvalObjVMT::AddMembers()
{
    AddMethod("ClassName", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        // A call on an object reports that object's class. A call made without an object reports
        // the descriptor it came through, and an empty name if there is neither.
        TEvalObjVMT* d = info.Obj ? info.Obj->Vmt : info.Vmt;
        result = TEvalValue::FromString(d ? d->Name : std::string());
    });
    AddMethod("Free", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        // A script object becomes an ended shell. A bare native instance is deleted only if it was
        // adopted; ReleaseScriptInstance removes it first, so a second Free finds nothing and does
        // not delete it twice.
        if (auto* obj = dynamic_cast<TEvalObject*>(info.Obj))
            obj->Free();
        else if (info.Instance && ReleaseScriptInstance(info.Instance))
            delete info.Instance;
    });
    AddCommonProperty("SELF", [](TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& result) {
        // A script object yields a shared reference to itself. A bare native instance yields a
        // non-owning reference typed by its own descriptor.
        if (auto* o = dynamic_cast<TEvalObject*>(obj))
            result = TEvalValue::FromObject(o->shared_from_this());
        else if (instance)
            result = TEvalValue::FromObjectRef(instance, FindObjVMT(instance));
        else
            result = TEvalValue();
    });
}

namespace {
std::unordered_set<TNativeObject*>& ScriptInstances()
{
    // Holds the native instances the script owns; Free deletes only these.
    static std::unordered_set<TNativeObject*> instances;
    return instances;
}
} // namespace

void AdoptScriptInstance(TNativeObject* instance)
{
    if (instance)
        ScriptInstances().insert(instance);
}

bool ReleaseScriptInstance(TNativeObject* instance)
{
    return ScriptInstances().erase(instance) != 0;
}

TEvalObjVMT* TEvalObjVMT::Register(std::unique_ptr<TEvalObjVMT> d)
{
    // The duplicate check is case-insensitive and skips empty names. It throws before anything is
    // stored, so a refused descriptor is destroyed along with d.
    if (!d->Name.empty()) {
        std::string upper = UpperCase(d->Name);
        for (TEvalObjVMT* r : Registry())
            if (UpperCase(r->Name) == upper)
                throw Exception(msg::DuplicateClass + d->Name);
    }
    TEvalObjVMT* raw = d.get();
    Registry().insert(Registry().begin(), raw);
    Owned().push_back(std::move(d));
    return raw;
}

TEvalMember* TEvalObjVMT::AddMethod(const std::string& name, TEvalNativeProc proc)
{
    // An existing slot is reset in place rather than replaced. Anyone holding its shared_ptr sees
    // the new method, and the old source is handed off through operator=.
    BumpMemberEpoch();
    auto& slot = Members[MemberKey(name)];
    if (!slot)
        slot = std::make_shared<TEvalMember>();
    *slot = TEvalMember();
    slot->Kind = mkNative;
    slot->Proc = std::move(proc);
    return slot.get();
}

TEvalMember* TEvalObjVMT::AddIndexedMember(const std::string& name, int index)
{
    // The same in-place reset as AddMethod; the member is then found by its position number,
    // Index.
    BumpMemberEpoch();
    auto& slot = Members[MemberKey(name)];
    if (!slot)
        slot = std::make_shared<TEvalMember>();
    *slot = TEvalMember();
    slot->Kind = mkIndexed;
    slot->Index = index;
    return slot.get();
}

std::shared_ptr<TEvalMember> TEvalObjVMT::FindMember(const std::string& upperName) const
{
    // Expects a key already made by MemberKey; a raw mixed-case name misses.
    auto it = Members.find(upperName);
    return it == Members.end() ? nullptr : it->second;
}

template <class P>
static void DeclareProperty(TEvalObjVMT& d, const std::string& name, typename P::Getter get,
                            typename P::Setter set)
{
    auto p = std::make_shared<P>();
    p->Get = std::move(get);
    p->Set = std::move(set);
    d.Properties.Declare(name, p);
}

void TEvalObjVMT::AddCommonProperty(const std::string& name, TEvalCommonProperty::Getter get,
                                    TEvalCommonProperty::Setter set)
{
    DeclareProperty<TEvalCommonProperty>(*this, name, std::move(get), std::move(set));
}

void TEvalObjVMT::AddIntegerProperty(const std::string& name, TEvalIntegerProperty::Getter get,
                                     TEvalIntegerProperty::Setter set)
{
    DeclareProperty<TEvalIntegerProperty>(*this, name, std::move(get), std::move(set));
}

void TEvalObjVMT::AddBooleanProperty(const std::string& name, TEvalBooleanProperty::Getter get,
                                     TEvalBooleanProperty::Setter set)
{
    DeclareProperty<TEvalBooleanProperty>(*this, name, std::move(get), std::move(set));
}

void TEvalObjVMT::AddStringProperty(const std::string& name, TEvalStringProperty::Getter get,
                                    TEvalStringProperty::Setter set)
{
    DeclareProperty<TEvalStringProperty>(*this, name, std::move(get), std::move(set));
}

void TEvalObjVMT::AddDateTimeProperty(const std::string& name, TEvalDateTimeProperty::Getter get,
                                      TEvalDateTimeProperty::Setter set)
{
    DeclareProperty<TEvalDateTimeProperty>(*this, name, std::move(get), std::move(set));
}

void TEvalObjVMT::AddObjectProperty(const std::string& name, TEvalObjectProperty::Getter get,
                                    TEvalObjectProperty::Setter set)
{
    DeclareProperty<TEvalObjectProperty>(*this, name, std::move(get), std::move(set));
}

// The Properties table keeps ownership; the raw pointer returned lets the caller set the variable
// up.
TObjectVariable* TEvalObjVMT::AddObjectVariable(const std::string& name)
{
    auto v = std::make_shared<TObjectVariable>();
    Properties.Declare(name, v);
    return v.get();
}

int TEvalObjVMT::MemberAt(TNativeObject* instance, const TEvalValue& index)
{
    // A string index is looked up as a member name. A number is treated as 1-based: 3 gives index
    // 2.
    if (index.Type == evString)
        return IndexOfMember(instance, index.Text);
    // rounded in doubles: a huge or non-finite number is no member either
    double r = EvalRound(index.Number);
    // Also rejects NaN, since every comparison with NaN is false.
    if (!(r >= 1 && r <= double(std::numeric_limits<int>::max())))
        return -1;
    int i = int(r) - 1;
    int count = MemberCount(instance);
    // A negative count means the count is not known, so there is no upper bound. With a count of
    // 3, index 4 gives i = 3 and returns -1.
    return count >= 0 && i >= count ? -1 : i;
}

void TEvalObjVMT::ReadMember(TNativeObject* instance, int index, TEvalValue& result)
{
    // Engine-value descriptors read values directly; any other descriptor goes through a TVariant
    // and converts it.
    if (EngineValueMembers) {
        GetMemberValue(instance, index, result);
        return;
    }
    TVariant v;
    GetMemberVariant(instance, index, v);
    VariantToEval(v, result);
}

void TEvalObjVMT::WriteMember(TNativeObject* instance, int index, const TEvalValue& value)
{
    // The setters take a non-const value, so the caller's value is copied first.
    TEvalValue copy = value;
    if (EngineValueMembers) {
        SetMemberValue(instance, index, copy);
        return;
    }
    TVariant v;
    EvalToVariant(copy, true, v);
    SetMemberVariant(instance, index, v);
}

platform::base::TMemoryStream* TEvalObjVMT::GetFormData()
{
    // Rewound here, so each reader starts at the beginning; returns null when the class has no
    // form data.
    if (FormData)
        FormData->Seek(0, platform::base::SeekOrigin::Begin);
    return FormData.get();
}

platform::component::TComponent* TEvalObjVMT::ReadForm(platform::component::TComponent* root)
{
    // The ancestors' form data is read onto root first, then this class's own, running from the
    // root ancestor down.
    if (Parent)
        Parent->ReadForm(root);
    if (platform::base::TMemoryStream* stream = GetFormData()) {
        std::string data(size_t(stream->Size()), '\0');
        stream->Read(data.data(), int64_t(data.size()));
        stream->Seek(0, platform::base::SeekOrigin::Begin);
        if (!data.empty())
            platform::component::ReadComponent(data, root);
    }
    return root;
}

void TEvalObjVMT::CopyScriptMembers(const TEvalObjVMT& from)
{
    BumpMemberEpoch();
    for (auto& [key, m] : from.Members) {
        // Only script members are copied. Native ones come from AddMembers, and Params and Proc
        // are not carried over.
        if (m->Kind != mkScript)
            continue;
        auto copy = std::make_shared<TEvalMember>();
        copy->Kind = mkScript;
        copy->ArgText = m->ArgText;
        // Each copy gets its own TEvalSource holding the same text, so parent and child never
        // share a source object.
        copy->Source = std::make_shared<TEvalSource>();
        copy->Source->Text = m->Source->Text;
        Members[key] = std::move(copy);
    }
    Constructor = from.Constructor;
    // A derived class keeps its parent's event procedures until it replaces them.
    Events = from.Events;
    HasEvents = from.HasEvents;
}

TEvalObjVMT* TEvalObjVMT::Clone(const std::string& name)
{
    std::unique_ptr<TEvalObjVMT> d = NewSame(name);
    d->InstanceClass = InstanceClass;
    // AddMembers runs first so that the parent's script members of the same key overwrite these
    // natives.
    d->AddMembers();
    d->NativeClass = NativeClass;
    d->Parent = this;
    d->CopyScriptMembers(*this);
    // Clearing drops the properties AddMembers declared, SELF among them. Each of the parent's
    // property items is then copied through NewSame and Assign and declared again, starting from
    // slot count 0.
    d->Properties.Clear();
    d->Properties.SlotCount = 0;
    for (int i = 0; i < Properties.Count(); ++i) {
        TEvalVariable* src = Properties.Var(i);
        auto item = src->NewSame();
        item->Assign(*src);
        d->Properties.Declare(src->Name(), item);
    }
    d->EngineValueMembers = EngineValueMembers;
    d->PropertiesImported = false;
    // May throw when the name is already registered.
    return Register(std::move(d));
}

void TEvalObjVMT::CallMethod(TSystemEval* eval, const std::string& name, TEvalFuncArgs& args,
                             TNativeObject* instance, TCustomEvalObject* obj, TEvalState* state, TEvalValue& result)
{
    std::shared_ptr<TEvalMember> m = FindMember(MemberKey(name));
    if (!m)
        throw E_Eval(Fmt(msg::UnknownFunction, name));
    eval->CallMember(result, m, args, obj, instance, this, state);
}

TCustomEvalObject::TCustomEvalObject(TEvalObjVMT* vmt) : Vmt(vmt) {}

void TCustomEvalObject::FillObjectValues()
{
    ObjectValues.Clear();
    if (!Vmt)
        return;
    // Makes one value per property slot, then sets each object variable's slot to its initial
    // value. With no descriptor the table stays empty.
    for (int i = 0; i < Vmt->Properties.SlotCount; ++i)
        ObjectValues.AddValue();
    for (int i = 0; i < Vmt->Properties.Count(); ++i)
        if (auto* ov = dynamic_cast<TObjectVariable*>(Vmt->Properties.Var(i)))
            ObjectValues.Raw(ov->Slot) = ov->InitialValue;
}

void TCustomEvalObject::CallConstructor(TSystemEval* eval, TEvalFuncArgs* args, TEvalState* state)
{
    // Here the object is passed as the instance with no script object; the TEvalObject overload
    // passes itself as the object and its native instance separately.
    if (!Vmt || !Vmt->Constructor || !eval)
        return;
    // A call without arguments runs the constructor with an empty list.
    TEvalFuncArgs empty;
    TEvalValue result;
    eval->CallMember(result, Vmt->Constructor, args ? *args : empty, nullptr, this, Vmt, state);
}

void TCustomEvalObject::SetObjectVariable(const std::string& name, TNativeObject* obj)
{
    TEvalVariable* v = FindProperty(name);
    if (!v)
        throw E_Eval(Fmt(msg::UnknownVariable, name));
    TEvalValue value = TEvalValue::FromObjectRef(obj, FindObjVMT(obj));
    v->SetValue(this, Instance(), value, true);
}

TEvalObject::TEvalObject(TEvalObjVMT* vmt) : TCustomEvalObject(vmt ? vmt : ObjectVMT())
{
    FillObjectValues();
}

TEvalObject::~TEvalObject()
{
    ReleaseNestedValues(ObjectValues.Values());
}

namespace {

// A dynamic member seen as a variable, so that member access reads and
// writes it as it does a property.
class TDynamicMember : public TEvalVariable
{
public:
    // Reads and writes go through ReadMember and WriteMember at the index found when the wrapper
    // was made.
    TDynamicMember(TEvalObjVMT* vmt, int index) : m_vmt(vmt), m_index(index) {}
    std::shared_ptr<TEvalVariable> NewSame() const override { return std::make_shared<TDynamicMember>(m_vmt, m_index); }
    void SetValue(TCustomEvalObject*, TNativeObject* instance, TEvalValue& value, bool) override
    {
        m_vmt->WriteMember(instance, m_index, value);
    }
    void GetValue(TCustomEvalObject*, TNativeObject* instance, TEvalValue& result) override
    {
        m_vmt->ReadMember(instance, m_index, result);
    }

private:
    TEvalObjVMT* m_vmt;
    int m_index;
};

} // namespace

std::shared_ptr<TEvalVariable> FindMemberAccess(TEvalObjVMT* vmt, TNativeObject* instance, const std::string& name)
{
    if (!vmt)
        return nullptr;
    // A declared property is returned sharing ownership with the Properties table. A dynamic
    // member gets a fresh wrapper on each call, and only when there is an instance to look in.
    if (TEvalVariable* prop = vmt->FindProperty(name))
        return std::static_pointer_cast<TEvalVariable>(prop->shared_from_this());
    int index = instance ? vmt->IndexOfMember(instance, name) : -1;
    if (index < 0)
        return nullptr;
    return std::make_shared<TDynamicMember>(vmt, index);
}

std::shared_ptr<TEvalObject> TEvalObject::Create(TEvalObjVMT* vmt)
{
    return std::make_shared<TEvalObject>(vmt);
}

TNativeObject* TEvalObject::GetInstance(TSystemEval* eval, TEvalFuncArgs* args, TEvalState* state)
{
    // The native instance is made once and never after Free. Events are hooked right after it is
    // created.
    if (!m_instance && Vmt && !Ended) {
        TNativeObject* inst = Vmt->CreateInstance(eval, this, args, state);
        m_instance.reset(inst);
        HookEvents();
    }
    return m_instance.get();
}

void TEvalObject::CallConstructor(TSystemEval* eval, TEvalFuncArgs* args, TEvalState* state)
{
    if (!Vmt || !Vmt->Constructor || !eval)
        return;
    TEvalFuncArgs empty;
    TEvalValue result;
    eval->CallMember(result, Vmt->Constructor, args ? *args : empty, this, Instance(), Vmt, state);
}

void TEvalObject::CallMethod(TSystemEval* eval, const std::string& name, TEvalFuncArgs& args, TEvalState* state,
                             TEvalValue& result)
{
    Vmt->CallMethod(eval, name, args, Instance(), this, state, result);
}

// Values that still hold the object keep it as an ended shell: its values
// stay readable, its native instance is gone.
void TEvalObject::Free()
{
    // Ended stops GetInstance from making a new instance and makes RunEventProcedure ignore the
    // object.
    Ended = true;
    m_instance.reset();
}

TPrivateVariablesVMT::TPrivateVariablesVMT(const std::string& name)
    : TEvalObjVMT(name, TPrivateVariables::StaticClass())
{
    // Members are the variables of a TPrivateVariables set, read and written as engine values
    // without TVariant.
    EngineValueMembers = true;
}

std::unique_ptr<TEvalObjVMT> TPrivateVariablesVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TPrivateVariablesVMT>(name);
}

int TPrivateVariablesVMT::IndexOfMember(TNativeObject* instance, const std::string& name)
{
    // Anything that is not a set has no members.
    auto* set = dynamic_cast<TPrivateVariables*>(instance);
    if (!set)
        return -1;
    TEvalVariable* v = set->Find(name);
    return v ? set->IndexOf(v) : -1;
}

int TPrivateVariablesVMT::MemberCount(TNativeObject* instance)
{
    auto* set = dynamic_cast<TPrivateVariables*>(instance);
    // A count of 0 for anything that is not a set, so MemberAt returns -1 for every numeric index
    // on it.
    return set ? set->Count() : 0;
}

void TPrivateVariablesVMT::SetMemberValue(TNativeObject* instance, int index, TEvalValue& value)
{
    auto* set = dynamic_cast<TPrivateVariables*>(instance);
    // An index out of range is ignored without error.
    if (set && index >= 0 && index < set->Count()) {
        set->Var(index)->SetValue(nullptr, nullptr, value, true);
    }
}

void TPrivateVariablesVMT::GetMemberValue(TNativeObject* instance, int index, TEvalValue& result)
{
    auto* set = dynamic_cast<TPrivateVariables*>(instance);
    if (set && index >= 0 && index < set->Count())
        set->Var(index)->GetValue(nullptr, nullptr, result);
}

const std::vector<TEvalObjVMT*>& EvalRegistry()
{
    return Registry();
}

TEvalObjVMT* FindRegisteredClass(const std::string& name)
{
    // The name is trimmed and upper-cased, and the newest class of that name wins.
    std::string upper = UpperCase(platform::base::Trim(name));
    for (TEvalObjVMT* d : Registry())
        if (UpperCase(d->Name) == upper)
            return d;
    return nullptr;
}

// Removes the class from lookups and destroys it.
void UnregisterEvalClass(TEvalObjVMT* d)
{
    BumpMemberEpoch();
    BumpBindingEpoch();
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), d), r.end());
    auto& o = Owned();
    o.erase(std::remove_if(o.begin(), o.end(), [d](auto& p) { return p.get() == d; }), o.end());
}

// Removes the class from lookups but keeps it owned until shutdown.
void RetireEvalClass(TEvalObjVMT* d)
{
    BumpMemberEpoch();
    BumpBindingEpoch();
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), d), r.end());
}

TEvalObjVMT* ObjectVMT()
{
    // Null until EvalEngineStart has registered Object.
    return FindRegisteredClass("Object");
}

void EvalEngineStart()
{
    // A second call finds Object and returns, so these classes are made only once.
    if (FindRegisteredClass("Object"))
        return;
    TEvalObjVMT::Create<TEvalObjVMT>("Object", TNativeObject::StaticClass(),
                                     [](TEvalObjVMT* d) { return TEvalObject::Create(d); });
    TEvalObjVMT::Create<TSystemEvalVMT>("SystemEval");
    TEvalObjVMT::Create<TPrivateVariablesVMT>();
}

void EvalEngineShutdown()
{
    BumpMemberEpoch();
    BumpBindingEpoch();
    Registry().clear();
    Owned().clear();
    Binders().clear();
    // With no main evaluator, event handlers that are still hooked do nothing from now on.
    MainEvaluator() = nullptr;
    EvalClassLoader().reset();
    ResetSystemFunctions();
}

} // namespace orv::script

namespace orv::script {

void TEvalObjVMT::ImportPublishedProperties()
{
    // Marked as done even when there is no native class to import from.
    PropertiesImported = true;
    if (!NativeClass)
        return;
    using platform::component::TTypeKind;
    for (const platform::component::TPropInfo* info : NativeClass->Properties()) {
        TTypeKind k = info->Kind();
        // Only integer, enumeration, float, string and class properties are imported; other kinds,
        // methods among them, are skipped.
        if (k != TTypeKind::Integer && k != TTypeKind::Enumeration && k != TTypeKind::Float &&
            k != TTypeKind::String && k != TTypeKind::Class)
            continue;
        // No check for a declared item of the same name: both stay.
        auto item = std::make_shared<TEvalVCLProperty>();
        item->Info = info;
        item->SetName(info->Name());
        Properties.Add(item);
    }
}

TEvalMethod* RegisterEvalMethod(const platform::component::TTypeInfo* eventType, TEvalMethod::Maker maker)
{
    auto b = std::make_unique<TEvalMethod>();
    b->EventType = eventType;
    b->MakeHandler = std::move(maker);
    // A later binder for the same event type shadows an earlier one.
    Binders().insert(Binders().begin(), std::move(b));
    return Binders().front().get();
}

TEvalMethod* FindEvalMethod(const platform::component::TTypeInfo* eventType)
{
    for (auto& b : Binders())
        if (b->EventType == eventType)
            return b.get();
    return nullptr;
}

TEvalObject* GetEventObject(const void* data)
{
    // Turns back the Data pointer that HookEvents stores as this.
    return static_cast<TEvalObject*>(const_cast<void*>(data));
}

TSystemEval*& MainEvaluator()
{
    static TSystemEval* eval = nullptr;
    return eval;
}

void RunEventProcedure(const std::weak_ptr<TEvalObject>& obj, const std::shared_ptr<TEvalMember>& member)
{
    // The handler keeps only a weak reference, so it never keeps the object alive. It does nothing
    // once the object is gone or ended, or when no main evaluator is set, and holding o keeps the
    // object alive during the call.
    std::shared_ptr<TEvalObject> o = obj.lock();
    TSystemEval* eval = MainEvaluator();
    if (!o || o->Ended || !eval)
        return;
    TEvalValue result;
    eval->CallScript(*member, nullptr, o.get(), o->EventState, result);
}

void TEvalObject::HookEvents()
{
    // Runs once per object, and not at all for a class without events.
    if (m_eventsHooked || !Vmt || Vmt->Events.empty())
        return;
    m_eventsHooked = true;
    for (auto& [key, member] : Vmt->Events) {
        if (member->Kind != mkScript)
            continue;
        // Keys have the form "name.event", or a bare event name, which gives an empty object name.
        // With "~.X" the event X is set on the object's own instance.
        size_t dot = key.find('.');
        std::string objName = dot == std::string::npos ? std::string() : key.substr(0, dot);
        std::string eventName = dot == std::string::npos ? key : key.substr(dot + 1);
        TNativeObject* target = nullptr;
        if (objName == "~") {
            target = Instance();
        } else if (Vmt->EngineValueMembers) {
            int i = Vmt->IndexOfMember(Instance(), objName);
            if (i >= 0) {
                TEvalValue v;
                Vmt->GetMemberValue(Instance(), i, v);
                if (v.Type == evObjectRef)
                    target = v.Native;
            }
        }
        if (!target)
            continue;
        const platform::component::TPropInfo* prop = platform::component::GetPropInfo(*target, eventName);
        // The event is skipped when the target has no property of that name, the property is not a
        // method, or no binder handles its event type.
        if (!prop || prop->Kind() != platform::component::TTypeKind::Method)
            continue;
        TEvalMethod* binder = FindEvalMethod(prop->PropType());
        if (!binder)
            continue;
        platform::component::TMethod m;
        m.Name = key;
        m.Handler = binder->MakeHandler(weak_from_this(), member);
        m.Data = this;
        platform::component::SetPropValue(*target, *prop, platform::component::TPropValue(m));
    }
}

} // namespace orv::script
