#pragma once

// Where a disabled window's keys were; included by platform/ui sources only.

#include "platform/ui/Form.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace orv::platform::ui {

// The focused widget and its parents: a cell editor closed meanwhile (a
// picker took its place) hands the keys to its grid.
struct TCustomForm::TFocusMemo
{
    std::vector<QPointer<QWidget>> chain;
};

} // namespace orv::platform::ui
