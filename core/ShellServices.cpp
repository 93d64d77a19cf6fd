#include "core/ShellServices.h"

namespace orv::core {

TShellServices& ShellServices()
{
    static TShellServices services;
    return services;
}

void ResetShellServices()
{
    ShellServices() = TShellServices();
}

} // namespace orv::core
