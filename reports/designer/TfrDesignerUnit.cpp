#include "reports/designer/TfrDesignerUnit.h"

#include "reports/designer/TfrDesignerSettings.h"
#include "reports/designer/TfrDesignerWindow.h"
#include "reports/designer/TfrPreparedPageDesigner.h"

namespace orv::reports::designer {

void InitDesignerUnit(const std::string& programFile)
{
    // The title at this moment is still the one made from the file name.
    SetDesignerRegistryRoot("Software\\OrvendaReport\\" + DefaultApplicationTitle(programFile) + "\\");
    // The preview's page editing opens this unit's window.
    RegisterPreparedPageDesigner();
}

void InitReportDesigner() {}

TfrDesignerWindow*& ReportDesignerWindow()
{
    static TfrDesignerWindow* window = nullptr;
    return window;
}

void DoneReportDesigner()
{
    TfrDesignerWindow*& w = ReportDesignerWindow();
    delete w;
    w = nullptr;
}

} // namespace orv::reports::designer
