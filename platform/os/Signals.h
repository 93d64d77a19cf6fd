#pragma once

#include <functional>

// The system's requests to end the program: SIGTERM (a plain kill), SIGINT
// (Ctrl+C in its terminal) and SIGHUP (its terminal went away). By default
// each kills the program wherever it is, between two writes of a file or a
// database; with a handler set they reach the thread's event loop as a call
// of the handler instead, so the program ends through its ordinary close.

namespace orv::platform::os {

// signal: the number of the signal that asked. Errors escaping the handler
// are written to the console; the window layer's handler reports its own.
using TEndRequestHandler = std::function<void(int signal)>;

// Sets the handler (for the thread that runs the event loop); an empty one
// gives the signals their default action back.
void SetEndRequestHandler(TEndRequestHandler handler);

} // namespace orv::platform::os
