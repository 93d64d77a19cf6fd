/*
 * Gives whole-file replacement by handing off to base::WriteStringToFile, and an exclusive lock
 * between processes via flock on a descriptor held open from construction until destruction.
 */
#include "platform/os/AtomicFile.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using orv::platform::base::Exception;

namespace orv::platform::os {

void WriteFileAtomically(const std::string& fileName, std::string_view data)
{
    base::WriteStringToFile(fileName, data);
}

TFileLock::TFileLock(const std::string& fileName, TTarget target)
{
    if (target == Folder) {
        m_fd = open(fileName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        const std::string lockName = fileName + ".lock";
        m_fd = open(lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (m_fd < 0)
        throw Exception("Cannot lock the file \"" + fileName + "\". " + std::strerror(errno));
    while (flock(m_fd, LOCK_EX) != 0) {
        // A signal interrupting the blocking wait is no failure, so the wait restarts.
        if (errno == EINTR)
            continue;
        // errno is kept before close, which may change it; close is needed here because a throwing
        // constructor runs no destructor.
        const int error = errno;
        close(m_fd);
        throw Exception("Cannot lock the file \"" + fileName + "\". " + std::strerror(error));
    }
}

TFileLock::~TFileLock()
{
    // Closing releases the lock.
    close(m_fd);
}

} // namespace orv::platform::os
