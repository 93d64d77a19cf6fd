#pragma once

#include <string>
#include <string_view>

// File names inside the program are single-byte texts that may use '\' as the
// folder separator (stored settings and scripts do). These helpers accept
// both separators and turn such a name into one the file system takes.

namespace orv::platform::os {

// '\' becomes '/', and the text is converted to UTF-8 for the file system.
std::string NativePath(std::string_view path);
// The reverse for names read from the file system: UTF-8 to single-byte.
std::string FromNativePath(std::string_view nativePath);
// The same for a name the program goes on to use (a folder, a database, a
// file to open): one the code page cannot hold is refused with an error that
// names it, rather than turned into a name of question marks.
std::string ProgramPath(std::string_view nativePath);
// A database name of the program ("host:path" for a server) as the server
// takes it (TIBDatabase::DatabaseName): UTF-8, and '\' a '/' in a local one.
std::string DatabaseFileName(std::string_view path);

bool IsPathDelimiter(char c);
// Folder part including the trailing separator; empty when there is none.
std::string ExtractFilePath(std::string_view fileName);
std::string ExtractFileName(std::string_view fileName);
// Extension including the point; empty when there is none.
std::string ExtractFileExt(std::string_view fileName);
std::string ChangeFileExt(std::string_view fileName, std::string_view ext);
// Appends '\' unless the path already ends with a separator.
std::string IncludeTrailingBackslash(std::string_view path);
// True for names with a folder part that starts at the root ("/x", "\x", "c:\x").
bool IsAbsolutePath(std::string_view path);
// A name given relative to a folder (in a file the program reads) that stays
// inside it: not empty, no root, no drive, no ".." step between separators of
// either kind.
bool StaysInFolder(std::string_view name);

// Folder of the running program, with a trailing separator (single-byte).
std::string ProgramFolder();
// Current working folder, with a trailing separator (single-byte).
std::string CurrentFolder();
// The user's configuration folder (XDG_CONFIG_HOME or ~/.config), native.
std::string UserConfigFolder();
// The folder of the programs' data files ("DataBase", "help", the ini
// presets), as the run command lays it out: the one ORV_DATA_DIR names (a
// relative name counts from the current folder), else ~/.local/share/orvenda
// when it exists, else the current folder. With a trailing separator
// (single-byte).
std::string DataFolder();

// FileExists for names in the program's convention.
bool PathExists(std::string_view path);
// The name of the existing file that path names when the case of its file
// name is not minded, as a file made on Windows expects: path itself when it
// exists, else the match in its folder (the first by name when several),
// else path unchanged. The folder part is taken as given.
std::string FindFileAnyCase(std::string_view path);
// Why a file is not private to its owner ("it can be read by other users"),
// or empty when only its owner may read it. For files that hold a secret.
std::string WhyNotOwnerOnly(std::string_view path);
// Creates the folder and its parents (native path); throws on failure.
void ForceDirectories(const std::string& nativePath);

} // namespace orv::platform::os
