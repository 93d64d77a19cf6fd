/*
 * Runs one SQL statement on a caller's transaction, starting that transaction if it is not already
 * running. Setters chain, and the OrNull forms turn an empty text, 0 or a zero date-time into
 * NULL. Exec closes any open result first, so a statement can run again with new parameters.
 * Column readers give "" or 0 for NULL. TQueryPool keeps free statements per SQL text: Get reuses
 * one or prepares a new one, and the lease closes it and hands it back when it ends.
 */
#include "config/exchange/ExchangeQuery.h"

using namespace orv::platform::db;

namespace orv::config {

TExchangeQuery::TExchangeQuery(TIBTransaction& transaction, const std::string& sql)
    : m_sql(transaction.DefaultDatabase(), &transaction)
{
    // Every later statement on this transaction then runs inside the same one.
    if (!transaction.InTransaction())
        transaction.StartTransaction();
    m_sql.SetSQL(sql);
}

TExchangeQuery::~TExchangeQuery()
{
    if (m_sql.Open())
        m_sql.Close();
}

TExchangeQuery& TExchangeQuery::Str(const char* param, const std::string& value)
{
    m_sql.ParamByName(param).SetAsString(value);
    return *this;
}

TExchangeQuery& TExchangeQuery::StrOrNull(const char* param, const std::string& value)
{
    return value.empty() ? Null(param) : Str(param, value);
}

TExchangeQuery& TExchangeQuery::Int(const char* param, int value)
{
    m_sql.ParamByName(param).SetAsInteger(value);
    return *this;
}

TExchangeQuery& TExchangeQuery::IntOrNull(const char* param, int value)
{
    return value == 0 ? Null(param) : Int(param, value);
}

TExchangeQuery& TExchangeQuery::IntText(const char* param, const std::string& text)
{
    // std::stoi throws std::invalid_argument or std::out_of_range when the text has no leading
    // decimal number or it does not fit an int.
    return text.empty() ? Null(param) : Int(param, std::stoi(text));
}

TExchangeQuery& TExchangeQuery::Null(const char* param)
{
    m_sql.ParamByName(param).Clear();
    return *this;
}

TExchangeQuery& TExchangeQuery::DateTimeOrNull(const char* param, double value)
{
    // A date-time of exactly 0 counts as absent.
    if (value == 0)
        return Null(param);
    m_sql.ParamByName(param).SetAsDateTime(value);
    return *this;
}

void TExchangeQuery::Exec()
{
    if (m_sql.Open())
        m_sql.Close();
    m_sql.ExecQuery();
}

bool TExchangeQuery::Open()
{
    Exec();
    return !m_sql.Eof();
}

void TExchangeQuery::Close()
{
    if (m_sql.Open())
        m_sql.Close();
}

std::string TExchangeQuery::S(const char* column)
{
    const TIBXSQLVAR& f = m_sql.FieldByName(column);
    return f.IsNull() ? std::string() : f.AsString();
}

int TExchangeQuery::I(const char* column)
{
    const TIBXSQLVAR& f = m_sql.FieldByName(column);
    return f.IsNull() ? 0 : f.AsInteger();
}

double TExchangeQuery::DT(const char* column)
{
    const TIBXSQLVAR& f = m_sql.FieldByName(column);
    return f.IsNull() ? 0 : f.AsDateTime();
}

TQueryPool::TLease TQueryPool::Get(const std::string& sql)
{
    // operator[] makes an empty list on the first Get for a text. The lease keeps a reference to
    // that list, which stays valid because references into an unordered_map survive rehashing.
    TFree& free = m_free[sql];
    if (free.empty())
        return TLease(free, std::make_unique<TExchangeQuery>(m_transaction, sql));
    std::unique_ptr<TExchangeQuery> q = std::move(free.back());
    free.pop_back();
    return TLease(free, std::move(q));
}

} // namespace orv::config
