// Keys taken out of Qt's queue: the queue is run once with an application
// filter that keeps every keyboard event from its window.
#include "platform/ui/PendingKeys.h"

#include "platform/ui/Control.h"
#include "platform/ui/QtBridge.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScopedValueRollback>

#include <cstring>
#include <memory>
#include <utility>

namespace orv::platform::ui {

namespace {

// On Linux a key's native scan code is its XKB keycode (the kernel's code
// plus 8): the key's place, whatever character the layout gives it.
int LetterAtScanCode(quint32 code)
{
    static const struct
    {
        quint32 first;
        const char* letters;
    } rows[] = {{24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};
    for (const auto& r : rows)
        if (code >= r.first && code < r.first + std::strlen(r.letters))
            return r.letters[code - r.first];
    return 0;
}

bool IsKeyboardInput(QEvent::Type t)
{
    // A shortcut is looked for before its key is sent; text from an input
    // method is typing too.
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride ||
           t == QEvent::InputMethod;
}

bool IsPointerInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: case QEvent::Wheel:
    case QEvent::NonClientAreaMouseButtonPress: case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick: case QEvent::NonClientAreaMouseMove:
    case QEvent::TouchBegin: case QEvent::TouchUpdate: case QEvent::TouchEnd: case QEvent::TouchCancel:
    case QEvent::TabletPress: case QEvent::TabletMove: case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

class TKeyTaker : public QObject
{
public:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        if (nested)
            return false;
        const QEvent::Type t = e->type();
        if (IsKeyboardInput(t)) {
            // An accepted override keeps the shortcut map from acting on
            // the key that follows.
            e->accept();
            if (t == QEvent::KeyPress || t == QEvent::KeyRelease)
                keys.push_back(MessageOf(*static_cast<QKeyEvent*>(e)));
            return true;
        }
        if (IsPointerInput(t)) {
            held.emplace_back(receiver, std::unique_ptr<QEvent>(e->clone()));
            return true;
        }
        return false;
    }

    static TKeyMessage MessageOf(const QKeyEvent& e)
    {
        TKeyMessage m;
        m.Key = VirtualKeyFromQt(e.key(), e.modifiers());
        if (!(m.Key >= 'A' && m.Key <= 'Z'))
            if (int letter = LetterAtScanCode(e.nativeScanCode()))
                m.Key = letter;
        m.Shift = ShiftFromQt(e.modifiers());
        m.Down = e.type() == QEvent::KeyPress;
        m.Repeat = e.isAutoRepeat();
        return m;
    }

    std::vector<TKeyMessage> keys;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;
    // A handler run from the queue waits in a loop of its own (a modal
    // window): what the person does there is delivered.
    bool nested = false;
};

bool taking = false;

} // namespace

std::vector<TKeyMessage> TakeKeyMessages()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (taking || !app)
        return {};
    QScopedValueRollback<bool> guard(taking, true);
    TKeyTaker taker;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &taker,
                         [&taker] { taker.nested = true; });
    app->installEventFilter(&taker);
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
    app->removeEventFilter(&taker);
    for (auto& [receiver, event] : taker.held)
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
    return std::move(taker.keys);
}

} // namespace orv::platform::ui
