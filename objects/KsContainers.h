/*
 * Declares the containers that hold per-field settings beside a view. TKsContainer reaches its
 * items through m_items, which each derived container points at the collection it owns.
 * TFieldsContainer keeps grid columns with translated captions, and TActionsContainer keeps how
 * fields are edited. Items are found by field name without regard to case, and action items reach
 * their container through the TContainerCollection that holds them. The action container's
 * UpdateCount, ActiveItem and events are driven by the item methods DoSetText, DoButtonDown and
 * DoChange.
 */
#pragma once

#include "platform/component/Collection.h"
#include "platform/component/Component.h"
#include "platform/component/Event.h"
#include "objects/CaptionCollection.h"
#include "objects/KsControls.h"

#include <cstdint>
#include <string>

namespace orv::platform::component {
class TStrings;
class TTypeInfo;
} // namespace orv::platform::component
namespace orv::platform::data {
class TField;
}
namespace orv::core {
class TKsDicField;
}

namespace orv::objects {

class TFilterVariable;
class TKsContainer;

// An item named by its field; names compare without regard to case.
class TContainerItem : public platform::component::TCollectionItem
{
    ORV_CLASS(TContainerItem, platform::component::TCollectionItem)

public:
    TContainerItem() = default;
    const std::string& FieldName() const { return m_fieldName; }
    void SetFieldName(const std::string& v);

private:
    std::string m_fieldName;
};

class TContainerCollection : public platform::component::TCollection
{
    ORV_CLASS(TContainerCollection, platform::component::TCollection)

public:
    explicit TContainerCollection(const platform::component::TClassInfo* itemClass = TContainerItem::StaticClass(),
                                  TKsContainer* container = nullptr);
    TKsContainer* Container() const { return m_container; }
    TContainerItem* Find(const std::string& fieldName) const;

private:
    // The container given at construction; it is null by default, and then items find no
    // container.
    TKsContainer* m_container;
};

// A set of per-field settings that lives beside a view.
class TKsContainer : public platform::component::TComponent
{
    ORV_CLASS(TKsContainer, platform::component::TComponent)

public:
    explicit TKsContainer(platform::component::TComponent* owner);
    // Set to "Grid" by the field container and to "Actions" by the action container.
    std::string DesignName;
    TContainerCollection* Items() const { return m_items; }
    // Fills a new item from the table dictionary; unknown names leave it.
    virtual void InitItem(platform::component::TCollectionItem* item, const std::string& tableName,
                          const std::string& fieldName)
    {
    }

protected:
    // Null in a plain container; each derived constructor points it at a collection that the
    // derived container owns.
    TContainerCollection* m_items = nullptr;
};

// One grid column, with its title per language.
class TFieldsCollectionItem : public TContainerItem, public ICaptionTranslate
{
    ORV_CLASS(TFieldsCollectionItem, TContainerItem)

public:
    TFieldsCollectionItem();
    ~TFieldsCollectionItem() override;
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& v) { m_caption = v; }
    int DisplayWidth() const { return m_displayWidth; }
    void SetDisplayWidth(int v) { m_displayWidth = v; }
    // An item without a field name shows as "Field".
    std::string DisplayName() const override { return FieldName().empty() ? "Field" : FieldName(); }

    TCaptionCollection* GetCaptions() override;
    // The field container.
    platform::component::TComponent* GetCaptionOwner() override;
    void SetLanguage(const std::string& language) override;
    void DefineProperties(platform::component::TFiler& filer) override;

private:
    std::string m_caption;
    int m_displayWidth = 0;
    // Made on first use by GetCaptions and null until then.
    std::unique_ptr<TCaptionCollection> m_captions;
};

class TFieldsContainer : public TKsContainer
{
    ORV_CLASS(TFieldsContainer, TKsContainer)

public:
    explicit TFieldsContainer(platform::component::TComponent* owner);
    ~TFieldsContainer() override;
    TContainerCollection* Fields() const { return m_fields.get(); }
    void SetFields(TContainerCollection* v);
    TFieldsCollectionItem* FindField(const std::string& name) const;
    // Every column takes its caption in that language, where it has one.
    void SetLanguage(const std::string& language);
    void InitItem(platform::component::TCollectionItem* item, const std::string& tableName,
                  const std::string& fieldName) override;

private:
    std::unique_ptr<TContainerCollection> m_fields;
};

class TActionsContainer;
class TActionsCollectionItem;

using TKsOnButtonDown = platform::component::TEvent<platform::component::TObject*, bool&>;
using TKsOnLookupLoad = platform::component::TEvent<platform::component::TObject*, platform::component::TStrings*>;
// The run-time types of the two events, for the script event binders.
const platform::component::TTypeInfo* OnButtonDownType();
const platform::component::TTypeInfo* OnLookupLoadType();

enum TActionAllowedOperation : uint8_t { alopInsert, alopUpdate, alopDelete };
using TActionAllowedOperations = uint8_t; // bit (1 << operation)
// Bits 0 to 2 are set, so insert, update and delete are all allowed.
constexpr TActionAllowedOperations AllOperations = 0x7;

// How one data field is edited in a view; an object combo of the field
// hands its edit button and picks to it.
class TActionsCollectionItem : public TContainerItem, public IKsComboAction
{
    ORV_CLASS(TActionsCollectionItem, TContainerItem)

public:
    TActionsCollectionItem() = default;

    bool Calculated = false;
    bool StyleDropDown = false;
    int LimitGroup = 0;
    std::string NameSpace;
    int DecimalPlaces = 0;
    bool ReadOnly = false;
    // A position in the TKsFieldType list, with 0 meaning ftUnknown.
    int DataType = 0;
    int Size = 0;
    platform::component::TNotifyEvent AfterEdit;
    platform::component::TNotifyEvent OnValidate;
    platform::component::TNotifyEvent OnChange;
    TKsOnButtonDown OnButtonDown;
    TKsOnLookupLoad OnLookupLoad;

    // Scripts read and set this through the LookupLoaded property.
    bool LookupLoaded = false;
    core::TKsDicField* DicField = nullptr;
    std::string TitleField;
    // Set while OnChange runs, so DoChange does not re-enter.
    bool InChange = false;
    // The filter variable that fixes this field in the rows shown, or null.
    TFilterVariable* FilterVariable = nullptr;

    TActionsContainer* Container() const;
    // An item without a field name shows as "Action".
    std::string DisplayName() const override { return FieldName().empty() ? "Action" : FieldName(); }

    void DoButtonDown(platform::component::TObject* sender, bool& handled);
    void DoButtonDown(TKsComboEdit* combo, bool& handled) override;
    void DoActiveAfterEdit() override;
    void DoValidate(platform::component::TObject* sender);
    void DoSetText(platform::data::TField* sender, const std::string& text);
    void DoChange(platform::component::TObject* sender);

    // Accessors for the property table.
    bool GetCalculated() const { return Calculated; }
    void SetCalculated(bool v) { Calculated = v; }
    bool GetStyleDropDown() const { return StyleDropDown; }
    void SetStyleDropDown(bool v) { StyleDropDown = v; }
    int GetLimitGroup() const { return LimitGroup; }
    void SetLimitGroup(int v) { LimitGroup = v; }
    const std::string& GetNameSpace() const { return NameSpace; }
    void SetNameSpace(const std::string& v) { NameSpace = v; }
    int GetDecimalPlaces() const { return DecimalPlaces; }
    void SetDecimalPlaces(int v) { DecimalPlaces = v; }
    bool GetReadOnly() const { return ReadOnly; }
    void SetReadOnly(bool v) { ReadOnly = v; }
    int GetDataType() const { return DataType; }
    void SetDataType(int v) { DataType = v; }
    int GetSize() const { return Size; }
    void SetSize(int v) { Size = v; }
};

class TActionsContainer : public TKsContainer
{
    ORV_CLASS(TActionsContainer, TKsContainer)

public:
    explicit TActionsContainer(platform::component::TComponent* owner);
    ~TActionsContainer() override;

    TContainerCollection* Actions() const { return m_actions.get(); }
    void SetActions(TContainerCollection* v);
    platform::component::TNotifyEvent OnCalcFields;
    platform::component::TNotifyEvent OnNewRecord;
    TActionAllowedOperations AllowedOperations = AllOperations;
    TActionAllowedOperations GetAllowedOperations() const { return AllowedOperations; }
    void SetAllowedOperations(TActionAllowedOperations v) { AllowedOperations = v; }
    // Example: alopUpdate is 1, so this tests bit 0x2; with AllowedOperations 0x5, insert and
    // delete are allowed but update is not.
    bool Allows(TActionAllowedOperation op) const { return AllowedOperations & (1u << op); }

    // Cleared at the start of every button press on an item, then set when the pressed item is
    // editable; ResetActions also clears it.
    TActionsCollectionItem* ActiveItem = nullptr;
    // Above 0 while DoSetText calls are open; DoCalcFields does nothing until the count is back at
    // 0.
    int UpdateCount = 0;

    void InitItem(platform::component::TCollectionItem* item, const std::string& tableName,
                  const std::string& fieldName) override;
    TActionsCollectionItem* FindAction(const std::string& name) const;
    // Raises "Action "NAME" not found." when absent.
    TActionsCollectionItem* ActionByName(const std::string& name) const;
    TActionsCollectionItem* GetAction(int index) const;
    int ActionCount() const;
    TActionsCollectionItem* AddAction(const std::string& fieldName);
    // Each BeginUpdate must be matched by one EndUpdate, or calculated fields stop running.
    void BeginUpdate() { ++UpdateCount; }
    void EndUpdate() { --UpdateCount; }
    void DoCalcFields();
    void DoActiveAfterEdit();
    void ResetActions();

private:
    // Owned here; m_items points to it.
    std::unique_ptr<TContainerCollection> m_actions;
};

} // namespace orv::objects
