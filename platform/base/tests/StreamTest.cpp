/*
 * Round-trip and failure tests for the zlib helpers and streams, the memory and file streams,
 * Base64 and GUID text.
 */
#include "platform/base/Base64.h"
#include "platform/base/Exception.h"
#include "platform/base/Guid.h"
#include "platform/base/ZStream.h"

#include <gtest/gtest.h>

#include <random>

using namespace orv::platform::base;

namespace {
std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() % 7); // compressible but varied
    return s;
}
} // namespace

TEST(ZStream, CompressedDataRoundTripsThroughBothForms)
{
    // Size 0 is included so an empty input is covered too, and 300000 bytes exceeds the 64 KB
    // chunk buffers, so several refills and flushes happen.
    for (size_t n : {size_t(0), size_t(1), size_t(1000), size_t(300000)}) {
        std::string data = RandomBytes(n, static_cast<unsigned>(n));
        std::string z = ZCompress(data);
        EXPECT_EQ(ZDecompress(z), data);

        TMemoryStream target;
        {
            TZCompressionStream c(target);
            c.WriteString(data.substr(0, n / 2));
            c.WriteString(data.substr(n / 2));
        }
        target.SetPosition(0);
        TZDecompressionStream d(target);
        EXPECT_EQ(d.ReadAll(), data);
    }
    // The first byte must be the zlib header byte, so the output is a zlib stream and not raw
    // deflate data.
    EXPECT_EQ(static_cast<unsigned char>(ZCompress("x", ZLevel::Max)[0]), 0x78);
}

TEST(ZStream, CorruptOrTruncatedDataFailsClearly)
{
    std::string z = ZCompress(RandomBytes(5000, 1));
    // Truncation fails through the source running dry before the end marker, while the flipped
    // bytes fail inside inflate.
    EXPECT_THROW(ZDecompress(z.substr(0, z.size() / 2)), Exception);
    std::string bad = z;
    bad[5] ^= 0x55;
    bad[6] ^= 0x55;
    EXPECT_THROW(ZDecompress(bad), Exception);
    EXPECT_THROW(ZDecompress("not zlib"), Exception);
}

TEST(MemoryStream, ReadsWritesAndSeeks)
{
    TMemoryStream m;
    m.WriteString("hello");
    m.SetPosition(1);
    m.WriteString("EL");
    EXPECT_EQ(m.Data(), "hELlo");
    m.SetPosition(3);
    char buf[8];
    // From position 3 of 5 bytes, Read returns a short count of 2, whereas ReadBuffer demands the
    // full count and throws.
    EXPECT_EQ(m.Read(buf, 8), 2);
    EXPECT_THROW(m.ReadBuffer(buf, 1), Exception);
    EXPECT_THROW(TFileStream("/nonexistent/dir/file", FileMode::OpenRead), Exception);
}

TEST(Base64, EncodesAndRejectsBadText)
{
    struct Case { std::string raw, text; } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
        {std::string("\0\xFF", 2), "AP8="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.raw), c.text);
        EXPECT_EQ(Base64Decode(c.text), c.raw);
    }
    // Line breaks inside Base64 text are skipped, but a length that is not a whole group of four,
    // or a character outside the alphabet, is refused.
    EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy"), "foobar");
    EXPECT_THROW(Base64Decode("Zm9"), Exception);
    EXPECT_THROW(Base64Decode("Zm!v"), Exception);
}

TEST(Guid, RegistryForm)
{
    std::string g = NewGuidString();
    EXPECT_TRUE(IsGuidString(g)) << g;
    EXPECT_NE(g, NewGuidString());
    // GUID text uses upper-case hex digits only.
    for (char c : g)
        EXPECT_FALSE(c >= 'a' && c <= 'f');
}
