#pragma once

#include <exception>

namespace orv::core {

// Runs a closing step however the steps before it end. While an error is
// already on its way, that error is the one reported, so a second one from
// the closing step is dropped.
template <class F> struct Finally
{
    F f;
    int pending = std::uncaught_exceptions();
    ~Finally() noexcept(false)
    {
        if (std::uncaught_exceptions() == pending) {
            f();
            return;
        }
        try {
            f();
        } catch (...) {
        }
    }
};
template <class F> Finally(F) -> Finally<F>;

} // namespace orv::core
