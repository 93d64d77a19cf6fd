/*
 * Reads and writes the report streams' numbers and strings byte by byte in little-endian order, so
 * that files match on any host. frVersion holds the stream version the current reader is working
 * with. ReadFrString and ReadFrStrings use it to choose between the older layout (below 23) and
 * the newer one. The ...In readers check a value's range and throw an Exception that names the
 * field and the value. Writers always emit the newer layout.
 */
#include "reports/FrStream.h"

#include "platform/base/Exception.h"
#include "platform/base/NumberText.h"

#include <cstring>

namespace orv::reports {

using platform::base::Exception;

uint8_t& frVersion()
{
    // Starts at the version this engine writes, so code that reads without setting it first uses
    // the current layout.
    static uint8_t version = frCurrentVersion;
    return version;
}

void WriteU8(TStream& s, uint8_t v) { s.WriteBuffer(&v, 1); }

void WriteU16(TStream& s, uint16_t v)
{
    // The low byte is written first: 0x1234 gives the bytes 0x34, 0x12.
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    s.WriteBuffer(b, 2);
}

void WriteI32(TStream& s, int32_t v)
{
    auto u = static_cast<uint32_t>(v);
    uint8_t b[4] = {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
    s.WriteBuffer(b, 4);
}

void WriteF32(TStream& s, float v)
{
    uint32_t u;
    static_assert(sizeof u == sizeof v);
    // The float's bit pattern is copied as it is and written as a 32-bit integer, so ReadF32 gets
    // back exactly the same value.
    std::memcpy(&u, &v, 4);
    WriteI32(s, static_cast<int32_t>(u));
}

void InvalidReportValue(const char* what, const std::string& value)
{
    throw Exception(std::string("Invalid report stream: ") + what + " " + value);
}

int32_t ReadI32In(TStream& s, int32_t min, int32_t max, const char* what)
{
    const int32_t v = ReadI32(s);
    if (v < min || v > max)
        InvalidReportValue(what, std::to_string(v));
    return v;
}

float ReadF32In(TStream& s, float min, float max, const char* what)
{
    const float v = ReadF32(s);
    // The test is written as a negation so that NaN, which fails every comparison, is refused
    // along with values out of range.
    if (!(v >= min && v <= max))
        InvalidReportValue(what, platform::base::NumberText(v));
    return v;
}

uint8_t ReadU8(TStream& s)
{
    uint8_t v;
    s.ReadBuffer(&v, 1);
    return v;
}

uint16_t ReadU16(TStream& s)
{
    uint8_t b[2];
    s.ReadBuffer(b, 2);
    return uint16_t(b[0] | (b[1] << 8));
}

int32_t ReadI32(TStream& s)
{
    uint8_t b[4];
    s.ReadBuffer(b, 4);
    // The bytes 0x01 0x02 0x00 0x00 give 513. A top byte of 0x80 or above gives a negative value
    // through the unsigned-to-signed cast.
    return static_cast<int32_t>(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                                (uint32_t(b[3]) << 24));
}

float ReadF32(TStream& s)
{
    auto u = static_cast<uint32_t>(ReadI32(s));
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

void WriteFrString(TStream& s, const std::string& text)
{
    // The length always goes out as 16 bits, which matches how readers at version 23 or later read
    // it.
    if (text.size() > 0xFFFF)
        throw Exception("Report string too long");
    WriteU16(s, static_cast<uint16_t>(text.size()));
    s.WriteString(text);
}

std::string ReadFrString(TStream& s)
{
    size_t n = frVersion() >= 23 ? ReadU16(s) : ReadU8(s);
    // A length of zero gives an empty string without reading anything.
    std::string text(n, '\0');
    if (n)
        s.ReadBuffer(text.data(), static_cast<int64_t>(n));
    return text;
}

void WriteFrStrings(TStream& s, const platform::base::TStringList& lines)
{
    WriteI32(s, lines.Count());
    for (const auto& line : lines.Items())
        WriteFrString(s, line);
}

void ReadFrStrings(TStream& s, platform::base::TStringList& lines)
{
    lines.Clear();
    if (frVersion() < 23) {
        std::string text = ReadFrString(s);
        size_t start = 0;
        // The text is split at each CR LF. For "a\r\n\r\nb" the lines are "a", "", "b". A trailing
        // CR LF adds no empty last line, because start moves past the end and the loop stops.
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            lines.Add(text.substr(start, end - start));
            start = end + 2;
        }
        return;
    }
    int32_t count = ReadI32(s);
    // Each string needs at least its length bytes, so a count larger than the bytes left in the
    // stream cannot be valid and is refused before anything is added.
    if (count < 0 || count > s.Size() - s.Position())
        throw Exception("Invalid report stream");
    for (int32_t i = 0; i < count; ++i)
        lines.Add(ReadFrString(s));
}

} // namespace orv::reports
