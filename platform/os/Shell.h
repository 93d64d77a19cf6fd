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

// Help files: opens the contents of the named help file. Raises an Exception
// with a clear message when no help file is set or the file does not exist.
void ShowHelpContents(std::string_view helpFile);
// Keyword help: the file is opened at its contents (the desktop's viewers
// cannot search a keyword), with the same errors.
void ShowHelpKeyword(std::string_view helpFile, std::string_view keyword);
// Context help: the help page opened at the topic of a context number, its
// anchor "topic" followed by the number; the same errors.
void ShowHelpContext(std::string_view helpFile, int context);

} // namespace orv::platform::os
