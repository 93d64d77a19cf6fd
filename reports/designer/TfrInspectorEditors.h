#pragma once

// The property inspector's editors of the report's own property types:
// the page's paper numbers shown read-only, a view's display format edited
// in the format dialog.

#include "repository/designer/inspector/PropertyEditors.h"

namespace orv::reports::designer {

class TfrReadOnlyIntegerProperty : public repository::designer::TKsIntegerProperty
{
public:
    using TKsIntegerProperty::TKsIntegerProperty;
    repository::designer::TPropertyAttributes GetAttributes() override { return repository::designer::paReadOnly; }
};

class TfrFormatStringProperty : public repository::designer::TKsStringProperty
{
public:
    using TKsStringProperty::TKsStringProperty;
    repository::designer::TPropertyAttributes GetAttributes() override
    {
        using namespace repository::designer;
        return paDialog | paMultiSelect | paRevertable;
    }
    // The format dialog on the first value; OK writes every selected view.
    void Edit() override;
};

// Registers both with the inspector; part of the designer's start-up.
void RegisterReportPropertyEditors();

} // namespace orv::reports::designer
