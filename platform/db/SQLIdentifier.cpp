/*
 * Every character is compared against plain ASCII ranges, so an empty name, a name starting with a
 * digit or '_', or any byte above 127 is refused.
 */
#include "platform/db/SQLIdentifier.h"

namespace orv::platform::db {

bool IsPlainIdentifier(std::string_view name)
{
    if (name.empty() || name.size() > 31)
        return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(name[0]))
        return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$')
            return false;
    return true;
}

} // namespace orv::platform::db
