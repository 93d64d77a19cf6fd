#pragma once

namespace orv::platform::ui {

// Watches the program's input once: a key that edits a box, a tick, a
// choice from a list or a step of a number box marks the form it went to
// as holding typing (TCustomForm::HoldsTyping).
void WatchTypingInForms();

} // namespace orv::platform::ui
