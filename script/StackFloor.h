#pragma once

namespace orv::script {

// The lowest address the running thread's stack may reach before a run
// stops as nested too deep: the stack's real end, less room to fail
// cleanly. Measured once per thread, so how deep scripts may nest follows
// the stack the thread has, not a figure that fits one build's frames. On
// the thread's script stack (ScriptStack.h), that stack's end.
const char* StackFloor();
// The same for runs started at a debugger's stop at an error: what the stop
// shows and evaluates there may use half the room kept to fail cleanly.
const char* StopStackFloor();

} // namespace orv::script
