/*
 * Keeps at most one TfrDesigner alive through a file-local pointer. The constructor throws if one
 * is already registered, and DesignerComponent hands the current one to other code. The designer
 * publishes HideDisabledButtons, which defaults to true, and the OnShow event.
 */
#include "reports/designer/TfrDesigner.h"

#include "platform/base/Exception.h"
#include "platform/component/PropertyTable.h"

namespace orv::reports::designer {

using namespace platform::component;

namespace {
TfrDesigner* g_designer = nullptr;
}

ORV_IMPLEMENT_CLASS(TfrDesigner, TComponent)

void TfrDesigner::DeclareProperties(TPropertyTable<TfrDesigner>& p)
{
    p.Bool("HideDisabledButtons", [](const TfrDesigner& d) { return d.HideDisabledButtons; },
           [](TfrDesigner& d, bool b) { d.HideDisabledButtons = b; })
        .Default(true);
    p.Event("OnShow", types::TNotifyEvent(), &TfrDesigner::OnShow);
}

TfrDesigner::TfrDesigner(TComponent* owner) : TComponent(owner)
{
    // A second instance throws before it overwrites the pointer, so the first one stays
    // registered.
    if (g_designer)
        throw platform::base::Exception("You already have one TfrDesigner component");
    g_designer = this;
}

TfrDesigner::~TfrDesigner()
{
    // The pointer is cleared only if it still names this instance.
    if (g_designer == this)
        g_designer = nullptr;
}

TfrDesigner* DesignerComponent() { return g_designer; }

} // namespace orv::reports::designer
