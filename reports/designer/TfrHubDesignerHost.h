#pragma once

// The report designer over the designer hub: names come from the class's
// designer, the modified flag lives in the class container, and saving goes
// through the hub so the repository stores the class.

#include "reports/designer/TfrDesignerForm.h"

#include <functional>

namespace orv::repository::designer {
class IKestrinClassInterface;
}

namespace orv::reports::designer {

class TfrHubDesignerHost : public TfrDesignerHost
{
public:
    explicit TfrHubDesignerHost(repository::designer::IKestrinClassInterface* designer) : m_designer(designer) {}

    std::string UniqueComponentName(TfrReport* report, TComponent* component) override;
    std::string ClassCaption() const override;
    bool GetModified() const override;
    void SetModified(bool value) override;
    TfrAnswer Ask(const std::string& text) override;
    void Save() override;
    // The class's stored design read back into the report.
    bool ReadStoredDesign(TfrReport* report) override;
    // The system's SQL editor, completing names from the database.
    bool EditSQL(TfrView* band, std::string& sql) override;
    bool Confirm(const std::string& text, const std::string& caption) override;
    void Tell(const std::string& text) override;
    // The system's property inspector, bound to the class's designer.
    void InspectSelection(TfrReport* report, const std::vector<TfrView*>& selection) override;
    void ReleaseInspector() override;
    bool CommitInspectorEdit() override;
    bool InspectorVisible() const override;
    void ShowInspector(bool show) override;

    // The question box; tests answer it.
    std::function<TfrAnswer(const std::string&)> Question;

private:
    repository::designer::IKestrinClassInterface* m_designer;
};

} // namespace orv::reports::designer
