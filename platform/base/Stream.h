#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace orv::platform::base {

enum class SeekOrigin { Begin, Current, End };

// A byte stream. Read returns how many bytes it read (less at the end);
// ReadBuffer/WriteBuffer throw when the whole count cannot be moved.
class TStream
{
public:
    virtual ~TStream() = default;

    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Streams that cannot seek throw.
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;

    virtual int64_t Position() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(int64_t position) { Seek(position, SeekOrigin::Begin); }
    virtual int64_t Size();

    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    void WriteString(std::string_view s) { WriteBuffer(s.data(), static_cast<int64_t>(s.size())); }
    // Reads up to the end of the stream.
    std::string ReadAll();
    // Copies count bytes (all that remain when count is 0) from source.
    int64_t CopyFrom(TStream& source, int64_t count = 0);
};

class TMemoryStream : public TStream
{
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string data) : m_data(std::move(data)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(m_data.size()); }

    const std::string& Data() const { return m_data; }
    void SetSize(int64_t size);
    void Clear();
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

private:
    std::string m_data;
    int64_t m_position = 0;
};

enum class FileMode { OpenRead, OpenReadWrite, Create };

class TFileStream : public TStream
{
public:
    // Throws Exception with the file name when the file cannot be opened.
    TFileStream(const std::string& fileName, FileMode mode);

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;

private:
    std::fstream m_file;
    std::string m_fileName;
};

std::string ReadFileToString(const std::string& fileName);
// Replaces the file's content with data in one step, so a failed save (a
// full or read-only disk) keeps the old file whole: the data goes to a new,
// uniquely named file opened exclusively in the same folder (a symbolic link
// planted under that name is never followed), every write and the close are
// checked, the data is flushed to disk, and only then is the new file renamed
// over the old one, keeping the old file's permissions. On any failure the
// temporary file is removed and the error raised. Every file the program
// saves goes through here (platform/os names it WriteFileAtomically).
void WriteStringToFile(const std::string& fileName, std::string_view data);
bool FileExists(const std::string& fileName);

} // namespace orv::platform::base
