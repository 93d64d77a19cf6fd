#pragma once

#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/WriteGuard.h"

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

// Writes of the session go through the database layer's one guard.
using platform::db::InWriteTransaction;

} // namespace orv::core
