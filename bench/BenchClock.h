// The benchmarks' clock: the calling thread's processor time. On a machine
// shared with other work the wall clock also counts the time others held
// the core.
#pragma once

#include <ctime>

namespace orv::bench {

// Seconds of processor time the calling thread has used.
inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

} // namespace orv::bench
