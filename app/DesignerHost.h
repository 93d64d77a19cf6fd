#pragma once

namespace orv::app {

// The System Designer in the main window's designer slot, the repository's
// data file sections, and the report gates' designer factories handed to
// the designer gateway.
void RegisterDesignerServices();

} // namespace orv::app
