#pragma once

#include <exception>
#include <functional>

// Exceptions must not cross Qt's event loop. Every place where Qt calls our
// code (event handlers, posted messages, timers) runs it through Guarded,
// which hands an escaping error to the application's handler: an error box,
// or nothing for the silent abort.

namespace orv::platform::ui {

using TExceptionHandler = std::function<void(const std::exception& e)>;

// Replaces the handler; an empty one restores the default (an error box).
void SetExceptionHandler(TExceptionHandler handler);
// Shows e as the application would; nothing for the silent abort.
void HandleException(const std::exception& e);
// Runs f; returns False when it raised (the error has been handled).
bool Guarded(const std::function<void()>& f);

} // namespace orv::platform::ui
