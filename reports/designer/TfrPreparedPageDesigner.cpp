#include "reports/designer/TfrPreparedPageDesigner.h"

#include "reports/FrEngine.h"
#include "reports/designer/TfrDesignerWindow.h"

#include <memory>

namespace orv::reports::designer {

namespace {

// No repository class holds a prepared page, so the modified flag lives
// here. A change stays noted after Save, which clears the flag: the report
// still asks whether to keep it when the window closes.
class TfrPreparedPageHost : public TfrDesignerHost
{
public:
    void SetModified(bool value) override
    {
        TfrDesignerHost::SetModified(value);
        if (value)
            Changed = true;
    }
    bool Changed = false;
};

bool EditInDesigner(TfrReport& report)
{
    TfrPreparedPageHost host;
    auto window = std::make_unique<TfrDesignerWindow>(nullptr, &report, &host, false);
    window->ShowModal();
    window.reset();
    return host.Changed;
}

} // namespace

void RegisterPreparedPageDesigner() { SetPreparedPageDesigner(EditInDesigner); }

} // namespace orv::reports::designer
