#pragma once

#include "core/ShellServices.h"

namespace orv::app {

// The script engine and the class repository as the main window uses them.
std::unique_ptr<core::IScriptHost> NewScriptHost();

// Everything the program block wires in before it connects: the window
// classes, the SYSTEM library and the services that are built.
void RegisterServices();
// Empties the slots and stops the script engine (the program's end).
void UnregisterServices();

} // namespace orv::app
