#include "reports/designer/TfrDesignerMenuDraw.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ImgList.h"

#include <algorithm>
#include <memory>

namespace orv::reports::designer {

using namespace platform::ui;

namespace {

// The caption as shown: an access key's '&' is not drawn, "&&" is one '&'.
std::string ShownCaption(const std::string& caption)
{
    std::string shown;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

std::unique_ptr<TBitmap> MarkBitmap(bool radio)
{
    // White is the transparent background; the mark is drawn in black.
    auto b = std::make_unique<TBitmap>(16, 16);
    TCanvas& c = b->Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect(TRect{0, 0, 16, 16});
    c.Pen().SetColor(clBlack);
    c.Brush().SetColor(clBlack);
    if (radio)
        c.Ellipse(5, 5, 11, 11);
    else
        for (int i = 0; i < 3; ++i) {
            // A tick three pixels thick: down from (4, 7) to (6, 9), up to (11, 4).
            c.MoveTo(4, 7 + i);
            c.LineTo(6, 9 + i);
            c.LineTo(12, 3 + i);
        }
    b->SetTransparent(true);
    return b;
}

} // namespace

const TBitmap* DesignerBitmap(const std::string& name)
{
    static const std::unique_ptr<TBitmap> check = MarkBitmap(false), radio = MarkBitmap(true);
    if (name == "RP_CHECK")
        return check.get();
    if (name == "RP_RADIO")
        return radio.get();
    return nullptr;
}

void MeasureDesignerMenuItem(TMenuItem* item, TCanvas& canvas, int& width, int& height)
{
    height = item->IsLine() ? MenuLineHeight : MenuItemHeight;
    int caption = 0, shortCut = 0;
    const TMenuItem* list = item->Parent();
    for (int i = 0; list && i < list->Count(); ++i) {
        const TMenuItem* sibling = list->Items(i);
        if (sibling->IsLine())
            continue;
        caption = std::max(caption, canvas.TextWidth(ShownCaption(sibling->Caption())));
        shortCut = std::max(shortCut, canvas.TextWidth(ShortCutToText(sibling->ShortCut())));
    }
    width = caption + 31 + shortCut + 15;
}

namespace {

// The item drawn at (0, 0) of canvas, rect being its size.
void DrawItem(TMenuItem* item, TCanvas& canvas, const TRect& rect, TOwnerDrawState state)
{
    const bool selected = state & odSelected, disabled = state & odDisabled;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(selected && !item->IsLine() ? clHighlight : clMenu);
    canvas.FillRect(rect);
    if (item->IsLine()) {
        // An etched line across the middle.
        const int y = rect.Top + MenuLineHeight / 2 - 1;
        canvas.Pen().SetColor(clBtnShadow);
        canvas.MoveTo(rect.Left + 1, y);
        canvas.LineTo(rect.Right - 1, y);
        canvas.Pen().SetColor(clBtnHighlight);
        canvas.MoveTo(rect.Left + 1, y + 1);
        canvas.LineTo(rect.Right - 1, y + 1);
        return;
    }
    // The glyph column: the check or radio mark of a checked item, else
    // the glyph of the button that runs the same command.
    const int glyphX = rect.Left + 2, glyphY = rect.Top + (rect.Height() - 16) / 2;
    const TMenu* menu = item->GetParentMenu();
    if (item->Checked())
        canvas.Draw(glyphX, glyphY, *DesignerBitmap(item->RadioItem() ? "RP_RADIO" : "RP_CHECK"));
    else if (menu && menu->Images() && item->ImageIndex() >= 0 && item->ImageIndex() < menu->Images()->Count())
        menu->Images()->Draw(canvas, glyphX, glyphY, item->ImageIndex(), !disabled);

    const std::string caption = ShownCaption(item->Caption());
    const std::string shortCut = ShortCutToText(item->ShortCut());
    const int textY = rect.Top + (rect.Height() - canvas.TextHeight(caption)) / 2;
    const int captionX = rect.Left + 23;
    const int shortCutX = rect.Right - 15 - canvas.TextWidth(shortCut);
    canvas.Brush().SetStyle(bsClear);
    const auto text = [&](int dx, TColor colour) {
        canvas.Font().SetColor(colour);
        canvas.TextOut(captionX + dx, textY + dx, caption);
        if (!shortCut.empty())
            canvas.TextOut(shortCutX + dx, textY + dx, shortCut);
    };
    if (disabled) {
        // Embossed: a light copy one pixel down and right under a grey one.
        text(1, clBtnHighlight);
        text(0, clBtnShadow);
    } else
        text(0, selected ? clHighlightText : clMenuText);
}

} // namespace

void DrawDesignerMenuItem(TMenuItem* item, TCanvas& canvas, const TRect& rect, TOwnerDrawState state)
{
    // Drawn on a bitmap first: the glyph lists draw on bitmaps only.
    TBitmap picture(rect.Width(), rect.Height());
    picture.Canvas().Font().Assign(&canvas.Font());
    DrawItem(item, picture.Canvas(), TRect{0, 0, rect.Width(), rect.Height()}, state);
    canvas.Draw(rect.Left, rect.Top, picture);
}

void OwnerDrawDesignerMenu(TMenu& menu)
{
    menu.OnMeasureItem = [](TMenuItem* item, TCanvas& canvas, int& width, int& height) {
        MeasureDesignerMenuItem(item, canvas, width, height);
    };
    menu.OnDrawItem = [](TMenuItem* item, TCanvas& canvas, const TRect& rect, TOwnerDrawState state) {
        DrawDesignerMenuItem(item, canvas, rect, state);
    };
    menu.SetOwnerDraw(true);
}

} // namespace orv::reports::designer
