/*
 * Keeps a picture as a kind code and its raw bytes. Loading tells the kind from the leading bytes
 * and checks icons and metafiles by decoding them. Size reads dimensions from the bytes on each
 * call, and DefineProperties streams kind and bytes together as one binary Data property.
 */
#include "reports/TfrPicture.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/component/Filer.h"
#include "platform/component/Reader.h"
#include "platform/component/Writer.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Metafile.h"
#include "platform/os/Paths.h"

#include <cstdlib>

namespace orv::reports {

using namespace platform::component;
using platform::base::Exception;
namespace graphics = platform::graphics;

ORV_IMPLEMENT_CLASS_NO_PROPS(TfrPicture, TPersistent)

void TfrPicture::Clear()
{
    ImageKind = pkNone;
    Data.clear();
}

void TfrPicture::LoadFromBytes(std::string bytes)
{
    // A prefix test; data shorter than a signature never matches it. The metafile reader is asked
    // only after the fixed signatures fail.
    auto starts = [&](std::string_view sig) { return bytes.compare(0, sig.size(), sig) == 0; };
    uint8_t kind;
    if (starts("BM"))
        kind = pkBitmap;
    else if (starts("\xFF\xD8"))
        kind = pkJpeg;
    else if (starts(std::string_view("\x00\x00\x01\x00", 4)))
        kind = pkIcon;
    else if (graphics::MetafileKindOf(bytes) != graphics::TMetafileKind::None)
        kind = pkMetafile;
    else
        throw Exception("Unknown picture format");
    // Built and checked in a temporary, so unknown or damaged data throws before this picture
    // changes.
    TfrPicture loaded;
    loaded.ImageKind = kind;
    loaded.Data = std::move(bytes);
    loaded.Check("");
    ImageKind = loaded.ImageKind;
    Data = std::move(loaded.Data);
}

void TfrPicture::LoadFromFile(const std::string& fileName)
{
    LoadFromBytes(platform::base::ReadFileToString(platform::os::NativePath(fileName)));
}

// Little-endian 32-bit read; 0 when the four bytes are not all present.
static int32_t Le32(const std::string& d, size_t at)
{
    if (d.size() < at + 4)
        return 0;
    return int32_t(uint8_t(d[at]) | (uint8_t(d[at + 1]) << 8) | (uint8_t(d[at + 2]) << 16) |
                   (uint32_t(uint8_t(d[at + 3])) << 24));
}

// The same segment walk as the PDF writer's, but only markers 0xC0 to 0xC3 give a size; false when
// the chain breaks or runs out.
static bool JpegSize(const std::string& d, int& w, int& h)
{
    size_t i = 2;
    while (i + 9 < d.size()) {
        if (uint8_t(d[i]) != 0xFF)
            return false;
        uint8_t marker = uint8_t(d[i + 1]);
        int len = (uint8_t(d[i + 2]) << 8) | uint8_t(d[i + 3]);
        if (marker >= 0xC0 && marker <= 0xC3) {
            h = (uint8_t(d[i + 5]) << 8) | uint8_t(d[i + 6]);
            w = (uint8_t(d[i + 7]) << 8) | uint8_t(d[i + 8]);
            return true;
        }
        i += 2 + len;
    }
    return false;
}

void TfrPicture::Size(int& w, int& h) const
{
    w = h = 0;
    switch (ImageKind) {
    case pkBitmap:
        // Read from fixed header offsets; the height is made positive, since the stored value may
        // be negative.
        w = Le32(Data, 18);
        h = std::abs(Le32(Data, 22));
        break;
    case pkJpeg: JpegSize(Data, w, h); break;
    case pkIcon:
    case pkMetafile:
        // A damaged picture has no size; Check() tells why.
        try {
            if (ImageKind == pkIcon) {
                graphics::TRgbImage image = graphics::DecodeIcon(Data);
                w = image.Width;
                h = image.Height;
            } else {
                graphics::TMetafileInfo info = graphics::ReadMetafileInfo(Data);
                w = info.Width;
                h = info.Height;
            }
        } catch (const Exception&) {
            w = h = 0;
        }
        break;
    default: break;
    }
}

int TfrPicture::Width() const
{
    // Each call runs Size, which decodes icons and metafiles again.
    int w, h;
    Size(w, h);
    return w;
}

int TfrPicture::Height() const
{
    int w, h;
    Size(w, h);
    return h;
}

void TfrPicture::Check(const std::string& owner) const
{
    // Only metafiles and icons are decoded here; bitmaps and JPEG files pass unchecked.
    if (Empty() || (ImageKind != pkMetafile && ImageKind != pkIcon))
        return;
    try {
        if (ImageKind == pkIcon)
            (void)graphics::DecodeIcon(Data);
        else
            (void)graphics::ReadMetafileInfo(Data);
    } catch (const Exception& e) {
        // With no owner the reader's message goes out alone, otherwise as "owner: message".
        throw Exception(owner.empty() ? std::string(e.what()) : owner + ": " + e.what());
    }
}

void TfrPicture::Assign(const TPersistent* source)
{
    if (auto* p = ObjectAs<TfrPicture>(source)) {
        ImageKind = p->ImageKind;
        Data = p->Data;
        return;
    }
    TPersistent::Assign(source);
}

void TfrPicture::DefineProperties(TFiler& filer)
{
    // Kind byte, then the image bytes.
    const auto* ancestor = ObjectAs<TfrPicture>(filer.Ancestor());
    // Written when this picture or its ancestor holds data, and skipped when kind and bytes both
    // match the ancestor.
    bool hasData = !Empty() || (ancestor && !ancestor->Empty());
    if (ancestor && ancestor->ImageKind == ImageKind && ancestor->Data == Data)
        hasData = false;
    // The writer puts kind 0 for an empty picture, so a 3-byte bitmap is written as 4 bytes, the
    // first being 1.
    filer.DefineProperty(
        "Data",
        [this](TReader&, const TStreamValue& value) {
            // The first byte is the kind and the rest is Data; kinds above pkJpeg are rejected,
            // and kind 0 with bytes loads but stays Empty.
            if (value.type != TStreamValue::Type::Binary || value.text.empty())
                throw Exception("Invalid property value");
            uint8_t kind = uint8_t(value.text[0]);
            if (kind > pkJpeg)
                throw Exception("Invalid property value");
            ImageKind = kind;
            Data = value.text.substr(1);
        },
        [this](TWriter&) { return TStreamValue::Binary(std::string(1, char(Empty() ? 0 : ImageKind)) + Data); },
        hasData);
}

} // namespace orv::reports
