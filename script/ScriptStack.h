#pragma once

#include <cstddef>
#include <type_traits>

namespace orv::script {

// Script runs nest on a stack of their own, one per thread, large enough
// that every path and every kind of call reaches the bound of nested runs
// with room to spare, whatever stack the thread was given. The switch is
// made on the same thread (no worker), so what a script's native calls do
// with windows happens on the thread that owns them.

namespace detail {
// Set while a run of the thread is under way on its script stack (or on
// the thread's own stack where no script stack could be had).
extern constinit thread_local bool onScriptStack;
void SwitchToScriptStack(void (*work)(void*), void* arg);
} // namespace detail

// Runs work on the thread's script stack: at once when already on it.
// What work throws comes out here, on the caller's stack.
template <class Work> void OnScriptStack(Work&& work)
{
    if (detail::onScriptStack) [[likely]] {
        work();
        return;
    }
    using TWork = std::remove_reference_t<Work>;
    detail::SwitchToScriptStack([](void* arg) { (*static_cast<TWork*>(arg))(); }, &work);
}

// The script stack the thread runs on now, if it runs on one: its lowest
// usable address and its size; else false.
bool CurrentScriptStack(const char*& low, std::size_t& size);

} // namespace orv::script
