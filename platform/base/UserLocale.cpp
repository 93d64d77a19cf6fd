/*
 * A single std::setlocale call with LC_ALL switches every category together.
 */
#include "platform/base/UserLocale.h"

#include <clocale>

namespace orv::platform::base {

void UseUserLocale()
{
    std::setlocale(LC_ALL, "");
}

} // namespace orv::platform::base
