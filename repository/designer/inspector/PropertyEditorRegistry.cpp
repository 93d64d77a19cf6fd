// Which editor a property gets (the registry of editor classes), and the
// properties a selection of objects shares, each under its editor.
#include "repository/designer/inspector/PropertyEditors.h"

#include "platform/component/PropAccess.h"
#include "platform/component/Strings.h"
#include "repository/designer/inspector/PropertyEditorsInternal.h"
#include "script/EvalObjVMT.h"

#include <algorithm>

namespace orv::repository::designer {

using namespace platform::component;

namespace {

// One registration, pairing a property type with its editor class. Both are compared by address,
// never by name.
struct TRegistration
{
    const TTypeInfo* Type;
    const TPropertyEditorClass* Class;
};

// A function-local static, so the list exists from the first call on, whatever the order of static
// initialisation. Entries are kept newest first.
std::vector<TRegistration>& Registry()
{
    static std::vector<TRegistration> list;
    return list;
}

} // namespace

// ----------------------------------------------------------------- registry

void RegisterPropertyEditor(const TTypeInfo* propertyType, const TPropertyEditorClass* editorClass)
{
    auto& r = Registry();
    // Inserting at the front lets the front-to-back scan in GetEditorClass find the latest
    // registration first. A later registration for the same type, or for an ancestor class,
    // therefore overrides earlier ones.
    r.insert(r.begin(), {propertyType, editorClass});
}

void RegisterStandardPropertyEditors()
{
    // The early return needs both the flag and a non-empty registry. After ClearPropertyEditors
    // empties the list, a second call registers everything again.
    static bool done = false;
    if (done && !Registry().empty())
        return;
    done = true;
    RegisterPropertyEditor(TStrings::StaticClass()->TypeInfo(), ORV_EDITOR_CLASS(TKsStringsProperty));
    RegisterPropertyEditor(types::TColor(), ORV_EDITOR_CLASS(TKsColorProperty));
    RegisterPropertyEditor(types::TComponentName(), ORV_EDITOR_CLASS(TKsComponentNameProperty));
    RegisterPropertyEditor(types::KS_OBJECT_ID(), ORV_EDITOR_CLASS(TKsObjectProperty));
    RegisterPropertyEditor(types::KS_OBJECT_NAME_SPACE(), ORV_EDITOR_CLASS(TKsNameSpaceProperty));
    RegisterPropertyEditor(types::KS_TABLE_NAME(), ORV_EDITOR_CLASS(TKsTableNameProperty));
    RegisterPropertyEditor(types::KS_CAPTION_TRANSLATE(), ORV_EDITOR_CLASS(TKsTranslatedCaptionProperty));
    // The event editor is kept apart from the registry. GetEditorClass hands it out only for
    // method types with an eval method.
    MethodPropertyClass() = ORV_EDITOR_CLASS(TKsMethodProperty);
}

void ClearPropertyEditors()
{
    Registry().clear();
    // Clearing also drops the event editor, so events stay unlisted until the standard editors are
    // registered again.
    MethodPropertyClass() = nullptr;
}

const TPropertyEditorClass*& MethodPropertyClass()
{
    static const TPropertyEditorClass* cls = nullptr;
    return cls;
}

const TPropertyEditorClass* GetEditorClass(const TPropInfo& propInfo)
{
    // Registrations win over the kind defaults. A registration matches either the exact type or,
    // for two class types that both have a class reference, any descendant class. For example, a
    // property whose class derives from TStrings gets the TStrings editor.
    const TTypeInfo* t = propInfo.PropType();
    for (const TRegistration& r : Registry()) {
        if (r.Type == t)
            return r.Class;
        if (t->Kind() == TTypeKind::Class && r.Type->Kind() == TTypeKind::Class && t->ClassRef() &&
            r.Type->ClassRef() && t->ClassRef()->InheritsFrom(r.Type->ClassRef()))
            return r.Class;
    }
    // No registration matched, so the property's type kind picks the editor.
    switch (t->Kind()) {
    case TTypeKind::Integer:
        return ORV_EDITOR_CLASS(TKsIntegerProperty);
    case TTypeKind::Enumeration:
        return t->IsBoolean() ? ORV_EDITOR_CLASS(TKsBoolProperty) : ORV_EDITOR_CLASS(TKsEnumProperty);
    case TTypeKind::Set:
        return ORV_EDITOR_CLASS(TKsSetProperty);
    case TTypeKind::Class:
        return IsComponentReference(propInfo) ? ORV_EDITOR_CLASS(TKsComponentProperty)
                                              : ORV_EDITOR_CLASS(TKsClassProperty);
    case TTypeKind::Method:
        // An event type gets an editor only when an eval method exists for it and
        // MethodPropertyClass has been set. Otherwise it is nullptr and the event is not listed.
        return script::FindEvalMethod(t) ? MethodPropertyClass() : nullptr;
    case TTypeKind::String:
        return ORV_EDITOR_CLASS(TKsStringProperty);
    // Floating point, character and 64-bit values have no editor: the
    // designed controls publish none the designer should change.
    case TTypeKind::Float:
    case TTypeKind::Char:
    case TTypeKind::Int64:
        return nullptr;
    }
    // Any kind the switch does not name gives no editor.
    return nullptr;
}

// ----------------------------------------------------------------- listing

namespace {

bool KindListed(TTypeKind kind, TPropKindSet kinds)
{
    // Properties and AllButEvents both keep everything but methods. An unlisted set value keeps
    // nothing.
    switch (kinds) {
    case TPropKindSet::Events:
        return kind == TTypeKind::Method;
    case TPropKindSet::Properties:
    case TPropKindSet::AllButEvents:
        return kind != TTypeKind::Method;
    }
    return false;
}

std::vector<const TPropInfo*> PropInfoList(const TObject* obj, TPropKindSet kinds)
{
    std::vector<const TPropInfo*> out;
    for (const TPropInfo* p : obj->ClassType()->Properties())
        if (KindListed(p->Kind(), kinds))
            out.push_back(p);
    // A case-insensitive sort by name. Being stable, it keeps the class's own order for names that
    // differ only in case.
    std::stable_sort(out.begin(), out.end(),
                     [](const TPropInfo* a, const TPropInfo* b) { return Upper(a->Name()) < Upper(b->Name()); });
    return out;
}

// Same name (ignoring case) and the same type.
const TPropInfo* Match(const std::vector<const TPropInfo*>& list, const TPropInfo* p)
{
    // The first match wins. The type check uses pointer identity of the type info.
    for (const TPropInfo* q : list)
        if (q->PropType() == p->PropType() && SameText(q->Name(), p->Name()))
            return q;
    return nullptr;
}

} // namespace

void ListProperties(const std::vector<TPersistent*>& objects, TPropKindSet kinds, IKestrinClassInterface* designer,
                    const TGetPropEditProc& proc)
{
    // No selection, no rows and no calls to proc.
    if (objects.empty())
        return;
    TPersistent* first = objects.front();
    std::vector<const TPropInfo*> candidates = PropInfoList(first, kinds);
    const bool several = objects.size() > 1;
    // The loop walks backwards. erase returns the element after the removed one, and the next
    // decrement then lands on the unvisited element before it.
    for (auto it = candidates.end(); it != candidates.begin();) {
        --it;
        const TPropInfo* p = *it;
        const TPropertyEditorClass* cls = GetEditorClass(*p);
        // A property is dropped when it has no editor, cannot be read, or is read-only. Read-only
        // class-kind properties stay, because their sub-properties can still be edited.
        bool drop = !cls || !p->CanRead() || (!p->CanWrite() && p->Kind() != TTypeKind::Class);
        if (!drop) {
            // A one-entry probe on the first object is used to ask for the attributes and whether
            // a value can be read.
            TEditorPtr probe = cls->Create(designer, 1);
            probe->SetPropEntry(0, first, p);
            drop = (several && !(probe->GetAttributes() & paMultiSelect)) || !probe->ValueAvailable();
        }
        if (drop)
            it = candidates.erase(it);
    }
    // The candidates are narrowed to properties every further object has with the same name and
    // type. The first object's sorted order is kept.
    for (size_t i = 1; i < objects.size(); ++i) {
        const auto other = PropInfoList(objects[i], kinds);
        std::vector<const TPropInfo*> kept;
        for (const TPropInfo* p : candidates)
            if (Match(other, p))
                kept.push_back(p);
        candidates.swap(kept);
    }
    for (const TPropInfo* p : candidates) {
        const TPropertyEditorClass* cls = GetEditorClass(*p);
        TEditorPtr editor = cls->Create(designer, static_cast<int>(objects.size()));
        bool same = true;
        for (size_t i = 0; i < objects.size() && same; ++i) {
            // Each object's own TPropInfo is looked up again by name and type. The intersection
            // above guarantees that it exists.
            const TPropInfo* own = i == 0 ? p : Match(PropInfoList(objects[i], kinds), p);
            // An object of another class whose editor class differs from the first object's drops
            // the whole property. The remaining entries are not filled.
            if (objects[i]->ClassType() != first->ClassType() && GetEditorClass(*own) != cls)
                same = false;
            else
                editor->SetPropEntry(static_cast<int>(i), objects[i], own);
        }
        if (!same)
            continue;
        // The editor is activated before the availability check. Ownership passes to proc only
        // when the check succeeds.
        editor->Activate();
        if (editor->ValueAvailable())
            proc(std::move(editor));
    }
}

std::string DesignComponentName(IKestrinClassInterface* designer, TPersistent* object)
{
    std::string name;
    // The name starts as the component's own name, or stays empty for a non-component. The
    // designer may then replace it through GetComponentName.
    if (auto* c = ObjectAs<TComponent>(static_cast<TObject*>(object)))
        name = c->Name();
    if (designer && object)
        designer->GetComponentName(object, name);
    return name;
}

} // namespace orv::repository::designer
