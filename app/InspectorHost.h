#pragma once

namespace orv::app {

// The property inspector behind the main window's "Object Inspector", the
// grid designer for field and action containers, and what the property
// editors open in higher layers (string lists, the object picker, the
// caption translations).
void RegisterInspectorServices();

} // namespace orv::app
