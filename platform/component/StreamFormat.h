#pragma once

#include "platform/component/StreamValue.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv::platform::component {

// The two spellings of a component stream (STREAM_FORMAT.md beside this file
// describes them) and the resource wrapper around the binary one.

// How a parser meets malformed input: strict raises base::Exception with the
// offset or line; tolerant keeps what it read up to the fault and records the
// message in errors.
struct TParseResult
{
    TStreamObject root;
    std::vector<std::string> errors;
};

// Binary form: "OVC1" then the root record.
std::string EncodeBinary(const TStreamObject& root);
TParseResult DecodeBinary(std::string_view data, bool strict);
bool IsBinaryForm(std::string_view data);

// Text form: begins with "object", "inherited" or "inline"; lines end CR LF.
std::string EncodeText(const TStreamObject& root);
TParseResult DecodeText(std::string_view text, bool strict);

// The resource wrapper: 0xFF, "ORV", version, the resource name and the
// binary form. The name is "AbstractFrame" for frame designs and "Report" for
// reports; readers do not depend on it.
std::string WrapResource(std::string_view name, std::string_view binary);
// The binary form inside a resource; raises on a malformed wrapper.
std::string_view ResourceBody(std::string_view resource);
std::string ResourceName(std::string_view resource);
bool IsResourceForm(std::string_view data);

// Nesting deeper than this (records, lists, collections) is refused: streams
// come from the database and files and must not exhaust the stack.
constexpr int kMaxStreamDepth = 64;
// The one measure both forms read and write with, in two counts: records
// (the root at depth 0, a child one deeper than its record), and within each
// property its value (at depth 0, a list element and a collection item's value
// one deeper than their value). A value's nesting does not depend on the
// record it sits in, so a component tree that reads writes back whatever
// properties its components then store. The writers refuse a tree the readers
// would refuse, so what is written reads back.
bool StreamDepthFits(const TStreamObject& root);

} // namespace orv::platform::component
