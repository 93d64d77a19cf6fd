#pragma once

// Conversions at the Qt edge. Included by platform/ui sources only: code
// above the layer never sees Qt types.

#include "platform/base/Text.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Types.h"

#include <QColor>
#include <QFont>
#include <QEvent>
#include <QKeySequence>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

namespace orv::platform::ui {

inline QString QStr(std::string_view s)
{
    return QString::fromStdString(base::ToUtf8(s));
}

inline std::string FromQStr(const QString& s)
{
    return base::FromUtf8(s.toStdString());
}

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
QFont ToQFont(const TFont& font);
void FromQFont(const QFont& qfont, TFont& font);

// Runs handle on every event of the object it watches (true swallows the
// event); it lives as long as that object.
class TEventHook : public QObject
{
public:
    TEventHook(QObject* watched, std::function<bool(QEvent*)> handle)
        : QObject(watched), m_handle(std::move(handle))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override { return m_handle(e); }

private:
    std::function<bool(QEvent*)> m_handle;
};

inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
inline TRect FromQRect(const QRect& r) { return Bounds(r.x(), r.y(), r.width(), r.height()); }

} // namespace orv::platform::ui

#include <Qt>

namespace orv::platform::ui {

// Qt key to the virtual key code stored designs and handlers use; 0 when
// the key has none. The modifiers tell the numeric keypad's keys apart.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
int QtKeyFromVirtual(int vk);
unsigned ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
// A shortcut (virtual key with the shift flags) as Qt's key sequence.
QKeySequence KeySequenceOf(int shortCut);

} // namespace orv::platform::ui
