/*
 * Converts between the program's single-byte names, which may use '\', and UTF-8 native names. It
 * splits names into folder, file name and extension, and finds the standard folders. Every
 * splitting helper relies on NamePos, which ends the folder part at the last '\', '/' or ':'. The
 * folder lookups fall back in turn from environment variables to known locations to the current
 * folder. Functions that touch the file system pass the name through NativePath first.
 */
#include "platform/os/Paths.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <cerrno>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv::platform::base;

namespace orv::platform::os {

std::string NativePath(std::string_view path)
{
    std::string s(path);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return ToUtf8(s);
}

std::string FromNativePath(std::string_view nativePath)
{
    return FromUtf8(nativePath);
}

std::string ProgramPath(std::string_view nativePath)
{
    // FromUtf8Exact gives no value when the name cannot be held exactly. The error then shows the
    // name as FromUtf8 renders it.
    if (std::optional<std::string> name = FromUtf8Exact(nativePath))
        return *name;
    throw Exception("The name \"" + FromUtf8(nativePath) +
                    "\" holds characters the code page of the program cannot hold: choose another name.");
}

std::string DatabaseFileName(std::string_view path)
{
    // "host:path" reaches a server, whose file name stays as written; a
    // Windows drive ("c:\...") is a local name too.
    const size_t colon = path.find(':');
    // colon > 1 keeps one-letter drives local. "c:\db.fdb" (colon 1) is local; "srv:/data/db.fdb"
    // (colon 3, no separator before it) is remote; "./a:b" is local because a separator comes
    // before the colon.
    const bool remote = colon != std::string_view::npos && colon > 1 &&
                        path.substr(0, colon).find_first_of("/\\") == std::string_view::npos;
    return remote ? ToUtf8(path) : NativePath(path);
}

bool IsPathDelimiter(char c)
{
    return c == '\\' || c == '/';
}

// Counts back to just after the last separator or ':'. "c:\dir\a.txt" gives 7, "c:a.txt" gives 2
// and "a.txt" gives 0.
static size_t NamePos(std::string_view fileName)
{
    size_t i = fileName.size();
    while (i > 0 && !IsPathDelimiter(fileName[i - 1]) && fileName[i - 1] != ':')
        --i;
    return i;
}

std::string ExtractFilePath(std::string_view fileName)
{
    return std::string(fileName.substr(0, NamePos(fileName)));
}

std::string ExtractFileName(std::string_view fileName)
{
    return std::string(fileName.substr(NamePos(fileName)));
}

std::string ExtractFileExt(std::string_view fileName)
{
    size_t start = NamePos(fileName);
    size_t dot = fileName.rfind('.');
    // A dot before the name belongs to a folder. "dir.v2\readme" has its dot at 3, before start 7,
    // so it has no extension.
    if (dot == std::string_view::npos || dot < start)
        return {};
    return std::string(fileName.substr(dot));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view ext)
{
    size_t start = NamePos(fileName);
    size_t dot = fileName.rfind('.');
    // "a\b.txt" with ".bak" gives "a\b.bak". A name without an extension has ext appended, and an
    // empty ext strips the extension.
    std::string base(dot == std::string_view::npos || dot < start ? fileName : fileName.substr(0, dot));
    return base + std::string(ext);
}

std::string IncludeTrailingBackslash(std::string_view path)
{
    std::string s(path);
    // An empty path becomes "\" alone.
    if (s.empty() || !IsPathDelimiter(s.back()))
        s += '\\';
    return s;
}

bool IsAbsolutePath(std::string_view path)
{
    if (!path.empty() && IsPathDelimiter(path[0]))
        return true;
    // The drive form needs a separator at index 2, so "c:\x" is absolute and "c:x" is not.
    return path.size() >= 3 && path[1] == ':' && IsPathDelimiter(path[2]);
}

bool StaysInFolder(std::string_view name)
{
    // Rejecting any ':' also covers drive-relative "c:x" and "host:path" names.
    if (name.empty() || IsAbsolutePath(name) || name.find(':') != std::string_view::npos)
        return false;
    size_t start = 0;
    // "<=" lets the last piece be checked. Each piece between separators is compared whole, so
    // "a..b" passes while "a/../b" and "a\.." fail.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string ProgramFolder()
{
    char buf[4096];
    // readlink does not add a terminator, so the string is built from the byte count n. An empty
    // or failed read falls back to the current folder.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0)
        return CurrentFolder();
    std::string exe(buf, static_cast<size_t>(n));
    return FromNativePath(exe.substr(0, exe.rfind('/') + 1));
}

std::string CurrentFolder()
{
    char buf[4096];
    // getcwd fails when the path does not fit the buffer, among other cases.
    if (!getcwd(buf, sizeof(buf)))
        return "./";
    std::string s = FromNativePath(buf);
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

std::string UserConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is returned as given, without a trailing '/'. Without HOME the result is
    // "./.config".
    if (xdg && *xdg)
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config";
}

std::string DataFolder()
{
    auto withSeparator = [](std::string folder) {
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        return folder;
    };
    if (const char* named = std::getenv("ORV_DATA_DIR"); named && *named) {
        const std::string folder = FromNativePath(named);
        // CurrentFolder already ends in '/', so a relative name joins without an extra separator.
        return withSeparator(IsAbsolutePath(folder) ? folder : CurrentFolder() + folder);
    }
    // Where the run command puts the data folder when none is named.
    if (const char* home = std::getenv("HOME"); home && *home) {
        const std::string folder = std::string(home) + "/.local/share/orvenda";
        struct stat st;
        // Only an existing directory counts. A missing name, or a file of that name, leads to the
        // current folder.
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return withSeparator(FromNativePath(folder));
    }
    return CurrentFolder();
}

bool PathExists(std::string_view path)
{
    struct stat st;
    // Any kind of entry counts, folders included. stat follows links, so a dangling link counts as
    // missing.
    return stat(NativePath(path).c_str(), &st) == 0;
}

std::string FindFileAnyCase(std::string_view path)
{
    // The exact name is checked first, so the folder is scanned only when it is missing.
    if (PathExists(path))
        return std::string(path);
    const std::string folder = ExtractFilePath(path);
    const std::string name = ExtractFileName(path);
    std::error_code error;
    std::string found;
    // An unreadable folder finds nothing, as a missing one does.
    for (std::filesystem::directory_iterator it(folder.empty() ? std::string(".") : NativePath(folder), error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string candidate = FromNativePath(it->path().filename().string());
        // Among case variants the byte-wise smallest wins: with "Data.ini" and "DATA.INI" present,
        // "DATA.INI" is chosen, since 'A' (65) sorts before 'a' (97).
        if (SameText(candidate, name) && (found.empty() || candidate < found))
            found = candidate;
    }
    return found.empty() ? std::string(path) : folder + found;
}

std::string WhyNotOwnerOnly(std::string_view path)
{
    struct stat st;
    if (stat(NativePath(path).c_str(), &st) != 0)
        return "its permissions cannot be read";
    // Only the group and other read bits give a reason; write or execute bits alone leave the
    // result empty.
    if (st.st_mode & (S_IRGRP | S_IROTH))
        return "it can be read by other users";
    return std::string();
}

void ForceDirectories(const std::string& nativePath)
{
    if (nativePath.empty())
        return;
    std::string part;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 keeps a leading '/' in the first part. "/a/b" creates "/a", then
        // "/a/b"; "a/b" creates "a", then "a/b".
        pos = nativePath.find('/', pos + 1);
        part = nativePath.substr(0, pos);
        if (part.empty())
            continue;
        // EEXIST is accepted so existing parents pass. Mode 0700 is further reduced by the umask.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw Exception("Cannot create folder \"" + FromNativePath(part) + "\". " + std::strerror(errno));
    }
}

} // namespace orv::platform::os
