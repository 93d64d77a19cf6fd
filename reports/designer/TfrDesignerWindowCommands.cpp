/*
 * The commands open dialogs or pop-ups, write what the user accepts into the designer form held in
 * m_designer, and then refresh the window's controls, tabs or drawing surface. Fonts cross between
 * the report's style bits and the platform dialog through the two local converters. The colour
 * selector is made on first use and shares m_colorTag with ColorSelected, which learns from it
 * which bar colour a pick belongs to. Opening the colour selector or the line style panel hides
 * the other first.
 */
#include "reports/designer/TfrDesignerWindow.h"

// The window's commands behind its menus and tool buttons: save, the
// page, report and designer options, pages, fonts, highlight, colours and
// line styles.

#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerPage.h"
#include "reports/designer/dialogs/TfrDesOptionsForm.h"
#include "reports/designer/dialogs/TfrSmallDialogs.h"

#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ToolBar.h"

namespace orv::reports::designer {

using namespace platform::ui;
using platform::component::ObjectAs;

namespace {

// Report fonts and the dialog's font: style bits 1 italic, 2 bold,
// 4 underline, 8 strike-out against the platform's set.
void ToDialogFont(const TfrFont& f, platform::ui::TFont& d)
{
    d.SetName(f.Name);
    d.SetSize(f.Size);
    d.SetColor(f.Color);
    d.SetCharset(f.Charset);
    // Each report bit sets one platform style bit: Style 6 (bold and underline) sets the fsBold
    // and fsUnderline bits and nothing else.
    TFontStyles s = 0;
    if (f.Style & 1)
        s |= 1u << fsItalic;
    if (f.Style & 2)
        s |= 1u << fsBold;
    if (f.Style & 4)
        s |= 1u << fsUnderline;
    if (f.Style & 8)
        s |= 1u << fsStrikeOut;
    d.SetStyle(s);
}

void FromDialogFont(const platform::ui::TFont& d, TfrFont& f)
{
    f.Name = d.Name();
    f.Size = d.Size();
    f.Color = d.Color();
    f.Charset = d.Charset();
    TFontStyles s = d.Style();
    // Each platform bit is shifted down to bit 0 and then up into its report place, so bold with
    // strike-out gives 2 | 8 = 10; other platform style bits are dropped.
    f.Style = uint16_t(((s >> fsItalic) & 1) | ((s >> fsBold) & 1) << 1 | ((s >> fsUnderline) & 1) << 2 |
                       ((s >> fsStrikeOut) & 1) << 3);
}

} // namespace

bool TfrDesignerWindow::SaveOrDropUnsavedWork()
{
    // The question the window's own close asks; a Yes saves as Save does.
    const bool goOn = m_designer->CloseQuery();
    UpdateControls();
    return goOn;
}

void TfrDesignerWindow::SaveCommand()
{
    m_designer->SaveDesign();
    UpdateControls();
}

void TfrDesignerWindow::PageOptionsCommand()
{
    TfrDesignerForm& d = *m_designer;
    // Cleared first so the flag is true only when the dialog's accept callback ran during this
    // call.
    d.PageOptionsAccepted = false;
    // Cancel leaves the page and its selection as they are.
    if (!d.Host->PageOptions(d.Page, [&d] {
            d.SetModified(true);
            d.PageOptionsAccepted = true;
        }))
        return;
    // Reached only when PageOptions returned true: the current page is shown again and the surface
    // placed for the changed page.
    d.SetCurrentPage(d.CurPageIndex);
    PlaceSurface();
}

void TfrDesignerWindow::ReportOptionsCommand()
{
    if (RunReportOptionsDialog(m_designer->Report))
        m_designer->SetModified(true);
    // Runs whether the dialog was accepted or not.
    m_designer->SetCurrentPage(m_designer->CurPageIndex);
}

void TfrDesignerWindow::OptionsCommand()
{
    if (RunDesignerOptionsDialog(*m_designer)) {
        SetGrayedButtons(m_designer->Options.GrayButtons);
        PlaceSurface();
    }
}

void TfrDesignerWindow::AddPageCommand()
{
    // The selection is cleared before the page is added; the tabs are rebuilt to take in the new
    // page.
    m_designer->ResetSelection();
    m_designer->AddPage();
    UpdateTabs();
    PlaceSurface();
}

void TfrDesignerWindow::FontCommand()
{
    TfrDesignerForm& d = *m_designer;
    // With nothing selected there is no view to take a starting font from, so no dialog opens.
    if (d.SelectedCount == 0)
        return;
    // The last selected view gives the starting font: a memo's own font, any other view the
    // designer's current font values.
    TfrView* last = d.PageObjects()[size_t(d.LastSelectedIndex())];
    TfrFont start;
    if (auto* m = ObjectAs<TfrMemoView>(last))
        start.Assign(&m->Font);
    else {
        start.Name = d.Current.FontName;
        start.Size = d.Current.FontSize;
        start.Color = d.Current.FontColor;
        start.Style = uint16_t(d.Current.FontStyle);
        start.Charset = d.Current.FontCharset;
    }
    platform::ui::TFont font;
    ToDialogFont(start, font);
    if (!TDialogService::ChooseFont(font))
        return;
    // Copied from start so fields the converter does not write keep their old values; ApplyFont
    // gets both the old and the new font.
    TfrFont chosen;
    chosen.Assign(&start);
    FromDialogFont(font, chosen);
    d.ApplyFont(start, chosen);
    UpdateControls();
}

void TfrDesignerWindow::HighlightCommand()
{
    TfrDesignerForm& d = *m_designer;
    if (d.SelectedCount == 0)
        return;
    TfrHighlightValues start;
    // A view that is not a memo leaves start with its default values.
    if (auto* m = ObjectAs<TfrMemoView>(d.PageObjects()[size_t(d.LastSelectedIndex())])) {
        start.FontColor = m->Highlight.FontColor;
        start.FillColor = m->Highlight.FillColor;
        // Same bit layout as fonts: a FontStyle of 3 starts the dialog with Bold and Italic set.
        start.Bold = m->Highlight.FontStyle & 2;
        start.Italic = m->Highlight.FontStyle & 1;
        start.Underline = m->Highlight.FontStyle & 4;
    }
    // Nothing is applied when the dialog gives no value back.
    if (auto v = RunHighlightDialog(start))
        d.ApplyHighlight(v->FontColor, v->FillColor, v->Bold, v->Italic, v->Underline);
}

void TfrDesignerWindow::ColorCommand(int tag)
{
    LineStylePanel->SetVisible(false);
    // Made once and kept; its callback sends every pick to ColorSelected.
    if (!ColorSelector) {
        ColorSelector = new TfrColorSelector(this);
        ColorSelector->SetTransientFor(this);
        ColorSelector->OnColorChosen = [this](int32_t colour) { ColorSelected(colour); };
    }
    // A second press on the button the selector stands under puts it away.
    if (ColorSelector->Visible() && m_colorTag == tag) {
        ColorSelector->Hide();
        return;
    }
    // Stored so ColorSelected writes the pick into the colour of the button pressed here.
    m_colorTag = tag;
    const TfrFormatBar& bar = m_designer->Bar;
    // Fill picks FillColor and button ClB1, font picks FontColor and ClB2, and any other tag falls
    // to the frame colour and ClB3.
    const int32_t colour = tag == tagFillColor ? bar.FillColor : tag == tagFontColor ? bar.FontColor : bar.FrameColor;
    const char* name = tag == tagFillColor ? "ClB1" : tag == tagFontColor ? "ClB2" : "ClB3";
    // Below the button on the screen: the title and menu bar lie above it.
    const platform::ui::TPoint corner = Button(name)->ClientToScreen({0, 0});
    ColorSelector->Start = ColorSelector->Chosen = colour;
    // The selector's corner goes 26 pixels below the button's top-left corner, in screen
    // coordinates.
    ColorSelector->SetBounds(corner.X, corner.Y + 26, ColorSelector->Width(), ColorSelector->Height());
    ColorSelector->Show();
}

void TfrDesignerWindow::ColorSelected(int32_t colour)
{
    // The same three-way choice on the stored tag as in ColorCommand picks the field; the tag is
    // then passed to DoClick.
    TfrFormatBar& bar = m_designer->Bar;
    (m_colorTag == tagFillColor ? bar.FillColor : m_colorTag == tagFontColor ? bar.FontColor : bar.FrameColor) =
        colour;
    m_designer->DoClick(m_colorTag);
    UpdateControls();
}

void TfrDesignerWindow::LineStyleCommand()
{
    // The colour selector and this panel are never left open together.
    if (ColorSelector)
        ColorSelector->Hide();
    if (LineStylePanel->Visible()) {
        LineStylePanel->SetVisible(false);
        return;
    }
    // Under the button wherever its tool bar stands now.
    const platform::ui::TPoint corner = LineStylePanel->ScreenToClient(Button("StB1")->ClientToScreen({0, 0}));
    LineStylePanel->SetBounds(LineStylePanel->Left() + corner.X, LineStylePanel->Top() + corner.Y + 26,
                              LineStylePanel->Width(), LineStylePanel->Height());
    LineStylePanel->SetVisible(true);
    LineStylePanel->BringToFront();
}

} // namespace orv::reports::designer
