#pragma once

#include "platform/base/Exception.h"

#include <string>

namespace orv::platform::db {

// A database error. Server errors keep the server's whole message text and
// its codes, so callers test codes, not text.
class EIBError : public base::Exception
{
public:
    EIBError(std::string message, int sqlCode, long gdsCode, std::string sqlState)
        : Exception(std::move(message)), m_sqlCode(sqlCode), m_gdsCode(gdsCode), m_sqlState(std::move(sqlState))
    {
    }
    // The SQL error code (negative for errors), 0 for errors of this layer.
    int SQLCode() const { return m_sqlCode; }
    // The server's first error number (isc_... code), 0 for errors of this layer.
    long IBErrorCode() const { return m_gdsCode; }
    // Five-character SQLSTATE, empty for errors of this layer.
    const std::string& SQLState() const { return m_sqlState; }

private:
    int m_sqlCode;
    long m_gdsCode;
    std::string m_sqlState;
};

// A misuse detected by this layer before anything reached the server
// (unknown parameter, closed statement, missing transaction, ...).
class EIBClientError : public EIBError
{
public:
    explicit EIBClientError(std::string message) : EIBError(std::move(message), 0, 0, {}) {}
};

[[noreturn]] void IBClientError(std::string message);

} // namespace orv::platform::db
