// What a person typed into a form since it showed: an end request closes a
// modal window that holds none as by its Cancel, and keeps one that does.
#include "platform/ui/FormTyping.h"

#include "platform/ui/Form.h"
#include "platform/ui/Screen.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace orv::platform::ui {

namespace {

TCustomForm* FormOf(QWidget* w)
{
    // A list's open drop-down is a window of its own: its form is the one
    // of the box it belongs to, further up.
    for (; w; w = w->parentWidget())
        if (w->isWindow())
            for (TCustomForm* f : Screen().FormList())
                if (f->Widget() == w)
                    return f;
    return nullptr;
}

bool Editable(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(w))
        return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    if (qobject_cast<QComboBox*>(w))
        return true;
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->isCheckable();
    if (auto* view = qobject_cast<QAbstractItemView*>(w))
        return view->editTriggers() & QAbstractItemView::AnyKeyPressed;
    return false;
}

// A key that changes what an editable box holds: a character, a deletion,
// a paste or a cut, an undo; in a list or a number box also the keys that
// step its value.
bool EditingKey(QWidget* w, QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
        e->matches(QKeySequence::Redo))
        return true;
    // A command key (Ctrl+C, Alt with a menu's letter) types nothing.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0).isPrint())
        return true;
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace)
        return true;
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
        switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: return true;
        default: break;
        }
    return false;
}

// A click that changes a value: a tick, a step of a number box, or a choice
// in the open list of a box (a window of its own above the box).
bool EditingClick(QWidget* w)
{
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->isCheckable();
    if (qobject_cast<QAbstractSpinBox*>(w))
        return true;
    bool inPopup = false;
    for (QWidget* at = w; at; at = at->parentWidget()) {
        if (inPopup && (qobject_cast<QComboBox*>(at) || qobject_cast<QAbstractSpinBox*>(at)))
            return true;
        if (at->isWindow()) {
            if (!(at->windowType() == Qt::Popup))
                return false;
            inPopup = true;
        }
    }
    return false;
}

class TTypingWatch : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if ((e->type() != QEvent::KeyPress && e->type() != QEvent::MouseButtonRelease) || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isEnabled())
            return false;
        const bool typing = e->type() == QEvent::KeyPress
                                ? Editable(w) && EditingKey(w, static_cast<QKeyEvent*>(e))
                                : EditingClick(w);
        if (typing)
            if (TCustomForm* form = FormOf(w))
                form->NoteTyping();
        return false;
    }
};

} // namespace

void WatchTypingInForms()
{
    static TTypingWatch* watch = [] {
        auto* f = new TTypingWatch();
        f->setParent(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    (void)watch;
}

} // namespace orv::platform::ui
