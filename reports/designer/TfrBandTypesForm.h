#pragma once

// The "New band" dialog: one choice per band kind, the kinds a page may not
// take greyed.

#include "platform/ui/Form.h"

#include <optional>
#include <vector>

namespace orv::platform::ui {
class TButton;
class TRadioButton;
} // namespace orv::platform::ui

namespace orv::reports::designer {

class TfrBandTypesForm : public platform::ui::TForm
{
    ORV_CLASS(TfrBandTypesForm, platform::ui::TForm)

public:
    TfrBandTypesForm(platform::component::TComponent* owner, const std::vector<bool>& enabled);
    std::vector<platform::ui::TRadioButton*> Kinds;
    platform::ui::TButton* bOk = nullptr;
    platform::ui::TButton* bCancel = nullptr;
    // The checked kind; none when every kind is refused.
    std::optional<int> Chosen() const;
};

// Runs the dialog; no kind on Cancel.
std::optional<int> ChooseBandKind(const std::vector<bool>& enabled);

} // namespace orv::reports::designer
