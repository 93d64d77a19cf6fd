// The designer: a new frame class is made in the System Designer, laid out
// with the palette, the mouse and the inspector, saved, committed and shown
// by the explorer.
#include "app/journeys/JourneyTest.h"

#include "platform/component/ComponentStream.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Lists.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "repository/designer/inspector/TInspectorView.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <functional>

namespace orv::app::journeys {

namespace {

// The tree of a window whose first root reads root.
QTreeView* TreeWithRoot(QWidget* window, const QString& root)
{
    for (QTreeView* tree : window->findChildren<QTreeView*>())
        if (tree->isVisible() && tree->model() && tree->model()->rowCount() > 0 &&
            tree->model()->index(0, 0).data().toString() == root)
            return tree;
    return nullptr;
}

QModelIndex ChildNamed(QTreeView* tree, const QModelIndex& parent, const QString& text)
{
    for (int row = 0; row < tree->model()->rowCount(parent); ++row)
        if (tree->model()->index(row, 0, parent).data().toString() == text)
            return tree->model()->index(row, 0, parent);
    return {};
}

bool MenuItemEnabled(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions())
        if (a->isVisible() && QString(a->text()).remove('&') == caption)
            return a->isEnabled();
    return false;
}

// The frame a frame designer window shows: the largest control in its
// scroll box.
QWidget* DesignedFrame(QWidget* palette)
{
    auto* area = palette->findChild<QScrollArea*>();
    QWidget* best = nullptr;
    if (area && area->widget())
        for (QWidget* w : area->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && (!best || w->width() * w->height() > best->width() * best->height()))
                best = w;
    return best;
}

// A tool button of the window by its hint (it shows a picture, no text).
QToolButton* PaletteButton(QWidget* window, const QString& hint)
{
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->isVisible() && b->toolTip() == hint)
            return b;
    ADD_FAILURE() << "no button \"" << hint.toStdString() << "\" on " << window->windowTitle().toStdString();
    return nullptr;
}

// Moves the tree's cursor with the arrow keys onto the node, as one goes
// down a long tree; the tree scrolls it into view.
bool GoTo(TDriver& d, QTreeView* tree, const QModelIndex& node)
{
    for (int step = 0; step < 200 && tree->currentIndex() != node; ++step) {
        const bool down = !tree->currentIndex().isValid() ||
                          tree->visualRect(tree->currentIndex()).top() < tree->visualRect(node).top();
        if (!d.Key(tree, down ? Qt::Key_Down : Qt::Key_Up))
            return false;
    }
    return tree->currentIndex() == node;
}

// Goes down a path of nodes from the first root, opening each on the way.
QModelIndex OpenPath(TDriver& d, QTreeView* tree, const std::vector<QString>& path)
{
    QModelIndex at;
    for (size_t i = 0; i < path.size(); ++i) {
        at = ChildNamed(tree, at, path[i]);
        if (!at.isValid()) {
            ADD_FAILURE() << "the tree shows no " << path[i].toStdString();
            return {};
        }
        if (!GoTo(d, tree, at))
            return {};
        if (i + 1 == path.size())
            break;
        if (!tree->isExpanded(at) && !d.Key(tree, Qt::Key_Right))
            return {};
        if (!d.WaitUntil([&] { return tree->model()->rowCount(at) > 0; }, "the nodes under " + path[i].toStdString()))
            return {};
    }
    return at;
}

} // namespace

TEST_F(JourneyTest, DesignAFrame)
{
    TDriver& d = Driver();
    InstallDatabase();
    QWidget* main = StartOvm();
    ASSERT_NE(nullptr, main);

    ASSERT_TRUE(d.ChooseMenu(main, {"Tools", "Designer"}));
    QWidget* designer = d.WaitForWindow("System Designer");
    ASSERT_NE(nullptr, designer);
    QTreeView* classes = TreeWithRoot(designer, "Object");
    ASSERT_NE(nullptr, classes) << "the System Designer shows no class tree";
    // Frame classes derive from SysFrameEdit, six levels down.
    ASSERT_TRUE(d.Click(classes->viewport(), classes->visualRect(classes->model()->index(0, 0)).center()));
    const QModelIndex frames = OpenPath(
        d, classes, {"Object", "Component", "Control", "ScrollingWinControl", "Frame", "SysFrame", "SysFrameEdit"});
    ASSERT_TRUE(frames.isValid());
    d.Shot(designer, "class_tree");

    // Insert Class under SysFrameEdit: the new class is the user's own.
    d.WhenShown("Insert Class", [&](QWidget& dialog) {
        ASSERT_TRUE(d.Type(d.Field(&dialog, "Name"), "CustomerFrame"));
        d.Shot(&dialog, "insert_class");
        d.ClickButton(&dialog, "OK");
    });
    ASSERT_TRUE(d.ChooseContextMenu(classes->viewport(), classes->visualRect(frames).center(), "Add to"));
    EXPECT_EQ(0, d.PendingAnswers());
    const QModelIndex made = OpenPath(d, classes, {"Object", "Component", "Control", "ScrollingWinControl", "Frame",
                                                   "SysFrame", "SysFrameEdit", "CustomerFrame"});
    ASSERT_TRUE(made.isValid()) << "no node for the new class";
    // The store writes it at its next idle moment.
    EXPECT_TRUE(d.WaitUntil(
        [&] { return Value("select USNAME from KSN$RPS_OBJ where NAME='CustomerFrame' and ISLOCK=1") == "SYSDBA"; },
        "the new class to be the user's working copy in the database"));

    // Its menu offers Commit, not Edit: it is checked out already.
    QMenu* menu = d.OpenContextMenu(classes->viewport(), classes->visualRect(made).center());
    ASSERT_NE(nullptr, menu);
    d.Shot(nullptr, "new_class_menu");
    EXPECT_TRUE(MenuItemEnabled(menu, "Commit"));
    EXPECT_FALSE(MenuItemEnabled(menu, "Edit"));
    ASSERT_TRUE(d.ChooseItem(menu, "Open"));
    QWidget* palette = d.WaitForWindow("Frame Designer");
    ASSERT_NE(nullptr, palette);
    QWidget* frame = DesignedFrame(palette);
    ASSERT_NE(nullptr, frame);
    d.Shot(palette, "frame_designer");
    if (QWidget* shown = TDriver::Window("Object Inspector")) {
        ASSERT_TRUE(d.CloseWindow(shown));
        ASSERT_TRUE(d.WaitUntilClosed(shown, "the inspector"));
    }

    // A palette button, then a click on the form: the control is made where
    // the click was (on the design grid), and it is what the user works on.
    ASSERT_TRUE(d.Click(PaletteButton(palette, "Edit")));
    ASSERT_TRUE(d.Click(frame, QPoint(120, 56)));
    auto* edit = frame->findChild<QLineEdit*>();
    ASSERT_NE(nullptr, edit) << "no edit on the form";
    EXPECT_EQ(QPoint(120, 56), edit->mapTo(frame, QPoint(0, 0)));
    ASSERT_TRUE(d.Click(PaletteButton(palette, "Label")));
    ASSERT_TRUE(d.Click(frame, QPoint(18, 58)));
    auto* label = frame->findChild<QLabel*>();
    ASSERT_NE(nullptr, label) << "no label on the form";
    EXPECT_EQ(QPoint(16, 56), label->mapTo(frame, QPoint(0, 0))) << "the label is not on the grid point clicked";
    d.Shot(palette, "placed");

    // The inspector, closed and opened again with F11, shows the control
    // the frame has selected.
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
    ASSERT_TRUE(d.Click(view.PropList->Widget(), QPoint(view.Split() + 12, captionRow * rowHeight + rowHeight / 2)));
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
    frame = DesignedFrame(palette);
    ASSERT_NE(nullptr, frame);
    label = frame->findChild<QLabel*>();
    ASSERT_NE(nullptr, label);
    const QPoint before = label->mapTo(frame, QPoint(0, 0));
    ASSERT_TRUE(d.Drag(label, QPoint(3, 3), QPoint(43, 27)));
    EXPECT_EQ(before, label->mapTo(frame, QPoint(0, 0))) << "a read-only design was changed";
    d.Shot(nullptr, "read_only");
    ASSERT_TRUE(d.CloseWindow(editor));
    ASSERT_TRUE(d.WaitUntilClosed(editor, "the read-only class editor"));
}

} // namespace orv::app::journeys
