#pragma once

#include "platform/ui/Form.h"

namespace orv::platform::ui {
class TBevel;
class TImage;
class TLabel;
}

namespace orv::core {

// The splash window shown while the program starts: the product picture,
// the version and the current start-up step (sent by the wait window).
class TfmImageWait : public platform::ui::TForm
{
    ORV_CLASS(TfmImageWait, platform::ui::TForm)

public:
    explicit TfmImageWait(platform::component::TComponent* owner);

    platform::ui::TImage* Image1;
    platform::ui::TLabel* lbWait;
    platform::ui::TBevel* Bevel1;
    platform::ui::TLabel* lbVersion;

    void WndProc(platform::ui::TMessage& message) override;
};

} // namespace orv::core
