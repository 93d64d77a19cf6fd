/*
 * Implements the process-wide screen object: one static TScreen holding the forms list with the
 * active form first, the application-wide busy cursor and the program's cursor pictures. Forms
 * join and leave through AddForm and RemoveForm. SetActiveForm moves a listed form to the front
 * and runs the old form's deactivate hook and the new form's activate hook.
 */
#include "platform/ui/Screen.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QPixmap>
#include <QScreen>
#include <algorithm>

namespace orv::platform::ui {

TScreen& Screen()
{
    static TScreen s;
    return s;
}

void TScreen::SetCursor(TCursor cursor)
{
    m_cursor = cursor;
    // Only the two busy cursors touch Qt's override stack, and m_overridden keeps at most one
    // override pushed: setting crHourGlass and then crSQLWait pushes once, and going back to
    // crDefault pops once.
    bool busy = cursor == crHourGlass || cursor == crSQLWait;
    if (busy && !m_overridden) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_overridden = true;
    } else if (!busy && m_overridden) {
        QApplication::restoreOverrideCursor();
        m_overridden = false;
    }
}

void TScreen::SetCursorImage(TCursor cursor, const TBitmap& image, int hotX, int hotY)
{
    const QImage* pixels = image.Pixels();
    if (!pixels)
        return;
    // A later picture for the same number replaces the earlier one.
    m_cursorImages[cursor] = std::make_shared<const QCursor>(QPixmap::fromImage(*pixels), hotX, hotY);
}

const QCursor* TScreen::CursorImage(TCursor cursor) const
{
    auto it = m_cursorImages.find(cursor);
    return it == m_cursorImages.end() ? nullptr : it->second.get();
}

int TScreen::Width() const
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

int TScreen::Height() const
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

std::vector<std::string> TScreen::Fonts() const
{
    std::vector<std::string> fonts;
    for (const QString& family : QFontDatabase::families())
        fonts.push_back(family.toStdString());
    return fonts;
}

void TScreen::AddForm(TCustomForm* form)
{
    m_forms.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form)
{
    m_forms.erase(std::remove(m_forms.begin(), m_forms.end(), form), m_forms.end());
    // Cleared so ActiveForm stops returning the removed form; no Deactivate is run for it.
    if (m_activeForm == form)
        m_activeForm = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* form)
{
    if (form == m_activeForm)
        return;
    TCustomForm* old = m_activeForm;
    m_activeForm = form;
    if (form) {
        // A form that is not in the list still becomes active, but it is not added to the list.
        auto it = std::find(m_forms.begin(), m_forms.end(), form);
        if (it != m_forms.end()) {
            m_forms.erase(it);
            m_forms.insert(m_forms.begin(), form);
        }
    }
    if (old)
        old->Deactivate();
    // Checked again because old->Deactivate may call SetActiveForm and change the active form; in
    // that case form is not activated here.
    if (form && m_activeForm == form)
        form->Activate();
}

} // namespace orv::platform::ui
