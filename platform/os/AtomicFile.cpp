#include "platform/os/AtomicFile.h"

#include "platform/base/Exception.h"
#include "platform/base/Guid.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using orv::platform::base::Exception;

namespace orv::platform::os {

namespace {

[[noreturn]] void Fail(const std::string& fileName, int error)
{
    throw Exception("Cannot write the file \"" + fileName + "\". " + std::strerror(error));
}

std::string FolderOf(const std::string& fileName)
{
    const auto slash = fileName.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

// Removes the temporary file unless it was renamed into place.
class TTempFile
{
public:
    TTempFile(std::string name, int fd) : m_name(std::move(name)), m_fd(fd) {}
    ~TTempFile()
    {
        if (m_fd >= 0)
            close(m_fd);
        if (!m_name.empty())
            unlink(m_name.c_str());
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    int Fd() const { return m_fd; }
    const std::string& Name() const { return m_name; }
    // The close is where delayed write errors (a full disk) show.
    int Close()
    {
        const int rc = close(m_fd);
        m_fd = -1;
        return rc;
    }
    void Keep() { m_name.clear(); }

private:
    std::string m_name;
    int m_fd;
};

} // namespace

void WriteFileAtomically(const std::string& fileName, std::string_view data)
{
    const std::string folder = FolderOf(fileName);
    const std::string base = fileName.substr(fileName.rfind('/') + 1);
    int fd = -1;
    std::string tmpName;
    for (int attempt = 0; fd < 0; ++attempt) {
        // Unique per writer; O_EXCL refuses an existing name and a link.
        std::string guid = base::NewGuidString();
        tmpName = folder + "/." + base + "." + guid.substr(1, 8) + guid.substr(10, 4) + ".tmp";
        fd = open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            Fail(fileName, errno);
    }
    TTempFile tmp(tmpName, fd);

    struct stat old;
    if (stat(fileName.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (fchmod(fd, old.st_mode & 07777) != 0)
            Fail(fileName, errno);
    }
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(fileName, errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (fsync(fd) != 0)
        Fail(fileName, errno);
    if (tmp.Close() != 0)
        Fail(fileName, errno);
    if (std::rename(tmp.Name().c_str(), fileName.c_str()) != 0)
        Fail(fileName, errno);
    tmp.Keep();
    // The rename itself reaches the disk with the folder.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

TFileLock::TFileLock(const std::string& fileName)
{
    const std::string lockName = fileName + ".lock";
    m_fd = open(lockName.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throw Exception("Cannot lock the file \"" + fileName + "\". " + std::strerror(errno));
    while (flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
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
