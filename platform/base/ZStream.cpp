/*
 * Wraps zlib in two one-shot helpers and two stream adapters. ZCompress sizes its output with
 * compressBound and deflates in a single compress2 call, while ZDecompress copies its input into a
 * memory stream and drains a TZDecompressionStream over it, so both decompression forms share one
 * inflate loop. The compression stream deflates each Write in 64 KB output chunks onto the target,
 * and Finish writes the zlib trailer. The destructor calls Finish if it has not run yet, then
 * frees the zlib state. The decompression stream refills a 64 KB input buffer from its source as
 * needed and stops at the zlib end marker. Each adapter keeps its z_stream in a private State.
 */
#include "platform/base/ZStream.h"

#include "platform/base/Exception.h"

#include <zlib.h>

namespace orv::platform::base {

namespace {

// The zlib return code is appended so the cause survives, e.g. code -5 gives "Compression error
// (zlib error -5)".
[[noreturn]] void ZError(const char* what, int code)
{
    throw Exception(std::string(what) + " (zlib error " + std::to_string(code) + ")");
}

} // namespace

std::string ZCompress(std::string_view data, ZLevel level)
{
    // compressBound is the worst-case deflated size for this input, so the single compress2 call
    // never runs out of room and needs no retry loop.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                       static_cast<int>(level));
    if (rc != Z_OK)
        ZError("Compression error", rc);
    // compress2 has replaced size with the bytes it actually wrote, so the string shrinks to
    // exactly the compressed data.
    out.resize(size);
    return out;
}

std::string ZDecompress(std::string_view data)
{
    // Because the input is read to its end through the stream's Read, a truncated zlib stream
    // throws there instead of returning partial data.
    TMemoryStream source{std::string(data)};
    TZDecompressionStream z(source);
    return z.ReadAll();
}

struct TZCompressionStream::State
{
    z_stream z{};
};

TZCompressionStream::TZCompressionStream(TStream& target, ZLevel level)
    : m_target(target), m_state(std::make_unique<State>())
{
    // ZLevel's values are zlib's own levels (0, 1, 6, 9), so the cast passes them through
    // unchanged.
    int rc = deflateInit(&m_state->z, static_cast<int>(level));
    if (rc != Z_OK)
        ZError("Compression error", rc);
}

TZCompressionStream::~TZCompressionStream()
{
    // Errors are swallowed here, but deflateEnd below always runs, so the zlib state is freed even
    // when finishing fails.
    if (!m_finished) {
        try {
            Finish();
        } catch (...) {
            // A destructor must not throw; callers that care call Finish().
        }
    }
    deflateEnd(&m_state->z);
}

int64_t TZCompressionStream::Read(void*, int64_t)
{
    throw Exception("Invalid stream operation");
}

int64_t TZCompressionStream::Write(const void* buffer, int64_t count)
{
    if (m_finished)
        throw Exception("Invalid stream operation");
    auto& z = m_state->z;
    // zlib only reads through next_in, so casting away const does not modify the caller's buffer.
    z.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(buffer));
    z.avail_in = static_cast<uInt>(count);
    Bytef out[65536];
    while (z.avail_in > 0) {
        z.next_out = out;
        z.avail_out = sizeof out;
        // Input is consumed until none is left. Z_BUF_ERROR only means no progress was possible
        // this round, so it is not treated as fatal. The bytes each round produces, which may be
        // none, are written on at once.
        int rc = deflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            ZError("Compression error", rc);
        m_target.WriteBuffer(out, static_cast<int64_t>(sizeof out - z.avail_out));
    }
    // m_written counts uncompressed bytes, which is what Seek reports as the position.
    m_written += count;
    return count;
}

void TZCompressionStream::Finish()
{
    if (m_finished)
        return;
    // The flag is set before deflating, so if Finish throws, the destructor will not retry it and
    // later Writes are refused.
    m_finished = true;
    auto& z = m_state->z;
    z.next_in = nullptr;
    z.avail_in = 0;
    Bytef out[65536];
    for (;;) {
        z.next_out = out;
        z.avail_out = sizeof out;
        int rc = deflate(&z, Z_FINISH);
        // Each chunk is written before rc is checked, so the final chunk that comes with
        // Z_STREAM_END also reaches the target.
        m_target.WriteBuffer(out, static_cast<int64_t>(sizeof out - z.avail_out));
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            ZError("Compression error", rc);
    }
}

int64_t TZCompressionStream::Seek(int64_t offset, SeekOrigin origin)
{
    // Only a position query (offset 0 from Current) is answered; any real seek throws.
    if (offset == 0 && origin == SeekOrigin::Current)
        return m_written;
    throw Exception("Invalid stream operation");
}

struct TZDecompressionStream::State
{
    z_stream z{};
    // The input buffer lives in State so that input left unconsumed (avail_in) carries over from
    // one Read to the next.
    Bytef in[65536];
};

TZDecompressionStream::TZDecompressionStream(std::unique_ptr<TStream> source)
    : m_owned(std::move(source)), m_source(*m_owned), m_state(std::make_unique<State>())
{
    int rc = inflateInit(&m_state->z);
    if (rc != Z_OK)
        ZError("Decompression error", rc);
}

TZDecompressionStream::TZDecompressionStream(TStream& source)
    : m_source(source), m_state(std::make_unique<State>())
{
    int rc = inflateInit(&m_state->z);
    if (rc != Z_OK)
        ZError("Decompression error", rc);
}

TZDecompressionStream::~TZDecompressionStream()
{
    inflateEnd(&m_state->z);
}

int64_t TZDecompressionStream::Read(void* buffer, int64_t count)
{
    // Once the end marker has been seen, every Read returns 0, which is how callers detect the
    // end.
    if (m_ended || count <= 0)
        return 0;
    auto& z = m_state->z;
    z.next_out = static_cast<Bytef*>(buffer);
    z.avail_out = static_cast<uInt>(count);
    while (z.avail_out > 0) {
        if (z.avail_in == 0) {
            // Input is refilled only when zlib has consumed all of the last chunk. A source that
            // runs dry before the end marker makes the data truncated, so this throws.
            int64_t n = m_source.Read(m_state->in, sizeof m_state->in);
            if (n <= 0)
                throw Exception("Decompression error: unexpected end of compressed data");
            z.next_in = m_state->in;
            z.avail_in = static_cast<uInt>(n);
        }
        int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            m_ended = true;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            ZError("Decompression error: corrupt data", rc);
    }
    // The result is short only when the stream ended: with count 100 and the end after 30 bytes,
    // 30 is returned, and the next Read returns 0.
    int64_t n = count - z.avail_out;
    m_position += n;
    return n;
}

int64_t TZDecompressionStream::Write(const void*, int64_t)
{
    throw Exception("Invalid stream operation");
}

int64_t TZDecompressionStream::Seek(int64_t offset, SeekOrigin origin)
{
    // A forward seek reads and discards the bytes in 4 KB steps, stopping early at the stream's
    // end. It returns the position actually reached, so offset 0 just reports the position.
    if (origin == SeekOrigin::Current && offset >= 0) {
        char buf[4096];
        while (offset > 0) {
            int64_t n = Read(buf, std::min<int64_t>(offset, sizeof buf));
            if (n <= 0)
                break;
            offset -= n;
        }
        return m_position;
    }
    throw Exception("Invalid stream operation");
}

} // namespace orv::platform::base
