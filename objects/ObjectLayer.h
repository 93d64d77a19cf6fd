#pragma once

namespace orv::objects {

// Registers the object layer's script classes ("SysFrame", "SysFramePlug",
// "SysShortcut", "SysContainer", "SysAction", "ActionCollectionItem") and the
// classes its design streams name. Run after the script bindings start.
void RegisterObjectLayer();

} // namespace orv::objects
