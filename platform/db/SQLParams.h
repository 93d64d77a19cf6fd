#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::platform::db {

// SQL text with its parameter markers found: Text has every ":NAME" replaced
// by '?', Markers holds one upper-cased name per '?' in order ("" for a '?'
// that was in the text already). Quoted strings, quoted identifiers and
// comments are copied unchanged.
struct TParsedSQL
{
    std::string Text;
    std::vector<std::string> Markers;
};

TParsedSQL ParseSQLParams(std::string_view sql);

} // namespace orv::platform::db
