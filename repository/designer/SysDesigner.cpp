/*
 * Holds the program's one designer hub and the static helpers that work on any designer through
 * IKestrinClassInterface. Components are matched by designer name, compared upper-cased. That name
 * starts from the component's Name when it is a TComponent and is then passed to the designer's
 * GetComponentName. Object-id properties are found by walking each named component's readable
 * properties, going down into collection items. This builds keys such as
 * "Grid:Columns.2:LookupID". GetObjectIDProps reads these keys and SetObjectIDProps writes them
 * back by key.
 */
#include "repository/designer/SysDesigner.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/Collection.h"
#include "platform/component/PropAccess.h"
#include "platform/component/PropInfo.h"
#include "platform/component/TypeInfo.h"
#include "script/EvalClassLoader.h"

#include <functional>

namespace orv::repository::designer {

using namespace orv::platform;
using base::UpperCase;
using component::TObject;
using component::TPersistent;

namespace {

std::unique_ptr<TCustomSysDesigner>& Hub()
{
    // Function-local static, so the hub exists on first use and is owned here until replaced or
    // the program ends.
    static std::unique_ptr<TCustomSysDesigner> hub;
    return hub;
}

// Non-components start with an empty name; the designer's GetComponentName gets the last word on
// it.
std::string DesignerName(IKestrinClassInterface* designer, TPersistent* component)
{
    std::string name;
    if (auto* c = component::ObjectAs<component::TComponent>(component))
        name = c->Name();
    designer->GetComponentName(component, name);
    return name;
}

// Every object-id property of obj and of the items of its collections, with
// its key; visit gets the property and its key.
void WalkObjectIDProps(TObject& obj, const std::string& prefix,
                       const std::function<void(TObject&, const component::TPropInfo&, const std::string&)>& visit,
                       int depth = 0)
{
    // Collections nested more than 16 levels below the component are not visited, which bounds the
    // recursion.
    if (depth > 16)
        return;
    for (const component::TPropInfo* p : component::GetPropList(obj.ClassType(), {}, true)) {
        // Method properties and properties that cannot be read are skipped, because the visitor
        // and the collection test both read the value.
        if (p->Kind() == component::TTypeKind::Method || !p->CanRead())
            continue;
        // The object-id type is tested before the class kind, so an object-id property is visited
        // and never treated as a possible collection.
        if (p->PropType() == component::types::KS_OBJECT_ID()) {
            visit(obj, *p, prefix + ":" + p->Name());
        } else if (p->Kind() == component::TTypeKind::Class) {
            // Only class properties holding a TCollection are entered; other objects, and null
            // values, are passed over.
            auto* coll = component::ObjectAs<component::TCollection>(component::GetPropValue(obj, *p).AsObject());
            if (!coll)
                continue;
            // Each item's index goes into its key: the third item of Columns on Grid is walked
            // with the prefix "Grid:Columns.2".
            for (int j = 0; j < coll->Count(); ++j)
                WalkObjectIDProps(*coll->Items(j), prefix + ":" + p->Name() + "." + std::to_string(j), visit,
                                  depth + 1);
        }
    }
}

void WalkDesign(IKestrinClassInterface* designer,
                const std::function<void(TObject&, const component::TPropInfo&, const std::string&)>& visit)
{
    const int count = designer->GetComponentCount();
    for (int i = 0; i < count; ++i) {
        TPersistent* c = designer->GetComponent(i);
        if (!c)
            continue;
        // A component without a designer name is skipped, since its keys would have no component
        // part.
        const std::string name = DesignerName(designer, c);
        if (!name.empty())
            WalkObjectIDProps(*c, name, visit);
    }
}

} // namespace

// The part before the first colon is the component name and everything after it is the property
// path, nested ".n:" segments included. For example, "Edit1:DataID" gives 5 and 6. A key without a
// colon counts wholly as property, so 40 characters there throws.
void CheckObjectIDKey(const std::string& key)
{
    constexpr size_t memberNameLength = 31;
    const auto colon = key.find(':');
    const size_t component = colon == std::string::npos ? 0 : colon;
    const size_t property = colon == std::string::npos ? key.size() : key.size() - colon - 1;
    if (component > memberNameLength || property > memberNameLength)
        throw base::Exception("The object-id key " + key + " is longer than the repository can store");
}

TCustomSysDesigner* SysDesigner()
{
    return Hub().get();
}

void SetSysDesigner(std::unique_ptr<TCustomSysDesigner> hub)
{
    Hub() = std::move(hub);
}

TPersistent* TCustomSysDesigner::FindComponent(IKestrinClassInterface* designer, const std::string& name)
{
    if (!designer)
        return nullptr;
    // Upper-casing both sides makes the lookup ignore case; the first match in component order
    // wins.
    const std::string wanted = UpperCase(name);
    const int count = designer->GetComponentCount();
    for (int i = 0; i < count; ++i) {
        TPersistent* c = designer->GetComponent(i);
        if (c && UpperCase(DesignerName(designer, c)) == wanted)
            return c;
    }
    return nullptr;
}

std::string TCustomSysDesigner::UniqueName(IKestrinClassInterface* designer, const std::string& base)
{
    // Counts up from 1: with Obj1 and Obj2 taken, base "Obj" gives "Obj3". Each try scans every
    // component again.
    for (int n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (!FindComponent(designer, name))
            return name;
    }
}

std::string TCustomSysDesigner::UniqueComponentName(IKestrinClassInterface* designer, TPersistent* component)
{
    std::string base;
    if (script::TEvalObjVMT* d = script::FindObjVMT(component))
        base = d->Name;
    // Components with no script class, or one with an empty name, are named Obj1, Obj2 and so on.
    if (base.empty())
        base = "Obj";
    return UniqueName(designer, base);
}

std::vector<TObjectIDProp> TCustomSysDesigner::GetObjectIDProps(IKestrinClassInterface* designer)
{
    std::vector<TObjectIDProp> out;
    if (!designer)
        return out;
    WalkDesign(designer, [&](TObject& obj, const component::TPropInfo& p, const std::string& key) {
        const int value = component::GetPropValue(obj, p).AsInt();
        // Zero values are left out, so the list carries only ids that are set.
        if (value != 0)
            out.push_back({key, value});
    });
    return out;
}

void TCustomSysDesigner::SetObjectIDProps(IKestrinClassInterface* designer, const std::vector<TObjectIDProp>& list)
{
    if (!designer || list.empty())
        return;
    WalkDesign(designer, [&](TObject& obj, const component::TPropInfo& p, const std::string& key) {
        // Read-only properties are skipped even when their key is listed.
        if (!p.CanWrite())
            return;
        const std::string upper = UpperCase(key);
        // Every entry is compared, so a later entry with the same key overwrites what an earlier
        // one set.
        for (const TObjectIDProp& e : list)
            if (UpperCase(e.Key) == upper)
                component::SetPropValue(obj, p, component::TPropValue(e.ObjID));
    });
}

} // namespace orv::repository::designer
