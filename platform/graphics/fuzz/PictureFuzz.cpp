// libFuzzer target for the picture readers, as a picture stored in a report
// or a database field reaches them: bitmaps, icons, PNG images and both
// metafile formats, told apart by their first bytes as the reports do. Any
// bytes end in our own error or in pixels that match their size; a bitmap
// written back reads back the same; a metafile hands its sink only finite
// numbers and whole images. Work and memory beyond what the bytes can hold
// show as libFuzzer's timeouts and memory limits.
//
// ORV_FUZZ_PICTURE=bmp|png|ico|wmf|emf keeps a campaign to one format:
// inputs of the others return at once (so the corpus does not drift to
// them), and the number of inputs read as that format is printed at exit.

#include "platform/graphics/Icon.h"
#include "platform/graphics/Metafile.h"

#include "platform/base/Exception.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace orv::platform::graphics;
using orv::platform::base::Exception;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckImage(const TRgbImage& img)
{
    Check(img.Width > 0 && img.Height > 0);
    Check(int64_t(img.Width) * img.Height <= kMaxPicturePixels);
    size_t pixels = size_t(img.Width) * size_t(img.Height);
    Check(img.Rgb.size() == pixels * 3);
    Check(img.Alpha.empty() || img.Alpha.size() == pixels);
}

bool Finite(TPointF p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// Draws nothing; aborts on what no painter or PDF page could take.
class TCheckingSink : public TMetafileSink
{
public:
    void DrawPath(const TMfPath& path, const TMfPen* pen, const TMfBrush*, bool, TMfRaster) override
    {
        for (const auto& step : path.Steps)
            for (int k = 0; k < step.Points(); ++k)
                Check(Finite(step.P[k]));
        Check(!pen || (std::isfinite(pen->Width) && pen->Width >= 0));
    }
    void DrawText(const TMfText& text) override
    {
        Check(Finite(text.Origin));
        Check(std::isfinite(text.Height) && text.Height > 0);
        Check(std::isfinite(text.Angle));
    }
    void DrawImage(const TRgbImage& image, const TRectF& target, TMfRaster) override
    {
        CheckImage(image);
        Check(Finite({target.Left, target.Top}) && Finite({target.Right, target.Bottom}));
    }
    void SetClip(const TRectF* clip) override
    {
        Check(!clip || (Finite({clip->Left, clip->Top}) && Finite({clip->Right, clip->Bottom})));
    }
};

void Metafile(std::string_view bytes)
{
    TMetafileInfo info = ReadMetafileInfo(bytes);
    Check(info.Kind != TMetafileKind::None);
    Check(info.Width >= 0 && info.Height >= 0);
    TCheckingSink sink;
    // At its own size, as the preview draws it, and onto a page.
    PlayMetafile(bytes, sink, {0, 0, double(info.Width), double(info.Height)});
    PlayMetafile(bytes, sink, {56.7, 785.2, 538.6, 42.5});
}

int32_t Le32(std::string_view bytes, size_t at)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | uint8_t(bytes[at + size_t(k)]);
    return int32_t(v);
}

void Bitmap(std::string_view bytes)
{
    TRgbImage img = DecodeBmpFile(bytes);
    CheckImage(img);
    TRgbImage again = DecodeBmpFile(EncodeBmpFile(img));
    Check(again.Width == img.Width && again.Height == img.Height && again.Rgb == img.Rgb);
    // A source rectangle from the file's last bytes, as a metafile's blit
    // takes it from the record.
    if (bytes.size() >= 32) {
        size_t at = bytes.size() - 16;
        int32_t x = Le32(bytes, at), y = Le32(bytes, at + 4), w = Le32(bytes, at + 8), h = Le32(bytes, at + 12);
        TRgbImage part = Crop(img, x, y, w, h);
        auto side = [](int64_t from, int64_t size, int64_t limit) {
            int64_t a = std::clamp<int64_t>(from, 0, limit);
            return std::clamp<int64_t>(from + std::max<int64_t>(size, 0), a, limit) - a;
        };
        Check(part.Width == side(x, w, img.Width) && part.Height == side(y, h, img.Height));
        Check(part.Rgb.size() == size_t(part.Width) * size_t(part.Height) * 3);
    }
}

void Icon(std::string_view bytes)
{
    int w = 0, h = 0;
    try {
        if (IconSize(bytes, w, h))
            Check(w > 0 && w <= 256 && h > 0 && h <= 256);
    } catch (const Exception&) {
    }
    TRgbImage img = DecodeIcon(bytes);
    CheckImage(img);
    Check(img.Alpha.size() == img.Rgb.size() / 3);
    FlattenOnWhite(img);
    Check(img.Alpha.empty());
}

// The format by its first bytes, as the reports tell pictures apart.
std::string FormatOf(std::string_view bytes)
{
    auto starts = [&](std::string_view signature) { return bytes.substr(0, signature.size()) == signature; };
    if (starts("BM"))
        return "bmp";
    if (starts(std::string_view("\x89PNG", 4)))
        return "png";
    if (starts(std::string_view("\0\0\1\0", 4)) || starts(std::string_view("\0\0\2\0", 4)))
        return "ico";
    switch (MetafileKindOf(bytes)) {
    case TMetafileKind::Emf: return "emf";
    case TMetafileKind::None: return "";
    default: return "wmf";
    }
}

struct TCampaign
{
    std::string Format;
    long Read = 0;
    TCampaign()
    {
        if (const char* pinned = std::getenv("ORV_FUZZ_PICTURE"))
            Format = pinned;
    }
    ~TCampaign()
    {
        if (!Format.empty())
            std::fprintf(stderr, "%ld inputs read as %s\n", Read, Format.c_str());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TCampaign campaign;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string format = FormatOf(bytes);
    if (format.empty() || (!campaign.Format.empty() && format != campaign.Format))
        return 0;
    ++campaign.Read;
    try {
        if (format == "bmp")
            Bitmap(bytes);
        else if (format == "png")
            CheckImage(DecodePng(bytes));
        else if (format == "ico")
            Icon(bytes);
        else
            Metafile(bytes);
    } catch (const Exception&) {
        // refused with our own error: what the callers expect of damage
    }
    return 0;
}
