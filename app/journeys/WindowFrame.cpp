#include "app/journeys/WindowFrame.h"

#include "app/journeys/JourneyDriver.h"
#include "app/journeys/XInput.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace orv::app::journeys {

namespace {

// The journeys' theme: the frame's border, and the space around the title
// bar's text and between its buttons.
constexpr int Border = 1;
constexpr int PaddingX = 4;
constexpr int PaddingY = 3;

} // namespace

QPoint FrameButtonAt(const QWidget* window, TFrameButton button)
{
    const QRect frame = window->frameGeometry();
    const int title = window->geometry().top() - frame.top() - Border;
    const int size = title - 2 * PaddingY - 2;
    const int step = size + 2 + PaddingX + 1;
    const int fromRight = button == TFrameButton::Close ? 0 : button == TFrameButton::Maximize ? 1 : 2;
    const int x = frame.right() - Border - (PaddingX + 1) - (size + 2) / 2 - fromRight * step;
    return {x, frame.top() + Border + title / 2};
}

bool ClickFrameButton(TDriver& driver, QWidget* window, TFrameButton button)
{
    if (!window || !driver.Activate(window))
        return false;
    TXInput input;
    if (!input.Ready()) {
        ADD_FAILURE() << input.Problem();
        return false;
    }
    input.MoveTo(FrameButtonAt(window, button));
    input.Button(1, true);
    input.Button(1, false);
    input.Flush();
    return true;
}

} // namespace orv::app::journeys
