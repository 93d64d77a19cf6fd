#pragma once

#include <string>

namespace orv::script {

class TEvalVariable;
struct TEvalState;

// The runs under way on this thread, outermost first: a run joins when it
// begins and leaves when it ends, in nesting order. A run whose caller is
// the run just below it shares that run's chain of callers, which the
// stack then holds in order; name lookups answer for such a run from what
// they found for the others, at a cost that does not grow with the depth.
void EnterRun(TEvalState& s);
void LeaveRun(TEvalState& s);
// How many runs are under way on this thread.
int RunDepth();

// What a run sees by a name beyond its LOCALs: the nearest PRIVATE in the
// sets of the run and of its callers in turn, else the nearest variable
// shared by the script object of the run or of a caller; none when none
// has it.
TEvalVariable* FindInRuns(TEvalState* state, const std::string& name);

} // namespace orv::script
