#pragma once

#include "app/journeys/XInput.h"
#include "platform/base/FormatText.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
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

// text as the windows show it: '.' becomes the user's decimal separator, so
// a step reads the same on an English machine and on a Russian one.
inline std::string ShownNumber(std::string text)
{
    for (char& c : text)
        if (c == '.')
            c = platform::base::DecimalSeparator();
    return text;
}

// Drives the program's windows as a person does, under a window manager:
// the X server moves the pointer, clicks where a control is drawn on the
// screen and types into the window that has the focus (mouse clicks, keys,
// menus opened and items chosen with the mouse, dialogs answered through
// their buttons, windows closed with Alt+F4). A click that would land on
// another window, or keys whose window has not the focus, are failures.
// Waiting turns the event loop until what was asked for is on screen,
// never for a time. Each step can leave a picture in the artifact folder.
//
// Every wait has a bound of its own: when what it waits for is not there
// in time, its step fails at once, naming the step and what it waited for,
// and a picture of the whole screen is kept. A window that holds the step
// in its own loop with nothing to answer it (or an answer that left it
// open) is closed when the step's bound is out, so the journey ends
// with its failure instead of hanging.
//
// A step that opens a modal window (a dialog, a message box) does not come
// back until that window closes, so its answer is given beforehand with
// WhenShown and runs inside the window's own loop, once the window has the
// focus. A message box that no answer expects is a failure: its picture is
// kept and it is closed with its Escape button, so the journey goes on.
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

    // What keeps the journeys from running as on a desktop (no X server
    // input, no window manager); empty when nothing does.
    std::string DesktopProblem() const;

    // ---------------------------------------------------------- waiting
    // The bound of one wait: generous, for a loaded machine; a journey's
    // step never needs it, a broken one ends by it.
    static constexpr std::chrono::milliseconds DefaultBound{std::chrono::seconds(60)};
    void SetBound(std::chrono::milliseconds bound) { m_bound = bound; }
    // Turns the event loop until done() holds; when the bound is out first,
    // a failure naming the step and what, with a picture of the screen.
    bool WaitUntil(const std::function<bool()>& done, const std::string& what);
    // A visible top-level window whose title starts with title, once it is
    // on screen (exposed).
    QWidget* WaitForWindow(const QString& title);
    bool WaitUntilClosed(QWidget* window, const std::string& what);
    // Waits until the window manager has carried out what the program
    // asked of it so far (windows shown, moved, raised): the screen then
    // shows the windows where the program put them.
    bool WaitForWindowManager(const std::string& what);
    // Input aimed at what the window manager draws or binds (a title bar,
    // a frame's button, the window under the pointer): made by make, with
    // the driver's own input, only once the window manager has carried out
    // what the program asked of it, so that make works out its points from
    // the windows as the screen shows them. False when the wait failed or
    // the window went.
    bool ToWindowManager(QWidget* window, const std::string& what, const std::function<void(TXInput&)>& make);
    // Each event the driver makes is taken by the X server this long after
    // the one before, as on a machine too loaded to keep up (for the
    // driver's own tests).
    void SetInputDelay(std::chrono::milliseconds delay) { m_input.SetDelay(static_cast<unsigned long>(delay.count())); }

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
    // The middle of the cell under the column titled column in the row that
    // shows text; (-1, -1) when there is none.
    static QPoint CellAt(QTableView* grid, const QString& text, const QString& column);
    // The text of a row's cell under the column titled column.
    static std::string Cell(QTableView* grid, int row, const QString& column);
    // The visible tree of the window whose first root node reads root.
    static QTreeView* TreeWithRoot(QWidget* window, const QString& root);
    // The child node of parent (a root node for an invalid parent) with
    // the text; invalid when there is none.
    static QModelIndex ChildNamed(QTreeView* tree, const QModelIndex& parent, const QString& text);
    // Whether the middle of the control is drawn on screen, under no other
    // window.
    static bool OnTop(const QWidget* control);
    // Whether the menu's visible item with the caption can be chosen.
    static bool ItemEnabled(QMenu* menu, const QString& caption);

    // ------------------------------------------------------------ input
    // A left click, at the middle unless at is given, once the control is
    // on screen and enabled; a failure when the point is hidden under
    // another control or window, where a person could not click. The
    // pointer arrives first (a move with no button held, which a control
    // that follows the mouse sees). Comes back when the program has handled
    // the click (and a window it opened modally has closed).
    bool Click(QWidget* target, QPoint at = QPoint(-1, -1));
    // The same, said where the pointer's arrival matters: a surface that
    // shows what a press would do gets ready for the press.
    bool PointAndClick(QWidget* target, QPoint at) { return Click(target, at); }
    bool ClickButton(QWidget* window, const QString& caption);
    // A click at a point of a window that waits for another (disabled), as
    // a person clicks on it: whatever is over the point is clicked, and the
    // program is not expected to act on it. Comes back once the window
    // system has passed the click on.
    bool ClickWaitingWindow(QWidget* window, QPoint at);
    // The left button pressed at from, the mouse moved to to with it held
    // down, and released there (points of target).
    bool Drag(QWidget* target, QPoint from, QPoint to);
    // The same with the middle button, and the mouse moved on to after
    // with no button held (defined with the journey that uses it).
    bool MiddleDrag(QWidget* target, QPoint from, QPoint to, QPoint after);
    // A double click (two clicks within the double-click time) at the point
    // of target (defined with the journey that uses it).
    bool DoubleClick(QWidget* target, QPoint at);
    // A left click at the point of target with Ctrl held, as rows of a grid
    // are picked one by one (defined with the journey that uses it).
    bool CtrlClick(QWidget* target, QPoint at);
    // Focuses the field with a click, selects what it holds and types the
    // text over it; a failure when the field then shows something else.
    bool Type(QWidget* field, const QString& text);
    // A key (with Ctrl, Shift, Alt held as modifiers say) where the focus
    // is; the focus must be in target (or target's window be the active one
    // when target is a window), or target be in the open popup.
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
    // Makes the row that shows text the chosen one with a click, unless it
    // is chosen already: a click on the chosen row edits its cell, which a
    // person who only wants the row does not do.
    bool ChooseRow(QTableView* grid, const QString& text);
    // A click on that cell, F2, the old text selected and typed over; no
    // Enter: the text stays in the cell editor.
    bool TypeOverCell(QTableView* grid, const QString& text, const QString& column, const QString& typed);
    // Clicks the tab of a tab bar or page control in the window.
    bool ClickTab(QWidget* window, const QString& caption);
    // Alt+F4 on the window, brought to the front first: the window
    // manager asks it to close, as its frame's close button does. The
    // caller waits for it to close (a question may come first).
    bool CloseWindow(QWidget* window);
    // What a click on the window's title bar, or on its button in a task
    // bar, does: the window manager brings it to the front and gives it the
    // focus. Comes back once it is the active window.
    bool Activate(QWidget* window);

    // ---------------------------------------- windows that block a step
    // The next window shown whose title holds title is handed to
    // answer once it is on screen with the focus, inside its own loop. A
    // window the answer leaves open past the bound, or that never gets the
    // focus, is a failure and is closed.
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
    struct TWait;
    class TWatcher;
    // A click under way (the innermost, when a window it opened is
    // answered with clicks of its own).
    struct TClick
    {
        QPointer<QWidget> Target;
        bool Landed = false;
        // The first control its press reached, when not the target.
        QPointer<QWidget> MissedOn;
    };
    // What a step does, for its failures.
    void Doing(std::string what) { m_doing = std::move(what); }
    std::string StepName() const;
    void Expired(TWait& wait, const std::string& why);
    // Runs in every event loop, a window's own included: ends a window
    // that holds an expired wait.
    void Watch();
    // The window most recently shown that is still open (the one whose
    // loop holds a step).
    QWidget* Holder() const;
    // Closes a window that no answer closes, as its Escape/Cancel would.
    static void Dismiss(QWidget* window);
    void WindowShown(QWidget* window);
    void Answer(QWidget* window, std::function<void(QWidget&)> act);
    void Unexpected(QWidget* box);
    // The pointer onto the point of target, checking that a person could
    // click there (an open popup is closed first, a covered window brought
    // to the front); its global point.
    bool PointAt(QWidget* target, QPoint at, QPoint& global);
    bool ButtonClick(QWidget* target, QPoint at, int button);
    // A press of the button at the point of target and what follows it
    // (make, given the point on the screen), once the point is drawn there;
    // made again once when it reached another window than target's. Done
    // once the program has had the releases make makes (a double click's
    // second one brings what it does).
    bool Gesture(QWidget* target, QPoint at, int button, const std::string& gesture,
                 const std::function<void(QPoint global)>& make, int releases = 1);
    // The press made while click is the one under way.
    bool MakeClick(TClick& click, const std::function<void()>& press, const std::string& what, int releases);
    // A person's second click at the same place waits for the double-click
    // time to pass, or it would be a double click.
    void AvoidDoubleClick(QPoint global, int button);
    // Waits until the program's windows have had the releases (of buttons
    // and keys) made so far, and the loop has handled them; for keys, also
    // until the program has read them (a key that closed its window leaves
    // no window to have its release) and handled what they brought; or
    // until closed holds (the keys' window gone, when the program never
    // reads their release) and the loop has handled what that brought.
    bool WaitDelivered(long releases, const std::string& what, long read = -1,
                       const std::function<bool()>& closed = nullptr);
    // Keys held down, pressed and released, the held ones let go.
    bool PressKeys(const std::vector<unsigned long>& held, unsigned long key, int& releases);
    bool TypeKeys(const QString& text);
    // Clicks the window's title bar and asks the window manager to bring
    // it to the front with the focus; waits for nothing but the window
    // manager before the click.
    bool AskToActivate(QWidget* window);
    // Waits until keys go to target: its window is the active one with the
    // focus in target, or target is in the open popup.
    bool HasKeyboard(QWidget* target);
    QMenu* OpenMenuOf(QWidget* owner, QWidget* bar, const QString& caption);
    bool ClickItem(QMenu* menu, const QString& caption);

    std::string m_journey;
    int m_step = 0;
    std::string m_doing;
    std::chrono::milliseconds m_bound = DefaultBound;
    std::deque<TAnswer> m_answers;
    std::vector<std::string> m_shots;
    std::vector<TWait*> m_waits;
    std::vector<QPointer<QWidget>> m_shown;
    // Windows shown so far (menus and hints not counted).
    long m_windowsShown = 0;
    // Windows shown, moved or sized by the program so far.
    long m_placements = 0;
    TXInput m_input;
    // The releases of buttons and keys the program's windows have had.
    long m_delivered = 0;
    // Where the last click was, to tell a double click.
    QPoint m_lastClickAt;
    int m_lastButton = 0;
    QElapsedTimer m_sinceClick;
    TClick* m_click = nullptr;
    std::unique_ptr<TWatcher> m_watcher;
    QTimer m_watchdog;
};

} // namespace orv::app::journeys
