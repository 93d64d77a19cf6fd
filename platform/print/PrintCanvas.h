#pragma once

// The canvas report pages are drawn on: a page image, the preview, a PDF
// file or a printer. Coordinates are device pixels; rectangles exclude their
// right and bottom edge, lines their end point, as in window drawing. Text is
// single-byte (the database code page).

#include "platform/graphics/Dib.h"

#include <cstdint>
#include <memory>
#include <string>

class QPainter;
class QImage;
class QColor;

namespace orv::platform::print {

// Style bits as report records store them.
enum : unsigned { pfItalic = 1, pfBold = 2, pfUnderline = 4, pfStrikeOut = 8 };

struct TPrintFont
{
    std::string Name = "Arial";
    // Negative: the character height without internal leading (the em size).
    int Height = -13;
    unsigned Style = 0;
    int32_t Color = 0; // 0x00BBGGRR
    // Tenths of a degree, counter-clockwise; 900 reads upward.
    int Orientation = 0;
};

// The free font that stands for a font name of a design: metric-compatible
// families for the common Windows fonts, so that widths agree everywhere.
std::string MapFontName(const std::string& name);

enum TPrintPenStyle { ppSolid, ppDash, ppDot, ppDashDot, ppDashDotDot, ppClear };

class TPrintImage;

class TPrintCanvas
{
public:
    // Draws with a painter that stays the caller's.
    explicit TPrintCanvas(QPainter* painter);
    // Draws on an image.
    explicit TPrintCanvas(TPrintImage& image);
    ~TPrintCanvas();
    TPrintCanvas(const TPrintCanvas&) = delete;
    TPrintCanvas& operator=(const TPrintCanvas&) = delete;

    void SetFont(const TPrintFont& font);
    const TPrintFont& Font() const { return m_font; }
    // Extra pixels after every character.
    void SetCharSpacing(int extra) { m_charSpacing = extra; }
    int CharSpacing() const { return m_charSpacing; }
    // The next texts spread `extra` pixels over their `breaks` blanks; (0, 0) ends it.
    void SetTextJustification(int extra, int breaks);
    void SetRightToLeft(bool on) { m_rtl = on; }

    void SetPen(int32_t color, int width = 1, TPrintPenStyle style = ppSolid);
    void SetBrush(int32_t color, bool clear = false);
    // An 8 x 8 pattern: bit (7 - x) of row y set is the pattern colour.
    void SetBrushPattern(const uint8_t rows[8], int32_t color, int32_t background);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void FillRect(int left, int top, int right, int bottom);
    // Outline in the pen, interior in the brush.
    void Rectangle(int left, int top, int right, int bottom);

    // (x, y) is the top left of the text cell (or, for upward text, its
    // bottom left: the text runs up from y with its top towards x).
    void TextOut(int x, int y, const std::string& text);
    // The same, clipped to the rectangle.
    void TextRect(int left, int top, int right, int bottom, int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    // Width and height of a block of lines separated by line breaks.
    void TextBlockExtent(const std::string& text, int& width, int& height);

    // Draws an encoded image (BMP, JPEG, PNG, icon) scaled to the rectangle;
    // false when the bytes are no image.
    bool DrawImage(int left, int top, int right, int bottom, const std::string& bytes);
    // Natural size of encoded image bytes; false when they are no image.
    static bool ImageSize(const std::string& bytes, int& width, int& height);
    // Decoded pixels scaled to the rectangle.
    void DrawPixels(int left, int top, int right, int bottom, const graphics::TRgbImage& image);
    // Plays a metafile (16-bit or enhanced) into the rectangle, clipped to
    // it. Damage raises an Exception after what came before it was drawn.
    void DrawMetafile(int left, int top, int right, int bottom, const std::string& bytes);

    void SetClip(int left, int top, int right, int bottom);
    void RemoveClip();
    // Whether the rectangle meets what the canvas shows: its device, the
    // part of a window being painted and the clip.
    bool RectVisible(int left, int top, int right, int bottom) const;

    QPainter* Painter() const { return m_painter; }

private:
    void ApplyPen();
    void StyledOutline(int left, int top, int right, int bottom, const QColor& c);
    void DrawTextAt(int x, int y, const std::string& text);
    QPainter* m_painter = nullptr;
    std::unique_ptr<QPainter> m_ownPainter;
    TPrintFont m_font;
    int m_charSpacing = 0;
    int m_justExtra = 0, m_justBreaks = 0;
    bool m_rtl = false;
    int32_t m_penColor = 0;
    int m_penWidth = 1;
    TPrintPenStyle m_penStyle = ppSolid;
    int m_penX = 0, m_penY = 0;
};

// An RGB image to draw on; tests probe its pixels.
class TPrintImage
{
public:
    TPrintImage(int width, int height, int32_t fill = 0xFFFFFF);
    TPrintImage(const TPrintImage& other);
    TPrintImage& operator=(const TPrintImage&) = delete;
    ~TPrintImage();
    int Width() const;
    int Height() const;
    int32_t Pixel(int x, int y) const; // 0x00BBGGRR
    // Exclusive-or of the colour into the rectangle's pixels (the part inside
    // the image): a second call restores them.
    void XorRect(int left, int top, int right, int bottom, int32_t color);
    void SavePng(const std::string& fileName) const;
    QImage& Image() { return *m_image; }

private:
    std::unique_ptr<QImage> m_image;
};

} // namespace orv::platform::print
