#include "repository/designer/inspector/PropertyInspector.h"

#include "core/UnsavedWork.h"

#include "platform/component/Strings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/TInspectorView.h"
#include "repository/designer/inspector/tests/InspectorTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include "testsupport/WidgetShot.h"

namespace orv::repository::designer {
namespace {

using namespace platform::component;
using namespace platform::ui;
using test::SelectionOf;
using test::TTestDesigner;
using test::TTestThing;

class InspectorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::RegisterInspectorTestClasses();
        TDialogService::Reset();
        designer = std::make_unique<TTestDesigner>();
        container = NewClassContainer<TClassContainer>();
        container->Name = "TESTFORM";
        designer->SetOwnerObject(container.get());
        a = designer->AddThing("ThingA");
        b = designer->AddThing("ThingB");
        pi = ShowPropertyInspector();
        pi->SetBounds(10, 10, 260, 420);
        view = &pi->View();
    }
    void TearDown() override
    {
        FreePropertyInspector();
        if (designer)
            designer->SetOwnerObject(nullptr);
        TDialogService::Reset();
    }
    void Select(std::initializer_list<TPersistent*> objects)
    {
        TKestrinSelectionList list = SelectionOf(objects);
        InspectSelection(designer.get(), &list);
    }
    // The middle of a row of the property list.
    int RowY(const std::string& name) const { return pi->Model().IndexOfRow(name) * view->RowHeight() + 2; }
    void ClickRow(const std::string& name) { view->ClickRow(view->Split() + 10, RowY(name)); }
    // The window active, a mouse click on a row's value.
    bool MouseOnRow(const std::string& name)
    {
        QWidget* window = pi->Widget();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return false;
        QTest::mouseClick(view->PropList->Widget(), Qt::LeftButton, {}, QPoint(view->Split() + 10, RowY(name)));
        return true;
    }
    void Key(int key)
    {
        view->EditKey(key);
    }
    std::string SelectedName() const
    {
        const int i = pi->Model().ItemIndex();
        return i < 0 ? "" : pi->Model().Row(i).Name;
    }

    std::unique_ptr<TTestDesigner> designer;
    std::shared_ptr<TClassContainer> container;
    TTestThing* a = nullptr;
    TTestThing* b = nullptr;
    TRAPropertyInspector* pi = nullptr;
    TInspectorView* view = nullptr;
};

TEST_F(InspectorWindowTest, EditingThroughTheWindow)
{
    Select({a});
    EXPECT_EQ("Object Inspector", pi->Caption());
    EXPECT_EQ("ThingA: TTestThing", view->pnSelected->Caption());
    EXPECT_EQ(3, view->cbComponents->Items()->Count());
    EXPECT_EQ("ThingA", view->EditControl->Text());

    // Typing and pressing Up commits before the selection moves.
    ClickRow("Width");
    EXPECT_EQ("64", view->EditControl->Text());
    view->EditControl->SetText("99");
    Key(VK_UP);
    EXPECT_EQ(99, a->Width());
    EXPECT_EQ("Visible", SelectedName());
    EXPECT_TRUE(container->Modified);
    EXPECT_EQ(a, designer->Changed.back());

    // Esc brings the value back.
    ClickRow("Caption");
    view->EditControl->SetText("never");
    Key(VK_ESCAPE);
    EXPECT_EQ("", a->Caption());
    EXPECT_EQ("", view->EditControl->Text());

    // A refused value: an error box, the typed text stays and Down tries
    // it again on the same row; Esc brings the value back.
    ClickRow("Percent");
    view->EditControl->SetText("150");
    Key(VK_RETURN);
    ASSERT_EQ(1u, TDialogService::Shown().size());
    EXPECT_EQ("Value must be between 0 and 100", TDialogService::Shown()[0].text);
    EXPECT_EQ("150", view->EditControl->Text());
    Key(VK_DOWN);
    EXPECT_EQ(2u, TDialogService::Shown().size());
    EXPECT_EQ("Percent", SelectedName());
    EXPECT_EQ("150", view->EditControl->Text());
    Key(VK_ESCAPE);
    EXPECT_EQ("50", view->EditControl->Text());
    Key(VK_DOWN);
    EXPECT_EQ(2u, TDialogService::Shown().size());

    // The keypad's "+" expands the set and its "-" collapses it again, as
    // the keyboard sends them; the main keyboard's "+" is only a character.
    auto press = [&](int key, Qt::KeyboardModifiers modifiers, const char* text) {
        QKeyEvent e(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(view->EditControl->Widget(), &e);
    };
    ClickRow("Sides");
    EXPECT_TRUE(view->EditControl->ReadOnly());
    press(Qt::Key_Plus, Qt::KeypadModifier, "+");
    EXPECT_GE(pi->Model().IndexOfRow("sdCenter", 1), 0);
    press(Qt::Key_Minus, Qt::KeypadModifier, "-");
    EXPECT_EQ(-1, pi->Model().IndexOfRow("sdCenter", 1));
    press(Qt::Key_Plus, Qt::ShiftModifier, "+");
    EXPECT_EQ(-1, pi->Model().IndexOfRow("sdCenter", 1));
    // A row without sub-rows takes the keypad's "-" as the sign typed.
    ClickRow("Width");
    press(Qt::Key_Minus, Qt::KeypadModifier, "-");
    EXPECT_NE(std::string::npos, view->EditControl->Text().find('-')) << view->EditControl->Text();
    Key(VK_ESCAPE);

    // A click on the panel over the list opens it; choosing a component in
    // it asks the designer.
    view->pnSelected->Click();
    EXPECT_TRUE(view->cbComponents->DroppedDown());
    view->cbComponents->SetDroppedDown(false);
    view->cbComponents->SetItemIndex(2);
    view->cbComponents->Change();
    EXPECT_EQ(b, designer->Selected.back());
}

// One click on a row is enough to type its value: the keys go to the edit.
TEST_F(InspectorWindowTest, OneClickOnARowTakesTheKeys)
{
    Select({a});
    ASSERT_TRUE(MouseOnRow("Width"));
    ASSERT_EQ("Width", SelectedName());
    QWidget* typing = QApplication::focusWidget();
    ASSERT_NE(nullptr, typing) << "the keys go nowhere";
    EXPECT_TRUE(typing == view->EditControl->Widget() || view->EditControl->Widget()->isAncestorOf(typing));
    // The old value is selected: what is typed replaces it.
    QTest::keyClicks(typing, "77");
    QTest::keyClick(typing, Qt::Key_Return);
    EXPECT_EQ(77, a->Width());
}

// A value typed and not confirmed by Enter goes in on every way out: another
// control of the inspector, another window, the inspector's close, the
// designer's save or close, the program's close. A refused value is said
// and asked about: No keeps it to mend, Yes goes on without it.
TEST_F(InspectorWindowTest, ATypedValueGoesInOnEveryWayOut)
{
    TForm other(nullptr);
    other.SetBounds(300, 10, 200, 150);
    auto* holder = dynamic_cast<core::IUnsavedWork*>(static_cast<TCustomForm*>(pi));
    ASSERT_NE(nullptr, holder) << "the inspector is not asked when the program closes";
    const struct
    {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"another control of the inspector", [&] { view->cbComponents->SetFocus(); }},
        {"another window made active", [&] { Screen().SetActiveForm(&other); }},
        {"the inspector closed", [&] { pi->Close(); }},
        {"the designer saves or closes", [&] { EXPECT_TRUE(CommitPendingDesignEdits()); }},
        {"the program closes", [&] { EXPECT_TRUE(holder->SaveOrDropUnsavedWork()); }},
    };
    int width = 70;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pi->Show();
        Select({a});
        ASSERT_TRUE(MouseOnRow("Width"));
        ASSERT_EQ("Width", SelectedName());
        // The refresh the window posted when shown again comes first.
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), QString::number(++width));
        ASSERT_TRUE(pi->Model().EditModified());
        c.leave();
        EXPECT_EQ(width, a->Width());
        EXPECT_FALSE(pi->Model().EditModified());
    }
    EXPECT_TRUE(TDialogService::Shown().empty());

    pi->Show();
    Select({a});
    ClickRow("Percent");
    view->EditControl->SetText("150");
    TDialogService::AnswerMessage(mrOk);
    TDialogService::AnswerMessage(mrNo);
    EXPECT_FALSE(CommitPendingDesignEdits());
    EXPECT_EQ(0, TDialogService::PendingAnswers());
    EXPECT_EQ("The value typed into the Object Inspector cannot be set.\r\nGo on without it?",
              TDialogService::Shown().back().text);
    EXPECT_EQ("150", view->EditControl->Text());
    // The inspector's own close is refused the same way.
    TDialogService::AnswerMessage(mrOk);
    TDialogService::AnswerMessage(mrNo);
    pi->Close();
    EXPECT_TRUE(pi->Visible());
    TDialogService::AnswerMessage(mrOk);
    TDialogService::AnswerMessage(mrYes);
    EXPECT_TRUE(holder->SaveOrDropUnsavedWork());
    EXPECT_EQ(0, TDialogService::PendingAnswers());
    EXPECT_EQ("50", view->EditControl->Text());
    EXPECT_EQ(50, a->Percent());
}

// A designer may pick objects before anyone opened the inspector: the
// inspector made afterwards starts with them, unless that designer is gone.
TEST_F(InspectorWindowTest, ASelectionMadeBeforeTheWindowExistsIsShownWhenItOpens)
{
    FreePropertyInspector();
    Select({b});
    pi = ShowPropertyInspector();
    view = &pi->View();
    EXPECT_EQ(designer.get(), pi->Designer());
    EXPECT_EQ("ThingB: TTestThing", view->pnSelected->Caption());
    EXPECT_EQ("ThingB", view->EditControl->Text());

    FreePropertyInspector();
    Select({a});
    ReleaseInspector(designer.get());
    pi = ShowPropertyInspector();
    view = &pi->View();
    EXPECT_EQ(nullptr, pi->Designer()) << "the designer let go of its selection";
    EXPECT_EQ("", view->pnSelected->Caption());
}

TEST_F(InspectorWindowTest, TheWindowIsEmptiedWhenTheDesignerWhoseObjectsItShowedGoes)
{
    // Another designer's end leaves it as it is.
    Select({a});
    auto other = std::make_unique<TTestDesigner>();
    other.reset();
    EXPECT_TRUE(pi->Visible());
    EXPECT_EQ(designer.get(), pi->Designer());

    // Its own designer's end (the class closed or read again): emptied,
    // and the window stays until the main window closes.
    designer->SetOwnerObject(nullptr);
    designer.reset();
    EXPECT_EQ(nullptr, pi->Designer());
    EXPECT_EQ(0, pi->Model().RowCount());
    EXPECT_EQ("", pi->View().pnSelected->Caption());
    EXPECT_TRUE(pi->Visible());
}

TEST_F(InspectorWindowTest, ValueListShowsAtMostEightRows)
{
    for (int i = 0; i < 10; ++i)
        designer->AddThing("More" + std::to_string(i));
    Select({a});
    ClickRow("Buddy");
    ASSERT_TRUE(view->ListButton->Visible());
    view->ButtonClick();
    ASSERT_TRUE(view->ValueListOpen());
    EXPECT_EQ(12, view->ValueList->Items()->Count());
    EXPECT_EQ(8 * view->RowHeight() + 2, view->ValueList->Height());
    EXPECT_EQ(view->RowHeight(), view->ValueList->ShownItemHeight()) << "eight lines fill it";
    // Down selects the next entry, Enter takes it.
    view->ValueList->SetItemIndex(0);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(view->ValueListOpen());
    EXPECT_EQ("More1", a->Buddy() ? a->Buddy()->Name() : "");

    // The button closes an open list without taking a value.
    view->ButtonClick();
    view->ValueList->SetItemIndex(5);
    view->ButtonClick();
    EXPECT_FALSE(view->ValueListOpen());
    EXPECT_EQ("More1", a->Buddy()->Name());

    // One entry still gives one row.
    ClickRow("Visible");
    view->ButtonClick();
    EXPECT_EQ(2 * view->RowHeight() + 2, view->ValueList->Height());
    view->CloseUp(false);
}

TEST_F(InspectorWindowTest, MenuSplitTabsAndHiding)
{
    Select({a});
    ClickRow("Font");
    // "Revert to inherited" and "Local Menu" stay hidden; "Expand" and
    // "Collapse" are there and change nothing (rows expand by a double
    // click or the keypad's "+" and "-").
    view->pmTabs->OnPopup(view->pmTabs);
    EXPECT_FALSE(view->miRevert->Visible());
    EXPECT_FALSE(view->miLocalMenu->Visible());
    EXPECT_TRUE(view->miExpand->Visible() && view->miExpand->Enabled());
    EXPECT_TRUE(view->miCollapse->Visible() && view->miCollapse->Enabled());
    const int rows = pi->Model().RowCount();
    view->miExpand->Click();
    EXPECT_EQ(rows, pi->Model().RowCount());
    pi->Model().Expand(pi->Model().ItemIndex());
    view->miCollapse->Click();
    EXPECT_GE(pi->Model().IndexOfRow("Size", 1), 0);
    pi->Model().Collapse(pi->Model().ItemIndex());

    // Dragging the split: a line follows the mouse, the release moves it.
    QWidget* list = view->PropList->Widget();
    const int bottom = list->height() - 2;
    QTest::mousePress(list, Qt::LeftButton, {}, QPoint(view->Split(), bottom));
    QTest::mouseMove(list, QPoint(90, bottom));
    EXPECT_EQ(QColor(Qt::black), list->grab().toImage().pixelColor(90, bottom)) << "no line follows the mouse";
    EXPECT_EQ(crHSplit, view->PropList->Cursor());
    EXPECT_NE(90, view->Split());
    QTest::mouseRelease(list, Qt::LeftButton, {}, QPoint(90, bottom));
    EXPECT_EQ(90, view->Split());
    EXPECT_NE(QColor(Qt::black), list->grab().toImage().pixelColor(90 + 1, bottom));

    view->SetSplit(5);
    EXPECT_EQ(30, view->Split());
    view->SetSplit(100000);
    EXPECT_EQ(view->PropList->Width() - 45, view->Split());
    view->SetSplit(110);

    pi->SetTabIndex(1);
    EXPECT_EQ(1, pi->Model().RowCount());
    EXPECT_EQ("OnClick", pi->Model().Row(0).Name);
    pi->SetTabIndex(0);

    view->miStayOnTop->Click();
    EXPECT_TRUE(view->miStayOnTop->Checked());
    EXPECT_EQ(fsStayOnTop, pi->FormStyle());
    view->miStayOnTop->Click();

    // Hidden, the inspector keeps only the selection; showing rebuilds.
    view->miHide->Click();
    EXPECT_FALSE(pi->Visible());
    EXPECT_EQ(0, pi->Model().RowCount());
    Select({b});
    EXPECT_EQ(0, pi->Model().RowCount());
    pi->Show();
    EXPECT_EQ("ThingB: TTestThing", pi->Model().PanelText());
    EXPECT_GT(pi->Model().RowCount(), 0);

    // The designer going away releases the inspector.
    designer.reset();
    EXPECT_EQ(nullptr, pi->Designer());
    EXPECT_EQ(0, pi->Model().RowCount());
}

// Up and Down carry the typed value, then the new row's value comes in
// selected: typing replaces it.
TEST_F(InspectorWindowTest, UpAndDownSelectTheNewRowsValue)
{
    Select({a});
    ASSERT_TRUE(MouseOnRow("Width"));
    auto* edit = qobject_cast<QLineEdit*>(view->EditControl->Widget());
    ASSERT_NE(nullptr, edit);
    QTest::keyClicks(edit, "77");
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(77, a->Width());
    ASSERT_EQ("Visible", SelectedName());
    EXPECT_EQ("True", edit->text());
    EXPECT_EQ("True", edit->selectedText());
    QTest::keyClick(edit, Qt::Key_Down);
    ASSERT_EQ("Width", SelectedName());
    EXPECT_EQ("77", edit->selectedText());
    QTest::keyClicks(edit, "12");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(12, a->Width());
}

// The value list follows the mouse, takes the entry a click releases on,
// and goes when the keys go anywhere but the row's value or the list.
TEST_F(InspectorWindowTest, TheValueListFollowsTheMouseAndClosesWhenTheKeysLeave)
{
    Select({a});
    ASSERT_TRUE(MouseOnRow("Align"));
    view->ButtonClick();
    ASSERT_TRUE(view->ValueListOpen());
    auto* list = qobject_cast<QListWidget*>(view->ValueList->Widget());
    ASSERT_NE(nullptr, list);
    // A window of its own under the row, its right edge at the row's.
    EXPECT_TRUE(list->isWindow());
    const QWidget* rows = view->PropList->Widget();
    const int row = pi->Model().ItemIndex();
    EXPECT_EQ(rows->mapToGlobal(QPoint(0, (row + 1) * view->RowHeight())).y(), list->geometry().top());
    EXPECT_EQ(rows->mapToGlobal(QPoint(rows->width(), 0)).x(), list->geometry().left() + list->width());
    const QRect third = list->visualItemRect(list->item(3));
    // The move as the window system hands it over, no button held.
    QMouseEvent move(QEvent::MouseMove, QPointF(third.center()), QPointF(list->viewport()->mapToGlobal(third.center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
    EXPECT_EQ(3, view->ValueList->ItemIndex()) << "the entry under the mouse is the chosen one";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_FALSE(view->ValueListOpen());
    EXPECT_EQ("taRight", list->item(3)->text().toStdString());
    EXPECT_EQ(test::taRight, a->Align());

    // The keys going to the component list close it without a value.
    view->ButtonClick();
    ASSERT_TRUE(view->ValueListOpen());
    view->ValueList->SetItemIndex(0);
    view->cbComponents->SetFocus();
    EXPECT_FALSE(view->ValueListOpen());
    EXPECT_EQ(test::taRight, a->Align());

    // A resize closes it too.
    view->EditControl->SetFocus();
    view->ButtonClick();
    ASSERT_TRUE(view->ValueListOpen());
    pi->SetWidth(pi->Width() + 20);
    EXPECT_FALSE(view->ValueListOpen());
}

// Another window taking the keys closes an open value list without taking
// the entry picked in it; the list does not come back with the inspector.
TEST_F(InspectorWindowTest, ValueListClosesWhenAnotherWindowTakesTheKeys)
{
    designer->AddThing("ThingC");
    TForm other(nullptr);
    other.SetBounds(300, 10, 200, 150);
    const struct
    {
        const char* name;
        const char* row;
        std::function<void()> leave;
    } cases[] = {
        {"another window shown", "Buddy", [&] { other.Show(); }},
        {"another window brought up", "Visible", [&] { other.BringToFront(); }},
        {"another window made active", "Align", [&] { Screen().SetActiveForm(&other); }},
        {"the inspector hidden", "Buddy", [&] { view->miHide->Click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pi->Show();
        ASSERT_EQ(pi, Screen().ActiveForm());
        Select({a});
        ClickRow(c.row);
        const int row = pi->Model().IndexOfRow(c.row);
        const std::string value = pi->Model().RowValue(row);
        view->ButtonClick();
        ASSERT_TRUE(view->ValueListOpen());
        ASSERT_GT(view->ValueList->Items()->Count(), 1);
        // An entry other than the value is picked, never taken.
        view->ValueList->SetItemIndex(view->ValueList->ItemIndex() == 0 ? 1 : 0);
        c.leave();
        EXPECT_FALSE(view->ValueListOpen());
        pi->Show();
        EXPECT_FALSE(view->ValueListOpen());
        EXPECT_EQ(value, pi->Model().RowValue(pi->Model().IndexOfRow(c.row)));
    }
}

// Dragging the window's height stops at whole rows: the nearest number,
// half a row rounding up.
TEST_F(InspectorWindowTest, TheHeightSnapsToWholeRows)
{
    struct Access : TRAPropertyInspector
    {
        using TRAPropertyInspector::WidgetGeometryChanged;
    };
    Select({a});
    const int row = view->RowHeight();
    const int rest = pi->Height() - view->RowArea->Height();
    const int whole = rest + 20 * row;
    struct Case
    {
        const char* name;
        int dragged;
        int expected;
    };
    const Case cases[] = {
        {"exact", whole, whole},
        {"a little more", whole + row / 2 - 1, whole},
        {"half a row", whole + row / 2, whole + row},
        {"a little less", whole - row / 2 + 1, whole},
        {"almost one less", whole - row + 2, whole - row},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (pi->*(&Access::WidgetGeometryChanged))(pi->Left(), pi->Top(), pi->Width(), c.dragged);
        EXPECT_EQ(c.expected, pi->Height());
        EXPECT_EQ(0, view->RowArea->Height() % row);
    }
}

// The component list opens a little narrower than the box, at any width.
TEST_F(InspectorWindowTest, TheComponentListOpensFourPixelsNarrowerThanItsBox)
{
    Select({a});
    for (const int width : {180, 260}) {
        SCOPED_TRACE(width);
        pi->SetWidth(width);
        EXPECT_EQ(view->cbComponents->Width() - 4, view->cbComponents->DropDownWidth());
    }
}

// Whether a point of a widget shows: inside the widget and every parent up
// to its window.
bool Shows(QWidget* w, QPoint at)
{
    for (; w; w = w->parentWidget()) {
        if (!w->rect().contains(at))
            return false;
        if (w->isWindow())
            return true;
        at = w->mapToParent(at);
    }
    return false;
}

// A window lower than its rows: the last row is reached by the keys and by
// the wheel and a click, it shows with its edit, and the edit writes.
TEST_F(InspectorWindowTest, RowsBelowTheWindowAreReachedAndEdited)
{
    Select({a});
    pi->SetBounds(10, 10, 260, 160);
    Application().ProcessMessages();
    const int last = pi->Model().RowCount() - 1;
    ASSERT_EQ("Width", pi->Model().Row(last).Name);
    QWidget* rows = view->PropList->Widget();
    auto* edit = qobject_cast<QLineEdit*>(view->EditControl->Widget());
    ASSERT_NE(nullptr, edit);
    const int h = view->RowHeight();
    ASSERT_FALSE(Shows(rows, QPoint(view->Split() + 10, last * h + h / 2))) << "the window shows every row";

    auto wheel = [&](int notches) {
        const QPoint at(10, 10);
        QWheelEvent e(at, rows->mapToGlobal(at), {}, {0, -120 * notches}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        // A wheel over the rows reaches the view that holds them.
        QApplication::sendEvent(rows->parentWidget()->parentWidget(), &e);
        Application().ProcessMessages();
    };
    struct Case
    {
        const char* name;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"Down", [&] { for (int i = 0; i < last; ++i) Key(VK_DOWN); }},
        {"Page Down", [&] { for (int i = 0; i < last; ++i) Key(VK_NEXT); }},
        {"wheel and click", [&] {
             wheel(last);
             const QPoint at(view->Split() + 10, last * h + h / 2);
             ASSERT_TRUE(Shows(rows, at)) << "the wheel left the last row hidden";
             QTest::mouseClick(rows, Qt::LeftButton, {}, at);
         }},
    };
    int value = 90;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickRow("Align");
        Key(VK_UP);
        wheel(-last);
        ASSERT_EQ(0, pi->Model().ItemIndex());
        c.reach();
        ASSERT_EQ("Width", SelectedName());
        EXPECT_TRUE(Shows(edit, QPoint(2, edit->height() / 2))) << "the edit is off the list";
        EXPECT_TRUE(Shows(edit, QPoint(edit->width() - 2, edit->height() - 1)));
        // Back up by a page: the selected row comes into view again.
        Key(VK_PRIOR);
        EXPECT_TRUE(Shows(edit, QPoint(2, 1)));
        Key(VK_NEXT);
        ++value;
        edit->setText(QString::number(value));
        Key(VK_RETURN);
        EXPECT_EQ(value, a->Width());
    }
}

// A designer bound while the window is hidden is kept for the next show.
TEST_F(InspectorWindowTest, ADesignerBoundWhileHiddenIsKept)
{
    Select({a});
    pi->Close();
    ASSERT_FALSE(pi->Visible());
    pi->SetDesigner(nullptr);
    EXPECT_EQ(nullptr, pi->Designer());
    pi->SetDesigner(designer.get());
    EXPECT_EQ(designer.get(), pi->Designer());
}

TEST_F(InspectorWindowTest, WritesPostARefreshOfEveryValue)
{
    Select({a, b});
    const int width = pi->Model().IndexOfRow("Width");
    a->SetWidth(1);
    EXPECT_EQ("", pi->Model().RowValue(width));
    ClickRow("Width");
    view->EditControl->SetText("5");
    Key(VK_RETURN);
    Application().ProcessMessages();
    EXPECT_EQ("5", pi->Model().RowValue(width));
    EXPECT_EQ("5", view->EditControl->Text());
    // The designer moved something itself.
    a->SetWidth(6);
    b->SetWidth(6);
    InspectorRefreshValues(designer.get());
    EXPECT_EQ("6", view->EditControl->Text());
}

TEST_F(InspectorWindowTest, Picture)
{
    a->SetCaption("Total");
    a->SetColor(0x0000FF);
    a->SetSides(0b101);
    Select({a});
    ClickRow("Sides");
    Key(107);
    ClickRow("Caption");
    EXPECT_TRUE(orv::testing::SaveShot(pi->Widget(), "inspector.png"));
}

} // namespace
} // namespace orv::repository::designer
