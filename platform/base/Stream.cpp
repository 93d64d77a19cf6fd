#include "platform/base/Stream.h"

#include "platform/base/Exception.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace orv::platform::base {

int64_t TStream::Size()
{
    int64_t pos = Seek(0, SeekOrigin::Current);
    int64_t size = Seek(0, SeekOrigin::End);
    Seek(pos, SeekOrigin::Begin);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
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
    if (m_position + count > Size())
        m_data.resize(static_cast<size_t>(m_position + count));
    std::memcpy(m_data.data() + m_position, buffer, static_cast<size_t>(count));
    m_position += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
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

void WriteStringToFile(const std::string& fileName, std::string_view data)
{
    TFileStream f(fileName, FileMode::Create);
    f.WriteString(data);
}

bool FileExists(const std::string& fileName)
{
    struct stat st{};
    return ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace orv::platform::base
