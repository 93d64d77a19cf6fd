#pragma once

// The report designer over the designer hub: names come from the class's
// designer, the modified flag lives in the class container, and saving goes
// through the hub so the repository stores the class.

#include "reports/designer/TfrInspectingHost.h"

#include <functional>

namespace orv::reports::designer {

class TfrHubDesignerHost : public TfrInspectingHost
{
public:
    explicit TfrHubDesignerHost(repository::designer::IKestrinClassInterface* designer) : TfrInspectingHost(designer) {}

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
    // The question box; tests answer it.
    std::function<TfrAnswer(const std::string&)> Question;
};

} // namespace orv::reports::designer
