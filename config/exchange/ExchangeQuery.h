#pragma once

// A statement of the data exchange on the caller's transaction. Every value
// from a data file reaches the server as a parameter.

#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

// Statements kept prepared for a whole export or import, which run the same
// few per object; preparing them anew each time costs more than running
// them. A statement in use is lent out, so a nested use gets its own.
class TQueryPool
{
public:
    using TFree = std::vector<std::unique_ptr<TExchangeQuery>>;
    class TLease
    {
    public:
        TLease(TFree& home, std::unique_ptr<TExchangeQuery> q) : m_home(home), m_q(std::move(q)) {}
        TLease(const TLease&) = delete;
        TLease& operator=(const TLease&) = delete;
        ~TLease()
        {
            m_q->Close();
            m_home.push_back(std::move(m_q));
        }
        TExchangeQuery* operator->() { return m_q.get(); }
        TExchangeQuery& operator*() { return *m_q; }

    private:
        TFree& m_home;
        std::unique_ptr<TExchangeQuery> m_q;
    };

    explicit TQueryPool(platform::db::TIBTransaction& transaction) : m_transaction(transaction) {}
    TLease Get(const std::string& sql);

private:
    platform::db::TIBTransaction& m_transaction;
    std::unordered_map<std::string, TFree> m_free;
};

} // namespace orv::config
