#pragma once

#include <vector>

namespace orv::platform::ui {

// A key taken from the queue without being delivered.
struct TKeyMessage
{
    // The virtual key code; a letter key is named by its place on the
    // keyboard where the layout gives it another character.
    int Key = 0;
    // Shift-state bits (1 << ssAlt ...).
    unsigned Shift = 0;
    // A press; false for a release.
    bool Down = false;
    // An automatic repeat of a key held down.
    bool Repeat = false;
};

// Takes every key waiting for the program's windows, in order, and delivers
// none of it: the poll a running script makes for its step and break keys.
// Pointer input waiting meanwhile reaches no window either: it is queued
// again and arrives once the program waits for input again. Painting and
// posted messages are handled; timers wait.
std::vector<TKeyMessage> TakeKeyMessages();

} // namespace orv::platform::ui
