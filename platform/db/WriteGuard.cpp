#include "platform/db/WriteGuard.h"

#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

namespace orv::platform::db {

WriteGuard::WriteGuard(TIBTransaction& transaction) : m_transaction(transaction)
{
    if (!m_transaction.InTransaction()) {
        m_transaction.StartTransaction();
        m_started = true;
        return;
    }
    // Names are unique per guard, so nested guards keep their own points.
    static unsigned counter = 0;
    m_savepoint = "ORV$WRITE_" + std::to_string(++counter);
    Exec("SAVEPOINT " + m_savepoint);
}

WriteGuard::~WriteGuard()
{
    if (m_done || !m_transaction.InTransaction())
        return;
    try {
        if (m_started)
            m_transaction.Rollback();
        else {
            Exec("ROLLBACK TO SAVEPOINT " + m_savepoint);
            Exec("RELEASE SAVEPOINT " + m_savepoint + " ONLY");
        }
    } catch (...) {
        // Already leaving on an error: that first error is the one to report.
    }
}

void WriteGuard::Commit()
{
    if (!m_done && m_transaction.InTransaction()) {
        if (m_started)
            m_transaction.Commit();
        else
            Exec("RELEASE SAVEPOINT " + m_savepoint + " ONLY");
    }
    m_done = true;
}

void WriteGuard::Exec(const std::string& sql)
{
    TIBSQL q(m_transaction.DefaultDatabase(), &m_transaction);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.ExecQuery();
}

} // namespace orv::platform::db
