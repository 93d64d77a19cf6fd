#pragma once

#include <string>
#include <string_view>

namespace orv::platform::base {

std::string Base64Encode(std::string_view data);
// Skips line breaks and blanks; throws Exception on any other bad character
// or a truncated group.
std::string Base64Decode(std::string_view text);

} // namespace orv::platform::base
