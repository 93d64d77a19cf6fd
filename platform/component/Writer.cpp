/*
 * Builds a TStreamObject record for a component tree, either in full or holding only what differs
 * from an ancestor tree. WriteRoot resets the per-walk state and calls WriteComponent, which pairs
 * each named child with the same-named ancestor child, recurses, and records a position where the
 * child order changed. WriteProperties turns stored properties into values through ValueOf,
 * descends into sub-objects under dotted names, writes collections whole and adds DefineProperties
 * values. m_refRoot, m_defined and the filer's ancestor are swapped for nested steps and restored
 * on every exit.
 */
#include "platform/component/Writer.h"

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

std::vector<TComponent*> ChildrenOf(TComponent* c, TComponent* root)
{
    std::vector<TComponent*> r;
    c->GetChildren([&](TComponent* child) { r.push_back(child); }, root);
    return r;
}

// The writer only reads the ancestor, but the child-listing hook is not const.
std::vector<TComponent*> ChildrenOf(const TComponent* c, const TComponent* root)
{
    return ChildrenOf(const_cast<TComponent*>(c), const_cast<TComponent*>(root));
}

} // namespace

TWriter::TWriter(TComponent* root, const TComponent* ancestor) : m_root(root), m_ancestor(ancestor) {}

// Runs f with m_refRoot set to the ancestor root and restores it on return or exception, so
// references inside ancestor values are spelled the same way as the object's own and can compare
// equal.
template <class F>
auto TWriter::AncestorSide(F f) -> decltype(f())
{
    // References in the ancestor's values are named relative to its root.
    const TComponent* saved = m_refRoot;
    m_refRoot = m_ancestorRoot;
    try {
        auto r = f();
        m_refRoot = saved;
        return r;
    } catch (...) {
        m_refRoot = saved;
        throw;
    }
}

TStreamObject TWriter::WriteRoot()
{
    // Reset on each call; m_written only has to catch a component reached twice within this one
    // walk.
    m_ancestorRoot = m_ancestor;
    m_refRoot = m_root;
    m_written.clear();
    m_root->SetStateFlags(csWriting);
    try {
        TStreamObject r = WriteComponent(m_root, m_ancestor, m_ancestor, 0);
        m_root->ClearStateFlags(csWriting);
        return r;
    } catch (...) {
        m_root->ClearStateFlags(csWriting);
        throw;
    }
}

// Joins owner names with dots up to root: Button1 owned by Panel1 owned by the root gives
// Panel1.Button1. An empty result means no usable name: a null or unnamed component, or an unnamed
// owner on the way. If the owner chain never meets root, every owner up to the top is included.
std::string TWriter::ReferenceName(const TComponent* component, const TComponent* root)
{
    if (!component || component->Name().empty())
        return {};
    if (component == root)
        return component->Name();
    std::string path = component->Name();
    for (const TComponent* o = component->Owner(); o && o != root; o = o->Owner()) {
        if (o->Name().empty())
            return {};
        path = o->Name() + "." + path;
    }
    return path;
}

// Returns false only for a reference to a component that has no reference name; callers then skip
// the property.
bool TWriter::ValueOf(const TObject& obj, const TPropInfo& prop, const TComponent* root, TStreamValue& value)
{
    TPropValue v = GetPropValue(obj, prop);
    const TTypeInfo* type = prop.PropType();
    switch (prop.Kind()) {
    case TTypeKind::Integer:
    case TTypeKind::Int64: {
        int64_t i = v.AsInt64();
        std::string ident = type->IntToIdent(i);
        value = ident.empty() ? TStreamValue::Int(i) : TStreamValue::Ident(ident);
        return true;
    }
    case TTypeKind::Char:
        value = TStreamValue::String(std::string(1, static_cast<char>(v.AsInt64())));
        return true;
    case TTypeKind::Enumeration: {
        int64_t i = v.AsInt64();
        // Any non-zero boolean ordinal is true; an ordinal outside the names, such as 7 for a
        // three-name type, stays a plain number.
        if (type->IsBoolean())
            value = TStreamValue::Bool(i != 0);
        else if (i >= 0 && i < type->EnumCount())
            value = TStreamValue::Ident(type->EnumNames()[static_cast<size_t>(i)]);
        else
            value = TStreamValue::Int(i);
        return true;
    }
    case TTypeKind::Set: {
        // Bit i becomes the member type's i-th name, so mask 5 over names a, b, c gives a, c. Bits
        // at or past the member count or bit 64 are dropped, and a set with no member type writes
        // as empty.
        std::vector<std::string> names;
        int64_t mask = v.AsInt64();
        const TTypeInfo* comp = type->CompType();
        for (int i = 0; comp && i < comp->EnumCount() && i < 64; ++i)
            if (mask & (int64_t(1) << i))
                names.push_back(comp->EnumNames()[static_cast<size_t>(i)]);
        value = TStreamValue::SetOf(std::move(names));
        return true;
    }
    case TTypeKind::Float:
        value = TStreamValue::Float(v.AsFloat());
        return true;
    case TTypeKind::String:
        value = TStreamValue::String(v.AsString());
        return true;
    case TTypeKind::Class: {
        auto* ref = ObjectAs<TComponent>(v.AsObject());
        if (!ref) {
            value = TStreamValue::Nil();
            return true;
        }
        std::string name = ReferenceName(ref, root);
        if (name.empty())
            return false; // an unnamed component cannot be referred to
        value = TStreamValue::Ident(name);
        return true;
    }
    case TTypeKind::Method: {
        const std::string& name = v.AsMethod().Name;
        if (name.empty())
            value = TStreamValue::Nil();
        else
            value = TStreamValue::Ident(name);
        return true;
    }
    }
    return false;
}

TStreamObject TWriter::WriteComponent(TComponent* component, const TComponent* ancestor, const TComponent* ancestorRoot,
                                      int depth)
{
    if (depth > kMaxStreamDepth)
        throw Exception("Components nested too deep to stream (" + component->Name() + ")");
    if (!m_written.insert(component).second)
        throw Exception("Component " + component->Name() + " is listed twice in the tree to stream");
    TStreamObject rec;
    rec.isInherited = ancestor != nullptr;
    rec.isInline = !ancestor && component->HasState(csInline);
    rec.className = component->ClassName();
    rec.name = component->Name();
    WriteProperties(*component, ancestor, std::string(), rec.properties, 0);

    // Children in stream order; a position is written where reading them in
    // order after the ancestor would leave a child elsewhere.
    std::vector<std::string> order;
    std::vector<TComponent*> ancestorChildren;
    if (ancestor) {
        // order starts as the ancestor's child names, the sequence a reader holds after loading
        // the ancestor, and is rearranged as each child is placed.
        ancestorChildren = ChildrenOf(ancestor, ancestorRoot);
        for (TComponent* a : ancestorChildren)
            order.push_back(a->Name());
    }
    std::vector<TComponent*> children = ChildrenOf(component, m_root);
    for (size_t i = 0; i < children.size(); ++i) {
        TComponent* child = children[i];
        const TComponent* childAncestor = nullptr;
        // Pairing ignores case; an unnamed child never pairs and is written as new.
        if (!child->Name().empty())
            for (TComponent* a : ancestorChildren)
                if (SameText(a->Name(), child->Name())) {
                    childAncestor = a;
                    break;
                }
        TStreamObject childRec = WriteComponent(child, childAncestor, ancestorRoot, depth + 1);
        // Ancestor children A, B written as B, A: for i = 0, B is found at j = 1, so order becomes
        // B, A and B gets position 0; A then sits at j = 1 = i and needs none. A new child is
        // appended first, then moved the same way.
        if (ancestor) {
            size_t j = order.size();
            if (childAncestor) {
                for (j = 0; j < order.size(); ++j)
                    if (SameText(order[j], child->Name()))
                        break;
            } else {
                order.push_back(child->Name());
                j = order.size() - 1;
            }
            if (j != i && j < order.size()) {
                std::string n = order[j];
                order.erase(order.begin() + static_cast<long>(j));
                order.insert(order.begin() + static_cast<long>(std::min(i, order.size())), n);
                childRec.position = static_cast<int>(i);
            }
        }
        rec.children.push_back(std::move(childRec));
    }
    return rec;
}

// depth counts sub-object nesting within one object; m_depth counts every active call, so nesting
// through collections, which restart depth at 1, is limited as well.
void TWriter::WriteProperties(const TObject& obj, const TObject* ancestor, const std::string& prefix,
                              std::vector<TStreamProperty>& out, int depth)
{
    if (depth > kMaxStreamDepth || m_depth > kMaxStreamDepth)
        throw Exception("Sub-objects nested too deep to stream (" + prefix + ")");
    struct DepthGuard
    {
        int& d;
        explicit DepthGuard(int& depthRef) : d(depthRef) { ++d; }
        ~DepthGuard() { --d; }
    } guard(m_depth);
    for (const TPropInfo* prop : obj.ClassType()->Properties()) {
        if (!prop->CanRead() || !prop->IsStored(obj))
            continue;
        // The ancestor's same property, when it has one of the same type.
        const TPropInfo* ancestorProp = ancestor ? ancestor->ClassType()->FindProperty(prop->Name()) : nullptr;
        // Types compare by address, so an ancestor property of another alias (KS_OBJECT_ID against
        // Integer) counts as absent.
        if (ancestorProp && (ancestorProp->PropType() != prop->PropType() || !ancestorProp->CanRead()))
            ancestorProp = nullptr;
        if (prop->Kind() == TTypeKind::Class && !IsComponentReference(*prop)) {
            TObject* sub = GetPropValue(obj, *prop).AsObject();
            if (!sub)
                continue;
            TObject* ancestorSub = ancestorProp ? GetPropValue(*ancestor, *ancestorProp).AsObject() : nullptr;
            if (auto* coll = ObjectAs<TCollection>(sub)) {
                TStreamValue v = CollectionValue(*coll);
                // A collection is skipped when equal to the ancestor's collection, or, when there
                // is no ancestor collection, when it is empty.
                if (auto* ancestorColl = ObjectAs<TCollection>(ancestorSub)) {
                    if (v == AncestorSide([&] { return CollectionValue(*ancestorColl); }))
                        continue;
                } else if (coll->Count() == 0) {
                    continue;
                }
                out.push_back({prefix + prop->Name(), std::move(v)});
                continue;
            }
            // A sub-object's properties are written in place as "Font.Name".
            WriteProperties(*sub, ancestorSub, prefix + prop->Name() + ".", out, depth + 1);
            continue;
        }
        TStreamValue v;
        if (!ValueOf(obj, *prop, m_refRoot, v))
            continue;
        // With an ancestor, only an equal ancestor value drops the property, so a default is still
        // written when the ancestor lacks it; without one, defaults are dropped.
        if (ancestor) {
            TStreamValue a;
            if (ancestorProp && ValueOf(*ancestor, *ancestorProp, m_ancestorRoot, a) && a == v)
                continue;
        } else if (IsDefaultPropValue(obj, *prop)) {
            continue;
        }
        out.push_back({prefix + prop->Name(), std::move(v)});
    }
    // Extra stored properties, skipped where the ancestor has the same value.
    std::vector<std::pair<std::string, TStreamValue>> theirs;
    // The ancestor's defined values are gathered against no ancestor of their own; one of ours is
    // dropped only when an entry of exactly the same name, compared case-sensitively, has an equal
    // value.
    if (ancestor)
        theirs = AncestorSide([&] { return DefinedValues(*ancestor, nullptr); });
    for (auto& defined : DefinedValues(obj, ancestor)) {
        const std::string& name = defined.first;
        auto it = std::find_if(theirs.begin(), theirs.end(), [&](const auto& t) { return t.first == name; });
        if (it != theirs.end() && it->second == defined.second)
            continue;
        out.push_back({prefix + name, std::move(defined.second)});
    }
}

// Objects that are not TPersistent define nothing. The collecting list and the filer ancestor are
// saved and restored on both exits because a defined-property writer may call CollectionValue and
// reach a nested DefinedValues.
std::vector<std::pair<std::string, TStreamValue>> TWriter::DefinedValues(const TObject& obj, const TObject* ancestor)
{
    std::vector<std::pair<std::string, TStreamValue>> collected;
    auto* p = ObjectAs<TPersistent>(&obj);
    if (!p)
        return collected;
    auto* saved = m_defined;
    const TPersistent* savedAncestor = Ancestor();
    m_defined = &collected;
    SetAncestor(ObjectAs<TPersistent>(ancestor));
    try {
        const_cast<TPersistent*>(p)->DefineProperties(*this);
    } catch (...) {
        SetAncestor(savedAncestor);
        m_defined = saved;
        throw;
    }
    SetAncestor(savedAncestor);
    m_defined = saved;
    return collected;
}

// The reader is unused when writing. Calls outside DefinedValues, without data or without a writer
// add nothing; a name that is not a stream identifier, or is a reserved word, throws and ends the
// whole write.
void TWriter::DefineProperty(const std::string& name, TDefinedPropertyReader, TDefinedPropertyWriter write, bool hasData)
{
    if (!m_defined || !hasData || !write)
        return;
    if (!IsStreamIdent(name, false) || IsReservedStreamWord(name))
        throw Exception("Invalid property name " + name);
    m_defined->emplace_back(name, write(*this));
}

// Items are written with no ancestor, so their default values are left out, starting at depth 1.
TStreamValue TWriter::CollectionValue(const TCollection& collection)
{
    std::vector<std::vector<TStreamProperty>> items;
    for (int i = 0; i < collection.Count(); ++i) {
        items.emplace_back();
        WriteProperties(*collection.Items(i), nullptr, std::string(), items.back(), 1);
    }
    return TStreamValue::CollectionOf(std::move(items));
}

} // namespace orv::platform::component
