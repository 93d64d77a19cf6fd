/*
 * Formats a TDateTime through a picture string by splitting it into runs of one case-folded
 * letter. A TDateTimeWriter decodes the value once, then writes each run as a number, a name from
 * the settings or literal text. Runs that name other pictures (c, t, tt, ddddd, dddddd) recurse
 * into the settings' formats up to MaxNesting levels deep, and all levels append to the same
 * output.
 */
#include "platform/base/DateTimeFormat.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <cstdio>

namespace orv::platform::base {

namespace {

// A picture may name other pictures (c, t, ddddd ...); a settings picture
// that names itself must not recurse without end.
constexpr int MaxNesting = 2;

std::string Number(int value, int digits)
{
    char buf[16];
    // Pads with zeros to digits places; a wider value prints in full, so Number(123, 1) is "123".
    std::snprintf(buf, sizeof buf, "%0*d", digits, value);
    return buf;
}

bool SameAt(std::string_view picture, size_t at, std::string_view token)
{
    // at is always inside picture, so the subtraction cannot wrap.
    return picture.size() - at >= token.size() && SameText(picture.substr(at, token.size()), token);
}

// Whether the hours of picture run on the 12-hour clock.
bool HasMarker(std::string_view picture)
{
    // Quoted text is skipped, so an "am/pm" inside quotes does not switch to the 12-hour clock; an
    // unclosed quote ends the search with false.
    for (size_t i = 0; i < picture.size(); ++i) {
        const char c = picture[i];
        if (c == '"' || c == '\'') {
            const size_t close = picture.find(c, i + 1);
            if (close == std::string_view::npos)
                return false;
            i = close;
        } else if (SameAt(picture, i, "am/pm") || SameAt(picture, i, "a/p") || SameAt(picture, i, "ampm")) {
            return true;
        }
    }
    return false;
}

class TDateTimeWriter
{
public:
    TDateTimeWriter(TDateTime value, const TFormatSettings& settings)
        : m_date(DecodeDate(value)), m_time(DecodeTime(value)), m_dayOfWeek(DayOfWeek(value)), m_settings(settings)
    {}

    void Write(std::string_view picture, int nesting)
    {
        if (nesting > MaxNesting)
            return;
        // Decided per picture, so a nested time format chooses its own clock.
        const bool twelveHours = HasMarker(picture);
        // Remembers the last letter run, so m right after h reads as minutes; literal text and
        // markers do not change it.
        char lastToken = 0;
        for (size_t i = 0; i < picture.size();) {
            const char c = picture[i];
            const char up = UpperChar(c);
            size_t run = 1;
            // Counts the run regardless of case, so "Dd" is one two-letter day run.
            while (i + run < picture.size() && UpperChar(picture[i + run]) == up)
                ++run;
            switch (up) {
            case '"':
            case '\'': {
                const size_t close = picture.find(c, i + 1);
                // An unclosed quote copies the rest of the picture and ends the loop.
                const size_t end = close == std::string_view::npos ? picture.size() : close;
                m_out += picture.substr(i + 1, end - i - 1);
                i = end + 1;
                continue;
            }
            case 'C':
                Write(m_settings.ShortDateFormat, nesting + 1);
                if (m_time.hour || m_time.minute || m_time.second || m_time.msec) {
                    m_out += ' ';
                    Write(m_settings.LongTimeFormat, nesting + 1);
                }
                // Each c is handled on its own, so "cc" writes the date twice.
                run = 1;
                break;
            case 'D':
                run = std::min<size_t>(run, 6);
                // Runs longer than six are cut to six, and the rest starts a new run: seven d's
                // give the long date followed by the day number.
                if (run <= 2)
                    m_out += Number(m_date.day, int(run));
                else if (run == 3)
                    m_out += m_settings.ShortDayNames[size_t(m_dayOfWeek - 1)];
                else if (run == 4)
                    m_out += m_settings.LongDayNames[size_t(m_dayOfWeek - 1)];
                else
                    Write(run == 5 ? m_settings.ShortDateFormat : m_settings.LongDateFormat, nesting + 1);
                break;
            case 'M':
                run = std::min<size_t>(run, 4);
                if (run <= 2 && lastToken == 'H')
                    m_out += Number(m_time.minute, int(run));
                else if (run <= 2)
                    m_out += Number(m_date.month, int(run));
                else
                    m_out += (run == 3 ? m_settings.ShortMonthNames : m_settings.LongMonthNames)[size_t(m_date.month - 1)];
                break;
            case 'Y':
                // One or two y's give the year modulo 100 in two digits; three or more give four
                // digits.
                m_out += run <= 2 ? Number(m_date.year % 100, 2) : Number(m_date.year, 4);
                break;
            case 'H': {
                run = std::min<size_t>(run, 2);
                int hour = m_time.hour;
                // 0 and 12 both print as 12, and 13 prints as 1.
                if (twelveHours) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                m_out += Number(hour, int(run));
                break;
            }
            case 'N':
                run = std::min<size_t>(run, 2);
                m_out += Number(m_time.minute, int(run));
                break;
            case 'S':
                run = std::min<size_t>(run, 2);
                m_out += Number(m_time.second, int(run));
                break;
            case 'Z':
                run = std::min<size_t>(run, 3);
                // z and zz print milliseconds unpadded; zzz pads to three digits.
                m_out += Number(m_time.msec, run == 3 ? 3 : 1);
                break;
            case 'T':
                run = std::min<size_t>(run, 2);
                Write(run == 1 ? m_settings.ShortTimeFormat : m_settings.LongTimeFormat, nesting + 1);
                break;
            case 'A': {
                const bool am = m_time.hour < 12;
                if (SameAt(picture, i, "am/pm")) {
                    // Copies "am" or "pm" in the picture's own letter case, so "AM/PM" gives "AM"
                    // or "PM".
                    m_out += picture.substr(am ? i : i + 3, 2);
                    run = 5;
                } else if (SameAt(picture, i, "a/p")) {
                    m_out += picture.substr(am ? i : i + 2, 1);
                    run = 3;
                } else if (SameAt(picture, i, "ampm")) {
                    m_out += am ? m_settings.TimeAMString : m_settings.TimePMString;
                    run = 4;
                } else {
                    m_out += c;
                    run = 1;
                }
                // Markers skip the lastToken update, so "hh am/pm mm" still reads mm as minutes.
                i += run;
                continue;
            }
            default:
                m_out += c;
                ++i;
                continue;
            }
            lastToken = up;
            i += run;
        }
    }

    std::string& Text() { return m_out; }

private:
    DateParts m_date;
    TimeParts m_time;
    int m_dayOfWeek;
    const TFormatSettings& m_settings;
    std::string m_out;
};

} // namespace

std::string FormatDateTime(std::string_view picture, TDateTime value, const TFormatSettings& settings)
{
    TDateTimeWriter writer(value, settings);
    writer.Write(picture, 0);
    // The writer is a local, so its buffer is moved out rather than copied.
    return std::move(writer.Text());
}

std::string FormatDateTime(std::string_view picture, TDateTime value)
{
    return FormatDateTime(picture, value, FormatSettings());
}

} // namespace orv::platform::base
