#pragma once
// The designer windows' placements, kept per user under the "Designer" key:
// the base form's placement fields, then fields of the window's own.

#include <string>
#include <vector>

namespace orv::platform::ui {
class TCustomForm;
}

namespace orv::repository::designer {

// Applies the stored placement; returns its fields (empty when none is
// stored or no session is open).
std::vector<std::string> ReadDesignerPlacement(platform::ui::TCustomForm* form, const std::string& name);
// The form's placement followed by the extra fields.
void WriteDesignerPlacement(platform::ui::TCustomForm* form, const std::string& name,
                            const std::vector<std::string>& extra = {});
// The integer field at index; fallback when absent or empty.
int PlacementField(const std::vector<std::string>& fields, size_t index, int fallback);

} // namespace orv::repository::designer
