#include "script/StackFloor.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>

namespace orv::script {

namespace {

constexpr std::size_t MiB = 1024 * 1024;
// When the thread's stack cannot be read, what every thread has at least.
constexpr std::size_t FallbackRoom = 1536 * 1024;
// An unlimited stack reports no useful end: runs nest within this much.
constexpr std::size_t MostRoom = 256 * MiB;

const char* MeasureFloor()
{
    char here = 0;
    const char* top = &here;
    void* low = nullptr;
    std::size_t size = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        if (pthread_attr_getstack(&attr, &low, &size) != 0)
            low = nullptr;
        pthread_attr_destroy(&attr);
    }
    const auto* begin = static_cast<const char*>(low);
    if (!begin || begin >= top)
        return top - FallbackRoom;
    // Room to raise the error, unwind and label it, whatever one level of
    // nesting between two checks takes in this build.
    const std::size_t reserve = std::min(size / 4, std::size_t(1 * MiB));
    const std::size_t room = static_cast<std::size_t>(top - begin);
    if (room <= reserve)
        return top;
    return top - std::min(room - reserve, MostRoom);
}

} // namespace

const char* StackFloor()
{
    thread_local const char* floor = MeasureFloor();
    return floor;
}

} // namespace orv::script
