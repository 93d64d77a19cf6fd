// The designer: a new frame class is made in the System Designer, laid out
// with the palette, the mouse and the inspector, saved, committed, made the
// edit frame of a view, and shown by the explorer.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/JourneyWidgets.h"

#include "platform/component/ComponentStream.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Lists.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "repository/designer/inspector/TInspectorView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include <utility>

namespace orv::app::journeys {

namespace {

// Where a widget stands in another (readable in a failure).
using TPlace = std::pair<int, int>;
TPlace Place(int x, int y)
{
    return {x, y};
}
TPlace PlaceIn(const QWidget* w, const QWidget* in)
{
    const QPoint p = w->mapTo(in, QPoint(0, 0));
    return {p.x(), p.y()};
}
TPlace Offset(TPlace a, TPlace b)
{
    return {a.first - b.first, a.second - b.second};
}

} // namespace

TEST_F(JourneyTest, DesignAFrame)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);

    const std::vector<QString>& frameClasses = FrameClasses();
    QTreeView* classes = OpenClassTree(main, frameClasses);
    ASSERT_NE(nullptr, classes);
    QWidget* designer = classes->window();
    d.Shot(designer, "class_tree");

    // Insert Class under SysFrameEdit: the new class is the user's own,
    // checked out already, and opens.
    const QModelIndex made =
        InsertAndOpenClass(classes, frameClasses, "CustomerFrame", "insert_class", "new_class_menu");
    ASSERT_TRUE(made.isValid());
    QWidget* palette = d.WaitForWindow("Frame Designer");
    ASSERT_NE(nullptr, palette);
    QWidget* frame = widgets::DesignedFrame(palette);
    ASSERT_NE(nullptr, frame);
    d.Shot(palette, "frame_designer");
    // The designer's windows open side by side, none over another.
    {
        std::vector<QWidget*> shown;
        for (const char* title : {"Object Inspector", "Frame Designer", "Class Editor"})
            if (QWidget* w = TDriver::Window(title))
                shown.push_back(w);
        EXPECT_EQ(3u, shown.size()) << "the inspector, the frame designer and the class editor";
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->frameGeometry().intersects(shown[j]->frameGeometry()))
                    << shown[i]->windowTitle().toStdString() << " covers "
                    << shown[j]->windowTitle().toStdString();
        d.Shot(nullptr, "designer_windows");
    }
    // The inspector is put away for now.
    if (QWidget* shown = TDriver::Window("Object Inspector")) {
        ASSERT_TRUE(d.CloseWindow(shown));
        ASSERT_TRUE(d.WaitUntilClosed(shown, "the inspector"));
    }

    // A palette button makes its control at once, at the top left corner and
    // not selected; the mouse drags it to its place (on the design grid),
    // and the control clicked last is what the user works on.
    ASSERT_TRUE(d.Click(d.HintedButton(palette, "Edit")));
    auto* edit = frame->findChild<QLineEdit*>();
    ASSERT_NE(nullptr, edit) << "no edit on the form";
    EXPECT_EQ(Place(0, 0), PlaceIn(edit, frame));
    d.Shot(palette, "edit_made");
    ASSERT_TRUE(d.Drag(edit, QPoint(3, 3), QPoint(123, 59)));
    EXPECT_EQ(Place(120, 56), PlaceIn(edit, frame));
    ASSERT_TRUE(d.Click(d.HintedButton(palette, "Label")));
    auto* label = frame->findChild<QLabel*>();
    ASSERT_NE(nullptr, label) << "no label on the form";
    EXPECT_EQ(Place(0, 0), PlaceIn(label, frame));
    ASSERT_TRUE(d.Drag(label, QPoint(3, 3), QPoint(19, 59)));
    EXPECT_EQ(Place(16, 56), PlaceIn(label, frame)) << "the label is not on the grid point nearest the drop";
    d.Shot(palette, "placed");
    const TPlace designedOffset = Offset(PlaceIn(edit, frame), PlaceIn(label, frame));

    // Tools > Object Inspector shows the control the frame has selected.
    ASSERT_TRUE(d.ChooseMenu(main, {"Tools", "Object Inspector"}));
    QWidget* inspector = d.WaitForWindow("Object Inspector");
    ASSERT_NE(nullptr, inspector);
    repository::designer::TRAPropertyInspector* pi = repository::designer::PropertyInspector();
    ASSERT_NE(nullptr, pi);
    d.Shot(inspector, "inspector");
    EXPECT_EQ("TKsLabel1: Label", TDriver::Text(pi->View().cbComponents->Widget()).toStdString());
    const int captionRow = pi->Model().IndexOfRow("Caption");
    ASSERT_GE(captionRow, 0) << "the inspector shows no Caption row";

    // The caption typed into its row shows on the form.
    repository::designer::TInspectorView& view = pi->View();
    const int rowHeight = view.RowHeight();
    ASSERT_TRUE(
        d.Click(view.PropList->Widget(), QPoint(view.Split() + 12, captionRow * rowHeight + rowHeight / 2)));
    ASSERT_TRUE(d.Type(view.EditControl->Widget(), "Customer:"));
    ASSERT_TRUE(d.Key(view.EditControl->Widget(), Qt::Key_Return));
    EXPECT_EQ("Customer:", label->text().toStdString());
    d.Shot(inspector, "caption_typed");
    d.Shot(palette, "caption_shown");

    // Ctrl+S in the class editor writes the design to the working copy.
    QWidget* editor = d.WaitForWindow("Class Editor");
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(d.Key(editor->focusWidget() ? editor->focusWidget() : editor, Qt::Key_S, Qt::ControlModifier));
    const std::string stored =
        Value("select FORMDATA from KSN$RPS_OBJ where NAME='CustomerFrame' and ISLOCK=1 and HISTORY=0");
    EXPECT_NE(std::string::npos, stored.find("Customer:")) << stored;
    EXPECT_NE(std::string::npos, stored.find("TKsEdit1")) << stored;
    d.Shot(editor, "saved");

    // Commit from the class's menu in the System Designer, with a comment.
    d.WhenShown("Commit", [&](QWidget& dialog) {
        ASSERT_TRUE(d.Type(d.Field(&dialog, "Version comment"), "Customer frame"));
        d.Shot(&dialog, "commit");
        d.ClickButton(&dialog, "OK");
    });
    ASSERT_TRUE(d.ChooseContextMenu(classes->viewport(), classes->visualRect(made).center(), "Commit"));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_EQ("0", Value("select count(*) from KSN$RPS_OBJ where NAME='CustomerFrame' and ISLOCK=1"));
    const std::string published = platform::component::FormDataForCheckOut(
        Value("select FORMDATA from KSN$RPS_OBJ where NAME='CustomerFrame' and ISLOCK=0 and HISTORY=0"));
    EXPECT_NE(std::string::npos, published.find("Customer:")) << published;
    d.Shot(designer, "committed");

    // The class editor holds the committed class read-only now; it closes
    // without a word.
    ASSERT_TRUE(d.CloseWindow(editor));
    ASSERT_TRUE(d.WaitUntilClosed(editor, "the class editor"));

    // Opened again it is read-only: looking at it and closing it asks nothing.
    ASSERT_TRUE(d.ChooseContextMenu(classes->viewport(), classes->visualRect(made).center(), "Open"));
    editor = d.WaitForWindow("Class Editor");
    ASSERT_NE(nullptr, editor);
    palette = d.WaitForWindow("Frame Designer");
    ASSERT_NE(nullptr, palette);
    frame = widgets::DesignedFrame(palette);
    ASSERT_NE(nullptr, frame);
    label = frame->findChild<QLabel*>();
    ASSERT_NE(nullptr, label);
    const TPlace before = PlaceIn(label, frame);
    // The editor and the designer open together; a person clicks the one
    // to work in.
    ASSERT_TRUE(d.Activate(palette));
    ASSERT_TRUE(d.Drag(label, QPoint(3, 3), QPoint(43, 27)));
    EXPECT_EQ(before, PlaceIn(label, frame)) << "a read-only design was changed";
    d.Shot(nullptr, "read_only");
    ASSERT_TRUE(d.CloseWindow(editor));
    ASSERT_TRUE(d.WaitUntilClosed(editor, "the read-only class editor"));

    // The frame becomes the edit frame of the users' view: its row in the
    // view's classes, under the "Edit" tab of the table tree's view pane.
    ASSERT_TRUE(d.ClickTab(designer, "Table Tree"));
    QTreeView* tables = TDriver::TreeWithRoot(designer, "Shared Filters");
    ASSERT_NE(nullptr, tables);
    // The users' root view has no title: its node is the master's blank one.
    const QModelIndex users = d.OpenPath(tables, {"USER", ""});
    ASSERT_TRUE(users.isValid());
    // The pane follows the selected node once the designer's status settles.
    ASSERT_TRUE(d.WaitUntil(
        [&] {
            for (QTabBar* bar : designer->findChildren<QTabBar*>())
                for (int i = 0; bar->isVisible() && i < bar->count(); ++i)
                    if (bar->tabText(i) == "Edit")
                        return true;
            return false;
        },
        "the view pane"));
    ASSERT_TRUE(d.ClickTab(designer, "Edit"));
    QAbstractItemView* classRows = nullptr;
    for (QTableView* grid : designer->findChildren<QTableView*>())
        if (grid->isVisible())
            classRows = grid;
    ASSERT_NE(nullptr, classRows) << "the view pane shows no classes";
    ASSERT_TRUE(d.Click(classRows->viewport(), QPoint(20, 10)));
    ASSERT_TRUE(d.Key(classRows, Qt::Key_Insert));
    ASSERT_TRUE(d.TypeHere("CustomerFrame"));
    ASSERT_TRUE(d.Key(QApplication::focusWidget(), Qt::Key_Tab));
    ASSERT_TRUE(d.TypeHere("Customer"));
    ASSERT_TRUE(d.Key(QApplication::focusWidget(), Qt::Key_Tab));
    // Down posts the row (and offers a new one, which Esc drops).
    ASSERT_TRUE(d.Key(QApplication::focusWidget(), Qt::Key_Down));
    ASSERT_TRUE(d.Key(QApplication::focusWidget(), Qt::Key_Escape));
    d.Shot(designer, "view_class");
    EXPECT_EQ("CustomerFrame",
              Value("select XCLASS from KSN$VL_TABLEVIEW_CLASS where ClassMode='E' and TITLE='Customer'"));
    // Both cells of the row are on screen with what was typed.
    ASSERT_EQ(1, classRows->model()->rowCount());
    EXPECT_EQ("CustomerFrame", classRows->model()->index(0, 0).data().toString().toStdString());
    for (int column : {0, 1})
        EXPECT_TRUE(classRows->viewport()->rect().contains(classRows->visualRect(classRows->model()->index(0, column))))
            << "column " << column << " is off screen";

    // The explorer's users folder edits a user in the new frame.
    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* explorer = d.WaitForWindow("Explorer");
    ASSERT_NE(nullptr, explorer);
    QTreeView* folders = TDriver::TreeWithRoot(explorer, "Root");
    ASSERT_NE(nullptr, folders);
    const QModelIndex usersFolder = TDriver::ChildNamed(folders, folders->model()->index(0, 0), "System Users");
    ASSERT_TRUE(usersFolder.isValid());
    ASSERT_TRUE(d.Click(folders->viewport(), folders->visualRect(usersFolder).center()));
    QTableView* userRows = nullptr;
    ASSERT_TRUE(d.WaitUntil(
        [&] {
            for (QTableView* grid : explorer->findChildren<QTableView*>())
                if (grid->isVisible() && grid->model() && grid->model()->rowCount() > 0)
                    userRows = grid;
            return userRows != nullptr;
        },
        "the users"));
    EXPECT_EQ("SYSDBA", userRows->model()->index(0, 0).data().toString().toStdString());
    d.Shot(explorer, "users");
    ASSERT_TRUE(d.Click(d.HintedButton(explorer, "Modify object")));
    // The user's edit window is laid out by the designed frame.
    QWidget* editWindow = nullptr;
    QLabel* shownCaption = nullptr;
    ASSERT_TRUE(d.WaitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != explorer && w->isVisible())
                    for (QLabel* l : w->findChildren<QLabel*>())
                        if (l->isVisible() && l->text() == "Customer:") {
                            editWindow = w;
                            shownCaption = l;
                        }
            return shownCaption != nullptr;
        },
        "the user's edit window with the designed frame"));
    d.Shot(editWindow, "edit_user");
    QLineEdit* shownEdit = nullptr;
    for (QLineEdit* e : editWindow->findChildren<QLineEdit*>())
        if (e->isVisible() && PlaceIn(e, editWindow).first > PlaceIn(shownCaption, editWindow).first)
            shownEdit = e;
    ASSERT_NE(nullptr, shownEdit) << "the designed edit is not beside its label";
    EXPECT_EQ(designedOffset, Offset(PlaceIn(shownEdit, editWindow), PlaceIn(shownCaption, editWindow)))
        << "the edit stands elsewhere than designed";
    ASSERT_TRUE(d.ClickButton(editWindow, "Cancel"));
    ASSERT_TRUE(d.WaitUntilClosed(editWindow, "the user's edit window"));
    for (QWidget* window : {explorer, designer}) {
        ASSERT_TRUE(d.CloseWindow(window));
        ASSERT_TRUE(d.WaitUntilClosed(window, window->windowTitle().toStdString()));
    }
}

} // namespace orv::app::journeys
