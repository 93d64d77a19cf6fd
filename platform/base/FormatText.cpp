/*
 * Turns numbers, dates and times into display text and back, and fills TFormatSettings from the
 * system locale. FormatFloat splits a format into sections, picks one by the value's sign, and
 * hands it to FormatSection, which reads the picture characters and then shapes the fixed-point
 * text NumberTextFixed gives. The run's settings live in one static that FormatSettings builds
 * with ReadLocaleFormats on its first call. DecimalSeparator and SetDecimalSeparator read and
 * write that static, and the one-argument FloatToStr and FormatFloat take their separators from it
 * through ProgramSettings. Date texts use a fixed day.month.year form, not the locale pictures.
 */
#include "platform/base/FormatText.h"

#include "platform/base/NumberText.h"
#include "platform/base/Text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <vector>

namespace orv::platform::base {

namespace {

// Zero-pads the clock fields of TimeToStr to two places: 7 gives "07", 12 stays "12".
std::string TwoDigits(int v)
{
    char s[8];
    std::snprintf(s, sizeof s, "%02d", v);
    return s;
}

// Splits at each ';' outside quotes, and the quote characters stay in the section text for
// FormatSection to read again. Example: "0.00;(0.00);'none'" gives "0.00", "(0.00)" and "'none'".
// A format with no ';' gives one section, and "0;;x" gives an empty second section, which
// FormatFloat treats as absent.
std::vector<std::string> SplitSections(std::string_view format)
{
    std::vector<std::string> sections(1);
    // Holds the quote character that opened the current quoted run, or 0 outside one; a quote of
    // the other kind inside it is plain text.
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            // The ';' itself belongs to no section.
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// One section applied to a non-negative value.
std::string FormatSection(const std::string& section, double value, const TFormatSettings& settings)
{
    // minInt counts '0' before the point, maxDec counts every placeholder after it, and minDec is
    // the position of the last '0' after it, so "0.0#0" gives minDec 3 and maxDec 3.
    int minInt = 0, minDec = 0, maxDec = 0;
    bool thousands = false, seenPoint = false, anyDigit = false;
    std::string prefix, suffix;
    char quote = 0;
    for (char c : section) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                (anyDigit ? suffix : prefix) += c;
            continue;
        }
        switch (c) {
        case '"':
        case '\'':
            quote = c;
            break;
        // Text between placeholders ends up before the number: in "0-0" the '-' first lands in
        // suffix and the second '0' moves it to prefix, so 12 shows as "-12".
        case '0':
        case '#':
            if (!suffix.empty()) // digits after literal text: keep the text in place
                prefix += suffix, suffix.clear();
            anyDigit = true;
            if (seenPoint) {
                ++maxDec;
                if (c == '0')
                    minDec = maxDec;
            } else if (c == '0') {
                ++minInt;
            }
            break;
        case '.':
            seenPoint = true; // a later point adds nothing
            break;
        // A ',' after the point is dropped; before it, wherever it stands, it only switches
        // grouping on.
        case ',':
            if (!seenPoint)
                thousands = true;
            break;
        default:
            (anyDigit ? suffix : prefix) += c;
        }
    }
    // A section with no placeholders shows only its text, whatever the value.
    if (!anyDigit)
        return prefix + suffix;

    // Rounds to maxDec decimals first; the trimming below then drops trailing zeros that only '#'
    // stood for.
    const std::string digits = NumberTextFixed(value, maxDec);
    std::string intPart = digits, decPart;
    auto point = digits.find('.');
    if (point != std::string::npos) {
        intPart = digits.substr(0, point);
        decPart = digits.substr(point + 1);
    }
    // Example: "0.0#" with 2.5 gives "2.50", which is trimmed to "2.5"; with 2.25 it keeps "2.25".
    while (static_cast<int>(decPart.size()) > minDec && decPart.back() == '0')
        decPart.pop_back();
    // With no '0' before the point, a zero integer part disappears: "#.##" with 0.5 shows ".5",
    // and "#" with 0 shows an empty string.
    if (intPart == "0" && minInt == 0)
        intPart.clear();
    while (static_cast<int>(intPart.size()) < minInt)
        intPart.insert(intPart.begin(), '0');
    // Puts the separator before each digit that has a multiple of three digits after it. Example:
    // "#,##0.00" with 1234.5 gives intPart "1234" and n 4, so the separator goes before i 1,
    // giving "1 234" and then "1 234,50" with a decimal comma.
    if (thousands && intPart.size() > 3) {
        std::string grouped;
        int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                grouped += settings.ThousandSeparator;
            grouped += intPart[i];
        }
        intPart = grouped;
    }
    std::string result = prefix + intPart;
    if (!decPart.empty())
        result += settings.DecimalSeparator + decPart;
    return result + suffix;
}

// Reads at most maxDigits decimal digits from pos and leaves pos after them; true when at least
// one was read. With maxDigits 2, "2024" gives 20 and stops before "24".
bool ReadInt(std::string_view text, size_t& pos, int& value, int maxDigits)
{
    size_t start = pos;
    value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))
           && static_cast<int>(pos - start) < maxDigits)
        value = value * 10 + (text[pos++] - '0');
    return pos > start;
}

// The picture of a locale's strftime format ("%d.%m.%Y" gives "dd.mm.yyyy");
// false for a directive that has no picture. Letters of the locale's own
// text are quoted, so that they are not read as picture letters.
bool PictureFromLocale(const char* format, std::string& picture)
{
    // Cleared first, so a failed read leaves an empty picture and the caller keeps its own
    // setting.
    picture.clear();
    if (!format || !*format)
        return false;
    std::string literal;
    // Letters in literal text would be read as picture letters, so such a run is wrapped in double
    // quotes: "%d de %B" gives dd" de "mmmm.
    auto flush = [&] {
        if (literal.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos)
            picture += '"' + literal + '"';
        else
            picture += literal;
        literal.clear();
    };
    for (const char* p = format; *p; ++p) {
        // A '%' at the very end has no directive and is kept as literal text.
        if (*p != '%' || !p[1]) {
            literal += *p;
            continue;
        }
        const char directive = *++p;
        const char* part = nullptr;
        switch (directive) {
        case 'd': part = "dd"; break;
        case 'e': part = "d"; break;
        case 'm': part = "mm"; break;
        case 'Y': part = "yyyy"; break;
        case 'y': part = "yy"; break;
        case 'b':
        case 'h': part = "mmm"; break;
        case 'B': part = "mmmm"; break;
        case 'a': part = "ddd"; break;
        case 'A': part = "dddd"; break;
        case 'D': part = "mm/dd/yy"; break;
        case 'F': part = "yyyy-mm-dd"; break;
        case 'H':
        case 'I': part = "hh"; break;
        case 'M': part = "nn"; break;
        case 'S': part = "ss"; break;
        case 'p': part = "ampm"; break;
        case 'r': part = "hh:nn:ss ampm"; break;
        case 'R': part = "hh:nn"; break;
        case 'T': part = "hh:nn:ss"; break;
        case '%': literal += '%'; continue;
        // Any directive not listed, such as %j, makes the whole format unusable as a picture.
        default: picture.clear(); return false;
        }
        // Pending literal text is written before the directive's picture, so the order of the
        // format is kept.
        flush();
        picture += part;
    }
    flush();
    return true;
}

// The separators of the numbers the windows show: the user's decimal
// separator and a blank between thousands.
TFormatSettings ProgramSettings()
{
    // Starts from the defaults, so the thousands separator is the default blank and the names and
    // pictures are the built-in ones; only the decimal separator comes from the user's settings.
    TFormatSettings settings;
    settings.DecimalSeparator = DecimalSeparator();
    return settings;
}

} // namespace

char DecimalSeparator()
{
    // A locale whose thousands separator holds its decimal one could not
    // read its own numbers back: '.' then.
    const TFormatSettings& user = FormatSettings();
    // Example: with a decimal ',' and a thousands separator "," the result is '.'.
    return user.ThousandSeparator.find(user.DecimalSeparator) == std::string::npos ? user.DecimalSeparator : '.';
}

void SetDecimalSeparator(char separator)
{
    // Writes into the static of FormatSettings, so later DecimalSeparator calls and the
    // one-argument FloatToStr and FormatFloat use it.
    FormatSettings().DecimalSeparator = separator;
}

std::string FloatToStr(double value)
{
    return FloatToStr(value, ProgramSettings());
}

std::string FloatToStr(double value, const TFormatSettings& settings)
{
    // Writes 15 significant digits in the C form, then swaps the point for the chosen separator:
    // 0.1 gives "0,1" with a comma. An exponent, if written, stays as it is.
    std::string s = NumberTextGeneral(value, 15);
    for (char& c : s)
        if (c == '.')
            c = settings.DecimalSeparator;
    return s;
}

TFormatSettings& FormatSettings()
{
    // Built once, on the first call, from the user's locale; a function-local static is
    // initialized only once even with several threads, and every caller shares and may change this
    // one object.
    static TFormatSettings settings = [] {
        TFormatSettings s;
        ReadLocaleFormats(s);
        return s;
    }();
    return settings;
}

bool ReadLocaleFormats(TFormatSettings& settings, const char* localeName)
{
    // Works on its own locale object, so the process's global locale is not changed; loc is freed
    // before returning true.
    locale_t loc = newlocale(LC_ALL_MASK, localeName, static_cast<locale_t>(0));
    if (!loc)
        return false;
    const char* dp = nl_langinfo_l(RADIXCHAR, loc);
    // Only a one-byte radix character fits the char field; a longer one leaves the old separator.
    if (dp && dp[0] && !dp[1])
        settings.DecimalSeparator = dp[0];
    if (const char* sep = nl_langinfo_l(THOUSEP, loc)) {
        // The program's text is single-byte: the no-break and thin spaces
        // of UTF-8 locales become a blank.
        const std::string utf8 = sep;
        if (utf8 == "\xC2\xA0" || utf8 == "\xE2\x80\xAF" || utf8 == "\xE2\x80\x89")
            settings.ThousandSeparator = " ";
        else if (std::strcmp(nl_langinfo_l(CODESET, loc), "UTF-8") == 0)
            settings.ThousandSeparator = FromUtf8(utf8);
        else
            settings.ThousandSeparator = utf8;
    }
    // Names are converted from UTF-8 only when the locale's code set is exactly "UTF-8".
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, loc), "UTF-8") == 0;
    std::string picture;
    if (PictureFromLocale(nl_langinfo_l(D_FMT, loc), picture))
        settings.ShortDateFormat = picture;
    // ShortTimeFormat is the long picture with its first ":ss" removed, and erase runs only after
    // LongTimeFormat took its copy: "hh:nn:ss" gives "hh:nn". A picture without seconds serves for
    // both.
    if (PictureFromLocale(nl_langinfo_l(T_FMT, loc), picture)) {
        settings.LongTimeFormat = picture;
        const auto seconds = picture.find(":ss");
        settings.ShortTimeFormat = seconds == std::string::npos ? picture : picture.erase(seconds, 3);
    }
    // A name the code page cannot hold keeps the one it had: a name of
    // question marks helps nobody.
    auto name = [&](nl_item item, std::string& target) {
        const char* text = nl_langinfo_l(item, loc);
        if (!text || !*text)
            return;
        if (!utf8) {
            target = text;
        } else if (auto exact = FromUtf8Exact(text)) {
            target = *exact;
        }
    };
    // ABMON_1 and MON_1 are January, and ABDAY_1 and DAY_1 are Sunday, matching the order of the
    // arrays.
    for (int i = 0; i < 12; ++i) {
        name(static_cast<nl_item>(ABMON_1 + i), settings.ShortMonthNames[size_t(i)]);
        name(static_cast<nl_item>(MON_1 + i), settings.LongMonthNames[size_t(i)]);
    }
    for (int i = 0; i < 7; ++i) {
        name(static_cast<nl_item>(ABDAY_1 + i), settings.ShortDayNames[size_t(i)]);
        name(static_cast<nl_item>(DAY_1 + i), settings.LongDayNames[size_t(i)]);
    }
    name(AM_STR, settings.TimeAMString);
    name(PM_STR, settings.TimePMString);
    freelocale(loc);
    return true;
}

bool TryStrToFloat(std::string_view text, double& value)
{
    // A person types the separator the program shows them (a comma on a
    // Russian machine) or a point, as on any keypad.
    const char separator = DecimalSeparator();
    std::string s;
    // Example with a decimal comma: " 1,5 " and "1.5" both become 1.5, while "1,234.5" becomes
    // "1.234.5" and fails.
    for (char c : text)
        s += (c == '.' || c == separator) ? '.' : c;
    // Only blanks and tabs around the number are dropped, because ParseNumber itself takes none.
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    s = s.substr(b, e - b + 1);
    double v = 0;
    // An infinity or NaN, whether typed or from an out-of-range magnitude such as "1e9999", is
    // refused, and value is left alone.
    if (!ParseNumber(s, v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

std::string FormatFloat(std::string_view format, double value)
{
    return FormatFloat(format, value, ProgramSettings());
}

std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings)
{
    // An empty format falls back to the general 15-digit text.
    if (format.empty())
        return FloatToStr(value, settings);
    auto sections = SplitSections(format);
    // A negative value uses the second section with its absolute value when that section is
    // non-empty; otherwise it uses the first section with a '-' in front.
    if (value < 0) {
        if (sections.size() > 1 && !sections[1].empty())
            return FormatSection(sections[1], -value, settings);
        std::string s = FormatSection(sections[0], -value, settings);
        // A value that rounds to zero shows no sign.
        return s.find_first_of("123456789") == std::string::npos ? s : "-" + s;
    }
    // The zero section is used only for a value that compares equal to zero, which includes -0.0,
    // since that is not below zero.
    if (value == 0 && sections.size() > 2 && !sections[2].empty())
        return FormatSection(sections[2], value, settings);
    return FormatSection(sections[0], value, settings);
}

std::string DateToStr(TDateTime value)
{
    // Always day.month.year with a four-digit year, whatever ShortDateFormat holds.
    DateParts d = DecodeDate(value);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day, d.month, d.year);
    return buf;
}

std::string TimeToStr(TDateTime value)
{
    TimeParts t = DecodeTime(value);
    // Milliseconds are not shown.
    return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string DateTimeToStr(TDateTime value)
{
    TimeParts t = DecodeTime(value);
    // The time is dropped only when all four parts, milliseconds included, are zero, so a value
    // holding only milliseconds prints "00:00:00".
    if (t.hour == 0 && t.minute == 0 && t.second == 0 && t.msec == 0)
        return DateToStr(value);
    return DateToStr(value) + " " + TimeToStr(value);
}

bool TryStrToDateTime(std::string_view text, TDateTime& value)
{
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    int day = 0, month = 0, year = 0;
    // Day and month may each be followed by '.' or '/', and the two may differ: "5/3.2024" reads
    // as 5 March 2024.
    if (!ReadInt(text, pos, day, 2) || pos >= text.size() || (text[pos] != '.' && text[pos] != '/'))
        return false;
    ++pos;
    if (!ReadInt(text, pos, month, 2) || pos >= text.size() || (text[pos] != '.' && text[pos] != '/'))
        return false;
    ++pos;
    size_t yearStart = pos;
    if (!ReadInt(text, pos, year, 4))
        return false;
    // One or two year digits are moved into a century, so 24 gives 2024 and 75 gives 1975; three
    // or four digits are taken as written.
    if (pos - yearStart <= 2)
        year += year < 50 ? 2000 : 1900;
    TDateTime date = 0;
    // The date is checked before any time is read, so a bad date fails even with a good time.
    if (!TryEncodeDate(year, month, day, date))
        return false;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    int hour = 0, minute = 0, second = 0;
    // Anything left after the date and blanks must be a time, so "1.1.2024 x" fails on the 'x'.
    if (pos < text.size()) {
        if (!ReadInt(text, pos, hour, 2) || pos >= text.size() || text[pos] != ':')
            return false;
        ++pos;
        if (!ReadInt(text, pos, minute, 2))
            return false;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!ReadInt(text, pos, second, 2))
                return false;
        }
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        // Only blanks may follow the time, and the hour, minute and second must pass IsValidTime.
        if (pos != text.size() || !IsValidTime(hour, minute, second, 0))
            return false;
    }
    value = date + EncodeTime(hour, minute, second, 0);
    return true;
}

} // namespace orv::platform::base
