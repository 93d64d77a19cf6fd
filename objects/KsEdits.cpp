/*
 * Implements the data-aware single-field controls: an edit, a number edit, a date edit, a memo and
 * a check box. TKsFieldControl holds a field data link and turns its data-change and active-change
 * events into LoadFromField and its update-data event into SaveToField. Each control class
 * supplies those two methods, sends its Change or Click to UserChanged so the record goes into
 * edit mode, and sends removal notifications to ForgetSource. The m_loading flag stays set while a
 * value is put into a control, so the Change that this SetText raises does not mark the record
 * modified. A data change raised while the record enters edit mode is also ignored, so it does not
 * overwrite the text being typed.
 */
#include "objects/KsEdits.h"

#include "platform/base/FormatText.h"
#include "platform/base/Text.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/TextLimit.h"
#include "platform/ui/EditLimit.h"

#include <algorithm>

using namespace orv::platform;
using namespace orv::platform::component;

namespace orv::objects {

ORV_IMPLEMENT_CLASS(TKsEdit, ui::TEdit)
ORV_IMPLEMENT_CLASS(TKsCurrEdit, ui::TEdit)
ORV_IMPLEMENT_CLASS(TKsDateEdit, ui::TEdit)
ORV_IMPLEMENT_CLASS(TCustomDBMemo, ui::TMemo)
ORV_IMPLEMENT_CLASS_NO_PROPS(TKsMemo, TCustomDBMemo)
ORV_IMPLEMENT_CLASS(TKsCheckBox, ui::TCheckBox)

namespace {

// Sets the bool for the lifetime of the guard. On exit it writes false, not the value the bool had
// before, so the bool is also cleared when an exception leaves the scope.
struct Flag
{
    bool& flag;
    explicit Flag(bool& f) : flag(f) { flag = true; }
    ~Flag() { flag = false; }
};

} // namespace

// --- TKsFieldControl ---

TKsFieldControl::TKsFieldControl(TComponent* self) : m_self(self)
{
    // Skipped while m_loading is set. This covers a load already running and the data change
    // raised when UserChanged puts the record into edit mode; in both cases the text on screen
    // must stay.
    m_link.OnDataChange = [this](data::TDataSource*) {
        if (!m_loading)
            LoadFromField();
    };
    // Unlike a data change, an activation change always reloads, so opening or closing the dataset
    // refreshes the control even during a load.
    m_link.OnActiveChange = [this](data::TDataSource*) { LoadFromField(); };
    // The link asks for the control's value when the record is written, and SaveToField converts
    // the text or state into the field.
    m_link.OnUpdateData = [this](data::TDataSource*) { SaveToField(); };
}

TKsFieldControl::~TKsFieldControl()
{
    // The callbacks are cleared before unbinding. By the time this base destructor runs, the
    // derived control no longer exists, so an event raised by SetDataSource(nullptr) must not
    // reach the pure virtual LoadFromField.
    m_link.OnDataChange = nullptr;
    m_link.OnActiveChange = nullptr;
    m_link.OnUpdateData = nullptr;
    m_link.SetDataSource(nullptr);
}

void TKsFieldControl::SetDataSource(data::TDataSource* source)
{
    // Runs while the link still refers to the old source, before anything is rebound.
    WriteTypedBeforeUnbinding(m_link, source);
    // Free notification moves from the old source to the new one, so a destroyed source reaches
    // Notification and then ForgetSource instead of leaving the link with a dangling pointer.
    if (m_link.DataSource())
        m_link.DataSource()->RemoveFreeNotification(m_self);
    m_link.SetDataSource(source);
    if (source)
        source->FreeNotification(m_self);
    // Shows the new source's field at once, or clears the control when the source is null.
    LoadFromField();
}

void TKsFieldControl::SetDataField(const std::string& fieldName)
{
    // Sets the link's field name only; FieldName and SetFieldName keep their own separate string.
    m_link.SetFieldName(fieldName);
    LoadFromField();
}

void TKsFieldControl::UserChanged()
{
    // A SetText made by a load raises Change too, so it returns here; so does a control that has
    // no bound field.
    if (m_loading || !m_link.Field())
        return;
    // The record going into edit mode must not reload what is being typed.
    Flag typing(m_loading);
    // The field is marked modified only when Edit() reports success, so OnUpdateData later writes
    // the control's value back.
    if (m_link.Edit())
        m_link.Modified();
}

void TKsFieldControl::ForgetSource(TComponent* component)
{
    // Both pointers are dropped when the component they name is being removed, so neither is used
    // after it is freed.
    if (component == m_autoLabel)
        m_autoLabel = nullptr;
    if (m_link.DataSource() && component == m_link.DataSource())
        m_link.SetDataSource(nullptr);
}

// --- TKsEdit ---

void TKsEdit::DeclareProperties(TPropertyTable<TKsEdit>& p)
{
    p.PublishOnly(BaseEditProperties());
    p.String("EditMask", &TKsEdit::EditMask, &TKsEdit::SetEditMask).Stored(false);
    p.String("FieldName", &TKsEdit::FieldName, &TKsEdit::SetFieldName);
    p.Bool("TabStop", &TKsEdit::TabStop, &TKsEdit::SetTabStop).Default(true);
}

TKsEdit::TKsEdit(TComponent* owner) : TEdit(owner), TKsFieldControl(this) {}

void TKsEdit::Change()
{
    TEdit::Change();
    ChangeEvent(this);
    // The field goes into edit mode only after OnChange and ChangeEvent have both run.
    UserChanged();
}

void TKsEdit::Notification(TComponent* c, TOperation op)
{
    TEdit::Notification(c, op);
    if (op == opRemove)
        ForgetSource(c);
}

void TKsEdit::LoadFromField()
{
    Flag loading(m_loading);
    data::TField* f = Field();
    // The input length follows the field's text limit; with no field the limit is 0.
    ui::SetDataLimit(*this, f ? data::TextLimit(*f) : 0);
    // Without a field the text becomes empty. The Change this SetText raises ends in UserChanged's
    // early return.
    SetText(f ? f->Text() : std::string());
}

void TKsEdit::SaveToField()
{
    if (data::TField* f = Field())
        f->SetText(Text());
}

// --- TKsCheckBox ---

void TKsCheckBox::DeclareProperties(TPropertyTable<TKsCheckBox>& p)
{
    p.String("FieldName", &TKsCheckBox::FieldName, &TKsCheckBox::SetFieldName);
}

TKsCheckBox::TKsCheckBox(TComponent* owner) : TCheckBox(owner), TKsFieldControl(this) {}

void TKsCheckBox::Click()
{
    TCheckBox::Click();
    UserChanged();
}

void TKsCheckBox::Notification(TComponent* c, TOperation op)
{
    TCheckBox::Notification(c, op);
    if (op == opRemove)
        ForgetSource(c);
}

void TKsCheckBox::LoadFromField()
{
    Flag loading(m_loading);
    data::TField* f = Field();
    // A NULL field or a missing field shows unchecked. Any nonzero value shows checked: 2 shows
    // checked, and saving it back writes 1.
    SetChecked(f && !f->IsNull() && f->AsInteger() != 0);
}

void TKsCheckBox::SaveToField()
{
    if (data::TField* f = Field())
        f->SetAsInteger(Checked() ? 1 : 0);
}

// --- TKsCurrEdit ---

void TKsCurrEdit::DeclareProperties(TPropertyTable<TKsCurrEdit>& p)
{
    p.PublishOnly(BaseEditProperties());
    p.String("FieldName", &TKsCurrEdit::FieldName, &TKsCurrEdit::SetFieldName);
    p.Bool("TabStop", &TKsCurrEdit::TabStop, &TKsCurrEdit::SetTabStop).Default(true);
}

// A number or a date is typed anew rather than edited in place: entering
// the field selects it, so "75" typed into "0.00" gives 75.
TKsCurrEdit::TKsCurrEdit(TComponent* owner) : TEdit(owner), TKsFieldControl(this)
{
    SetAutoSelect(true);
}

void TKsCurrEdit::SetDisplayFormat(const std::string& v)
{
    m_displayFormat = v;
    LoadFromField();
}

double TKsCurrEdit::Value() const
{
    // A grouping display format puts blanks between the thousands.
    std::string text = Text();
    // For example "1 234.50" becomes "1234.50", which gives 1234.5. The variable v starts at 0
    // before the parse.
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    double v = 0;
    base::TryStrToFloat(text, v);
    return v;
}

void TKsCurrEdit::SetValue(double v)
{
    {
        // The Change raised by this SetText sees m_putting and so leaves m_modified alone.
        Flag putting(m_putting);
        // With no display format, 75 is shown through FloatToStr. Otherwise FormatFloat applies
        // the format sections.
        SetText(m_displayFormat.empty() ? base::FloatToStr(v) : base::FormatFloat(m_displayFormat, v));
    }
    // Putting a value always ends unmodified, so Modified() reports only what the user typed after
    // it.
    m_modified = false;
}

void TKsCurrEdit::Change()
{
    // Only user edits mark the text modified; text put by SetValue or by a load does not.
    if (!m_putting)
        m_modified = true;
    TEdit::Change();
    UserChanged();
}

void TKsCurrEdit::Notification(TComponent* c, TOperation op)
{
    TEdit::Notification(c, op);
    if (op == opRemove)
        ForgetSource(c);
}

void TKsCurrEdit::LoadFromField()
{
    Flag loading(m_loading);
    data::TField* f = Field();
    // A missing or NULL field shows as empty text and not as "0", under m_putting like SetValue.
    if (!f || f->IsNull()) {
        Flag putting(m_putting);
        SetText(std::string());
    } else {
        SetValue(f->AsFloat());
    }
    // Cleared in both branches, since the empty-text branch does not pass through SetValue.
    m_modified = false;
}

void TKsCurrEdit::SaveToField()
{
    // The field reads the text as shown, in its own conversion.
    if (data::TField* f = Field())
        f->SetText(Text());
}

// --- TKsDateEdit ---

void TKsDateEdit::DeclareProperties(TPropertyTable<TKsDateEdit>& p)
{
    p.PublishOnly(BaseEditProperties());
    p.String("FieldName", &TKsDateEdit::FieldName, &TKsDateEdit::SetFieldName);
    p.Bool("TabStop", &TKsDateEdit::TabStop, &TKsDateEdit::SetTabStop).Default(true);
}

TKsDateEdit::TKsDateEdit(TComponent* owner) : TEdit(owner), TKsFieldControl(this)
{
    SetAutoSelect(true);
}

bool TKsDateEdit::HasDate() const
{
    base::TDateTime d = 0;
    return base::TryStrToDateTime(Text(), d);
}

// Text that is blank after trimming counts as a date here, so "  " gives true while HasDate gives
// false.
bool TKsDateEdit::TextIsDate() const { return base::Trim(Text()).empty() || HasDate(); }

base::TDateTime TKsDateEdit::Date() const
{
    base::TDateTime d = 0;
    // Returns 0 both for blank text and for text that does not parse, so only HasDate tells "no
    // date" apart from a date equal to 0.
    return base::TryStrToDateTime(Text(), d) ? d : 0;
}

void TKsDateEdit::SetDate(base::TDateTime date)
{
    // Goes through SetText, so Change and then UserChanged follow and can put a bound record into
    // edit mode.
    SetText(base::DateToStr(date));
}

void TKsDateEdit::ClearDate()
{
    SetText(std::string());
}

void TKsDateEdit::Change()
{
    TEdit::Change();
    ChangeEvent(this);
    UserChanged();
}

void TKsDateEdit::Notification(TComponent* c, TOperation op)
{
    TEdit::Notification(c, op);
    if (op == opRemove)
        ForgetSource(c);
}

void TKsDateEdit::LoadFromField()
{
    Flag loading(m_loading);
    data::TField* f = Field();
    if (!f || f->IsNull())
        SetText(std::string());
    else
        SetText(base::DateToStr(f->AsDateTime()));
}

void TKsDateEdit::SaveToField()
{
    data::TField* f = Field();
    if (!f)
        return;
    // Blank text stores NULL rather than a zero date.
    if (base::Trim(Text()).empty()) {
        f->Clear();
        return;
    }
    base::TDateTime d = 0;
    // Text that is neither blank nor a date is reported through DatabaseError, for example "'abc'
    // is not a valid date".
    if (!base::TryStrToDateTime(Text(), d))
        data::DatabaseError("'" + Text() + "' is not a valid date");
    // Reached only with a date that parsed.
    f->SetAsDateTime(d);
}

// --- TCustomDBMemo ---

void TCustomDBMemo::DeclareProperties(TPropertyTable<TCustomDBMemo>& p)
{
    p.PublishOnly(BaseEditProperties());
    p.String("FieldName", &TCustomDBMemo::FieldName, &TCustomDBMemo::SetFieldName);
    p.Object("AutoLabel", &TCustomDBMemo::AutoLabel, &TCustomDBMemo::SetAutoLabel);
    p.Bool("TabStop", &TCustomDBMemo::TabStop, &TCustomDBMemo::SetTabStop).Default(true);
}

TCustomDBMemo::TCustomDBMemo(TComponent* owner) : TMemo(owner), TKsFieldControl(this) {}

void TCustomDBMemo::Change()
{
    TMemo::Change();
    UserChanged();
}

void TCustomDBMemo::Notification(TComponent* c, TOperation op)
{
    TMemo::Notification(c, op);
    if (op == opRemove)
        ForgetSource(c);
}

void TCustomDBMemo::LoadFromField()
{
    Flag loading(m_loading);
    data::TField* f = Field();
    // Reads the field as a string into the memo's lines. SaveToField writes the memo's whole Text
    // back with SetAsString.
    Lines()->SetText(f ? f->AsString() : std::string());
}

void TCustomDBMemo::SaveToField()
{
    if (data::TField* f = Field())
        f->SetAsString(Text());
}

void RegisterKsControls()
{
    // The memo is registered as TKsMemo; its base class TCustomDBMemo is not in this list.
    RegisterClasses({TKsLabel::StaticClass(), TKsButton::StaticClass(), TKsComboEdit::StaticClass(),
                     TKsEdit::StaticClass(), TKsCurrEdit::StaticClass(), TKsDateEdit::StaticClass(),
                     TKsMemo::StaticClass(), TKsCheckBox::StaticClass(), TCaptionCollection::StaticClass(),
                     TCaptionCollectionItem::StaticClass()});
}

} // namespace orv::objects
