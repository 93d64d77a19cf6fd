#pragma once

#include "script/EvalState.h"

#include <string>
#include <vector>

namespace orv::script {

class TEvalVariable;

// The runs under way on this thread, outermost first: a run joins when it
// begins and leaves when it ends, in nesting order. A run whose caller is
// the run just below it shares that run's chain of callers, which the
// stack then holds in order; name lookups answer for such a run from what
// they found for the others, at a cost that does not grow with the depth.
namespace detail {
extern std::vector<TEvalState*>& runs;
}
// Inline: every call of a procedure enters and leaves.
inline void EnterRun(TEvalState& s, TEvalState* parent)
{
    auto& runs = detail::runs;
    const int level = int(runs.size());
    int floor = level;
    if (parent)
        floor = !runs.empty() && runs.back() == parent ? parent->Floor : -1;
    s.Level = level;
    s.Floor = floor;
    runs.push_back(&s);
}
inline void LeaveRun(TEvalState& s)
{
    auto& runs = detail::runs;
    if (!runs.empty() && runs.back() == &s) [[likely]]
        runs.pop_back();
    else if (s.Level >= 0 && size_t(s.Level) < runs.size() && runs[size_t(s.Level)] == &s)
        runs.resize(size_t(s.Level));
    s.Level = -1;
    s.Floor = -1;
}

// What a run sees by a name beyond its LOCALs: the nearest PRIVATE in the
// sets of the run and of its callers in turn, else the nearest variable
// shared by the script object of the run or of a caller; none when none
// has it.
TEvalVariable* FindInRuns(TEvalState* state, const std::string& name);

} // namespace orv::script
