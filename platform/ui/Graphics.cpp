/*
 * Implements the font, pen and brush: their property tables, their copying, and conversion of
 * colours and fonts to and from Qt. Every setter and Assign reports through Changed, which calls
 * OnChange when one is set. Colours with the clSystemColor bit are resolved through the palette
 * only when converted. Point sizes are derived from the pixel height at PixelsPerInch.
 */
#include "platform/ui/Graphics.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/QtBridge.h"

#include <QApplication>
#include <QPalette>

using namespace orv::platform::component;

namespace orv::platform::ui {

const TTypeInfo* FontStylesType()
{
    // Built once, on the first call; the names follow TFontStyle's order, so a name's position is
    // its bit number in TFontStyles.
    static const TTypeInfo* t =
        NewSetType("TFontStyles", NewEnumType("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}));
    return t;
}

const TTypeInfo* PenStyleType()
{
    static const TTypeInfo* t = NewEnumType(
        "TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
    return t;
}

const TTypeInfo* PenModeType()
{
    static const TTypeInfo* t =
        NewEnumType("TPenMode", {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                                 "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask",
                                 "pmNotMask", "pmXor", "pmNotXor"});
    return t;
}

const TTypeInfo* BrushStyleType()
{
    static const TTypeInfo* t = NewEnumType("TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                                            "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"});
    return t;
}

ORV_IMPLEMENT_CLASS(TGraphicsObject, TPersistent)
ORV_IMPLEMENT_CLASS(TFont, TGraphicsObject)
ORV_IMPLEMENT_CLASS(TPen, TGraphicsObject)
ORV_IMPLEMENT_CLASS(TBrush, TGraphicsObject)

void TGraphicsObject::DeclareProperties(TPropertyTable<TGraphicsObject>&) {}

void TFont::DeclareProperties(TPropertyTable<TFont>& p)
{
    // These defaults equal the member initialisers in Graphics.h; Height and Name are declared
    // with NoDefault instead.
    p.Integer("Charset", &TFont::Charset, &TFont::SetCharset).Default(int64_t(1));
    p.Integer("Color", &TFont::Color, &TFont::SetColor, types::TColor()).Default(int64_t(clWindowText));
    p.Integer("Height", &TFont::Height, &TFont::SetHeight).NoDefault();
    p.String("Name", &TFont::Name, &TFont::SetName).NoDefault();
    p.Set("Style", FontStylesType(), &TFont::Style, &TFont::SetStyle).Default(int64_t(0));
}

void TPen::DeclareProperties(TPropertyTable<TPen>& p)
{
    p.Integer("Color", &TPen::Color, &TPen::SetColor, types::TColor()).Default(int64_t(clBlack));
    p.Enum("Mode", PenModeType(), &TPen::Mode, &TPen::SetMode).Default(int64_t(pmCopy));
    p.Enum("Style", PenStyleType(), &TPen::Style, &TPen::SetStyle).Default(int64_t(psSolid));
    p.Integer("Width", &TPen::Width, &TPen::SetWidth).Default(int64_t(1));
}

void TBrush::DeclareProperties(TPropertyTable<TBrush>& p)
{
    p.Integer("Color", &TBrush::Color, &TBrush::SetColor, types::TColor()).Default(int64_t(clWhite));
    p.Enum("Style", BrushStyleType(), &TBrush::Style, &TBrush::SetStyle).Default(int64_t(bsSolid));
}

void TFont::Assign(const TPersistent* source)
{
    // Another font is copied through the typed Assign; any other source goes to the base class.
    if (auto* f = ObjectAs<TFont>(source))
        Assign(*f);
    else
        TGraphicsObject::Assign(source);
}

void TPen::Assign(const TPersistent* source)
{
    if (auto* p = ObjectAs<TPen>(source))
        Assign(*p);
    else
        TGraphicsObject::Assign(source);
}

void TBrush::Assign(const TPersistent* source)
{
    if (auto* b = ObjectAs<TBrush>(source))
        Assign(*b);
    else
        TGraphicsObject::Assign(source);
}

QColor ToQColor(TColor color)
{
    // A system colour is looked up in the application palette at conversion time, so it follows
    // the current theme; its low byte picks the palette role, and any index not listed gets the
    // button colour.
    if (color & clSystemColor) {
        QPalette pal = QGuiApplication::palette();
        switch (color & 0xFF) {
        case 5: return pal.color(QPalette::Base);
        case 6: return pal.color(QPalette::Shadow);
        case 7:
        case 8: return pal.color(QPalette::Text);
        case 9: return pal.color(QPalette::HighlightedText);
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 16: return pal.color(QPalette::Dark);
        case 17: return pal.color(QPalette::Disabled, QPalette::Text);
        case 18: return pal.color(QPalette::ButtonText);
        case 20: return pal.color(QPalette::Light);
        case 23: return pal.color(QPalette::ToolTipText);
        case 24: return pal.color(QPalette::ToolTipBase);
        case 2: return pal.color(QPalette::Highlight);
        default: return pal.color(QPalette::Button);
        }
    }
    // These two become a transparent colour instead of an RGB value.
    if (color == clNone || color == clDefault)
        return QColor(Qt::transparent);
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

TColor FromQColor(const QColor& c)
{
    // Alpha is dropped: only red, green and blue are kept.
    return RGB(c.red(), c.green(), c.blue());
}

TColor ColorToRGB(TColor color)
{
    // Resolves a system colour to the palette's plain RGB; clNone and clDefault pass through
    // Qt::transparent and come back as black.
    return FromQColor(ToQColor(color));
}

QFont ToQFont(const TFont& font)
{
    QFont f(QStr(font.Name()));
    // The sign of Height is dropped, so -11 and 11 both give an 11-pixel font, and a height of 0
    // becomes 1 pixel.
    f.setPixelSize(std::max(1, std::abs(font.Height())));
    f.setBold(font.Style() & FontStyle(fsBold));
    f.setItalic(font.Style() & FontStyle(fsItalic));
    f.setUnderline(font.Style() & FontStyle(fsUnderline));
    f.setStrikeOut(font.Style() & FontStyle(fsStrikeOut));
    return f;
}

void FromQFont(const QFont& qf, TFont& font)
{
    font.SetName(FromQStr(qf.family()));
    // A pixel-sized font is stored as a negative height; a point-sized one is rounded to whole
    // points (9.5 becomes 10) and converted by SetSize.
    if (qf.pixelSize() > 0)
        font.SetHeight(-qf.pixelSize());
    else
        font.SetSize(static_cast<int>(qf.pointSizeF() + 0.5));
    TFontStyles s = 0;
    if (qf.bold()) s |= FontStyle(fsBold);
    if (qf.italic()) s |= FontStyle(fsItalic);
    if (qf.underline()) s |= FontStyle(fsUnderline);
    if (qf.strikeOut()) s |= FontStyle(fsStrikeOut);
    font.SetStyle(s);
}

// Each setter returns early on an equal value, so setting a property to what it holds fires no
// OnChange.
#define ORV_SETTER(Class, Setter, Type, member) \
    void Class::Setter(Type value)              \
    {                                           \
        if (member == value)                    \
            return;                             \
        member = value;                         \
        Changed();                              \
    }

ORV_SETTER(TFont, SetName, const std::string&, m_name)
ORV_SETTER(TFont, SetHeight, int, m_height)
ORV_SETTER(TFont, SetColor, TColor, m_color)
ORV_SETTER(TFont, SetStyle, TFontStyles, m_style)
ORV_SETTER(TFont, SetCharset, int, m_charset)
ORV_SETTER(TPen, SetColor, TColor, m_color)
ORV_SETTER(TPen, SetWidth, int, m_width)
ORV_SETTER(TPen, SetStyle, TPenStyle, m_style)
ORV_SETTER(TPen, SetMode, TPenMode, m_mode)
ORV_SETTER(TBrush, SetColor, TColor, m_color)
ORV_SETTER(TBrush, SetStyle, TBrushStyle, m_style)
#undef ORV_SETTER

int TFont::Size() const
{
    // Height -11 at 96 pixels per inch is 8 points, as designs expect.
    int h = m_height < 0 ? -m_height : m_height;
    // Adding half of PixelsPerInch rounds to the nearest point: at 96 pixels per inch, (11 x 72 +
    // 48) / 96 = 8.
    return (h * 72 + PixelsPerInch / 2) / PixelsPerInch;
}

void TFont::SetSize(int size)
{
    // Rounds to the nearest pixel and stores it negative: at 96 pixels per inch, 8 points gives
    // (768 + 36) / 72 = 11, so a height of -11.
    SetHeight(-((size * PixelsPerInch + 36) / 72));
}

void TFont::Assign(const TFont& o)
{
    // An equal font is skipped, so copying an unchanged font fires no OnChange.
    if (*this == o)
        return;
    m_name = o.m_name;
    m_height = o.m_height;
    m_color = o.m_color;
    m_style = o.m_style;
    m_charset = o.m_charset;
    Changed();
}

void TPen::Assign(const TPen& o)
{
    // Fires Changed once, after all four fields are copied, whether or not any of them differed.
    m_color = o.m_color;
    m_width = o.m_width;
    m_style = o.m_style;
    m_mode = o.m_mode;
    Changed();
}

// Defined here, where TBitmap is complete, because std::unique_ptr must see the whole type to
// destroy it.
TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::SetBitmap(const TBitmap* bitmap)
{
    if (bitmap) {
        // The brush keeps its own copy, so the caller still owns its bitmap and may change or free
        // it.
        m_bitmap = std::make_unique<TBitmap>();
        m_bitmap->Assign(*bitmap);
    } else {
        m_bitmap.reset();
    }
    Changed();
}

void TBrush::Assign(const TBrush& o)
{
    m_color = o.m_color;
    m_style = o.m_style;
    // SetBitmap fires Changed once, after the colour and style are in place, and clears the
    // pattern when the source has none.
    SetBitmap(o.m_bitmap.get());
}

} // namespace orv::platform::ui
