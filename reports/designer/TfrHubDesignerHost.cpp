#include "reports/designer/TfrHubDesignerHost.h"

#include "repository/designer/DesignerGate.h"
#include "repository/designer/SysDesigner.h"

namespace orv::reports::designer {

using namespace repository::designer;

std::string TfrHubDesignerHost::UniqueComponentName(TfrReport*, const std::string& baseName)
{
    return TCustomSysDesigner::UniqueName(m_designer, baseName);
}

bool TfrHubDesignerHost::GetModified() const
{
    TClassContainer* c = m_designer->GetOwnerObject();
    return c ? c->Modified : TfrDesignerHost::GetModified();
}

void TfrHubDesignerHost::SetModified(bool value)
{
    if (TClassContainer* c = m_designer->GetOwnerObject())
        c->SetModified(value);
    else
        TfrDesignerHost::SetModified(value);
}

TfrAnswer TfrHubDesignerHost::Ask(const std::string& text) { return Question ? Question(text) : anCancel; }

void TfrHubDesignerHost::Save()
{
    if (TCustomSysDesigner* hub = SysDesigner())
        hub->SaveDesigner(m_designer);
}

} // namespace orv::reports::designer
