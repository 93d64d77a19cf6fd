#pragma once

#include "platform/data/Field.h"

#include <memory>

// The kinds of fields, one per column type of the database.

namespace orv::platform::data {

// CHAR and VARCHAR, text in the connection's single-byte character set.
class TStringField : public TField
{
public:
    explicit TStringField(bool fixedChar = false)
        : TField(fixedChar ? TFieldType::ftFixedChar : TFieldType::ftString) { SetSize(20); }
    bool FixedChar() const { return DataType() == TFieldType::ftFixedChar; }
    TVariant ConvertValue(const TVariant& value) const override;

protected:
    int DefaultDisplayWidth() const override { return Size(); }
    TVariant ParseText(const std::string& text) const override { return TVariant(text); }
};

// SMALLINT, INTEGER and (scale 0) BIGINT.
class TIntegerField : public TField
{
public:
    TIntegerField() : TIntegerField(TFieldType::ftInteger) {}
    TVariant ConvertValue(const TVariant& value) const override;
    std::string FormatValue(const TVariant& value, bool display) const override;

protected:
    explicit TIntegerField(TFieldType type) : TField(type) {}
    int DefaultDisplayWidth() const override { return 11; }
    virtual std::int64_t MinValue() const { return -2147483647LL - 1; }
    virtual std::int64_t MaxValue() const { return 2147483647LL; }
};

class TSmallintField : public TIntegerField
{
public:
    TSmallintField() : TIntegerField(TFieldType::ftSmallint) {}

protected:
    int DefaultDisplayWidth() const override { return 6; }
    std::int64_t MinValue() const override { return -32768; }
    std::int64_t MaxValue() const override { return 32767; }
};

class TLargeintField : public TIntegerField
{
public:
    TLargeintField() : TIntegerField(TFieldType::ftLargeint) {}

protected:
    int DefaultDisplayWidth() const override { return 15; }
    std::int64_t MinValue() const override { return INT64_MIN; }
    std::int64_t MaxValue() const override { return INT64_MAX; }
};

// DOUBLE PRECISION and FLOAT.
class TFloatField : public TField
{
public:
    TFloatField() : TField(TFieldType::ftFloat) {}
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    TVariant ConvertValue(const TVariant& value) const override;
    std::string FormatValue(const TVariant& value, bool display) const override;

protected:
    int DefaultDisplayWidth() const override { return 10; }

private:
    int m_precision = 15;
};

// NUMERIC and DECIMAL with a scale: an exact scaled number, Size digits after the point.
class TBCDField : public TField
{
public:
    TBCDField() : TField(TFieldType::ftBCD) { SetSize(4); }
    int Precision() const { return m_precision; }
    void SetPrecision(int precision) { m_precision = precision; }
    TVariant ConvertValue(const TVariant& value) const override;
    std::string FormatValue(const TVariant& value, bool display) const override;

protected:
    int DefaultDisplayWidth() const override { return m_precision + 2; }

private:
    int m_precision = 18;
};

// DATE, TIME and TIMESTAMP.
class TDateTimeField : public TField
{
public:
    TDateTimeField() : TField(TFieldType::ftDateTime) {}
    TVariant ConvertValue(const TVariant& value) const override;
    std::string FormatValue(const TVariant& value, bool display) const override;

protected:
    explicit TDateTimeField(TFieldType type) : TField(type) {}
    int DefaultDisplayWidth() const override { return 19; }
    TVariant ParseText(const std::string& text) const override;
};

class TDateField : public TDateTimeField
{
public:
    TDateField() : TDateTimeField(TFieldType::ftDate) {}

protected:
    int DefaultDisplayWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField
{
public:
    TTimeField() : TDateTimeField(TFieldType::ftTime) {}

protected:
    int DefaultDisplayWidth() const override { return 8; }
    TVariant ParseText(const std::string& text) const override;
};

// BOOLEAN.
class TBooleanField : public TField
{
public:
    TBooleanField() : TField(TFieldType::ftBoolean) {}
    TVariant ConvertValue(const TVariant& value) const override;

protected:
    int DefaultDisplayWidth() const override { return 5; }
    TVariant ParseText(const std::string& text) const override;
};

// BLOB: binary (TBlobField) or text (TMemoField, sub-type 1).
class TBlobField : public TField
{
public:
    TBlobField() : TField(TFieldType::ftBlob) {}
    TVariant ConvertValue(const TVariant& value) const override;
    std::string FormatValue(const TVariant& value, bool display) const override;

protected:
    explicit TBlobField(TFieldType type) : TField(type) {}
    int DefaultDisplayWidth() const override { return 10; }
    TVariant ParseText(const std::string& text) const override;
};

class TMemoField : public TBlobField
{
public:
    TMemoField() : TBlobField(TFieldType::ftMemo) {}
};

// A new field of the kind that holds values of the given type.
std::unique_ptr<TField> CreateField(TFieldType type, int size = 0);

} // namespace orv::platform::data
