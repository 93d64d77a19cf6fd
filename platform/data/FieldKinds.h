/*
 * Declares the field classes that CreateField picks from, each overriding TField's virtual hooks:
 * ConvertValue for assigned values, FormatValue for text, ParseText for typed text and
 * DefaultDisplayWidth. Subclasses that share conversion code (smallint and bigint under integer,
 * date and time under date-time, memo under blob) pass their own DataType to a protected
 * constructor. They differ only in limits, widths or parsing, and the base class branches on
 * DataType() where behavior splits.
 */
#pragma once

#include "platform/data/Field.h"

#include <memory>

// The kinds of fields, one per column type of the database.

namespace orv::platform::data {

// CHAR and VARCHAR, text in the connection's single-byte character set.
class TStringField : public TField
{
    ORV_CLASS(TStringField, TField)

public:
    // A new string field holds 20 characters until SetSize changes it; CreateField does so
    // whenever the column gives a positive size.
    explicit TStringField(component::TComponent* owner = nullptr) : TField(owner, TFieldType::ftString) { SetSize(20); }
    bool FixedChar() const { return DataType() == TFieldType::ftFixedChar; }
    // Switches the data type between ftFixedChar and ftString, which is where FixedChar reads it
    // back from.
    void SetFixedChar(bool fixed) { SetDataType(fixed ? TFieldType::ftFixedChar : TFieldType::ftString); }
    TVariant ConvertValue(const TVariant& value) const override;

protected:
    // Display width follows the character count, so a 20-character column is 20 wide.
    int DefaultDisplayWidth() const override { return Size(); }
    // Typed text is stored as is; empty text stays an empty string rather than NULL.
    TVariant ParseText(const std::string& text) const override { return TVariant(text); }
};

// SMALLINT, INTEGER and (scale 0) BIGINT.
class TIntegerField : public TField
{
    ORV_CLASS(TIntegerField, TField)

public:
    explicit TIntegerField(component::TComponent* owner = nullptr) : TField(owner, TFieldType::ftInteger) {}
    TVariant ConvertValue(const TVariant& value) const override;
    std::string FormatValue(const TVariant& value, bool display) const override;

protected:
    // Lets subclasses reuse the integer conversion while reporting their own DataType, which
    // ConvertValue uses to choose the variant type.
    TIntegerField(component::TComponent* owner, TFieldType type) : TField(owner, type) {}
    int DefaultDisplayWidth() const override { return 11; }
    // The 32-bit signed range, checked in ConvertValue before the value is narrowed to int.
    virtual std::int64_t MinValue() const { return -2147483647LL - 1; }
    virtual std::int64_t MaxValue() const { return 2147483647LL; }
};

class TSmallintField : public TIntegerField
{
    ORV_CLASS(TSmallintField, TIntegerField)

public:
    explicit TSmallintField(component::TComponent* owner = nullptr) : TIntegerField(owner, TFieldType::ftSmallint) {}

protected:
    int DefaultDisplayWidth() const override { return 6; }
    std::int64_t MinValue() const override { return -32768; }
    std::int64_t MaxValue() const override { return 32767; }
};

class TLargeintField : public TIntegerField
{
    ORV_CLASS(TLargeintField, TIntegerField)

public:
    explicit TLargeintField(component::TComponent* owner = nullptr) : TIntegerField(owner, TFieldType::ftLargeint) {}

protected:
    int DefaultDisplayWidth() const override { return 15; }
    // The full int64 range, so the range check in ConvertValue never raises for this kind.
    std::int64_t MinValue() const override { return INT64_MIN; }
    std::int64_t MaxValue() const override { return INT64_MAX; }
};

// DOUBLE PRECISION and FLOAT.
class TFloatField : public TField
{
    ORV_CLASS(TFloatField, TField)

public:
    explicit TFloatField(component::TComponent* owner = nullptr) : TField(owner, TFieldType::ftFloat) {}
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    TVariant ConvertValue(const TVariant& value) const override;
    std::string FormatValue(const TVariant& value, bool display) const override;

protected:
    int DefaultDisplayWidth() const override { return 10; }

private:
    // FormatValue treats 15 and above like 0 and writes the plain float text.
    int m_precision = 15;
};

// NUMERIC and DECIMAL with a scale: an exact scaled number, Size digits after the point.
class TBCDField : public TField
{
    ORV_CLASS(TBCDField, TField)

public:
    // A new BCD field has 4 digits after the point; CreateField sets Size for BCD in every case,
    // even to 0.
    explicit TBCDField(component::TComponent* owner = nullptr) : TField(owner, TFieldType::ftBCD) { SetSize(4); }
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    TVariant ConvertValue(const TVariant& value) const override;
    std::string FormatValue(const TVariant& value, bool display) const override;

protected:
    // Room for every digit plus sign and point: 20 for the default precision 18.
    int DefaultDisplayWidth() const override { return m_precision + 2; }

private:
    int m_precision = 18;
};

// DATE, TIME and TIMESTAMP.
class TDateTimeField : public TField
{
    ORV_CLASS(TDateTimeField, TField)

public:
    explicit TDateTimeField(component::TComponent* owner = nullptr) : TField(owner, TFieldType::ftDateTime) {}
    TVariant ConvertValue(const TVariant& value) const override;
    std::string FormatValue(const TVariant& value, bool display) const override;

protected:
    // The date and time subclasses pass their own type here; ConvertValue and FormatValue branch
    // on it.
    TDateTimeField(component::TComponent* owner, TFieldType type) : TField(owner, type) {}
    int DefaultDisplayWidth() const override { return 19; }
    TVariant ParseText(const std::string& text) const override;
};

class TDateField : public TDateTimeField
{
    ORV_CLASS(TDateField, TDateTimeField)

public:
    explicit TDateField(component::TComponent* owner = nullptr) : TDateTimeField(owner, TFieldType::ftDate) {}

protected:
    int DefaultDisplayWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField
{
    ORV_CLASS(TTimeField, TDateTimeField)

public:
    explicit TTimeField(component::TComponent* owner = nullptr) : TDateTimeField(owner, TFieldType::ftTime) {}

protected:
    int DefaultDisplayWidth() const override { return 8; }
    // Overridden because typed times carry no date, which the base parser needs.
    TVariant ParseText(const std::string& text) const override;
};

// BOOLEAN.
class TBooleanField : public TField
{
    ORV_CLASS(TBooleanField, TField)

public:
    explicit TBooleanField(component::TComponent* owner = nullptr) : TField(owner, TFieldType::ftBoolean) {}
    TVariant ConvertValue(const TVariant& value) const override;

protected:
    int DefaultDisplayWidth() const override { return 5; }
    TVariant ParseText(const std::string& text) const override;
};

// BLOB: binary (TBlobField) or text (TMemoField, sub-type 1).
class TBlobField : public TField
{
    ORV_CLASS(TBlobField, TField)

public:
    explicit TBlobField(component::TComponent* owner = nullptr) : TField(owner, TFieldType::ftBlob) {}
    TVariant ConvertValue(const TVariant& value) const override;
    std::string FormatValue(const TVariant& value, bool display) const override;

protected:
    // TMemoField passes ftMemo here; the blob methods branch on that type to keep text or bytes.
    TBlobField(component::TComponent* owner, TFieldType type) : TField(owner, type) {}
    int DefaultDisplayWidth() const override { return 10; }
    TVariant ParseText(const std::string& text) const override;
};

class TMemoField : public TBlobField
{
    ORV_CLASS(TMemoField, TBlobField)

public:
    explicit TMemoField(component::TComponent* owner = nullptr) : TBlobField(owner, TFieldType::ftMemo) {}
};

// A new field of the kind that holds values of the given type.
std::unique_ptr<TField> CreateField(TFieldType type, int size = 0);

} // namespace orv::platform::data
