#pragma once

#include <functional>
#include <string>
#include <string_view>

// Handing documents and links to the desktop: a file, a "mailto:" or a web
// address opens in the program the user's desktop chooses for it.

namespace orv::platform::os {

// Opens target (single-byte text; '\' in a file name is a separator). The
// target travels as one argument to the desktop's opener, never through a
// shell. Returns False when the opener could not be started.
bool ShellOpen(std::string_view target);

// Tests replace the opener so that nothing starts on the desktop; an empty
// function restores the real one.
using ShellOpenHandler = std::function<bool(const std::string& target)>;
void SetShellOpenHandler(ShellOpenHandler handler);

} // namespace orv::platform::os
