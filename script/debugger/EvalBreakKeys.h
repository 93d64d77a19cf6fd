#pragma once

namespace orv::script {

struct TEvalState;

// The keyboard poll of a run in a windowed program, made between statements
// every half second: takes the keys waiting for the windows, delivering
// none. A first press (not a repeat) of Alt+D sets the run's step flag, so
// the debugger stops before the next statement; one of Alt+B asks for the
// break (true). Nothing while the host switch turns the poll off.
bool PollBreakKeys(TEvalState& state);

} // namespace orv::script
