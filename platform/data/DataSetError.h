#pragma once

#include "platform/data/IBDataSet.h"
#include "platform/db/IBError.h"

namespace orv::platform::data {

// A database error of a data set's statement, with the data set's statements
// as they stood when it failed, so that an error window can show the one
// that failed. Codes and message are the database error's own.
class EDataSetError : public db::EIBError
{
public:
    EDataSetError(const db::EIBError& error, TStatementStates statements, int failing = -1)
        : EIBError(error), m_statements(std::move(statements)), m_failing(failing)
    {
    }
    const TStatementStates& Statements() const { return m_statements; }
    // Index of the failing statement in Statements(); -1 when not known.
    int Failing() const { return m_failing; }

private:
    TStatementStates m_statements;
    int m_failing;
};

} // namespace orv::platform::data
