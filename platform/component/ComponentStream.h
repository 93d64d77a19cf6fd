#pragma once

#include "platform/component/Reader.h"
#include "platform/component/StreamFormat.h"

#include <string>
#include <string_view>

namespace orv::platform::component {

class TComponent;

// Writing a root: whole, or as its differences from ancestor (the root as the
// ancestor's design alone builds it).
std::string WriteComponentBinary(TComponent* root, const TComponent* ancestor = nullptr);
std::string WriteComponentText(TComponent* root, const TComponent* ancestor = nullptr);
// The binary form in the resource wrapper named resourceName ("AbstractFrame",
// "Report").
std::string WriteComponentRes(std::string_view resourceName, TComponent* root, const TComponent* ancestor = nullptr);

// The outcome of a read: the root, and in tolerant mode what was skipped.
struct TReadResult
{
    TComponent* root = nullptr;
    std::vector<std::string> errors;
};

// Reads a stream in any of its forms (resource, binary, text; told apart by
// their first bytes) into root, or into a new root of the stream's class
// owned by rootOwner when root is nullptr. Malformed data raises in strict
// mode; in tolerant mode what could be read is applied and the rest listed.
TReadResult ReadComponent(std::string_view data, TComponent* root, const TReadOptions& options = {},
                          TComponent* rootOwner = nullptr);

// Conversions between the forms; they keep every value, so binary to text to
// binary gives the same bytes. Malformed input raises.
std::string ObjectBinaryToText(std::string_view binary);
std::string ObjectTextToBinary(std::string_view text);
std::string ObjectResourceToText(std::string_view resource);
std::string ObjectTextToResource(std::string_view text, std::string_view resourceName);

// Stored form data: the working copy keeps the text form, a published
// version the resource deflated with zlib at maximum compression. Readers
// tell them apart by the first byte.
enum class TFormDataKind { Empty, Text, Resource, Zlib };
// 'i' or 'o': text; 0xFF: a resource; anything else is taken as zlib.
TFormDataKind FormDataKind(std::string_view data);
// The resource for stored form data of either form (empty stays empty).
std::string FormDataToResource(std::string_view data, std::string_view resourceName);
// Publishing: the resource deflated at maximum compression (first byte 'x').
std::string CompressFormData(std::string_view resource);
// Checking out: only data whose first byte is 'x' is inflated and turned
// into text; anything else is kept as it is.
std::string FormDataForCheckOut(std::string_view data);
// Saving a working copy: only a resource (first byte 0xFF) is turned into
// text; anything else is kept as it is.
std::string FormDataForSave(std::string_view data);

} // namespace orv::platform::component
