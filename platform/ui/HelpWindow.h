#pragma once

#include <string>

namespace orv::platform::ui {

// Shows a help file (HTML) in the program's own help window, at the anchor
// of a help context when one is given. The program needs no desktop browser
// for its help. Raises when the file is not there.
void ShowHelpWindow(const std::string& fileName, const std::string& anchor = {});
// What the help window shows ("file:///...#anchor"), empty while it is not
// on screen.
std::string ShownHelpPage();

} // namespace orv::platform::ui
