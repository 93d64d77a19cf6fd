#pragma once
// The System Designer, the class editor and the hub as the program's shell
// reaches them.

#include "core/ShellServices.h"

#include <functional>
#include <memory>
#include <string>

namespace orv::repository::designer {

class TfmOvProjExpl;

// What another subsystem adds to the System Designer when it is made (the
// table configuration's pages on pcMain, its frames on pnBottom, its item
// kinds); called in registration order, once per window.
using TSystemDesignerExtension = std::function<void(TfmOvProjExpl& window)>;
void RegisterSystemDesignerExtension(TSystemDesignerExtension extension);
void ClearSystemDesignerExtensions();

// Sets the hub on the class editor; the main window's designer slot.
std::unique_ptr<core::IDesigner> NewDesignerService();
// The "REPOSITORY" and "PROJECT" section targets; empty for other names.
core::TSectionHandler DesignerSectionHandler(const std::string& target);

} // namespace orv::repository::designer
