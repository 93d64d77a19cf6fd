#pragma once

#include "platform/base/Stream.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv::platform::base {

// zlib levels; stored form data uses the maximum.
enum class ZLevel { None = 0, Fastest = 1, Default = 6, Max = 9 };

std::string ZCompress(std::string_view data, ZLevel level = ZLevel::Max);
// Throws Exception on data that is not a complete zlib stream.
std::string ZDecompress(std::string_view data);

// Deflates what is written into it onto the target stream (not owned). The
// zlib stream is finished by Finish() or by the destructor.
class TZCompressionStream : public TStream
{
public:
    TZCompressionStream(TStream& target, ZLevel level = ZLevel::Max);
    ~TZCompressionStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void Finish();

private:
    struct State;
    TStream& m_target;
    std::unique_ptr<State> m_state;
    int64_t m_written = 0;
    bool m_finished = false;
};

// Inflates from the source stream as it is read. Owns the source when given
// by unique_ptr.
class TZDecompressionStream : public TStream
{
public:
    explicit TZDecompressionStream(std::unique_ptr<TStream> source);
    explicit TZDecompressionStream(TStream& source);
    ~TZDecompressionStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    // Only the current position can be asked, and forward seeks skip bytes.
    int64_t Seek(int64_t offset, SeekOrigin origin) override;

private:
    struct State;
    std::unique_ptr<TStream> m_owned;
    TStream& m_source;
    std::unique_ptr<State> m_state;
    int64_t m_position = 0;
    bool m_ended = false;
};

} // namespace orv::platform::base
