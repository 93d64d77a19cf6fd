#pragma once

// The report designer's side of the system's property inspector: a host
// that hands the window's selection to the inspector through a designer
// interface, and the hooks that bring inspector edits back to the window.

#include "reports/designer/TfrDesignerForm.h"

namespace orv::repository::designer {
class IKestrinClassInterface;
}

namespace orv::reports::designer {

class TfrDesignerWindow;

class TfrInspectingHost : public TfrDesignerHost
{
public:
    explicit TfrInspectingHost(repository::designer::IKestrinClassInterface* designer) : m_designer(designer) {}

    repository::designer::IKestrinClassInterface* DesignInterface() const { return m_designer; }

    void CreateInspector() override;
    void InspectSelection(TfrReport* report, const std::vector<TfrView*>& selection) override;
    void ReleaseInspector() override;
    bool CommitInspectorEdit() override;
    bool InspectorVisible() const override;
    void ShowInspector(bool show) override;

protected:
    repository::designer::IKestrinClassInterface* m_designer;
};

// The program's report designer window when it shows the views of that
// designer interface; nullptr otherwise.
TfrDesignerWindow* DesignerWindowOf(repository::designer::IKestrinClassInterface* designer);

// An edit in the inspector of a report designer's views is recorded for
// undo before it is written; afterwards the design is marked modified and
// shown again (the selection is not handed back to the inspector that
// reports it). Chained after the handlers set before.
void RegisterReportInspectorHooks();

} // namespace orv::reports::designer
