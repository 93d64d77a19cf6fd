/*
 * Implements the containers of per-field view settings. The field container keeps grid columns
 * with captions per language, and the action container keeps how each data field is edited, with
 * the events that go with it. Both fill new items from the table dictionary through
 * DictionaryField, which loads a table only if it is registered. Action items reach their
 * container through their collection and drive its update count, active item and calculated-field
 * event. DoSetText, DoButtonDown and DoChange are the entry points the edit controls call.
 */
#include "objects/KsContainers.h"

#include "core/CloseGuard.h"
#include "core/TTableSet.h"
#include "platform/db/IBSQL.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/Filer.h"
#include "platform/component/PropertyTable.h"
#include "platform/component/TypeInfo.h"
#include "platform/data/Field.h"

namespace orv::objects {

using namespace orv::platform;
using namespace orv::platform::component;

ORV_IMPLEMENT_CLASS(TContainerItem, TCollectionItem)
ORV_IMPLEMENT_CLASS(TContainerCollection, TCollection)
ORV_IMPLEMENT_CLASS(TKsContainer, TComponent)
ORV_IMPLEMENT_CLASS(TFieldsCollectionItem, TContainerItem)
ORV_IMPLEMENT_CLASS(TFieldsContainer, TKsContainer)
ORV_IMPLEMENT_CLASS(TActionsCollectionItem, TContainerItem)
ORV_IMPLEMENT_CLASS(TActionsContainer, TKsContainer)

const TTypeInfo* OnButtonDownType()
{
    // A function-local static creates each event type once, on first use, and returns the same
    // pointer afterwards.
    static const TTypeInfo* t = NewEventType<TKsOnButtonDown>("TKsOnButtonDown");
    return t;
}

const TTypeInfo* OnLookupLoadType()
{
    static const TTypeInfo* t = NewEventType<TKsOnLookupLoad>("TKsOnLookupLoad");
    return t;
}

namespace {

const TTypeInfo* AllowedOperationsType()
{
    // The enum names keep the order of TActionAllowedOperation, so each name's position is its bit
    // in the set.
    static const TTypeInfo* t = NewSetType(
        "TActionAllowedOperations", NewEnumType("TActionAllowedOperation", {"alopInsert", "alopUpdate", "alopDelete"}));
    return t;
}

const TTypeInfo* FieldTypeType()
{
    // A DataType value is a position in this list, with 0 being ftUnknown.
    static const TTypeInfo* t =
        NewEnumType("TKsFieldType", {"ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean",
                                     "ftFloat", "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime"});
    return t;
}

core::TKsDicField* DictionaryField(const std::string& tableName, const std::string& fieldName)
{
    // An empty table name or a missing data module gives null without running a query.
    if (tableName.empty() || !core::dm)
        return nullptr;
    core::TTableConf* t = core::dm->TableSet().FindLoadedTable(tableName);
    if (!t) {
        // Only registered tables load; any other name fills nothing.
        db::TIBSQL& q = *core::dm->qeRead;
        core::CloseGuard guard{q};
        // The table name is bound as a parameter, and only a name with a row in KSN$TABLE is then
        // loaded by FindTable.
        q.SetSQL("select 1 from KSN$TABLE where TABLENAME=:T");
        q.ParamByName("T").SetAsString(tableName);
        q.ExecQuery();
        const bool registered = !q.Eof();
        q.Close();
        t = registered ? core::dm->TableSet().FindTable(tableName) : nullptr;
    }
    if (!t)
        return nullptr;
    // Field names here compare exactly, with case, unlike container item lookups.
    for (int i = 0; i < t->FieldCount(); ++i)
        if (t->GetField(i)->Name == fieldName)
            return t->GetField(i);
    return nullptr;
}

} // namespace

// ----------------------------------------------------------------- items

void TContainerItem::DeclareProperties(TPropertyTable<TContainerItem>& p)
{
    p.String("FieldName", &TContainerItem::FieldName, &TContainerItem::SetFieldName, types::TComponentName());
}

void TContainerItem::SetFieldName(const std::string& v)
{
    m_fieldName = v;
    // Changed(false) tells the owning collection that this item changed.
    Changed(false);
}

void TContainerCollection::DeclareProperties(TPropertyTable<TContainerCollection>&) {}

TContainerCollection::TContainerCollection(const TClassInfo* itemClass, TKsContainer* container)
    : TCollection(itemClass, container), m_container(container)
{
}

TContainerItem* TContainerCollection::Find(const std::string& fieldName) const
{
    // Both sides are upper-cased, so "Name" finds an item named "NAME"; the first match wins.
    const std::string key = base::UpperCase(fieldName);
    for (int i = 0; i < Count(); ++i)
        if (auto* item = static_cast<TContainerItem*>(Items(i)); base::UpperCase(item->FieldName()) == key)
            return item;
    return nullptr;
}

void TKsContainer::DeclareProperties(TPropertyTable<TKsContainer>&) {}

TKsContainer::TKsContainer(TComponent* owner) : TComponent(owner) {}

// ---------------------------------------------------------- field container

void TFieldsCollectionItem::DeclareProperties(TPropertyTable<TFieldsCollectionItem>& p)
{
    p.String("Caption", &TFieldsCollectionItem::Caption, &TFieldsCollectionItem::SetCaption,
             types::KS_CAPTION_TRANSLATE());
    p.Integer("DisplayWidth", &TFieldsCollectionItem::DisplayWidth, &TFieldsCollectionItem::SetDisplayWidth)
        .Default(int64_t(0));
}

TFieldsCollectionItem::TFieldsCollectionItem() = default;
TFieldsCollectionItem::~TFieldsCollectionItem() = default;

TCaptionCollection* TFieldsCollectionItem::GetCaptions()
{
    // The caption list is made only on first request, so items without translations carry none.
    if (!m_captions)
        m_captions = std::make_unique<TCaptionCollection>(this);
    return m_captions.get();
}

TComponent* TFieldsCollectionItem::GetCaptionOwner()
{
    auto* c = dynamic_cast<TContainerCollection*>(Collection());
    return c ? c->Container() : nullptr;
}

void TFieldsCollectionItem::SetLanguage(const std::string& language)
{
    // With no captions, or none for the language, the current caption stays.
    if (!m_captions)
        return;
    if (TCaptionCollectionItem* item = m_captions->Find(language))
        SetCaption(item->Caption());
}

void TFieldsCollectionItem::DefineProperties(TFiler& filer)
{
    TContainerItem::DefineProperties(filer);
    // The caption list may still be null here if nothing has asked for it.
    DefineCaptionTranslate(filer, *this, m_captions.get());
}

void TFieldsContainer::SetLanguage(const std::string& language)
{
    for (int i = 0; i < m_fields->Count(); ++i)
        static_cast<TFieldsCollectionItem*>(m_fields->Items(i))->SetLanguage(language);
}

void TFieldsContainer::DeclareProperties(TPropertyTable<TFieldsContainer>& p)
{
    p.Object("Fields", &TFieldsContainer::Fields, &TFieldsContainer::SetFields);
}

TFieldsContainer::TFieldsContainer(TComponent* owner)
    : TKsContainer(owner), m_fields(std::make_unique<TContainerCollection>(TFieldsCollectionItem::StaticClass(), this))
{
    // The base container sees the fields through m_items, while this container owns them.
    m_items = m_fields.get();
    DesignName = "Grid";
}

TFieldsContainer::~TFieldsContainer() = default;

void TFieldsContainer::SetFields(TContainerCollection* v) { m_fields->Assign(v); }

TFieldsCollectionItem* TFieldsContainer::FindField(const std::string& name) const
{
    return static_cast<TFieldsCollectionItem*>(m_fields->Find(name));
}

void TFieldsContainer::InitItem(TCollectionItem* item, const std::string& tableName, const std::string& fieldName)
{
    auto* f = dynamic_cast<TFieldsCollectionItem*>(item);
    core::TKsDicField* d = f ? DictionaryField(tableName, fieldName) : nullptr;
    // Only field items of a known dictionary field are filled; anything else is left as it was.
    if (!d)
        return;
    f->SetFieldName(fieldName);
    // An empty dictionary title falls back to the field name, and the width takes the field
    // length.
    f->SetCaption(d->Title.empty() ? fieldName : d->Title);
    f->SetDisplayWidth(d->FieldLen);
}

// --------------------------------------------------------- action container

void TActionsCollectionItem::DeclareProperties(TPropertyTable<TActionsCollectionItem>& p)
{
    using I = TActionsCollectionItem;
    p.Bool("Calculated", &I::GetCalculated, &I::SetCalculated).Default(false);
    p.Bool("StyleDropDown", &I::GetStyleDropDown, &I::SetStyleDropDown).Default(false);
    p.Integer("LimitGroup", &I::GetLimitGroup, &I::SetLimitGroup, types::KS_OBJECT_ID()).Default(int64_t(0));
    p.String("NameSpace", &I::GetNameSpace, &I::SetNameSpace, types::KS_OBJECT_NAME_SPACE());
    p.Integer("DecimalPlaces", &I::GetDecimalPlaces, &I::SetDecimalPlaces).Default(int64_t(0));
    p.Bool("ReadOnly", &I::GetReadOnly, &I::SetReadOnly).Default(false);
    p.Enum("DataType", FieldTypeType(), &I::GetDataType, &I::SetDataType).Default(int64_t(0));
    p.Integer("Size", &I::GetSize, &I::SetSize).Default(int64_t(0));
    p.Event("AfterEdit", types::TNotifyEvent(), &I::AfterEdit);
    p.Event("OnValidate", types::TNotifyEvent(), &I::OnValidate);
    p.Event("OnChange", types::TNotifyEvent(), &I::OnChange);
    p.Event("OnButtonDown", OnButtonDownType(), &I::OnButtonDown);
    p.Event("OnLookupLoad", OnLookupLoadType(), &I::OnLookupLoad);
}

TActionsContainer* TActionsCollectionItem::Container() const
{
    auto* c = dynamic_cast<TContainerCollection*>(Collection());
    return c ? dynamic_cast<TActionsContainer*>(c->Container()) : nullptr;
}

void TActionsCollectionItem::DoButtonDown(TObject*, bool& handled)
{
    // The active item is cleared first, so a press on a read-only field leaves no active item.
    TActionsContainer* c = Container();
    if (c)
        c->ActiveItem = nullptr;
    if (ReadOnly) {
        // A read-only field reports the press as handled and runs no script.
        handled = true;
        return;
    }
    // Becoming active lets a later DoActiveAfterEdit run this item's AfterEdit.
    if (c)
        c->ActiveItem = this;
    if (OnButtonDown)
        OnButtonDown(this, handled);
}

void TActionsCollectionItem::DoValidate(TObject*)
{
    if (OnValidate)
        OnValidate(this);
}

void TActionsCollectionItem::DoButtonDown(TKsComboEdit* combo, bool& handled)
{
    DoButtonDown(static_cast<TObject*>(combo), handled);
}

void TActionsCollectionItem::DoActiveAfterEdit()
{
    if (TActionsContainer* c = Container())
        c->DoActiveAfterEdit();
}

void TActionsCollectionItem::DoSetText(data::TField* sender, const std::string& text)
{
    TActionsContainer* c = Container();
    // BeginUpdate raises the container's update count, so nested edits can be told from the
    // outermost one.
    if (c)
        c->BeginUpdate();
    struct EndGuard
    {
        TActionsContainer* c;
        ~EndGuard()
        {
            if (c)
                c->EndUpdate();
        }
    };
    {
        // The guard lowers the count again even when setting the text or AfterEdit raises; the
        // recalculation below is then skipped.
        EndGuard guard{c};
        sender->SetAsString(text);
        if (AfterEdit)
            AfterEdit(this);
    }
    // Calculated fields follow once, after the outermost change.
    if (c)
        c->DoCalcFields();
}

void TActionsCollectionItem::DoChange(TObject*)
{
    // InChange stops an OnChange that changes the field again from re-entering, and the Reset
    // guard clears the flag even when OnChange raises.
    if (!OnChange || InChange)
        return;
    InChange = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{InChange};
    OnChange(this);
}

void TActionsContainer::DeclareProperties(TPropertyTable<TActionsContainer>& p)
{
    p.Object("Actions", &TActionsContainer::Actions, &TActionsContainer::SetActions);
    p.Event("OnCalcFields", types::TNotifyEvent(), &TActionsContainer::OnCalcFields);
    p.Event("OnNewRecord", types::TNotifyEvent(), &TActionsContainer::OnNewRecord);
    p.Set("AllowedOperations", AllowedOperationsType(), &TActionsContainer::GetAllowedOperations,
          &TActionsContainer::SetAllowedOperations)
        .Default(int64_t(AllOperations));
}

TActionsContainer::TActionsContainer(TComponent* owner)
    : TKsContainer(owner),
      m_actions(std::make_unique<TContainerCollection>(TActionsCollectionItem::StaticClass(), this))
{
    m_items = m_actions.get();
    DesignName = "Actions";
}

TActionsContainer::~TActionsContainer() = default;

void TActionsContainer::SetActions(TContainerCollection* v) { m_actions->Assign(v); }

void TActionsContainer::InitItem(TCollectionItem* item, const std::string& tableName, const std::string& fieldName)
{
    auto* a = dynamic_cast<TActionsCollectionItem*>(item);
    core::TKsDicField* d = a ? DictionaryField(tableName, fieldName) : nullptr;
    if (!d)
        return;
    a->SetFieldName(fieldName);
    // The drop-down style follows flag 1 of the dictionary field; the limit group, name space and
    // decimal places are copied from it.
    a->StyleDropDown = d->HasFlag(1);
    a->LimitGroup = d->GID;
    a->NameSpace = d->NameSpace;
    a->DecimalPlaces = d->FieldDec;
}

TActionsCollectionItem* TActionsContainer::FindAction(const std::string& name) const
{
    return static_cast<TActionsCollectionItem*>(m_actions->Find(name));
}

TActionsCollectionItem* TActionsContainer::ActionByName(const std::string& name) const
{
    if (TActionsCollectionItem* a = FindAction(name))
        return a;
    throw base::Exception("Action \"" + name + "\" not found.");
}

TActionsCollectionItem* TActionsContainer::GetAction(int index) const
{
    return static_cast<TActionsCollectionItem*>(m_actions->Items(index));
}

int TActionsContainer::ActionCount() const { return m_actions->Count(); }

TActionsCollectionItem* TActionsContainer::AddAction(const std::string& fieldName)
{
    // Add appends a new item of the collection's item class, which here is the action class.
    auto* a = static_cast<TActionsCollectionItem*>(m_actions->Add());
    a->SetFieldName(fieldName);
    return a;
}

void TActionsContainer::DoCalcFields()
{
    // Does nothing while an update is open, so nested edits recalculate only once.
    if (UpdateCount == 0 && OnCalcFields)
        OnCalcFields(this);
}

void TActionsContainer::DoActiveAfterEdit()
{
    // Runs only when an item is active and has an AfterEdit handler.
    if (ActiveItem && ActiveItem->AfterEdit)
        ActiveItem->AfterEdit(ActiveItem);
}

void TActionsContainer::ResetActions()
{
    // Restores every setting to its default: no actions, no active item, no handlers and all
    // operations allowed.
    m_actions->Clear();
    ActiveItem = nullptr;
    OnCalcFields.Clear();
    OnNewRecord.Clear();
    AllowedOperations = AllOperations;
}

} // namespace orv::objects
