// The designer window's tools as a person sees them: the colour buttons'
// swatches, the size display while placing objects, the room the scroll
// box gives around the page.

#include "reports/designer/tests/DesignerWindowFixture.h"

#include "platform/ui/QtBridge.h"

#include <QApplication>
#include <QImage>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace orv::reports::designer::test {

namespace {

// The colour in the bar at the foot of a tool button's glyph.
QRgb SwatchPixel(platform::ui::TToolButton* button)
{
    auto* q = static_cast<QToolButton*>(button->Widget());
    return q->icon().pixmap(16, 16).toImage().pixelColor(8, 14).rgb();
}

} // namespace

// The fill, font and frame colour buttons show the colours of the one
// selected object, black for a choice of several, and the colour chosen.
TEST_F(DesignerWindowTest, TheColourButtonsShowTheColoursOfTheSelection)
{
    TfrMemoView* memo = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 20, "A");
    memo->FillColor = platform::ui::clLime;
    memo->FrameColor = platform::ui::clRed;
    memo->Font.Color = platform::ui::clBlue;
    TfrMemoView* other = AddMemo(report->Pages[0], "Memo2", 40, 100, 120, 20, "B");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    const QRgb black = QColor(0, 0, 0).rgb();
    for (const char* b : {"ClB1", "ClB2", "ClB3"})
        EXPECT_EQ(SwatchPixel(window->Button(b)), black) << b << " before any selection";

    d.Select(memo, true);
    d.SelectionChanged();
    EXPECT_EQ(SwatchPixel(window->Button("ClB1")), QColor(0, 255, 0).rgb());
    EXPECT_EQ(SwatchPixel(window->Button("ClB2")), QColor(0, 0, 255).rgb());
    EXPECT_EQ(SwatchPixel(window->Button("ClB3")), QColor(255, 0, 0).rgb());

    // The selector starts with the colour the button shows; what is chosen
    // fills the object and the button.
    window->Button("ClB1")->Click();
    TfrColorSelector* s = window->ColorSelector;
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->Visible());
    EXPECT_EQ(s->Start, platform::ui::clLime);
    // It opens 26 pixels below the button's corner on the screen, not over
    // the tool bar (the menu bar and title lie above the button).
    const platform::ui::TPoint corner = window->Button("ClB1")->ClientToScreen({0, 0});
    EXPECT_EQ(s->Left(), corner.X);
    EXPECT_EQ(s->Top(), corner.Y + 26);
    s->bNone->Click();
    EXPECT_FALSE(s->Visible()) << "a choice puts the selector away";
    EXPECT_EQ(memo->FillColor, platform::ui::clNone);
    EXPECT_EQ(SwatchPixel(window->Button("ClB1")), platform::ui::ToQColor(platform::ui::clBtnFace).rgb());

    d.Select(other, true);
    d.SelectionChanged();
    EXPECT_EQ(SwatchPixel(window->Button("ClB1")), black) << "several objects: black";

    // Shown again, the window starts with black swatches.
    d.Unselect();
    d.Select(memo, true);
    d.SelectionChanged();
    ASSERT_EQ(SwatchPixel(window->Button("ClB2")), QColor(0, 0, 255).rgb());
    window->Close();
    window->Show();
    for (const char* b : {"ClB1", "ClB2", "ClB3"})
        EXPECT_EQ(SwatchPixel(window->Button(b)), black) << b << " shown again";
}

// The position display shows the insertion rectangle while an insertion
// tool hovers and while it is dragged, and the placed object afterwards,
// also when that object is then moved.
TEST_F(DesignerWindowTest, TheSizeDisplayFollowsTheInsertionRectangleThenTheObject)
{
    OpenWindow();
    auto shown = [&] { return window->StatusBar1->Panels()->Items(1)->Text(); };
    auto* text = window->Button("OB2");
    text->SetDown(true);
    text->Click();
    Hover(101, 51);
    EXPECT_EQ(shown(), "96;48  96;18") << "hovering: the default rectangle at the snapped point";
    Hover(131, 81);
    EXPECT_EQ(shown(), "128;80  96;18");
    Down(131, 81);
    Move(201, 121);
    EXPECT_EQ(shown(), "128;80  72;40") << "dragging: the size being dragged";
    Up(201, 121);
    TfrDesignerForm& d = window->Designer();
    ASSERT_EQ(d.SelectedCount, 1);
    EXPECT_EQ(shown(), "128;80  72;40");

    // The new object moved with the select tool: the display follows it.
    Hover(150, 100);
    Down(150, 100);
    Move(166, 116);
    Up(166, 116);
    EXPECT_EQ(shown(), "144;96  72;40");

    // Esc while an insertion tool hovers puts the tool and the rectangle
    // away: no place off the page is shown.
    text->SetDown(true);
    text->Click();
    Hover(301, 301);
    int key = keyEscape;
    window->KeyDown(key, 0);
    EXPECT_EQ(d.SelectedCount, 0);
    EXPECT_EQ(shown(), "");
    // Likewise when the mouse left the page and the select tool is taken.
    text->SetDown(true);
    text->Click();
    Hover(301, 301);
    window->Surface->OnMouseLeave(window->Surface);
    auto* select = window->Button("OB1");
    select->SetDown(true);
    select->Click();
    EXPECT_EQ(shown(), "");
}

// Scrolled to its end, the page keeps ten pixels of room beside and below
// it, as it has above and to its left.
TEST_F(DesignerWindowTest, TheScrollRangeLeavesTenPixelsBesideAndBelowThePage)
{
    OpenWindow();
    window->SetBounds(0, 0, 420, 320);
    window->PlaceSurface();
    ASSERT_LT(window->ScrollBox1->ClientWidth(), window->Surface->Width());
    QWidget* contents = window->ScrollBox1->ClientWidget();
    EXPECT_EQ(window->Surface->Top(), 10);
    EXPECT_EQ(contents->width(), window->Surface->Left() + window->Surface->Width() + 10);
    EXPECT_EQ(contents->height(), window->Surface->Top() + window->Surface->Height() + 10);
}

// A preview reads the design back: what was done before it can still be
// undone and redone afterwards.
TEST_F(DesignerWindowTest, UndoAndRedoReachBackOverAPreview)
{
    TfrMemoView* memo = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 20, "A");
    AddMemo(report->Pages[0], "Memo2", 40, 100, 120, 20, "B");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    auto* text = window->Button("OB2");
    text->SetDown(true);
    text->Click();
    Hover(200, 200);
    Down(200, 200);
    Up(200, 200); // a third object, inserted
    d.Select(memo, true);
    d.SelectionChanged();
    window->Button("ZB1")->Click(); // Memo1 to the front
    const std::string changed = Describe(*report);
    d.Undo(); // Memo1 back under Memo2
    const std::string undone = Describe(*report);
    ASSERT_NE(undone, changed);

    window->Preview();
    if (auto* preview = ReportPreview(*report))
        preview->Close();
    ASSERT_EQ(Describe(*report), undone);
    d.Redo();
    EXPECT_EQ(Describe(*report), changed) << "the stacking comes back";
    d.Undo();
    d.Undo();
    EXPECT_EQ(report->Pages[0]->Objects.size(), 2u) << "the inserted object goes";
}

// A second press on the colour button the selector stands under puts it
// away; a press on another colour button takes it there, for that button.
TEST_F(DesignerWindowTest, TheColourSelectorTogglesAtItsButton)
{
    TfrMemoView* memo = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 20, "A");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    d.Select(memo, true);
    d.SelectionChanged();
    window->Button("ClB1")->Click();
    TfrColorSelector* s = window->ColorSelector;
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->Visible());
    window->Button("ClB1")->Click();
    EXPECT_FALSE(s->Visible()) << "the same button again";
    window->Button("ClB1")->Click();
    EXPECT_TRUE(s->Visible()) << "and once more";

    window->Button("ClB3")->Click();
    EXPECT_TRUE(s->Visible()) << "another button moves it";
    EXPECT_EQ(s->Left(), window->Button("ClB3")->ClientToScreen({0, 0}).X);
    s->Widget()->grab().save(QString::fromStdString(orv::testing::ArtifactPath("colour_selector.png")));
    // A press on the colour sample inside a swatch chooses the swatch's colour.
    auto* red = platform::component::ObjectAs<platform::ui::TControl>(s->FindComponent("Sample9"));
    ASSERT_NE(red, nullptr);
    red->OnMouseUp(red, platform::ui::mbLeft, 0, 5, 5);
    EXPECT_EQ(memo->FrameColor, platform::ui::clRed);
    EXPECT_EQ(memo->FillColor, platform::ui::clNone) << "the fill is not the button it stands under";

    // Esc, the line styles and a change of the selection put it away.
    window->Button("ClB2")->Click();
    ASSERT_TRUE(s->Visible());
    int key = platform::ui::VK_ESCAPE;
    s->OnKeyDown(s, key, 0);
    EXPECT_FALSE(s->Visible()) << "Esc";
    window->Button("ClB2")->Click();
    window->Button("StB1")->Click();
    EXPECT_FALSE(s->Visible()) << "the line styles";
    EXPECT_TRUE(window->LineStylePanel->Visible());
    window->Button("ClB2")->Click();
    EXPECT_FALSE(window->LineStylePanel->Visible()) << "a colour button puts the line styles away";
    ASSERT_TRUE(s->Visible());
    d.Unselect();
    d.SelectionChanged();
    EXPECT_FALSE(s->Visible()) << "the selection changed";
}

// The line styles open under their button wherever its tool bar stands.
TEST_F(DesignerWindowTest, TheLineStylesOpenUnderTheirButton)
{
    TfrMemoView* memo = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 20, "A");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    d.Select(memo, true);
    d.SelectionChanged();
    const auto check = [&](const char* how) {
        SCOPED_TRACE(how);
        QCoreApplication::processEvents();
        window->Button("StB1")->Click();
        ASSERT_TRUE(window->LineStylePanel->Visible());
        const platform::ui::TPoint button = window->Button("StB1")->ClientToScreen({0, 0});
        const platform::ui::TPoint panel = window->LineStylePanel->ClientToScreen({0, 0});
        EXPECT_EQ(panel.X, button.X);
        EXPECT_EQ(panel.Y, button.Y + 26);
        window->Button("StB1")->Click();
        EXPECT_FALSE(window->LineStylePanel->Visible()) << "the button again";
    };
    check("all tool bars shown");
    window->ShowToolbar(1, false); // the standard bar above the text and frame bars
    window->ShowToolbar(2, false);
    check("the bars above hidden");
}

// The font dialog brings back colour and character set too: the selected
// text objects take what differs from the font it started with, and a new
// character set is the one later objects take.
TEST_F(DesignerWindowTest, TheFontDialogSetsColourAndCharacterSet)
{
    TfrMemoView* one = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 20, "A");
    TfrMemoView* two = AddMemo(report->Pages[0], "Memo2", 40, 100, 120, 20, "B");
    one->Font.Name = "Verdana";
    one->Font.Size = 14;
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    d.Select(one, true);
    d.Select(two, true);
    d.SelectionChanged();
    // The dialog starts with the font of the last object of the page.
    platform::ui::TFont chosen;
    chosen.SetName(two->Font.Name);
    chosen.SetSize(two->Font.Size);
    chosen.SetColor(platform::ui::clMaroon);
    chosen.SetCharset(204);
    platform::ui::TDialogService::AnswerFont(true, &chosen);
    window->FontCommand();
    ASSERT_EQ(platform::ui::TDialogService::PendingAnswers(), 0);
    for (TfrMemoView* m : {one, two}) {
        SCOPED_TRACE(m->Name());
        EXPECT_EQ(m->Font.Color, platform::ui::clMaroon);
        EXPECT_EQ(m->Font.Charset, 204);
    }
    EXPECT_EQ(one->Font.Name, "Verdana") << "the name was not changed in the dialog";
    EXPECT_EQ(one->Font.Size, 14);
    EXPECT_EQ(d.Current.FontCharset, 204);

    // A new text object takes the character set.
    d.Unselect();
    d.SelectionChanged();
    d.Tool = toolText;
    Hover(200, 200);
    Down(200, 200);
    Up(200, 200);
    auto* added = platform::component::ObjectAs<TfrMemoView>(report->Pages[0]->Objects.back());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Font.Charset, 204);
    platform::ui::TDialogService::Reset();
}

// After a formatting box is used the page takes the keys again.
TEST_F(DesignerWindowTest, AFontSizeChosenGivesTheKeysBackToThePage)
{
    TfrMemoView* memo = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 20, "A");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    d.Select(memo, true);
    d.SelectionChanged();
    // Keys go where the focus is: the window must be the active one.
    window->Widget()->activateWindow();
    QApplication::processEvents();
    window->C3->SetFocus();
    ASSERT_TRUE(window->C3->Focused());
    window->C3->SetText("14");
    window->C3->OnSelect(window->C3);
    EXPECT_EQ(memo->Font.Size, 14);
    EXPECT_NE(window->ActiveControl(), window->C3);
    EXPECT_FALSE(window->C3->Focused());
    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(keys, &press);
    EXPECT_TRUE(report->Pages[0]->Objects.empty()) << "Delete reached the page";
}

// After an object's editor, from either menu, no box keeps the keys.
TEST_F(DesignerWindowTest, EditFromTheMenusGivesTheKeysBackToThePage)
{
    TfrMemoView* memo = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 20, "A");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    window->Widget()->activateWindow();
    QApplication::processEvents();
    for (const char* item : {"N_Edit1", "P_Edit"}) {
        SCOPED_TRACE(item);
        d.Select(memo, true);
        d.SelectionChanged();
        window->C3->SetFocus();
        ASSERT_TRUE(window->C3->Focused());
        window->MenuItem(item)->Click();
        EXPECT_FALSE(window->C3->Focused());
        EXPECT_EQ(window->ActiveControl(), nullptr);
    }
}

// Delete in a formatting box (font name, font size, frame width) edits its
// text and leaves the selection; Shift+Delete cuts the selection from every
// box.
TEST_F(DesignerWindowTest, DeleteInTheFormattingBoxes)
{
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    window->Widget()->activateWindow();
    QApplication::processEvents();
    const struct
    {
        const char* box;
        bool shift;
        bool deleted;
    } cases[] = {
        {"C2", false, false}, {"C3", false, false}, {"C4", false, false},
        {"C2", true, true},   {"C3", true, true},   {"C4", true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + (c.shift ? " Shift+Delete" : " Delete"));
        const std::string name = "Memo" + std::to_string(++n);
        TfrMemoView* memo = AddMemo(report->Pages[0], name, 40, 40, 120, 20, "A");
        d.SetCurrentPage(0);
        d.Select(memo, true);
        d.SelectionChanged();
        platform::ui::TComboBox* box = c.box == std::string("C2") ? window->C2
                                       : c.box == std::string("C3") ? window->C3
                                                                    : window->C4;
        box->SetFocus();
        ASSERT_TRUE(box->Focused());
        // The caret before the box's text: Delete takes its first character.
        auto* line = static_cast<QComboBox*>(box->Widget())->lineEdit();
        ASSERT_NE(line, nullptr);
        const QString before = line->text();
        ASSERT_FALSE(before.isEmpty());
        line->setCursorPosition(0);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        EXPECT_EQ(report->FindView(name) == nullptr, c.deleted);
        if (c.shift) {
            EXPECT_TRUE(window->Button("PstB")->Enabled()) << "what was cut can be pasted";
        } else {
            EXPECT_EQ(line->text().toStdString(), before.mid(1).toStdString()) << "the box's text was not edited";
            EXPECT_EQ(d.SelectedCount, 1);
        }
        window->SetFocus();
        d.Unselect();
    }
}

} // namespace orv::reports::designer::test
