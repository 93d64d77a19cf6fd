#pragma once

namespace orv::platform::base {

// Sets the C library's locale from the environment (LC_ALL, LC_*, LANG), as
// Qt's application object does when it starts: a program without one runs
// under the locale its user has, as `ovm` does. Nothing the program writes to
// files depends on it (NumberText.h).
void UseUserLocale();

} // namespace orv::platform::base
