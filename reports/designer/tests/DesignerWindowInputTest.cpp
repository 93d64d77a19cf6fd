// The designer window's own input: the wheel wherever it turns over the
// window, and the keys it sees before the control that has the focus.

#include "reports/designer/tests/DesignerWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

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

} // namespace orv::reports::designer::test
