#include "core/ShellServices.h"

namespace orv::core {

TShellServices& ShellServices()
{
    static TShellServices services;
    return services;
}

void ResetShellServices()
{
    // The windows behind the later services (the System Designer, the
    // explorer) still read the script host's class repository while they
    // close, so they go first, and each goes while the others it may call
    // on are still registered.
    TShellServices& services = ShellServices();
    services.Designer.reset();
    services.Explorer.reset();
    services.Calendar.reset();
    services.DataManager.reset();
    services.Script.reset();
    services.Reports.reset();
    services = TShellServices();
}

} // namespace orv::core
