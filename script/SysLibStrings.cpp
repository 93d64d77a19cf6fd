// String functions of the SYSTEM library.
#include "script/SysLib.h"

#include "platform/base/NumberText.h"
#include "platform/base/Text.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace orv::script::syslib {

using platform::base::LowerCase;
using platform::base::UpperCase;

namespace {

// Copies from a 1-based position. A position outside 1..size or a count of zero or less gives
// empty; substr clips a long count, so Copy("abcdef", 5, 10) gives "ef".
std::string Copy(const std::string& s, int64_t pos, int64_t count)
{
    if (pos < 1 || pos > int64_t(s.size()) || count <= 0)
        return {};
    return s.substr(size_t(pos - 1), size_t(count));
}

// The number in fixed-point notation with dec decimals, right-aligned in len
// characters; asterisks when it does not fit. The conversion is the
// locale-independent one, the decimal separator the engine's own.
std::string FixedText(double x, int len, int dec)
{
    // A non-positive width gives empty before the length check runs.
    if (len <= 0)
        return {};
    CheckStringLength(len);
    // Negative decimals are treated as none.
    if (dec < 0)
        dec = 0;
    // With decimals the text is at least "0." and the digits.
    if (dec > 0 && int64_t(dec) + 2 > len)
        return std::string(size_t(len), '*');
    // The test is also true for -0.0, and assigning 0 stores +0, so the text never starts with a
    // minus for zero.
    if (x == 0)
        x = 0;  // no "-0"
    std::string text = platform::base::NumberTextFixed(x, dec);
    // Too wide gives asterisks: FixedText(12345.6, 5, 1) gives the 7-character "12345.6", so the
    // result is "*****".
    if (text.size() > size_t(len))
        return std::string(size_t(len), '*');
    // The separator is replaced after the width check; it is one character, so the width is
    // unchanged.
    for (char& c : text)
        if (c == '.')
            c = EvalSettings().DecimalSeparator;
    return std::string(size_t(len) - text.size(), ' ') + text;
}

// False for NaN, since NaN never equals itself; true for infinities.
bool IsWhole(double x)
{
    return std::floor(x) == x;
}

// STR and STRZERO read the same arguments; only the default decimals of a
// lone number differ.
std::string StrOf(Args& a, bool zero)
{
    double x = FloatArg(a, 0);
    bool alone = a.ArgType(1) == evNull;
    int len = OptIntArg(a, 1, 20);
    // Only the number given: 5 decimals for STRZERO or a fractional value, else 0; once a length
    // is given the default is 0. A third argument overrides both. So STR(2.5) uses width 20 and 5
    // decimals.
    int dec = alone ? (zero || !IsWhole(x) ? 5 : 0) : 0;
    dec = OptIntArg(a, 2, dec);
    return FixedText(x, len, dec);
}

// Blanks before the number become zeros and a minus sign moves to the front.
void ZeroFill(std::string& t)
{
    // A leading '*' marks an overflow, which is kept as asterisks.
    if (t.empty() || t[0] == '*')
        return;
    // The last character is never touched. "  -12" becomes "0 -12", then "00-12", then the minus
    // moves to the front: "-0012".
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] == ' ') {
            t[i] = '0';
        } else if (t[i] == '-' && i > 0) {
            t[0] = '-';
            t[i] = '0';
        } else {
            break;
        }
    }
}

// Leading blanks, then digits and points up to the second point. The
// engine's decimal separator counts as a point too, so that VAL reads back
// what STR writes on a decimal-comma machine.
double ValOf(const std::string& s)
{
    const char separator = EvalSettings().DecimalSeparator;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    std::string collected;
    bool point = false;
    // At most 249 characters are collected; a sign is not accepted, so "-5" collects nothing.
    for (; i < s.size() && collected.size() < 249; ++i) {
        char c = s[i];
        // Both '.' and the engine separator become '.', and a second one ends the number: "
        // 12.5.3" collects "12.5".
        if (c == '.' || c == separator) {
            if (point)
                break;
            point = true;
            c = '.';
        } else if (c < '0' || c > '9') {
            break;
        }
        collected += c;
    }
    double r = 0;
    platform::base::ParseNumberPrefix(collected, r);
    return r;
}

// The whole text after leading blanks must be an optional sign, digits with at most one point, and
// an optional exponent with digits. "-1.5e3" passes, while "1e", "." and "12 " fail.
bool IsNumberText(const std::string& s)
{
    size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ')
        ++i;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            ++digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9')
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    // Anything left over, trailing blanks included, fails.
    return i == n;
}

// The first character of a string argument; blank when the argument is absent, not a string, or
// empty.
char FillChar(Args& a, int n)
{
    const TEvalValue& c = ArgValue(a, n);
    return c.Type == evString && !c.Text.empty() ? c.Text[0] : ' ';
}

enum class Pad { Right, Left, Center };

// A target no longer than the text truncates it, and n <= 0 gives empty through Copy. Center puts
// the larger half on the left: PADC("ab", 5, "*") has d = 3, which gives "**ab*".
std::string PadOf(Args& a, Pad side)
{
    const std::string& s = StrArg(a, 0);
    int n = IntArg(a, 1);
    char fill = FillChar(a, 2);
    if (n <= int64_t(s.size()))
        return Copy(s, 1, n);
    // The length is checked only when the result grows.
    CheckStringLength(n);
    size_t d = size_t(n) - s.size();
    switch (side) {
    case Pad::Right: return s + std::string(d, fill);
    case Pad::Left: return std::string(d, fill) + s;
    case Pad::Center: return std::string(d - d / 2, fill) + s + std::string(d / 2, fill);
    }
    return s;
}

} // namespace

void AddStringFunctions(TEvalObjVMT& d)
{
    // Strings count bytes, arrays count items, and any other type raises the arguments error.
    AddFunction(d, "LEN", [](Args& a, Info&, Value& r) {
        const TEvalValue& v = ArgValue(a, 0);
        if (v.Type == evString)
            r = Value::FromNumber(double(v.Text.size()));
        else if (v.Type == evArray)
            r = Value::FromNumber(v.Array()->Count());
        else
            ArgumentsError("LEN");
    });
    AddFunction(d, "UPPER", [](Args& a, Info&, Value& r) { r = Value::FromString(UpperCase(StrArg(a, 0))); });
    AddFunction(d, "LOWER", [](Args& a, Info&, Value& r) { r = Value::FromString(LowerCase(StrArg(a, 0))); });
    AddFunction(d, "ISUPPER", [](Args& a, Info&, Value& r) {
        const std::string& s = StrArg(a, 0);
        // True when uppercasing changes nothing, so text without letters, empty included, counts
        // as both upper and lower.
        r = Value::FromBool(UpperCase(s) == s);
    });
    AddFunction(d, "ISLOWER", [](Args& a, Info&, Value& r) {
        const std::string& s = StrArg(a, 0);
        r = Value::FromBool(LowerCase(s) == s);
    });
    AddFunction(d, "ISALPHA", [](Args& a, Info&, Value& r) {
        const std::string& s = StrArg(a, 0);
        // Only the first character counts: ASCII letters or underscore. Empty text gives 0 and so
        // false.
        char c = s.empty() ? 0 : s[0];
        r = Value::FromBool((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_');
    });
    // Uses the number-text check, so signs, points and exponents also pass.
    AddFunction(d, "ISDIGIT", [](Args& a, Info&, Value& r) { r = Value::FromBool(IsNumberText(StrArg(a, 0))); });
    AddFunction(d, "VAL", [](Args& a, Info&, Value& r) { r = Value::FromNumber(ValOf(StrArg(a, 0))); });
    AddFunction(d, "CHR", [](Args& a, Info&, Value& r) {
        // Keeps the low 8 bits, so CHR(321) gives "A" (321 & 0xFF = 65). Byte 0, as from CHR(0) or
        // CHR(256), gives an empty string.
        char c = char(unsigned(IntArg(a, 0)) & 0xFF);
        r = Value::FromString(c ? std::string(1, c) : std::string());
    });
    AddFunction(d, "ASC", [](Args& a, Info&, Value& r) {
        const std::string& s = StrArg(a, 0);
        // Read as unsigned, so bytes from 128 give 128..255; empty text gives 0.
        r = Value::FromNumber(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
    });
    AddFunction(d, "STR", [](Args& a, Info&, Value& r) { r = Value::FromString(StrOf(a, false)); });
    AddFunction(d, "STRZERO", [](Args& a, Info&, Value& r) {
        std::string t = StrOf(a, true);
        ZeroFill(t);
        r = Value::FromString(std::move(t));
    });
    AddFunction(d, "SUBSTR", [](Args& a, Info&, Value& r) {
        const std::string& s = StrArg(a, 0);
        int64_t len = int64_t(s.size());
        int64_t start = IntArg(a, 1);
        int64_t count = a.ArgType(2) == evNull ? len : IntArg(a, 2);
        // Start 0 becomes len+1, past the end, which gives empty. A negative start counts from the
        // end: SUBSTR("hello", -3) starts at 3, giving "llo". Below -len it clamps to 1.
        if (start <= 0) {
            start = start == 0 ? len + 1 : len + start + 1;
            if (start < 1)
                start = 1;
        }
        r = Value::FromString(Copy(s, start, count));
    });
    AddFunction(d, "ALLTRIM", [](Args& a, Info&, Value& r) { r = Value::FromString(platform::base::Trim(StrArg(a, 0))); });
    AddFunction(d, "LTRIM", [](Args& a, Info&, Value& r) { r = Value::FromString(platform::base::TrimLeft(StrArg(a, 0))); });
    AddFunction(d, "RTRIM", [](Args& a, Info&, Value& r) { r = Value::FromString(platform::base::TrimRight(StrArg(a, 0))); });
    AddFunction(d, "LEFT", [](Args& a, Info&, Value& r) { r = Value::FromString(Copy(StrArg(a, 0), 1, IntArg(a, 1))); });
    AddFunction(d, "RIGHT", [](Args& a, Info&, Value& r) {
        const std::string& s = StrArg(a, 0);
        int64_t n = IntArg(a, 1);
        // The clamp makes a long n return the whole text: RIGHT("abc", 5) copies from 1.
        int64_t pos = std::max<int64_t>(int64_t(s.size()) - n + 1, 1);
        r = Value::FromString(n <= 0 ? std::string() : Copy(s, pos, n));
    });
    AddFunction(d, "SPACE", [](Args& a, Info&, Value& r) {
        int n = IntArg(a, 0);
        CheckStringLength(n);
        r = Value::FromString(n > 0 ? std::string(size_t(n), ' ') : std::string());
    });
    AddFunction(d, "REPLICATE", [](Args& a, Info&, Value& r) {
        const std::string& s = StrArg(a, 0);
        // The total is a whole multiple of the text length, so appending whole copies reaches it
        // exactly. A count of zero or less gives empty.
        int64_t total = int64_t(s.size()) * IntArg(a, 1);
        r = Value::FromString({});
        if (s.empty() || total < 1)
            return;
        CheckStringLength(total);
        r.Text.reserve(size_t(total));
        while (int64_t(r.Text.size()) < total)
            r.Text += s;
    });
    AddFunction(d, "PADR", [](Args& a, Info&, Value& r) { r = Value::FromString(PadOf(a, Pad::Right)); });
    AddFunction(d, "PADL", [](Args& a, Info&, Value& r) { r = Value::FromString(PadOf(a, Pad::Left)); });
    AddFunction(d, "PADC", [](Args& a, Info&, Value& r) { r = Value::FromString(PadOf(a, Pad::Center)); });
    AddFunction(d, "AT", [](Args& a, Info&, Value& r) {
        const std::string& search = StrArg(a, 0);
        const std::string& s = StrArg(a, 1);
        // An empty search text gives 0; a hit gives its 1-based position, a miss 0.
        size_t pos = search.empty() ? std::string::npos : s.find(search);
        r = Value::FromNumber(pos == std::string::npos ? 0 : double(pos + 1));
    });
    // Part of the vocabulary without an effect yet: the result stays NIL.
    AddFunction(d, "RAT", [](Args&, Info&, Value&) {});
    AddFunction(d, "STRTRAN", [](Args&, Info&, Value&) {});
}

} // namespace orv::script::syslib
