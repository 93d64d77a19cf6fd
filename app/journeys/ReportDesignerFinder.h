#pragma once

// The report designer window behind a top-level widget the driver found.

#include "platform/component/Object.h"
#include "platform/ui/Screen.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerWindow.h"

class QWidget;

namespace orv::app::journeys {

inline reports::designer::TfrDesignerWindow* ReportDesigner(QWidget* window)
{
    for (platform::ui::TCustomForm* form : platform::ui::Screen().FormList())
        if (auto* designer = platform::component::ObjectAs<reports::designer::TfrDesignerWindow>(form);
            designer && designer->Widget() == window)
            return designer;
    return nullptr;
}

// The first text object on the page a designer shows.
inline reports::TfrMemoView* TextObject(reports::designer::TfrDesignerWindow* designer)
{
    for (reports::TfrView* v : designer->Designer().Page->Objects)
        if (auto* m = platform::component::ObjectAs<reports::TfrMemoView>(v))
            return m;
    return nullptr;
}

} // namespace orv::app::journeys
