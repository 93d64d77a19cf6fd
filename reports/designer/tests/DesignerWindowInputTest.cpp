// The designer window's own input: the wheel wherever it turns over the
// window, and the keys it sees before the control that has the focus.

#include "reports/designer/tests/DesignerWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>
#include <functional>
#include <string>
#include <tuple>

namespace orv::reports::designer::test {

namespace {

// One notch of the wheel over a widget, as the platform delivers it there.
void Turn(QWidget* over, int notches)
{
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &e);
}

} // namespace

// The wheel scrolls the work area by 8 pixels a notch over every part of
// the window, not only over the page.
TEST_F(DesignerWindowTest, TheWheelScrollsThePageOverTheWholeWindow)
{
    OpenWindow();
    platform::ui::TScrollBox* box = window->ScrollBox1;
    ASSERT_EQ(box->VertPosition(), 0);
    window->C3->SetText("10");
    const struct
    {
        const char* over;
        QWidget* widget;
        int notches, position;
    } cases[] = {
        {"status bar", window->StatusBar1->Widget(), -1, 8},
        {"page tabs", window->Tab1->Widget()->findChild<QTabBar*>(), -2, 24},
        {"standard tool bar", window->Panel[2]->Widget(), -1, 32},
        {"font size box", window->C3->Widget(), -1, 40},
        {"a tool button", window->Button("CutB")->Widget(), 1, 32},
        {"the page", window->Surface->Widget(), 1, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.over);
        ASSERT_NE(c.widget, nullptr);
        Turn(c.widget, c.notches);
        EXPECT_EQ(box->VertPosition(), c.position);
    }
    EXPECT_EQ(window->C3->Text(), "10") << "the box did not take the wheel";
}

// With the focus in a formatting box the window's key map still comes
// first: the keys it handles act on the page, the others edit the box.
TEST_F(DesignerWindowTest, TheWindowPreviewsTheKeysOfItsBoxes)
{
    TfrMemoView* first = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 20, "A");
    TfrMemoView* second = AddMemo(report->Pages[0], "Memo2", 240, 40, 120, 20, "B");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    window->Widget()->activateWindow();
    QApplication::processEvents();
    const auto pick = [&](TfrView* v) {
        d.Unselect();
        for (TfrView* o : report->Pages[0]->Objects)
            o->SetSelected(false);
        d.Select(v, true);
        d.SelectionChanged();
    };
    const struct
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> before;
        std::function<void(platform::ui::TComboBox*)> check;
    } cases[] = {
        {"Right selects the neighbour", Qt::Key_Right, Qt::NoModifier, [&] { pick(first); },
         [&](auto*) {
             EXPECT_TRUE(second->IsSelected());
             EXPECT_FALSE(first->IsSelected());
         }},
        {"Ctrl+Right moves the object", Qt::Key_Right, Qt::ControlModifier, [&] { pick(first); },
         [&](auto*) {
             EXPECT_EQ(first->x, 41);
             first->x = 40;
         }},
        {"Shift+Down resizes it", Qt::Key_Down, Qt::ShiftModifier, [&] { pick(first); },
         [&](auto*) {
             EXPECT_EQ(first->dy, 21);
             first->dy = 20;
         }},
        {"Ctrl+Insert copies", Qt::Key_Insert, Qt::ControlModifier,
         [&] {
             pick(first);
             d.DesignerClipboard.clear();
         },
         [&](auto*) { EXPECT_EQ(d.DesignerClipboard.size(), 1u); }},
        {"Shift+Insert pastes", Qt::Key_Insert, Qt::ShiftModifier,
         [&] {
             pick(first);
             d.Copy();
         },
         [&](auto*) {
             EXPECT_EQ(report->Pages[0]->Objects.size(), 3u);
             d.DeleteObjects();
         }},
        {"Page Down scrolls", Qt::Key_PageDown, Qt::NoModifier, [&] {
             pick(first);
             window->ScrollBox1->SetVertPosition(0);
         },
         [&](auto*) { EXPECT_EQ(window->ScrollBox1->VertPosition(), 200); }},
        {"Ctrl+5 sets the frame width", Qt::Key_5, Qt::ControlModifier, [&] { pick(first); },
         [&](auto*) { EXPECT_EQ(first->FrameWidth, 5.0f); }},
        {"Ctrl+B makes bold", Qt::Key_B, Qt::ControlModifier,
         [&] {
             pick(first);
             first->Font.Style = 0;
             d.SelectionChanged();
         },
         [&](auto*) { EXPECT_EQ(first->Font.Style & 2, 2); }},
        {"Home is the box's", Qt::Key_Home, Qt::NoModifier, [&] { pick(first); },
         [&](platform::ui::TComboBox* box) {
             auto* edit = static_cast<QComboBox*>(box->Widget())->lineEdit();
             EXPECT_EQ(edit->cursorPosition(), 0);
             EXPECT_TRUE(first->IsSelected());
         }},
    };
    for (platform::ui::TComboBox* box : {window->C2, window->C3, window->C4})
        for (const auto& c : cases) {
            SCOPED_TRACE(box->Name() + ": " + c.name);
            c.before();
            box->SetFocus();
            ASSERT_TRUE(box->Focused());
            auto* edit = static_cast<QComboBox*>(box->Widget())->lineEdit();
            edit->setText("12");
            edit->setCursorPosition(2);
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            c.check(box);
        }
    EXPECT_EQ(report->Pages[0]->Objects.size(), 2u);
}

// Each release updates what its drag changed: a move of several objects
// refreshes only the inspector, a split nothing, a right or middle release
// nothing at all; the formatting bar keeps what it showed for the several
// objects.
TEST_F(DesignerWindowTest, AReleaseUpdatesOnlyWhatItsDragChanged)
{
    TfrMemoView* left = AddMemo(report->Pages[0], "Memo1", 40, 200, 96, 24, "");
    TfrMemoView* right = AddMemo(report->Pages[0], "Memo2", 136, 200, 64, 24, "");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    Down(400, 400);
    Move(16, 176);
    Up(16, 176);
    ASSERT_EQ(d.SelectedCount, 2);
    d.Bar.FillColor = platform::ui::clRed;
    d.Bar.FrameLine[0] = true;
    d.Bar.FontName = "Verdana";
    d.Bar.VAlign = 8;
    const auto bar = [&] {
        return std::tuple{d.Bar.FillColor, d.Bar.FrameLine[0], d.Bar.FontName, d.Bar.VAlign};
    };
    const auto shown = bar();
    const auto release = [&](platform::ui::TMouseButton b, int x, int y) {
        window->Surface->OnMouseUp(window->Surface, b, 0, x, y);
    };

    int inspections = host.Inspections;
    release(platform::ui::mbRight, 100, 210);
    release(platform::ui::mbMiddle, 100, 210);
    EXPECT_EQ(bar(), shown) << "right and middle releases";
    EXPECT_EQ(host.Inspections, inspections);

    Down(100, 210);
    Move(116, 210);
    Up(116, 210);
    ASSERT_EQ(left->x, 56);
    EXPECT_EQ(bar(), shown) << "a move of both";
    EXPECT_EQ(host.Inspections, inspections + 1) << "the inspector shows the new places";

    inspections = host.Inspections;
    Hover(152, 210);
    ASSERT_EQ(d.Surface().Cursor, crHSplit);
    Down(152, 210);
    Move(168, 210);
    Up(168, 210);
    ASSERT_EQ(left->dx, 112);
    EXPECT_EQ(right->dx, 48);
    EXPECT_EQ(bar(), shown) << "a split";
    EXPECT_EQ(host.Inspections, inspections);
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// Keys typed into the font-name box are the box's: the window's key map,
// which sees them first, leaves the typed text alone, and Enter gives the
// memo the name typed (a known font may complete it as it is typed).
TEST_F(DesignerWindowTest, TheFontNameBoxKeepsWhatIsTyped)
{
    TfrMemoView* memo = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 24, "'A'");
    memo->Font.Name = "Courier New";
    OpenWindow();
    window->Widget()->activateWindow();
    QApplication::processEvents();
    TfrDesignerForm& d = window->Designer();
    d.SelectByName("Memo1");
    ASSERT_TRUE(memo->IsSelected());
    ASSERT_EQ(window->C2->Text(), "Courier New");
    auto* edit = static_cast<QComboBox*>(window->C2->Widget())->lineEdit();
    auto type = [&](const std::string& keys) {
        for (char ch : keys) {
            const QString text(QChar::fromLatin1(ch));
            QKeyEvent press(QEvent::KeyPress, QKeySequence(text.toUpper())[0].key(), Qt::NoModifier, text);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
    };
    auto enter = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    };
    const struct
    {
        const char* typed;
        const char* shown; // what the box shows before Enter
        const char* font;  // the memo's font after Enter
    } cases[] = {
        {"Tah", "Tahoma", "Tahoma"},
        {"Arial", "Arial", "Arial"},
        {"Ar", "Arial", "Arial"},
        {"Mono", "Mono", "Mono"},
        {"Cou", "Courier New", "Courier New"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        window->C2->SetFocus();
        ASSERT_TRUE(window->C2->Focused());
        edit->selectAll();
        type(c.typed);
        EXPECT_EQ(window->C2->Text(), c.shown);
        EXPECT_EQ(edit->text().toStdString().substr(0, std::string(c.typed).size()), c.typed)
            << "the keys typed lead the box's text";
        enter();
        EXPECT_EQ(memo->Font.Name, c.font);
        EXPECT_EQ(window->C2->Text(), c.font) << "the box shows the memo's font";
    }
}

// What is typed in the font-name box stays there until Enter or leaving the
// box applies it, whatever else refreshes the tool bars meanwhile: the
// pointer moving over the page, or an arrow key the page takes. Leaving the
// box applies what it holds; Esc gives the typing up.
TEST_F(DesignerWindowTest, TheFontNameBoxKeepsTypingThroughOtherInput)
{
    TfrMemoView* memo = AddMemo(report->Pages[0], "Memo1", 40, 40, 120, 24, "'A'");
    memo->Font.Name = "Courier New";
    OpenWindow();
    window->Widget()->activateWindow();
    QApplication::processEvents();
    window->Designer().SelectByName("Memo1");
    ASSERT_TRUE(memo->IsSelected());
    auto* edit = static_cast<QComboBox*>(window->C2->Widget())->lineEdit();
    auto key = [&](int code, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    };
    auto typeVerdana = [&] {
        window->C2->SetFocus();
        ASSERT_TRUE(window->C2->Focused());
        edit->selectAll();
        for (char ch : std::string("Verdana"))
            key(QKeySequence(QString(QChar::fromLatin1(ch)).toUpper())[0].key(), QString(QChar::fromLatin1(ch)));
        ASSERT_EQ(edit->text(), "Verdana");
    };
    auto movePointer = [&] {
        QWidget* page = window->Surface->Widget();
        const QPointF at(page->width() / 3.0, page->height() / 3.0);
        QMouseEvent move(QEvent::MouseMove, at, page->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(page, &move);
    };
    const struct
    {
        const char* what;
        std::function<void()> meanwhile;
    } cases[] = {
        {"the pointer moves over the page", movePointer},
        {"an arrow key", [&] { key(Qt::Key_Left); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memo->Font.Name = "Courier New";
        window->Designer().SelectByName("Memo1");
        typeVerdana();
        c.meanwhile();
        EXPECT_EQ(edit->text(), "Verdana") << "the typing stays in the box";
        window->C3->SetFocus(); // leaving the box applies the name
        QApplication::processEvents();
        EXPECT_EQ(memo->Font.Name, "Verdana");
    }

    memo->Font.Name = "Courier New";
    window->Designer().SelectByName("Memo1");
    typeVerdana();
    key(Qt::Key_Escape);
    EXPECT_EQ(window->C2->Text(), "Courier New") << "Esc gives the typing up";
    EXPECT_EQ(memo->Font.Name, "Courier New");
}

} // namespace orv::reports::designer::test
