#pragma once

// Small questions the driver asks of widgets, shared by its files.

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include <string>

namespace orv::app::journeys::widgets {

// A caption as it reads, without the '&' that marks its shortcut key and
// without a menu item's short-cut column (after a tab).
inline QString WithoutAmpersands(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size() && text[i] != '\t'; ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Visible, and its window on screen (exposed).
inline bool Shown(const QWidget* w)
{
    return w && w->isVisible() && w->window()->windowHandle() && w->window()->windowHandle()->isExposed();
}

inline bool IsInputField(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

inline QRect RectIn(const QWidget* w, const QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

inline std::string Std(const QString& s)
{
    return s.toStdString();
}

// Whether w is target or one of its children.
inline bool Inside(const QWidget* w, const QWidget* target)
{
    return w && target && (w == target || target->isAncestorOf(w));
}

// The frame a frame designer window shows: the largest control in its
// scroll box.
inline QWidget* DesignedFrame(QWidget* palette)
{
    auto* area = palette->findChild<QScrollArea*>();
    QWidget* best = nullptr;
    if (area && area->widget())
        for (QWidget* w : area->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && (!best || w->width() * w->height() > best->width() * best->height()))
                best = w;
    return best;
}

} // namespace orv::app::journeys::widgets
