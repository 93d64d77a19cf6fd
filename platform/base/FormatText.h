#pragma once

#include "platform/base/DateTime.h"

#include <array>
#include <string>
#include <string_view>

// Number and date texts of fields and values: the short forms the program
// shows by default and the display formats of numeric fields ("0.00").

namespace orv::platform::base {

// The decimal separator of the numbers the windows show and read: the one
// of the user's formats (FormatSettings), a comma on a Russian machine.
// Numbers of files, statements and scripts never take it (NumberText.h).
char DecimalSeparator();
// Sets it in the user's formats, for the rest of the run.
void SetDecimalSeparator(char separator);

// How numbers and dates are written for a reader (printed reports): the
// thousands separator (empty for none), the decimal separator, the date and
// time pictures (see DateTimeFormat.h) and the names of months and days
// (days from Sunday).
struct TFormatSettings
{
    std::string ThousandSeparator = " ";
    char DecimalSeparator = '.';
    std::string ShortDateFormat = "dd.mm.yyyy";
    std::string LongDateFormat = "d mmmm yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::array<std::string, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                  "July",    "August",   "September", "October", "November", "December"};
    std::array<std::string, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
};
// The settings of this run of the program: the system locale's until changed.
TFormatSettings& FormatSettings();
// Overwrites settings with what the named system locale ("": the user's)
// gives; what it leaves open stays. False when there is no such locale.
bool ReadLocaleFormats(TFormatSettings& settings, const char* localeName = "");

// Up to 15 significant digits, no exponent for ordinary magnitudes: 1.5, 100,
// 0.1, with DecimalSeparator.
std::string FloatToStr(double value);
// What a person typed: accepts either '.' or the decimal separator,
// surrounding blanks, a sign and an exponent.
bool TryStrToFloat(std::string_view text, double& value);

// Display format of numbers: up to three sections "positive;negative;zero";
// '0' a digit always shown, '#' a digit shown when significant, the first '.'
// the decimal point (later ones add nothing), ',' thousands grouping, text in
// quotes and any other character literal. The negative section shows the
// absolute value; without it the sign is prefixed. DecimalSeparator and a
// blank between thousands.
std::string FormatFloat(std::string_view format, double value);
// The same with the separators of settings.
std::string FormatFloat(std::string_view format, double value, const TFormatSettings& settings);
// FloatToStr with the decimal separator of settings.
std::string FloatToStr(double value, const TFormatSettings& settings);

// "dd.mm.yyyy", "hh:nn:ss" and both joined by a blank (the time left out when zero).
std::string DateToStr(TDateTime value);
std::string TimeToStr(TDateTime value);
std::string DateTimeToStr(TDateTime value);
// Reads "d.m.yyyy" with an optional "h:n[:s]" after a blank; two-digit years are 20xx below 50.
bool TryStrToDateTime(std::string_view text, TDateTime& value);

} // namespace orv::platform::base
