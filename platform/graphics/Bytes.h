#pragma once

// Little-endian fields of picture files, read with their bounds checked:
// a field past the end raises instead of reading beyond the data.

#include "platform/base/Exception.h"

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orv::platform::graphics {

class TBytes
{
public:
    TBytes(std::string_view data, const char* what) : m_data(data), m_what(what) {}
    size_t Size() const { return m_data.size(); }
    std::string_view Data() const { return m_data; }
    bool Has(size_t at, size_t n) const { return at <= m_data.size() && n <= m_data.size() - at; }
    void Need(size_t at, size_t n) const
    {
        if (!Has(at, n))
            Damaged("truncated");
    }
    uint32_t U(size_t at, int bytes) const
    {
        Need(at, size_t(bytes));
        uint32_t v = 0;
        for (int k = bytes - 1; k >= 0; --k)
            v = (v << 8) | uint8_t(m_data[at + size_t(k)]);
        return v;
    }
    uint8_t U8(size_t at) const { return uint8_t(U(at, 1)); }
    uint16_t U16(size_t at) const { return uint16_t(U(at, 2)); }
    uint32_t U32(size_t at) const { return U(at, 4); }
    int16_t I16(size_t at) const { return int16_t(U16(at)); }
    int32_t I32(size_t at) const { return int32_t(U32(at)); }
    float F32(size_t at) const
    {
        uint32_t u = U32(at);
        float f;
        static_assert(sizeof f == sizeof u);
        __builtin_memcpy(&f, &u, sizeof f);
        return f;
    }
    std::string_view Sub(size_t at, size_t n) const
    {
        Need(at, n);
        return m_data.substr(at, n);
    }
    [[noreturn]] void Damaged(const std::string& why) const
    {
        throw base::Exception(std::string(m_what) + " is damaged: " + why);
    }

private:
    std::string_view m_data;
    const char* m_what;
};

// Runs a reader so that its failures reach the caller as our own exception:
// a picture too large for memory is as unusable as a damaged one, and the
// callers that show an empty picture for damage catch only ours.
template <class TRead>
auto Guarded(const char* what, TRead&& read) -> decltype(read())
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        throw base::Exception(std::string(what) + " is damaged: too large to read");
    } catch (const std::length_error&) {
        throw base::Exception(std::string(what) + " is damaged: too large to read");
    }
}

} // namespace orv::platform::graphics
