// The installer: one window that creates a database, or takes an empty one,
// and installs the schema into it. Files are looked for in the current folder.
#include "installer/TfmInstall.h"
#include "platform/os/Locale.h"
#include "platform/os/Paths.h"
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
    if (!ui::Guarded([&] {
            form = new orv::installer::TfmInstall(&ui::Application(), os::CurrentFolder(),
                os::DefaultLanguageAbbreviation());
        }))
        return 1;
    ui::Application().SetMainForm(form);
    form->Show();
    ui::Application().Run();
    return 0;
}
