#pragma once

#include "platform/component/Component.h"

#include <functional>
#include <string>

namespace orv::reports {

// How the repository's designer gateway learns which designer opens a class.
// The report engine sits above the repository, so the gateway fills this
// registrar at start-up; until it does, registrations are kept and handed
// over when it arrives.
using TDesignerCreate = std::function<platform::component::TComponent*(platform::component::TComponent* owner)>;
struct TDesignerFactoryEntry
{
    std::string ClassName;
    int Kind;
    TDesignerCreate Create; // empty: the designer is the gateway's own
};
using TDesignerRegistrar = std::function<void(const TDesignerFactoryEntry&)>;
void SetDesignerRegistrar(TDesignerRegistrar registrar);
const std::vector<TDesignerFactoryEntry>& DesignerFactories();

// The report gates' start-up, once: designer factories ("SysFrameEdit" 1,
// "Report" 2, "SYSFRAMEGRID" 3, "SysAction" 4), the database report and data
// source as the engine's classes, generated band SQL, and the script binding
// of Boolean events.
void RegisterReportGates();

} // namespace orv::reports
