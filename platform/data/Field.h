#pragma once

#include "platform/base/Variant.h"
#include "platform/component/Component.h"
#include "platform/data/DataTypes.h"

#include <string>

namespace orv::platform::data {

using base::TBcd;
using base::TDateTime;
using base::TVariant;

// One column of a data set: a data field bound to a column of the data set's
// rows, or a calculated field whose value OnCalcFields supplies. The value is
// read from, and written to, the data set's active row.
class TField : public component::TComponent
{
    ORV_CLASS(TField, component::TComponent)

public:
    TField(component::TComponent* owner, TFieldType dataType);
    ~TField() override;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TDataSet* DataSet() const { return m_dataSet; }
    // Adds the field to the data set's fields (at the end), or removes it (nullptr).
    void SetDataSet(TDataSet* dataSet);

    const std::string& FieldName() const { return m_fieldName; }
    void SetFieldName(const std::string& name);
    TFieldKind FieldKind() const { return m_fieldKind; }
    void SetFieldKind(TFieldKind kind);
    void SetCalculated(bool value) { SetFieldKind(value ? TFieldKind::fkCalculated : TFieldKind::fkData); }
    bool Calculated() const { return m_fieldKind == TFieldKind::fkCalculated; }
    TFieldType DataType() const { return m_dataType; }
    // Characters of a string field, digits after the point of a BCD field.
    int Size() const { return m_size; }
    void SetSize(int size);
    // The column of the data set's rows (1-based); 0 for a calculated field.
    int FieldNo() const { return m_fieldNo; }
    // Position among the data set's fields (column order).
    int Index() const;
    void SetIndex(int index);

    std::string DisplayLabel() const { return m_displayLabel.empty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const std::string& label) { m_displayLabel = label; NotifyLayout(); }
    std::string DisplayName() const { return DisplayLabel(); }
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { m_displayWidth = width; NotifyLayout(); }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; NotifyLayout(); }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    const std::string& DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const std::string& format) { m_displayFormat = format; NotifyLayout(); }
    const std::string& EditFormat() const { return m_editFormat; }
    void SetEditFormat(const std::string& format) { m_editFormat = format; }

    bool IsNull() const { return Value().IsNull(); }
    bool IsBlob() const;
    // The value of the active row, NULL included, in the field's own kind.
    TVariant Value() const;
    void SetValue(const TVariant& value);
    void Clear() { SetValue(TVariant::Null()); }

    // Typed access; reading a NULL gives the kind's empty value (0, "", false).
    std::string AsString() const;
    void SetAsString(const std::string& value);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(TVariant(value)); }
    std::int64_t AsLargeInt() const;
    void SetAsLargeInt(std::int64_t value) { SetValue(TVariant(value)); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(TVariant(value)); }
    TBcd AsBCD() const;
    void SetAsBCD(const TBcd& value) { SetValue(TVariant(value)); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value) { SetValue(TVariant::Date(value)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(TVariant(value)); }

    // The text a control edits, and the text shown; both go through OnGetText.
    std::string Text() const;
    std::string DisplayText() const;
    // Text typed by the user: OnSetText when assigned, else the kind's parsing.
    void SetText(const std::string& text);

    TFieldNotifyEvent OnValidate;
    TFieldNotifyEvent OnChange;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // The value's text in the field's own form (display or edit format).
    virtual std::string FormatValue(const TVariant& value, bool display) const;
    // Converts a value to the field's kind; raises on values that do not fit.
    virtual TVariant ConvertValue(const TVariant& value) const;

protected:
    void SetDataType(TFieldType type) { m_dataType = type; }
    virtual int DefaultDisplayWidth() const;
    // Parses typed text into the field's kind (empty text is NULL).
    virtual TVariant ParseText(const std::string& text) const;
    [[noreturn]] void RangeError(const std::string& text) const;

private:
    friend class TDataSet;
    void NotifyLayout();

    TDataSet* m_dataSet = nullptr;
    std::string m_fieldName;
    TFieldKind m_fieldKind = TFieldKind::fkData;
    TFieldType m_dataType;
    int m_size = 0;
    int m_fieldNo = 0;
    int m_slot = -1; // index into the row's data or calculated values
    std::string m_displayLabel;
    int m_displayWidth = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    std::string m_displayFormat;
    std::string m_editFormat;
    const TVariant* m_validating = nullptr; // the new value while OnValidate runs
};

} // namespace orv::platform::data
