/*
 * Small conversions and date helpers. StrToInt reads optional leading blanks, a sign and a decimal
 * or hexadecimal number, and raises an Exception that quotes the text on anything else. GetPathInt
 * applies it to one backslash-separated item. The date helpers decode a date and encode either the
 * first of its month or the day before the first of the next month.
 */
#include "core/KsHelpers.h"

#include "platform/base/Exception.h"
#include "platform/base/ProductVersion.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cctype>
#include <cstring>

using namespace orv::platform::base;

namespace orv::core {

std::string ProductVersion()
{
    return platform::base::ProductVersion;
}

double SafeDiv(double a, double b)
{
    return b == 0 ? 0 : a / b;
}

int StrToInt(std::string_view s)
{
    std::string text(s);
    auto fail = [&]() -> Exception { return Exception("'" + text + "' is not a valid integer value"); };
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        neg = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Rejects empty text, blanks only, and a second sign or blank after the sign.
    if (i >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])))
        throw fail();
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(text.c_str() + i, &end, base);
    // Any trailing character fails, trailing blanks included. For example, "12A" in base 10 passes
    // the isxdigit test, but strtoll stops at A, so end is not at the terminator.
    if (*end || errno)
        throw fail();
    if (neg)
        n = -n;
    // The range check comes after negation, so "-$80000000" reads 2147483648, becomes INT_MIN and
    // is accepted, while "$FFFFFFFF" fails.
    if (n < INT_MIN || n > INT_MAX)
        throw fail();
    return static_cast<int>(n);
}

int GetPathInt(std::string_view s, int index, int def)
{
    size_t pos = 0;
    // Skips index separators. For s = "10\20\30" and index 1, pos moves past the '\' at 2 to 3,
    // end is 5, and the item is "20".
    for (int skipped = 0; skipped < index; ++skipped) {
        pos = s.find('\\', pos);
        if (pos == std::string_view::npos)
            return def;
        ++pos;
    }
    size_t end = s.find('\\', pos);
    std::string_view item = s.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    return item.empty() ? def : StrToInt(item);
}

std::unique_ptr<char[]> StrToNewPChar(std::string_view s)
{
    // An empty input gives a null pointer, not a lone terminator.
    if (s.empty())
        return nullptr;
    auto p = std::make_unique<char[]>(s.size() + 1);
    std::memcpy(p.get(), s.data(), s.size());
    p[s.size()] = 0;
    return p;
}

void FreePChar(std::unique_ptr<char[]>& p)
{
    p.reset();
}

TDateTime FirstDayOfMonth(TDateTime date)
{
    DateParts d = DecodeDate(date);
    return EncodeDate(d.year, d.month, 1);
}

TDateTime LastDayOfMonth(TDateTime date)
{
    DateParts d = DecodeDate(date);
    int y = d.year, m = d.month + 1;
    if (m > 12) {
        m = 1;
        ++y;
    }
    // December rolls over: month 13 becomes January of the next year, and one is taken off that
    // first day.
    return EncodeDate(y, m, 1) - 1;
}

} // namespace orv::core
