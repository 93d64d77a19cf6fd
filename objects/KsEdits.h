#pragma once

#include "objects/KsControls.h"
#include "platform/base/DateTime.h"
#include "platform/data/DataLink.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"

#include <string>

namespace orv::objects {

// The data side shared by the one-field edits: a field link that shows the
// field, marks the control's changes and writes them back when the record
// is posted, and the frame's view of the control.
class TKsFieldControl : public IKsFormControl
{
public:
    std::string GetFieldName() const override { return m_fieldName; }
    void SetDataSource(platform::data::TDataSource* source) override;
    void SetDataField(const std::string& fieldName) override;

    const std::string& FieldName() const { return m_fieldName; }
    void SetFieldName(const std::string& v) { m_fieldName = v; }
    platform::data::TFieldDataLink& DataLink() { return m_link; }
    platform::data::TField* Field() const { return m_link.Field(); }
    TKsLabel* AutoLabel() const { return m_autoLabel; }
    void SetAutoLabel(TKsLabel* label) { m_autoLabel = label; }

protected:
    explicit TKsFieldControl(platform::component::TComponent* self);
    ~TKsFieldControl() override;
    // The control shows the field's value.
    virtual void LoadFromField() = 0;
    // The control's value goes into the field.
    virtual void SaveToField() = 0;
    // The user changed the value: the record goes into edit mode.
    void UserChanged();
    void ForgetSource(platform::component::TComponent* component);

    bool m_loading = false;

private:
    platform::component::TComponent* m_self;
    platform::data::TFieldDataLink m_link;
    std::string m_fieldName;
    TKsLabel* m_autoLabel = nullptr;
};

// A text edit of one field.
class TKsEdit : public platform::ui::TEdit, public TKsFieldControl
{
    ORV_CLASS(TKsEdit, platform::ui::TEdit)

public:
    explicit TKsEdit(platform::component::TComponent* owner);

    // Kept for designs that carry one; never written, and the text is not masked.
    const std::string& EditMask() const { return m_editMask; }
    void SetEditMask(const std::string& v) { m_editMask = v; }

    // A second change notification after OnChange, for the filter screen.
    platform::component::TNotifyEvent ChangeEvent;

    void Change() override;
    void Notification(platform::component::TComponent* c, platform::component::TOperation op) override;

protected:
    void LoadFromField() override;
    void SaveToField() override;

private:
    std::string m_editMask;
};

// A number edit. Shown with DisplayFormat (sections "positive;negative;zero",
// so "0.00.;-0.00." shows 1234.50 and -1234.50); the field reads the text.
class TKsCurrEdit : public platform::ui::TEdit, public TKsFieldControl
{
    ORV_CLASS(TKsCurrEdit, platform::ui::TEdit)

public:
    explicit TKsCurrEdit(platform::component::TComponent* owner);

    const std::string& DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const std::string& v);
    int DecimalPlaces() const { return m_decimalPlaces; }
    void SetDecimalPlaces(int v) { m_decimalPlaces = v; }
    double Value() const;
    void SetValue(double v);
    // Whether the text was changed since a value was last put (SetValue or
    // the field): the text then says what the user wants, while an unchanged
    // text may show the value put rounded to the display format.
    bool Modified() const { return m_modified; }
    void SetModified(bool v) { m_modified = v; }

    void Change() override;
    void Notification(platform::component::TComponent* c, platform::component::TOperation op) override;

protected:
    void LoadFromField() override;
    void SaveToField() override;

private:
    std::string m_displayFormat;
    int m_decimalPlaces = 2;
    bool m_putting = false;
    bool m_modified = false;
};

// A date edit that can hold no date (an empty text, a NULL field).
class TKsDateEdit : public platform::ui::TEdit, public TKsFieldControl
{
    ORV_CLASS(TKsDateEdit, platform::ui::TEdit)

public:
    explicit TKsDateEdit(platform::component::TComponent* owner);

    bool HasDate() const;
    // Whether the text says a date or nothing; other text is no value.
    bool TextIsDate() const;
    // 0 when there is none.
    platform::base::TDateTime Date() const;
    void SetDate(platform::base::TDateTime date);
    void ClearDate();

    platform::component::TNotifyEvent ChangeEvent;

    void Change() override;
    void Notification(platform::component::TComponent* c, platform::component::TOperation op) override;

protected:
    void LoadFromField() override;
    void SaveToField() override;
};

// A memo of one field, as the platform's data-aware memo behaves.
class TCustomDBMemo : public platform::ui::TMemo, public TKsFieldControl
{
    ORV_CLASS(TCustomDBMemo, platform::ui::TMemo)

public:
    explicit TCustomDBMemo(platform::component::TComponent* owner);

    void Change() override;
    void Notification(platform::component::TComponent* c, platform::component::TOperation op) override;

protected:
    void LoadFromField() override;
    void SaveToField() override;
};

class TKsMemo : public TCustomDBMemo
{
    ORV_CLASS(TKsMemo, TCustomDBMemo)

public:
    explicit TKsMemo(platform::component::TComponent* owner) : TCustomDBMemo(owner) {}
};

// A check box of a smallint boolean field: checked is 1, unchecked 0.
class TKsCheckBox : public platform::ui::TCheckBox, public TKsFieldControl
{
    ORV_CLASS(TKsCheckBox, platform::ui::TCheckBox)

public:
    explicit TKsCheckBox(platform::component::TComponent* owner);

    void Click() override;
    void Notification(platform::component::TComponent* c, platform::component::TOperation op) override;

protected:
    void LoadFromField() override;
    void SaveToField() override;
};

// Registers all the controls with the class registry, so streams create them.
void RegisterKsControls();

} // namespace orv::objects
