#pragma once

#include <string>
#include <string_view>

// Number text of files, streams, statements, PDFs, settings and script
// sources: '.' as the decimal point, no grouping, whatever the C library's
// locale says (Qt sets that locale from the environment, and a Russian
// machine has a decimal comma). Every reader and writer of such text calls
// these; display text goes through FormatText.h instead.

namespace orv::platform::base {

// The shortest text that reads back as the same double: "0.1", "2.5", "1e+20",
// "-0", "inf", "nan".
std::string NumberText(double value);
// At most `digits` significant digits, as printf's "%.*g" writes in the C locale.
std::string NumberTextGeneral(double value, int digits);
// `decimals` digits after the point, as printf's "%.*f" writes in the C locale.
std::string NumberTextFixed(double value, int decimals);

// The whole text as a number: an optional sign ('+' too), digits with an
// optional '.' fraction and exponent, or "inf"/"infinity"/"nan"; no blanks.
// A magnitude beyond the double's range gives an infinity (or zero), as the
// C library's reader does, so "1e9999" still reads. False for anything else;
// value is then left alone.
bool ParseNumber(std::string_view text, double& value);
bool ParseNumber(std::string_view text, long double& value);
// The longest number at the start of text, read as ParseNumber reads it;
// the count of characters used, 0 when none start a number.
size_t ParseNumberPrefix(std::string_view text, double& value);

} // namespace orv::platform::base
