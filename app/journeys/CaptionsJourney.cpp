// Small windows show their whole caption: the boxes that ask for a name
// (a folder's new title in the explorer, a new procedure in the class
// editor) are wide enough for the window manager to draw the whole title.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/WindowFrame.h"

#include "platform/ui/WindowPlacement.h"

#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

#include <string>
#include <vector>

namespace orv::app::journeys {

namespace {

// Answers the box asking for a name with Cancel, after its picture; its
// width in width.
void MeasureAndCancel(TDriver& d, const QString& caption, const std::string& shot, int& width)
{
    d.WhenShown(caption, [&d, shot, &width](QWidget& box) {
        width = box.frameGeometry().width();
        d.Shot(nullptr, shot);
        d.ClickButton(&box, "Cancel");
    });
}

} // namespace

TEST_F(JourneyTest, BoxesAskingForANameShowTheirWholeCaption)
{
    TDriver& d = Driver();
    QWidget* main = nullptr;
    QWidget* explorer = OpenExplorerOnInstalledDatabase(&main);
    ASSERT_NE(nullptr, explorer);
    TLedgerSteps steps(d, explorer);
    ASSERT_TRUE(steps.Open("Documents"));

    // Edit on a folder of the tree asks for its title.
    int width = 0;
    MeasureAndCancel(d, "Edit Sub Group", "edit_sub_group", width);
    QTreeWidget* tree = steps.Tree();
    QTreeWidgetItem* documents = tree->findItems("Documents", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(nullptr, documents);
    ASSERT_TRUE(d.ChooseContextMenu(tree->viewport(), tree->visualItemRect(documents).center(), "Edit"));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_GE(width, platform::ui::TitleFitWidth("Edit Sub Group")) << "the caption is cut";
    ASSERT_TRUE(CloseBy(d, explorer, "", "the explorer"));

    // New Procedure in the class editor's list of procedures asks for the name.
    const std::vector<QString> object = {"Object"};
    QTreeView* classes = OpenClassTree(main, object);
    ASSERT_NE(nullptr, classes);
    ASSERT_TRUE(InsertAndOpenClass(classes, object, "Captioned", "", "new_class_menu").isValid());
    QWidget* editor = d.WaitForWindow("Class Editor");
    ASSERT_NE(nullptr, editor);
    QTreeWidget* procedures = nullptr;
    for (QTreeWidget* tree : editor->findChildren<QTreeWidget*>())
        if (tree->isVisible())
            procedures = tree;
    ASSERT_NE(nullptr, procedures) << "the class editor shows no procedures";
    width = 0;
    MeasureAndCancel(d, "New procedure", "new_procedure", width);
    ASSERT_TRUE(d.ChooseContextMenu(procedures->viewport(), QPoint(40, 60), "New Procedure"));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_GE(width, platform::ui::TitleFitWidth("New procedure")) << "the caption is cut";
}

} // namespace orv::app::journeys
