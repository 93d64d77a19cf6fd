/*
 * The splash window, built in code: a painted product band, a separator line, the version and a
 * label for the current start-up step. Other code sets that step by sending WM_WAIT_TEXT with the
 * text's address in WParam.
 */
#include "core/TfmImageWait.h"

#include "core/KsHelpers.h"
#include "core/TfmMainWait.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Label.h"

using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::core {

ORV_IMPLEMENT_CLASS(TfmImageWait, TForm)

void TfmImageWait::DeclareProperties(TPropertyTable<TfmImageWait>&) {}

TfmImageWait::TfmImageWait(TComponent* owner) : TForm(owner)
{
    SetName("fmImageWait");
    SetBorderStyle(bsNone);
    SetColor(clWhite);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 400, 250);

    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetParent(this);
    Image1->SetBounds(0, 0, 400, 170);
    // The product picture: the name on a band of the product's colour.
    TBitmap* pic = Image1->Picture()->Bitmap();
    pic->SetSize(400, 170);
    TCanvas& c = pic->Canvas();
    c.Brush().SetColor(RGB(0x1F, 0x4E, 0x79));
    c.FillRect(Rect(0, 0, 400, 170));
    c.Font().SetName("Sans Serif");
    c.Font().SetHeight(-40);
    c.Font().SetStyle(FontStyle(fsBold));
    c.Font().SetColor(clWhite);
    c.Brush().SetStyle(bsClear);
    // The name is centred across the 400-pixel width: for text 200 wide, the left edge is (400 -
    // 200) / 2 = 100. The clear brush keeps the band visible behind the letters.
    c.TextOut((400 - c.TextWidth("Orvenda")) / 2, 60, "Orvenda");

    Bevel1 = new TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetParent(this);
    Bevel1->SetShape(bsTopLine);
    Bevel1->SetBounds(8, 176, 384, 2);

    lbWait = new TLabel(this);
    lbWait->SetName("lbWait");
    lbWait->SetParent(this);
    lbWait->SetAutoSize(false);
    lbWait->SetWordWrap(true);
    lbWait->SetBounds(12, 186, 220, 54);

    lbVersion = new TLabel(this);
    lbVersion->SetName("lbVersion");
    lbVersion->SetParent(this);
    lbVersion->SetAutoSize(false);
    lbVersion->SetWordWrap(true);
    lbVersion->SetAlignment(taRightJustify);
    lbVersion->SetBounds(240, 186, 148, 54);
    // The "\r" puts the version on a second line of the wrapped label.
    lbVersion->SetCaption("Orvenda\rVersion " + ProductVersion());
}

void TfmImageWait::WndProc(TMessage& message)
{
    if (message.Msg == WM_WAIT_TEXT) {
        // The pointer is read only during this call; a null pointer clears the step text.
        const char* text = reinterpret_cast<const char*>(message.WParam);
        lbWait->SetCaption(text ? text : "");
        // Repaint draws the new text at once instead of waiting for a later paint message.
        Repaint();
        return;
    }
    // Every other message goes to the form's usual handling.
    TForm::WndProc(message);
}

} // namespace orv::core
