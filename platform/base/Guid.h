#pragma once

#include <string>

namespace orv::platform::base {

// A new random GUID in registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// upper-case hexadecimal.
std::string NewGuidString();

bool IsGuidString(const std::string& s);

} // namespace orv::platform::base
