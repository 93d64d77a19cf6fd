#pragma once

#include "platform/component/Persistent.h"
#include "platform/ui/Types.h"

#include <functional>
#include <memory>
#include <string>

// Drawing tools: font, pen and brush. Each tells its owner when it changes,
// so a control repaints or re-applies its font.

namespace orv::platform::ui {

const component::TTypeInfo* FontStylesType();
const component::TTypeInfo* PenStyleType();
const component::TTypeInfo* PenModeType();
const component::TTypeInfo* BrushStyleType();

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = unsigned; // bit (1 << TFontStyle)
constexpr TFontStyles FontStyle(TFontStyle s) { return 1u << s; }

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
                pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor };
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBitmap;

class TGraphicsObject : public component::TPersistent
{
    ORV_CLASS(TGraphicsObject, component::TPersistent)

public:
    TGraphicsObject() = default;
    std::function<void()> OnChange;

protected:
    void Changed()
    {
        if (OnChange)
            OnChange();
    }
};

class TFont : public TGraphicsObject
{
    ORV_CLASS(TFont, TGraphicsObject)

public:
    TFont() = default;
    void Assign(const component::TPersistent* source) override;
    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name);
    // Height in pixels; negative values give the character height without
    // the internal leading, as stored designs use.
    int Height() const { return m_height; }
    void SetHeight(int height);
    // Size in points, derived from the height at PixelsPerInch.
    int Size() const;
    void SetSize(int size);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);
    int Charset() const { return m_charset; }
    void SetCharset(int charset);

    void Assign(const TFont& other);
    bool operator==(const TFont& o) const
    {
        return m_name == o.m_name && m_height == o.m_height && m_color == o.m_color && m_style == o.m_style &&
               m_charset == o.m_charset;
    }

private:
    std::string m_name = "MS Sans Serif";
    int m_height = -11;
    TColor m_color = clWindowText;
    TFontStyles m_style = 0;
    int m_charset = 1; // the default character set
};

class TPen : public TGraphicsObject
{
    ORV_CLASS(TPen, TGraphicsObject)

public:
    TPen() = default;
    void Assign(const component::TPersistent* source) override;
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    int Width() const { return m_width; }
    void SetWidth(int width);
    TPenStyle Style() const { return m_style; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return m_mode; }
    void SetMode(TPenMode mode);
    void Assign(const TPen& other);

private:
    TColor m_color = clBlack;
    int m_width = 1;
    TPenStyle m_style = psSolid;
    TPenMode m_mode = pmCopy;
};

class TBrush : public TGraphicsObject
{
    ORV_CLASS(TBrush, TGraphicsObject)

public:
    void Assign(const component::TPersistent* source) override;
    TBrush();
    ~TBrush() override;
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return m_style; }
    void SetStyle(TBrushStyle style);
    // A pattern bitmap (8 x 8 is what patterns use); it takes precedence
    // over the style. The brush keeps its own copy.
    const TBitmap* Bitmap() const { return m_bitmap.get(); }
    void SetBitmap(const TBitmap* bitmap);
    void Assign(const TBrush& other);

private:
    TColor m_color = clWhite;
    TBrushStyle m_style = bsSolid;
    std::unique_ptr<TBitmap> m_bitmap;
};

} // namespace orv::platform::ui
