// The driver's waits, the windows that block a step, and the pictures.
#include "app/journeys/JourneyDriver.h"

#include "app/journeys/JourneyWidgets.h"
#include "platform/base/NumberText.h"
#include "testsupport/WidgetShot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include <cstdio>

namespace orv::app::journeys {

using namespace widgets;

namespace {

// The tick only wakes the loop so that a wait asks again when nothing else
// happens; a wait ends on its state, or on its bound.
constexpr int TickMilliseconds = 10;
// How often the watchdog looks, and how long past its bound a wait may go
// unasked before its step counts as held by a window's own loop.
constexpr int WatchMilliseconds = 200;
constexpr std::chrono::milliseconds HeldAfter{2000};

std::string Seconds(std::chrono::milliseconds bound)
{
    return orv::platform::base::NumberTextFixed(static_cast<double>(bound.count()) / 1000.0, 1);
}

} // namespace

struct TDriver::TWait
{
    QDeadlineTimer Deadline;
    std::string What;
    bool GivenUp = false;
    int Closings = 0;
};

// Sees every window that is shown, so that answers and unexpected boxes
// are met as the program opens them, and whom the press of a click reaches.
class TDriver::TWatcher : public QObject
{
public:
    explicit TWatcher(TDriver& driver) : m_driver(driver) { qApp->installEventFilter(this); }
    ~TWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->isWindowType() &&
            (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease))
            ++m_driver.m_delivered;
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // What the program asks of the window manager: a window shown,
        // or moved or sized by the program (the window system's own moves
        // come as spontaneous events).
        if (w->isWindow() && (event->type() == QEvent::Show || ((event->type() == QEvent::Move ||
                                                                 event->type() == QEvent::Resize) &&
                                                                !event->spontaneous())))
            ++m_driver.m_placements;
        if (event->type() == QEvent::Show && w->isWindow())
            m_driver.WindowShown(w);
        const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        if (TClick* click = m_driver.m_click; press && click) {
            if (Inside(w, click->Target))
                click->Landed = true;
            else if (!click->MissedOn)
                click->MissedOn = w;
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
    QObject::connect(&m_watchdog, &QTimer::timeout, [this] { Watch(); });
    m_watchdog.start(WatchMilliseconds);
}

TDriver::~TDriver()
{
    m_watchdog.stop();
    m_watcher.reset();
    for (const TAnswer& answer : m_answers)
        ADD_FAILURE() << "The window \"" << Std(answer.Title) << "\" that a step waited for never showed";
}

std::string TDriver::DesktopProblem() const
{
    if (!m_input.Ready())
        return "no input can be made: " + m_input.Problem();
    if (!m_input.WindowManagerRunning())
        return "no window manager runs on the display";
    return {};
}

// ------------------------------------------------------------------ waiting

std::string TDriver::StepName() const
{
    std::string name = "Step \"" + (m_doing.empty() ? std::string("start") : m_doing) + "\"";
    if (!m_shots.empty())
        name += " (after the picture " + std::filesystem::path(m_shots.back()).filename().string() + ")";
    return name;
}

bool TDriver::WaitUntil(const std::function<bool()>& done, const std::string& what)
{
    if (done())
        return true;
    TWait wait{QDeadlineTimer(m_bound), what};
    m_waits.push_back(&wait);
    QTimer tick;
    tick.start(TickMilliseconds);
    bool met = false;
    while (!wait.GivenUp && !wait.Deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if ((met = done()))
            break;
    }
    m_waits.pop_back();
    if (!met && !wait.GivenUp)
        Expired(wait, "");
    return met;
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

bool TDriver::WaitForWindowManager(const std::string& what)
{
    // The window manager carries out what the program asks of it (a window
    // placed, moved, raised) in its own time: until it has, the screen shows
    // the window where the program no longer has it, and a click made there
    // would lose the window that moves away from under it. Asked once the
    // server has had the program's requests, it answers after carrying them
    // out; the program may ask more meanwhile (a window fitted to the frame
    // it was given), which is waited for too.
    long placements = -1;
    return WaitUntil(
        [&] {
            if (!m_input.WindowManagerAnswered())
                return false;
            if (placements == m_placements)
                return true;
            placements = m_placements;
            TXInput::SyncProgram();
            m_input.AskWindowManager();
            return false;
        },
        "the window manager to carry out what the program asked of it before " + what);
}

bool TDriver::ToWindowManager(QWidget* window, const std::string& what, const std::function<void(TXInput&)>& make)
{
    QPointer<QWidget> held(window);
    if (!WaitForWindowManager(what))
        return false;
    // The program's geometry, from which make works out its points, is not
    // compared with the server's: a window whose native window the program
    // made anew (its stay-on-top changed) may keep a corner that differs.
    if (window && !held)
        return false;
    make(m_input);
    m_input.Flush();
    return true;
}

bool TDriver::WaitUntilClosed(QWidget* window, const std::string& what)
{
    // The click that closed a window may have freed it as well: its pointer
    // is followed only while a window shown under it is still alive.
    const auto alive = [&] {
        return std::any_of(m_shown.begin(), m_shown.end(),
                           [window](const QPointer<QWidget>& w) { return w && w.data() == window; });
    };
    return WaitUntil([&] { return !alive() || !window->isVisible(); }, what + " to close");
}

void TDriver::Expired(TWait& wait, const std::string& why)
{
    wait.GivenUp = true;
    ADD_FAILURE() << StepName() << ": waited " << Seconds(m_bound) << " s in vain for " << wait.What << why;
    Shot(nullptr, "timed_out");
}

void TDriver::Watch()
{
    if (m_waits.empty())
        return;
    // Only the innermost wait: an outer one is held by the inner one on
    // purpose. Its own loop asks it every tick; past its bound by far,
    // a window's loop holds it.
    TWait& top = *m_waits.back();
    if (QDeadlineTimer::current() < top.Deadline + HeldAfter.count())
        return;
    QWidget* holder = Holder();
    if (!top.GivenUp)
        Expired(top, holder ? ": the window \"" + Std(holder->windowTitle()) + "\" holds it, and nothing answers it"
                            : std::string(": a loop of the program holds it"));
    if (holder && top.Closings++ < 2)
        Dismiss(holder);
    else if (holder)
        holder->hide();
}

QWidget* TDriver::Holder() const
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
    return nullptr;
}

void TDriver::Dismiss(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

// ------------------------------------------------------ windows that block

void TDriver::WhenShown(const QString& title, std::function<void(QWidget&)> answer)
{
    m_answers.push_back({title, std::move(answer)});
}

void TDriver::WindowShown(QWidget* window)
{
    if (!qobject_cast<QMenu*>(window) && !window->windowFlags().testFlag(Qt::ToolTip)) {
        std::erase_if(m_shown, [window](const QPointer<QWidget>& w) { return !w || w == window; });
        m_shown.emplace_back(window);
        ++m_windowsShown;
    }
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
        if (!p)
            return;
        const std::string title = Std(p->windowTitle());
        // The step under the window goes on with its own name afterwards.
        struct TRestore
        {
            std::string& Name;
            std::string Was;
            ~TRestore() { Name = Was; }
        } restore{m_doing, m_doing};
        Doing("answer \"" + title + "\"");
        // Input for the window goes to it once it has the focus.
        if (!WaitUntil([&] { return !p || (Shown(p) && p->isActiveWindow()); },
                       "\"" + title + "\" to come on screen with the focus")) {
            if (p)
                Dismiss(p);
            return;
        }
        if (!p)
            return;
        const bool failedBefore = ::testing::Test::HasFailure();
        act(*p);
        // The step waiting under the window gets its bound from now on: the
        // answer's own steps had theirs.
        if (!m_waits.empty())
            m_waits.back()->Deadline = QDeadlineTimer(m_bound);
        if (!p || !p->isVisible())
            return;
        // A step that failed inside the window would leave it waiting for a
        // person: close it so that the journey ends with its failure.
        if (!failedBefore && ::testing::Test::HasFailure()) {
            Shot(p, "failed_in_window");
            Dismiss(p);
            return;
        }
        // Left open (a click that did not close it, or a window that stays
        // for a later step): it must close within that bound.
        const std::string closing = "\"" + title + "\" to close after its answer";
        if (!m_waits.empty()) {
            m_waits.back()->What = closing;
            return;
        }
        auto* watch = new QTimer(p);
        QObject::connect(watch, &QTimer::timeout, [this, p, watch, closing, deadline = QDeadlineTimer(m_bound)] {
            if (p->isVisible() && !deadline.hasExpired())
                return;
            watch->deleteLater();
            if (!p->isVisible())
                return;
            TWait wait{deadline, closing};
            Expired(wait, "");
            Dismiss(p);
        });
        watch->start(WatchMilliseconds);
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
        if (!way || !Click(way))
            Dismiss(p);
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
        // The whole screen: every window where it stands, with its frame,
        // menus included. A change made just now may wait for its paint:
        // paint every window before the screen is read, or the picture
        // shows the old state.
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
