#pragma once
// The System Designer, the class editor and the hub as the program's shell
// reaches them.

#include "core/ShellServices.h"

#include <memory>
#include <string>

namespace orv::repository::designer {

// Sets the hub on the class editor; the main window's designer slot.
std::unique_ptr<core::IDesigner> NewDesignerService();
// The "REPOSITORY" and "PROJECT" section targets; empty for other names.
core::TSectionHandler DesignerSectionHandler(const std::string& target);

} // namespace orv::repository::designer
