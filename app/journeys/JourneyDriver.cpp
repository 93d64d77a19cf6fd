#include "app/journeys/JourneyDriver.h"

#include "testsupport/WidgetShot.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>
#include <QTimer>
#include <QWindow>

#include <filesystem>

#include <gtest/gtest.h>

#include <cstdio>

namespace orv::app::journeys {

namespace {

// The hang guard of a wait: turns of the event loop, each at most one tick
// long. Far beyond anything a step needs; it only keeps a broken journey
// from holding the run until the test's own time-out.
constexpr int MaxTurns = 6000;
constexpr int TickMilliseconds = 10;

QString WithoutAmpersands(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

bool Shown(const QWidget* w)
{
    return w && w->isVisible() && w->window()->windowHandle() && w->window()->windowHandle()->isExposed();
}

bool IsInputField(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

QRect RectIn(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

std::string Std(const QString& s)
{
    return s.toStdString();
}

} // namespace

// Sees every window that is shown, so that answers and unexpected boxes
// are met as the program opens them.
class TDriver::TWatcher : public QObject
{
public:
    explicit TWatcher(TDriver& driver) : m_driver(driver) { qApp->installEventFilter(this); }
    ~TWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow())
                m_driver.WindowShown(w);
        }
        return false;
    }

private:
    TDriver& m_driver;
};

TDriver::TDriver(std::string journey) : m_journey(std::move(journey)), m_watcher(std::make_unique<TWatcher>(*this))
{
    // The pictures of an earlier run go, so the folder shows this run's steps
    // only (a step taken out would leave its old picture among them).
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::ArtifactPath(m_journey + "_00.png")).parent_path();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(m_journey + "_", 0) == 0 && entry.path().extension() == ".png")
            fs::remove(entry.path(), error);
    }
}

TDriver::~TDriver()
{
    m_watcher.reset();
    for (const TAnswer& answer : m_answers)
        ADD_FAILURE() << "The window \"" << Std(answer.Title) << "\" that a step waited for never showed";
}

// ------------------------------------------------------------------ waiting

bool TDriver::WaitUntil(const std::function<bool()>& done, const std::string& what)
{
    if (done())
        return true;
    // The tick only wakes the loop, so that done() is asked again when
    // nothing else happens; the wait ends on done(), never on the clock.
    QTimer tick;
    tick.start(TickMilliseconds);
    for (int turn = 0; turn < MaxTurns; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done())
            return true;
    }
    ADD_FAILURE() << "Waited in vain for " << what;
    return false;
}

QWidget* TDriver::WaitForWindow(const QString& title)
{
    QWidget* found = nullptr;
    WaitUntil(
        [&] {
            found = Window(title);
            return Shown(found);
        },
        "the window \"" + Std(title) + "\"");
    return Shown(found) ? found : nullptr;
}

bool TDriver::WaitUntilClosed(QWidget* window, const std::string& what)
{
    QPointer<QWidget> p(window);
    return WaitUntil([&] { return !p || !p->isVisible(); }, what + " to close");
}

// ------------------------------------------------------ finding what is shown

QWidget* TDriver::Window(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu*>(w) && w->windowTitle().startsWith(title))
            return w;
    return nullptr;
}

QAbstractButton* TDriver::Button(QWidget* window, const QString& caption)
{
    if (!window) {
        ADD_FAILURE() << "No window to find the button \"" << Std(caption) << "\" in";
        return nullptr;
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && WithoutAmpersands(b->text()) == WithoutAmpersands(caption))
            return b;
    ADD_FAILURE() << "The window \"" << Std(window->windowTitle()) << "\" shows no button \"" << Std(caption)
                  << "\"";
    return nullptr;
}

QWidget* TDriver::Field(QWidget* window, const QString& label)
{
    if (!window) {
        ADD_FAILURE() << "No window to find the field \"" << Std(label) << "\" in";
        return nullptr;
    }
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible() || WithoutAmpersands(l->text()).trimmed() != WithoutAmpersands(label))
            continue;
        const QRect at = RectIn(l, window);
        QWidget* beside = nullptr;
        QWidget* under = nullptr;
        for (QWidget* f : window->findChildren<QWidget*>()) {
            if (!f->isVisible() || !IsInputField(f) || (f->parentWidget() && IsInputField(f->parentWidget())))
                continue;
            const QRect r = RectIn(f, window);
            const bool sameLine = r.top() <= at.center().y() && r.bottom() >= at.center().y();
            if (sameLine && r.left() >= at.right() - 2 && (!beside || r.left() < RectIn(beside, window).left()))
                beside = f;
            const bool below = r.top() >= at.bottom() - 2 && r.left() <= at.right() && r.right() >= at.left();
            if (below && (!under || r.top() < RectIn(under, window).top()))
                under = f;
        }
        if (beside || under)
            return beside ? beside : under;
    }
    ADD_FAILURE() << "The window \"" << Std(window->windowTitle()) << "\" shows no field labelled \""
                  << Std(label) << "\"";
    return nullptr;
}

QString TDriver::Text(const QWidget* field)
{
    if (auto* e = qobject_cast<const QLineEdit*>(field))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(field))
        return c->currentText();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(field))
        return m->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(field))
        return t->toPlainText();
    if (auto* l = qobject_cast<const QLabel*>(field))
        return l->text();
    if (auto* box = qobject_cast<const QMessageBox*>(field))
        return box->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(field))
        return b->text();
    return {};
}

QAbstractButton* TDriver::HintedButton(QWidget* window, const QString& hint)
{
    if (window)
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->toolTip() == hint)
                return b;
    ADD_FAILURE() << "No button with the hint \"" << Std(hint) << "\" on "
                  << (window ? Std(window->windowTitle()) : std::string("no window"));
    return nullptr;
}

QTreeView* TDriver::TreeWithRoot(QWidget* window, const QString& root)
{
    for (QTreeView* tree : window->findChildren<QTreeView*>())
        if (tree->isVisible() && tree->model() && tree->model()->rowCount() > 0 &&
            tree->model()->index(0, 0).data().toString() == root)
            return tree;
    return nullptr;
}

QModelIndex TDriver::ChildNamed(QTreeView* tree, const QModelIndex& parent, const QString& text)
{
    for (int row = 0; row < tree->model()->rowCount(parent); ++row)
        if (tree->model()->index(row, 0, parent).data().toString() == text)
            return tree->model()->index(row, 0, parent);
    return {};
}

bool TDriver::ItemEnabled(QMenu* menu, const QString& caption)
{
    for (QAction* a : menu->actions())
        if (a->isVisible() && WithoutAmpersands(a->text()) == WithoutAmpersands(caption))
            return a->isEnabled();
    return false;
}

QWidget* TDriver::OtherWindow(const QString& title, const QWidget* except)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != except && !qobject_cast<QMenu*>(w) && Shown(w) && w->windowTitle().startsWith(title))
            return w;
    return nullptr;
}

QTableView* TDriver::Grid(QWidget* window)
{
    if (window)
        for (QTableView* v : window->findChildren<QTableView*>())
            if (v->isVisible())
                return v;
    return nullptr;
}

int TDriver::RowShowing(QTableView* grid, const QString& text)
{
    QAbstractItemModel* m = grid ? grid->model() : nullptr;
    for (int r = 0; m && r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString() == text)
                return r;
    return -1;
}

QPoint TDriver::CellOf(QTableView* grid, const QString& text)
{
    const int row = RowShowing(grid, text);
    return row < 0 ? QPoint(-1, -1) : grid->visualRect(grid->model()->index(row, 0)).center();
}

std::string TDriver::Cell(QTableView* grid, int row, const QString& column)
{
    QAbstractItemModel* m = grid ? grid->model() : nullptr;
    for (int c = 0; m && c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == column)
            return Std(m->index(row, c).data().toString());
    ADD_FAILURE() << "No column \"" << Std(column) << "\"";
    return {};
}

// -------------------------------------------------------------------- input

bool TDriver::Clickable(QWidget* target, QPoint point)
{
    if (!target) {
        ADD_FAILURE() << "Nothing to click";
        return false;
    }
    if (!Shown(target) || !target->isEnabled()) {
        ADD_FAILURE() << "Cannot click \"" << Std(Text(target)) << "\" in \"" << Std(target->window()->windowTitle())
                      << "\": it is " << (target->isEnabled() ? "not on screen" : "disabled");
        return false;
    }
    QWidget* window = target->window();
    if (QWidget* hit = window->childAt(target->mapTo(window, point));
        target != window && hit != target && !target->isAncestorOf(hit)) {
        ADD_FAILURE() << "Cannot click \"" << Std(Text(target)) << "\" in \"" << Std(window->windowTitle())
                      << "\": " << (hit ? "a " + std::string(hit->metaObject()->className()) : std::string("nothing"))
                      << " is drawn there";
        return false;
    }
    return true;
}

bool TDriver::Click(QWidget* target, QPoint at)
{
    const QPoint point = target && at.x() < 0 ? target->rect().center() : at;
    if (!Clickable(target, point) || !BringToFront(target))
        return false;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
    return true;
}

bool TDriver::PointAndClick(QWidget* target, QPoint at)
{
    QPointer<QWidget> held(target);
    if (!Clickable(target, at) || !BringToFront(target))
        return false;
    // The pointer's arrival, as the X server reports it: a move with no
    // button held, which only a control tracking the mouse receives.
    QMouseEvent arrive(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &arrive);
    if (!held) {
        ADD_FAILURE() << "The control under the pointer went away before the click";
        return false;
    }
    QTest::mouseClick(held, Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

bool TDriver::Drag(QWidget* target, QPoint from, QPoint to)
{
    if (!target || !Shown(target) || !target->isEnabled()) {
        ADD_FAILURE() << "Nothing on screen to drag on";
        return false;
    }
    if (!BringToFront(target))
        return false;
    QTest::mouseMove(target, from);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, from);
    // A move event of a held button: QTest's own move carries no buttons.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), target->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, to);
    return true;
}

bool TDriver::BringToFront(QWidget* target)
{
    // What the window manager does on a click into a window: it comes to
    // the front and becomes the active one, which takes the keys and the
    // window's shortcuts. Menus and other popups stay as they are.
    QWidget* window = target->window();
    if (window->windowFlags().testFlag(Qt::Popup) || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget() || window->isActiveWindow())
        return true;
    window->raise();
    window->activateWindow();
    // Without a window manager the X server may leave the focus where it
    // is; the step goes on, and what needs the keys shows it.
    for (int turn = 0; turn < 50 && !window->isActiveWindow(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, TickMilliseconds);
    return true;
}

bool TDriver::ClickButton(QWidget* window, const QString& caption)
{
    QAbstractButton* b = Button(window, caption);
    return b && Click(b);
}

bool TDriver::Type(QWidget* field, const QString& text)
{
    if (!Click(field))
        return false;
    QWidget* target = field;
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        target = combo->lineEdit();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(target, Qt::Key_Delete);
    else
        QTest::keyClicks(target, text);
    return true;
}

bool TDriver::Key(QWidget* target, int key, int modifiers)
{
    if (!target || !Shown(target)) {
        ADD_FAILURE() << "No window on screen for the key " << key;
        return false;
    }
    if (!BringToFront(target))
        return false;
    QTest::keyClick(target, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
    return true;
}

bool TDriver::TypeHere(const QString& text)
{
    for (const QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !Shown(focus)) {
            ADD_FAILURE() << "No field has the keyboard focus for \"" << Std(text) << "\"";
            return false;
        }
        QTest::keyClick(focus, c.toLatin1());
    }
    return true;
}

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
        if (!Click(bar, r.center()))
            return nullptr;
        QMenu* menu = a->menu();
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
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
        return true;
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
    if (!target || !Shown(target)) {
        ADD_FAILURE() << "Nothing on screen to right-click";
        return nullptr;
    }
    const QPoint point = at.x() < 0 ? target->rect().center() : at;
    QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, point);
    // What the X server's right press brings on this platform: the
    // context menu request (sent to the widget, which passes it up).
    QContextMenuEvent request(QContextMenuEvent::Mouse, point, target->mapToGlobal(point));
    QApplication::sendEvent(target, &request);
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

QModelIndex TDriver::OpenPath(QTreeView* tree, const std::vector<QString>& path)
{
    if (!tree || path.empty())
        return {};
    if (!tree->currentIndex().isValid() &&
        !Click(tree->viewport(), tree->visualRect(tree->model()->index(0, 0)).center()))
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

bool TDriver::CloseWindow(QWidget* window)
{
    if (!window || !window->isVisible()) {
        ADD_FAILURE() << "No window on screen to close";
        return false;
    }
    // What the window manager asks when its close button is pressed.
    window->close();
    return true;
}

bool TDriver::Activate(QWidget* window)
{
    if (!window || !Shown(window)) {
        ADD_FAILURE() << "No window on screen to bring to the front";
        return false;
    }
    window->activateWindow();
    return WaitUntil([&] { return QApplication::activeWindow() == window; },
                     "\"" + Std(window->windowTitle()) + "\" to become the active window");
}

// ------------------------------------------------------ windows that block

void TDriver::WhenShown(const QString& title, std::function<void(QWidget&)> answer)
{
    m_answers.push_back({title, std::move(answer)});
}

void TDriver::WindowShown(QWidget* window)
{
    const QString title = window->windowTitle();
    for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
        if (!title.contains(it->Title))
            continue;
        std::function<void(QWidget&)> act = std::move(it->Act);
        m_answers.erase(it);
        Answer(window, std::move(act));
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(window))
        Unexpected(box);
}

void TDriver::Answer(QWidget* window, std::function<void(QWidget&)> act)
{
    QPointer<QWidget> p(window);
    // After the show has finished, inside the window's own loop.
    QTimer::singleShot(0, window, [this, p, act = std::move(act)] {
        if (!WaitUntil([&] { return !p || Shown(p); }, "a window to come on screen") || !p)
            return;
        const bool failedBefore = ::testing::Test::HasFailure();
        act(*p);
        // A step that failed inside the window would leave it waiting for a
        // person: close it so that the journey ends with its failure.
        if (!failedBefore && ::testing::Test::HasFailure() && p && p->isVisible()) {
            Shot(p, "failed_in_window");
            p->close();
        }
    });
}

void TDriver::Unexpected(QWidget* box)
{
    QPointer<QMessageBox> p(static_cast<QMessageBox*>(box));
    QTimer::singleShot(0, box, [this, p] {
        if (!WaitUntil([&] { return !p || Shown(p); }, "a message box to come on screen") || !p)
            return;
        Shot(p, "unexpected_box");
        ADD_FAILURE() << "Unexpected message box \"" << Std(p->windowTitle()) << "\": " << Std(p->text());
        QAbstractButton* way = p->escapeButton();
        if (!way)
            way = p->defaultButton();
        if (!way && !p->buttons().isEmpty())
            way = p->buttons().front();
        if (way)
            QTest::mouseClick(way, Qt::LeftButton);
        else
            p->close();
    });
}

// ----------------------------------------------------------------- pictures

std::string TDriver::Shot(QWidget* window, const std::string& what)
{
    char number[16];
    std::snprintf(number, sizeof number, "%02d", ++m_step);
    const std::string name = m_journey + "_" + number + "_" + what + ".png";
    if (window)
        EXPECT_TRUE(testing::SaveShot(window, name)) << name;
    else {
        // The whole screen: every window where it stands, menus included.
        // A change made just now may wait for its paint: paint every window
        // before the screen is read, or the picture shows the old state.
        QCoreApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->repaint();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString::fromStdString(testing::ArtifactPath(name))))
            << name;
    }
    m_shots.push_back(testing::ArtifactPath(name));
    return m_shots.back();
}

} // namespace orv::app::journeys
