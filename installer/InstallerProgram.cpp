#include "installer/InstallerProgram.h"

#include "installer/TfmInstall.h"
#include "platform/db/IBDatabase.h"
#include "platform/ui/Application.h"
#include "platform/os/Locale.h"
#include "platform/os/Paths.h"

namespace orv::installer {

void LeaveEndRequestsToWindow()
{
    // The database engine's own handlers would end the process at once.
    platform::db::LeaveEndSignalsToProgram();
    platform::ui::Application().SetEndOnSystemRequests(true);
}

TfmInstall* OpenInstaller(platform::component::TComponent* owner)
{
    LeaveEndRequestsToWindow();
    auto* form = new TfmInstall(owner, platform::os::DataFolder(), platform::os::DefaultLanguageAbbreviation());
    form->Show();
    return form;
}

} // namespace orv::installer
