/*
 * Implements the own controls and the hook through which they open the object picker. One picker
 * slot is shared by every caller: SetObjectPicker or SetLaidOutObjectPicker fill it, and
 * SelectObjectForField calls it when it is set. TKsComboEdit shows a title through its data link's
 * display field and keeps the object id in the column named by FieldName. Its list entries and
 * m_itemIds run in parallel. The m_loading and m_typing flags keep the combo's own text changes
 * from being taken as user edits, and keep its own edit from reloading the text. Typed titles are
 * resolved against the list, or against the database when the combo uses the picker.
 */
#include "objects/KsControls.h"

#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBXSQLVar.h"

using namespace orv::platform;
using namespace orv::platform::component;

namespace orv::objects {

ORV_IMPLEMENT_CLASS(TKsLabel, ui::TLabel)
ORV_IMPLEMENT_CLASS(TKsButton, ui::TButton)
ORV_IMPLEMENT_CLASS(TKsComboEdit, ui::TComboBox)

namespace {

TLaidOutObjectPicker& Picker()
{
    // A function-local static, so the slot exists on first use and stays empty until a picker is
    // set.
    static TLaidOutObjectPicker picker;
    return picker;
}

// The objects under group (at any depth, as the picker offers them)
// titled text in the session's language, compared without case; two at
// most, which is enough to tell one from several.
std::vector<int> ObjectsTitled(int group, const std::string& text)
{
    std::vector<int> ids;
    // With no data module or no text the result is empty, which callers read as "no object".
    if (!core::dm || text.empty())
        return ids;
    db::TIBSQL& q = *core::dm->qeRead;
    core::CloseGuard guard{q};
    // FOLDERS starts from the root's RealID and recursively adds child rows with FG = 1 that are
    // not their own parent. The outer query takes distinct RealIDs of objects in those folders
    // whose title in the language matches without case. "first 2" stops after two, because callers
    // only tell zero, one or several apart.
    q.SetSQL("with recursive FOLDERS (ID) as (select RealID from KSN$OBJ where ID = :ROOT union all select O.ID "
             "from KSN$OBJ O join FOLDERS F on O.GID = F.ID where O.FG = 1 and O.ID <> O.GID) "
             "select first 2 distinct V.RealID from V_OBJ V join FOLDERS F on V.GID = F.ID "
             "where V.ID <> V.GID and V.LangID = :LANG and upper(V.TITLE) = upper(cast(:TITLE as varchar(200)))");
    q.ParamByName("ROOT").SetAsInteger(group);
    q.ParamByName("LANG").SetAsInteger(core::dm->Lang().ID());
    q.ParamByName("TITLE").SetAsString(text);
    for (q.ExecQuery(); !q.Eof(); q.Next())
        ids.push_back(q.Fields(0).AsInteger());
    return ids;
}

} // namespace

void SetObjectPicker(TObjectPicker picker)
{
    // A null picker empties the slot, so SelectObjectForField then does nothing.
    if (!picker) {
        Picker() = nullptr;
        return;
    }
    // A picker without layout is wrapped so the slot has one signature; the layout argument is
    // dropped.
    Picker() = [picker = std::move(picker)](ui::TCustomForm* caller, const std::string& fieldName,
                                            const TPickCallback& pick, int rootGroup, int currentId, TPickKind kind,
                                            const TPickerLayout&) {
        picker(caller, fieldName, pick, rootGroup, currentId, kind);
    };
}

void SetLaidOutObjectPicker(TLaidOutObjectPicker picker) { Picker() = std::move(picker); }

void SelectObjectForField(ui::TCustomForm* caller, const std::string& fieldName, int currentId, int rootGroup,
                          const TPickCallback& pick, TPickKind kind, const TPickerLayout& layout)
{
    if (Picker())
        Picker()(caller, fieldName, pick, rootGroup, currentId, kind, layout);
}

std::vector<std::string> BaseControlProperties(std::initializer_list<const char*> more)
{
    // The eight names every own control publishes. The extra names are appended in order, and
    // duplicates are not removed.
    std::vector<std::string> names{"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint"};
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

std::vector<std::string> BaseEditProperties()
{
    // For example, the object combo publishes these 13 names plus the properties it declares
    // itself.
    return BaseControlProperties({"TabStop", "TabOrder", "OnEnter", "OnExit", "OnChange"});
}

// --- TKsLabel ---

void TKsLabel::DeclareProperties(TPropertyTable<TKsLabel>& p)
{
    p.PublishOnly(BaseControlProperties({"Alignment"}));
    // Caption uses the translate type, so the designer edits it per language through the caption
    // collection.
    p.String("Caption", &TKsLabel::Caption, &TKsLabel::SetCaption, types::KS_CAPTION_TRANSLATE());
}

TKsLabel::TKsLabel(TComponent* owner) : TLabel(owner) {}

TKsLabel::~TKsLabel() = default;

TCaptionCollection* TKsLabel::GetCaptions()
{
    // Created on first request, so a label that was never translated has none, and SetLanguage
    // then leaves its caption alone.
    if (!m_captions)
        m_captions = std::make_unique<TCaptionCollection>(this);
    return m_captions.get();
}

void TKsLabel::SetLanguage(const std::string& language)
{
    if (!m_captions)
        return;
    // A language with no entry keeps the current caption.
    if (TCaptionCollectionItem* item = m_captions->Find(language))
        SetCaption(item->Caption());
}

void TKsLabel::DefineProperties(TFiler& filer)
{
    TLabel::DefineProperties(filer);
    // Passes a null collection when no captions exist yet.
    DefineCaptionTranslate(filer, *this, m_captions.get());
}

// --- TKsButton ---

void TKsButton::DeclareProperties(TPropertyTable<TKsButton>&) {}

TKsButton::TKsButton(TComponent* owner) : TButton(owner)
{
    // Every button listens to global focus changes; the destructor removes the listener, so the
    // callback never reaches a destroyed button.
    m_listener = ui::AddFocusListener([this](ui::TWinControl* focused) { FocusChanged(focused); });
}

TKsButton::~TKsButton()
{
    ui::RemoveFocusListener(m_listener);
}

void TKsButton::FocusChanged(ui::TWinControl* focused)
{
    // Focus in another form, or no focus at all, leaves the active state unchanged.
    if (!focused || focused->ParentForm() != ParentForm())
        return;
    // With default OK and Cancel: focusing Cancel makes Cancel active and OK inactive. Focusing a
    // plain edit afterwards makes OK active again, because OK is Default, and Cancel inactive.
    if (ObjectAs<ui::TButton>(focused) || ObjectAs<TKsComboEdit>(focused))
        m_active = focused == this;
    else
        m_active = Default();
    // m_active is always set by this point.
    ShowAsDefault(*m_active);
}

// --- TKsComboEdit ---

void TKsComboEdit::DeclareProperties(TPropertyTable<TKsComboEdit>& p)
{
    p.PublishOnly(BaseEditProperties());
    p.Bool("StyleDropDown", &TKsComboEdit::StyleDropDown, &TKsComboEdit::SetStyleDropDown).Default(true);
    p.Object("AutoLabel", &TKsComboEdit::AutoLabel, &TKsComboEdit::SetAutoLabel);
    p.String("FieldName", &TKsComboEdit::FieldName, &TKsComboEdit::SetFieldName);
    p.String("NameSpace", &TKsComboEdit::NameSpace, &TKsComboEdit::SetNameSpace, types::KS_OBJECT_NAME_SPACE());
    p.Integer("LimitGroup", &TKsComboEdit::LimitGroup, &TKsComboEdit::SetLimitGroup, types::KS_OBJECT_ID())
        .Default(int64_t(0));
    p.Bool("TabStop", &TKsComboEdit::TabStop, &TKsComboEdit::SetTabStop).Default(true);
}

TKsComboEdit::TKsComboEdit(TComponent* owner) : TComboBox(owner)
{
    // While Change puts the record into edit, the data-change notification must not overwrite the
    // text just typed.
    m_link.OnDataChange = [this](data::TDataSource*) {
        if (!m_typing)
            DataChanged();
    };
    m_link.OnUpdateData = [this](data::TDataSource*) { UpdateData(); };
}

TKsComboEdit::~TKsComboEdit()
{
    // The callbacks are cleared before unbinding, so detaching the source cannot call DataChanged
    // or UpdateData on a combo being destroyed.
    m_link.OnDataChange = nullptr;
    m_link.OnUpdateData = nullptr;
    m_link.SetDataSource(nullptr);
}

void IKsFormControl::WriteTypedBeforeUnbinding(data::TFieldDataLink& link, data::TDataSource* next)
{
    // Writes only when the source really changes and the link is in edit; rebinding to the same
    // source changes nothing.
    if (next != link.DataSource() && link.Editing())
        link.UpdateRecord();
}

void TKsComboEdit::SetDataSource(data::TDataSource* source)
{
    // Order matters: the typed text is written into the old row first, then the free notifications
    // move to the new source, and the text is reloaded last.
    WriteTypedBeforeUnbinding(m_link, source);
    if (m_link.DataSource())
        m_link.DataSource()->RemoveFreeNotification(this);
    m_link.SetDataSource(source);
    if (source)
        source->FreeNotification(this);
    DataChanged();
}

void TKsComboEdit::SetDisplayField(const std::string& fieldName)
{
    m_link.SetFieldName(fieldName);
    DataChanged();
}

void TKsComboEdit::SetAutoLabel(TKsLabel* label)
{
    // Keeps exactly one free notification, on the current label.
    if (m_autoLabel)
        m_autoLabel->RemoveFreeNotification(this);
    m_autoLabel = label;
    if (label)
        label->FreeNotification(this);
}

void TKsComboEdit::Notification(TComponent* component, TOperation operation)
{
    TComboBox::Notification(component, operation);
    // Only removals matter: a freed label or data source must not stay referenced.
    if (operation != opRemove)
        return;
    if (component == m_autoLabel)
        m_autoLabel = nullptr;
    if (m_link.DataSource() && component == m_link.DataSource())
        m_link.SetDataSource(nullptr);
}

void TKsComboEdit::RefreshList()
{
    m_loading = true;
    struct Done
    {
        bool& flag;
        // The flag is reset on every exit, including the early return below and exceptions, so
        // Change never sees the clearing of Items as typing.
        ~Done() { flag = false; }
    } done{m_loading};
    Items()->Clear();
    m_itemIds.clear();
    // The list stays empty with the picker style or without a data module, and m_itemIds is
    // cleared with it, so the two stay parallel.
    if (!m_styleDropDown || !core::dm)
        return;
    core::TNameIdList titles;
    core::dm->GetChildTitles(m_limitGroup, titles);
    base::TStringList lines;
    for (const auto& [title, id] : titles) {
        lines.Add(title);
        m_itemIds.push_back(id);
    }
    Items()->SetList(lines);
}

void TKsComboEdit::SetObjectID(int id)
{
    // A negative limit group makes the combo refuse to change its object.
    if (m_limitGroup < 0)
        return;
    int realId = 0;
    std::string title;
    // Id 0 clears the object: the id becomes 0 and the title empty.
    if (id != 0) {
        db::TIBSQL& q = *core::dm->qeRead;
        core::CloseGuard guard{q};
        q.SetSQL("select " + core::dm->ObjTitleSelect("O.ID", "TITLE") + ",O.RealID from ksn$obj O where O.ID = " +
                 std::to_string(id));
        q.ExecQuery();
        if (!q.Eof()) {
            realId = q.FieldByName("REALID").AsInteger();
            title = q.FieldByName("TITLE").AsString();
        }
        q.Close();
    }
    // The combo keeps the RealID found, not the id it was given; an unknown id gives 0.
    m_currentID = realId;
    data::TDataSet* ds = m_link.DataSet();
    // With data behind it, the id goes into the FieldName column and the title into the display
    // field once the link is in edit. Without data, the text is shown with m_loading set and
    // remembered for ShowsItsChoice.
    if (ds) {
        m_link.Edit();
        ds->FieldByName(m_fieldName).SetAsInteger(realId);
        if (data::TField* display = m_link.Field())
            display->SetAsString(title);
        return;
    }
    m_loading = true;
    SetText(title);
    m_loading = false;
    m_shownTitle = title;
}

int TKsComboEdit::ListedIndex() const
{
    const int index = ItemIndex();
    // Gives -1 with the picker style, with no selection, or when the index lies past the known
    // ids.
    return m_styleDropDown && index >= 0 && index < static_cast<int>(m_itemIds.size()) ? index : -1;
}

bool TKsComboEdit::ShowsItsChoice() const
{
    // The entry chosen, or the title the combo was given, as it stands; an
    // empty text is no object even where an entry has no title.
    const int listed = ListedIndex();
    // List style: entry 2 "Oslo" chosen and the text still "Oslo" gives true; retyped "Osl" gives
    // false. Picker style: the text must equal the last title SetObjectID showed.
    return !base::Trim(Text()).empty() &&
           (listed >= 0 ? Items()->List()[listed] == Text() : !m_styleDropDown && Text() == m_shownTitle);
}

std::vector<int> TKsComboEdit::ObjectsNamed(const std::string& text) const
{
    // The picker style asks the database (two ids at most). The list style collects every entry
    // whose trimmed title matches without case, so duplicates give several ids.
    if (!m_styleDropDown)
        return ObjectsTitled(m_limitGroup, text);
    std::vector<int> ids;
    for (int i = 0; i < Items()->Count() && i < static_cast<int>(m_itemIds.size()); ++i)
        if (base::SameText(base::Trim(Items()->List()[i]), text))
            ids.push_back(m_itemIds[static_cast<size_t>(i)]);
    return ids;
}

bool TKsComboEdit::TextTaken() const
{
    // A bound combo, a locked one (negative group) or unchanged text has nothing waiting.
    if (m_link.DataSet() || m_limitGroup < 0 || ShowsItsChoice())
        return true;
    // An empty text with no object counts as taken too; with the picker style, only if no title
    // was shown before.
    return base::Trim(Text()).empty() && m_currentID == 0 && (m_styleDropDown || m_shownTitle.empty());
}

bool TKsComboEdit::TakeTypedText()
{
    if (m_link.DataSet() || m_limitGroup < 0)
        return true;
    if (ShowsItsChoice())
        return true;
    const std::string text = base::Trim(Text());
    // Picker style: an empty text with nothing shown and no object is no change, so nothing is
    // notified.
    if (text.empty() && !m_styleDropDown && m_shownTitle.empty() && m_currentID == 0)
        return true;
    // An empty text maps to id 0 and clears the object. "Oslo" found twice gives two ids and
    // returns false.
    const std::vector<int> ids = text.empty() ? std::vector<int>{0} : ObjectsNamed(text);
    if (ids.size() != 1)
        return false;
    SetObjectID(ids.front());
    // Notified like a pick, with no source.
    OnObjectChanged(this, nullptr, m_currentID, m_fieldName);
    return true;
}

std::string TKsComboEdit::TypedTextRefusal() const
{
    const std::string text = base::Trim(Text());
    // The list style never looks in the database, so it always reports "no object". The picker
    // style queries again to tell "several" from "none".
    const std::vector<int> ids = m_styleDropDown ? std::vector<int>() : ObjectsTitled(m_limitGroup, text);
    if (ids.size() > 1)
        return "Several objects are titled '" + text + "': pick the one meant from the list of objects.";
    return "No object that can be chosen here is titled '" + text + "'.";
}

void TKsComboEdit::UpdateData()
{
    const std::string text = base::Trim(Text());
    const data::TField* shown = m_link.Field();
    const int listed = ListedIndex();
    // A title typed rather than picked stands for the one object it names;
    // any other typed text is refused before the row is stored, not stored
    // with the object the row had.
    const bool typed = (!shown || shown->AsString() != Text()) && !text.empty() &&
                       !(listed >= 0 && Items()->List()[listed] == Text());
    // Typed text in a group-limited combo must name one object, or the throw stops the store.
    // Otherwise the list style takes the entry or 0, and the picker style clears the object only
    // on empty text, keeping its object when the text is unchanged.
    if (typed && m_limitGroup >= 0) {
        const std::vector<int> ids = ObjectsNamed(text);
        if (ids.size() != 1)
            throw base::Exception(TypedTextRefusal());
        SetObjectID(ids.front());
    } else if (m_styleDropDown) {
        SetObjectID(listed >= 0 ? m_itemIds[static_cast<size_t>(listed)] : 0);
    } else if (Text().empty()) {
        SetObjectID(0);
    }
    // Notified even when the id did not change.
    OnObjectChanged(this, nullptr, m_currentID, m_fieldName);
    // The base then writes its text into its own field.
    if (data::TField* display = m_link.Field())
        if (m_link.Editing() && display->AsString() != Text())
            display->SetAsString(Text());
}

void TKsComboEdit::Change()
{
    TComboBox::Change();
    // Text the combo sets itself, or a combo with no display field, marks nothing modified.
    if (m_loading || !m_link.Field())
        return;
    // The record going into edit mode must not reload the choice just made.
    m_typing = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_typing};
    // The row is marked modified only when the link could enter edit.
    if (m_link.Edit())
        m_link.Modified();
}

void TKsComboEdit::DataChanged()
{
    m_loading = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    data::TField* display = m_link.Field();
    // Without a display field the text is emptied.
    SetText(display ? display->AsString() : std::string());
    data::TDataSet* ds = m_link.DataSet();
    // The id is read only from an active dataset that has the column; otherwise m_currentID keeps
    // its old value.
    if (ds && ds->Active())
        if (data::TField* f = ds->FindField(m_fieldName))
            m_currentID = f->AsInteger();
}

bool TKsComboEdit::DropDownRequested()
{
    if (ReadOnly())
        return false;
    bool handled = false;
    if (m_actionItem) {
        // The action item may take the button over; false then suppresses the list as well.
        m_actionItem->DoButtonDown(this, handled);
        if (handled)
            return false;
    }
    // The list style drops its list; the picker style opens the picker instead and suppresses the
    // drop-down.
    if (m_styleDropDown)
        return true;
    OpenPicker();
    return false;
}

void TKsComboEdit::OpenPicker()
{
    if (ReadOnly())
        return;
    // A combo limited to a folder (group above 0) accepts only objects; group 0 or below also
    // accepts a folder.
    SelectObjectForField(
        m_callerForm, m_fieldName, m_currentID, m_limitGroup,
        [this](TObject* source, int id, const std::string& fieldName) { Picked(source, id, fieldName); },
        m_limitGroup > 0 ? TPickKind::Object : TPickKind::ObjectOrFolder);
}

void TKsComboEdit::Picked(TObject* source, int id, const std::string& fieldName)
{
    // The id is set first, so handlers of OnObjectChanged read the new CurrentID, and the action
    // item runs after them.
    SetObjectID(id);
    OnObjectChanged(this, source, id, fieldName);
    if (m_actionItem)
        m_actionItem->DoActiveAfterEdit();
}

} // namespace orv::objects
