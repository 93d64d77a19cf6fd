// The installer: one window that creates a database, or takes an empty one,
// and installs the schema into it. Files are looked for in the data folder.
#include "installer/InstallerProgram.h"
#include "installer/TfmInstall.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Registration.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    using namespace orv::platform;
    ui::RegisterUiClasses();
    ui::Application().SetTitle("Orvenda Installer");
    orv::installer::TfmInstall* form = nullptr;
    if (!ui::Guarded([&] { form = orv::installer::OpenInstaller(&ui::Application()); }))
        return 1;
    ui::Application().SetMainForm(form);
    ui::Application().Run();
    return 0;
}
