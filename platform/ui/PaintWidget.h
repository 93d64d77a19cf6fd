#pragma once

// A widget that draws through a callback: panels, bevels, paint boxes and
// images share it. Platform side only.

#include <QPainter>
#include <QWidget>
#include <functional>

namespace orv::platform::ui {

class TPaintWidget : public QWidget
{
public:
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!paint)
            return;
        QPainter p(this);
        paint(p);
    }
};

} // namespace orv::platform::ui
