// Formatting tools: how the tool bars show the selection, the formatting
// commands by tag, the font and highlight dialogs' results and the
// position display of the status bar.

#include "reports/designer/TfrDesignerForm.h"
#include "reports/designer/TfrDesignerPage.h"

#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"
#include "reports/views/FrViewDraw.h"

#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/NumberText.h"
#include "platform/base/Text.h"
#include "platform/component/ClassInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orv::reports::designer {

using platform::base::Exception;
using platform::component::ObjectAs;

namespace {

// Frame line bits of the four frame line buttons: top, left, bottom, right.
constexpr uint16_t FrameBit[4] = {8, 4, 2, 1};
// Font style bits as the views store them.
constexpr uint16_t fsItalic = 1, fsBold = 2, fsUnderline = 4, fsStrikeOut = 8;

// Parses the whole text as an int: an empty text, a number followed by anything else ("12pt"), or
// a text std::stoi rejects (no digits, out of int range) all throw the same Exception.
int TextToInt(const std::string& text)
{
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(text, &used);
    } catch (const std::exception&) {
        // A failed parse leaves used at 0, so the size check below throws the message instead of
        // letting the library exception through.
        used = 0;
    }
    if (text.empty() || used != text.size())
        throw Exception("'" + text + "' is not a valid integer value");
    return v;
}

// The frame width box takes a comma or a point as decimal separator.
double TextToFloat(std::string text)
{
    // Comma becomes point first, so "1,5" parses as 1.5; a false result from TryStrToFloat throws,
    // and the message shows the replaced text.
    std::replace(text.begin(), text.end(), ',', '.');
    double v = 0;
    if (!platform::base::TryStrToFloat(text, v))
        throw Exception("'" + text + "' is not a valid floating point value");
    return v;
}

// Sets or clears one bit and keeps the rest: style 3 (italic and bold) with bold turned off gives
// 1.
void SetStyle(uint16_t& style, uint16_t bit, bool on) { style = on ? (style | bit) : (style & ~bit); }

} // namespace

// Bar is filled while ToolbarUpdating is true, so any DoClick made during this update returns at
// once and no control's new value is applied back to the views.
void TfrDesignerForm::SelectionChanged()
{
    ToolbarUpdating = true;
    if (SelectedCount == 1) {
        TfrView* v = PageObjects()[size_t(LastSelectedIndex())];
        // A single band leaves Bar as it was. Other views give their frame values, and only a memo
        // view gives text values.
        if (v->Typ != gtBand) {
            for (int i = 0; i < 4; ++i)
                Bar.FrameLine[i] = v->FrameType & FrameBit[i];
            Bar.FrameWidth = FrameWidthText(v->FrameWidth);
            Bar.FillColor = v->FillColor;
            Bar.FrameColor = v->FrameColor;
            if (auto* m = ObjectAs<TfrMemoView>(v)) {
                Bar.FontColor = m->Font.Color;
                Bar.FontName = m->Font.Name;
                Bar.FontSize = std::to_string(m->Font.Size);
                Bar.Bold = m->Font.Style & fsBold;
                Bar.Italic = m->Font.Style & fsItalic;
                Bar.Underline = m->Font.Style & fsUnderline;
                // Alignment packs horizontal in bits 0-1 (0..3), rotation in bit 2 and vertical in
                // bits 3-4 (0, 8, 16). For example, 13 = 8 + 4 + 1 reads middle, rotated, right.
                Bar.Rotated = m->Alignment & 4;
                Bar.VAlign = m->Alignment & 24;
                Bar.HAlign = m->Alignment & 3;
            }
        }
    } else if (SelectedCount > 1) {
        // With several selected, buttons are released and boxes emptied, while FrameColor,
        // FontColor and LineStyle keep what they showed.
        for (bool& b : Bar.FrameLine)
            b = false;
        Bar.FillColor = clBlack;
        Bar.FrameWidth = "1";
        Bar.FontName.clear();
        Bar.FontSize.clear();
        Bar.Bold = Bar.Italic = Bar.Underline = false;
        Bar.HAlign = 0;
        Bar.Rotated = false;
        // Only "middle" is released: "top" and "bottom" stay as they were.
        if (Bar.VAlign == 8)
            Bar.VAlign = vaNone;
    }
    // The window, inspector and content are told while ToolbarUpdating still holds.
    if (OnSelectionChanged)
        OnSelectionChanged();
    RefreshInspector();
    ShowContent();
    ToolbarUpdating = false;
}

// Applies the Bar value for tag to every selected view but bands and copies it into Current, so
// objects inserted later take it too.
void TfrDesignerForm::DoClick(int tag)
{
    if (ToolbarUpdating)
        return;
    // No font is called nothing: an emptied name box changes no object.
    if (tag == tagFontName && platform::base::Trim(Bar.FontName).empty()) {
        // Refills the font name box from the selection instead of applying the empty name.
        SelectionChanged();
        return;
    }
    // A text that is no number fails before anything is recorded or
    // touched: undo, redo and the modified flag stay as they were.
    double frameWidth = 0;
    int fontSize = 0;
    // Both texts are parsed before AddUndoAction, so a thrown parse error leaves no undo entry
    // behind.
    if (tag == tagFrameWidth)
        frameWidth = TextToFloat(Bar.FrameWidth);
    if (tag == tagFontSize)
        fontSize = TextToInt(Bar.FontSize);
    // One undo entry is recorded before any view changes, so a single Undo restores the whole
    // command.
    AddUndoAction(acEdit);
    for (TfrView* v : PageObjects()) {
        if (!v->IsSelected() || v->Typ == gtBand)
            continue;
        auto* m = ObjectAs<TfrMemoView>(v);
        // Text tags are tagFontName..tagUnderline (7-18) plus tagJustify; views that are not memos
        // skip them and take only frame changes.
        const bool isText = (tag >= tagFontName && tag <= tagUnderline) || tag == tagJustify;
        if (isText && !m)
            continue;
        switch (tag) {
        case tagFrameTop:
        case tagFrameLeft:
        case tagFrameBottom:
        case tagFrameRight: {
            int i = tag - tagFrameTop;
            v->FrameType = Bar.FrameLine[i] ? (v->FrameType | FrameBit[i]) : (v->FrameType & ~FrameBit[i]);
            Current.FrameType = v->FrameType;
            break;
        }
        case tagFillColor:
            v->FillColor = Current.FillColor = Bar.FillColor;
            break;
        // The same width goes into Current.LineWidth for lines and Current.FrameWidth for other
        // views, so each kind remembers its own default.
        case tagFrameWidth:
            v->FrameWidth = float(frameWidth);
            if (v->Typ == gtLine)
                Current.LineWidth = float(frameWidth);
            else
                Current.FrameWidth = float(frameWidth);
            break;
        case tagFontName:
            m->Font.Name = Current.FontName = Bar.FontName;
            break;
        case tagFontSize:
            m->Font.Size = Current.FontSize = fontSize;
            break;
        case tagBold:
            SetStyle(m->Font.Style, fsBold, Bar.Bold);
            Current.FontStyle = m->Font.Style;
            break;
        case tagItalic:
            SetStyle(m->Font.Style, fsItalic, Bar.Italic);
            Current.FontStyle = m->Font.Style;
            break;
        case tagUnderline:
            SetStyle(m->Font.Style, fsUnderline, Bar.Underline);
            Current.FontStyle = m->Font.Style;
            break;
        case tagAlignLeft:
        case tagAlignRight:
        case tagAlignCenter:
        case tagJustify: {
            // The tag is turned into HAlign's numbering: AlignLeft 11 gives 0, AlignRight 12 gives
            // 1, AlignCenter 13 gives 2, Justify gives 3; only bits 0-1 are replaced.
            int h = tag == tagJustify ? 3 : tag - tagAlignLeft;
            m->Alignment = (m->Alignment & ~3) | h;
            Current.Alignment = m->Alignment;
            break;
        }
        case tagRotated:
            m->Alignment = Bar.Rotated ? (m->Alignment | 4) : (m->Alignment & ~4);
            Current.Alignment = m->Alignment;
            break;
        case tagVAlign:
            // vaNone writes 0 (top); any other Bar.VAlign is masked to bits 3-4, so rotation and
            // horizontal bits survive.
            m->Alignment = (m->Alignment & ~24) | (Bar.VAlign == vaNone ? 0 : Bar.VAlign & 24);
            Current.Alignment = m->Alignment;
            break;
        case tagFontColor:
            m->Font.Color = Current.FontColor = Bar.FontColor;
            break;
        case tagFrameColor:
            v->FrameColor = Current.FrameColor = Bar.FrameColor;
            break;
        case tagFrameAll:
            // 15 sets all four frame line bits, top, left, bottom and right.
            v->FrameType |= 15;
            Current.FrameType = v->FrameType;
            break;
        case tagFrameNone:
            v->FrameType &= ~15;
            Current.FrameType = v->FrameType;
            break;
        default:
            // Tags 25..30 set FrameStyle 0..5; any other tag changes nothing.
            if (tag >= tagLineStyle0 && tag <= tagLineStyle0 + 5)
                v->FrameStyle = uint16_t(tag - tagLineStyle0);
            break;
        }
    }
    // Bar.LineStyle follows the chosen style even when no view was selected.
    if (tag >= tagLineStyle0 && tag <= tagLineStyle0 + 5)
        Bar.LineStyle = tag - tagLineStyle0;
    RedrawPage();
    RefreshInspector();
    // These two change all four frame buttons at once, so SelectionChanged shows them again from
    // the view.
    if (tag == tagFrameAll || tag == tagFrameNone)
        SelectionChanged();
}

// Only attributes the dialog changed from start are written, so each object in a selection keeps
// its other font values; only the charset is also copied into Current.
void TfrDesignerForm::ApplyFont(const TfrFont& start, const TfrFont& chosen)
{
    AddUndoAction(acEdit);
    for (TfrView* v : PageObjects()) {
        auto* m = v->IsSelected() ? ObjectAs<TfrMemoView>(v) : nullptr;
        if (!m)
            continue;
        if (chosen.Name != start.Name)
            m->Font.Name = chosen.Name;
        if (chosen.Size != start.Size)
            m->Font.Size = chosen.Size;
        if (chosen.Color != start.Color)
            m->Font.Color = chosen.Color;
        if (chosen.Style != start.Style)
            m->Font.Style = chosen.Style;
        if (chosen.Charset != start.Charset) {
            m->Font.Charset = chosen.Charset;
            Current.FontCharset = chosen.Charset;
        }
    }
    AfterChange();
}

// Writes both highlight colours and three style bits to every selected memo. Strike-out is cleared
// each time, and other style bits are kept.
void TfrDesignerForm::ApplyHighlight(int32_t fontColor, int32_t fillColor, bool bold, bool italic, bool underline)
{
    AddUndoAction(acEdit);
    for (TfrView* v : PageObjects()) {
        auto* m = v->IsSelected() ? ObjectAs<TfrMemoView>(v) : nullptr;
        if (!m)
            continue;
        m->Highlight.FontColor = fontColor;
        m->Highlight.FillColor = fillColor;
        uint16_t& s = m->Highlight.FontStyle;
        SetStyle(s, fsBold, bold);
        SetStyle(s, fsItalic, italic);
        SetStyle(s, fsUnderline, underline);
        SetStyle(s, fsStrikeOut, false);
    }
    RedrawPage();
}

std::string FrameWidthText(double width)
{
    // Two significant digits: 1.5 gives "1.5", 12 gives "12"; the point then becomes the display
    // separator, e.g. "1,5".
    std::string text = platform::base::NumberTextGeneral(width, 2);
    std::replace(text.begin(), text.end(), '.', platform::base::DecimalSeparator());
    return text;
}

std::string UnitsDisplayText(double value)
{
    // Four significant digits and at most two decimals, whichever keeps
    // fewer, rounded once from the exact value; then shown with two
    // decimals: 1.1155 reads 1.12, 210.83 reads 210.80.
    int decimals = 2;
    // Zero and infinite or NaN values skip log10 and keep two decimals.
    if (value != 0 && std::isfinite(value))
        decimals = std::min(2, 3 - int(std::floor(std::log10(std::fabs(value)))));
    // Negative decimals round to a power of ten: for 12345, step 10 gives 12350, printed with no
    // decimals.
    if (decimals < 0) {
        const double step = std::pow(10.0, -decimals);
        value = std::round(value / step) * step;
        decimals = 0;
    }
    std::string text = platform::base::NumberTextFixed(value, decimals);
    // A whole number gets a separator and is padded to two decimals: "12350" becomes "12350.00",
    // and "210.8" becomes "210.80".
    if (decimals == 0)
        text += '.';
    text.append(size_t(2 - decimals), '0');
    std::replace(text.begin(), text.end(), '.', platform::base::DecimalSeparator());
    return text;
}

std::string TfrDesignerForm::PositionText() const
{
    // Pixels read "x;y"; other units read "x; y" through UnitsDisplayText.
    auto pair = [this](int a, int b) {
        if (Units == 0)
            return std::to_string(a) + ";" + std::to_string(b);
        return UnitsDisplayText(PixelsToUnits(a)) + "; " + UnitsDisplayText(PixelsToUnits(b));
    };
    const TfrDesignerPage& s = const_cast<TfrDesignerForm*>(this)->Surface();
    std::string text;
    // While sizes show during a drag, the feedback rectangle is used; otherwise the one selected
    // view's position and extent.
    if (ShowSizes || SelectedCount == 1) {
        TfrRectI r;
        const TfrView* one = SelectedCount == 1 ? PageObjects()[size_t(LastSelectedIndex())] : nullptr;
        if (ShowSizes)
            r = FeedbackRect;
        else
            r = {one->x, one->y, one->x + one->dx, one->y + one->dy};
        text = pair(r.Left, r.Top) + "  " + pair(r.Right - r.Left, r.Bottom - r.Top);
        // A picture view that is not being dragged adds its scale in whole percent: dx 200 over a
        // 100-pixel-wide picture reads 200.
        if (auto* p = one && !ShowSizes ? ObjectAs<TfrPictureView>(const_cast<TfrView*>(one)) : nullptr;
            p && !p->Picture.Empty() && p->Picture.Width() > 0 && p->Picture.Height() > 0)
            text += "  " + std::to_string(p->dx * 100 / p->Picture.Width()) + "," +
                    std::to_string(p->dy * 100 / p->Picture.Height()) + "% ";
    } else if (SelectedCount > 1 && MultiRectValid) {
        // With several selected and a valid group rectangle, the text shows the selection's top
        // left and the group's resize as a percentage of SavedRect.
        int left = 1 << 30, top = 1 << 30;
        for (TfrView* v : PageObjects())
            if (v->IsSelected()) {
                left = std::min(left, v->x);
                top = std::min(top, v->y);
            }
        // A zero saved side gives 0 instead of dividing; now 150 over saved 100 reads 150.
        auto ratio = [](int now, int saved) { return saved == 0 ? 0 : frRound(100.0 * now / saved); };
        text = pair(left, top) + "  " +
               std::to_string(ratio(FeedbackRect.Right - FeedbackRect.Left, SavedRect.Right - SavedRect.Left)) + "," +
               std::to_string(ratio(FeedbackRect.Bottom - FeedbackRect.Top, SavedRect.Bottom - SavedRect.Top)) + "% ";
    } else if (SelectedCount == 0 && s.SelectToolMode && FeedbackRect.Left >= 0 && FeedbackRect.Top >= 0) {
        // The pointer's place; none while the rectangle is off the surface
        // (the mouse left it, or Esc put the tool away).
        text = pair(FeedbackRect.Left, FeedbackRect.Top);
    }
    return text;
}

} // namespace orv::reports::designer
