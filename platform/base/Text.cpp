/*
 * Builds 256-entry tables once per code page: each byte's Unicode code point, its upper- and
 * lower-case byte, and its alphabetical weight. The case helpers, comparisons and conversions all
 * read these tables. The code page set by SetCodePage sits in a global that Current() reads on
 * every call, so a change affects all later calls. The explicit-code-page ToUtf8 is the only path
 * that bypasses it.
 */
#include "platform/base/Text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>

namespace orv::platform::base {

namespace {

// Unicode of the WIN1251 bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F.
const uint16_t kWin1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Changes only the listed ranges: ASCII, 0x0430..0x044F down by 0x20, 0x0450..0x045F down by 0x50,
// one single pair, and 0xE0..0xFE except 0xF7 down by 0x20. Every other code point comes back
// unchanged.
uint32_t UnicodeUpper(uint32_t u)
{
    if (u >= 'a' && u <= 'z')
        return u - 32;
    if (u >= 0x0430 && u <= 0x044F)
        return u - 0x20;
    if (u >= 0x0450 && u <= 0x045F)
        return u - 0x50;
    if (u == 0x0491)
        return 0x0490;
    if ((u >= 0xE0 && u <= 0xFE && u != 0xF7))
        return u - 0x20;
    return u;
}

// Mirrors UnicodeUpper range for range, so 0x0451 goes up to 0x0401 and back down to 0x0451.
uint32_t UnicodeLower(uint32_t u)
{
    if (u >= 'A' && u <= 'Z')
        return u + 32;
    if (u >= 0x0410 && u <= 0x042F)
        return u + 0x20;
    if (u >= 0x0400 && u <= 0x040F)
        return u + 0x50;
    if (u == 0x0490)
        return 0x0491;
    if ((u >= 0xC0 && u <= 0xDE && u != 0xD7))
        return u + 0x20;
    return u;
}

// Where a character stands in the users' alphabetical order: blanks and
// control characters, then punctuation and symbols, then digits, then
// letters (Latin before Cyrillic). A letter's accented forms share its
// place and differ only after the letters, and both cases share it too.
struct TLocaleWeight
{
    // Holds the kind in the top byte, above a code point or a letter index, so every blank sorts
    // before any symbol, digit or letter.
    uint32_t place = 0;
    // Holds 0 for a plain letter and otherwise the form's position within its kAccented range. It
    // is compared only after all places tie.
    uint8_t accent = 0;
    bool small = false;
};

enum TLocaleKind : uint32_t { lkBlank, lkSymbol, lkDigit, lkLetter };

// Capitals in alphabetical order: the Latin letters with the extra ones of
// the Western code page where its languages put them, then the Cyrillic
// ones with those of the neighbouring alphabets beside their relatives
// (Ґ Ѓ after Г, Ђ after Д, Ё Є after Е, Ѕ after З, І Ї after И, Ј after Й,
// Ќ after К, Љ after Л, Њ after Н, Ћ after Т, Ў after У, Џ after Ч).
const uint32_t kLetterOrder[] = {
    'A',    0xC6,   'B',    'C',    'D',    0xD0,   'E',    'F',    'G',    'H',    'I',    'J',
    'K',    'L',    'M',    'N',    'O',    'P',    'Q',    'R',    'S',    0xDF,   'T',    'U',
    'V',    'W',    'X',    'Y',    'Z',    0xDE,   0x0410, 0x0411, 0x0412, 0x0413, 0x0490, 0x0403,
    0x0414, 0x0402, 0x0415, 0x0401, 0x0404, 0x0416, 0x0417, 0x0405, 0x0418, 0x0406, 0x0407, 0x0419,
    0x0408, 0x041A, 0x040C, 0x041B, 0x0409, 0x041C, 0x041D, 0x040A, 0x041E, 0x041F, 0x0420, 0x0421,
    0x0422, 0x040B, 0x0423, 0x040E, 0x0424, 0x0425, 0x0426, 0x0427, 0x040F, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
};

// The accented capitals of the Western code page: the letter they are a
// form of, and which form.
struct TAccented
{
    uint32_t first, last, base;
};
const TAccented kAccented[] = {
    {0xC0, 0xC5, 'A'}, {0xC7, 0xC7, 'C'}, {0xC8, 0xCB, 'E'}, {0xCC, 0xCF, 'I'}, {0xD1, 0xD1, 'N'},
    {0xD2, 0xD6, 'O'}, {0xD8, 0xD8, 'O'}, {0xD9, 0xDC, 'U'}, {0xDD, 0xDD, 'Y'},
};

// Takes a Unicode code point. Blanks and digits keep their own code within their kind, so '5' gets
// place (lkDigit << 24) | 0x35.
TLocaleWeight LocaleWeightOf(uint32_t u)
{
    TLocaleWeight w;
    if (u <= ' ' || (u >= 0x7F && u <= 0xA0) || u == 0xAD) {
        w.place = (lkBlank << 24) | u;
        return w;
    }
    if (u >= '0' && u <= '9') {
        w.place = (lkDigit << 24) | u;
        return w;
    }
    uint32_t up = UnicodeUpper(u);
    // The small letters that have no capital here.
    if (u == 0xFF)
        up = 0xDD;
    // A character counts as small when upper-casing changes it. 0xDF also counts as small: it has
    // no capital here but still stands in kLetterOrder.
    w.small = up != u || u == 0xDF;
    for (const TAccented& a : kAccented)
        if (up >= a.first && up <= a.last) {
            // The accent counts forms from 1 and shifts past earlier ranges of the same base
            // letter. 0xD2..0xD6 get 1..5 and 0xD8 gets 1 + 5 = 6. 0xFF, mapped to 0xDD above,
            // gets 2, which keeps it apart from 0xDD's 1.
            w.accent = static_cast<uint8_t>(up - a.first + 1 + (a.first == 0xD8 ? 5 : 0) + (u == 0xFF ? 1 : 0));
            up = a.base;
        }
    for (size_t i = 0; i < std::size(kLetterOrder); ++i)
        if (kLetterOrder[i] == up) {
            w.place = (lkLetter << 24) | static_cast<uint32_t>(i);
            return w;
        }
    // A code point missing from kLetterOrder becomes a symbol ordered by its code. Accent and
    // small are cleared, so symbols differ only by place.
    w = {};
    w.place = (lkSymbol << 24) | u;
    return w;
}

struct Tables
{
    std::array<uint32_t, 256> toUnicode{};
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    std::array<TLocaleWeight, 256> locale{};

    explicit Tables(CodePage cp)
    {
        for (int b = 0; b < 256; ++b) {
            // Bytes below 0x80 map to themselves in both code pages. In Latin1 every byte equals
            // its code point.
            if (cp == CodePage::Win1251)
                toUnicode[b] = b < 0x80 ? b : b < 0xC0 ? kWin1251High[b - 0x80] : 0x0410 + (b - 0xC0);
            else
                toUnicode[b] = b;
        }
        // A byte's case partner is the byte whose code point is the mapped one. When none exists,
        // or mapping changes nothing, the byte maps to itself. The 256 by 256 search runs only
        // when a table is built.
        for (int b = 0; b < 256; ++b) {
            upper[b] = lower[b] = static_cast<unsigned char>(b);
            uint32_t up = UnicodeUpper(toUnicode[b]), lo = UnicodeLower(toUnicode[b]);
            for (int o = 0; o < 256; ++o) {
                if (up != toUnicode[b] && toUnicode[o] == up)
                    upper[b] = static_cast<unsigned char>(o);
                if (lo != toUnicode[b] && toUnicode[o] == lo)
                    lower[b] = static_cast<unsigned char>(o);
            }
            locale[b] = LocaleWeightOf(toUnicode[b]);
        }
    }

    // Reverse lookup by linear search above 0x80. It returns -1 when the code page holds no byte
    // for u.
    int FromUnicode(uint32_t u) const
    {
        if (u < 0x80)
            return static_cast<int>(u);
        for (int b = 0x80; b < 256; ++b)
            if (toUnicode[b] == u)
                return b;
        return -1;
    }
};

// Each table set is built on first use, and C++ runs a function-local static's initialisation
// once, even with concurrent callers.
const Tables& TablesFor(CodePage cp)
{
    static const Tables win1251(CodePage::Win1251);
    static const Tables latin1(CodePage::Latin1);
    return cp == CodePage::Win1251 ? win1251 : latin1;
}

CodePage g_codePage = CodePage::Win1251;

const Tables& Current() { return TablesFor(g_codePage); }

// Writes one to three bytes and has no four-byte form. The table values are 16-bit, so none needs
// one.
void AppendUtf8(std::string& out, uint32_t u)
{
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

} // namespace

void SetCodePage(CodePage codePage) { g_codePage = codePage; }
CodePage CurrentCodePage() { return g_codePage; }

char UpperChar(char c) { return static_cast<char>(Current().upper[static_cast<unsigned char>(c)]); }
char LowerChar(char c) { return static_cast<char>(Current().lower[static_cast<unsigned char>(c)]); }

std::string UpperCase(std::string_view s)
{
    const auto& t = Current();
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(t.upper[static_cast<unsigned char>(c)]);
    return r;
}

std::string LowerCase(std::string_view s)
{
    const auto& t = Current();
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(t.lower[static_cast<unsigned char>(c)]);
    return r;
}

// Returns the difference of the first differing upper-cased bytes taken as unsigned, so high bytes
// sort after ASCII. When one text is a prefix of the other, the shorter one gives -1.
int CompareText(std::string_view a, std::string_view b)
{
    const auto& t = Current();
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int ca = t.upper[static_cast<unsigned char>(a[i])];
        int cb = t.upper[static_cast<unsigned char>(b[i])];
        if (ca != cb)
            return ca - cb;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b)
{
    // Checks length first, which skips the byte walk for texts that can never be equal.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

int CompareStr(std::string_view a, std::string_view b)
{
    int r = a.compare(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CompareCollated(std::string_view a, std::string_view b, bool caseInsensitive)
{
    const auto& t = Current();
    const bool cyrillic = CurrentCodePage() == CodePage::Win1251;
    // Twice the code, and Ё/ё one above Е/е.
    auto weight = [&](char ch) {
        // Case folds before weighting, so with caseInsensitive both cases weigh alike. Doubling
        // the weights leaves odd slots free: 0xA8 gets 0xC5 * 2 + 1 = 395, between 394 and 396.
        unsigned c = static_cast<unsigned char>(caseInsensitive ? t.upper[static_cast<unsigned char>(ch)] : ch);
        if (cyrillic && c == 0xA8)
            return 0xC5u * 2 + 1;
        if (cyrillic && c == 0xB8)
            return 0xE5u * 2 + 1;
        return c * 2;
    };
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned wa = weight(a[i]), wb = weight(b[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareLocale(std::string_view a, std::string_view b)
{
    const auto& w = Current().locale;
    auto weight = [&w](char c) -> const TLocaleWeight& { return w[static_cast<unsigned char>(c)]; };
    // Places first, then accents, then case, each over the whole text: the
    // letters decide before an accent ('éa' < 'eb') and before case
    // ('ab' < 'Ab' < 'b').
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i)
        if (const uint32_t pa = weight(a[i]).place, pb = weight(b[i]).place; pa != pb)
            return pa < pb ? -1 : 1;
    // Length decides right after places, before accents or case. "ab" sorts before "Abc" because
    // the shared places tie and it is shorter.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < n; ++i)
        if (const uint8_t ca = weight(a[i]).accent, cb = weight(b[i]).accent; ca != cb)
            return ca < cb ? -1 : 1;
    for (size_t i = 0; i < n; ++i)
        if (const bool sa = weight(a[i]).small, sb = weight(b[i]).small; sa != sb)
            return sa ? -1 : 1;
    // Different bytes with identical weights still differ here, so only equal texts return 0.
    return CompareStr(a, b);
}

std::string ToUtf8(std::string_view singleByte) { return ToUtf8(singleByte, g_codePage); }

std::string ToUtf8(std::string_view singleByte, CodePage codePage)
{
    const auto& t = TablesFor(codePage);
    std::string out;
    out.reserve(singleByte.size() * 2);
    for (char c : singleByte)
        AppendUtf8(out, t.toUnicode[static_cast<unsigned char>(c)]);
    return out;
}

// Decodes one sequence at a time from its lead byte. A byte that can start no sequence becomes '?'
// and is skipped. A sequence cut short becomes one '?', and decoding resumes at the offending
// byte. A code point the code page cannot hold also becomes '?'.
std::string FromUtf8(std::string_view utf8)
{
    const auto& t = Current();
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t u = 0;
        int extra = 0;
        if (c < 0x80) {
            u = c;
        } else if ((c & 0xE0) == 0xC0) {
            u = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            u = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            u = c & 0x07;
            extra = 3;
        } else {
            out += '?';
            ++i;
            continue;
        }
        ++i;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++i) {
            if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            u = (u << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        }
        int b = ok ? t.FromUnicode(u) : -1;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

// The round trip catches every lossy case, because a replaced character or malformed input
// converts back differently. A real '?' survives, so "a?b" passes.
std::optional<std::string> FromUtf8Exact(std::string_view utf8)
{
    std::string converted = FromUtf8(utf8);
    if (ToUtf8(converted) != utf8)
        return std::nullopt;
    return converted;
}

std::string TrimLeft(std::string_view s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s)
{
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

// The text is trimmed first. std::from_chars takes no leading '+', so "+5" fails while " -5 "
// gives -5. Text that is out of range, outside low..high or has trailing characters also fails.
bool TryWholeNumber(std::string_view text, int low, int high, int& value)
{
    const std::string t = Trim(text);
    int number = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), number);
    if (t.empty() || error != std::errc() || end != t.data() + t.size() || number < low || number > high)
        return false;
    value = number;
    return true;
}

// A CR is added only where the byte before the LF is not already CR, so "a\nb\r\n" becomes
// "a\r\nb\r\n". A lone CR is kept.
std::string ToCrLf(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
            out += '\r';
        out += s[i];
    }
    return out;
}

} // namespace orv::platform::base
