#include "reports/designer/TfrHubDesignerHost.h"

#include "reports/TfrReport.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/SysDesigner.h"
#include "repository/sqledit/SQLEditCatalog.h"

#include "core/Tdm.h"
#include "platform/ui/Dialogs.h"

namespace orv::reports::designer {

using namespace repository::designer;

std::string TfrHubDesignerHost::UniqueComponentName(TfrReport*, TComponent* component)
{
    return TCustomSysDesigner::UniqueComponentName(m_designer, component);
}

std::string TfrHubDesignerHost::ClassCaption() const
{
    TClassContainer* c = m_designer->GetOwnerObject();
    return c ? c->Caption() : std::string();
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

bool TfrHubDesignerHost::ReadStoredDesign(TfrReport* report)
{
    TClassContainer* c = m_designer->GetOwnerObject();
    if (!c || m_designer->GetRoot() != report)
        return false;
    // The pages go with their views; the container reads what is stored
    // (the ancestors' design first) as it did when the class was opened.
    report->Pages.Clear();
    c->LoadDesign(report);
    // The class's procedures know their views by name: bound to the new ones.
    for (int i = 0; i < c->Functions.Count(); ++i) {
        TFunctionRec* rec = c->Functions.Items(i);
        rec->Component = nullptr;
        if (!rec->VarName.empty())
            rec->Component = platform::component::ObjectAs<platform::component::TComponent>(
                TCustomSysDesigner::FindComponent(m_designer, rec->VarName));
    }
    c->SetModified(false);
    return true;
}

bool TfrHubDesignerHost::EditSQL(TfrView*, std::string& sql)
{
    // The window reads its lists on a thread of its own: through a catalog of
    // their own, never the session's shared statement and transaction.
    return repository::EditSQL(sql, core::dm ? core::dm->DB.get() : nullptr);
}

bool TfrHubDesignerHost::Confirm(const std::string& text, const std::string& caption)
{
    using namespace platform::ui;
    return TDialogService::MessageBox(text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TfrHubDesignerHost::Tell(const std::string& text)
{
    using namespace platform::ui;
    TDialogService::MessageBox(text, "Report designer", MB_OK | MB_ICONWARNING);
}

} // namespace orv::reports::designer
