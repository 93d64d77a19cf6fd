#pragma once

#include <string_view>

namespace orv::platform::db {

// True for a plain SQL identifier that may be written into statement text:
// a letter, then letters, digits, '_' or '$', at most 31 characters. Names
// that come from outside are checked with it before they reach SQL.
bool IsPlainIdentifier(std::string_view name);

} // namespace orv::platform::db
