#pragma once

namespace orv::platform::ui {

// Registers every control, form and component class of the window layer
// with the class registry, so streams and scripts create them by name.
void RegisterUiClasses();

} // namespace orv::platform::ui
