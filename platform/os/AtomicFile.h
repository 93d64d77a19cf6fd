#pragma once

#include <string>
#include <string_view>

// Files that must never be seen half-written: the registry, ini files and XML
// documents. Paths are native (see Paths.h).

namespace orv::platform::os {

// Replaces the file's content with data in one step: base::WriteStringToFile,
// the one writer of every file the program saves (see there). On any failure
// the old file stays as it was, the temporary file is removed, and the error
// is raised.
void WriteFileAtomically(const std::string& fileName, std::string_view data);

// An exclusive lock between processes for a read-modify-write of fileName,
// held on a lock file beside it ("<fileName>.lock") until destruction; or,
// with Folder, on the folder name itself, which leaves no file behind (for
// creating a file there that others may create at once).
class TFileLock
{
public:
    enum TTarget { LockFile, Folder };
    explicit TFileLock(const std::string& name, TTarget target = LockFile);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace orv::platform::os
