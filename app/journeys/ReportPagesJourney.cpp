// Report designer pages: a sub-report placed with the mouse gets its tab,
// a double click on it shows its page; an object moved against its
// neighbour with Alt+arrow is a change the designer asks about on closing,
// and Yes keeps it.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/ReportDesignerFinder.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/PageControl.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerWindow.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QWidget>

namespace orv::app::journeys {

TEST_F(JourneyTest, SubReportTabsAndAMoveWithAltArrow)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    QWidget* window = OpenNewReport(main, "PagedReport", "paged_report_menu");
    ASSERT_NE(nullptr, window);
    reports::designer::TfrDesignerWindow* designer = ReportDesigner(window);
    ASSERT_NE(nullptr, designer);
    QWidget* page = designer->Surface->Widget();

    // The sub-report tool and a click on the page: a second page, whose tab
    // shows at once; the first page stays shown.
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Sub-report")));
    ASSERT_TRUE(d.PointAndClick(page, QPoint(60, 120)));
    ASSERT_EQ(2, designer->Tab1->Tabs()->List().Count()) << "the new page has no tab";
    EXPECT_EQ(0, designer->Tab1->TabIndex());
    d.Shot(window, "subreport_tab");

    // A double click on it shows its page, its tab chosen.
    ASSERT_TRUE(d.DoubleClick(page, QPoint(70, 130)));
    EXPECT_EQ(1, designer->Designer().CurPageIndex) << "the sub-report's page is not shown";
    EXPECT_EQ(1, designer->Tab1->TabIndex());
    d.Shot(window, "subreport_page");

    // Two text objects on that page, then the design saved.
    for (const auto& [x, text] : {std::pair{40, "Left"}, std::pair{240, "Right"}}) {
        d.WhenShown("Text Editor", [&, text](QWidget& editor) {
            ASSERT_TRUE(d.Type(editor.findChild<QPlainTextEdit*>(), text));
            d.ClickButton(&editor, "ОК");
        });
        ASSERT_TRUE(d.Click(d.HintedButton(window, "Text")));
        ASSERT_TRUE(d.PointAndClick(page, QPoint(x, 40)));
        EXPECT_EQ(0, d.PendingAnswers());
    }
    ASSERT_TRUE(d.Key(window, Qt::Key_S, Qt::ControlModifier));
    QAbstractButton* save = d.HintedButton(window, "Save");
    ASSERT_NE(nullptr, save);
    EXPECT_FALSE(save->isEnabled());

    // Alt+Right moves the left one against the right one: a change.
    ASSERT_TRUE(d.Click(page, QPoint(60, 48)));
    ASSERT_TRUE(d.Key(window, Qt::Key_Right, Qt::AltModifier));
    EXPECT_TRUE(save->isEnabled()) << "the move is not a change of the design";
    d.Shot(window, "moved_with_alt");
    bool asked = false;
    d.WhenShown("Confirm", [&](QWidget& box) {
        asked = true;
        d.Shot(&box, "save_the_move");
        d.ClickButton(&box, "Yes");
    });
    ASSERT_TRUE(d.CloseWindow(window));
    ASSERT_TRUE(d.WaitUntilClosed(window, "the report designer"));
    EXPECT_TRUE(asked) << "closing asked nothing about the move";
    EXPECT_NE(std::string::npos,
              Value("select FORMDATA from KSN$RPS_OBJ where NAME='PagedReport' and ISLOCK=1 and HISTORY=0")
                  .find("Right"))
        << "the design was not saved";
}

} // namespace orv::app::journeys
