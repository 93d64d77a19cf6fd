/*
 * Converts bytes to Base64 text and back with the standard alphabet and '=' padding. Decode skips
 * whitespace and throws Exception on any other character outside the alphabet, on data after
 * padding, or on a length that is not a multiple of four.
 */
#include "platform/base/Base64.h"

#include "platform/base/Exception.h"

namespace orv::platform::base {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Decode6(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

std::string Base64Encode(std::string_view data)
{
    std::string out;
    // Four characters per started group of three bytes; 4 bytes reserve 8.
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(data[i]) << 16)
                     | (static_cast<unsigned char>(data[i + 1]) << 8)
                     | static_cast<unsigned char>(data[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = data.size() - i;
    // One leftover byte gives two characters and "==", two give three characters and "=".
    if (rest) {
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(data[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text)
{
    std::string out;
    unsigned acc = 0;
    // count includes '=' characters, so the length check below covers the padded group.
    int bits = 0, pad = 0, count = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        if (c == '=') {
            ++pad;
            ++count;
            continue;
        }
        int d = Decode6(c);
        // Any letter after an '=' is rejected.
        if (d < 0 || pad)
            throw Exception("Invalid Base64 data");
        acc = (acc << 6) | static_cast<unsigned>(d);
        bits += 6;
        ++count;
        if (bits >= 8) {
            bits -= 8;
            // Emits a byte whenever 8 bits are pending; the 2 or 4 bits left over by a padded
            // group are dropped. Only the low bits of acc are read, so its older bits shifting out
            // does no harm.
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    // Empty input passes and yields an empty string.
    if (count % 4 != 0 || pad > 2)
        throw Exception("Invalid Base64 data");
    return out;
}

} // namespace orv::platform::base
