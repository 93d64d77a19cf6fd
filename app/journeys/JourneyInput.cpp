// The driver's input: the pointer, the buttons and the keys, made by the X
// server, and the steps built of them (menus, trees, tabs, windows).
#include "app/journeys/JourneyDriver.h"

#include "app/journeys/JourneyWidgets.h"

#include <QAbstractItemModel>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QItemSelectionModel>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::app::journeys {

using namespace widgets;

namespace {

// Notes a close event reaching a window, while it lives.
class TCloseSeen : public QObject
{
public:
    explicit TCloseSeen(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    ~TCloseSeen() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    TCloseSeen(const TCloseSeen&) = delete;
    TCloseSeen& operator=(const TCloseSeen&) = delete;
    bool Seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Close)
            Seen = true;
        return QObject::eventFilter(watched, e);
    }

private:
    QPointer<QWidget> m_window;
};

// The buttons of the X server's pointer.
constexpr int LeftButton = 1;
constexpr int RightButton = 3;
// Popups closed one by one before a click meant for something else.
constexpr int MaxPopups = 8;

std::string Describe(const QWidget* w)
{
    if (!w)
        return "nothing";
    QString text = TDriver::Text(w);
    if (text.isEmpty())
        text = w->metaObject()->className();
    return "\"" + Std(WithoutAmpersands(text)) + "\" in \"" + Std(w->window()->windowTitle()) + "\"";
}

// What a person would read of the program's window with this X window id.
std::string WindowNamed(unsigned long id)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->internalWinId() == id)
            return "\"" + Std(w->windowTitle()) + "\" of the program, " + (w->isVisible() ? "shown" : "hidden") +
                   ", a " + w->metaObject()->className();
    return "no window of the program";
}

bool IsPopupOrHint(const QWidget* w)
{
    const Qt::WindowType type = w->window()->windowType();
    return type == Qt::Popup || type == Qt::ToolTip;
}

} // namespace

// ------------------------------------------------------------ the pointer

bool TDriver::PointAt(QWidget* target, QPoint at, QPoint& global)
{
    if (!target) {
        ADD_FAILURE() << StepName() << ": nothing to click";
        return false;
    }
    const std::string what = Describe(target);
    QPointer<QWidget> held(target);
    if (!WaitUntil([&] { return !held || (Shown(held) && held->isEnabled()); }, what + " on screen and enabled") ||
        !held)
        return false;
    // An open popup (a menu, a completer's list) that the click is not for
    // goes first, as a person closes it with Escape.
    for (int n = 0; n < MaxPopups; ++n) {
        QPointer<QWidget> popup = QApplication::activePopupWidget();
        if (!popup || Inside(held, popup))
            break;
        int releases = 0;
        const long before = m_delivered, read = m_input.Delivered();
        if (!PressKeys({}, TXInput::KeySymOf(Qt::Key_Escape), releases) ||
            !WaitDelivered(before + releases, "Escape to reach the open popup", read + releases) ||
            !WaitUntil([&] { return !popup || !popup->isVisible(); }, "the open popup to close") || !held)
            return false;
    }
    if (!WaitForWindowManager("pointing at " + what) || !held)
        return false;
    // What is drawn at a point is asked of the X server, where a window
    // the window manager is still placing or raising may not be yet: the
    // point is found again until the control is drawn under it. A window
    // of the program over it is brought to the front, as a person does.
    QWidget* hit = nullptr;
    QPoint moved(-1, -1);
    const auto locate = [&] {
        global = held->mapToGlobal(at);
        if (global != moved)
            m_input.MoveTo(moved = global);
        hit = QApplication::widgetAt(global);
        return Inside(hit, held);
    };
    const auto coveredByAnother = [&] {
        return hit && hit->window() != held->window() && !IsPopupOrHint(hit) && !IsPopupOrHint(held);
    };
    bool activated = false;
    while (held && !locate()) {
        if (coveredByAnother() && !activated) {
            activated = true;
            if (!Activate(held->window()))
                return false;
            // The pointer arrives again over the raised window.
            moved = QPoint(-1, -1);
            continue;
        }
        if (WaitUntil([&] { return !held || locate() || (coveredByAnother() && !activated); },
                      what + " to be drawn where it is"))
            continue;
        ADD_FAILURE() << StepName() << ": cannot click " << what << ": "
                      << (hit ? "a " + std::string(hit->metaObject()->className()) + " of \"" +
                                    Std(hit->window()->windowTitle()) + "\""
                              : std::string("nothing of the program"))
                      << " is drawn there";
        return false;
    }
    return !held.isNull();
}

void TDriver::AvoidDoubleClick(QPoint global, int button)
{
    // The window manager's double-click time may be longer than the
    // program's; the longer one counts.
    constexpr int ManagerDoubleClick = 500;
    const int interval = std::max(QApplication::doubleClickInterval(), ManagerDoubleClick);
    if (button == m_lastButton && m_sinceClick.isValid() && (global - m_lastClickAt).manhattanLength() < 8)
        WaitUntil([&] { return m_sinceClick.elapsed() > interval; }, "the double-click time to pass");
    m_lastClickAt = global;
    m_lastButton = button;
    m_sinceClick.start();
}

bool TDriver::WaitDelivered(long releases, const std::string& what, long read, const std::function<bool()>& closed)
{
    // Had, and then one more turn of the loop, which handles what it
    // brought; read keys, and a window the keys closed, get a few.
    constexpr int ReadTurns = 3;
    bool had = false;
    int turnsSinceRead = 0;
    return WaitUntil(
        [&] {
            if (((read >= 0 && m_input.Delivered() >= read) || (closed && closed())) && ++turnsSinceRead > ReadTurns)
                return true;
            if (m_delivered < releases)
                return false;
            if (had)
                return true;
            had = true;
            return false;
        },
        what);
}

bool TDriver::MakeClick(TClick& click, const std::function<void()>& press, const std::string& what, int releases)
{
    TClick* outer = m_click;
    m_click = &click;
    const long before = m_delivered;
    press();
    const bool handled = WaitDelivered(before + releases, "the click on " + what + " to reach the program");
    m_click = outer;
    return handled;
}

bool TDriver::ButtonClick(QWidget* target, QPoint at, int button)
{
    return Gesture(target, at, button, "the click", [&](QPoint) {
        m_input.Button(button, true);
        m_input.Button(button, false);
    });
}

bool TDriver::Gesture(QWidget* target, QPoint at, int button, const std::string& gesture,
                      const std::function<void(QPoint global)>& make, int releases)
{
    const std::string what = Describe(target);
    QPointer<QWidget> held(target);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QPoint global;
        if (!PointAt(held, at, global))
            return false;
        AvoidDoubleClick(global, button);
        TClick click{held, false, nullptr};
        if (!MakeClick(click, [&] { make(global); }, what, releases))
            return false;
        // A press nobody was seen to get was taken by a filter of the
        // program before any control (a design surface's): it reached the
        // window the point is on, which was checked.
        if (click.Landed || !click.MissedOn)
            return true;
        // A popup that closed on the press took it, as it takes a person's;
        // or the window moved under the pointer, or another came over it
        // (one the window manager raised as it showed it), between pointing
        // and pressing: a person points again.
        const bool popup = IsPopupOrHint(click.MissedOn);
        const bool covered = held && click.MissedOn->window() != held->window();
        if (attempt == 0 && held && (popup || covered || held->mapToGlobal(at) != global))
            continue;
        ADD_FAILURE() << StepName() << ": " << gesture << " on " << what << " reached " << Describe(click.MissedOn);
        Shot(nullptr, "missed_click");
        return false;
    }
    return false;
}

bool TDriver::Click(QWidget* target, QPoint at)
{
    Doing("click " + Describe(target));
    return target && ButtonClick(target, at.x() < 0 ? target->rect().center() : at, LeftButton);
}

bool TDriver::ClickWaitingWindow(QWidget* window, QPoint at)
{
    Doing("click on the waiting " + Describe(window));
    if (!window || !Shown(window)) {
        ADD_FAILURE() << StepName() << ": the window is not on the screen";
        return false;
    }
    const long before = m_delivered, read = m_input.Delivered();
    if (!ToWindowManager(window, "clicking the waiting window", [&](TXInput& input) {
            const QPoint global = window->mapToGlobal(at);
            input.MoveTo(global);
            AvoidDoubleClick(global, LeftButton);
            input.Button(LeftButton, true);
            input.Button(LeftButton, false);
        }))
        return false;
    return WaitDelivered(before + 1, "the click on the waiting window to reach the program", read + 1);
}

bool TDriver::ClickButton(QWidget* window, const QString& caption)
{
    QAbstractButton* b = Button(window, caption);
    if (!b)
        return false;
    // A check or radio box wider than its caption takes a click only on its
    // mark and caption, where a person clicks it.
    if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
        const int caption = b->fontMetrics().horizontalAdvance(b->text().remove('&'));
        return Click(b, QPoint(std::min(b->width() / 2, 20 + caption / 2), b->height() / 2));
    }
    return Click(b);
}

bool TDriver::Drag(QWidget* target, QPoint from, QPoint to)
{
    Doing("drag on " + Describe(target));
    QPointer<QWidget> held(target);
    return Gesture(target, from, LeftButton, "the drag", [&](QPoint global) {
        const QPoint end = held ? held->mapToGlobal(to) : global;
        m_input.Button(LeftButton, true);
        m_input.MoveTo((global + end) / 2);
        m_input.MoveTo(end);
        m_input.Button(LeftButton, false);
    });
}

// --------------------------------------------------------------- the keys

bool TDriver::HasKeyboard(QWidget* target)
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        if (Inside(target, popup))
            return true;
        ADD_FAILURE() << StepName() << ": the keys go to the open popup, not to " << Describe(target);
        return false;
    }
    QPointer<QWidget> held(target);
    if (!target->window()->isActiveWindow() && !Activate(target->window()))
        return false;
    if (!held || held->isWindow())
        return held != nullptr;
    QWidget* proxied = held;
    while (proxied->focusProxy())
        proxied = proxied->focusProxy();
    QPointer<QWidget> proxy(proxied);
    return WaitUntil(
        [&] {
            QWidget* focus = QApplication::focusWidget();
            return !held || (held->window()->isActiveWindow() && (Inside(focus, held) || Inside(focus, proxy)));
        },
        "the keyboard focus in " + Describe(target));
}

bool TDriver::PressKeys(const std::vector<unsigned long>& held, unsigned long key, int& releases)
{
    // A keyboard grab the program has just let go of could still catch
    // the key on the server.
    TXInput::SyncProgram();
    bool known = key != 0;
    for (unsigned long h : held)
        known = m_input.Key(h, true) && known;
    known = known && m_input.Key(key, true) && m_input.Key(key, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        m_input.Key(*it, false);
    releases += 1 + static_cast<int>(held.size());
    if (!known)
        ADD_FAILURE() << StepName() << ": the keyboard has no key for it";
    return known;
}

bool TDriver::TypeKeys(const QString& text)
{
    const long before = m_delivered, read = m_input.Delivered();
    int releases = 0;
    for (const QChar c : text) {
        bool shift = false;
        const unsigned long sym = m_input.KeySymOf(c, shift);
        if (sym == 0) {
            ADD_FAILURE() << StepName() << ": the keyboard has no key for '" << Std(QString(c)) << "'";
            return false;
        }
        std::vector<unsigned long> held;
        if (shift)
            held.push_back(TXInput::KeySymOf(Qt::Key_Shift));
        if (!PressKeys(held, sym, releases))
            return false;
    }
    return WaitDelivered(before + releases, "the typed keys to reach the program", read + releases);
}

bool TDriver::Type(QWidget* field, const QString& text)
{
    auto* combo = qobject_cast<QComboBox*>(field);
    QWidget* input = combo && combo->lineEdit() ? combo->lineEdit() : field;
    if (!Click(input))
        return false;
    Doing("type \"" + Std(text) + "\" into " + Describe(field));
    if (!HasKeyboard(input))
        return false;
    // What the field holds is selected and typed over.
    int releases = 0;
    const long before = m_delivered, read = m_input.Delivered();
    if (!PressKeys({TXInput::KeySymOf(Qt::Key_Control)}, TXInput::KeySymOf(Qt::Key_A), releases) ||
        (text.isEmpty() && !PressKeys({}, TXInput::KeySymOf(Qt::Key_Delete), releases)) ||
        !WaitDelivered(before + releases, "Ctrl+A to reach the program", read + releases) || !TypeKeys(text))
        return false;
    if (Text(field) != text) {
        ADD_FAILURE() << StepName() << ": the field shows \"" << Std(Text(field)) << "\"";
        return false;
    }
    return true;
}

bool TDriver::Key(QWidget* target, int key, int modifiers)
{
    Doing("the key " + Std(QKeySequence(key | modifiers).toString()) + " on " + Describe(target));
    if (!target) {
        ADD_FAILURE() << StepName() << ": no window on screen for the key";
        return false;
    }
    // A window just shown (a list dropped down) is on screen a moment after
    // the program shows it; a person waits for it.
    QPointer<QWidget> keyed(target);
    if (!WaitUntil([&] { return !keyed || Shown(keyed); }, Describe(target) + " on screen for the key") || !keyed)
        return false;
    if (!HasKeyboard(target))
        return false;
    std::vector<unsigned long> held;
    for (const auto& [modifier, qtKey] : {std::pair{Qt::ControlModifier, Qt::Key_Control},
                                          std::pair{Qt::ShiftModifier, Qt::Key_Shift},
                                          std::pair{Qt::AltModifier, Qt::Key_Alt}})
        if (modifiers & modifier)
            held.push_back(TXInput::KeySymOf(qtKey));
    int releases = 0;
    const unsigned long sym = TXInput::KeySymOf(key);
    const long before = m_delivered, read = m_input.Delivered(), pressed = m_input.PressesRead(sym);
    // A key whose press closes its window (Return on a dialog) leaves the
    // server no window of the program to send its release to: the program
    // never reads it. The window gone once the press was read is the end.
    QPointer<QWidget> window(keyed ? keyed->window() : nullptr);
    const auto closed = [&] { return m_input.PressesRead(sym) > pressed && (!window || !window->isVisible()); };
    return PressKeys(held, sym, releases) &&
           WaitDelivered(before + releases, "the key to reach the program", read + releases, closed);
}

bool TDriver::TypeHere(const QString& text)
{
    Doing("type \"" + Std(text) + "\" where the focus is");
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !Shown(focus) || !focus->window()->isActiveWindow()) {
        ADD_FAILURE() << StepName() << ": no field has the keyboard focus";
        return false;
    }
    return TypeKeys(text);
}

// ------------------------------------------------------------------ menus

QMenu* TDriver::OpenMenuOf(QWidget* owner, QWidget* bar, const QString& caption)
{
    const QList<QAction*> actions = bar->actions();
    for (QAction* a : actions) {
        if (!a->isVisible() || a->isSeparator() || WithoutAmpersands(a->text()) != WithoutAmpersands(caption))
            continue;
        if (!a->menu()) {
            ADD_FAILURE() << "\"" << Std(caption) << "\" opens no menu";
            return nullptr;
        }
        QRect r;
        if (auto* mb = qobject_cast<QMenuBar*>(bar))
            r = mb->actionGeometry(a);
        else if (auto* m = qobject_cast<QMenu*>(bar))
            r = m->actionGeometry(a);
        QMenu* menu = a->menu();
        // A click on an open menu's title would close it.
        if (!Shown(menu) && !Click(bar, r.center()))
            return nullptr;
        if (!WaitUntil([&] { return Shown(menu); }, "the menu \"" + Std(caption) + "\" to open"))
            return nullptr;
        return menu;
    }
    ADD_FAILURE() << "\"" << Std(owner->windowTitle()) << "\" shows no menu item \"" << Std(caption) << "\"";
    return nullptr;
}

QMenu* TDriver::OpenMenu(QWidget* window, const std::vector<QString>& path)
{
    if (!window || path.empty())
        return nullptr;
    auto* bar = window->findChild<QMenuBar*>();
    if (!bar || !bar->isVisible()) {
        ADD_FAILURE() << "\"" << Std(window->windowTitle()) << "\" shows no menu bar";
        return nullptr;
    }
    QWidget* level = bar;
    for (const QString& caption : path) {
        QMenu* menu = OpenMenuOf(window, level, caption);
        if (!menu)
            return nullptr;
        level = menu;
    }
    return static_cast<QMenu*>(level);
}

bool TDriver::ClickItem(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator() || WithoutAmpersands(a->text()) != WithoutAmpersands(caption))
            continue;
        if (!a->isEnabled()) {
            ADD_FAILURE() << "The menu item \"" << Std(caption) << "\" is disabled";
            return false;
        }
        Doing("choose \"" + Std(WithoutAmpersands(caption)) + "\" in a menu");
        return ButtonClick(menu, menu->actionGeometry(a).center(), LeftButton);
    }
    ADD_FAILURE() << "The menu shows no item \"" << Std(caption) << "\"";
    return false;
}

bool TDriver::ChooseMenu(QWidget* window, const std::vector<QString>& path)
{
    if (path.empty())
        return false;
    QMenu* menu = OpenMenu(window, std::vector<QString>(path.begin(), path.end() - 1));
    return menu && ClickItem(menu, path.back());
}

bool TDriver::ChooseContextMenu(QWidget* target, QPoint at, const QString& item)
{
    QMenu* menu = OpenContextMenu(target, at);
    return menu && ClickItem(menu, item);
}

QMenu* TDriver::OpenContextMenu(QWidget* target, QPoint at)
{
    Doing("right-click " + Describe(target));
    if (!target) {
        ADD_FAILURE() << StepName() << ": nothing on screen to right-click";
        return nullptr;
    }
    if (!ButtonClick(target, at.x() < 0 ? target->rect().center() : at, RightButton))
        return nullptr;
    QMenu* menu = nullptr;
    if (!WaitUntil(
            [&] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return Shown(menu);
            },
            "the context menu"))
        return nullptr;
    return menu;
}

// --------------------------------------------------- trees, tabs, windows

QModelIndex TDriver::OpenPath(QTreeView* tree, const std::vector<QString>& path)
{
    if (!tree || path.empty())
        return {};
    // A click on the current node (the first one when none is) gives the
    // tree the keys.
    const QModelIndex start = tree->currentIndex().isValid() ? tree->currentIndex() : tree->model()->index(0, 0);
    tree->scrollTo(start);
    if (!(tree->hasFocus() && tree->currentIndex().isValid()) &&
        !Click(tree->viewport(), tree->visualRect(start).center()))
        return {};
    QModelIndex at;
    for (size_t i = 0; i < path.size(); ++i) {
        at = ChildNamed(tree, at, path[i]);
        if (!at.isValid()) {
            ADD_FAILURE() << "The tree shows no node \"" << Std(path[i]) << "\"";
            return {};
        }
        // Down or up, one node at a time, to the node.
        for (int step = 0; step < 500 && tree->currentIndex() != at; ++step) {
            const bool down = tree->visualRect(tree->currentIndex()).top() < tree->visualRect(at).top();
            if (!Key(tree, down ? Qt::Key_Down : Qt::Key_Up))
                return {};
        }
        if (tree->currentIndex() != at) {
            ADD_FAILURE() << "The keys do not reach the node \"" << Std(path[i]) << "\"";
            return {};
        }
        if (i + 1 == path.size())
            break;
        if (!tree->isExpanded(at) && !Key(tree, Qt::Key_Right))
            return {};
        if (!WaitUntil([&] { return tree->model()->rowCount(at) > 0; }, "the nodes under \"" + Std(path[i]) + "\""))
            return {};
    }
    return at;
}

bool TDriver::ChooseRow(QTableView* grid, const QString& text)
{
    Doing("choose the row \"" + Std(text) + "\"");
    const int row = RowShowing(grid, text);
    if (row < 0) {
        ADD_FAILURE() << StepName() << ": no row shows it";
        return false;
    }
    const QModelIndex current = grid->currentIndex();
    if (current.isValid() && current.row() == row && grid->selectionModel() &&
        grid->selectionModel()->isSelected(current))
        return true;
    return Click(grid->viewport(), CellOf(grid, text));
}

bool TDriver::TypeOverCell(QTableView* grid, const QString& text, const QString& column, const QString& typed)
{
    Doing("type over the " + Std(column) + " of the row \"" + Std(text) + "\"");
    const QPoint cell = CellAt(grid, text, column);
    if (cell.x() < 0) {
        ADD_FAILURE() << StepName() << ": no such cell";
        return false;
    }
    if (!Click(grid->viewport(), cell) || !Key(grid, Qt::Key_F2) ||
        !WaitUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; },
                   "the cell editor"))
        return false;
    return Key(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier) && TypeHere(typed);
}

bool TDriver::ClickTab(QWidget* window, const QString& caption)
{
    if (!window)
        return false;
    for (QTabBar* bar : window->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        for (int i = 0; i < bar->count(); ++i)
            if (WithoutAmpersands(bar->tabText(i)) == WithoutAmpersands(caption))
                return Click(bar, bar->tabRect(i).center());
    }
    ADD_FAILURE() << "\"" << Std(window->windowTitle()) << "\" shows no tab \"" << Std(caption) << "\"";
    return false;
}

bool TDriver::Activate(QWidget* window)
{
    if (!window || !Shown(window)) {
        ADD_FAILURE() << StepName() << ": no window on screen to bring to the front";
        return false;
    }
    if (window->isActiveWindow())
        return true;
    const std::string title = Std(window->windowTitle());
    QPointer<QWidget> held(window);
    if (!AskToActivate(window))
        return false;
    return WaitUntil([&] { return !held || held->isActiveWindow(); },
                     "\"" + title + "\" to become the active window") &&
           held;
}

bool TDriver::AskToActivate(QWidget* window)
{
    // A click on its title bar, where no window of the program is over it,
    // and the request a task bar makes (which a window the manager keeps
    // out of the task bar may not follow, and which reaches a window whose
    // title bar is under another's frame).
    QPointer<QWidget> held(window);
    return ToWindowManager(window, "bringing \"" + Std(window->windowTitle()) + "\" to the front", [&](TXInput& input) {
        const QRect frame = held->frameGeometry();
        const QPoint bar(frame.center().x(), (frame.top() + held->geometry().top()) / 2);
        if (held->geometry().top() - frame.top() >= 8 && !QApplication::widgetAt(bar)) {
            AvoidDoubleClick(bar, LeftButton);
            if (!held)
                return;
            input.MoveTo(bar);
            input.Button(LeftButton, true);
            input.Button(LeftButton, false);
        }
        input.RequestActivation(held->winId());
    });
}

bool TDriver::CloseWindow(QWidget* window)
{
    if (!window || !window->isVisible()) {
        ADD_FAILURE() << StepName() << ": no window on screen to close";
        return false;
    }
    Doing("close \"" + Std(window->windowTitle()) + "\" with Alt+F4");
    QPointer<QWidget> held(window);
    // An open popup holds the keyboard, so the key would go to the
    // program: a person closes it with Escape first.
    for (int n = 0; n < MaxPopups && QApplication::activePopupWidget(); ++n) {
        QPointer<QWidget> popup = QApplication::activePopupWidget();
        int escapes = 0;
        const long was = m_delivered, read = m_input.Delivered();
        if (!PressKeys({}, TXInput::KeySymOf(Qt::Key_Escape), escapes) ||
            !WaitDelivered(was + escapes, "Escape to reach the open popup", read + escapes) ||
            !WaitUntil([&] { return !popup || !popup->isVisible(); }, "the open popup to close"))
            return false;
    }
    if (!held)
        return false;
    // The window manager takes Alt+F4 and closes the window it holds for
    // the active one, which it follows on its own connection, in its own
    // time; a client that holds the keyboard grabbed (an open popup) gets
    // the key before any binding. So the key waits until the window is the
    // active one, no popup is open and nothing holds the keyboard; a window
    // manager that names another window is asked once more, as a person
    // clicks the title bar again. The window is the active one when the program says so, or when the
    // server's focus is in it and the manager names it: a toolkit given the
    // focus while a popup of it was open may never say so, though the focus
    // is there.
    const auto focused = [&] {
        const unsigned long id = held->winId();
        return m_input.FocusWithin(id) && m_input.ManagersActiveWindow() == id;
    };
    const auto active = [&] { return held->isActiveWindow() || focused(); };
    if (!active() && !AskToActivate(window))
        return false;
    bool asked = false;
    std::string state;
    const auto describe = [&] {
        if (!held)
            return;
        const unsigned long id = held->winId();
        const unsigned long managers = m_input.ManagersActiveWindow();
        state = "the program " + std::string(held->isActiveWindow() ? "has" : "has not") +
                " it active, the server's focus " + (m_input.FocusWithin(id) ? "is" : "is not") +
                " in it, the window manager names " +
                (managers == id ? std::string("it")
                                : "0x" + QString::number(managers, 16).toStdString() + " (" + WindowNamed(managers) +
                                      "), not 0x" + QString::number(id, 16).toStdString()) +
                (QApplication::activePopupWidget() ? ", a popup is open" : "") +
                (m_input.KeyboardGrabbed() ? ", a client holds the keyboard" : "");
    };
    const auto free = [&] { return !QApplication::activePopupWidget() && !m_input.KeyboardGrabbed(); };
    // What the server and the program say now, the window manager may not
    // have taken in yet: it acts on the window its own record names when
    // the key reaches it, which may still be the window before. Asked a
    // question it answers only after everything before it, it has taken in
    // every change of the focus made by then; the window still active
    // then, the key goes, or the manager is asked once more. (A window
    // whose native window the program made anew may be active for the
    // program while the manager's record names its old one.)
    constexpr int Rounds = 3;
    bool ready = false;
    for (int round = 0; round < Rounds && !ready; ++round) {
        if (!WaitUntil(
                [&] {
                    if (!held)
                        return true;
                    const unsigned long id = held->winId();
                    if (!asked && held->isActiveWindow() && m_input.ManagersActiveWindow() != id) {
                        asked = true;
                        m_input.RequestActivation(id);
                    }
                    return active() && free();
                },
                "\"" + Std(window->windowTitle()) +
                    "\" to be the active window with no popup open and the keyboard free") ||
            !held || !WaitForWindowManager("Alt+F4") || !held) {
            describe();
            if (held)
                ADD_FAILURE() << StepName() << ": " << state;
            return false;
        }
        ready = active() && free();
        if (!ready)
            m_input.RequestActivation(held->winId());
    }
    if (!ready) {
        describe();
        ADD_FAILURE() << StepName() << ": the window manager does not hold it for the active window: " << state;
        return false;
    }
    // Whichever said the window is active tells when it no longer is.
    const bool programActive = held->isActiveWindow();
    const unsigned long f4 = TXInput::KeySymOf(Qt::Key_F4);
    const long before = m_input.PressesRead(f4), shown = m_windowsShown;
    // A modal window answered from inside its own loop goes only after the
    // answer returns: the close reaching it is the window manager's part.
    TCloseSeen closeSeen(held);
    int releases = 0;
    if (!PressKeys({TXInput::KeySymOf(Qt::Key_Alt)}, f4, releases))
        return false;
    // Taken by the window manager, the key never reaches the program; the
    // window goes, or a question comes (and may have been answered, inside
    // this wait, by now). A key the program
    // reads went past the window manager.
    const bool handled = WaitUntil(
        [&] {
            return !held || !held->isVisible() ||
                   (programActive ? !held->isActiveWindow() : !m_input.FocusWithin(held->winId())) ||
                   m_windowsShown > shown || closeSeen.Seen || m_input.PressesRead(f4) > before;
        },
        "the window manager to take Alt+F4");
    if (handled && m_input.PressesRead(f4) > before) {
        describe();
        ADD_FAILURE() << StepName() << ": Alt+F4 reached the program, not the window manager: " << state;
        Shot(nullptr, "key_missed_the_window_manager");
        return false;
    }
    if (!handled) {
        describe();
        ADD_FAILURE() << StepName() << ": after Alt+F4 " << state;
    }
    return handled;
}

} // namespace orv::app::journeys
