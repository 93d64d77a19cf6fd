#include "platform/ui/DateTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace orv::platform::ui {

TDateTyping::TDateTyping(QDateTimeEdit* edit, TTake take)
    : QObject(edit), m_edit(edit), m_line(edit->findChild<QLineEdit*>()), m_take(std::move(take))
{
    m_edit->installEventFilter(this);
    if (m_line)
        m_line->installEventFilter(this);
}

bool TDateTyping::WholeSelected() const
{
    if (!m_line)
        return false;
    // The empty date shows a blank special text.
    if (m_edit->dateTime() == m_edit->minimumDateTime())
        return true;
    return m_line->hasSelectedText() && m_line->selectedText() == m_line->text();
}

void TDateTyping::Show()
{
    if (!m_line)
        return;
    // Shown as typed: the box's own check of each key is not asked.
    const QSignalBlocker blocker(m_line);
    m_line->setText(m_typed);
    m_line->setCursorPosition(static_cast<int>(m_typed.size()));
}

void TDateTyping::Restore()
{
    m_typing = false;
    m_typed.clear();
    if (!m_line)
        return;
    const QSignalBlocker blocker(m_line);
    if (m_validator) {
        m_line->setValidator(m_validator);
        m_validator = nullptr;
    }
    const QDateTime shown = m_edit->dateTime();
    m_line->setText(shown == m_edit->minimumDateTime() && !m_edit->specialValueText().isEmpty()
                        ? m_edit->specialValueText()
                        : shown.toString(m_edit->displayFormat()));
}

void TDateTyping::Finish()
{
    if (!m_typing)
        return;
    const QString typed = m_typed;
    Restore();
    m_take(typed.trimmed());
}

bool TDateTyping::Key(QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString text = key->text();
    const bool printable = mods == 0 && !text.isEmpty() && text.at(0).isPrint();
    if (!m_typing) {
        if (!printable || !WholeSelected())
            return false;
        m_typing = true;
        m_typed = text;
        m_validator = m_line->validator();
        m_line->setValidator(nullptr);
        Show();
        return true;
    }
    if (printable) {
        // The typing selected whole (a refused date typed over) starts anew.
        if (m_line && m_line->hasSelectedText() && m_line->selectedText() == m_line->text())
            m_typed = text;
        else
            m_typed += text;
        Show();
        return true;
    }
    if (key->matches(QKeySequence::SelectAll))
        return false;
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (key->key() == Qt::Key_Delete)
            m_typed.clear();
        else
            m_typed.chop(1);
        Show();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    case Qt::Key_Escape:
        Restore();
        return true;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return false;
    default:
        // Tab, Enter, an arrow up or down: the typed date first.
        Finish();
        return false;
    }
}

bool TDateTyping::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return Key(static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride: {
        // Keys typed into the date are not the window's shortcuts; Tab,
        // Enter and Esc still are.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool editing = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                             (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0;
        if (m_typing && (editing || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::FocusOut: {
        // Another window in front (an error box about this very date, the
        // calendar) is not leaving the box: the typing stays, and it is the
        // box's value meanwhile. The box's own handling would show its date
        // again over it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return m_typing;
        Finish();
        return false;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace orv::platform::ui
