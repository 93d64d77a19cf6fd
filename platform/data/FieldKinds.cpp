/*
 * Implements the field kinds: a factory that picks the class for a column type and, for each kind,
 * conversion of assigned values (ConvertValue), their text (FormatValue) and parsing of typed text
 * (ParseText). ConvertValue turns any variant into the kind's own variant type, or raises a
 * database error that names the value. The numeric formatters read the display or edit format kept
 * by the base field. The parsers that are overridden here finish through ConvertValue, so typed
 * text meets the same range and rounding rules as assigned values.
 */
#include "platform/data/FieldKinds.h"

#include "platform/base/FormatText.h"
#include "platform/base/NumberText.h"
#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"

#include <cmath>
#include <cstdio>

namespace orv::platform::data {

using namespace orv::platform::base;

// Feeds error messages; any value not listed falls through to "Unknown".
const char* FieldTypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::ftUnknown: return "Unknown";
    case TFieldType::ftString: return "String";
    case TFieldType::ftSmallint: return "Smallint";
    case TFieldType::ftInteger: return "Integer";
    case TFieldType::ftWord: return "Word";
    case TFieldType::ftBoolean: return "Boolean";
    case TFieldType::ftFloat: return "Float";
    case TFieldType::ftCurrency: return "Currency";
    case TFieldType::ftBCD: return "BCD";
    case TFieldType::ftDate: return "Date";
    case TFieldType::ftTime: return "Time";
    case TFieldType::ftDateTime: return "DateTime";
    case TFieldType::ftBlob: return "Blob";
    case TFieldType::ftMemo: return "Memo";
    case TFieldType::ftFixedChar: return "FixedChar";
    case TFieldType::ftWideString: return "WideString";
    case TFieldType::ftLargeint: return "Largeint";
    }
    return "Unknown";
}

ORV_IMPLEMENT_CLASS(TStringField, TField)
ORV_IMPLEMENT_CLASS(TIntegerField, TField)
ORV_IMPLEMENT_CLASS(TSmallintField, TIntegerField)
ORV_IMPLEMENT_CLASS(TLargeintField, TIntegerField)
ORV_IMPLEMENT_CLASS(TFloatField, TField)
ORV_IMPLEMENT_CLASS(TBCDField, TField)
ORV_IMPLEMENT_CLASS(TDateTimeField, TField)
ORV_IMPLEMENT_CLASS(TDateField, TDateTimeField)
ORV_IMPLEMENT_CLASS(TTimeField, TDateTimeField)
ORV_IMPLEMENT_CLASS(TBooleanField, TField)
ORV_IMPLEMENT_CLASS(TBlobField, TField)
ORV_IMPLEMENT_CLASS(TMemoField, TBlobField)

void TStringField::DeclareProperties(component::TPropertyTable<TStringField>& p)
{
    // FixedChar has no member of its own: it is read from and stored in the data type (ftFixedChar
    // or ftString).
    p.Bool("FixedChar", &TStringField::FixedChar, &TStringField::SetFixedChar).Default(false);
}
void TIntegerField::DeclareProperties(component::TPropertyTable<TIntegerField>&) {}
void TSmallintField::DeclareProperties(component::TPropertyTable<TSmallintField>&) {}
void TLargeintField::DeclareProperties(component::TPropertyTable<TLargeintField>&) {}
void TFloatField::DeclareProperties(component::TPropertyTable<TFloatField>& p)
{
    // The default matches the member initialiser of m_precision in the header.
    p.Integer("Precision", &TFloatField::Precision, &TFloatField::SetPrecision).Default(15);
}
void TBCDField::DeclareProperties(component::TPropertyTable<TBCDField>& p)
{
    // The default matches the member initialiser of m_precision in the header.
    p.Integer("Precision", &TBCDField::Precision, &TBCDField::SetPrecision).Default(18);
}
void TDateTimeField::DeclareProperties(component::TPropertyTable<TDateTimeField>&) {}
void TDateField::DeclareProperties(component::TPropertyTable<TDateField>&) {}
void TTimeField::DeclareProperties(component::TPropertyTable<TTimeField>&) {}
void TBooleanField::DeclareProperties(component::TPropertyTable<TBooleanField>&) {}
void TBlobField::DeclareProperties(component::TPropertyTable<TBlobField>&) {}
void TMemoField::DeclareProperties(component::TPropertyTable<TMemoField>&) {}

// Several column types share one class, and the class sets its own type. So ftWideString gives a
// field whose DataType is ftString, ftWord gives ftInteger and ftCurrency gives ftFloat.
std::unique_ptr<TField> CreateField(TFieldType type, int size)
{
    std::unique_ptr<TField> f;
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftWideString: f = std::make_unique<TStringField>(); break;
    case TFieldType::ftFixedChar:
        f = std::make_unique<TStringField>();
        static_cast<TStringField*>(f.get())->SetFixedChar(true);
        break;
    case TFieldType::ftSmallint: f = std::make_unique<TSmallintField>(); break;
    case TFieldType::ftInteger:
    case TFieldType::ftWord: f = std::make_unique<TIntegerField>(); break;
    case TFieldType::ftLargeint: f = std::make_unique<TLargeintField>(); break;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: f = std::make_unique<TFloatField>(); break;
    case TFieldType::ftBCD: f = std::make_unique<TBCDField>(); break;
    case TFieldType::ftDate: f = std::make_unique<TDateField>(); break;
    case TFieldType::ftTime: f = std::make_unique<TTimeField>(); break;
    case TFieldType::ftDateTime: f = std::make_unique<TDateTimeField>(); break;
    case TFieldType::ftBoolean: f = std::make_unique<TBooleanField>(); break;
    case TFieldType::ftBlob: f = std::make_unique<TBlobField>(); break;
    case TFieldType::ftMemo: f = std::make_unique<TMemoField>(); break;
    case TFieldType::ftUnknown:
        DatabaseError(std::string("Field type ") + FieldTypeName(type) + " is not supported");
    }
    // A size of 0 keeps the constructor's default (20 characters for strings) except for BCD,
    // where 0 is a valid scale meaning no digits after the point.
    if (size > 0 || type == TFieldType::ftBCD)
        f->SetSize(size);
    return f;
}

// --- String -------------------------------------------------------------------

TVariant TStringField::ConvertValue(const TVariant& value) const
{
    // NULL and strings pass through unchanged; their length is not checked against Size here.
    if (value.IsNull() || value.Type() == TVarType::String)
        return value;
    return TVariant(value.AsString());
}

// --- Integers --------------------------------------------------------------------

TVariant TIntegerField::ConvertValue(const TVariant& value) const
{
    if (value.IsNull())
        return TVariant::Null();
    std::int64_t v = 0;
    // Text is parsed as an exact decimal and must survive rescaling to 0 and back. For example,
    // "12.00" (1200, scale 2) gives 12 and then 1200 again and passes, while "12.5" (125, scale 1)
    // cannot come back to 125 and raises.
    if (value.Type() == TVarType::String) {
        TBcd b;
        if (!TBcd::TryParse(value.AsString(), b) || b.Rescaled(0).Rescaled(b.Scale).Value != b.Value)
            DatabaseError("'" + value.AsString() + "' is not a valid integer value");
        v = b.Rescaled(0).Value;
    } else {
        v = value.AsInt64();
    }
    // The limits come from the virtual MinValue and MaxValue, so one check serves every integer
    // kind. For example, 40000 assigned to a smallint field raises with the range -32768 to 32767.
    if (v < MinValue() || v > MaxValue())
        DatabaseError(std::to_string(v) + " is not a valid value for field '" + DisplayName()
                      + "'. The allowed range is " + std::to_string(MinValue()) + " to "
                      + std::to_string(MaxValue()));
    // The variant type follows DataType, so a smallint field stores a Smallint variant and a
    // bigint field a 64-bit one.
    switch (DataType()) {
    case TFieldType::ftSmallint: return TVariant::Smallint(static_cast<int>(v));
    case TFieldType::ftLargeint: return TVariant(v);
    default: return TVariant(static_cast<int>(v));
    }
}

namespace {
// The edit text uses the edit format, or the display format when there is none.
const std::string& NumericFormat(const TField& f, bool display)
{
    return display || f.EditFormat().empty() ? f.DisplayFormat() : f.EditFormat();
}
} // namespace

std::string TIntegerField::FormatValue(const TVariant& value, bool display) const
{
    const std::string& format = NumericFormat(*this, display);
    // Without a format the value's own text is used; with one, the number goes through FormatFloat
    // as a double.
    if (format.empty())
        return value.AsString();
    return FormatFloat(format, value.AsDouble());
}

// --- Float ------------------------------------------------------------------------

TVariant TFloatField::ConvertValue(const TVariant& value) const
{
    if (value.IsNull())
        return TVariant::Null();
    // Text must parse as a float as a whole, or it raises; every other type converts through
    // AsDouble.
    if (value.Type() == TVarType::String) {
        double d = 0;
        if (!TryStrToFloat(value.AsString(), d))
            DatabaseError("'" + value.AsString() + "' is not a valid floating point value");
        return TVariant(d);
    }
    return TVariant(value.AsDouble());
}

std::string TFloatField::FormatValue(const TVariant& value, bool display) const
{
    const std::string& format = NumericFormat(*this, display);
    if (!format.empty())
        return FormatFloat(format, value.AsDouble());
    // Precision 0 or below, or 15 and above, gives the plain float text. In between, precision 4
    // turns 3.14159 into 3.142, written with the configured decimal separator.
    if (m_precision <= 0 || m_precision >= 15)
        return FloatToStr(value.AsDouble());
    // Precision counts significant digits, as in the general number form.
    std::string text = NumberTextGeneral(value.AsDouble(), m_precision);
    // NumberTextGeneral writes a '.', which is swapped for the configured separator.
    for (char& c : text)
        if (c == '.')
            c = DecimalSeparator();
    return text;
}

// --- Scaled numbers ------------------------------------------------------------------

TVariant TBCDField::ConvertValue(const TVariant& value) const
{
    if (value.IsNull())
        return TVariant::Null();
    TBcd b;
    // Every path ends with Size digits after the point. For example, "1.5" in a size-4 field
    // becomes value 15000 at scale 4.
    if (value.Type() == TVarType::Double || value.Type() == TVarType::Date) {
        b = TBcd::FromDouble(value.AsDouble(), Size());
    } else if (value.Type() == TVarType::String) {
        if (!TBcd::TryParse(value.AsString(), b))
            DatabaseError("'" + value.AsString() + "' is not a valid BCD value");
        b = b.Rescaled(Size());
    } else {
        b = value.AsBcd().Rescaled(Size());
    }
    // Precision bounds the scaled integer, counting digits after the point too. With precision 9
    // and size 2 the limit is 10^9, so 9999999.99 (999999999) fits and 10000000.00 raises.
    // Precision 0, or 19 and above, skips the check, since 10^19 does not fit in int64.
    if (m_precision > 0 && m_precision < 19) {
        std::int64_t limit = 1;
        for (int i = 0; i < m_precision; ++i)
            limit *= 10;
        if (b.Value >= limit || b.Value <= -limit)
            DatabaseError(b.ToString() + " is not a valid value for field '" + DisplayName()
                          + "'. The allowed precision is " + std::to_string(m_precision) + " digits");
    }
    return TVariant(b);
}

std::string TBCDField::FormatValue(const TVariant& value, bool display) const
{
    const std::string& format = NumericFormat(*this, display);
    return format.empty() ? value.AsString() : FormatFloat(format, value.AsDouble());
}

// --- Dates ---------------------------------------------------------------------------

TVariant TDateTimeField::ConvertValue(const TVariant& value) const
{
    if (value.IsNull())
        return TVariant::Null();
    // A date field drops the time part and a time field the day part. fabs keeps the fraction
    // positive for negative day numbers: -1.25 gives 0.25.
    double d = value.AsDateTime();
    if (DataType() == TFieldType::ftDate)
        d = std::trunc(d);
    else if (DataType() == TFieldType::ftTime)
        d = std::fabs(d - std::trunc(d));
    return TVariant::Date(d);
}

std::string TDateTimeField::FormatValue(const TVariant& value, bool display) const
{
    // The display flag and the display and edit formats are not consulted, so date text is the
    // same in both modes.
    double d = value.AsDateTime();
    switch (DataType()) {
    case TFieldType::ftDate: return DateToStr(d);
    case TFieldType::ftTime: return TimeToStr(d);
    default: return DateTimeToStr(d);
    }
}

TVariant TDateTimeField::ParseText(const std::string& text) const
{
    // Blank or whitespace-only text clears the field. Parsed text goes through ConvertValue, so a
    // date field drops any typed time.
    if (Trim(text).empty())
        return TVariant::Null();
    TDateTime d = 0;
    if (!TryStrToDateTime(text, d))
        DatabaseError("'" + text + "' is not a valid date");
    return ConvertValue(TVariant::Date(d));
}

TVariant TTimeField::ParseText(const std::string& text) const
{
    if (Trim(text).empty())
        return TVariant::Null();
    TDateTime d = 0;
    // A fixed date is put in front of the trimmed time, so the date-time parser accepts text such
    // as "14:30". ConvertValue then keeps only the fraction.
    if (!TryStrToDateTime("30.12.1899 " + Trim(text), d))
        DatabaseError("'" + text + "' is not a valid time");
    return ConvertValue(TVariant::Date(d));
}

// --- Boolean -------------------------------------------------------------------------

TVariant TBooleanField::ConvertValue(const TVariant& value) const
{
    if (value.IsNull())
        return TVariant::Null();
    // Text goes through the same word list as typed text, so assigning "yes" stores true and an
    // unknown word raises.
    if (value.Type() == TVarType::String)
        return ParseText(value.AsString());
    return TVariant(value.AsBoolean());
}

TVariant TBooleanField::ParseText(const std::string& text) const
{
    // Matching ignores case and surrounding blanks: " y " becomes "Y" and gives true.
    std::string t = UpperCase(Trim(text));
    if (t.empty())
        return TVariant::Null();
    if (t == "TRUE" || t == "T" || t == "YES" || t == "Y" || t == "1")
        return TVariant(true);
    if (t == "FALSE" || t == "F" || t == "NO" || t == "N" || t == "0")
        return TVariant(false);
    DatabaseError("'" + text + "' is not a valid boolean value");
}

// --- Blobs ----------------------------------------------------------------------------

TVariant TBlobField::ConvertValue(const TVariant& value) const
{
    if (value.IsNull())
        return TVariant::Null();
    // A memo holds a String variant and a binary blob a Bytes variant; any other input is
    // converted through its text.
    if (DataType() == TFieldType::ftMemo)
        return value.Type() == TVarType::String ? value : TVariant(value.AsString());
    return value.Type() == TVarType::Bytes ? value : TVariant::Bytes(value.AsString());
}

std::string TBlobField::FormatValue(const TVariant& value, bool display) const
{
    // The edit text is the content itself. The display text never shows content, only a marker
    // whose case tells NULL ("(Memo)") from filled ("(MEMO)").
    if (!display)
        return value.AsString();
    bool memo = DataType() == TFieldType::ftMemo;
    if (value.IsNull())
        return memo ? "(Memo)" : "(Blob)";
    return memo ? "(MEMO)" : "(BLOB)";
}

TVariant TBlobField::ParseText(const std::string& text) const
{
    // Only truly empty text is NULL here; whitespace is kept as content, unlike in the date
    // parsers.
    if (text.empty())
        return TVariant::Null();
    return ConvertValue(TVariant(text));
}

} // namespace orv::platform::data
