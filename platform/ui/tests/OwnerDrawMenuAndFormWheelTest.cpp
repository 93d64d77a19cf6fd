/*
 * Sends synthetic Qt events straight to widgets to test two things. A form's OnMouseWheel hears a
 * wheel turn over any child control before that control does, and setting handled keeps the
 * control from scrolling. A popup menu with owner draw on takes its item sizes from OnMeasureItem
 * and paints through OnDrawItem, then goes back to Qt's own look when owner draw is turned off.
 */
#include "platform/ui/Canvas.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <QCoreApplication>
#include <QMenu>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace {

// Sends a vertical wheel turn of angle eighths of a degree at point (5, 5) of the widget,
// synchronously; -120 is one notch down.
void Turn(QWidget* over, int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at(5, 5);
    QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers, Qt::NoScrollPhase,
                  false);
    QCoreApplication::sendEvent(over, &e);
}

} // namespace

// The form hears the wheel over any of its controls first; what it takes
// does not reach the control.
TEST(FormWheel, TheFormHearsTheWheelFirst)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetAlign(alTop);
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetAlign(alClient);
    box->SetWheelStep(8);
    box->SetRange(0, 2000);
    form.Show();
    QCoreApplication::processEvents();

    int delta = 0;
    // TShiftState is a bit set; the Ctrl key is checked below as bit ssCtrl.
    TShiftState shift = 0;
    bool take = false;
    form.OnMouseWheel.Set([&](TObject*, TShiftState s, int d, TPoint, bool& handled) {
        delta += d;
        shift = s;
        handled = take;
    });
    Turn(panel->Widget(), -120, Qt::ControlModifier);
    EXPECT_EQ(delta, -120);
    EXPECT_TRUE(shift & (1u << ssCtrl));
    // The scroll area receives wheel turns on its viewport, found here by Qt's object name.
    Turn(box->Widget()->findChild<QWidget*>("qt_scrollarea_viewport"), -120);
    EXPECT_EQ(delta, -240);
    // The form left handled false, so the box scrolled one step of 8 pixels.
    EXPECT_EQ(box->VertPosition(), 8) << "left to the box";
    take = true;
    Turn(box->Widget()->findChild<QWidget*>("qt_scrollarea_viewport"), -120);
    EXPECT_EQ(delta, -360);
    // The position stays at 8 although the form heard the turn.
    EXPECT_EQ(box->VertPosition(), 8) << "the form took it";
}

// An owner-drawn menu's items are measured and drawn by its handlers; the
// list is as wide as the widest item, with no short-cut column of its own.
TEST(OwnerDrawMenu, ItemsAreMeasuredAndDrawnByTheMenusHandlers)
{
    TPopupMenu menu(nullptr);
    TMenuItem* open = NewMenuItem(&menu, menu.Items(), "Open", "&Open", TextToShortCut("Ctrl+O"), [] {});
    NewMenuItem(&menu, menu.Items(), "Line", "-", 0, [] {});
    TMenuItem* close = NewMenuItem(&menu, menu.Items(), "Close", "Close", 0, [] {});
    close->SetEnabled(false);
    std::map<std::string, TOwnerDrawState> drawn;
    // Separators are 7 high and the rest 21; Open measures 150 wide and the others 90.
    menu.OnMeasureItem = [](TMenuItem* item, TCanvas&, int& width, int& height) {
        height = item->IsLine() ? 7 : 21;
        width = item->Name() == "Open" ? 150 : 90;
    };
    menu.OnDrawItem = [&](TMenuItem* item, TCanvas& canvas, const TRect& r, TOwnerDrawState state) {
        drawn[item->Name()] = state;
        canvas.Brush().SetColor(clWhite);
        canvas.FillRect(r);
    };
    menu.SetOwnerDraw(true);
    auto* list = static_cast<QMenu*>(menu.MenuWidget());
    EXPECT_EQ(list->actionGeometry(open->QtAction()).height(), 21);
    EXPECT_EQ(list->actionGeometry(close->QtAction()).height(), 21);
    EXPECT_EQ(list->actionGeometry(menu.Items()->Items(1)->QtAction()).height(), 7);
    // Close measured only 90 but gets 150, the widest item's width, since the list has no
    // short-cut column.
    EXPECT_EQ(list->actionGeometry(close->QtAction()).width(), 150);
    list->adjustSize();
    (void)list->grab();
    ASSERT_EQ(drawn.size(), 3u) << "a line is the handler's too";
    EXPECT_EQ(drawn["Close"] & odDisabled, odDisabled);
    EXPECT_EQ(drawn["Open"] & odDisabled, 0u);

    // Back to the platform's own drawing.
    menu.SetOwnerDraw(false);
    // Without owner draw the height comes from Qt's style rather than the handler's 21.
    EXPECT_NE(list->actionGeometry(open->QtAction()).height(), 21);
}
