#pragma once

// Little-endian records of the report's two binary formats (view records and
// prepared pages), and the string formats they carry.

#include "platform/base/Stream.h"
#include "platform/base/StringList.h"

#include <cstdint>
#include <string>

namespace orv::reports {

using platform::base::TStream;

// The stream version written by this engine, and the one a reader is at.
inline constexpr uint8_t frCurrentVersion = 24;
uint8_t& frVersion();

void WriteU8(TStream& s, uint8_t v);
void WriteU16(TStream& s, uint16_t v);
void WriteI32(TStream& s, int32_t v);
void WriteF32(TStream& s, float v);
uint8_t ReadU8(TStream& s);
uint16_t ReadU16(TStream& s);
int32_t ReadI32(TStream& s);
float ReadF32(TStream& s);

// What a report stream may hold for a position or size (report pixels,
// tenths of a millimetre), and for a count or spacing that multiplies one:
// far enough inside int that sums, doubled gaps and columns times their gap
// cannot overflow.
inline constexpr int32_t frMaxCoordinate = 1000000;
inline constexpr int32_t frMaxFactor = 1000;
// A value read that must lie within [min, max], else the stream is refused
// naming what: 'Invalid report stream: <what> <value>'.
int32_t ReadI32In(TStream& s, int32_t min, int32_t max, const char* what);
// A finite value within [min, max].
float ReadF32In(TStream& s, float min, float max, const char* what);
[[noreturn]] void InvalidReportValue(const char* what, const std::string& value);

// Strings: from version 23 a 16-bit length and the bytes; below it a
// one-byte length (older files). Longer strings are refused on writing.
void WriteFrString(TStream& s, const std::string& text);
std::string ReadFrString(TStream& s);
// String lists: from version 23 a 32-bit count and that many strings; below
// it one string with the lines joined by CR LF.
void WriteFrStrings(TStream& s, const platform::base::TStringList& lines);
void ReadFrStrings(TStream& s, platform::base::TStringList& lines);

} // namespace orv::reports
