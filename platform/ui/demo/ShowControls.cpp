// Shows a form with most controls of the window layer and saves a picture
// of it: "ui_showcase [file.png]". On the offscreen platform nothing appears
// on screen; the picture is what the layer draws.

#include "platform/base/DateTime.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Registration.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

using namespace orv::platform::ui;
using orv::platform::base::EncodeDate;

// The owner is the parent's form when there is one, else the parent. Parenting before SetBounds
// makes the coordinates relative to the parent.
template <class T> T* Make(TWinControl* parent, int l, int t, int w, int h)
{
    auto* c = new T(parent->ParentForm() ? static_cast<orv::platform::component::TComponent*>(parent->ParentForm())
                                         : parent);
    c->SetParent(parent);
    c->SetBounds(l, t, w, h);
    return c;
}

static void Swatch(TBitmap& b, TColor color)
{
    // A white 16x16 square with a circle outlined in black and filled with the given colour; main
    // passes white as the mask colour.
    b.SetSize(16, 16);
    b.Canvas().Brush().SetColor(clWhite);
    b.Canvas().FillRect(Rect(0, 0, 16, 16));
    b.Canvas().Brush().SetColor(color);
    b.Canvas().Pen().SetColor(clBlack);
    b.Canvas().Ellipse(2, 2, 14, 14);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    RegisterUiClasses();
    Application().SetTitle("Orvenda");
    // The first argument, when given, is the output path.
    std::string out = argc > 1 ? argv[1] : "ui_showcase.png";

    auto* form = Application().CreateForm<TForm>();
    form->SetCaption("Controls");
    form->SetBounds(0, 0, 760, 560);

    auto* images = new TImageList(form);
    // Four images, at indexes 0 to 3, used by the tree, the toolbar and the action.
    for (TColor c : {clRed, clGreen, clBlue, clYellow}) {
        TBitmap swatch;
        Swatch(swatch, c);
        images->AddMasked(swatch, clWhite);
    }

    auto* actions = new TActionList(form);
    auto* save = new TAction(form);
    save->SetActionList(actions);
    save->SetCaption("&Save");
    // The action shows image 1, the green swatch, wherever it is attached.
    save->SetImageIndex(1);

    auto* menu = new TMainMenu(form);
    menu->SetImages(images);
    auto* file = new TMenuItem(form);
    file->SetCaption("&File");
    menu->Items()->Add(file);
    auto* saveItem = new TMenuItem(form);
    // The menu item takes its caption and image from the action rather than setting them itself.
    saveItem->SetAction(save);
    file->Add(saveItem);
    auto* help = new TMenuItem(form);
    help->SetCaption("&Help");
    menu->Items()->Add(help);
    form->SetMenu(menu);

    auto* bar = new TToolBar(form);
    bar->SetParent(form);
    bar->SetImages(images);
    for (int i = 0; i < 4; ++i) {
        auto* b = new TToolButton(form);
        b->SetParent(bar);
        b->SetImageIndex(i);
        // The second toolbar button is tied to the same Save action as the menu item.
        if (i == 1)
            b->SetAction(save);
    }

    auto* status = new TStatusBar(form);
    status->SetParent(form);
    status->Panels()->Add()->SetText("Ready");
    // Only the first status panel gets a fixed width.
    status->Panels()->Items(0)->SetWidth(120);
    status->Panels()->Add()->SetText("Ledger: Main");

    auto* tree = new TTreeView(form);
    tree->SetParent(form);
    tree->SetAlign(alLeft);
    tree->SetWidth(170);
    tree->SetImages(images);
    auto* root = tree->Items().AddChild(nullptr, "Objects");
    root->SetImageIndex(0);
    for (const char* n : {"Documents", "Accounts", "Reports"}) {
        auto* node = tree->Items().AddChild(root, n);
        node->SetImageIndex(2);
    }
    // root->Item(0) is "Documents". The child "Invoices" is marked as having children though none
    // are added.
    tree->Items().AddChild(root->Item(0), "Invoices")->SetHasChildren(true);
    root->Expand(true);
    tree->SetSelected(root->Item(1));

    auto* splitter = new TSplitter(form);
    splitter->SetParent(form);
    splitter->SetAlign(alLeft);
    // Placed just to the right of the tree, which is also aligned left.
    splitter->SetLeft(tree->Width() + 1);

    auto* pages = new TPageControl(form);
    pages->SetParent(form);
    // The page control fills the space left over by the toolbar, status bar, tree and splitter.
    pages->SetAlign(alClient);
    auto* page1 = new TTabSheet(form);
    page1->SetParent(pages);
    page1->SetCaption("Fields");
    auto* page2 = new TTabSheet(form);
    page2->SetParent(pages);
    page2->SetCaption("List");
    // The first page is made active so its controls appear in the picture.
    pages->SetActivePage(page1);

    auto* group = Make<TGroupBox>(page1, 8, 8, 270, 190);
    group->SetCaption(" Document ");
    Make<TLabel>(group, 10, 26, 60, 16)->SetCaption("&Number");
    Make<TEdit>(group, 90, 22, 160, 22)->SetText("INV-0042");
    Make<TLabel>(group, 10, 56, 60, 16)->SetCaption("Date");
    auto* mask = Make<TMaskEdit>(group, 90, 52, 100, 22);
    mask->SetEditMask("!99/99/9999;1;_");
    mask->SetText("14.12.2026");
    Make<TLabel>(group, 10, 86, 60, 16)->SetCaption("Due");
    Make<TDateTimePicker>(group, 90, 82, 120, 22)->SetDate(EncodeDate(2027, 1, 15));
    Make<TLabel>(group, 10, 116, 60, 16)->SetCaption("Kind");
    auto* combo = Make<TComboBox>(group, 90, 112, 160, 22);
    // CR-LF separated text becomes one item per line.
    combo->Items()->SetText("Invoice\r\nReceipt\r\nTransfer");
    combo->SetItemIndex(0);
    Make<TCheckBox>(group, 10, 146, 110, 20)->SetCaption("Posted");
    auto* r1 = Make<TRadioButton>(group, 130, 146, 60, 20);
    r1->SetCaption("Dr");
    r1->SetChecked(true);
    Make<TRadioButton>(group, 190, 146, 60, 20)->SetCaption("Cr");

    auto* radios = Make<TRadioGroup>(page1, 290, 8, 250, 90);
    radios->SetCaption(" Currency ");
    // Two columns for four items give two rows.
    radios->SetColumns(2);
    radios->Items()->SetText("RUB\r\nUSD\r\nEUR\r\nCNY");
    radios->SetItemIndex(0);

    auto* list = Make<TListBox>(page1, 290, 108, 250, 90);
    list->Items()->SetText("Main ledger\r\nTax ledger\r\nManagement");
    list->SetItemIndex(1);

    auto* memo = Make<TMemo>(page1, 8, 208, 270, 90);
    memo->Lines()->SetText("A memo with\r\nseveral lines\r\nof text");

    auto* panel = Make<TPanel>(page1, 290, 208, 250, 90);
    panel->SetCaption("Panel");
    panel->SetBevelInner(bvLowered);
    auto* progress = Make<TProgressBar>(panel, 10, 60, 230, 16);
    progress->SetPosition(65);
    auto* paint = Make<TPaintBox>(panel, 10, 8, 80, 40);
    // The lambda draws on each paint through the captured box pointer: a filled rectangle, then an
    // ellipse with a cross-hatched blue brush.
    paint->OnPaint.Set([paint](orv::platform::component::TObject*) {
        TCanvas* c = paint->Canvas();
        c->Brush().SetColor(clAqua);
        c->Pen().SetColor(clNavy);
        c->Rectangle(0, 0, 80, 40);
        c->Brush().SetStyle(bsDiagCross);
        c->Brush().SetColor(clBlue);
        c->Ellipse(10, 5, 70, 35);
    });

    auto* ok = Make<TButton>(page1, 290, 310, 80, 26);
    ok->SetCaption("&OK");
    // The default button is the one Enter presses in the form.
    ok->SetDefault(true);
    auto* cancel = Make<TButton>(page1, 380, 310, 80, 26);
    cancel->SetCaption("Cancel");
    // Drawn as a single line along the top of a 2-pixel bevel, under the buttons.
    Make<TBevel>(page1, 8, 346, 532, 2)->SetShape(bsTopLine);

    auto* view = new TListView(form);
    view->SetParent(page2);
    view->SetAlign(alClient);
    view->SetViewStyle(vsReport);
    view->SetSmallImages(images);
    // Three report columns: Account, Debit and Credit.
    for (auto [cap, w] : {std::pair{"Account", 120}, {"Debit", 90}, {"Credit", 90}}) {
        auto* col = view->Columns()->Add();
        col->SetCaption(cap);
        col->SetWidth(w);
    }
    auto* row = view->Items().Add();
    row->SetCaption("41.01");
    row->AddSubItem("1 200.00");
    // The empty sub-item leaves the Credit cell blank.
    row->AddSubItem("");

    form->Show();
    // Lets the pending show, layout and paint events run before the widget is grabbed.
    app.processEvents();
    // Renders the form's widget into a pixmap, which is the picture that gets saved.
    QPixmap shot = form->Widget()->grab();
    // An unwritable path prints a message and ends with exit code 1.
    if (!shot.save(QString::fromStdString(out), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    // Prints the path and the picture's size.
    std::printf("%s %dx%d\n", out.c_str(), shot.width(), shot.height());
    return 0;
}
