/*
 * Byte streams over memory and files behind one TStream interface, plus whole-file helpers.
 * TStream builds Size, exact reads and writes, ReadAll and CopyFrom on the Read, Write and Seek
 * that TMemoryStream and TFileStream implement; the exact forms throw Exception on a short
 * transfer. WriteStringToFile writes a temporary file beside the target, syncs it and renames it
 * over the target.
 */
#include "platform/base/Stream.h"

#include "platform/base/Exception.h"
#include "platform/base/Guid.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::platform::base {

int64_t TStream::Size()
{
    // Measures by seeking to the end and back, so the position is unchanged afterwards.
    int64_t pos = Seek(0, SeekOrigin::Current);
    int64_t size = Seek(0, SeekOrigin::End);
    Seek(pos, SeekOrigin::Begin);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    // A count of 0 never calls Read; any result shorter than asked, including the end of the
    // stream, throws.
    if (count != 0 && Read(buffer, count) != count)
        throw Exception("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw Exception("Stream write error");
}

std::string TStream::ReadAll()
{
    std::string r;
    char buf[65536];
    for (;;) {
        // Reads from the current position in 64 KiB pieces until Read returns 0 or less.
        int64_t n = Read(buf, sizeof buf);
        if (n <= 0)
            break;
        r.append(buf, static_cast<size_t>(n));
    }
    return r;
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    char buf[65536];
    int64_t total = 0;
    for (;;) {
        int64_t want = sizeof buf;
        // A count of 0 or below copies everything up to the source's end; a positive count must be
        // met exactly, or it throws.
        if (count > 0)
            want = std::min<int64_t>(want, count - total);
        if (want <= 0)
            break;
        int64_t n = source.Read(buf, want);
        if (n <= 0) {
            if (count > 0)
                throw Exception("Stream read error");
            break;
        }
        WriteBuffer(buf, n);
        total += n;
    }
    return total;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    // Reading at or past the end gives 0; the position may lie past the end after a Seek.
    if (count <= 0 || m_position >= Size())
        return 0;
    int64_t n = std::min<int64_t>(count, Size() - m_position);
    std::memcpy(buffer, m_data.data() + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    // Writing past the end grows the data, and bytes skipped over by an earlier Seek are zero from
    // the resize.
    if (m_position + count > Size())
        m_data.resize(static_cast<size_t>(m_position + count));
    std::memcpy(m_data.data() + m_position, buffer, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    // Seeking past the end is allowed and changes nothing until a write; only a negative position
    // throws.
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? m_position : Size();
    int64_t p = base + offset;
    if (p < 0)
        throw Exception("Stream seek error");
    m_position = p;
    return m_position;
}

void TMemoryStream::SetSize(int64_t size)
{
    m_data.resize(static_cast<size_t>(size));
    // Shrinking pulls the position back to the new end.
    m_position = std::min(m_position, size);
}

void TMemoryStream::Clear()
{
    m_data.clear();
    m_position = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName)
{
    m_data = ReadFileToString(fileName);
    m_position = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const
{
    WriteStringToFile(fileName, m_data);
}

TFileStream::TFileStream(const std::string& fileName, FileMode mode) : m_fileName(fileName)
{
    // Create combines trunc with in and out, which creates a missing file and empties an existing
    // one; OpenReadWrite needs the file to exist.
    std::ios::openmode m = std::ios::binary;
    switch (mode) {
    case FileMode::OpenRead: m |= std::ios::in; break;
    case FileMode::OpenReadWrite: m |= std::ios::in | std::ios::out; break;
    case FileMode::Create: m |= std::ios::in | std::ios::out | std::ios::trunc; break;
    }
    m_file.open(fileName, m);
    if (!m_file.is_open()) {
        if (mode == FileMode::Create)
            throw Exception("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
        throw Exception("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    }
}

int64_t TFileStream::Read(void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    m_file.read(static_cast<char*>(buffer), count);
    int64_t n = m_file.gcount();
    // A short read sets eof and fail; clearing them lets later seeks, reads and writes work, and
    // the count from gcount is still returned.
    if (m_file.eof())
        m_file.clear();
    return n;
}

int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    m_file.write(static_cast<const char*>(buffer), count);
    if (!m_file)
        throw Exception("Stream write error on \"" + m_fileName + "\"");
    return count;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin)
{
    std::ios::seekdir dir = origin == SeekOrigin::Begin ? std::ios::beg
                          : origin == SeekOrigin::Current ? std::ios::cur
                                                          : std::ios::end;
    // Clears any leftover failure first, then moves the read position and puts the write position
    // at the same place, so reads and writes after a Seek share one position.
    m_file.clear();
    m_file.seekg(offset, dir);
    m_file.seekp(m_file.tellg());
    if (!m_file)
        throw Exception("Stream seek error");
    return static_cast<int64_t>(m_file.tellg());
}

std::string ReadFileToString(const std::string& fileName)
{
    TFileStream f(fileName, FileMode::OpenRead);
    return f.ReadAll();
}

namespace {

[[noreturn]] void Fail(const std::string& fileName, int error)
{
    throw Exception("Cannot write the file \"" + fileName + "\". " + std::strerror(error));
}

std::string FolderOf(const std::string& fileName)
{
    // Examples: "a.txt" gives ".", "/a.txt" gives "/", and "x/y/a.txt" gives "x/y".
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
    // Runs on every failure path of WriteStringToFile through Fail's exception: it closes the
    // descriptor if still open and deletes the temporary file.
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

void WriteStringToFile(const std::string& fileName, std::string_view data)
{
    const std::string folder = FolderOf(fileName);
    // With no '/', the rfind result npos plus one wraps to 0, so base is the whole name.
    const std::string base = fileName.substr(fileName.rfind('/') + 1);
    // A device or pipe would be replaced by a file, not written to.
    struct stat target;
    if (lstat(fileName.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode))
        throw Exception("Cannot write the file \"" + fileName + "\". It is not a regular file");
    int fd = -1;
    std::string tmpName;
    for (int attempt = 0; fd < 0; ++attempt) {
        // Unique per writer; O_EXCL refuses an existing name and a link.
        std::string guid = NewGuidString();
        // A hidden name beside the target, in the same folder, so the rename stays within one file
        // system: "x/a.txt" gives a name like "x/.a.txt.1A2B3C4D5E6F.tmp", with 12 hex digits from
        // a new GUID.
        tmpName = folder + "/." + base + "." + guid.substr(1, 8) + guid.substr(10, 4) + ".tmp";
        fd = open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name clash is retried, for up to 102 tries in all; any other error throws at
        // once.
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            Fail(fileName, errno);
    }
    TTempFile tmp(tmpName, fd);

    struct stat old;
    // An existing regular target passes its permission bits to the new file; a new target keeps
    // 0666 less the umask from open.
    if (stat(fileName.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (fchmod(fd, old.st_mode & 07777) != 0)
            Fail(fileName, errno);
    }
    const char* p = data.data();
    size_t left = data.size();
    // write may take fewer bytes than asked, so the loop carries on from where it stopped and
    // repeats a write cut short by a signal.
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
    // The data is forced to disk before the rename, so the target name is never switched to a file
    // whose content has not been written.
    if (fsync(fd) != 0)
        Fail(fileName, errno);
    if (tmp.Close() != 0)
        Fail(fileName, errno);
    if (std::rename(tmp.Name().c_str(), fileName.c_str()) != 0)
        Fail(fileName, errno);
    // From here the temporary name is the target, so the destructor must not unlink it.
    tmp.Keep();
    // The rename itself reaches the disk with the folder.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure to open or sync the folder is ignored, since the file is already in place.
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

bool FileExists(const std::string& fileName)
{
    struct stat st{};
    // stat follows links, so a link to a regular file counts, while a folder or device gives
    // false.
    return ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace orv::platform::base
