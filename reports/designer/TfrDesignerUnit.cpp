#include "reports/designer/TfrDesignerUnit.h"

#include "reports/designer/TfrDesignerSettings.h"
#include "reports/designer/TfrDesignerWindow.h"

#include "platform/component/ComponentPtr.h"

namespace orv::reports::designer {

void InitDesignerUnit(const std::string& programFile)
{
    // The title at this moment is still the one made from the file name.
    SetDesignerRegistryRoot("Software\\OrvendaReport\\" + DefaultApplicationTitle(programFile) + "\\");
}

void InitReportDesigner() {}

TfrDesignerWindow*& ReportDesignerWindow()
{
    static TfrDesignerWindow* window = nullptr;
    return window;
}

bool ReleaseDesignerWindowFor(TfrReport* report)
{
    TfrDesignerWindow* open = ReportDesignerWindow();
    if (!open || open->Designer().Report == report)
        return true;
    platform::component::TComponentPtr<TfrDesignerWindow> window(open);
    // The person sees the design asked about; a window closed without
    // unsaved changes simply goes.
    if (open->Visible() || open->Designer().GetModified()) {
        // Shown again, a hidden window would start its design afresh.
        if (!open->Visible())
            open->Show();
        open->BringToFront();
        if (!window || !window->SaveOrDropUnsavedWork())
            return false;
    }
    delete window.Get();
    return true;
}

void DoneReportDesigner()
{
    TfrDesignerWindow*& w = ReportDesignerWindow();
    delete w;
    w = nullptr;
}

} // namespace orv::reports::designer
