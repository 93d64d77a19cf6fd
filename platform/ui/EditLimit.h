#pragma once

namespace orv::platform::ui {

class TEdit;

// Limits what the edit takes to a bound field's characters (0: no such
// limit), keeping its own MaxLength when that is tighter; MaxLength itself
// is not changed, so a stored design keeps its value.
void SetDataLimit(TEdit& edit, int chars);

} // namespace orv::platform::ui
