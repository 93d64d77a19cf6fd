/*
 * Stores and restores a designer window's placement as one registry string per name: the form's
 * own placement, then any extra fields, each after a backslash. Reading applies the string to the
 * form and splits it back into fields for PlacementField to parse; both do nothing without an open
 * dm and FormsControl.
 */
#include "repository/designer/inspector/DesignerPlacement.h"

#include "core/TFormsControl.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"

namespace orv::repository::designer {

std::vector<std::string> ReadDesignerPlacement(platform::ui::TCustomForm* form, const std::string& name)
{
    if (!core::dm || !core::FormsControl())
        return {};
    const std::string placement = core::dm->DesignerRegistry().ReadString(name);
    if (placement.empty())
        return {};
    core::FormsControl()->ApplyFormPlacement(form, placement);
    // Starts with one field, so a string without backslashes gives a single field; "a\b\" gives
    // "a", "b" and an empty third.
    std::vector<std::string> fields(1);
    for (char c : placement) {
        if (c == '\\')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

void WriteDesignerPlacement(platform::ui::TCustomForm* form, const std::string& name,
                            const std::vector<std::string>& extra)
{
    if (!core::dm || !core::FormsControl())
        return;
    std::string value = core::FormsControl()->GetFormPlacement(form);
    for (const std::string& e : extra)
        value += "\\" + e;
    core::dm->DesignerRegistry().WriteString(name, value);
}

int PlacementField(const std::vector<std::string>& fields, size_t index, int fallback)
{
    return index < fields.size() ? core::TFormsControl::PlacementItem(fields[index], 0, fallback) : fallback;
}

} // namespace orv::repository::designer
