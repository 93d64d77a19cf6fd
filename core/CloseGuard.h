#pragma once

#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

namespace orv::core {

// Closes a shared statement on every way out of a block, so a failure does
// not leave a cursor open on the shared read transaction.
struct CloseGuard
{
    platform::db::TIBSQL& q;
    ~CloseGuard()
    {
        if (q.Open())
            q.Close();
    }
};

// Runs work in tr: starts it unless the caller runs one, commits only what
// it started and rolls that back when the work fails.
template <class Work>
void InWriteTransaction(platform::db::TIBTransaction& tr, Work work)
{
    const bool own = !tr.InTransaction();
    if (own)
        tr.StartTransaction();
    try {
        work();
        if (own)
            tr.Commit();
    } catch (...) {
        if (own && tr.InTransaction())
            tr.Rollback();
        throw;
    }
}

} // namespace orv::core
