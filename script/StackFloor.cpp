#include "script/StackFloor.h"

#include "script/ScriptStack.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace orv::script {

namespace {

constexpr std::size_t MiB = 1024 * 1024;
// When the thread's stack cannot be read, what every thread has at least.
constexpr std::size_t FallbackRoom = 1536 * 1024;
// An unlimited stack reports no useful end: runs nest within this much.
constexpr std::size_t MostRoom = 256 * MiB;

struct TFloors
{
    const char* floor;
    const char* stop;
};

// Room to raise the error, unwind and label it, whatever one level of
// nesting between two checks takes in this build, including a native call
// made there (a message box, a statement through the database engine), and
// for the debugger's stop at the error.
std::size_t Reserve(std::size_t size)
{
    return std::min(size / 4, std::size_t(2 * MiB));
}

TFloors MeasureFloors()
{
    // Where this thread's stack stands now, as a number: the floor is
    // reckoned from it, not kept as a pointer to this frame.
    const auto top = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    void* low = nullptr;
    std::size_t size = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        if (pthread_attr_getstack(&attr, &low, &size) != 0)
            low = nullptr;
        pthread_attr_destroy(&attr);
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(low);
    if (!low || begin >= top) {
        const auto floor = reinterpret_cast<const char*>(top - FallbackRoom);
        return {floor, floor};
    }
    const std::size_t reserve = Reserve(size);
    const std::size_t room = top - begin;
    if (room <= reserve) {
        const auto floor = reinterpret_cast<const char*>(top);
        return {floor, floor};
    }
    const std::size_t used = std::min(room - reserve, MostRoom);
    return {reinterpret_cast<const char*>(top - used), reinterpret_cast<const char*>(top - used - reserve / 2)};
}

TFloors Floors()
{
    const char* low = nullptr;
    std::size_t size = 0;
    if (CurrentScriptStack(low, size)) {
        const std::size_t reserve = Reserve(size);
        return {low + reserve, low + reserve / 2};
    }
    // the thread's own stack, where no script stack could be had
    thread_local const TFloors floors = MeasureFloors();
    return floors;
}

} // namespace

const char* StackFloor()
{
    return Floors().floor;
}

const char* StopStackFloor()
{
    return Floors().stop;
}

} // namespace orv::script
