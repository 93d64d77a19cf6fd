/*
 * TField describes one column and reads and writes its value through its data set; without a data
 * set, Value and SetValue raise an error. The typed accessors read Value and turn null into 0,
 * false or an empty BCD. Text runs Value through FormatValue and then OnGetText. SetText goes to
 * OnSetText, or otherwise through ParseText and ConvertValue into SetValue. Name, kind and size
 * can be changed only while the data set is inactive, and leaving a data set requires the same.
 */
#include "platform/data/Field.h"

#include "platform/data/DataSet.h"
#include "platform/data/TextLimit.h"

#include <algorithm>

namespace orv::platform::data {

ORV_IMPLEMENT_CLASS(TField, component::TComponent)

void TField::DeclareProperties(component::TPropertyTable<TField>& p)
{
    p.Bool("Calculated", &TField::Calculated, &TField::SetCalculated).Default(false);
    p.String("DisplayFormat", &TField::DisplayFormat, &TField::SetDisplayFormat);
    p.String("DisplayLabel", [](const TField& f) { return f.m_displayLabel; }, &TField::SetDisplayLabel);
    p.Integer("DisplayWidth", [](const TField& f) { return f.m_displayWidth; }, &TField::SetDisplayWidth).Default(0);
    p.String("EditFormat", &TField::EditFormat, &TField::SetEditFormat);
    p.String("FieldName", &TField::FieldName, &TField::SetFieldName);
    p.Bool("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(false);
    p.Bool("Required", &TField::Required, &TField::SetRequired).Default(false);
    p.Integer("Size", &TField::Size, &TField::SetSize).Default(0);
    p.Bool("Visible", &TField::Visible, &TField::SetVisible).Default(true);
}

TField::TField(component::TComponent* owner, TFieldType dataType) : TComponent(owner), m_dataType(dataType) {}

TField::~TField()
{
    // The data set drops its pointer to this field before the field goes away.
    if (m_dataSet)
        m_dataSet->UnregisterField(this);
}

void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet) {
        m_dataSet->CheckInactive();
        m_dataSet->UnregisterField(this);
    }
    if (dataSet)
        dataSet->RegisterField(this);
}

void TField::SetFieldName(const std::string& name)
{
    if (m_dataSet)
        m_dataSet->CheckInactive();
    m_fieldName = name;
}

void TField::SetFieldKind(TFieldKind kind)
{
    if (m_dataSet)
        m_dataSet->CheckInactive();
    m_fieldKind = kind;
}

void TField::SetSize(int size)
{
    if (m_dataSet)
        m_dataSet->CheckInactive();
    m_size = size;
}

int TField::Index() const
{
    if (!m_dataSet)
        return -1;
    const auto& fields = m_dataSet->FieldList();
    auto it = std::find(fields.begin(), fields.end(), this);
    return it == fields.end() ? -1 : static_cast<int>(it - fields.begin());
}

void TField::SetIndex(int index)
{
    if (!m_dataSet)
        return;
    auto& fields = m_dataSet->m_fields;
    int from = Index();
    // Example: with 4 fields, index 9 becomes 3 and -2 becomes 0. A field not in the list does not
    // move.
    index = std::clamp(index, 0, static_cast<int>(fields.size()) - 1);
    if (from < 0 || from == index)
        return;
    // The index counts positions after the removal: moving b to 3 in [a,b,c,d] gives [a,c,d,b].
    fields.erase(fields.begin() + from);
    fields.insert(fields.begin() + index, this);
    NotifyLayout();
}

int TField::DisplayWidth() const
{
    return m_displayWidth > 0 ? m_displayWidth : DefaultDisplayWidth();
}

int TField::DefaultDisplayWidth() const
{
    return 10;
}

void TField::NotifyLayout()
{
    // Layout changes are announced only while the data set is open.
    if (m_dataSet && m_dataSet->Active())
        m_dataSet->DataEvent(TDataEvent::deLayoutChange);
}

bool TField::IsBlob() const
{
    return m_dataType == TFieldType::ftBlob || m_dataType == TFieldType::ftMemo;
}

int TextLimit(const TField& field)
{
    switch (field.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    // Returns 0 for non-text types and for sizes of 0 or less.
    case TFieldType::ftWideString: return field.Size() > 0 ? field.Size() : 0;
    default: return 0;
    }
}

TVariant TField::Value() const
{
    // While m_validating holds a value, Value returns that value instead of the data set's.
    if (m_validating)
        return *m_validating;
    if (!m_dataSet)
        DatabaseError("Field '" + m_fieldName + "' has no dataset");
    return m_dataSet->FieldValue(*this);
}

void TField::SetValue(const TVariant& value)
{
    if (!m_dataSet)
        DatabaseError("Field '" + m_fieldName + "' has no dataset");
    m_dataSet->SetFieldValue(*this, value);
}

std::string TField::AsString() const
{
    return Value().AsString();
}

void TField::SetAsString(const std::string& value)
{
    SetValue(ParseText(value));
}

int TField::AsInteger() const
{
    TVariant v = Value();
    // A null value reads as 0 here, as it does in the other numeric accessors.
    return v.IsNull() ? 0 : v.AsInteger();
}

std::int64_t TField::AsLargeInt() const
{
    TVariant v = Value();
    return v.IsNull() ? 0 : v.AsInt64();
}

double TField::AsFloat() const
{
    TVariant v = Value();
    return v.IsNull() ? 0 : v.AsDouble();
}

TBcd TField::AsBCD() const
{
    TVariant v = Value();
    return v.IsNull() ? TBcd{} : v.AsBcd();
}

TDateTime TField::AsDateTime() const
{
    TVariant v = Value();
    return v.IsNull() ? 0 : v.AsDateTime();
}

bool TField::AsBoolean() const
{
    TVariant v = Value();
    return v.IsNull() ? false : v.AsBoolean();
}

std::string TField::Text() const
{
    std::string text;
    TVariant v = Value();
    // Null gives empty text, and OnGetText may still replace it.
    if (!v.IsNull())
        text = FormatValue(v, false);
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, false);
    return text;
}

std::string TField::DisplayText() const
{
    std::string text;
    TVariant v = Value();
    // Blob fields are formatted even when null.
    if (!v.IsNull() || IsBlob())
        text = FormatValue(v, true);
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, true);
    return text;
}

void TField::SetText(const std::string& text)
{
    // A set OnSetText takes over completely; the value changes only if the handler writes it.
    if (OnSetText)
        OnSetText(this, text);
    else
        SetValue(ParseText(text));
}

std::string TField::FormatValue(const TVariant& value, bool display) const
{
    // The base formatting ignores the display flag.
    return value.AsString();
}

TVariant TField::ConvertValue(const TVariant& value) const
{
    return value;
}

TVariant TField::ParseText(const std::string& text) const
{
    // Empty text parses as null, so clearing a control clears the field rather than storing an
    // empty string.
    if (text.empty())
        return TVariant::Null();
    return ConvertValue(TVariant(text));
}

void TField::RangeError(const std::string& text) const
{
    DatabaseError("'" + text + "' is not a valid value for field '" + DisplayName() + "'");
}

} // namespace orv::platform::data
