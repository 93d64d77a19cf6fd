/*
 * Hands out the single process-wide hook table, built on the first call and shared by every
 * caller.
 */
#include "config/tables/TableTreeHooks.h"

namespace orv::config::tables {

TTableTreeHooks& TableTreeHooks()
{
    static TTableTreeHooks hooks;
    return hooks;
}

} // namespace orv::config::tables
