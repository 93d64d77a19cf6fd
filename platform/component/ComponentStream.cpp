/*
 * Front end of component streaming. Writing runs a TWriter over the root and encodes the result as
 * binary, text or a named resource. Reading detects the form from the leading bytes, parses it
 * into a record tree, and passes the root record to a TReader. The conversion helpers go between
 * forms through that tree with strict decoding. The FormData helpers classify stored data as
 * empty, text, resource or zlib, and convert it for storage and check-out.
 */
#include "platform/component/ComponentStream.h"

#include "platform/component/Component.h"
#include "platform/component/Writer.h"

#include "platform/base/Exception.h"
#include "platform/base/ZStream.h"

namespace orv::platform::component {

using base::Exception;

std::string WriteComponentBinary(TComponent* root, const TComponent* ancestor)
{
    return EncodeBinary(TWriter(root, ancestor).WriteRoot());
}

std::string WriteComponentText(TComponent* root, const TComponent* ancestor)
{
    return EncodeText(TWriter(root, ancestor).WriteRoot());
}

std::string WriteComponentRes(std::string_view resourceName, TComponent* root, const TComponent* ancestor)
{
    return WrapResource(resourceName, WriteComponentBinary(root, ancestor));
}

namespace {

bool StartsText(std::string_view data)
{
    // Only the first byte is checked.
    return !data.empty() && (data[0] == 'o' || data[0] == 'i');
}

TParseResult Parse(std::string_view data, bool strict)
{
    // The resource form is tested before the plain binary form, and strict is passed through to
    // the decoder.
    if (IsResourceForm(data))
        return DecodeBinary(ResourceBody(data), strict);
    if (IsBinaryForm(data))
        return DecodeBinary(data, strict);
    if (StartsText(data))
        return DecodeText(data, strict);
    // The header decides the form, in both modes: there is nothing to read.
    throw Exception("Invalid component stream: unknown format");
}

} // namespace

TReadResult ReadComponent(std::string_view data, TComponent* root, const TReadOptions& options, TComponent* rootOwner)
{
    TParseResult parsed = Parse(data, options.strict);
    TReadResult result;
    // An empty class name means the root record could not be read at all.
    if (parsed.root.className.empty()) {
        // Nothing of the root record could be read.
        std::string msg = parsed.errors.empty() ? "Invalid component stream" : parsed.errors.front();
        // In lenient mode with a given root, that root comes back untouched along with the parse
        // errors.
        if (options.strict || !root)
            throw Exception(msg);
        result.root = root;
        result.errors = std::move(parsed.errors);
        return result;
    }
    TReader reader(options);
    result.root = reader.ReadRoot(parsed.root, root, rootOwner);
    result.errors = std::move(parsed.errors);
    // Parse errors come first, then the reader's errors.
    result.errors.insert(result.errors.end(), reader.Errors().begin(), reader.Errors().end());
    return result;
}

std::string ObjectBinaryToText(std::string_view binary)
{
    // Strict decoding makes a conversion raise rather than drop damaged parts.
    return EncodeText(DecodeBinary(binary, true).root);
}

std::string ObjectTextToBinary(std::string_view text)
{
    return EncodeBinary(DecodeText(text, true).root);
}

std::string ObjectResourceToText(std::string_view resource)
{
    return ObjectBinaryToText(ResourceBody(resource));
}

std::string ObjectTextToResource(std::string_view text, std::string_view resourceName)
{
    return WrapResource(resourceName, ObjectTextToBinary(text));
}

TFormDataKind FormDataKind(std::string_view data)
{
    if (data.empty())
        return TFormDataKind::Empty;
    // Text is tested before resource. Anything else is reported as Zlib without checking its
    // bytes.
    if (StartsText(data))
        return TFormDataKind::Text;
    if (IsResourceForm(data))
        return TFormDataKind::Resource;
    return TFormDataKind::Zlib;
}

std::string FormDataToResource(std::string_view data, std::string_view resourceName)
{
    switch (FormDataKind(data)) {
    case TFormDataKind::Empty:
        return {};
    case TFormDataKind::Text:
        return ObjectTextToResource(data, resourceName);
    case TFormDataKind::Resource:
    // Resource and Zlib both fall through to decompression.
    case TFormDataKind::Zlib:
        break;
    }
    // The stored rule: anything not text is a zlib stream.
    return base::ZDecompress(data);
}

std::string CompressFormData(std::string_view resource)
{
    return base::ZCompress(resource, base::ZLevel::Max);
}

std::string FormDataForCheckOut(std::string_view data)
{
    // Data not starting with 'x', including empty data, is returned unchanged.
    if (data.empty() || data[0] != 'x')
        return std::string(data);
    return ObjectResourceToText(base::ZDecompress(data));
}

std::string FormDataForSave(std::string_view data)
{
    // Only the resource form is converted to text; anything else is stored as given.
    if (!IsResourceForm(data))
        return std::string(data);
    return ObjectResourceToText(data);
}

} // namespace orv::platform::component
