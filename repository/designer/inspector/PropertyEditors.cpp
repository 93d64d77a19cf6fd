/*
 * Implements the inspector's editors. Each editor holds one (object, property info) entry per
 * selected object, filled by SetPropEntry before any read. It shows the value of entry 0, and
 * AllEqual compares the others against it. Each write goes through SetValues, which calls the
 * changing hook, writes every entry in order, marks the designed class modified and then runs
 * Modified, which notifies the designer and the inspector. Subclasses convert text to and from
 * each property kind. Dialogs, object titles and lookup queries come from the
 * PropertyEditorServices hooks, which default to the platform colour dialog and the session's data
 * module.
 */
#include "repository/designer/inspector/PropertyEditors.h"

#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/Text.h"
#include "platform/component/Collection.h"
#include "platform/component/PropAccess.h"
#include "platform/component/Strings.h"
#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "platform/db/IBSQL.h"
#include "platform/ui/Dialogs.h"
#include "repository/designer/SysDesigner.h"
#include "repository/designer/inspector/PropertyEditorsInternal.h"
#include "repository/designer/inspector/PropertyInspector.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

namespace orv::repository::designer {

using namespace platform::component;
using platform::base::Exception;

namespace {

// The error message used when enum and component editors reject a text.
constexpr const char* InvalidPropertyValue = "Invalid property value";

// A decimal 64-bit number with an optional sign and surrounding blanks.
bool ParseInt64(const std::string& text, int64_t& value)
{
    std::string t = platform::base::Trim(text);
    // std::from_chars takes a leading minus sign but not a plus, so one plus is stripped here. A
    // lone "+" becomes empty and fails.
    if (!t.empty() && t[0] == '+')
        t.erase(0, 1);
    if (t.empty())
        return false;
    const char* end = t.data() + t.size();
    auto [p, ec] = std::from_chars(t.data(), end, value);
    // The whole text must be consumed. For "12x", parsing stops at x and fails. An out-of-range
    // number fails through ec.
    return ec == std::errc() && p == end;
}

int64_t StrToInt64(const std::string& text)
{
    int64_t v = 0;
    // Throws with the original text quoted, for example '12x' is not a valid integer value.
    if (!ParseInt64(text, v))
        throw Exception("'" + text + "' is not a valid integer value");
    return v;
}

} // namespace

// ------------------------------------------------------------------ base

TKsPropertyEditor::TKsPropertyEditor(IKestrinClassInterface* designer, int propCount)
    : m_entries(static_cast<size_t>(std::max(propCount, 0))), m_designer(designer)
{}

std::string TKsPropertyEditor::GetValue()
{
    // The text shown by editors that do not override GetValue, such as the event editor.
    return "(Unknown)";
}

void TKsPropertyEditor::SetValue(const std::string&) {}

bool TKsPropertyEditor::AllEqual()
{
    // A base editor reports equal values only when a single object is selected.
    return PropCount() == 1;
}

void TKsPropertyEditor::Edit()
{
    // Only editors that allow auto-fill cycle through their values.
    if (!AutoFill())
        return;
    std::vector<std::string> values;
    GetValues([&](const std::string& v) { values.push_back(v); });
    if (values.empty())
        return;
    // The list is sorted the same case-insensitive way as the inspector's list, so cycling follows
    // the order the user sees.
    if (GetAttributes() & paSortList)
        std::stable_sort(values.begin(), values.end(), [](const std::string& a, const std::string& b) {
            return Upper(a) < Upper(b);
        });
    const std::string current = GetValue();
    // The value after the current one is chosen, wrapping at the end. With the list False, True
    // and current True, i is 1 and next becomes 0, so False is set. When the current value is not
    // in the list, the first value is chosen.
    size_t next = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == current) {
            next = i + 1 < values.size() ? i + 1 : 0;
            break;
        }
    SetValue(values[next]);
}

TPropertyAttributes TKsPropertyEditor::GetAttributes()
{
    return paMultiSelect | paRevertable;
}

std::string TKsPropertyEditor::GetName()
{
    return PropInfo()->Name();
}

void TKsPropertyEditor::SetPropEntry(int index, TPersistent* instance, const TPropInfo* propInfo)
{
    // at() throws for an index outside the count given to the constructor.
    m_entries.at(static_cast<size_t>(index)) = {instance, propInfo};
}

const TTypeInfo* TKsPropertyEditor::GetPropType() const
{
    return PropInfo()->PropType();
}

int64_t TKsPropertyEditor::GetOrdValueAt(int index) const
{
    const TPropEntry& e = Entry(index);
    // Every read goes through property access on the live object. Nothing is cached here.
    return GetPropValue(*e.Instance, *e.PropInfo).AsInt64();
}

std::string TKsPropertyEditor::GetStrValueAt(int index) const
{
    const TPropEntry& e = Entry(index);
    return GetPropValue(*e.Instance, *e.PropInfo).AsString();
}

double TKsPropertyEditor::GetFloatValueAt(int index) const
{
    const TPropEntry& e = Entry(index);
    return GetPropValue(*e.Instance, *e.PropInfo).AsFloat();
}

TObject* TKsPropertyEditor::GetObjectValueAt(int index) const
{
    const TPropEntry& e = Entry(index);
    return GetPropValue(*e.Instance, *e.PropInfo).AsObject();
}

TMethod TKsPropertyEditor::GetMethodValueAt(int index) const
{
    const TPropEntry& e = Entry(index);
    return GetPropValue(*e.Instance, *e.PropInfo).AsMethod();
}

void TKsPropertyEditor::SetValues(const std::function<void(TPersistent&, const TPropInfo&)>& write)
{
    // The changing hook sees all selected objects before any of them is written.
    if (InspectorChanging()) {
        std::vector<TPersistent*> objects;
        for (const TPropEntry& e : m_entries)
            objects.push_back(e.Instance);
        InspectorChanging()(m_designer, objects);
    }
    // If a write throws, the earlier objects keep their new value, and neither the modified mark
    // nor Modified is reached.
    for (const TPropEntry& e : m_entries)
        write(*e.Instance, *e.PropInfo);
    if (m_designer)
        if (TClassContainer* c = m_designer->GetOwnerObject())
            c->SetModified(true);
    Modified();
}

void TKsPropertyEditor::SetOrdValue(int64_t value)
{
    SetValues([&](TPersistent& o, const TPropInfo& p) { SetPropValue(o, p, TPropValue(value)); });
}

void TKsPropertyEditor::SetStrValue(const std::string& value)
{
    SetValues([&](TPersistent& o, const TPropInfo& p) { SetPropValue(o, p, TPropValue(value)); });
}

void TKsPropertyEditor::SetFloatValue(double value)
{
    SetValues([&](TPersistent& o, const TPropInfo& p) { SetPropValue(o, p, TPropValue(value)); });
}

void TKsPropertyEditor::SetObjectValue(TObject* value)
{
    SetValues([&](TPersistent& o, const TPropInfo& p) { SetPropValue(o, p, TPropValue(value)); });
}

void TKsPropertyEditor::Modified()
{
    std::vector<TPersistent*> objects;
    // Each object is reported to the designer as changed, in entry order.
    for (const TPropEntry& e : m_entries) {
        if (m_designer)
            m_designer->ComponentChanged(e.Instance);
        objects.push_back(e.Instance);
    }
    if (TRAPropertyInspector* pi = PropertyInspector())
        platform::ui::PostMessage(pi->Handle(), WM_INSPECTOR_REFRESH);
    if (InspectorModified())
        InspectorModified()(m_designer, objects);
}

bool TKsPropertyEditor::ValueAvailable()
{
    // Only entry 0 is checked, and only when its component asks for the check through
    // csCheckPropAvail. Everything else counts as available.
    auto* c = ObjectAs<TComponent>(static_cast<TObject*>(Entry(0).Instance));
    if (!c || !(c->ComponentStyle() & csCheckPropAvail))
        return true;
    try {
        GetValue();
        AllEqual();
    } catch (const Exception&) {
        // Only platform Exceptions from GetValue or AllEqual mark the value as unavailable. Other
        // exception types propagate.
        return false;
    }
    return true;
}

// --------------------------------------------------------------- ordinals

bool TKsOrdinalProperty::AllEqual()
{
    // Each further entry is compared with entry 0's ordinal value.
    const int64_t v = GetOrdValue();
    for (int i = 1; i < PropCount(); ++i)
        if (GetOrdValueAt(i) != v)
            return false;
    return true;
}

std::string TKsIntegerProperty::GetValue()
{
    return std::to_string(GetOrdValue());
}

void TKsIntegerProperty::SetValue(const std::string& value)
{
    const int64_t v = StrToInt64(value);
    const TTypeInfo* t = GetPropType();
    // Unsigned types are compared as uint64, after rejecting negative input. For a signed type
    // with range -128 to 127, the text 200 throws "Value must be between -128 and 127".
    const bool outside = t->IsUnsigned()
                             ? (v < 0 || static_cast<uint64_t>(v) < static_cast<uint64_t>(t->MinValue()) ||
                                static_cast<uint64_t>(v) > static_cast<uint64_t>(t->MaxValue()))
                             : (v < t->MinValue() || v > t->MaxValue());
    if (outside)
        throw Exception("Value must be between " + std::to_string(t->MinValue()) + " and " +
                        std::to_string(t->MaxValue()));
    SetOrdValue(v);
}

std::string TKsEnumProperty::GetValue()
{
    return GetPropType()->EnumName(GetOrdValue());
}

void TKsEnumProperty::SetValue(const std::string& value)
{
    const int v = GetPropType()->EnumValue(platform::base::Trim(value));
    // A negative result means the trimmed text names no member.
    if (v < 0)
        throw Exception(InvalidPropertyValue);
    SetOrdValue(v);
}

void TKsEnumProperty::GetValues(const TGetStrProc& proc)
{
    for (const std::string& n : GetPropType()->EnumNames())
        proc(n);
}

std::string TKsBoolProperty::GetValue()
{
    return GetOrdValue() ? "True" : "False";
}

void TKsBoolProperty::SetValue(const std::string& value)
{
    // The names are matched case-insensitively, and any other text is read as a number. "2" stores
    // 1, "0" stores 0, and "abc" throws from StrToInt64.
    if (SameText(value, "False"))
        SetOrdValue(0);
    else if (SameText(value, "True"))
        SetOrdValue(1);
    else
        SetOrdValue(StrToInt64(value) != 0 ? 1 : 0);
}

void TKsBoolProperty::GetValues(const TGetStrProc& proc)
{
    proc("False");
    proc("True");
}

// ---------------------------------------------------------------- strings

bool TKsStringProperty::AllEqual()
{
    const std::string v = GetStrValue();
    for (int i = 1; i < PropCount(); ++i)
        if (GetStrValueAt(i) != v)
            return false;
    return true;
}

// ------------------------------------------------------------------- sets

std::string TKsSetProperty::GetValue()
{
    // Only the low 32 bits are named, so sign-extended set values read the same as their positive
    // form.
    return SetToString(GetPropType(), GetOrdValue() & 0xFFFFFFFFll, true);
}

void TKsSetProperty::GetProperties(const TGetPropEditProc& proc)
{
    const TTypeInfo* member = GetPropType()->CompType();
    // A set type without a member type expands to no rows.
    if (!member)
        return;
    for (int i = 0; i < member->EnumCount(); ++i) {
        // One row per member. Each row is activated before ownership passes to proc.
        auto e = std::make_unique<TKsSetElementProperty>(*this, i);
        e->Activate();
        proc(std::move(e));
    }
}

TKsSetElementProperty::TKsSetElementProperty(const TKsPropertyEditor& parent, int element)
    : TKsPropertyEditor(parent.Designer(), parent.PropCount()), m_element(element)
{
    // The element row copies its parent's entries, so its writes reach the same objects.
    for (int i = 0; i < parent.PropCount(); ++i)
        SetPropEntry(i, parent.Entry(i).Instance, parent.Entry(i).PropInfo);
}

const TTypeInfo* TKsSetElementProperty::MemberType() const
{
    return GetPropType()->CompType();
}

bool TKsSetElementProperty::AllEqual()
{
    // The mask of this member, for example element 3 gives 8. Each object is checked for whether
    // it contains the member.
    const int64_t bit = int64_t(1) << m_element;
    const bool in = (GetOrdValue() & bit) != 0;
    for (int i = 1; i < PropCount(); ++i)
        if (((GetOrdValueAt(i) & bit) != 0) != in)
            return false;
    return true;
}

std::string TKsSetElementProperty::GetName()
{
    return MemberType()->EnumName(m_element);
}

std::string TKsSetElementProperty::GetValue()
{
    return (GetOrdValue() & (int64_t(1) << m_element)) ? "True" : "False";
}

void TKsSetElementProperty::SetValue(const std::string& value)
{
    const int64_t bit = int64_t(1) << m_element;
    // Any text other than "True" (ignoring case) removes the member.
    const bool add = SameText(value, "True");
    // Each object keeps its other members.
    SetValues([&](TPersistent& o, const TPropInfo& p) {
        const int64_t old = GetPropValue(o, p).AsInt64();
        // Only this member's bit changes. For example, old value 0101 with element 1 added becomes
        // 0111.
        SetPropValue(o, p, TPropValue(add ? (old | bit) : (old & ~bit)));
    });
}

void TKsSetElementProperty::GetValues(const TGetStrProc& proc)
{
    proc("False");
    proc("True");
}

// ---------------------------------------------------------------- classes

std::string TKsClassProperty::GetValue()
{
    // A class property shows its type name in brackets, for example "(TFont)".
    return "(" + GetPropType()->Name() + ")";
}

void TKsClassProperty::GetProperties(const TGetPropEditProc& proc)
{
    std::vector<TPersistent*> objects;
    for (int i = 0; i < PropCount(); ++i) {
        auto* p = dynamic_cast<TPersistent*>(GetObjectValueAt(i));
        // An object without the sub-object gives no rows.
        if (!p)
            return;
        objects.push_back(p);
    }
    // The sub-objects are listed by the same rules as a top-level selection, always without
    // events.
    ListProperties(objects, TPropKindSet::AllButEvents, Designer(), proc);
}

bool TKsComponentProperty::AllEqual()
{
    // Compared by object identity, not by name.
    TObject* v = GetObjectValueAt(0);
    for (int i = 1; i < PropCount(); ++i)
        if (GetObjectValueAt(i) != v)
            return false;
    return true;
}

std::string TKsComponentProperty::GetValue()
{
    auto* c = dynamic_cast<TComponent*>(GetObjectValueAt(0));
    // A nil or non-component reference shows as empty text.
    return c ? DesignComponentName(Designer(), c) : std::string();
}

void TKsComponentProperty::GetValues(const TGetStrProc& proc)
{
    IKestrinClassInterface* d = Designer();
    if (!d)
        return;
    // With no class reference, every designed component is offered.
    const TClassInfo* cls = GetPropType()->ClassRef();
    for (int i = 0; i < d->GetComponentCount(); ++i) {
        auto* c = dynamic_cast<TComponent*>(d->GetComponent(i));
        if (!c || (cls && !c->InheritsFrom(cls)))
            continue;
        const std::string name = DesignComponentName(d, c);
        // Components the designer knows by an empty name are skipped.
        if (!name.empty())
            proc(name);
    }
}

void TKsComponentProperty::SetValue(const std::string& value)
{
    // Both empty text and an unknown name clear the reference without error.
    if (value.empty()) {
        SetObjectValue(nullptr);
        return;
    }
    TPersistent* found = TCustomSysDesigner::FindComponent(Designer(), value);
    if (!found) {
        SetObjectValue(nullptr);
        return;
    }
    const TClassInfo* cls = GetPropType()->ClassRef();
    // A component of the wrong class raises an error before anything is written.
    if (cls && !found->InheritsFrom(cls))
        throw Exception(InvalidPropertyValue);
    SetObjectValue(found);
}

void TKsStringsProperty::Edit()
{
    auto& editStrings = PropertyEditorServices().EditStrings;
    auto* current = dynamic_cast<TStrings*>(GetObjectValueAt(0));
    // The dialog needs both the hook and a string list in entry 0.
    if (!editStrings || !current)
        return;
    // The dialog edits a copy, so Cancel leaves every list untouched.
    TStrings copy;
    copy.Assign(current);
    if (!editStrings(copy))
        return;
    // Every selected list takes the edited lines in place.
    SetValues([&](TPersistent& o, const TPropInfo& p) {
        // Objects whose property holds no string list are skipped.
        if (auto* target = dynamic_cast<TStrings*>(GetPropValue(o, p).AsObject()))
            target->Assign(&copy);
    });
}

// ---------------------------------------------------------------- colours

std::string TKsColorProperty::GetValue()
{
    const int64_t v = GetOrdValue();
    std::string name = GetPropType()->IntToIdent(v);
    // The controls' own system colours carry the high bit alone; streams
    // name them with the whole top byte set. Either is the same colour.
    const uint32_t bits = static_cast<uint32_t>(v);
    if (name.empty() && (bits & 0xFF000000u) == 0x80000000u)
        name = GetPropType()->IntToIdent(static_cast<int32_t>(bits | 0xFF000000u));
    // With no identifier for the value, it is shown in decimal.
    return name.empty() ? std::to_string(v) : name;
}

void TKsColorProperty::SetValue(const std::string& value)
{
    int64_t v = 0;
    // An identifier is tried first. Anything else goes through the integer parser and range check.
    if (GetPropType()->IdentToInt(platform::base::Trim(value), v))
        SetOrdValue(v);
    else
        TKsIntegerProperty::SetValue(value);
}

void TKsColorProperty::GetValues(const TGetStrProc& proc)
{
    for (const TIdentMapEntry& e : GetPropType()->Idents())
        proc(e.name);
}

void TKsColorProperty::Edit()
{
    auto& pick = PropertyEditorServices().PickColor;
    // The dialog starts from entry 0's colour. The colour is written only on OK.
    int64_t color = GetOrdValue();
    if (pick && pick(color))
        SetOrdValue(color);
}

// ----------------------------------------------------------------- events

bool TKsMethodProperty::AllEqual()
{
    const TMethod m = GetMethodValueAt(0);
    for (int i = 1; i < PropCount(); ++i) {
        const TMethod o = GetMethodValueAt(i);
        // Two handlers are equal when name, data and assignment all agree.
        if (o.Name != m.Name || o.Data != m.Data || o.Assigned() != m.Assigned())
            return false;
    }
    return true;
}

void TKsMethodProperty::Edit()
{
    // Event procedures are created for one object at a time.
    if (PropCount() != 1)
        return;
    TEventProcedureRequest r;
    r.Designer = Designer();
    r.Object = Entry(0).Instance;
    r.EventName = PropInfo()->Name();
    if (r.Designer) {
        // The designed root is addressed as "~" and other objects by their design name. Without a
        // designer the variable name stays empty.
        if (r.Object == r.Designer->GetRoot())
            r.VarName = "~";
        else
            r.VarName = DesignComponentName(r.Designer, r.Object);
    }
    // Without a handler set, Edit does nothing.
    if (EventProcedureHandler())
        EventProcedureHandler()(r);
}

// ------------------------------------------------------------ component name

bool TKsComponentNameProperty::UnnamedRoot()
{
    // Never true for a multiple selection or without a designer.
    if (PropCount() != 1 || !Designer())
        return false;
    auto* c = ObjectAs<TComponent>(static_cast<TObject*>(Entry(0).Instance));
    return c && c == Designer()->GetRoot() && c->Name().empty();
}

std::string TKsComponentNameProperty::GetValue()
{
    if (UnnamedRoot())
        if (TClassContainer* owner = Designer()->GetOwnerObject())
            return owner->Name;
    return GetStrValue();
}

TPropertyAttributes TKsComponentNameProperty::GetAttributes()
{
    return UnnamedRoot() ? paRevertable | paReadOnly : paRevertable;
}

void TKsComponentNameProperty::SetValue(const std::string& value)
{
    // Multiple selections and the unnamed root ignore the edit silently.
    if (PropCount() != 1 || UnnamedRoot())
        return;
    auto* c = ObjectAs<TComponent>(static_cast<TObject*>(Entry(0).Instance));
    // Names are cut to 31 characters. An unchanged name writes and notifies nothing.
    const std::string name = value.substr(0, 31);
    if (c && c->Name() == name)
        return;
    if (c)
        if (auto* cd = dynamic_cast<TComponentDesigner*>(Designer()))
            cd->CheckOwnComponent(c);
    SetStrValue(name);
    // After a rename, the system designer and the inspector's component list are refreshed.
    if (TCustomSysDesigner* hub = SysDesigner())
        hub->ComponentsRenamed(Designer());
    if (TRAPropertyInspector* pi = PropertyInspector())
        pi->RefreshComponentList();
}

// ------------------------------------------------------------- object ids

std::string TKsObjectProperty::GetValue()
{
    const int64_t id = GetOrdValue();
    // The title is looked up again only when the id changes, so repeated repaints reuse it.
    if (!m_cached || id != m_lastID) {
        m_cached = true;
        m_lastID = id;
        auto& title = PropertyEditorServices().ObjectTitle;
        m_title = title ? title(static_cast<int>(id)) : std::to_string(id);
    }
    return m_title;
}

void TKsObjectProperty::Edit()
{
    auto& pick = PropertyEditorServices().PickObject;
    if (!pick)
        return;
    // The picker's callback writes the chosen id to every entry.
    pick(static_cast<int>(GetOrdValue()), [this](int id) { SetOrdValue(id); });
}

void TKsNameSpaceProperty::GetValues(const TGetStrProc& proc)
{
    // Without a query hook, the list of values stays empty.
    if (auto& q = PropertyEditorServices().QueryColumn)
        for (const std::string& s : q("select NAME from KSN$OBJNAMEGROUP where GID=0"))
            proc(s);
}

void TKsTableNameProperty::GetValues(const TGetStrProc& proc)
{
    if (auto& q = PropertyEditorServices().QueryColumn)
        for (const std::string& s :
             q("SELECT R.RDB$RELATION_NAME as TABLE_NAME FROM RDB$RELATIONS R WHERE (R.RDB$SYSTEM_FLAG <> 1 or "
               "R.RDB$SYSTEM_FLAG is NULL) and (R.RDB$VIEW_SOURCE IS NULL) and ( not exists(select * from KSN$TABLE "
               "where TABLENAME = R.RDB$RELATION_NAME and HIDE_TABLE <> 0) ) order by 1"))
            proc(platform::base::Trim(s));
}

void TKsTranslatedCaptionProperty::Edit()
{
    // Without a hook, Edit does nothing.
    if (auto& e = PropertyEditorServices().EditCaptions)
        e(*this);
}

namespace {

// What the editors use when no host has set anything else: the platform's
// colour dialog and the session's data module.
TPropertyEditorServices DefaultServices()
{
    TPropertyEditorServices s;
    s.PickColor = [](int64_t& color) {
        platform::ui::TColor c = static_cast<platform::ui::TColor>(color);
        // On cancel, false is returned and color is left as it was.
        if (!platform::ui::TDialogService::ChooseColor(c))
            return false;
        color = c;
        return true;
    };
    s.ObjectTitle = [](int id) {
        std::string title;
        // Without a data module the title is empty. Because this hook is set, TKsObjectProperty
        // then shows nothing rather than the number.
        if (core::dm)
            core::dm->GetObjectTitle(id, title);
        return title;
    };
    s.QueryColumn = [](const std::string& sql) {
        std::vector<std::string> out;
        if (!core::dm)
            return out;
        // The data module's shared read query is reused. The guard closes it when the scope ends,
        // including on exceptions.
        platform::db::TIBSQL& q = *core::dm->qeRead;
        core::CloseGuard guard{q};
        q.SetSQL(sql);
        for (q.ExecQuery(); !q.Eof(); q.Next())
            out.push_back(q.Fields(0).AsString());
        q.Close();
        return out;
    };
    return s;
}

} // namespace

TPropertyEditorServices& PropertyEditorServices()
{
    // Defaults are set on the first call. A host replaces single fields through the returned
    // reference.
    static TPropertyEditorServices services = DefaultServices();
    return services;
}

void ResetPropertyEditorServices()
{
    // Every hook is replaced, including ones the host set.
    PropertyEditorServices() = DefaultServices();
}

} // namespace orv::repository::designer
