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
    EDataSetError(const db::EIBError& error, TStatementStates statements)
        : EIBError(error), m_statements(std::move(statements))
    {
    }
    const TStatementStates& Statements() const { return m_statements; }

private:
    TStatementStates m_statements;
};

} // namespace orv::platform::data
