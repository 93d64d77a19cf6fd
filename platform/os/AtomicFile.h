#pragma once

#include <string>
#include <string_view>

// Files that must never be seen half-written: the registry, ini files and XML
// documents. Paths are native (see Paths.h).

namespace orv::platform::os {

// Replaces the file's content with data in one step. The data goes to a new,
// uniquely named file opened exclusively in the same folder (so a symbolic
// link planted under that name is never followed), every write and the close
// are checked, the data is flushed to disk, and only then is the new file
// renamed over the old one, keeping the old file's permissions. On any
// failure the old file stays as it was, the temporary file is removed, and
// the error is raised.
void WriteFileAtomically(const std::string& fileName, std::string_view data);

// An exclusive lock between processes for a read-modify-write of fileName,
// held on a lock file beside it ("<fileName>.lock") until destruction.
class TFileLock
{
public:
    explicit TFileLock(const std::string& fileName);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace orv::platform::os
