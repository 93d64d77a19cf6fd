#pragma once

#include "platform/base/FormatText.h"

#include <string>
#include <string_view>

// Date-time pictures: the one reader of them for reports, scripts and
// fields. Letters are read without regard to case, in runs:
//   d, dd        day (01); ddd, dddd the short and long day name;
//                ddddd the short date format, dddddd the long one
//   m, mm        month (03); mmm, mmmm the short and long month name;
//                right after an hour (h, hh; literal text may lie between)
//                m and mm are the minutes
//   yy, yyyy     year in two or four digits
//   h, hh        hour, on the 12-hour clock when the picture holds an
//                am/pm marker
//   n, nn        minutes; s, ss seconds; z, zzz milliseconds
//   am/pm, a/p   the marker in the picture's own letters; ampm the
//                settings' TimeAMString and TimePMString
//   t, tt        the short and long time format; c the short date format
//                and, when the time of day is not zero, the long time format
// Text in single or double quotes is copied without quotes; any other
// character, '/' and ':' among them, is copied as it stands.

namespace orv::platform::base {

std::string FormatDateTime(std::string_view picture, TDateTime value, const TFormatSettings& settings);
// With the settings of this run of the program.
std::string FormatDateTime(std::string_view picture, TDateTime value);

} // namespace orv::platform::base
