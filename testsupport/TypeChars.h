#pragma once

// Types text key by key as a keyboard layout gives it, Cyrillic too (Qt's
// test helpers type only what a Latin key gives).

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace orv::testing {

inline void TypeChars(QWidget* target, const QString& text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

} // namespace orv::testing
