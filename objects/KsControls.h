#pragma once

#include "objects/CaptionCollection.h"
#include "objects/PickKind.h"
#include "platform/component/Event.h"
#include "platform/data/DataLink.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::platform::ui {
class TCustomForm;
}

namespace orv::objects {

class TKsComboEdit;

// What an edit frame asks of each of its data controls.
class IKsFormControl
{
public:
    virtual ~IKsFormControl() = default;
    virtual std::string GetFieldName() const = 0;
    virtual void SetDataSource(platform::data::TDataSource* source) = 0;
    virtual void SetDataField(const std::string& fieldName) = 0;

protected:
    // Before a control lets go of its data source it writes what was typed
    // into its field: the row may stay in edit after the control has gone
    // (another tab of the pane), and a later post would store the old value.
    static void WriteTypedBeforeUnbinding(platform::data::TFieldDataLink& link, platform::data::TDataSource* next);
};

// The object-reference combo as an edit frame drives it.
class IKsObjectControl : public IKsFormControl
{
public:
    virtual void RefreshList() = 0;
    // The combo's data field: the column holding the referenced object's title.
    virtual void SetDisplayField(const std::string& fieldName) = 0;
    virtual void SetLimitGroup(int group) = 0;
    // The name group of the referenced objects' names.
    virtual void SetNameSpace(const std::string& nameSpace) = 0;
    virtual void SetStyleDropDown(bool dropDown) = 0;
};

// The action item of a combo's field (field containers fill it).
class IKsComboAction
{
public:
    virtual ~IKsComboAction() = default;
    // The item may take the edit button over by setting handled.
    virtual void DoButtonDown(TKsComboEdit* combo, bool& handled) = 0;
    // After an object was picked for the item's field.
    virtual void DoActiveAfterEdit() = 0;
};

// Sender, Source (the explorer window when picked there, else nullptr), ID, FieldName.
using TObjectChangedEvent = platform::component::TEvent<platform::component::TObject*,
                                                        platform::component::TObject*, int, std::string>;

// The explorer's object picker: the caller form, the field, the callback
// (source, id, field name), the root folder, the current object and what OK
// may hand over: a combo limited to a folder takes an object of the list,
// one that is not (a folder field) may take a folder of the tree too.
using TPickCallback = std::function<void(platform::component::TObject* source, int id, const std::string& fieldName)>;
using TObjectPicker = std::function<void(platform::ui::TCustomForm* caller, const std::string& fieldName,
                                         const TPickCallback& pick, int rootGroup, int currentId, TPickKind kind)>;
using TLaidOutObjectPicker =
    std::function<void(platform::ui::TCustomForm* caller, const std::string& fieldName, const TPickCallback& pick,
                       int rootGroup, int currentId, TPickKind kind, const TPickerLayout& layout)>;
// The explorer sets it when it starts; without one the picker does nothing.
// A picker set without the layout never sees it.
void SetObjectPicker(TObjectPicker picker);
void SetLaidOutObjectPicker(TLaidOutObjectPicker picker);
// Opens the picker for a field whose objects come from rootGroup; a field
// that names a folder lets OK take the folder chosen in the tree.
void SelectObjectForField(platform::ui::TCustomForm* caller, const std::string& fieldName, int currentId,
                          int rootGroup, const TPickCallback& pick, TPickKind kind = TPickKind::ObjectOrFolder,
                          const TPickerLayout& layout = {});

// What the own controls publish of their platform bases, so the frame
// designer, the property inspector and scripts offer only that: the
// component and control properties every control has, and those named.
std::vector<std::string> BaseControlProperties(std::initializer_list<const char*> more = {});
// The same for the edits, the memo and the object combo: also the tab stop,
// the tab order and the focus and change events.
std::vector<std::string> BaseEditProperties();

// A label with a caption per language.
class TKsLabel : public platform::ui::TLabel, public ICaptionTranslate
{
    ORV_CLASS(TKsLabel, platform::ui::TLabel)

public:
    explicit TKsLabel(platform::component::TComponent* owner);
    ~TKsLabel() override;

    TCaptionCollection* GetCaptions() override;
    platform::component::TComponent* GetCaptionOwner() override { return this; }
    void SetLanguage(const std::string& language) override;
    TCaptionCollection* Captions() { return GetCaptions(); }

    void DefineProperties(platform::component::TFiler& filer) override;

private:
    std::unique_ptr<TCaptionCollection> m_captions;
};

// A push button with its own default rule: Enter presses it only while it
// is "active", and focusing another button or an object combo takes that
// away, so Enter in an object combo never presses the form's default button.
class TKsButton : public platform::ui::TButton
{
    ORV_CLASS(TKsButton, platform::ui::TButton)

public:
    explicit TKsButton(platform::component::TComponent* owner);
    ~TKsButton() override;

    bool Active() const { return m_active.value_or(Default()); }
    bool AnswersEnter() const override { return Active() && CanFocus(); }

private:
    void FocusChanged(platform::ui::TWinControl* focused);

    std::optional<bool> m_active;
    int m_listener = 0;
};

// The object-reference combo: shows an object's title while the data
// holds the object's id.
class TKsComboEdit : public platform::ui::TComboBox, public IKsObjectControl
{
    ORV_CLASS(TKsComboEdit, platform::ui::TComboBox)

public:
    explicit TKsComboEdit(platform::component::TComponent* owner);
    ~TKsComboEdit() override;

    // IKsFormControl / IKsObjectControl
    std::string GetFieldName() const override { return m_fieldName; }
    void SetDataSource(platform::data::TDataSource* source) override;
    // Does nothing: the combo's data field is its display field.
    void SetDataField(const std::string&) override {}
    void RefreshList() override;
    void SetDisplayField(const std::string& fieldName) override;
    void SetLimitGroup(int group) override { m_limitGroup = group; }
    void SetNameSpace(const std::string& nameSpace) override { m_nameSpace = nameSpace; }
    void SetStyleDropDown(bool dropDown) override { m_styleDropDown = dropDown; }

    const std::string& FieldName() const { return m_fieldName; }
    void SetFieldName(const std::string& v) { m_fieldName = v; }
    int LimitGroup() const { return m_limitGroup; }
    const std::string& NameSpace() const { return m_nameSpace; }
    bool StyleDropDown() const { return m_styleDropDown; }
    TKsLabel* AutoLabel() const { return m_autoLabel; }
    void SetAutoLabel(TKsLabel* label);
    int CurrentID() const { return m_currentID; }
    platform::ui::TCustomForm* CallerForm() const { return m_callerForm; }
    void SetCallerForm(platform::ui::TCustomForm* form) { m_callerForm = form; }
    IKsComboAction* ActionItem() const { return m_actionItem; }
    void SetActionItem(IKsComboAction* item) { m_actionItem = item; }
    platform::data::TFieldDataLink& DataLink() { return m_link; }
    // The object ids of the list's entries, by position.
    const std::vector<int>& ItemIds() const { return m_itemIds; }

    void SetObjectID(int id);
    // What was typed into a combo with no data behind it: an emptied text
    // clears the object, a list entry chosen is taken, and a title that
    // names one object the combo may stand for (an entry of its list, or
    // with the picker an object under LimitGroup) is taken; each is
    // notified as a pick. False when the text names no such object or
    // several: it then stays for the host to refuse with TypedTextRefusal.
    // Hosts call it when the combo is left and before they read CurrentID.
    bool TakeTypedText();
    // The text shown is what the combo holds: nothing typed waits for
    // TakeTypedText.
    bool TextTaken() const;
    // Why the text on screen could not be taken.
    std::string TypedTextRefusal() const;
    void OpenPicker();
    // The base's update-data step: the combo's choice becomes the object.
    void UpdateData();

    TObjectChangedEvent OnObjectChanged;

    bool DropDownRequested() override;
    void Change() override;
    void Notification(platform::component::TComponent* component, platform::component::TOperation operation) override;

private:
    void DataChanged();
    void Picked(platform::component::TObject* source, int id, const std::string& fieldName);
    // The list entry chosen, or -1.
    int ListedIndex() const;
    bool ShowsItsChoice() const;
    // The objects a typed title names: entries of the list, or with the
    // picker objects under LimitGroup.
    std::vector<int> ObjectsNamed(const std::string& text) const;

    platform::data::TFieldDataLink m_link;
    std::string m_fieldName;
    int m_limitGroup = 0;
    std::string m_nameSpace;
    bool m_styleDropDown = true;
    bool m_loading = false;
    bool m_typing = false;
    TKsLabel* m_autoLabel = nullptr;
    int m_currentID = 0;
    // The title SetObjectID showed in a combo with no data behind it.
    std::string m_shownTitle;
    platform::ui::TCustomForm* m_callerForm = nullptr;
    IKsComboAction* m_actionItem = nullptr;
    std::vector<int> m_itemIds;
};

} // namespace orv::objects
