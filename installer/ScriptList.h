#pragma once

#include "platform/base/Stream.h"

#include <string>

namespace orv::installer {

// Writes a script list file into target: each listed script file's whole
// content, or a directive line ('!') as written, each followed by one NUL
// byte. Empty lines and lines beginning with ';' are skipped; script names
// are relative to the list file's folder and may not lead out of it (refused
// before anything is written). A file that cannot be read throws with what
// was written so far left in target.
void JoinListFile(const std::string& listFileName, platform::base::TStream& target);

} // namespace orv::installer
