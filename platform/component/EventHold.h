#pragma once

namespace orv::platform::component {

// True while some component is being destroyed: from the first destructor
// of its chain that calls Destroying() until ~TComponent is done. Its
// most-derived part is gone by then, so a handler that captured it, or the
// owner that is freeing it, would run on a half-destroyed object; every
// event type checks this before calling its handler.
bool EventsHeld();

} // namespace orv::platform::component
