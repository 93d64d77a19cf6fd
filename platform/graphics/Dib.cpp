/*
 * Decodes device-independent bitmaps into RGB images, with an alpha plane when a fourth mask is
 * given. The input can be a header and pixels given apart, a packed header-and-pixels block, or a
 * whole .bmp file; the file also writes 24-bit .bmp files, flattens alpha and crops. Decode checks
 * every header field before it allocates and charges the pixel count to an optional shared budget.
 * All reads go through TBytes, so short data raises base::Exception, and Guarded turns memory
 * failures into the same exception. Images are stored top row first, with three bytes per pixel in
 * red, green, blue order.
 */
#include "platform/graphics/Dib.h"

#include "platform/graphics/Bytes.h"

#include <algorithm>
#include <vector>

namespace orv::platform::graphics {

// Packs red into bits 0 to 7, green into 8 to 15 and blue into 16 to 23; x and y must lie inside
// the image.
int32_t TRgbImage::Pixel(int x, int y) const
{
    size_t at = (size_t(y) * size_t(Width) + size_t(x)) * 3;
    return uint8_t(Rgb[at]) | (uint8_t(Rgb[at + 1]) << 8) | (uint8_t(Rgb[at + 2]) << 16);
}

namespace {

// Position of the lowest set bit and the width of a colour mask.
void MaskShape(uint32_t mask, int& shift, int& bits)
{
    // Example: mask 0x03E0 gives shift 5 and bits 5; for a mask with a gap only the lowest run of
    // set bits counts, and a zero mask gives 0 and 0.
    shift = 0;
    bits = 0;
    if (!mask)
        return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++bits;
    }
}

uint8_t MaskedChannel(uint32_t v, uint32_t mask)
{
    int shift, bits;
    MaskShape(mask, shift, bits);
    if (!bits)
        return 0;
    uint32_t c = (v & mask) >> shift;
    uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    // Scales the channel to 0..255: with a 5-bit mask, 31 gives 255 and 16 gives 16 * 255 / 31 =
    // 131; the 64-bit product keeps a 32-bit mask from overflowing.
    return uint8_t(uint64_t(c) * 255 / max);
}

// A run paints at most 255 pixels for its two bytes. Line ends and skips
// leave pixels in the first colour, which writers use for a margin, not for
// most of a large picture: a run-length bitmap beyond a small one that is
// more than twice what its runs could paint is damage, not a picture (a
// header of a few bytes would otherwise cost a second and 256 MB).
constexpr int64_t kRleAnyDataPixels = 256 * 256;
constexpr int64_t kRlePixelsPerByte = 256;

// Run-length encoded bits into one palette index per pixel, bottom row first.
std::vector<uint8_t> Unpack(const TBytes& b, int w, int h, int bpp)
{
    // Pixels that no run reaches keep index 0, the first palette colour.
    std::vector<uint8_t> idx(size_t(w) * size_t(h), 0);
    // Skips and runs past the line's end may pile up beyond any int.
    int64_t x = 0, y = 0;
    size_t at = 0;
    // Writes past the right edge or the top are dropped but still advance x, so a run that is too
    // long cannot wrap onto the next row.
    auto put = [&](uint8_t v) {
        if (x < w && y < h)
            idx[size_t(y) * size_t(w) + size_t(x)] = v;
        ++x;
    };
    // Stops at the end of the data, at the end-of-bitmap code, or once the rows are used up,
    // whichever comes first.
    while (b.Has(at, 2) && y < h) {
        uint8_t n = b.U8(at), c = b.U8(at + 1);
        at += 2;
        if (n) {
            // Encoded mode repeats one byte n times, or at 4 bits alternates its high and low
            // nibbles: n=3 and c=0x12 give 1, 2, 1.
            for (int k = 0; k < n; ++k)
                put(bpp == 8 ? c : uint8_t(k % 2 ? c & 15 : c >> 4));
        } else if (c == 0) {
            x = 0;
            ++y;
        } else if (c == 1) {
            break;
        } else if (c == 2) {
            // Delta: the next two bytes move the position right and up; reading them raises if
            // they are missing.
            x += b.U8(at);
            y += b.U8(at + 1);
            at += 2;
        } else {
            // Absolute mode: c literal pixels, one byte each, or two per byte at 4 bits, so c=5 at
            // 4 bits takes 3 bytes, padded to an even 4.
            size_t bytes = bpp == 8 ? c : (size_t(c) + 1) / 2;
            b.Need(at, bytes);
            for (int k = 0; k < c; ++k) {
                uint8_t v = b.U8(at + (bpp == 8 ? size_t(k) : size_t(k) / 2));
                put(bpp == 8 ? v : uint8_t(k % 2 ? v & 15 : v >> 4));
            }
            at += (bytes + 1) / 2 * 2;
        }
    }
    return idx;
}

TRgbImage Decode(std::string_view infoData, std::string_view bitsData, TPixelBudget* budget)
{
    TBytes info(infoData, "Bitmap"), bits(bitsData, "Bitmap");
    uint32_t headerSize = info.U32(0);
    int64_t w, h;
    int bpp;
    uint32_t compression = 0, used = 0;
    size_t entry = 4;
    // A 12-byte header has 16-bit sizes, 3-byte palette entries and no compression or colour-count
    // fields.
    if (headerSize == 12) {
        w = info.U16(4);
        h = info.I16(6);
        bpp = info.U16(10);
        entry = 3;
    } else if (headerSize >= 40 && headerSize <= 256) {
        w = info.I32(4);
        h = info.I32(8);
        bpp = info.U16(14);
        compression = info.U32(16);
        used = info.U32(32);
    } else {
        info.Damaged("unknown header size " + std::to_string(headerSize));
    }
    bool topDown = h < 0;
    h = h < 0 ? -h : h;
    // w and h are 64-bit, so the product cannot overflow before it is compared with
    // kMaxPicturePixels.
    if (w <= 0 || h <= 0 || w * h > kMaxPicturePixels)
        info.Damaged("unusable size " + std::to_string(w) + " x " + std::to_string(h));
    if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32))
        info.Damaged(std::to_string(bpp) + " bits per pixel");
    // Run-length data is accepted only as code 1 at 8 bits or code 2 at 4 bits; codes 3 and 6 mean
    // colour masks.
    bool rle = (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4);
    if (!(compression == 0 || compression == 3 || compression == 6 || rle))
        info.Damaged("compression " + std::to_string(compression));
    // Example: 100 bytes of runs allow max(65536, 25600) = 65536 pixels, so a claimed 1000 x 1000
    // bitmap is refused.
    if (rle && w * h > std::max(kRleAnyDataPixels, int64_t(bits.Size()) * kRlePixelsPerByte))
        info.Damaged("run-length data too short for " + std::to_string(w) + " x " + std::to_string(h));
    // The pixels are charged before any allocation, so bitmaps that together exceed the budget
    // raise before their pixels are decoded.
    if (budget)
        budget->Take(w * h);
    // Colour masks of 16 and 32 bits: after a plain header when marked as
    // bit fields, inside the newer headers.
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t tableAt = headerSize;
    if (compression == 3 || compression == 6) {
        int n = compression == 6 ? 4 : 3;
        // The masks are read at offset 40 in both cases: just after a 40-byte header, which then
        // moves the palette past them, or inside a larger header.
        for (int k = 0; k < n; ++k)
            masks[k] = info.U32(40 + size_t(k) * 4);
        if (headerSize == 40)
            tableAt += size_t(n) * 4;
    } else if (bpp == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bpp == 32) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        // A colour count of 0 or above 256 means the full 1 << bpp; entries past the end of the
        // info data read as 0, which is black.
        size_t n = used && used <= 256 ? used : (size_t(1) << bpp);
        for (size_t i = 0; i < n; ++i) {
            size_t at = tableAt + i * entry;
            palette.push_back(info.Has(at, 3) ? info.U(at, 3) : 0);
        }
    }
    // Rows are padded to whole 32-bit words: 3 pixels at 24 bits need 9 bytes and take 12, and 10
    // pixels at 1 bit take 4.
    size_t stride = (size_t(w) * size_t(bpp) + 31) / 32 * 4;
    // Before the pixels are made: a header claims what it likes.
    if (!rle)
        bits.Need(0, stride * size_t(h));
    TRgbImage img;
    img.Width = int(w);
    img.Height = int(h);
    img.Rgb.resize(size_t(w) * size_t(h) * 3);
    auto set = [&](int x, int row, uint32_t bgr) {
        // Rows are counted in stored order; in a bottom-up bitmap stored row 0 is the image's last
        // line.
        int y = topDown ? row : int(h) - 1 - row;
        size_t at = (size_t(y) * size_t(w) + size_t(x)) * 3;
        img.Rgb[at] = char((bgr >> 16) & 0xFF);
        img.Rgb[at + 1] = char((bgr >> 8) & 0xFF);
        img.Rgb[at + 2] = char(bgr & 0xFF);
    };
    auto colour = [&](size_t index) { return index < palette.size() ? palette[index] : 0u; };
    if (rle) {
        // Run-length bitmaps are always bottom-up.
        if (topDown)
            info.Damaged("top-down run-length bitmap");
        std::vector<uint8_t> idx = Unpack(bits, int(w), int(h), bpp);
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x)
                set(x, row, colour(idx[size_t(row) * size_t(w) + size_t(x)]));
        return img;
    }
    // Only code 6 with a nonzero fourth mask gives an alpha plane.
    bool alpha = bpp == 32 && (compression == 6 ? masks[3] != 0 : false);
    if (alpha)
        img.Alpha.resize(size_t(w) * size_t(h));
    for (int row = 0; row < h; ++row) {
        size_t line = stride * size_t(row);
        for (int x = 0; x < w; ++x) {
            uint32_t bgr;
            if (bpp == 24) {
                // The bytes are stored blue, green, red, so reading them little-endian gives
                // 0xRRGGBB.
                bgr = bits.U(line + size_t(x) * 3, 3);
            } else if (bpp == 16 || bpp == 32) {
                uint32_t v = bits.U(line + size_t(x) * size_t(bpp / 8), bpp / 8);
                bgr = (uint32_t(MaskedChannel(v, masks[0])) << 16) | (uint32_t(MaskedChannel(v, masks[1])) << 8) |
                      MaskedChannel(v, masks[2]);
                if (alpha) {
                    int y = topDown ? row : int(h) - 1 - row;
                    img.Alpha[size_t(y) * size_t(w) + size_t(x)] = char(MaskedChannel(v, masks[3]));
                }
            } else {
                size_t bit = size_t(x) * size_t(bpp);
                unsigned byte = bits.U8(line + bit / 8);
                // The leftmost pixel is in the high bits: at 4 bits x=0 shifts by 4 and x=1 by 0;
                // at 1 bit x=0 shifts by 7.
                bgr = colour((byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1));
            }
            set(x, row, bgr);
        }
    }
    return img;
}

// Measures the header, masks and palette that come before the pixels in a packed bitmap, following
// the same rules Decode uses to find them.
size_t PackedHeaderSize(const TBytes& b)
{
    uint32_t headerSize = b.U32(0);
    if (headerSize == 12) {
        int bpp = b.U16(10);
        return 12 + (bpp <= 8 ? (size_t(1) << bpp) * 3 : 0);
    }
    int bpp = b.U16(14);
    uint32_t compression = b.U32(16), used = b.U32(32);
    size_t size = headerSize;
    if (headerSize == 40 && (compression == 3 || compression == 6))
        size += compression == 6 ? 16 : 12;
    // Above 8 bits up to 256 optional 4-byte entries may still follow, and they are skipped.
    if (bpp <= 8)
        size += (used && used <= 256 ? used : (size_t(1) << bpp)) * 4;
    else
        size += size_t(std::min<uint32_t>(used, 256)) * 4;
    return size;
}

} // namespace

void TPixelBudget::Take(int64_t pixels)
{
    // Throws when this bitmap exceeds what is left, and takes none of it in that case.
    if (pixels > m_left)
        throw base::Exception(std::string(m_what) + " is damaged: its bitmaps hold more than " +
                              std::to_string(kMaxPicturePixels) + " pixels");
    m_left -= pixels;
}

TRgbImage DecodeDib(std::string_view info, std::string_view bits, TPixelBudget* budget)
{
    return Guarded("Bitmap", [&] { return Decode(info, bits, budget); });
}

TRgbImage DecodePackedDib(std::string_view packed, TPixelBudget* budget)
{
    TBytes b(packed, "Bitmap");
    size_t header = PackedHeaderSize(b);
    // A header that claims more than the packed data holds raises here as damage.
    b.Need(0, header);
    return DecodeDib(packed.substr(0, header), packed.substr(header), budget);
}

TRgbImage DecodeBmpFile(std::string_view file)
{
    TBytes b(file, "Bitmap");
    // 18 bytes cover the 14-byte file header and the info header's size field.
    if (b.Size() < 18 || file.substr(0, 2) != "BM")
        b.Damaged("no bitmap file header");
    uint32_t offBits = b.U32(10);
    // The pixel offset counts from the file start; the info header is whatever lies between the
    // file header and that offset.
    if (offBits < 14 || offBits > b.Size())
        b.Damaged("pixel offset " + std::to_string(offBits));
    return DecodeDib(file.substr(14, offBits - 14), file.substr(offBits));
}

std::string EncodeBmpFile(const TRgbImage& image)
{
    // Rows are padded to 4 bytes, so width 5 needs 15 bytes and takes 16; 54 is the 14-byte file
    // header plus the 40-byte info header.
    size_t stride = (size_t(image.Width) * 3 + 3) / 4 * 4, size = 54 + stride * size_t(image.Height);
    std::string d;
    auto put = [&](uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            d += char((v >> (8 * k)) & 0xFF);
    };
    d = "BM";
    put(uint32_t(size), 4), put(0, 4), put(54, 4);
    // After the header size, width, height, one plane and 24 bits come six zero fields: no
    // compression, and no size, resolution or colour counts.
    put(40, 4), put(uint32_t(image.Width), 4), put(uint32_t(image.Height), 4), put(1, 2), put(24, 2);
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    for (int row = image.Height - 1; row >= 0; --row) { // bottom-up
        size_t start = d.size();
        for (int x = 0; x < image.Width; ++x) {
            size_t at = (size_t(row) * size_t(image.Width) + size_t(x)) * 3;
            d += image.Rgb[at + 2], d += image.Rgb[at + 1], d += image.Rgb[at];
        }
        d.resize(start + stride, '\0');
    }
    return d;
}

void FlattenOnWhite(TRgbImage& image)
{
    if (image.Alpha.empty())
        return;
    for (size_t i = 0; i < image.Alpha.size(); ++i) {
        unsigned a = uint8_t(image.Alpha[i]);
        for (size_t c = 0; c < 3; ++c) {
            unsigned v = uint8_t(image.Rgb[i * 3 + c]);
            // Blends onto white with rounding: v=0 at a=128 gives (255 * 127 + 127) / 255 = 127.
            image.Rgb[i * 3 + c] = char((v * a + 255 * (255 - a) + 127) / 255);
        }
    }
    image.Alpha.clear();
}

TRgbImage Crop(const TRgbImage& image, int x, int y, int w, int h)
{
    // In 64 bits: a source rectangle read from a file may end past the
    // largest int, and then it still shows what lies inside the image.
    auto clip = [](int from, int size, int limit, int& lo, int& hi) {
        // Example: x=-5 and w=10 on width 8 give columns 0 up to 5; a negative size gives an empty
        // range.
        int64_t a = std::clamp<int64_t>(from, 0, limit);
        lo = int(a);
        hi = int(std::clamp<int64_t>(int64_t(from) + std::max(size, 0), a, limit));
    };
    int x0, x1, y0, y1;
    clip(x, w, image.Width, x0, x1);
    clip(y, h, image.Height, y0, y1);
    // A rectangle that covers the whole image returns the image as it is, alpha included.
    if (x0 == 0 && y0 == 0 && x1 == image.Width && y1 == image.Height)
        return image;
    TRgbImage out;
    out.Width = x1 - x0;
    out.Height = y1 - y0;
    for (int row = y0; row < y1; ++row) {
        size_t at = size_t(row) * size_t(image.Width) + size_t(x0);
        out.Rgb.append(image.Rgb, at * 3, size_t(out.Width) * 3);
        if (!image.Alpha.empty())
            out.Alpha.append(image.Alpha, at, size_t(out.Width));
    }
    return out;
}

} // namespace orv::platform::graphics
