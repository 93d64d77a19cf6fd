#include "platform/base/NumberText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace orv::platform::base {

namespace {

template <typename... Format>
std::string ToChars(double value, Format... format)
{
    // A fixed text of a large magnitude is long: grow until it fits.
    std::string buf(64, '\0');
    for (;;) {
        const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, format...);
        if (r.ec == std::errc()) {
            buf.resize(size_t(r.ptr - buf.data()));
            return buf;
        }
        buf.resize(buf.size() * 4);
    }
}

// The C library's own reader with the "C" locale, for what from_chars does
// not take: magnitudes out of range, which it rounds to infinity or zero.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// What from_chars cannot take and the old writers could write: a leading
// '+'. Skips it and tells whether the number is negative.
std::string_view WithoutPlus(std::string_view text)
{
    if (!text.empty() && text[0] == '+' && (text.size() < 2 || (text[1] != '-' && text[1] != '+')))
        text.remove_prefix(1);
    return text;
}

template <typename T>
size_t Prefix(std::string_view text, T& value)
{
    const std::string_view t = WithoutPlus(text);
    const size_t skipped = text.size() - t.size();
    if (t.empty() || t[0] == ' ' || t[0] == '\t')
        return 0;
    T v{};
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc::invalid_argument)
        return 0;
    const size_t used = size_t(r.ptr - t.data());
    if (r.ec == std::errc::result_out_of_range) {
        const std::string s(t.substr(0, used));
        v = static_cast<T>(strtold_l(s.c_str(), nullptr, CLocale()));
    }
    value = v;
    return skipped + used;
}

template <typename T>
bool Whole(std::string_view text, T& value)
{
    T v{};
    if (text.empty() || Prefix(text, v) != text.size())
        return false;
    value = v;
    return true;
}

} // namespace

std::string NumberText(double value)
{
    return ToChars(value);
}

std::string NumberTextGeneral(double value, int digits)
{
    return ToChars(value, std::chars_format::general, digits < 1 ? 1 : digits);
}

std::string NumberTextFixed(double value, int decimals)
{
    return ToChars(value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
}

bool ParseNumber(std::string_view text, double& value)
{
    return Whole(text, value);
}

bool ParseNumber(std::string_view text, long double& value)
{
    return Whole(text, value);
}

size_t ParseNumberPrefix(std::string_view text, double& value)
{
    return Prefix(text, value);
}

} // namespace orv::platform::base
