/*
 * Makes random version 4 GUID strings in braced upper-case form, and checks that a string has that
 * braced shape.
 */
#include "platform/base/Guid.h"

#include <cctype>
#include <cstdio>
#include <random>

namespace orv::platform::base {

std::string NewGuidString()
{
    // One generator per thread, seeded once from random_device, so threads do not share its state.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    unsigned char b[16];
    // Two 64-bit draws fill the 16 bytes, each spread low byte first.
    for (int i = 0; i < 16; i += 8) {
        uint64_t v = rng();
        for (int k = 0; k < 8; ++k)
            b[i + k] = static_cast<unsigned char>(v >> (8 * k));
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // variant
    char s[40];
    std::snprintf(s, sizeof s,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                  b[15]);
    return s;
}

bool IsGuidString(const std::string& s)
{
    // Needs 38 characters: two braces, 32 hex digits and dashes at 9, 14, 19 and 24. Lower-case
    // hex digits are accepted too, and the version bits are not checked.
    if (s.size() != 38 || s.front() != '{' || s.back() != '}')
        return false;
    for (size_t i = 1; i < 37; ++i) {
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i])))
            return false;
    }
    return true;
}

} // namespace orv::platform::base
