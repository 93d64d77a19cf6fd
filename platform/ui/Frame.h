#pragma once

#include "platform/ui/WinControl.h"

namespace orv::platform::ui {

// A reusable panel of controls with components of its own, placed on forms
// or other containers like a control.
class TFrame : public TWinControl
{
    ORV_CLASS(TFrame, TWinControl)

public:
    explicit TFrame(component::TComponent* owner);
    component::TComponent* GetChildOwner() override { return this; }
};

} // namespace orv::platform::ui
