#pragma once
// Property editors: one object per inspector row that reads, shows, writes
// and offers the values of one published property on every selected object,
// and the registry that picks an editor class for a property.

#include "repository/designer/DesignerGate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::component {
class TPropInfo;
class TStrings;
class TTypeInfo;
}

namespace orv::repository::designer {

// The attribute bits the inspector reads; their numbers are the editors'.
enum TPropertyAttribute : uint32_t {
    paValueList = 1u << 0,
    paSubProperties = 1u << 1,
    paDialog = 1u << 2,
    paMultiSelect = 1u << 3,
    paSortList = 1u << 5,
    paReadOnly = 1u << 6,
    paRevertable = 1u << 7,
};
using TPropertyAttributes = uint32_t;

class TKsPropertyEditor;
using TEditorPtr = std::unique_ptr<TKsPropertyEditor>;

// An editor class: its identity is its address (two objects of different
// classes are edited together only when both get the same editor class).
struct TPropertyEditorClass
{
    std::string Name;
    std::function<TEditorPtr(IKestrinClassInterface* designer, int propCount)> Create;
};

// Receives the rows an editor adds below itself when expanded.
using TGetPropEditProc = std::function<void(TEditorPtr editor)>;
using TGetStrProc = std::function<void(const std::string& value)>;

struct TPropEntry
{
    platform::component::TPersistent* Instance = nullptr;
    const platform::component::TPropInfo* PropInfo = nullptr;
};

class TKsPropertyEditor
{
public:
    TKsPropertyEditor(IKestrinClassInterface* designer, int propCount);
    virtual ~TKsPropertyEditor() = default;
    TKsPropertyEditor(const TKsPropertyEditor&) = delete;
    TKsPropertyEditor& operator=(const TKsPropertyEditor&) = delete;

    virtual void Activate() {}
    virtual std::string GetValue();
    virtual void SetValue(const std::string& value);
    virtual bool AllEqual();
    virtual bool AutoFill() { return true; }
    // Cycles through the value list; dialog editors open their dialog.
    virtual void Edit();
    virtual TPropertyAttributes GetAttributes();
    virtual std::string GetName();
    virtual void GetProperties(const TGetPropEditProc& proc) {}
    virtual void GetValues(const TGetStrProc& proc) {}

    void SetPropEntry(int index, platform::component::TPersistent* instance,
                      const platform::component::TPropInfo* propInfo);
    int PropCount() const { return static_cast<int>(m_entries.size()); }
    const TPropEntry& Entry(int index) const { return m_entries.at(static_cast<size_t>(index)); }
    IKestrinClassInterface* Designer() const { return m_designer; }
    const platform::component::TTypeInfo* GetPropType() const;
    const platform::component::TPropInfo* PropInfo() const { return m_entries.front().PropInfo; }

    int64_t GetOrdValue() const { return GetOrdValueAt(0); }
    int64_t GetOrdValueAt(int index) const;
    std::string GetStrValue() const { return GetStrValueAt(0); }
    std::string GetStrValueAt(int index) const;
    double GetFloatValueAt(int index) const;
    platform::component::TObject* GetObjectValueAt(int index) const;
    platform::component::TMethod GetMethodValueAt(int index) const;
    // Write into every entry, then mark the class modified and tell the
    // designer. A failing write leaves the objects written before it.
    void SetOrdValue(int64_t value);
    void SetStrValue(const std::string& value);
    void SetFloatValue(double value);
    void SetObjectValue(platform::component::TObject* value);
    void Modified();
    // False when a component that asks for the check fails to give a value.
    bool ValueAvailable();

protected:
    // Every entry gets the same value (converted by the property's kind).
    void SetValues(const std::function<void(platform::component::TPersistent&, const platform::component::TPropInfo&)>& write);
    std::vector<TPropEntry> m_entries;

private:
    IKestrinClassInterface* m_designer;
};

class TKsOrdinalProperty : public TKsPropertyEditor
{
public:
    using TKsPropertyEditor::TKsPropertyEditor;
    bool AllEqual() override;
    TPropertyAttributes GetAttributes() override { return paMultiSelect | paRevertable; }
};

class TKsIntegerProperty : public TKsOrdinalProperty
{
public:
    using TKsOrdinalProperty::TKsOrdinalProperty;
    std::string GetValue() override;
    void SetValue(const std::string& value) override;
};

class TKsEnumProperty : public TKsOrdinalProperty
{
public:
    using TKsOrdinalProperty::TKsOrdinalProperty;
    std::string GetValue() override;
    void SetValue(const std::string& value) override;
    void GetValues(const TGetStrProc& proc) override;
    TPropertyAttributes GetAttributes() override
    {
        return paValueList | paMultiSelect | paSortList | paRevertable;
    }
};

class TKsBoolProperty : public TKsEnumProperty
{
public:
    using TKsEnumProperty::TKsEnumProperty;
    std::string GetValue() override;
    void SetValue(const std::string& value) override;
    void GetValues(const TGetStrProc& proc) override;
};

class TKsStringProperty : public TKsPropertyEditor
{
public:
    using TKsPropertyEditor::TKsPropertyEditor;
    bool AllEqual() override;
    std::string GetValue() override { return GetStrValue(); }
    void SetValue(const std::string& value) override { SetStrValue(value); }
    TPropertyAttributes GetAttributes() override { return paMultiSelect | paRevertable; }
};

class TKsSetProperty : public TKsOrdinalProperty
{
public:
    using TKsOrdinalProperty::TKsOrdinalProperty;
    std::string GetValue() override;
    void GetProperties(const TGetPropEditProc& proc) override;
    TPropertyAttributes GetAttributes() override
    {
        return paSubProperties | paMultiSelect | paReadOnly | paRevertable;
    }
};

// One member of a set: shares its set editor's entries.
class TKsSetElementProperty : public TKsPropertyEditor
{
public:
    TKsSetElementProperty(const TKsPropertyEditor& parent, int element);
    bool AllEqual() override;
    std::string GetName() override;
    std::string GetValue() override;
    void SetValue(const std::string& value) override;
    void GetValues(const TGetStrProc& proc) override;
    TPropertyAttributes GetAttributes() override { return paValueList | paMultiSelect | paSortList; }

private:
    const platform::component::TTypeInfo* MemberType() const;
    int m_element;
};

class TKsClassProperty : public TKsPropertyEditor
{
public:
    using TKsPropertyEditor::TKsPropertyEditor;
    std::string GetValue() override;
    void GetProperties(const TGetPropEditProc& proc) override;
    TPropertyAttributes GetAttributes() override { return paSubProperties | paMultiSelect | paReadOnly; }
};

class TKsComponentProperty : public TKsPropertyEditor
{
public:
    using TKsPropertyEditor::TKsPropertyEditor;
    bool AllEqual() override;
    std::string GetValue() override;
    void SetValue(const std::string& value) override;
    void GetValues(const TGetStrProc& proc) override;
    TPropertyAttributes GetAttributes() override
    {
        return paValueList | paMultiSelect | paSortList | paRevertable;
    }
};

// String lists: a dialog edits a copy, OK writes it back.
class TKsStringsProperty : public TKsClassProperty
{
public:
    using TKsClassProperty::TKsClassProperty;
    void Edit() override;
    TPropertyAttributes GetAttributes() override { return paDialog | paMultiSelect | paReadOnly; }
};

class TKsColorProperty : public TKsIntegerProperty
{
public:
    using TKsIntegerProperty::TKsIntegerProperty;
    std::string GetValue() override;
    void SetValue(const std::string& value) override;
    void GetValues(const TGetStrProc& proc) override;
    void Edit() override;
    TPropertyAttributes GetAttributes() override
    {
        return paValueList | paDialog | paMultiSelect | paRevertable;
    }
};

// Events: the handler lives as a class procedure, so no value is shown.
class TKsMethodProperty : public TKsPropertyEditor
{
public:
    using TKsPropertyEditor::TKsPropertyEditor;
    bool AllEqual() override;
    void Edit() override;
    TPropertyAttributes GetAttributes() override { return paMultiSelect | paRevertable; }
};

// The Name property: one component at a time, since one name cannot be
// given to several components.
class TKsComponentNameProperty : public TKsStringProperty
{
public:
    using TKsStringProperty::TKsStringProperty;
    // The designed root has no name of its own (a name would be written
    // into its design stream): it shows the designed class's name, read-only.
    std::string GetValue() override;
    void SetValue(const std::string& value) override;
    TPropertyAttributes GetAttributes() override;

private:
    bool UnnamedRoot();
};

// An object id, shown by the object's title and picked in the explorer.
class TKsObjectProperty : public TKsPropertyEditor
{
public:
    using TKsPropertyEditor::TKsPropertyEditor;
    std::string GetValue() override;
    void Edit() override;
    TPropertyAttributes GetAttributes() override { return paDialog | paMultiSelect | paReadOnly; }

private:
    int64_t m_lastID = 0;
    bool m_cached = false;
    std::string m_title;
};

class TKsNameSpaceProperty : public TKsStringProperty
{
public:
    using TKsStringProperty::TKsStringProperty;
    void GetValues(const TGetStrProc& proc) override;
    TPropertyAttributes GetAttributes() override { return paValueList | paMultiSelect | paSortList; }
};

class TKsTableNameProperty : public TKsStringProperty
{
public:
    using TKsStringProperty::TKsStringProperty;
    void GetValues(const TGetStrProc& proc) override;
    TPropertyAttributes GetAttributes() override { return paValueList | paMultiSelect | paSortList; }
};

// A caption with translations: the dialog edits the caption collection.
class TKsTranslatedCaptionProperty : public TKsStringProperty
{
public:
    using TKsStringProperty::TKsStringProperty;
    void Edit() override;
    TPropertyAttributes GetAttributes() override { return paDialog; }
};

// The editor class of T (one record per class for the whole run).
template <class T>
const TPropertyEditorClass* EditorClassOf(const char* name)
{
    static const TPropertyEditorClass cls{
        name, [](IKestrinClassInterface* designer, int count) -> TEditorPtr {
            return std::make_unique<T>(designer, count);
        }};
    return &cls;
}
#define ORV_EDITOR_CLASS(T) ::orv::repository::designer::EditorClassOf<T>(#T)

// The registry: the newest registration first; a class type matches its
// descendants.
void RegisterPropertyEditor(const platform::component::TTypeInfo* propertyType, const TPropertyEditorClass* editorClass);
// The system's own registrations (string lists, colours, component names,
// the typed aliases); idempotent.
void RegisterStandardPropertyEditors();
void ClearPropertyEditors();
// The editor of event properties; nullptr until the class editor is there.
const TPropertyEditorClass*& MethodPropertyClass();
// nullptr: the property is not listed.
const TPropertyEditorClass* GetEditorClass(const platform::component::TPropInfo& propInfo);

// The property kinds of the inspector's two tabs.
enum class TPropKindSet { Properties, Events, AllButEvents };

// Lists the properties the objects share for the kinds (sorted by name),
// each as an activated editor over all objects. A property is shared when
// every object has one of that name and type, its editor class is the same
// for all, it allows several objects when there are several, and it can
// give a value.
void ListProperties(const std::vector<platform::component::TPersistent*>& objects, TPropKindSet kinds,
                    IKestrinClassInterface* designer, const TGetPropEditProc& proc);

// The name the designer knows a design object by (a component's own name
// unless the designer says otherwise).
std::string DesignComponentName(IKestrinClassInterface* designer, platform::component::TPersistent* object);

// Hooks the editors need from higher layers, set at start-up.
struct TPropertyEditorServices
{
    // Modal editor of a string list (true on OK).
    std::function<bool(platform::component::TStrings& strings)> EditStrings;
    // The colour dialog (true on OK).
    std::function<bool(int64_t& color)> PickColor;
    // An object's title for an object id.
    std::function<std::string(int objectID)> ObjectTitle;
    // The explorer as a modal object picker: calls picked with the chosen id
    // before it returns.
    std::function<void(int currentID, std::function<void(int)> picked)> PickObject;
    // The first column of a query's rows (name spaces, table names).
    std::function<std::vector<std::string>(const std::string& sql)> QueryColumn;
    // The caption collection editor of a translated caption.
    std::function<void(TKsPropertyEditor& editor)> EditCaptions;
};
TPropertyEditorServices& PropertyEditorServices();
// Back to the platform's colour dialog and the session's data module.
void ResetPropertyEditorServices();

} // namespace orv::repository::designer
