#pragma once

// A statement of the data exchange on the caller's transaction. Every value
// from a data file reaches the server as a parameter.

#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <string>

namespace orv::config {

class TExchangeQuery
{
public:
    TExchangeQuery(platform::db::TIBTransaction& transaction, const std::string& sql);
    ~TExchangeQuery();
    TExchangeQuery(const TExchangeQuery&) = delete;
    TExchangeQuery& operator=(const TExchangeQuery&) = delete;

    TExchangeQuery& Str(const char* param, const std::string& value);
    // NULL for an empty text.
    TExchangeQuery& StrOrNull(const char* param, const std::string& value);
    TExchangeQuery& Int(const char* param, int value);
    // NULL for 0.
    TExchangeQuery& IntOrNull(const char* param, int value);
    // NULL for an absent (empty) integer attribute text.
    TExchangeQuery& IntText(const char* param, const std::string& text);
    TExchangeQuery& Null(const char* param);
    TExchangeQuery& DateTimeOrNull(const char* param, double value);

    void Exec();
    // Runs a select; true when it gave a row.
    bool Open();
    bool Next() { return m_sql.Next(); }
    bool Eof() const { return m_sql.Eof(); }
    void Close();
    int RowsAffected() { return m_sql.RowsAffected(); }
    // Column values of the current row ("" and 0 for NULL).
    std::string S(const char* column);
    int I(const char* column);
    bool IsNull(const char* column) { return m_sql.FieldByName(column).IsNull(); }
    double DT(const char* column);
    platform::db::TIBSQL& Sql() { return m_sql; }

private:
    platform::db::TIBSQL m_sql;
};

} // namespace orv::config
