#pragma once

#include <string>
#include <string_view>

namespace orv::platform::os {

// The three-letter language abbreviation Windows gives a locale ("RUS",
// "ENU", "DEU" ...), taken from a POSIX locale name such as "ru_RU.UTF-8".
// Unknown or "C"/"POSIX" locales give "ENU".
std::string LanguageAbbreviation(std::string_view localeName);
// The same for the user's locale (LC_ALL, LC_MESSAGES, LANG in that order).
std::string DefaultLanguageAbbreviation();

} // namespace orv::platform::os
