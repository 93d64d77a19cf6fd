#pragma once

#include <QPoint>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QMenu;
class QModelIndex;
class QTreeView;
class QTableView;
class QWidget;

namespace orv::app::journeys {

// Drives the program's windows as a person does: only through input
// events on the real widgets (mouse clicks, keys, menus opened and items
// chosen with the mouse, dialogs answered through their buttons). Waiting
// turns the event loop until what was asked for is on screen; nothing waits
// on a clock. Each step can leave a picture in the artifact folder.
//
// A step that opens a modal window (a dialog, a message box) does not come
// back until that window closes, so its answer is given beforehand with
// WhenShown and runs inside the window's own loop. A message box that no
// answer expects is a failure: its picture is kept and it is closed with
// its Escape button, so the journey goes on.
//
// Finders and steps report what they could not do as a test failure and
// return null or false; callers stop the journey with ASSERT_... on that.
class TDriver
{
public:
    // journey: the prefix of the pictures ("first_run" gives
    // "first_run_01_<what>.png", ...).
    explicit TDriver(std::string journey);
    ~TDriver();
    TDriver(const TDriver&) = delete;
    TDriver& operator=(const TDriver&) = delete;

    // ---------------------------------------------------------- waiting
    // Turns the event loop until done() holds; a failure naming what when
    // the program stays busy with nothing of it for very long (a hang guard,
    // not a timing).
    bool WaitUntil(const std::function<bool()>& done, const std::string& what);
    // A visible top-level window whose title starts with title, once it is
    // on screen (exposed).
    QWidget* WaitForWindow(const QString& title);
    bool WaitUntilClosed(QWidget* window, const std::string& what);

    // --------------------------------------------- finding what is shown
    // The visible top-level window whose title starts with title, or null.
    static QWidget* Window(const QString& title);
    // A visible button of the window by its caption, '&' ignored.
    QAbstractButton* Button(QWidget* window, const QString& caption);
    // The input field that a visible label with this caption names: the
    // nearest field to its right on the same line, else the one under it.
    QWidget* Field(QWidget* window, const QString& label);
    // The text a field shows (edit, combo box, memo, label).
    static QString Text(const QWidget* field);
    // A visible button by its hint, as a tool button showing a glyph is
    // found.
    QAbstractButton* HintedButton(QWidget* window, const QString& hint);
    // A window on screen whose title starts with title, other than except
    // (a second explorer, a picker); null when there is none.
    static QWidget* OtherWindow(const QString& title, const QWidget* except);
    // The window's visible data grid, or null.
    static QTableView* Grid(QWidget* window);
    // The first row of the grid that shows text in a cell, or -1; the
    // middle of that row's first cell, for a click.
    static int RowShowing(QTableView* grid, const QString& text);
    static QPoint CellOf(QTableView* grid, const QString& text);
    // The text of a row's cell under the column titled column.
    static std::string Cell(QTableView* grid, int row, const QString& column);
    // The visible tree of the window whose first root node reads root.
    static QTreeView* TreeWithRoot(QWidget* window, const QString& root);
    // The child node of parent (a root node for an invalid parent) with
    // the text; invalid when there is none.
    static QModelIndex ChildNamed(QTreeView* tree, const QModelIndex& parent, const QString& text);
    // Whether the menu's visible item with the caption can be chosen.
    static bool ItemEnabled(QMenu* menu, const QString& caption);

    // ------------------------------------------------------------ input
    // A left click, at the middle unless at is given; a failure when the
    // point is hidden under another control, where a person could not click.
    bool Click(QWidget* target, QPoint at = QPoint(-1, -1));
    // The pointer brought onto the point first (a move with no button held,
    // which a control that follows the mouse sees), then the click there: a
    // surface that shows what a press would do gets ready for the press.
    bool PointAndClick(QWidget* target, QPoint at);
    bool ClickButton(QWidget* window, const QString& caption);
    // The left button pressed at from, the mouse moved to to with it held
    // down, and released there (points of target).
    bool Drag(QWidget* target, QPoint from, QPoint to);
    // Focuses the field with a click, selects what it holds and types the
    // text over it.
    bool Type(QWidget* field, const QString& text);
    bool Key(QWidget* target, int key, int modifiers = 0);
    // Types the text where the keyboard focus is, key by key, so that an
    // editor a key opens (a grid's cell) takes the keys after it.
    bool TypeHere(const QString& text);
    // Opens the window's menu bar item and the sub-menus with the mouse
    // and clicks the last item of the path ("&" ignored): {"Help", "About"}.
    bool ChooseMenu(QWidget* window, const std::vector<QString>& path);
    // Opens the menus of the path and leaves the last one open, for a
    // picture or a look at its items; null when one is missing.
    QMenu* OpenMenu(QWidget* window, const std::vector<QString>& path);
    // A right click at the point (the middle by default), then a click on
    // the item of the context menu that comes up.
    bool ChooseContextMenu(QWidget* target, QPoint at, const QString& item);
    // The right click alone: the context menu it brings up, left open for a
    // look at its items; null when none came.
    QMenu* OpenContextMenu(QWidget* target, QPoint at = QPoint(-1, -1));
    // Clicks the item of an open menu.
    bool ChooseItem(QMenu* menu, const QString& caption) { return ClickItem(menu, caption); }
    // Goes down a path of nodes from a root, as one walks a long tree with
    // the arrow keys (the tree scrolls along), opening each node on the way;
    // the last node is the current one. Invalid when a node is missing.
    QModelIndex OpenPath(QTreeView* tree, const std::vector<QString>& path);
    // Clicks the tab of a tab bar or page control in the window.
    bool ClickTab(QWidget* window, const QString& caption);
    // What the close button of the window frame does (Xvfb runs without a
    // window manager, so the journeys deliver its close request).
    bool CloseWindow(QWidget* window);
    // What a window manager does when a window is clicked: it becomes the
    // active one, with the keyboard (a window that another one left does
    // not take it back by itself without a window manager).
    bool Activate(QWidget* window);

    // ---------------------------------------- windows that block a step
    // The next window shown whose title holds title is handed to
    // answer once it is on screen, inside its own loop. A modal window the
    // answer leaves open is a failure and is closed.
    void WhenShown(const QString& title, std::function<void(QWidget& window)> answer);
    // Answers not used yet; a failure is reported for each when the driver
    // ends.
    int PendingAnswers() const { return static_cast<int>(m_answers.size()); }

    // ---------------------------------------------------------- pictures
    // Saves a picture of the window as it is drawn now; returns its file.
    std::string Shot(QWidget* window, const std::string& what);
    // The pictures saved so far, in order.
    const std::vector<std::string>& Shots() const { return m_shots; }

private:
    struct TAnswer
    {
        QString Title;
        std::function<void(QWidget&)> Act;
    };
    class TWatcher;
    void WindowShown(QWidget* window);
    void Answer(QWidget* window, std::function<void(QWidget&)> act);
    void Unexpected(QWidget* box);
    bool BringToFront(QWidget* target);
    // Whether a person could click the point of target; a failure saying
    // why not.
    bool Clickable(QWidget* target, QPoint point);
    QMenu* OpenMenuOf(QWidget* owner, QWidget* bar, const QString& caption);
    bool ClickItem(QMenu* menu, const QString& caption);

    std::string m_journey;
    int m_step = 0;
    std::deque<TAnswer> m_answers;
    std::vector<std::string> m_shots;
    std::unique_ptr<TWatcher> m_watcher;
};

} // namespace orv::app::journeys
