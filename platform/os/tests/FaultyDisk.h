#pragma once

// Disks that fail, for tests of what a failed save leaves behind.

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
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

// Fills the file system that holds filler (a new file) to the last block.
inline void FillFileSystem(const std::string& filler)
{
    FILE* f = std::fopen(filler.c_str(), "wb");
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    std::fclose(f);
}

// Runs save(file) over an old file with each disk fault on while it saves: a
// file size limit below what it writes, and a full and a read-only file
// system where a tmpfs can be mounted in folder. Each save must raise, keep
// the old file whole and leave no other file behind. name: the file's, in
// folder (its extension may choose the format).
inline void ExpectFailedSavesKeepTheOldFile(const std::string& folder,
                                            const std::function<void(const std::string& file)>& save,
                                            const std::string& name = "saved")
{
    namespace fs = std::filesystem;
    auto attempt = [&](const std::string& where, const char* fault, const std::function<void()>& on,
                       const std::function<void()>& off) {
        SCOPED_TRACE(fault);
        const std::string file = where + "/" + name;
        base::WriteStringToFile(file, "old");
        const auto files = std::distance(fs::directory_iterator(where), fs::directory_iterator());
        on();
        bool failed = false;
        try {
            save(file);
        } catch (const base::Exception&) {
            failed = true;
        }
        off();
        EXPECT_TRUE(failed) << "a failed save reported success";
        EXPECT_EQ("old", base::ReadFileToString(file));
        EXPECT_EQ(files, std::distance(fs::directory_iterator(where), fs::directory_iterator()));
    };
    std::unique_ptr<TFileSizeLimit> limit;
    attempt(
        folder, "file size limit", [&] { limit = std::make_unique<TFileSizeLimit>(16); }, [&] { limit.reset(); });

    const std::string small = folder + "/small";
    fs::create_directory(small);
    TSmallFileSystem disk(small, "512k");
    if (!disk.Mounted())
        return; // no tmpfs can be mounted here: the size limit stands in
    const std::string filler = small + "/filler";
    attempt(
        small, "full file system", [&] { FillFileSystem(filler); }, [&] { std::remove(filler.c_str()); });
    attempt(
        small, "read-only file system", [&] { ASSERT_TRUE(disk.MakeReadOnly()); },
        [&] { ASSERT_TRUE(disk.MakeWritable()); });
}

} // namespace orv::platform::os::test
