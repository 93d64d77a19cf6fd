/*
 * The format property's editor runs the format dialog; registration ties both editors to their
 * property types in the inspector.
 */
#include "reports/designer/TfrInspectorEditors.h"

#include "reports/TfrView.h"
#include "reports/designer/dialogs/TfrSmallDialogs.h"

#include "platform/component/TypeInfo.h"

namespace orv::reports::designer {

using namespace repository::designer;

void TfrFormatStringProperty::Edit()
{
    // Cancel leaves the value unchanged.
    if (auto text = RunFormatDialog(GetStrValue()))
        SetStrValue(*text);
}

void RegisterReportPropertyEditors()
{
    RegisterPropertyEditor(platform::component::types::KS_READONLY_INTEGER(),
                           ORV_EDITOR_CLASS(TfrReadOnlyIntegerProperty));
    RegisterPropertyEditor(FormatStringType(), ORV_EDITOR_CLASS(TfrFormatStringProperty));
}

} // namespace orv::reports::designer
