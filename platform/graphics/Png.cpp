/*
 * Decodes a non-interlaced PNG into separate RGB and alpha planes. Decode walks the chunks and
 * keeps the header fields, the palette, the palette alpha and the joined IDAT data. Inflate then
 * unpacks exactly one filter byte plus one stride per row. Each row is unfiltered against the
 * previous row before its pixels are expanded into the image. Damage is reported through the
 * Damaged call of the TBytes, and DecodePng runs Decode inside Guarded under the same "PNG image"
 * label.
 */
#include "platform/graphics/Icon.h"

#include "platform/graphics/Bytes.h"

#include <zlib.h>

#include <cstdlib>

namespace orv::platform::graphics {

namespace {

// Builds a big-endian 32-bit value, as PNG stores lengths and header fields, from four single-byte
// reads of b.
uint32_t Be32(const TBytes& b, size_t at)
{
    return (uint32_t(b.U8(at)) << 24) | (uint32_t(b.U8(at + 1)) << 16) | (uint32_t(b.U8(at + 2)) << 8) | b.U8(at + 3);
}

// Deflate makes at most 1032 bytes of 1 (a 258-byte copy in two bits).
constexpr size_t kMaxInflateRatio = 1032;

// Inflates exactly the bytes the image needs; more is damage.
std::string Inflate(const TBytes& b, const std::string& data, size_t expected)
{
    // A header of a few bytes must not have us fill hundreds of megabytes
    // before the data runs out.
    if (expected / kMaxInflateRatio > data.size())
        b.Damaged("too little pixel data for the image size");
    // The output is sized to the exact expected length before inflating, so the stream must fill
    // it and no more is ever stored.
    std::string out(expected, '\0');
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        b.Damaged("no memory");
    // zlib's input pointer is not const, but inflate only reads through it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(expected);
    // One call with Z_FINISH inflates as much as fits; whatever the return code, produced must
    // equal expected for the pixels to be accepted.
    int rc = inflate(&z, Z_FINISH);
    size_t produced = expected - z.avail_out;
    // The stream is ended before the check, so its memory is released whether or not the data is
    // refused.
    inflateEnd(&z);
    if ((rc != Z_STREAM_END && rc != Z_BUF_ERROR && rc != Z_OK) || produced != expected)
        b.Damaged("pixel data does not fit the image size");
    return out;
}

// Picks whichever of left (a), up (b) or upper-left (c) is closest to a + b - c, preferring a and
// then b on ties; a=10, b=20, c=15 gives p=15 with distances 5, 5 and 0, so c is chosen.
int Paeth(int a, int b, int c)
{
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

TRgbImage Decode(std::string_view file)
{
    TBytes b(file, "PNG image");
    if (file.substr(0, 8) != std::string_view("\x89PNG\r\n\x1A\n", 8))
        b.Damaged("no PNG signature");
    uint32_t w = 0, h = 0;
    int depth = 0, type = -1;
    std::string palette, paletteAlpha, idat;
    // Chunks are stepped by their length fields, unknown kinds are skipped, and the walk stops at
    // IEND or when fewer than eight bytes remain for a length and kind.
    for (size_t at = 8; b.Has(at, 8);) {
        uint32_t len = Be32(b, at);
        std::string_view kind = b.Sub(at + 4, 4);
        std::string_view body = b.Sub(at + 8, len);
        if (kind == "IHDR") {
            TBytes hb(body, "PNG image");
            w = Be32(hb, 0);
            h = Be32(hb, 4);
            depth = hb.U8(8);
            type = hb.U8(9);
            // Byte 12 of the header is the interlace method, and only 0 is decoded.
            if (hb.U8(12) != 0)
                b.Damaged("interlaced images are not read");
        } else if (kind == "PLTE") {
            palette = body;
        } else if (kind == "tRNS") {
            paletteAlpha = body;
        } else if (kind == "IDAT") {
            // The IDAT bodies together form one zlib stream, so they are joined before inflating.
            idat += body;
        } else if (kind == "IEND") {
            break;
        }
        // Twelve bytes: the length, the kind and the four-byte checksum, which is never checked.
        at += 12 + size_t(len);
    }
    // Channels by colour type: grey 1, RGB 3, palette 1, grey with alpha 2, RGBA 4; any other type
    // leaves 0 and is refused next.
    int channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 0;
    // Samples must be 8 bits, except palette indices, which may also pack 1, 2 or 4 bits.
    if (!channels || !(depth == 8 || (type == 3 && (depth == 1 || depth == 2 || depth == 4))))
        b.Damaged("colour type " + std::to_string(type) + " at " + std::to_string(depth) + " bits");
    // Both are 32-bit: their product fits unsigned 64 bits, not signed ones.
    if (w == 0 || h == 0 || uint64_t(w) * uint64_t(h) > uint64_t(kMaxPicturePixels))
        b.Damaged("unusable size");
    // Bytes per row, rounded up: a 5-pixel palette row at 2 bits takes (5 * 1 * 2 + 7) / 8 = 2
    // bytes.
    size_t stride = (size_t(w) * size_t(channels) * size_t(depth) + 7) / 8;
    // Every row carries a leading filter byte, hence stride + 1 per row.
    std::string raw = Inflate(b, idat, (stride + 1) * size_t(h));
    // Distance to the byte a sample is filtered against: 4 for RGBA at 8 bits, while a 2-bit
    // palette row computes 0 and is raised to 1.
    size_t bpp = std::max<size_t>(1, size_t(channels) * size_t(depth) / 8);
    // prev starts as zeros, which is what the first row reads for its up and upper-left
    // neighbours.
    std::string prev(stride, '\0'), line(stride, '\0');
    TRgbImage img;
    img.Width = int(w);
    img.Height = int(h);
    img.Rgb.resize(size_t(w) * size_t(h) * 3);
    // Alpha starts opaque; only alpha colour types and palette entries covered by tRNS change it.
    img.Alpha.assign(size_t(w) * size_t(h), char(255));
    for (size_t y = 0; y < h; ++y) {
        const char* src = raw.data() + y * (stride + 1);
        int filter = uint8_t(src[0]);
        for (size_t i = 0; i < stride; ++i) {
            int x = uint8_t(src[1 + i]);
            // Neighbours left of the first byte count as 0; x is summed as int and truncated when
            // stored, giving the modulo-256 arithmetic the filters need.
            int a = i >= bpp ? uint8_t(line[i - bpp]) : 0, up = uint8_t(prev[i]),
                c = i >= bpp ? uint8_t(prev[i - bpp]) : 0;
            switch (filter) {
            case 0: break;
            case 1: x += a; break;
            case 2: x += up; break;
            case 3: x += (a + up) / 2; break;
            case 4: x += Paeth(a, up, c); break;
            default: b.Damaged("filter " + std::to_string(filter));
            }
            line[i] = char(x);
        }
        for (size_t x = 0; x < w; ++x) {
            size_t px = y * w + x;
            uint8_t r, g, bl, al = 255;
            if (type == 3) {
                size_t bit = x * size_t(depth);
                // Indices are packed from the high bits: at depth 2, pixel 1 starts at bit 2, so
                // the byte is shifted right by 8 - 2 - 2 = 4 and masked with 3.
                size_t index = (uint8_t(line[bit / 8]) >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
                // An index needs all three of its palette bytes, so a missing or short PLTE is
                // refused here.
                if (index * 3 + 2 >= palette.size())
                    b.Damaged("colour outside the palette");
                r = uint8_t(palette[index * 3]), g = uint8_t(palette[index * 3 + 1]),
                bl = uint8_t(palette[index * 3 + 2]);
                // Palette alpha may be shorter than the palette, and entries beyond it stay
                // opaque.
                if (index < paletteAlpha.size())
                    al = uint8_t(paletteAlpha[index]);
            } else {
                const char* p = line.data() + x * size_t(channels);
                r = uint8_t(p[0]);
                // A grey sample is copied into green and blue.
                g = channels >= 3 ? uint8_t(p[1]) : r;
                bl = channels >= 3 ? uint8_t(p[2]) : r;
                if (channels == 2 || channels == 4)
                    al = uint8_t(p[channels - 1]);
            }
            img.Rgb[px * 3] = char(r);
            img.Rgb[px * 3 + 1] = char(g);
            img.Rgb[px * 3 + 2] = char(bl);
            img.Alpha[px] = char(al);
        }
        // The finished row becomes the up neighbours of the next row, and the old prev buffer is
        // rewritten before any of it is read again.
        prev.swap(line);
    }
    return img;
}

} // namespace

TRgbImage DecodePng(std::string_view file)
{
    return Guarded("PNG image", [&] { return Decode(file); });
}

} // namespace orv::platform::graphics
