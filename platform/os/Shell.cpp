#include "platform/os/Shell.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/os/Paths.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace orv::platform::base;

namespace orv::platform::os {

namespace {

ShellOpenHandler g_handler;

bool IsUrl(std::string_view target)
{
    size_t colon = target.find(':');
    // "c:\x" is a file, "mailto:x" and "http://x" are links.
    return colon != std::string_view::npos && colon > 1;
}

bool SpawnOpener(const std::string& target)
{
    std::string arg = IsUrl(target) ? base::ToUtf8(target) : NativePath(target);
    const char* argv[] = {"xdg-open", arg.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    // xdg-open returns once the viewer is started; reap it so no zombie stays.
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool ShellOpen(std::string_view target)
{
    std::string t(target);
    if (t.empty())
        return false;
    if (g_handler)
        return g_handler(t);
    return SpawnOpener(t);
}

void SetShellOpenHandler(ShellOpenHandler handler)
{
    g_handler = std::move(handler);
}

} // namespace orv::platform::os
