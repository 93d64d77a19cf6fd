/*
 * Reads a parsed record tree into live components. ReadRoot creates or reuses the root, then
 * ReadComponent walks child records, creating or reusing each component and marking it loading
 * through BeginLoading. ReadProperty and ApplyValue write each property, and component references
 * are held as fixups until the whole tree exists. FinishLoading then calls Loaded in read order.
 * The shared state is the loaded list and set, the created list, the fixups and m_chain (objects
 * from the current component down to the object being written), and ReadRoot clears all of it
 * first. Strict reads rethrow the first error and delete what they created, while tolerant reads
 * collect messages and go on.
 */
#include "platform/component/Reader.h"

#include "platform/component/ClassRegistry.h"
#include "platform/component/Collection.h"
#include "platform/component/Component.h"
#include "platform/component/PropAccess.h"
#include "platform/component/StreamFormat.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <algorithm>

namespace orv::platform::component {

using base::Exception;
using base::SameText;

namespace {

// Used by ApplyValue and ReadCollection whenever a stream value's type cannot serve the property's
// kind.
[[noreturn]] void Invalid()
{
    throw Exception("Invalid property value");
}

// Counts nested ReadComponent, ReadProperty and ReadCollection calls on one counter. One stream
// level can enter several of these, for example a record's component and then its dotted
// properties, so the limit is four times kMaxStreamDepth: with 64, the 257th nested call throws.
class DepthGuard
{
public:
    explicit DepthGuard(int& depth) : m_depth(depth)
    {
        if (++m_depth > kMaxStreamDepth * 4) {
            // A throwing constructor means the destructor never runs, so the increment is undone
            // here.
            --m_depth;
            throw Exception("Component stream nested too deep");
        }
    }
    ~DepthGuard() { --m_depth; }

private:
    int& m_depth;
};

} // namespace

TReader::TReader(TReadOptions options) : m_options(std::move(options)) {}

void TReader::Error(const std::string& message)
{
    if (m_options.strict)
        throw Exception(message);
    m_errors.push_back(message);
}

// Every member that holds read state is reset, so one TReader can read several roots in turn, but
// not two at once.
TComponent* TReader::ReadRoot(const TStreamObject& record, TComponent* root, TComponent* rootOwner)
{
    m_root = root;
    m_loaded.clear();
    m_loadedSet.clear();
    m_created.clear();
    m_fixups.clear();
    if (!m_root) {
        const TClassInfo* cls = FindClass(record.className);
        if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreate())
            throw Exception("Class " + record.className + " is not a component class");
        // Kept in m_created so the failure path below deletes it.
        m_root = static_cast<TComponent*>(cls->CreateInstance(rootOwner));
        m_created.push_back(m_root);
    } else if (!GetClass(record.className)) {
        // Read into a given root, the stream's class is not used, but a
        // class no one registered means the stream is not one of ours.
        Error("Class " + record.className + " not found");
    }
    try {
        // Marked loading before SetName and the properties, so the root sees csLoading while they
        // are applied.
        BeginLoading(m_root);
        if (!record.name.empty() && m_root->Name() != record.name) {
            try {
                m_root->SetName(record.name);
            } catch (const Exception& e) {
                Error(e.Message());
            }
        }
        // Error messages and fixups are credited to the root until ReadComponent moves the chain.
        m_chain = {m_root};
        ReadProperties(*m_root, record.properties);
        ReadChildren(record.children, m_root);
        // Runs after all children exist, so a reference may name a component that appears later in
        // the stream.
        ResolveFixups();
        FinishLoading(true);
    } catch (...) {
        // On failure Loaded is never called; only the state flags are cleared.
        FinishLoading(false);
        // Deleted newest first, so components made later go before the ones made earlier, the root
        // last.
        for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
            delete *it;
        m_created.clear();
        // A root the caller passed in survives; a root this read created was just deleted, so
        // Root() must not return it.
        if (!root)
            m_root = nullptr;
        throw;
    }
    // On success the created components belong to their owners, and nothing is deleted.
    m_created.clear();
    return m_root;
}

// The set detects a component read twice; the vector keeps read order for the Loaded calls.
bool TReader::BeginLoading(TComponent* component)
{
    if (!m_loadedSet.insert(component).second)
        return false;
    m_loaded.push_back(component);
    component->SetStateFlags(csLoading | csReading);
    return true;
}

void TReader::FinishLoading(bool ok)
{
    // Moved out first, so the reader's state is already empty if a Loaded call throws.
    std::vector<TComponent*> loaded = std::move(m_loaded);
    m_loaded.clear();
    m_loadedSet.clear();
    // csReading goes off every component before any Loaded runs.
    for (TComponent* c : loaded)
        c->ClearStateFlags(csReading);
    if (ok) {
        for (size_t i = 0; i < loaded.size(); ++i) {
            try {
                loaded[i]->Loaded();
            } catch (...) {
                // The failing component and those after it lose csLoading before the exception
                // leaves; earlier ones already lost it.
                for (size_t j = i; j < loaded.size(); ++j)
                    loaded[j]->ClearStateFlags(csLoading);
                throw;
            }
            loaded[i]->ClearStateFlags(csLoading);
        }
    }
    for (TComponent* c : loaded)
        c->ClearStateFlags(csLoading);
}

// In tolerant mode a failing child record is skipped with its message, and its siblings are still
// read.
void TReader::ReadChildren(const std::vector<TStreamObject>& children, TComponent* parent)
{
    for (const auto& rec : children) {
        try {
            ReadComponent(rec, parent);
        } catch (const Exception& e) {
            if (m_options.strict)
                throw;
            m_errors.push_back(e.Message());
        }
    }
}

void TReader::ReadComponent(const TStreamObject& record, TComponent* parent)
{
    DepthGuard guard(m_depth);
    // Children go to the parent's child owner, or to the root when the parent names none.
    TComponent* owner = parent->GetChildOwner();
    if (!owner)
        owner = m_root;
    TComponent* comp = nullptr;
    TComponent* existing = record.name.empty() ? nullptr : owner->FindComponent(record.name);
    // Inherited records must update a component the ancestor made. An existing component of the
    // same name is reused only if its class matches, by case-insensitive name; otherwise a new one
    // is created.
    if (record.isInherited) {
        if (!existing)
            throw Exception("Ancestor for '" + record.name + "' not found");
        comp = existing;
    } else if (existing) {
        // The same design read again updates what it made before.
        if (!SameText(existing->ClassName(), record.className))
            throw Exception("A component named " + record.name + " already exists");
        comp = existing;
    } else {
        const TClassInfo* cls = FindClass(record.className);
        if (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreate())
            throw Exception("Class " + record.className + " is not a component class");
        comp = static_cast<TComponent*>(cls->CreateInstance(owner));
        // Inserted only when CreateInstance did not already give the owner.
        if (comp->Owner() != owner)
            owner->InsertComponent(comp);
        m_created.push_back(comp);
        // If the name is refused, the new component is taken off m_created and deleted before the
        // error goes on.
        try {
            comp->SetName(record.name);
        } catch (...) {
            m_created.pop_back();
            delete comp;
            throw;
        }
        if (m_root->HasState(csDesigning))
            comp->SetDesigning(true);
        // Only newly created components are parented; reused ones keep their place.
        if (TComponent* p = parent->GetChildParent())
            comp->SetParentComponent(p);
    }
    // Names are unique in an owner: a second record of one name in the same
    // stream would read into the component the first one made, which then
    // appears twice in the tree.
    if (!BeginLoading(comp))
        throw Exception("A component named " + record.name + " already exists");
    if (record.isInline)
        comp->SetInline(true);
    // A negative position leaves the child order as it is.
    if (record.position >= 0)
        parent->SetChildOrder(comp, record.position);
    m_chain = {comp};
    ReadProperties(*comp, record.properties);
    ReadChildren(record.children, comp);
}

// Failures become messages such as "Error reading Label1.Caption: Invalid property value", naming
// the component at the front of m_chain (its class name when it is unnamed); in strict mode Error
// rethrows.
void TReader::ReadProperties(TObject& obj, const std::vector<TStreamProperty>& props)
{
    for (const auto& p : props) {
        try {
            ReadProperty(obj, p.name, p.value);
        } catch (const Exception& e) {
            std::string owner;
            if (auto* c = ObjectAs<TComponent>(m_chain.empty() ? nullptr : m_chain.front()))
                owner = c->Name().empty() ? c->ClassName() : c->Name();
            Error("Error reading " + (owner.empty() ? std::string() : owner + ".") + p.name + ": " + e.Message());
        }
    }
}

namespace {

// A class that stopped publishing a property its ancestor publishes still
// declares it: streams written before keep loading.
const TPropInfo* ReadableProperty(const TObject& obj, std::string_view name)
{
    // Falls back to a declared property only when that declaration reports Published().
    if (const TPropInfo* prop = obj.ClassType()->FindProperty(name))
        return prop;
    const TPropInfo* inherited = obj.ClassType()->FindDeclared(name);
    return inherited && inherited->Published() ? inherited : nullptr;
}

} // namespace

// A dotted name such as "Font.Size" writes into the object the head property holds. "A.B.C"
// recurses twice, and each step pushes its object onto m_chain and pops it on both paths.
void TReader::ReadProperty(TObject& obj, const std::string& name, const TStreamValue& value)
{
    DepthGuard guard(m_depth);
    size_t dot = name.find('.');
    if (dot != std::string::npos) {
        std::string head = name.substr(0, dot);
        const TPropInfo* prop = ReadableProperty(obj, head);
        // Component references are excluded: their object belongs elsewhere and is not written
        // through here.
        if (!prop || prop->Kind() != TTypeKind::Class || IsComponentReference(*prop) || !prop->CanRead())
            throw Exception("Property " + head + " does not exist");
        TObject* sub = GetPropValue(obj, *prop).AsObject();
        if (!sub)
            throw Exception("Property " + head + " has no object");
        m_chain.push_back(sub);
        try {
            ReadProperty(*sub, name.substr(dot + 1), value);
        } catch (...) {
            m_chain.pop_back();
            throw;
        }
        m_chain.pop_back();
        return;
    }
    // A persistent first gets the chance to claim the name through DefineProperties, which calls
    // back into DefineProperty.
    if (auto* pers = ObjectAs<TPersistent>(&obj)) {
        bool found = false;
        // Saved and restored because a defined reader may itself read nested properties, which
        // would overwrite the lookup in progress.
        auto* savedName = m_definedName;
        auto* savedValue = m_definedValue;
        auto* savedFound = m_definedFound;
        m_definedName = &name;
        m_definedValue = &value;
        m_definedFound = &found;
        try {
            pers->DefineProperties(*this);
        } catch (...) {
            m_definedName = savedName;
            m_definedValue = savedValue;
            m_definedFound = savedFound;
            throw;
        }
        m_definedName = savedName;
        m_definedValue = savedValue;
        m_definedFound = savedFound;
        if (found)
            return;
    }
    const TPropInfo* prop = ReadableProperty(obj, name);
    if (!prop)
        throw Exception("Property " + name + " does not exist");
    ApplyValue(obj, *prop, value);
}

// Only the first matching definition that has a reader runs, with names compared
// case-insensitively.
void TReader::DefineProperty(const std::string& name, TDefinedPropertyReader read, TDefinedPropertyWriter,
                             bool)
{
    if (!m_definedName || !m_definedFound || *m_definedFound || !read || !SameText(name, *m_definedName))
        return;
    *m_definedFound = true;
    const TStreamValue* value = m_definedValue;
    // Cleared before read runs, so later DefineProperty calls in the same pass, or ones made from
    // inside read, do nothing.
    m_definedName = nullptr;
    m_definedFound = nullptr;
    read(*this, *value);
}

// Chooses the stream value types each property kind accepts and converts them to a TPropValue for
// SetPropValue.
void TReader::ApplyValue(TObject& obj, const TPropInfo& prop, const TStreamValue& value)
{
    using T = TStreamValue::Type;
    const TTypeInfo* type = prop.PropType();
    switch (prop.Kind()) {
    case TTypeKind::Integer:
    case TTypeKind::Int64:
        if (value.type == T::Int) {
            SetPropValue(obj, prop, TPropValue(value.intValue));
        } else if (value.type == T::Ident) {
            int64_t v = 0;
            // Identifiers stand for named integer constants of the type; an unknown name is
            // invalid.
            if (!type->IdentToInt(value.text, v))
                Invalid();
            SetPropValue(obj, prop, TPropValue(v));
        } else {
            Invalid();
        }
        return;
    case TTypeKind::Char:
        if (value.type == T::String)
            SetPropValue(obj, prop, TPropValue(value.text));
        else if (value.type == T::Int)
            SetPropValue(obj, prop, TPropValue(value.intValue));
        else
            Invalid();
        return;
    case TTypeKind::Enumeration:
        // Enumerations take a member name, True/False when the type is boolean, or a raw ordinal.
        if (value.type == T::Ident && type->EnumValue(value.text) >= 0)
            SetPropValue(obj, prop, TPropValue(static_cast<int64_t>(type->EnumValue(value.text))));
        else if (type->IsBoolean() && (value.type == T::True || value.type == T::False))
            SetPropValue(obj, prop, TPropValue(value.type == T::True));
        else if (value.type == T::Int)
            SetPropValue(obj, prop, TPropValue(value.intValue));
        else
            Invalid();
        return;
    case TTypeKind::Set: {
        if (value.type == T::Int) {
            SetPropValue(obj, prop, TPropValue(value.intValue));
            return;
        }
        if (value.type != T::Set || !type->CompType())
            Invalid();
        // Each member name sets the bit of its ordinal, so the ordinals 0 and 2 give mask 5.
        // Ordinals of 64 or more cannot fit the int64 mask.
        int64_t mask = 0;
        for (const auto& n : value.names) {
            int i = type->CompType()->EnumValue(n);
            if (i < 0 || i >= 64)
                Invalid();
            mask |= int64_t(1) << i;
        }
        SetPropValue(obj, prop, TPropValue(mask));
        return;
    }
    case TTypeKind::Float:
        if (value.type == T::Float)
            SetPropValue(obj, prop, TPropValue(value.floatValue));
        else if (value.type == T::Int)
            SetPropValue(obj, prop, TPropValue(static_cast<double>(value.intValue)));
        else
            Invalid();
        return;
    case TTypeKind::String:
        if (value.type != T::String)
            Invalid();
        SetPropValue(obj, prop, TPropValue(value.text));
        return;
    case TTypeKind::Class:
        if (IsComponentReference(prop)) {
            if (value.type == T::Nil) {
                SetPropValue(obj, prop, TPropValue(static_cast<TObject*>(nullptr)));
            } else if (value.type == T::Ident) {
                // Checked now because the fixup would only fail later, after the whole tree was
                // read.
                if (!prop.CanWrite())
                    throw Exception("Property " + prop.Name() + " is read-only");
                // The chain is copied so ReadCollection can drop this fixup if the object it
                // belongs to is freed.
                m_fixups.push_back({&obj, &prop, value.text, m_chain});
            } else {
                Invalid();
            }
            return;
        }
        if (value.type == T::Collection) {
            // The collection object must already exist and be readable; items are read into it.
            auto* coll = prop.CanRead() ? ObjectAs<TCollection>(GetPropValue(obj, prop).AsObject()) : nullptr;
            if (!coll)
                Invalid();
            ReadCollection(*coll, value);
            return;
        }
        // Invalid never returns, so control does not fall into the Method case.
        Invalid();
    case TTypeKind::Method:
        if (value.type == T::Nil) {
            SetPropValue(obj, prop, TPropValue(TMethod{}));
        } else if (value.type == T::Ident) {
            TMethod m;
            m.Name = value.text;
            // Without findMethod the event keeps only the handler's name.
            if (m_options.findMethod)
                m_options.findMethod(m);
            SetPropValue(obj, prop, TPropValue(m));
        } else {
            Invalid();
        }
        return;
    }
    // Reached for property kinds that none of the cases above handle.
    Invalid();
}

void TReader::ReadCollection(TCollection& collection, const TStreamValue& value)
{
    if (value.type != TStreamValue::Type::Collection)
        Invalid();
    DepthGuard guard(m_depth);
    // References waiting to be set inside the items about to be freed go too.
    std::vector<const TObject*> items;
    // Clear frees these items, and fixups whose chain passes through one of them would then point
    // at freed memory.
    for (int i = 0; i < collection.Count(); ++i)
        items.push_back(collection.Items(i));
    if (!items.empty())
        m_fixups.erase(std::remove_if(m_fixups.begin(), m_fixups.end(),
                                      [&](const Fixup& f) {
                                          return std::any_of(f.chain.begin(), f.chain.end(), [&](const TObject* o) {
                                              return std::find(items.begin(), items.end(), o) != items.end();
                                          });
                                      }),
                       m_fixups.end());
    // BeginUpdate is paired with EndUpdate on both the success and the failure path.
    collection.BeginUpdate();
    std::vector<const TObject*> savedChain = m_chain;
    try {
        collection.Clear();
        for (const auto& props : value.items) {
            TCollectionItem* item = collection.Add();
            // Each item's chain is the collection owner's chain plus the item, so references read
            // inside it record that path.
            m_chain = savedChain;
            m_chain.push_back(item);
            ReadProperties(*item, props);
        }
    } catch (...) {
        m_chain = savedChain;
        collection.EndUpdate();
        throw;
    }
    m_chain = savedChain;
    collection.EndUpdate();
}

// Resolves a dotted path of component names starting at the root. Any missing step gives nullptr.
TComponent* TReader::FindReference(const std::string& reference) const
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = reference.find('.', start);
        parts.push_back(reference.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    size_t first = 0;
    // A leading root name is skipped unless the root owns a child of that name, which then wins.
    // With root "Form1", "Form1.Button1" starts at Button1, and "Form1" alone returns the root.
    if (SameText(parts[0], m_root->Name()) && (parts.size() == 1 || !m_root->FindComponent(parts[0]))) {
        if (parts.size() == 1)
            return m_root;
        first = 1;
    }
    TComponent* cur = m_root;
    for (size_t i = first; i < parts.size() && cur; ++i)
        cur = cur->FindComponent(parts[i]);
    return cur;
}

void TReader::ResolveFixups()
{
    // Moved out, so m_fixups is empty again once resolution starts.
    std::vector<Fixup> fixups = std::move(m_fixups);
    m_fixups.clear();
    // Every reference is looked up and checked before any is set, so a
    // strict read that fails here has set none of them.
    std::vector<TComponent*> targets;
    for (const auto& f : fixups) {
        TComponent* target = FindReference(f.reference);
        // A type with no ClassRef accepts any target.
        const TClassInfo* cls = f.prop->PropType()->ClassRef();
        if (!target) {
            Error("Unresolved reference to " + f.reference + " in property " + f.prop->Name());
        } else if (cls && !target->InheritsFrom(cls)) {
            Error("Error setting " + f.prop->Name() + " to " + f.reference + ": Invalid property value");
            // A target of the wrong class is treated like a missing one and left unset.
            target = nullptr;
        }
        targets.push_back(target);
    }
    for (size_t i = 0; i < fixups.size(); ++i) {
        if (!targets[i])
            continue;
        try {
            SetPropValue(*fixups[i].target, *fixups[i].prop, TPropValue(static_cast<TObject*>(targets[i])));
        } catch (const Exception& e) {
            // Setter failures are reported per reference; in tolerant mode the rest are still set.
            Error("Error setting " + fixups[i].prop->Name() + " to " + fixups[i].reference + ": " + e.Message());
        }
    }
}

} // namespace orv::platform::component
