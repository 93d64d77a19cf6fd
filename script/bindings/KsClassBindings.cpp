/*
 * Gives scripts the component, string-list and collection-item classes, and tracks the native
 * objects scripts create so they can be freed at shutdown. WatchScriptInstance records each
 * created instance: components go into a free-notification watch that forgets any component freed
 * elsewhere, and other objects go into a plain set. FreeScriptInstances deletes what is left in
 * both. TKsStringList keeps one script value per line in a parallel vector, kept aligned with the
 * lines and reordered with them when sorting. The StringList class exposes its lines as members,
 * so that reading or writing list.name goes to those values. Component members resolve to owned
 * child components by name.
 */
#include "script/bindings/KsClassBindings.h"

#include "script/EvalClassLoader.h"
#include "script/SystemEval.h"
#include "platform/base/Text.h"
#include "platform/component/Collection.h"
#include "platform/component/Component.h"
#include "platform/component/Event.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace orv::script {

using platform::base::CompareText;
using platform::component::TComponent;

ORV_IMPLEMENT_CLASS_NO_PROPS(TKsStringList, platform::component::TStrings)

namespace {

// Watches the components that scripts created, so that one freed by its
// owner is no longer the script's to free.
class TScriptInstanceWatch : public TComponent
{
public:
    TScriptInstanceWatch() : TComponent(nullptr) {}
    ~TScriptInstanceWatch() override
    {
        // Unregisters from every component still watched, so none of them later notifies a
        // destroyed watch.
        for (TComponent* c : m_components)
            c->RemoveFreeNotification(this);
    }
    void Watch(TComponent* c)
    {
        // A component already in the set is not registered a second time.
        if (m_components.insert(c).second)
            c->FreeNotification(this);
    }
    void Notification(TComponent* component, platform::component::TOperation operation) override
    {
        TComponent::Notification(component, operation);
        // When a watched component is freed elsewhere, it is dropped from the set and released on
        // the script side, so FreeScriptInstances does not delete it again.
        if (operation == platform::component::opRemove && m_components.erase(component))
            ReleaseScriptInstance(component);
    }
    // The watched components that nobody owns, for freeing at the end.
    std::vector<TComponent*> Ownerless() const
    {
        std::vector<TComponent*> r;
        for (TComponent* c : m_components)
            if (!c->Owner())
                r.push_back(c);
        return r;
    }

private:
    std::set<TComponent*> m_components;
};

TScriptInstanceWatch& Watch()
{
    // Function-local statics: one watch and one set per process, created on first use.
    static TScriptInstanceWatch watch;
    return watch;
}

std::set<TNativeObject*>& OtherInstances()
{
    static std::set<TNativeObject*> others;
    return others;
}

TComponent* AsComponent(TNativeObject* instance)
{
    return platform::component::ObjectAs<TComponent>(instance);
}

platform::component::TStrings* AsStrings(TNativeObject* instance)
{
    return platform::component::ObjectAs<platform::component::TStrings>(instance);
}

} // namespace

void WatchScriptInstance(TNativeObject* instance)
{
    // Components go to the watch, any other non-null object goes to OtherInstances, and null is
    // ignored.
    if (TComponent* c = AsComponent(instance))
        Watch().Watch(c);
    else if (instance)
        OtherInstances().insert(instance);
}

void FreeScriptInstances()
{
    // Freeing a component frees what it owns, and the watch hears of each.
    for (bool again = true; again;) {
        // Deleting one component can free the components it owns, and the watch removes those from
        // its set, so the ownerless list is rebuilt after each deletion. The loop ends when a full
        // pass deletes nothing, and only instances that ReleaseScriptInstance reports are deleted.
        again = false;
        for (TComponent* c : Watch().Ownerless())
            if (ReleaseScriptInstance(c)) {
                delete c;
                again = true;
                break;
            }
    }
    std::set<TNativeObject*> others;
    // The set is swapped out first, so it is empty while its objects are deleted.
    others.swap(OtherInstances());
    for (TNativeObject* o : others)
        if (ReleaseScriptInstance(o))
            delete o;
}

// --- "Component"

TKsComponentVMT::TKsComponentVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                                 TEvalInstanceFactory instanceClass)
    : TEvalObjVMT(name, nativeClass ? nativeClass : TComponent::StaticClass(), instanceClass)
{
    EngineValueMembers = true;
}

std::unique_ptr<TEvalObjVMT> TKsComponentVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKsComponentVMT>(name, NativeClass, InstanceClass);
}

int TKsComponentVMT::IndexOfMember(TNativeObject* instance, const std::string& name)
{
    TComponent* c = AsComponent(instance);
    if (!c)
        return -1;
    const auto& list = c->ComponentList();
    // The lookup is a case-insensitive linear search, and the position in ComponentList is the
    // member index that GetMemberValue receives.
    for (size_t i = 0; i < list.size(); ++i)
        if (platform::base::SameText(list[i]->Name(), name))
            return int(i);
    return -1;
}

void TKsComponentVMT::GetMemberValue(TNativeObject* instance, int index, TEvalValue& result)
{
    TComponent* c = AsComponent(instance);
    if (!c || index < 0 || index >= c->ComponentCount()) {
        result = TEvalValue();
        return;
    }
    TComponent* child = c->Components(index);
    // Each child is returned with the script class found for its own native type.
    result = TEvalValue::FromObjectRef(child, FindObjVMT(child));
}

void TKsComponentVMT::SetMemberValue(TNativeObject* instance, int index, TEvalValue&)
{
    TComponent* c = AsComponent(instance);
    std::string name = c && index >= 0 && index < c->ComponentCount() ? c->Components(index)->Name() : std::string();
    // Children cannot be replaced, so this always throws ReadOnly, naming the child or using an
    // empty name when the index is out of range.
    throw E_Eval(Fmt(msg::ReadOnly, name));
}

TComponent* TKsComponentVMT::GetOwnerComponent(TSystemEval* eval, TEvalState* state, TCustomEvalObject* obj)
{
    if (!eval)
        return nullptr;
    // The owner comes from the script variable "_OWNER"; the result is null when there is no
    // evaluator or when the variable is not a component.
    return AsComponent(eval->GetObjectVariable("_OWNER", state, obj));
}

// --- String lists

void TKsStringList::Align()
{
    // Lines can change through base TStrings calls that leave m_values alone; on any count
    // mismatch every stored value is dropped rather than guessed, so 3 lines with 2 values become
    // 3 nulls.
    if (int(m_values.size()) != Count())
        m_values.assign(size_t(Count()), nullptr);
}

int TKsStringList::FindSorted(const std::string& s, bool& found) const
{
    const auto& items = List().Items();
    int lo = 0, hi = int(items.size()) - 1;
    found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = CompareText(items[mid], s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            // On a match the search continues to the left, so lo ends at the first equal line or
            // at the insertion point. With lines a,b,b,c, "B" gives 1 with found set to true, and
            // "bb" gives 3 with found set to false.
            hi = mid - 1;
            if (c == 0)
                found = true;  // the first of equal lines
        }
    }
    return lo;
}

void TKsStringList::SetSorted(bool sorted)
{
    // Work is done only when sorting is switched on; switching it off keeps the current order.
    if (sorted && !m_sorted) {
        Align();
        std::vector<int> order(static_cast<size_t>(Count()));
        std::iota(order.begin(), order.end(), 0);
        const auto& items = List().Items();
        // Indices are sorted stably, so equal lines keep their relative order and each value moves
        // with its line.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return CompareText(items[a], items[b]) < 0; });
        platform::base::TStringList lines;
        std::vector<std::shared_ptr<TEvalValue>> values;
        for (int i : order) {
            lines.Add(items[i]);
            values.push_back(m_values[size_t(i)]);
        }
        List() = lines;
        m_values = std::move(values);
        Changed();
    }
    m_sorted = sorted;
}

int TKsStringList::AddLine(const std::string& s, TEvalValue value)
{
    Align();
    int index = Count();
    // In a sorted list a duplicate line is not inserted again; the new value replaces the value of
    // the first equal line, and that line's index is returned.
    if (m_sorted) {
        bool found;
        index = FindSorted(s, found);
        if (!found) {
            List().Insert(index, s);
            m_values.insert(m_values.begin() + index, nullptr);
        }
    } else {
        List().Add(s);
        m_values.push_back(nullptr);
    }
    m_values[size_t(index)] = std::make_shared<TEvalValue>(std::move(value));
    Changed();
    return index;
}

void TKsStringList::DeleteLine(int index)
{
    Align();
    List().Delete(index);  // checks the index
    // Runs only after List().Delete has accepted the index, so both vectors stay the same length.
    m_values.erase(m_values.begin() + index);
    Changed();
}

void TKsStringList::ClearLines()
{
    m_values.clear();
    Clear();
}

void TKsStringList::SetLines(const std::string& text)
{
    m_values.clear();
    SetText(text);
    if (m_sorted) {
        // Cleared so that SetSorted sees a change and sorts the new text; the values were cleared
        // earlier, so every line starts with a null value.
        m_sorted = false;
        SetSorted(true);
    }
    Align();
}

int TKsStringList::FindLine(const std::string& name)
{
    if (m_sorted) {
        bool found;
        int i = FindSorted(name, found);
        // A sorted list is searched by binary search without regard to case; an unsorted list
        // falls back to IndexOf.
        return found ? i : -1;
    }
    return List().IndexOf(name);
}

TEvalValue TKsStringList::LineValue(int index)
{
    Align();
    // An index out of range, or a line whose value was never set, gives an empty value.
    if (index < 0 || index >= Count() || !m_values[size_t(index)])
        return TEvalValue();
    return *m_values[size_t(index)];
}

void TKsStringList::SetLineValue(int index, TEvalValue value)
{
    Align();
    // An index out of range is ignored.
    if (index >= 0 && index < Count())
        m_values[size_t(index)] = std::make_shared<TEvalValue>(std::move(value));
}

TKsStringsVMT::TKsStringsVMT(const std::string& name, const TEvalNativeClass* nativeClass)
    : TEvalObjVMT(name, nativeClass ? nativeClass : platform::component::TStrings::StaticClass())
{
}

std::unique_ptr<TEvalObjVMT> TKsStringsVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKsStringsVMT>(name, NativeClass);
}

void TKsStringsVMT::AddMembers()
{
    TEvalObjVMT::AddMembers();
    AddMethod("ADD", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
        std::string s = args.AsString(0);
        TEvalValue value;
        // The value is optional and is dereferenced, so a variable reference is stored as its
        // current value.
        if (args.Count() > 1)
            value = args.GetItem(1);
        EvalDeref(value);
        int index;
        // A TKsStringList stores the value with the line, plain TStrings keep only the text, and
        // any other object raises NotObject.
        if (auto* list = platform::component::ObjectAs<TKsStringList>(info.Instance))
            index = list->AddLine(s, std::move(value));
        else if (auto* strings = AsStrings(info.Instance))
            index = strings->Add(s);
        else
            throw E_Eval(Fmt(msg::NotObject, ""));
        // The result is the 0-based index plus one, so the first line gives 1.
        result = TEvalValue::FromNumber(index + 1);
    });
    AddMethod("Clear", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        if (auto* list = platform::component::ObjectAs<TKsStringList>(info.Instance))
            list->ClearLines();
        else if (auto* strings = AsStrings(info.Instance))
            strings->Clear();
    });
    AddMethod("Delete", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
        int index = args.AsInteger(0);
        result = TEvalValue();
        if (auto* list = platform::component::ObjectAs<TKsStringList>(info.Instance)) {
            list->DeleteLine(index);
        } else if (auto* strings = AsStrings(info.Instance)) {
            strings->List().Delete(index);
            // Plain strings are notified by hand after a direct delete on their list.
            strings->Changed();
        }
    });
    AddStringProperty(
        "Text",
        [](TNativeObject* inst) {
            auto* s = AsStrings(inst);
            return s ? s->Text() : std::string();
        },
        [](TNativeObject* inst, std::string text) {
            if (auto* list = platform::component::ObjectAs<TKsStringList>(inst))
                list->SetLines(text);
            else if (auto* s = AsStrings(inst))
                s->SetText(text);
        });
    AddIntegerProperty("Count", [](TNativeObject* inst) {
        auto* s = AsStrings(inst);
        return s ? s->Count() : 0;
    });
}

TKsStringListVMT::TKsStringListVMT(const std::string& name) : TKsStringsVMT(name, TKsStringList::StaticClass())
{
    EngineValueMembers = true;
}

std::unique_ptr<TEvalObjVMT> TKsStringListVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKsStringListVMT>(name);
}

void TKsStringListVMT::AddMembers()
{
    TKsStringsVMT::AddMembers();
    AddBooleanProperty(
        "Sorted",
        [](TNativeObject* inst) {
            auto* l = platform::component::ObjectAs<TKsStringList>(inst);
            return l && l->Sorted();
        },
        [](TNativeObject* inst, bool v) {
            if (auto* l = platform::component::ObjectAs<TKsStringList>(inst))
                l->SetSorted(v);
        });
}

TNativeObject* TKsStringListVMT::CreateInstance(TSystemEval*, TEvalObject*, TEvalFuncArgs*, TEvalState*)
{
    auto* list = new TKsStringList();
    // Watched so that a list still held at shutdown is freed.
    WatchScriptInstance(list);
    return list;
}

int TKsStringListVMT::IndexOfMember(TNativeObject* instance, const std::string& name)
{
    auto* l = platform::component::ObjectAs<TKsStringList>(instance);
    // Members are looked up by line text, so list.name finds the line "name".
    return l ? l->FindLine(name) : -1;
}

void TKsStringListVMT::GetMemberValue(TNativeObject* instance, int index, TEvalValue& result)
{
    auto* l = platform::component::ObjectAs<TKsStringList>(instance);
    result = l ? l->LineValue(index) : TEvalValue();
}

void TKsStringListVMT::SetMemberValue(TNativeObject* instance, int index, TEvalValue& value)
{
    if (auto* l = platform::component::ObjectAs<TKsStringList>(instance)) {
        TEvalValue copy = value;
        // The value is dereferenced before it is stored, as ADD does.
        EvalDeref(copy);
        l->SetLineValue(index, std::move(copy));
    }
}

TKsCollectionItemVMT::TKsCollectionItemVMT(const std::string& name)
    : TEvalObjVMT(name, platform::component::TCollectionItem::StaticClass())
{
}

std::unique_ptr<TEvalObjVMT> TKsCollectionItemVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKsCollectionItemVMT>(name);
}

void RegisterClassBindings()
{
    namespace types = platform::component::types;
    // Each event binder is registered only if no method is registered under that type yet.
    if (!FindEvalMethod(types::TNotifyEvent()))
        RegisterEventBinder<platform::component::TNotifyEvent>(types::TNotifyEvent());
    if (!FindEvalMethod(types::TProcedureEvent()))
        RegisterEventBinder<platform::component::TProcedureEvent>(types::TProcedureEvent());
    TEvalObjVMT::Create<TKsComponentVMT>("Component");
    TEvalObjVMT::Create<TKsStringsVMT>("Strings");
    TEvalObjVMT::Create<TKsStringListVMT>("StringList");
    TEvalObjVMT::Create<TKsCollectionItemVMT>("CollectionItem");
}

} // namespace orv::script
