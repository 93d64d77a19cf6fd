#pragma once

#include <string>

namespace orv::platform::ui {

// Shows a help file (HTML) in the program's own help window, at the anchor
// of a help context when one is given. The program needs no desktop browser
// for its help. Raises when the file is not there.
void ShowHelpWindow(const std::string& fileName, const std::string& anchor = {});
// The anchor (an element's id) of a help page that names keyword, compared
// without regard to case and surrounding blanks; empty when the page has
// none or cannot be read. This is the help pages' keyword index.
std::string HelpAnchor(const std::string& fileName, const std::string& keyword);
// What the help window shows ("file:///...#anchor"), empty while it is not
// on screen.
std::string ShownHelpPage();

} // namespace orv::platform::ui
