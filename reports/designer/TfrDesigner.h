#pragma once

// The designer component the main window owns: one in the program. Its
// settings reach every designer window.

#include "platform/component/Component.h"
#include "platform/component/Event.h"

namespace orv::reports::designer {

class TfrDesigner : public platform::component::TComponent
{
    ORV_CLASS(TfrDesigner, platform::component::TComponent)

public:
    // A second one raises "You already have one TfrDesigner component".
    explicit TfrDesigner(platform::component::TComponent* owner);
    ~TfrDesigner() override;

    bool HideDisabledButtons = true;
    // Fired with the window each time it has been shown.
    platform::component::TNotifyEvent OnShow;
};

// The instance; null when there is none.
TfrDesigner* DesignerComponent();

} // namespace orv::reports::designer
