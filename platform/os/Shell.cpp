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

void ShowHelpContents(std::string_view helpFile)
{
    if (helpFile.empty())
        throw Exception("No help file is set");
    if (!PathExists(helpFile))
        throw Exception("Cannot open the help file \"" + std::string(helpFile) + "\"");
    if (!ShellOpen(helpFile))
        throw Exception("Cannot show the help file \"" + std::string(helpFile) + "\"");
}

void ShowHelpContext(std::string_view helpFile, int context)
{
    if (helpFile.empty())
        throw Exception("No help file is set");
    if (!PathExists(helpFile))
        throw Exception("Cannot open the help file \"" + std::string(helpFile) + "\"");
    // A link, so that the page opens at the topic.
    std::string path = IsAbsolutePath(helpFile) ? std::string(helpFile) : CurrentFolder() + std::string(helpFile);
    std::string url = "file://";
    for (char c : path) {
        if (c == '\\')
            url += '/';
        else if (c == ' ' || c == '#' || c == '%' || c == '?')
            url += c == ' ' ? "%20" : c == '#' ? "%23" : c == '%' ? "%25" : "%3F";
        else
            url += c;
    }
    url += "#topic" + std::to_string(context);
    if (!ShellOpen(url))
        throw Exception("Cannot show the help file \"" + std::string(helpFile) + "\"");
}

void ShowHelpKeyword(std::string_view helpFile, std::string_view keyword)
{
    ShowHelpContents(helpFile);
}

} // namespace orv::platform::os
