// TrueType files read as far as embedding needs: the table directory, the
// character map, metrics and outlines by glyph.

#include "reports/TfrPdfFont.h"

#include "reports/FrEngine.h"
#include "reports/TfrMemoView.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace orv::reports {

using platform::base::Exception;

namespace {

// Reads a big-endian 16-bit value. Any read past the end throws, so a short table makes the load
// fail.
uint16_t U16(const std::string& d, size_t at)
{
    if (at + 2 > d.size())
        throw Exception("Truncated font table");
    return uint16_t((uint8_t(d[at]) << 8) | uint8_t(d[at + 1]));
}

// Takes the same bytes as signed, so 0xFFE3 gives -29.
int16_t S16(const std::string& d, size_t at) { return int16_t(U16(d, at)); }

// Made of two 16-bit reads, each checked against the size.
uint32_t U32(const std::string& d, size_t at)
{
    return (uint32_t(U16(d, at)) << 16) | U16(d, at + 2);
}

// Writes big-endian, as TrueType files store numbers.
void Put16(std::string& d, uint16_t v)
{
    d += char(v >> 8);
    d += char(v & 0xFF);
}

void Put32(std::string& d, uint32_t v)
{
    Put16(d, uint16_t(v >> 16));
    Put16(d, uint16_t(v & 0xFFFF));
}

// Sums the data as big-endian 32-bit words, padding the last word with zeros and wrapping modulo
// 2^32. "ABCDE" gives 0x41424344 + 0x45000000.
uint32_t CheckSum(const std::string& d)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < d.size(); i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < d.size() ? uint8_t(d[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// Tables an embedded outline font needs; layout tables stay out (the
// document places every glyph itself).
const char* const kKeptTables[] = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head",
                                   "hhea", "hmtx", "loca", "maxp", "name", "post", "prep"};

} // namespace

// Loads the tables and metrics needed for embedding. Any failure throws one Exception that names
// the file.
TfrTrueTypeFont::TfrTrueTypeFont(const std::string& fileName) : m_fileName(fileName)
{
    std::string data;
    try {
        data = platform::base::ReadFileToString(fileName);
    } catch (const Exception&) {
        throw Exception("Font file \"" + fileName + "\" cannot be read");
    }
    try {
        // Only these two sfnt versions are accepted; anything else is rejected.
        uint32_t version = U32(data, 0);
        if (version != 0x00010000 && version != 0x74727565)
            throw Exception("not TrueType");
        // The table directory follows the 12-byte header, with one 16-byte record per table: tag,
        // checksum, offset, length.
        int count = U16(data, 4);
        for (int i = 0; i < count; ++i) {
            size_t rec = 12 + size_t(i) * 16;
            std::string tag = data.substr(rec, 4);
            uint32_t offset = U32(data, rec + 8), length = U32(data, rec + 12);
            if (size_t(offset) + length > data.size())
                throw Exception("table outside the file");
            m_tables[tag] = data.substr(offset, length);
        }
        // The loader and Subset read these tables without further checks, so a font lacking any of
        // them is refused.
        for (const char* tag : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cmap"})
            if (!Table(tag))
                throw Exception(std::string("no table ") + tag);
        const std::string& head = *Table("head");
        // From head: units per em at 18, the bounding box at 36 to 43, and the loca format at 50
        // (nonzero means 32-bit offsets).
        m_unitsPerEm = U16(head, 18);
        if (m_unitsPerEm == 0)
            throw Exception("no units per em");
        for (int k = 0; k < 4; ++k)
            m_box[k] = S16(head, 36 + size_t(k) * 2);
        bool longLoca = S16(head, 50) != 0;
        // numGlyphs from maxp bounds the glyph numbers accepted everywhere below.
        m_numGlyphs = U16(*Table("maxp"), 4);
        const std::string& hhea = *Table("hhea");
        m_ascent = S16(hhea, 4);
        m_descent = S16(hhea, 6);
        // Only the first numberOfHMetrics glyphs have their own advance. Later glyphs reuse the
        // last one, which Width handles.
        int metrics = U16(hhea, 34);
        const std::string& hmtx = *Table("hmtx");
        for (int g = 0; g < metrics && g < m_numGlyphs; ++g)
            m_advances.push_back(U16(hmtx, size_t(g) * 4));
        const std::string& loca = *Table("loca");
        // loca has one more entry than there are glyphs, the last one closing the final glyph.
        // Short offsets are stored halved, so 0x0010 means byte 32.
        for (int g = 0; g <= m_numGlyphs; ++g)
            m_loca.push_back(longLoca ? U32(loca, size_t(g) * 4) : uint32_t(U16(loca, size_t(g) * 2)) * 2);
        // Every glyph's range must be in order and lie inside glyf; Subset copies these ranges
        // without checking again.
        for (int g = 0; g < m_numGlyphs; ++g)
            if (m_loca[size_t(g)] > m_loca[size_t(g) + 1] || m_loca[size_t(g) + 1] > Table("glyf")->size())
                throw Exception("glyph outside its table");
        m_capHeight = m_ascent;
        // Cap height comes from OS/2 version 2 or later; otherwise the ascent is used.
        if (const std::string* os2 = Table("OS/2"); os2 && U16(*os2, 0) >= 2 && os2->size() >= 90)
            m_capHeight = S16(*os2, 88);
        // The italic angle is a 16.16 fixed number, and the division keeps whole degrees, so -12.5
        // becomes -12.
        if (const std::string* post = Table("post"))
            m_italicAngle = int(int32_t(U32(*post, 4)) / 65536);
        ReadCmap(*Table("cmap"));
        if (const std::string* name = Table("name")) {
            // The name table holds the record count at 2, the string storage offset at 4, and
            // 12-byte records from 6. Name id 6 is the PostScript name, and the first one that
            // leaves any allowed characters wins.
            int n = U16(*name, 2), strings = U16(*name, 4);
            for (int i = 0; i < n && m_psName.empty(); ++i) {
                size_t rec = 6 + size_t(i) * 12;
                int platform = U16(*name, rec), id = U16(*name, rec + 6);
                size_t len = U16(*name, rec + 8), off = size_t(strings) + U16(*name, rec + 10);
                if (id != 6 || off + len > name->size())
                    continue;
                std::string raw = name->substr(off, len), ps;
                // Windows names are UTF-16; the PostScript name is ASCII.
                for (size_t k = platform == 3 ? 1 : 0; k < raw.size(); k += platform == 3 ? 2 : 1)
                    if (std::isalnum(uint8_t(raw[k])) || raw[k] == '-')
                        ps += raw[k];
                m_psName = ps;
            }
        }
        // This fallback is used when no usable PostScript name was found.
        if (m_psName.empty())
            m_psName = "EmbeddedFont";
    } catch (const Exception& e) {
        throw Exception("Font file \"" + fileName + "\" is not a usable TrueType font: " + e.Message());
    }
}

// Returns nullptr for a table the file lacks.
const std::string* TfrTrueTypeFont::Table(const char* tag) const
{
    auto it = m_tables.find(tag);
    return it == m_tables.end() ? nullptr : &it->second;
}

// Fills m_cmap from a format 4 subtable. A Windows Unicode one (platform 3, encoding 1) wins; a
// platform 0 one is used only if met before any other. Offset 0 cannot hold a subtable, so best
// staying 0 means none was found.
void TfrTrueTypeFont::ReadCmap(const std::string& cmap)
{
    // The Unicode map of segments (format 4): Windows Unicode first.
    int count = U16(cmap, 2);
    size_t best = 0;
    for (int i = 0; i < count; ++i) {
        size_t rec = 4 + size_t(i) * 8;
        int platform = U16(cmap, rec), encoding = U16(cmap, rec + 2);
        uint32_t offset = U32(cmap, rec + 4);
        if (offset + 2 > cmap.size() || U16(cmap, offset) != 4)
            continue;
        if ((platform == 3 && encoding == 1) || (platform == 0 && best == 0))
            best = offset;
    }
    if (best == 0)
        throw Exception("no Unicode character map");
    // Format 4 layout: the segment count times two at 6, end codes from 14, a two-byte pad, then
    // start codes, deltas and range offsets, each taking segments × 2 bytes.
    int segments = U16(cmap, best + 6) / 2;
    size_t ends = best + 14, starts = ends + size_t(segments) * 2 + 2, deltas = starts + size_t(segments) * 2,
           ranges = deltas + size_t(segments) * 2;
    for (int s = 0; s < segments; ++s) {
        uint32_t end = U16(cmap, ends + size_t(s) * 2), start = U16(cmap, starts + size_t(s) * 2);
        uint16_t delta = U16(cmap, deltas + size_t(s) * 2);
        size_t rangeAt = ranges + size_t(s) * 2;
        uint16_t range = U16(cmap, rangeAt);
        // Code 0xFFFF belongs to the terminating segment and is never mapped.
        for (uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
            uint16_t g;
            // Without a range offset, the glyph is the code plus delta modulo 65536: start 0x41
            // with delta 0xFFE3 maps 'A' to glyph 36.
            if (range == 0) {
                g = uint16_t(c + delta);
            } else {
                // A range offset counts from its own position in the table, so the glyph array
                // entry for c is found relative to rangeAt.
                g = U16(cmap, rangeAt + range + (c - start) * 2);
                if (g != 0)
                    g = uint16_t(g + delta);
            }
            // Glyph 0 and glyphs past numGlyphs are not recorded, so GlyphOf returns 0 for those
            // characters.
            if (g != 0 && g < m_numGlyphs)
                m_cmap.emplace(c, g);
        }
    }
}

uint16_t TfrTrueTypeFont::GlyphOf(uint32_t codePoint) const
{
    auto it = m_cmap.find(codePoint);
    return it == m_cmap.end() ? 0 : it->second;
}

int TfrTrueTypeFont::Width(uint16_t glyph) const
{
    if (m_advances.empty())
        return 0;
    // Glyph numbers beyond the metrics take the last advance.
    return Scale(m_advances[std::min<size_t>(glyph, m_advances.size() - 1)]);
}

void TfrTrueTypeFont::BoundingBox(int box[4]) const
{
    for (int k = 0; k < 4; ++k)
        box[k] = Scale(m_box[k]);
}

// Builds a font file holding only the outlines of used glyphs, the glyphs their composites need,
// and glyph 0. Glyph numbers stay the same: unused glyphs remain as empty entries in loca.
std::string TfrTrueTypeFont::Subset(const std::set<uint16_t>& used) const
{
    const std::string& glyf = *Table("glyf");
    // Composite glyphs bring the glyphs they are built from.
    std::set<uint16_t> keep = used;
    keep.insert(0);
    std::vector<uint16_t> pending(keep.begin(), keep.end());
    while (!pending.empty()) {
        uint16_t g = pending.back();
        pending.pop_back();
        if (g >= m_numGlyphs)
            continue;
        size_t at = m_loca[g], end = m_loca[size_t(g) + 1];
        // A negative contour count marks a composite glyph. A glyph shorter than the 10-byte
        // header has no components to follow.
        if (end - at < 10 || S16(glyf, at) >= 0)
            continue;
        size_t p = at + 10;
        for (;;) {
            // Each component starts with flags and a glyph number. Then come two arguments of one
            // byte each, or two bytes each when flag 0x1 is set, and an optional scale of 2, 4 or
            // 8 bytes as flags 0x8, 0x40 or 0x80 say.
            uint16_t flags = U16(glyf, p), part = U16(glyf, p + 2);
            if (keep.insert(part).second)
                pending.push_back(part);
            p += 4 + ((flags & 0x1) ? 4 : 2);
            if (flags & 0x8)
                p += 2;
            else if (flags & 0x40)
                p += 4;
            else if (flags & 0x80)
                p += 8;
            // Flag 0x20 announces another component; the loop also stops where the glyph's data
            // ends.
            if (!(flags & 0x20) || p + 4 > end)
                break;
        }
    }
    std::string newGlyf, newLoca;
    // Every glyph keeps its loca entry; an unused glyph's offset equals the next one, giving it no
    // outline.
    for (int g = 0; g < m_numGlyphs; ++g) {
        Put32(newLoca, uint32_t(newGlyf.size()));
        if (keep.count(uint16_t(g))) {
            newGlyf += glyf.substr(m_loca[size_t(g)], m_loca[size_t(g) + 1] - m_loca[size_t(g)]);
            // Each outline starts on a four-byte boundary.
            while (newGlyf.size() % 4)
                newGlyf += '\0';
        }
    }
    Put32(newLoca, uint32_t(newGlyf.size()));

    // std::map orders the tables by tag, so the directory comes out sorted in ascending tag order.
    std::map<std::string, std::string> tables;
    for (const char* tag : kKeptTables)
        if (const std::string* t = Table(tag))
            tables[tag] = *t;
    tables["glyf"] = newGlyf;
    tables["loca"] = newLoca;
    std::string& head = tables["head"];
    head.replace(8, 4, std::string(4, '\0')); // checksum adjustment, set below
    // The new loca is always written with 32-bit offsets, so head's loca format is set to 1.
    head[50] = 0;
    head[51] = 1; // long offsets

    std::string out;
    uint16_t n = uint16_t(tables.size());
    uint16_t power = 1, log2 = 0;
    // searchRange, entrySelector and rangeShift come from the largest power of two not above the
    // table count: 13 tables give 128, 3 and 80.
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    Put32(out, 0x00010000);
    Put16(out, n);
    Put16(out, uint16_t(power * 16));
    Put16(out, log2);
    Put16(out, uint16_t(n * 16 - power * 16));
    // Table data starts right after the directory, and each table is padded to four bytes.
    size_t offset = 12 + size_t(n) * 16;
    std::string body;
    size_t headAt = 0;
    for (const auto& [tag, data] : tables) {
        out += tag;
        Put32(out, CheckSum(data));
        Put32(out, uint32_t(offset + body.size()));
        Put32(out, uint32_t(data.size()));
        // head's position is noted so its checksum adjustment can be written after the whole file
        // is summed.
        if (tag == "head")
            headAt = offset + body.size();
        body += data;
        while (body.size() % 4)
            body += '\0';
    }
    out += body;
    // By the TrueType rule, the adjustment makes the whole file sum to 0xB1B0AFBA. head's checksum
    // in the directory was taken with this field still zero, as the rule requires.
    uint32_t adjust = 0xB1B0AFBA - CheckSum(out);
    for (int k = 0; k < 4; ++k)
        out[headAt + 8 + size_t(k)] = char((adjust >> (24 - 8 * k)) & 0xFF);
    return out;
}

// Decodes UTF-8, where the lead byte gives the number of continuation bytes, so C3 A9 gives 0xE9.
// A sequence cut short by the end of the text keeps the bits read so far.
std::vector<uint32_t> Utf8CodePoints(const std::string& u)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < u.size();) {
        uint8_t c = uint8_t(u[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + size_t(k) < u.size(); ++k)
            cp = (cp << 6) | (uint8_t(u[i + size_t(k)]) & 0x3F);
        i += size_t(extra) + 1;
        out.push_back(cp);
    }
    return out;
}

std::vector<uint32_t> TextCodePoints(const std::string& text)
{
    std::vector<uint32_t> out = Utf8CodePoints(platform::base::ToUtf8(text));
    // Drops code point 1, matching PdfString, which leaves out '\1'.
    std::erase(out, 1u);
    return out;
}

// Returns a modifiable reference, so callers can point the font lookup at another folder before
// exporting.
std::string& PdfFontFolder()
{
    static std::string folder = "/usr/share/fonts/truetype/dejavu";
    return folder;
}

// Maps a report font onto a file in PdfFontFolder by its name and style. "Times New Roman" bold
// italic gives DejaVuSerif-BoldItalic.ttf, and "Arial" italic gives DejaVuSans-Oblique.ttf.
std::string PdfFontFileFor(const TfrFont& font)
{
    std::string name = platform::base::UpperCase(font.Name);
    // Style bit 2 is bold and bit 1 is italic.
    bool bold = font.Style & 2, italic = font.Style & 1;
    auto has = [&](const char* part) { return name.find(part) != std::string::npos; };
    std::string family = "DejaVuSans";
    // Monospaced names are checked first. A name containing SANS stays sans even if it also
    // contains SERIF.
    if (has("MONO") || has("COURIER") || has("CONSOL") || has("FIXED"))
        family = "DejaVuSansMono";
    else if (!has("SANS") && (has("TIMES") || has("SERIF") || has("ROMAN") || has("GEORGIA") || has("GARAMOND")))
        family = "DejaVuSerif";
    // Serif files use "Italic" in their names, the others "Oblique".
    std::string slant = family == "DejaVuSerif" ? "Italic" : "Oblique";
    std::string suffix;
    if (bold && italic)
        suffix = "-Bold" + slant;
    else if (bold)
        suffix = "-Bold";
    else if (italic)
        suffix = "-" + slant;
    return PdfFontFolder() + "/" + family + suffix + ".ttf";
}

// Caches each font file once, including a file that does not exist, stored as null, so FileExists
// runs once per file.
const TfrTrueTypeFont* TfrFontFileTextMetrics::FontOf(const TfrFont& font)
{
    std::string file = PdfFontFileFor(font);
    auto it = m_fonts.find(file);
    if (it == m_fonts.end())
        it = m_fonts.emplace(file, platform::base::FileExists(file) ? std::make_unique<TfrTrueTypeFont>(file) : nullptr)
                 .first;
    return it->second.get();
}

// Points to report pixels: 72 points to the inch, 3.6 pixels to the millimetre.
static double PointsToPixels(double points) { return points * 25.4 * 3.6 / 72.0; }

// Measures text in report pixels with the font file's widths, or with m_fallback when the file
// does not exist.
int TfrFontFileTextMetrics::TextWidth(const TfrFont& font, const std::string& text)
{
    const TfrTrueTypeFont* f = FontOf(font);
    if (!f)
        return m_fallback.TextWidth(font, text);
    int units = 0;
    for (uint32_t cp : TextCodePoints(text))
        units += f->Width(f->GlyphOf(cp));
    // Widths in thousandths of the size give points, then pixels: 600 units at size 10 are 6
    // points, 7.62 pixels, rounded to 8.
    return frRound(PointsToPixels(units * font.Size / 1000.0));
}

int TfrFontFileTextMetrics::FontHeight(const TfrFont& font)
{
    const TfrTrueTypeFont* f = FontOf(font);
    if (!f)
        return m_fallback.FontHeight(font);
    // The height is ascent minus descent, never less than one pixel. An ascent of 928 and a
    // descent of -236 at size 10 give 11.64 points, 14.78 pixels, rounded to 15.
    return std::max(1, frRound(PointsToPixels((f->Ascent() - f->Descent()) * font.Size / 1000.0)));
}

} // namespace orv::reports
