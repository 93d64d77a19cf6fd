#pragma once

#include "platform/base/DateTime.h"

#include <cstdint>
#include <string>

namespace orv::platform::db {

class TIBSQL;

// Server type codes of a column or parameter (nullable bit removed).
enum TIBSQLDataType : int {
    SQLVarying = 448,
    SQLText = 452,
    SQLDouble = 480,
    SQLFloat = 482,
    SQLLong = 496,
    SQLShort = 500,
    SQLTimestamp = 510, // DATE of dialect 1
    SQLBlob = 520,
    SQLDFloat = 530,
    SQLArray = 540,
    SQLQuad = 550,
    SQLTime = 560,
    SQLDate = 570,
    SQLInt64 = 580,
    SQLBoolean = 32764,
    SQLNull = 32766,
};

// One result column or one statement parameter: its description and value.
// Getters convert from the held value; NULL reads as 0, "" or false.
// NUMERIC/DECIMAL values stay an exact scaled integer until converted.
class TIBXSQLVAR
{
public:
    // Column alias, or parameter name upper-cased ("" for a '?' parameter).
    const std::string& Name() const { return m_name; }
    // The table a column comes from and its name there; "" for expressions and parameters.
    const std::string& RelationName() const { return m_relation; }
    const std::string& SQLName() const { return m_sqlName; }
    int SQLType() const { return m_sqlType; }
    int SQLSubtype() const { return m_subType; }
    // Decimal scale, 0 or negative (-2 for NUMERIC(18,2)).
    int Scale() const { return m_scale; }
    // Bytes in the message (characters times bytes per character for text).
    int Size() const { return m_size; }
    int CharSetId() const { return m_charSet; }
    bool Nullable() const { return m_nullable; }

    bool IsNull() const { return m_kind == Kind::Null; }
    std::string AsString() const;
    int AsInteger() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    base::TDateTime AsDateTime() const;
    bool AsBoolean() const;
    // The raw bytes of a BLOB (text or binary); same as AsString for others.
    std::string AsBlob() const { return AsString(); }
    // The value as an integer scaled by 10^-scale, exact for NUMERIC values.
    std::int64_t AsScaled(int scale) const;

    void Clear();
    void SetAsString(std::string value);
    void SetAsInteger(int value) { SetAsInt64(value); }
    void SetAsInt64(std::int64_t value) { SetAsScaled(value, 0); }
    void SetAsDouble(double value);
    void SetAsDateTime(base::TDateTime value);
    void SetAsBoolean(bool value);
    void SetAsBlob(std::string bytes) { SetAsString(std::move(bytes)); }
    // An exact decimal: 12345 with scale -2 is 123.45.
    void SetAsScaled(std::int64_t value, int scale);
    // Takes the value (not the description) of another column or parameter,
    // exactly as held: a field's value goes into a parameter unchanged.
    void Assign(const TIBXSQLVAR& source);

private:
    friend class TIBSQL;
    enum class Kind { Null, Integer, Double, Text, DateTime, Boolean, BlobId };

    void LoadBlob() const;

    std::string m_name;
    std::string m_relation;
    std::string m_sqlName;
    int m_sqlType = SQLNull;
    int m_subType = 0;
    int m_scale = 0;
    int m_size = 0;
    int m_charSet = 0;
    bool m_nullable = true;

    mutable Kind m_kind = Kind::Null;
    std::int64_t m_int = 0;      // Integer: scaled by m_valueScale; Boolean: 0/1
    int m_valueScale = 0;
    double m_double = 0;         // Double, DateTime
    mutable std::string m_text;  // Text; a loaded BLOB
    std::uint32_t m_blobId[2] = {0, 0};
    TIBSQL* m_owner = nullptr;   // reads a BLOB on first access
};

} // namespace orv::platform::db
