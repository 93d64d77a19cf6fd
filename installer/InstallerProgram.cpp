#include "installer/InstallerProgram.h"

#include "installer/TfmInstall.h"
#include "platform/os/Locale.h"
#include "platform/os/Paths.h"

namespace orv::installer {

TfmInstall* OpenInstaller(platform::component::TComponent* owner)
{
    auto* form = new TfmInstall(owner, platform::os::DataFolder(), platform::os::DefaultLanguageAbbreviation());
    form->Show();
    return form;
}

} // namespace orv::installer
