#pragma once

// Disks that fail, for tests of what a failed save leaves behind.

#include <csignal>
#include <string>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orv::platform::os::test {

// A file size limit for this process: writes past it fail with EFBIG, as
// they do on a full disk, and the limit's signal is ignored meanwhile. Needs
// no privileges, so it runs everywhere.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// A small tmpfs mounted on an existing empty folder, where the process may
// mount one (root in a container); tests skip what needs it otherwise.
class TSmallFileSystem
{
public:
    TSmallFileSystem(std::string folder, const std::string& size) : m_folder(std::move(folder))
    {
        m_mounted = mount("tmpfs", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + size).c_str()) == 0;
    }
    ~TSmallFileSystem()
    {
        if (m_mounted)
            umount2(m_folder.c_str(), MNT_DETACH);
    }
    TSmallFileSystem(const TSmallFileSystem&) = delete;
    TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    // Read-only from now on: even root can write nothing there.
    bool MakeReadOnly()
    {
        return m_mounted && mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    bool MakeWritable()
    {
        return m_mounted && mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT, nullptr) == 0;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

} // namespace orv::platform::os::test
