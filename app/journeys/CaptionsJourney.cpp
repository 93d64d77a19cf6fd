// Small windows show their whole caption: the boxes that ask for a name
// (a folder's new title in the explorer, a new procedure in the class
// editor) and a script's MSGBOX with a long caption over a short text are
// wide enough for the window manager to draw the whole title. The registry
// editor opens wide enough for its columns.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/WindowFrame.h"

#include "platform/ui/WindowPlacement.h"

#include <QHeaderView>
#include <QPlainTextEdit>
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

TEST_F(JourneyTest, AMessageBoxShowsItsWholeCaptionAndTheRegistryEditorItsColumns)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);

    // Tools > Registry: the columns of the values show whole beside the keys.
    ASSERT_TRUE(d.ChooseMenu(main, {"Tools", "Registry"}));
    QWidget* editor = d.WaitForWindow("Registry Editor");
    ASSERT_NE(nullptr, editor);
    QTreeWidget* values = nullptr;
    for (QTreeWidget* list : editor->findChildren<QTreeWidget*>())
        if (!list->isHeaderHidden())
            values = list;
    ASSERT_NE(nullptr, values) << "the editor shows no list of values";
    ASSERT_TRUE(d.WaitUntil([&] { return values->isVisible() && values->viewport()->width() > 0; }, "the values"));
    QHeaderView* header = values->header();
    ASSERT_EQ(4, header->count());
    for (int i = 0; i < header->count(); ++i) {
        SCOPED_TRACE(values->headerItem()->text(i).toStdString());
        EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i)) << "the caption is cut";
    }
    const int last = header->count() - 1;
    EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last), values->viewport()->width())
        << "the last column runs past the list";
    d.Shot(editor, "registry_editor");
    ASSERT_TRUE(CloseBy(d, editor, "", "the registry editor"));

    // MSGBOX with a caption longer than its text.
    const QString caption = "Posting of the documents";
    const TCommandWindow command = OpenCommandWindow(main);
    ASSERT_NE(nullptr, command.Window);
    int width = 0;
    d.WhenShown(caption, [&](QWidget& box) {
        width = box.frameGeometry().width();
        d.Shot(nullptr, "msgbox_caption");
        d.ClickButton(&box, "OK");
    });
    ASSERT_TRUE(d.Type(command.Text, "MSGBOX(\"Done\", \"" + caption + "\")"));
    ASSERT_TRUE(d.ClickButton(command.Window, "Eval"));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_GE(width, platform::ui::TitleFitWidth(caption.toStdString())) << "the caption is cut";
}

} // namespace orv::app::journeys
