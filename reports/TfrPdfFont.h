#pragma once

#include "reports/FrEngine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orv::reports {

class TfrFont;

// A TrueType font file read for embedding into PDF documents: glyphs by
// character, advance widths, the metrics a font descriptor needs, and a
// subset that keeps only the glyphs a document uses (glyph numbers stay the
// same, so text can be written as glyph numbers directly).
class TfrTrueTypeFont
{
public:
    // Raises a clear error when the file is missing or not a TrueType font.
    explicit TfrTrueTypeFont(const std::string& fileName);

    const std::string& PostScriptName() const { return m_psName; }
    int UnitsPerEm() const { return m_unitsPerEm; }
    // Glyph of a Unicode character; 0 (the missing glyph) when there is none.
    uint16_t GlyphOf(uint32_t codePoint) const;
    // Advance width in thousandths of the font size.
    int Width(uint16_t glyph) const;
    // In thousandths of the font size.
    int Ascent() const { return Scale(m_ascent); }
    int Descent() const { return Scale(m_descent); }
    int CapHeight() const { return Scale(m_capHeight); }
    int ItalicAngle() const { return m_italicAngle; }
    void BoundingBox(int box[4]) const;
    // The font file with only these glyphs (and the parts of composite glyphs
    // they are made of) left in its outlines.
    std::string Subset(const std::set<uint16_t>& glyphs) const;

private:
    int Scale(int units) const { return m_unitsPerEm ? units * 1000 / m_unitsPerEm : 0; }
    const std::string* Table(const char* tag) const;
    void ReadCmap(const std::string& cmap);

    std::string m_fileName;
    std::map<std::string, std::string> m_tables;
    std::string m_psName;
    int m_unitsPerEm = 1000;
    int m_numGlyphs = 0;
    int m_ascent = 0, m_descent = 0, m_capHeight = 0, m_italicAngle = 0;
    int m_box[4] = {0, 0, 0, 0};
    std::vector<uint16_t> m_advances;
    std::vector<uint32_t> m_loca;
    std::map<uint32_t, uint16_t> m_cmap;
};

// The Unicode characters of program text (single-byte, in the code page);
// the engine's marker character 1 is dropped.
std::vector<uint32_t> TextCodePoints(const std::string& text);
// The Unicode characters of UTF-8 text, every one kept.
std::vector<uint32_t> Utf8CodePoints(const std::string& utf8);

// The folder that holds the fonts PDF documents embed; the default is where
// Debian installs the DejaVu fonts.
std::string& PdfFontFolder();
// The font file for a report font: the DejaVu family nearest to its name
// (sans, serif, mono), in its weight and slant.
std::string PdfFontFileFor(const TfrFont& font);

// Text metrics from the same font files the PDF documents embed, so that
// pages laid out headless wrap as they print. Report pixels are 3.6 to the
// millimetre; a font without its file falls back to the fixed metrics.
class TfrFontFileTextMetrics : public TfrTextMetrics
{
public:
    int TextWidth(const TfrFont& font, const std::string& text) override;
    int FontHeight(const TfrFont& font) override;

private:
    const TfrTrueTypeFont* FontOf(const TfrFont& font);
    std::map<std::string, std::unique_ptr<TfrTrueTypeFont>> m_fonts;
    TfrFixedTextMetrics m_fallback;
};

} // namespace orv::reports
