#include "script/debugger/EvalBreakKeys.h"

#include "script/EvalState.h"
#include "script/SystemEval.h"

#include "platform/ui/Control.h"
#include "platform/ui/PendingKeys.h"

namespace orv::script {

namespace {

// A first press made with Alt alone: with Ctrl too it is another chord
// (AltGr is Ctrl+Alt), and a key held down repeats nothing.
bool AltPress(const platform::ui::TKeyMessage& k, int letter)
{
    using namespace platform::ui;
    return k.Down && !k.Repeat && k.Key == letter && (k.Shift & (1u << ssAlt)) && !(k.Shift & (1u << ssCtrl));
}

} // namespace

bool PollBreakKeys(TEvalState& state)
{
    if (EvalNoBreakPoll)
        return false;
    // Several keys may wait: a step asked by any of them counts, and so
    // does a break, though releases come after it.
    bool breakAsked = false;
    for (const platform::ui::TKeyMessage& k : platform::ui::TakeKeyMessages()) {
        if (AltPress(k, 'D'))
            state.Step = true;
        else if (AltPress(k, 'B'))
            breakAsked = true;
    }
    return breakAsked;
}

} // namespace orv::script
