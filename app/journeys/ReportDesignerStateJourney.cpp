// Report designer state: a move dropped with "No" is gone when the class is
// opened again; a text object sized by its text prints its whole line; a
// click on another page's tab leaves nothing for Copy and Delete to act on.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/ReportDesignerFinder.h"
#include "app/journeys/ReportSteps.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerWindow.h"

#include <QAbstractButton>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QWidget>

namespace orv::app::journeys {

namespace {

using reports::designer::TfrDesignerWindow;

const std::vector<QString> ReportClasses = {"Object", "Component", "Report"};

constexpr const char* Line = "Tom Sawyer and Huckleberry Finn";

} // namespace

TEST_F(JourneyTest, DroppedMoveAutoSizeTextAndAnotherPagesTab)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    QWidget* window = OpenNewReport(main, "TitleReport", "title_report_menu");
    ASSERT_NE(nullptr, window);
    TfrDesignerWindow* designer = ReportDesigner(window);
    ASSERT_NE(nullptr, designer);
    QWidget* page = designer->Surface->Widget();

    // A report title band (it does not stretch) and on it a text object of
    // the default width, too narrow for its line, sized by its text.
    d.WhenShown("New band", [&](QWidget& dialog) {
        ASSERT_TRUE(d.ClickButton(&dialog, "Report title"));
        d.ClickButton(&dialog, "OK");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Band")));
    ASSERT_TRUE(d.PointAndClick(page, QPoint(100, 60)));
    EXPECT_EQ(0, d.PendingAnswers());
    d.WhenShown("Text Editor", [&](QWidget& editor) {
        ASSERT_TRUE(d.Type(editor.findChild<QPlainTextEdit*>(), Line));
        d.ClickButton(&editor, "ОК");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Text")));
    ASSERT_TRUE(d.PointAndClick(page, QPoint(40, 64)));
    EXPECT_EQ(0, d.PendingAnswers());
    reports::TfrMemoView* text = TextObject(designer);
    ASSERT_NE(nullptr, text);
    ASSERT_TRUE(d.ChooseContextMenu(page, QPoint(60, 72), "Auto size"));
    EXPECT_TRUE(text->GetFlag(reports::TfrMemoView::flAutoWidth));
    ASSERT_TRUE(d.Key(window, Qt::Key_S, Qt::ControlModifier));
    QAbstractButton* save = d.HintedButton(window, "Save");
    ASSERT_NE(nullptr, save);
    EXPECT_FALSE(save->isEnabled());
    d.Shot(window, "auto_size_text");

    // Moved with the mouse, then closed with No to "Save changes?".
    ASSERT_TRUE(d.Drag(page, QPoint(60, 72), QPoint(100, 72)));
    EXPECT_EQ(80, text->x) << "the drag did not move the text object";
    EXPECT_TRUE(save->isEnabled());
    d.Shot(window, "moved");
    bool asked = false;
    d.WhenShown("Confirm", [&](QWidget& box) {
        asked = true;
        d.Shot(&box, "save_the_move");
        d.ClickButton(&box, "No");
    });
    ASSERT_TRUE(d.CloseWindow(window));
    ASSERT_TRUE(d.WaitUntilClosed(window, "the report designer"));
    EXPECT_TRUE(asked) << "closing asked nothing about the move";

    // Opened again: the design as it is stored, nothing to save.
    QTreeView* classes = OpenClassTree(main, ReportClasses);
    ASSERT_NE(nullptr, classes);
    std::vector<QString> path = ReportClasses;
    path.push_back("TitleReport");
    const QModelIndex node = d.OpenPath(classes, path);
    ASSERT_TRUE(node.isValid());
    ASSERT_TRUE(d.ChooseContextMenu(classes->viewport(), classes->visualRect(node).center(), "Open"));
    window = d.WaitForWindow("TitleReport");
    ASSERT_NE(nullptr, window);
    designer = ReportDesigner(window);
    ASSERT_NE(nullptr, designer);
    page = designer->Surface->Widget();
    text = TextObject(designer);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(40, text->x) << "the dropped move shows as if it were kept";
    save = d.HintedButton(window, "Save");
    ASSERT_NE(nullptr, save);
    EXPECT_FALSE(save->isEnabled());
    d.Shot(window, "opened_again");

    // Printed to a PDF file: the whole line, on the band that does not
    // stretch, in one piece.
    const std::string pdf = DataFolder() + "/title.pdf";
    d.WhenShown("Preview", [&](QWidget& preview) {
        d.Shot(&preview, "auto_size_preview");
        PrintToPdf(d, preview, pdf, false);
    });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Print preview")));
    EXPECT_EQ(0, d.PendingAnswers());
    const std::string printed = PdfText(pdf, "DroppedMoveAutoSizeText_pdf_page");
    EXPECT_NE(std::string::npos, printed.find(Line)) << printed;

    // A second page, then the text object picked on the first: Copy is
    // offered. A click on the second page's tab leaves nothing picked:
    // Copy and Delete are off.
    d.WhenShown("Page options", [&](QWidget& dialog) { d.ClickButton(&dialog, "OK"); });
    ASSERT_TRUE(d.Click(d.HintedButton(window, "Add page")));
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_EQ(2, designer->Tab1->Tabs()->List().Count());
    ASSERT_TRUE(d.ClickTab(window, "Page1"));
    ASSERT_TRUE(d.Click(page, QPoint(60, 72)));
    auto* copy = qobject_cast<QAbstractButton*>(designer->Button("CopyB")->Widget());
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(copy->isEnabled());
    d.Shot(window, "picked_on_the_first_page");
    ASSERT_TRUE(d.ClickTab(window, "Page2"));
    EXPECT_EQ(1, designer->Designer().CurPageIndex);
    EXPECT_FALSE(copy->isEnabled()) << "Copy would act on the other page's object";
    QMenu* edit = d.OpenMenu(window, {"Edit"});
    ASSERT_NE(nullptr, edit);
    EXPECT_FALSE(TDriver::ItemEnabled(edit, "Copy"));
    EXPECT_FALSE(TDriver::ItemEnabled(edit, "Delete"));
    EXPECT_FALSE(TDriver::ItemEnabled(edit, "Cut"));
    d.Shot(nullptr, "other_page_edit_menu");
    ASSERT_TRUE(d.Key(edit, Qt::Key_Escape));

    // The new page is not kept either.
    d.WhenShown("Confirm", [&](QWidget& box) { d.ClickButton(&box, "No"); });
    ASSERT_TRUE(d.CloseWindow(window));
    ASSERT_TRUE(d.WaitUntilClosed(window, "the report designer"));
    EXPECT_EQ(std::string::npos,
              Value("select FORMDATA from KSN$RPS_OBJ where NAME='TitleReport' and ISLOCK=1 and HISTORY=0")
                  .find("Page2"))
        << "the dropped page was saved";
}

} // namespace orv::app::journeys
