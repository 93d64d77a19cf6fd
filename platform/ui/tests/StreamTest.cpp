/*
 * Tests component streaming on a form that holds nearly every kind of control. The form is written
 * as text and as binary, and the binary is read into a fresh form. The copy must write the same
 * text and keep its properties and its references between components. A second test writes only
 * what differs from an ancestor form, then applies that to a freshly built form and expects the
 * derived form back. RegisterUiClasses runs before any read.
 */
#include "platform/component/ComponentStream.h"
#include "platform/component/PropAccess.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Jpeg.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Registration.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace {

// Makes a T owned by form and gives it its name. Only controls get a parent, and only when one is
// passed, so actions, menus and timers pass nullptr. if constexpr keeps SetParent out of the code
// for types not derived from TControl.
template <class T> T* Add(TForm* form, TWinControl* parent, const char* name)
{
    auto* c = new T(form);
    c->SetName(name);
    if constexpr (std::is_base_of_v<TControl, T>)
        if (parent)
            c->SetParent(parent);
    return c;
}

// A form with one of nearly every kind of control and component.
void BuildForm(TForm* f)
{
    f->SetName("fmSample");
    f->SetCaption("Sample");
    f->SetBounds(10, 20, 500, 400);
    auto* images = new TImageList(f);
    images->SetName("ilMain");
    TBitmap b(16, 16);
    b.Canvas().Brush().SetColor(clRed);
    b.Canvas().FillRect(Rect(2, 2, 14, 14));
    images->Add(b);
    auto* actions = Add<TActionList>(f, nullptr, "alMain");
    actions->SetImages(images);
    auto* act = Add<TAction>(f, nullptr, "acSave");
    act->SetActionList(actions);
    act->SetCaption("&Save");
    act->SetShortCut(TextToShortCut("Ctrl+S"));
    auto* menu = Add<TMainMenu>(f, nullptr, "mmMain");
    // Menu items are owned by the form like everything else, so each one is streamed and can be
    // found by name.
    auto* file = Add<TMenuItem>(f, nullptr, "miFile");
    file->SetCaption("&File");
    menu->Items()->Add(file);
    auto* save = Add<TMenuItem>(f, nullptr, "miSave");
    save->SetAction(act);
    file->Add(save);
    f->SetMenu(menu);
    auto* popup = Add<TPopupMenu>(f, nullptr, "pmEdit");
    auto* bar = Add<TToolBar>(f, f, "tbMain");
    bar->SetImages(images);
    auto* tb = Add<TToolButton>(f, bar, "tbSave");
    tb->SetImageIndex(0);
    auto* status = Add<TStatusBar>(f, f, "sbMain");
    status->Panels()->Add()->SetText("Ready");
    auto* pc = Add<TPageControl>(f, f, "pcPages");
    pc->SetAlign(alClient);
    auto* p1 = Add<TTabSheet>(f, pc, "tsMain");
    p1->SetCaption("Main");
    auto* p2 = Add<TTabSheet>(f, pc, "tsMore");
    p2->SetCaption("More");
    // The second page is made active, so reading must restore a page other than the first.
    pc->SetActivePage(p2);
    auto* label = Add<TLabel>(f, p1, "lbName");
    label->SetAutoSize(false);
    label->SetCaption("&Name");
    label->SetBounds(8, 8, 40, 13);
    auto* edit = Add<TEdit>(f, p1, "edName");
    edit->SetBounds(60, 4, 120, 21);
    edit->SetText("Ivanov");
    // The popup and the label's FocusControl are references to other components, checked after
    // reading.
    edit->SetPopupMenu(popup);
    edit->SetAnchors(Anchor(akLeft) | Anchor(akTop) | Anchor(akRight));
    label->SetFocusControl(edit);
    auto* mask = Add<TMaskEdit>(f, p1, "edDate");
    mask->SetEditMask("!99/99/9999;1;_");
    auto* memo = Add<TMemo>(f, p1, "meNote");
    memo->Lines()->SetText("one\r\ntwo\r\n");
    memo->Font()->SetStyle(FontStyle(fsItalic));
    auto* check = Add<TCheckBox>(f, p1, "cbPosted");
    check->SetChecked(true);
    auto* combo = Add<TComboBox>(f, p1, "cbKind");
    combo->SetStyle(csDropDownList);
    combo->Items()->SetText("a\r\nb\r\n");
    auto* radios = Add<TRadioGroup>(f, p2, "rgCur");
    radios->Items()->SetText("RUB\r\nUSD\r\n");
    radios->SetItemIndex(1);
    auto* panel = Add<TPanel>(f, p2, "pnBottom");
    panel->SetAlign(alBottom);
    panel->SetColor(clYellow);
    auto* ok = Add<TButton>(f, panel, "btOK");
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    auto* lv = Add<TListView>(f, p2, "lvRows");
    lv->SetViewStyle(vsReport);
    lv->Columns()->Add()->SetCaption("Account");
    auto* img = Add<TImage>(f, p2, "imPicture");
    // The picture is saved and reloaded through a JPEG stream, so the image holds a JPEG graphic;
    // its width of 16 is checked after reading.
    TJPEGImage jpg;
    jpg.Assign(b);
    orv::platform::base::TMemoryStream m;
    jpg.SaveToStream(m);
    // The stream is rewound to its start before the JPEG is loaded from it.
    m.SetPosition(0);
    auto g = std::make_unique<TJPEGImage>();
    g->LoadFromStream(m);
    img->Picture()->SetGraphic(std::move(g));
    auto* timer = Add<TTimer>(f, nullptr, "tmRefresh");
    timer->SetInterval(200);
    timer->SetEnabled(false);
    Add<TTreeView>(f, p2, "tvTree");
    Add<TDateTimePicker>(f, p2, "dtpDate");
    Add<TProgressBar>(f, p2, "pbProgress");
    Add<TSplitter>(f, f, "spLeft");
    Add<TBevel>(f, p2, "bvLine");
}

} // namespace

TEST(StreamTest, FormWithControlsReadsBackTheSame)
{
    // Classes are registered before reading.
    RegisterUiClasses();
    auto form = std::make_unique<TForm>(nullptr);
    BuildForm(form.get());
    std::string text = WriteComponentText(form.get());
    std::string binary = WriteComponentBinary(form.get());

    auto copy = std::make_unique<TForm>(nullptr);
    // Reading the binary and then comparing the text shows both forms of output carry the same
    // properties.
    TReadResult r = ReadComponent(binary, copy.get());
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(text, WriteComponentText(copy.get()));

    EXPECT_EQ("Sample", copy->Caption());
    EXPECT_EQ(Bounds(10, 20, 500, 400), copy->BoundsRect());
    auto* edit = static_cast<TEdit*>(copy->FindComponent("edName"));
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ("Ivanov", static_cast<QLineEdit*>(edit->Widget())->text().toStdString());
    EXPECT_EQ(copy->FindComponent("pmEdit"), edit->PopupMenu());
    EXPECT_EQ(edit, static_cast<TLabel*>(copy->FindComponent("lbName"))->FocusControl());
    auto* pc = static_cast<TPageControl*>(copy->FindComponent("pcPages"));
    ASSERT_EQ(2, pc->PageCount());
    EXPECT_EQ(copy->FindComponent("tsMore"), pc->ActivePage());
    // The edit's parent must come back as the first page, not the form.
    EXPECT_EQ(edit->Parent(), pc->Pages(0));
    EXPECT_EQ(copy->FindComponent("mmMain"), copy->Menu());
    EXPECT_EQ(1, copy->Menu()->MenuBar()->actions().size());
    auto* save = static_cast<TMenuItem*>(copy->FindComponent("miSave"));
    EXPECT_EQ(copy->FindComponent("acSave"), save->Action());
    EXPECT_EQ("Ctrl+S", ShortCutToText(save->ShortCut()));
    EXPECT_EQ(1, static_cast<TImageList*>(copy->FindComponent("ilMain"))->Count());
    EXPECT_EQ(16, static_cast<TImage*>(copy->FindComponent("imPicture"))->Picture()->Width());
    EXPECT_EQ(1, static_cast<TRadioGroup*>(copy->FindComponent("rgCur"))->ItemIndex());
    EXPECT_TRUE(static_cast<TCheckBox*>(copy->FindComponent("cbPosted"))->Checked());
    EXPECT_EQ("one\r\ntwo\r\n", static_cast<TMemo*>(copy->FindComponent("meNote"))->Lines()->Text());
    // Setting the memo's font style turns ParentFont off, and that must survive the read.
    EXPECT_FALSE(static_cast<TMemo*>(copy->FindComponent("meNote"))->ParentFont());
    EXPECT_EQ(clYellow, static_cast<TPanel*>(copy->FindComponent("pnBottom"))->Color());
}

TEST(StreamTest, DifferencesAgainstAnAncestorHoldOnlyWhatChanged)
{
    RegisterUiClasses();
    auto ancestor = std::make_unique<TForm>(nullptr);
    BuildForm(ancestor.get());
    auto derived = std::make_unique<TForm>(nullptr);
    BuildForm(derived.get());
    static_cast<TEdit*>(derived->FindComponent("edName"))->SetText("Petrov");
    // With an ancestor given, only properties that differ from it are written.
    std::string diff = WriteComponentText(derived.get(), ancestor.get());
    EXPECT_NE(std::string::npos, diff.find("Petrov"));
    EXPECT_EQ(std::string::npos, diff.find("Ivanov"));
    // The radio items are the same in both forms, so they are absent from the difference.
    EXPECT_EQ(std::string::npos, diff.find("RUB"));

    auto rebuilt = std::make_unique<TForm>(nullptr);
    BuildForm(rebuilt.get());
    // The difference is applied over a form built the same way as the ancestor.
    ReadComponent(diff, rebuilt.get());
    EXPECT_EQ(WriteComponentText(derived.get()), WriteComponentText(rebuilt.get()));
}
