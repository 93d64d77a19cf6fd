#include "installer/InstallerProgram.h"

#include "installer/TfmInstall.h"
#include "platform/os/Locale.h"
#include "platform/os/Paths.h"

#include <cstdlib>

namespace orv::installer {

TfmInstall* OpenInstaller(platform::component::TComponent* owner)
{
    const char* named = std::getenv("ORV_DATA_DIR");
    const std::string folder =
        named && *named ? platform::os::FromNativePath(named) : platform::os::CurrentFolder();
    auto* form = new TfmInstall(owner, folder, platform::os::DefaultLanguageAbbreviation());
    form->Show();
    return form;
}

} // namespace orv::installer
