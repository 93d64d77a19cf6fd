#pragma once

namespace orv::script {

// The lowest address the running thread's stack may reach before a run
// stops as nested too deep: the stack's real end, less room to fail
// cleanly. Measured once per thread, so how deep scripts may nest follows
// the stack the thread has, not a figure that fits one build's frames.
const char* StackFloor();

} // namespace orv::script
