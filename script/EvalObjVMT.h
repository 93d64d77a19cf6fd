#pragma once

#include "script/EvalVariables.h"
#include "platform/base/Stream.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace orv::platform::component {
class TComponent;
}

namespace orv::script {

class TSystemEval;
class TEvalObjVMT;
class TEvalObject;
struct TEvalState;
struct TEvalMember;

// A remembered IF, loop or FOR of a text: only positions and what the text
// itself decides; the per-run flags live in the run.
struct TEvalSavedPos
{
    int Pos = 0;
    int Line = 0;
    int Col = 0;
};

struct TEvalStructRec
{
    enum : uint8_t { fSlot1 = 1, fSlot2 = 2, fHasElse = 32, fInlineIf = 64, fComplete = 128 };
    uint8_t Kind = 0;
    uint8_t Flags = 0;
    int Id = 0;  // position of the run's own flags for this record
    int Position = 0;
    TEvalSavedPos Slot[2];
    TEvalStructRec* Parent = nullptr;
    std::vector<std::unique_ptr<TEvalStructRec>> Children;
};

// What a run reads: the text, its structure cache and the member that this
// procedure replaced in its class.
struct TEvalSourceCache;

// The text stays what a run reads; the caches only remember what reading it
// gave. Whoever changes Text afterwards calls FreeStructRecs.
struct TEvalSource
{
    std::string Text;
    std::vector<std::unique_ptr<TEvalStructRec>> Root;
    std::shared_ptr<TEvalMember> Inherited;
    int StructCount = 0;
    // Tokens and compiled expressions of this text, made as runs reach them.
    std::shared_ptr<TEvalSourceCache> Cache;
    void FreeStructRecs()
    {
        Root.clear();
        StructCount = 0;
        Cache.reset();
    }
};

struct TEvalCallInfo
{
    TSystemEval* Evaluator = nullptr;
    TCustomEvalObject* Obj = nullptr;
    TNativeObject* Instance = nullptr;
    TEvalObjVMT* Vmt = nullptr;
    TEvalState* State = nullptr;
};

using TEvalNativeProc = std::function<void(TEvalFuncArgs&, TEvalCallInfo&, TEvalValue&)>;

enum : uint16_t { mkScript = 1, mkNative = 2, mkIndexed = 3, mkEvalIndexed = 4 };

// A source a member lets go while texts run stays until none runs: a call
// runs its procedure's text without holding the source itself.
void KeepSourceWhileRunning(const std::shared_ptr<TEvalSource>& source);

struct TEvalMember
{
    TEvalMember() = default;
    TEvalMember(const TEvalMember&) = default;
    TEvalMember& operator=(const TEvalMember& other);
    TEvalMember& operator=(TEvalMember&& other);
    ~TEvalMember();

    uint16_t Kind = 0;
    std::string ArgText;
    // ArgText as read on the first call; read again when ArgText changed.
    std::shared_ptr<const TEvalParams> Params;
    std::shared_ptr<TEvalSource> Source;   // script procedures
    TEvalNativeProc Proc;                  // native procedures
    int Index = 0;                         // indexed members
};

// The native class a descriptor exposes.
using TEvalNativeClass = platform::component::TClassInfo;

using TEvalInstanceFactory = std::shared_ptr<TEvalObject> (*)(TEvalObjVMT*);

// The descriptor of one script class.
class TEvalObjVMT
{
public:
    explicit TEvalObjVMT(const std::string& name, const TEvalNativeClass* nativeClass = nullptr,
                         TEvalInstanceFactory instanceClass = nullptr);
    virtual ~TEvalObjVMT();

    // Makes, fills and registers a descriptor of class T.
    template <class T, class... A>
    static T* Create(A&&... args)
    {
        auto d = std::make_unique<T>(std::forward<A>(args)...);
        d->AddMembers();
        return static_cast<T*>(Register(std::move(d)));
    }
    static TEvalObjVMT* Register(std::unique_ptr<TEvalObjVMT> d);

    TEvalObjVMT* Parent = nullptr;
    std::string Name;
    std::map<std::string, std::shared_ptr<TEvalMember>> Members;
    std::vector<std::pair<std::string, std::shared_ptr<TEvalMember>>> Events;
    bool HasEvents = false;
    const TEvalNativeClass* NativeClass = nullptr;
    TEvalInstanceFactory InstanceClass = nullptr;
    bool PropertiesImported = false;
    std::unique_ptr<platform::base::TMemoryStream> FormData;
    TObjectVariables Properties;
    std::shared_ptr<TEvalMember> Constructor;
    bool EngineValueMembers = false;

    // The virtual constructor: an empty descriptor of this class.
    virtual std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const;
    // Adds the native members of this class; overrides call the base first.
    virtual void AddMembers();

    virtual void ImportPublishedProperties();
    virtual TNativeObject* CreateInstance(TSystemEval* eval, TEvalObject* obj, TEvalFuncArgs* args, TEvalState* state)
    {
        return nullptr;
    }
    virtual TEvalMember* AddIndexedMember(const std::string& name, int index);
    virtual int IndexOfMember(TNativeObject* instance, const std::string& name) { return -1; }
    // How many dynamic members the instance has; -1 where the class does
    // not say (an index past them then reads nothing).
    virtual int MemberCount(TNativeObject* instance) { return -1; }
    // The member a script index names: a name, or a number counted from 1;
    // -1 for none.
    int MemberAt(TNativeObject* instance, const TEvalValue& index);
    // True where IndexOfMember answers from name sets alone, whose changes
    // move the binding epoch: a lookup may then remember its answer.
    virtual bool MembersFollowBindings() const { return typeid(*this) == typeid(TEvalObjVMT); }
    virtual void SetMemberVariant(TNativeObject* instance, int index, const TVariant& value) {}
    virtual void GetMemberVariant(TNativeObject* instance, int index, TVariant& result) {}
    // May take the value over: WriteMember hands it its own copy.
    virtual void SetMemberValue(TNativeObject* instance, int index, TEvalValue& value) {}
    virtual void GetMemberValue(TNativeObject* instance, int index, TEvalValue& result) {}
    // A dynamic member read or written as an engine value, through the
    // variant form when this class's members are not engine values.
    void ReadMember(TNativeObject* instance, int index, TEvalValue& result);
    void WriteMember(TNativeObject* instance, int index, const TEvalValue& value);

    TEvalMember* AddMethod(const std::string& name, TEvalNativeProc proc);
    // Name: upper-cased, at most 31 characters, as the tokenizer gives it.
    std::shared_ptr<TEvalMember> FindMember(const std::string& upperName) const;
    void AddCommonProperty(const std::string& name, TEvalCommonProperty::Getter get, TEvalCommonProperty::Setter set = {});
    void AddIntegerProperty(const std::string& name, TEvalIntegerProperty::Getter get, TEvalIntegerProperty::Setter set = {});
    void AddBooleanProperty(const std::string& name, TEvalBooleanProperty::Getter get, TEvalBooleanProperty::Setter set = {});
    void AddStringProperty(const std::string& name, TEvalStringProperty::Getter get, TEvalStringProperty::Setter set = {});
    void AddDateTimeProperty(const std::string& name, TEvalDateTimeProperty::Getter get, TEvalDateTimeProperty::Setter set = {});
    void AddObjectProperty(const std::string& name, TEvalObjectProperty::Getter get, TEvalObjectProperty::Setter set = {});
    TObjectVariable* AddObjectVariable(const std::string& name);
    TEvalVariable* FindProperty(const std::string& name) { return Properties.Find(name); }
    platform::base::TMemoryStream* GetFormData();
    // Reads the class's design into root, the parent's design first.
    platform::component::TComponent* ReadForm(platform::component::TComponent* root);

    // A registered descriptor for a script class derived from this one.
    TEvalObjVMT* Clone(const std::string& name);
    // Copies script procedures and the constructor from another descriptor.
    void CopyScriptMembers(const TEvalObjVMT& from);

    void CallMethod(TSystemEval* eval, const std::string& name, TEvalFuncArgs& args, TNativeObject* instance,
                    TCustomEvalObject* obj, TEvalState* state, TEvalValue& result);
};

// What "obj.name" reads and writes: the class's property of that name, or
// else a dynamic member of the instance (a data band's fields, a set's
// variables); empty when there is neither.
std::shared_ptr<TEvalVariable> FindMemberAccess(TEvalObjVMT* vmt, TNativeObject* instance, const std::string& name);

// Variables shared by script objects: setting them changes what names mean
// to the runs of the object, so remembered lookups are made again.
class TSharedVariables : public std::shared_ptr<TPrivateVariables>
{
public:
    TSharedVariables() = default;
    TSharedVariables(const TSharedVariables&) = delete;
    TSharedVariables& operator=(const TSharedVariables&) = delete;
    TSharedVariables& operator=(std::shared_ptr<TPrivateVariables> set)
    {
        std::shared_ptr<TPrivateVariables>::operator=(std::move(set));
        BumpBindingEpoch();
        return *this;
    }
};

// Base of script objects and evaluators.
class TCustomEvalObject : public TNativeObject
{
    ORV_CLASS(TCustomEvalObject, TNativeObject)

public:
    explicit TCustomEvalObject(TEvalObjVMT* vmt);
    TEvalObjVMT* Vmt = nullptr;
    TVariableValueList ObjectValues;
    // Variables shared with the other script objects of one window (an
    // explorer's frames, actions, commands and reports): a run of this
    // object, and what it calls, finds them after the PRIVATE ones.
    TSharedVariables SharedData;

    virtual TEvalVariable* FindProperty(const std::string& name) { return Vmt ? Vmt->FindProperty(name) : nullptr; }
    virtual TNativeObject* Instance() const { return nullptr; }
    virtual void CallConstructor(TSystemEval* eval, TEvalFuncArgs* args, TEvalState* state);
    // Stores an object reference to a native object into the declared variable.
    void SetObjectVariable(const std::string& name, TNativeObject* obj);

protected:
    void FillObjectValues();
};

// A script object, shared by the values that hold it.
class TEvalObject : public TCustomEvalObject, public std::enable_shared_from_this<TEvalObject>
{
    ORV_CLASS(TEvalObject, TCustomEvalObject)

public:
    explicit TEvalObject(TEvalObjVMT* vmt);
    ~TEvalObject() override;
    static std::shared_ptr<TEvalObject> Create(TEvalObjVMT* vmt);

    TEvalState* EventState = nullptr;
    bool Ended = false;

    TNativeObject* Instance() const override { return m_instance.get(); }
    void SetInstance(std::unique_ptr<TNativeObject> instance) { m_instance = std::move(instance); }
    TNativeObject* GetInstance(TSystemEval* eval, TEvalFuncArgs* args, TEvalState* state);
    void CallConstructor(TSystemEval* eval, TEvalFuncArgs* args, TEvalState* state) override;
    virtual void CallIndexedMember(TSystemEval* eval, int index, TEvalFuncArgs& args, TEvalState* state,
                                   TEvalValue& result)
    {
        result = TEvalValue();
    }
    void CallMethod(TSystemEval* eval, const std::string& name, TEvalFuncArgs& args, TEvalState* state,
                    TEvalValue& result);
    // Ends the object early, with its native instance.
    void Free();
    // Binds the class's event procedures to the events of its native
    // instance and of the components that are its members.
    void HookEvents();
    bool EventsHooked() const { return m_eventsHooked; }

private:
    std::unique_ptr<TNativeObject> m_instance;
    bool m_eventsHooked = false;
};

// The script class "Variables": the variables of a set are its members.
class TPrivateVariablesVMT : public TEvalObjVMT
{
public:
    explicit TPrivateVariablesVMT(const std::string& name = "Variables");
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    int IndexOfMember(TNativeObject* instance, const std::string& name) override;
    int MemberCount(TNativeObject* instance) override;
    bool MembersFollowBindings() const override { return true; }
    void SetMemberValue(TNativeObject* instance, int index, TEvalValue& value) override;
    void GetMemberValue(TNativeObject* instance, int index, TEvalValue& result) override;
};

// An event binder: makes the handler that runs a script procedure for one
// native event type.
class TEvalMethod
{
public:
    using Maker = std::function<std::any(std::weak_ptr<TEvalObject>, std::shared_ptr<TEvalMember>)>;
    const platform::component::TTypeInfo* EventType = nullptr;
    Maker MakeHandler;
};

TEvalMethod* RegisterEvalMethod(const platform::component::TTypeInfo* eventType, TEvalMethod::Maker maker);
TEvalMethod* FindEvalMethod(const platform::component::TTypeInfo* eventType);
// The script object behind an installed event handler's data.
TEvalObject* GetEventObject(const void* data);
// The evaluator in which bound events run.
TSystemEval*& MainEvaluator();
// Runs an event procedure for its script object.
void RunEventProcedure(const std::weak_ptr<TEvalObject>& obj, const std::shared_ptr<TEvalMember>& member);

// A binder for an event holder type E (TEvent<Args...>): the handler ignores
// the event's arguments, as the notify handler ignores its sender.
template <class E>
TEvalMethod* RegisterEventBinder(const platform::component::TTypeInfo* eventType)
{
    return RegisterEvalMethod(eventType, [](std::weak_ptr<TEvalObject> obj, std::shared_ptr<TEvalMember> member) {
        typename E::Handler h = [obj, member](auto&&...) { RunEventProcedure(obj, member); };
        return std::any(h);
    });
}

// Native instances that SYSTEM's CREATE made belong to the script, which ends
// each once with "Free". Instances made elsewhere belong to their owner, so a
// "Free" through a reference to them, or a second "Free", frees nothing.
void AdoptScriptInstance(TNativeObject* instance);
// True, and the instance is no longer the script's, when it was adopted.
bool ReleaseScriptInstance(TNativeObject* instance);

// The descriptor registry, newest first.
const std::vector<TEvalObjVMT*>& EvalRegistry();
TEvalObjVMT* FindRegisteredClass(const std::string& name);
void UnregisterEvalClass(TEvalObjVMT* d);
// No longer found by name; objects already made keep their descriptor.
void RetireEvalClass(TEvalObjVMT* d);
// Starts the engine: registers "Object", "SystemEval" and "Variables".
void EvalEngineStart();
// Frees every descriptor; tests start from a clean engine.
void EvalEngineShutdown();

// The descriptor "Object".
TEvalObjVMT* ObjectVMT();

} // namespace orv::script
