#pragma once

#include "script/EvalState.h"

#include <string>

namespace orv::script {

class TEvalVariable;

// The runs under way on this thread, innermost first through Below: a run
// joins when it begins and leaves when it ends, in nesting order. A run
// whose caller is the innermost run shares that run's chain of callers,
// which Below then links in order; name lookups answer for such a run from
// what they found for the others, at a cost that does not grow with the
// depth.
namespace detail {
// Hidden: read on every call, reached without a table lookup.
[[gnu::visibility("hidden")]] extern TEvalState* innermostRun;
void LeaveRunOutOfOrder(TEvalState& s);
}
// Inline: every call of a procedure enters and leaves.
inline void EnterRun(TEvalState& s, TEvalState* parent)
{
    TEvalState* top = detail::innermostRun;
    const int level = top ? top->Level + 1 : 0;
    s.Level = level;
    s.Floor = !parent ? level : top == parent ? parent->Floor : -1;
    s.Below = top;
    detail::innermostRun = &s;
}
// EnterRun for a run that has a caller.
[[gnu::always_inline]] inline void EnterCalledRun(TEvalState& s)
{
    TEvalState* top = detail::innermostRun;
    TEvalState* parent = s.Parent;
    if (top == parent) [[likely]] {
        s.Level = top->Level + 1;
        s.Floor = top->Floor;
    } else {
        s.Level = top ? top->Level + 1 : 0;
        s.Floor = -1;
    }
    s.Below = top;
    detail::innermostRun = &s;
}
inline void LeaveRun(TEvalState& s)
{
    if (detail::innermostRun == &s) [[likely]]
        detail::innermostRun = s.Below;
    else
        detail::LeaveRunOutOfOrder(s);
    // lookups through a run no longer under way walk its callers
    s.Floor = -1;
}

// What a run sees by a name beyond its LOCALs: the nearest PRIVATE in the
// sets of the run and of its callers in turn, else the nearest variable
// shared by the script object of the run or of a caller; none when none
// has it.
TEvalVariable* FindInRuns(TEvalState* state, const std::string& name);

} // namespace orv::script
