#include "script/ScriptStack.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <exception>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define ORV_FIBER_ANNOTATIONS 1
#endif

namespace orv::script {

namespace detail {
constinit thread_local bool onScriptStack = false;
} // namespace detail

namespace {

constexpr std::size_t MiB = 1024 * 1024;
// Reserved address space, not memory: pages are taken as the nesting first
// reaches them. The bound of nested runs on the heaviest path takes a
// fraction of it, the sanitizers' larger frames included.
constexpr std::size_t ScriptStackSize = 256 * MiB;

struct TScriptStack
{
    char* map = nullptr;      // the mapping, its lowest page a guard
    std::size_t mapSize = 0;
    bool failed = false;      // no mapping to be had: runs stay where they are
    bool active = false;      // the thread runs on it now
    ucontext_t caller{};
    ucontext_t fiber{};
    void (*work)(void*) = nullptr;
    void* arg = nullptr;
    std::exception_ptr error;
#if ORV_FIBER_ANNOTATIONS
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
#endif

    ~TScriptStack()
    {
        if (map)
            munmap(map, mapSize);
    }

    bool Reserve()
    {
        if (map || failed)
            return map != nullptr;
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        void* p = mmap(nullptr, ScriptStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (p == MAP_FAILED) {
            failed = true;
            return false;
        }
        map = static_cast<char*>(p);
        mapSize = ScriptStackSize;
        // an overflow past every guard faults instead of writing below
        mprotect(map, page, PROT_NONE);
        return true;
    }

    char* Low() const { return map + std::size_t(sysconf(_SC_PAGESIZE)); }
    std::size_t Usable() const { return mapSize - std::size_t(sysconf(_SC_PAGESIZE)); }
};

thread_local TScriptStack scriptStack;

// The script stack's first frame: runs the work, keeps what it threw, and
// goes back to the caller; it never returns (its context is made anew for
// each switch).
void Entry()
{
    TScriptStack& st = scriptStack;
#if ORV_FIBER_ANNOTATIONS
    __sanitizer_finish_switch_fiber(nullptr, &st.callerBottom, &st.callerSize);
#endif
    try {
        st.work(st.arg);
    } catch (...) {
        st.error = std::current_exception();
    }
#if ORV_FIBER_ANNOTATIONS
    // the script stack's frames are over: nothing of them is kept
    __sanitizer_start_switch_fiber(nullptr, st.callerBottom, st.callerSize);
#endif
    swapcontext(&st.fiber, &st.caller);
}

} // namespace

void detail::SwitchToScriptStack(void (*work)(void*), void* arg)
{
    TScriptStack& st = scriptStack;
    struct TOnStack
    {
        TOnStack() { onScriptStack = true; }
        ~TOnStack() { onScriptStack = false; }
    } on;
    if (!st.Reserve() || getcontext(&st.fiber) != 0) {
        work(arg);
        return;
    }
    st.fiber.uc_stack.ss_sp = st.Low();
    st.fiber.uc_stack.ss_size = st.Usable();
    st.fiber.uc_link = nullptr;
    makecontext(&st.fiber, Entry, 0);
    st.work = work;
    st.arg = arg;
    st.error = nullptr;
    st.active = true;
#if ORV_FIBER_ANNOTATIONS
    void* fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, st.Low(), st.Usable());
#endif
    swapcontext(&st.caller, &st.fiber);
#if ORV_FIBER_ANNOTATIONS
    __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
    st.active = false;
    if (st.error) {
        std::exception_ptr error = std::move(st.error);
        st.error = nullptr;
        std::rethrow_exception(error);
    }
}

bool CurrentScriptStack(const char*& low, std::size_t& size)
{
    const TScriptStack& st = scriptStack;
    if (!st.active)
        return false;
    low = st.Low();
    size = st.Usable();
    return true;
}

} // namespace orv::script
