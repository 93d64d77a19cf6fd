// The report designer's surface and the mouse: the middle button drags
// nothing, before or after its release; the left one still does, and Esc
// leaves the page as it is.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/ReportDesignerFinder.h"
#include "app/journeys/ReportSteps.h"

#include "platform/ui/ExtCtrls.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerPage.h"
#include "reports/designer/TfrDesignerWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTreeView>
#include <QWidget>

namespace orv::app::journeys {

bool TDriver::MiddleDrag(QWidget* target, QPoint from, QPoint to, QPoint after)
{
    Doing("middle-button drag on " + (target ? target->objectName().toStdString() : std::string("nothing")));
    constexpr int middle = 2;
    QPointer<QWidget> held(target);
    return target && Gesture(target, from, middle, "the middle-button drag", [&](QPoint global) {
               const QPoint end = held ? held->mapToGlobal(to) : global;
               const QPoint beyond = held ? held->mapToGlobal(after) : global;
               m_input.Button(middle, true);
               m_input.MoveTo((global + end) / 2);
               m_input.MoveTo(end);
               m_input.Button(middle, false);
               m_input.MoveTo((end + beyond) / 2);
               m_input.MoveTo(beyond);
           });
}

TEST_F(JourneyTest, TheMiddleButtonDragsNothingInTheReportDesigner)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    const std::vector<QString> reports = {"Object", "Component", "Report"};
    QTreeView* classes = OpenClassTree(main, reports);
    ASSERT_NE(nullptr, classes);
    ASSERT_TRUE(InsertAndOpenClass(classes, reports, "MouseReport", "", "mouse_report_menu").isValid());
    QWidget* window = d.WaitForWindow("MouseReport");
    ASSERT_NE(nullptr, window);
    reports::designer::TfrDesignerWindow* designer = ReportDesigner(window);
    ASSERT_NE(nullptr, designer);
    QWidget* page = designer->Surface->Widget();

    // A text object, placed with the palette.
    reports::TfrMemoView* text = PlaceTextObject(d, window, designer, "Total");
    ASSERT_NE(nullptr, text);
    const int left = text->x, top = text->y;
    const size_t undo = designer->Designer().UndoCount();
    d.Shot(window, "text_placed");

    // The middle button pressed on it and the mouse moved, held and then
    // free: the object stays, nothing is recorded, and no drag is left.
    ASSERT_TRUE(d.MiddleDrag(page, QPoint(left + 20, top + 8), QPoint(left + 120, top + 108),
                             QPoint(left + 220, top + 158)));
    EXPECT_EQ(left, text->x);
    EXPECT_EQ(top, text->y);
    EXPECT_EQ(undo, designer->Designer().UndoCount()) << "a move that did not happen was recorded";
    EXPECT_FALSE(designer->Designer().Surface().ButtonDown);
    d.Shot(window, "after_middle_drag");

    // Esc leaves the page as it is; the left button drags the object.
    ASSERT_TRUE(d.Key(window, Qt::Key_Escape));
    EXPECT_EQ(left, text->x);
    ASSERT_TRUE(d.Drag(page, QPoint(left + 20, top + 8), QPoint(left + 60, top + 48)));
    EXPECT_EQ(left + 40, text->x);
    EXPECT_EQ(top + 40, text->y);
    d.Shot(window, "after_left_drag");

    // The page's paper among every paper the printer layer names.
    QString paper;
    d.WhenShown("Page options", [&](QWidget& dialog) {
        // The first list is the paper's; it lists well over a hundred.
        const auto boxes = dialog.findChildren<QComboBox*>();
        if (!boxes.isEmpty() && boxes.front()->count() > 100)
            paper = boxes.front()->currentText();
        d.Shot(&dialog, "page_options");
        d.ClickButton(&dialog, "Cancel");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Page options")));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_EQ("A4", paper.toStdString());

    // Not kept.
    d.WhenShown("Confirm", [&](QWidget& box) { d.ClickButton(&box, "No"); });
    ASSERT_TRUE(d.CloseWindow(window));
    ASSERT_TRUE(d.WaitUntilClosed(window, "the report designer"));
}

} // namespace orv::app::journeys
