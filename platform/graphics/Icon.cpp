/*
 * Decodes an icon file into one image. ChooseEntry reads the directory and picks an entry, whose
 * bytes are then decoded either as PNG or as an icon bitmap. For a bitmap, DecodeDib produces the
 * colour pixels and the transparency is built here, from the 32-bit alpha bytes or else the AND
 * mask. DecodeIcon runs under Guarded, while IconSize checks the header and directory itself and
 * returns false for a non-icon.
 */
#include "platform/graphics/Icon.h"

#include "platform/graphics/Bytes.h"

#include <cstdlib>

namespace orv::platform::graphics {

namespace {

struct TEntry
{
    int Width = 0, Height = 0, Bits = 0;
    uint32_t Size = 0, Offset = 0;
};

// Scores each 16-byte directory entry by its distance from 32 x 32. A tie goes to more bits per
// pixel, and a full tie keeps the earlier entry; a size byte of 0 means 256. Example: 48 x 48 and
// 16 x 16 entries both score 32, so the one with more bits wins. Only the chosen entry's data
// range is checked.
TEntry ChooseEntry(const TBytes& b)
{
    if (b.U16(0) != 0 || (b.U16(2) != 1 && b.U16(2) != 2))
        b.Damaged("no icon header");
    int count = b.U16(4);
    if (count == 0)
        b.Damaged("no images");
    TEntry best;
    int bestDistance = 1 << 30;
    for (int i = 0; i < count; ++i) {
        size_t at = 6 + size_t(i) * 16;
        TEntry e;
        e.Width = b.U8(at) ? b.U8(at) : 256;
        e.Height = b.U8(at + 1) ? b.U8(at + 1) : 256;
        e.Bits = b.U16(at + 6);
        e.Size = b.U32(at + 8);
        e.Offset = b.U32(at + 12);
        int distance = std::abs(e.Width - 32) + std::abs(e.Height - 32);
        if (distance < bestDistance || (distance == bestDistance && e.Bits > best.Bits)) {
            best = e;
            bestDistance = distance;
        }
    }
    b.Need(best.Offset, best.Size);
    return best;
}

// Writes v little-endian over four bytes that s already holds.
void PutLe32(std::string& s, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        s[at + size_t(k)] = char((v >> (8 * k)) & 0xFF);
}

// A bitmap entry: the colour bitmap over the AND mask, the header giving
// both heights together.
TRgbImage DecodeIconDib(std::string_view data)
{
    TBytes b(data, "Icon");
    uint32_t headerSize = b.U32(0);
    if (headerSize < 40 || headerSize > 256)
        b.Damaged("unknown header size " + std::to_string(headerSize));
    int32_t w = b.I32(4), h2 = b.I32(8);
    int bpp = b.U16(14);
    // The stored height counts colour rows and mask rows together, so the image is half of it.
    int32_t h = h2 / 2;
    // Checked before the sizes below are worked out from them.
    if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxPicturePixels)
        b.Damaged("unusable size");
    if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32))
        b.Damaged(std::to_string(bpp) + " bits per pixel");
    std::string header(b.Sub(0, headerSize));
    // The copied header gets the halved height, so DecodeDib decodes only the colour rows.
    PutLe32(header, 8, uint32_t(h));
    uint32_t used = b.U32(32);
    // Colour table: a used-colour count of 1 to 256, or otherwise all 1 << bpp entries, at four
    // bytes each; bitmaps above 8 bits have none.
    size_t table = bpp <= 8 ? (used && used <= 256 ? used : (size_t(1) << bpp)) * 4 : 0;
    std::string info = header + std::string(b.Sub(headerSize, table));
    // Rows are padded to 4 bytes. Example: 32 pixels at 4 bits give (128 + 31) / 32 * 4 = 16
    // bytes.
    size_t stride = (size_t(w) * size_t(bpp) + 31) / 32 * 4;
    size_t bitsAt = headerSize + table;
    size_t colourBytes = stride * size_t(h);
    TRgbImage img = DecodeDib(info, b.Sub(bitsAt, colourBytes));
    img.Alpha.assign(size_t(w) * size_t(h), char(255));
    bool fromAlpha = false;
    // DecodeDib returns no alpha, so the fourth byte of each 32-bit pixel is read here. Rows are
    // stored bottom-up, hence h - 1 - row.
    if (bpp == 32) {
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                uint8_t a = b.U8(bitsAt + stride * size_t(row) + size_t(x) * 4 + 3);
                fromAlpha = fromAlpha || a != 0;
                img.Alpha[size_t(h - 1 - row) * size_t(w) + size_t(x)] = char(a);
            }
    }
    // An alpha channel that is zero everywhere counts as absent, and the mask decides instead.
    if (!fromAlpha) {
        size_t maskStride = (size_t(w) + 31) / 32 * 4, maskAt = bitsAt + colourBytes;
        // Some icons leave the mask out: then the whole image shows.
        if (!b.Has(maskAt, maskStride * size_t(h))) {
            img.Alpha.assign(size_t(w) * size_t(h), char(255));
        } else {
            for (int row = 0; row < h; ++row)
                for (int x = 0; x < w; ++x) {
                    // One bit per pixel, most significant first; a set bit means transparent.
                    bool transparent = (b.U8(maskAt + maskStride * size_t(row) + size_t(x) / 8) >> (7 - x % 8)) & 1;
                    img.Alpha[size_t(h - 1 - row) * size_t(w) + size_t(x)] = transparent ? 0 : char(255);
                }
        }
    }
    return img;
}

// Compares the first 8 bytes with the PNG signature.
bool IsPng(std::string_view data) { return data.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8); }

} // namespace

TRgbImage DecodeIcon(std::string_view file)
{
    return Guarded("Icon", [&] {
        TBytes b(file, "Icon");
        TEntry e = ChooseEntry(b);
        std::string_view data = b.Sub(e.Offset, e.Size);
        return IsPng(data) ? DecodePng(data) : DecodeIconDib(data);
    });
}

bool IconSize(std::string_view file, int& width, int& height)
{
    TBytes b(file, "Icon");
    // Returns false before ChooseEntry when the header or directory entries are missing, so a
    // non-icon is not reported as damage.
    if (!b.Has(0, 6) || b.U16(0) != 0 || (b.U16(2) != 1 && b.U16(2) != 2) || b.U16(4) == 0 ||
        !b.Has(6, size_t(b.U16(4)) * 16))
        return false;
    TEntry e = ChooseEntry(b);
    width = e.Width;
    height = e.Height;
    return true;
}

} // namespace orv::platform::graphics
