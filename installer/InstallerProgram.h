#pragma once

namespace orv::platform::component {
class TComponent;
}

namespace orv::installer {

class TfmInstall;

// The installer's window as the `install` program opens it: the files are
// read from the data folder (platform::os::DataFolder), whose "orvenda.fdb"
// it proposes; the locale's language chooses the help file and the
// connection language. The window is shown; an error
// of the presets propagates with its message.
TfmInstall* OpenInstaller(platform::component::TComponent* owner);

// The system's requests to end the program (a plain kill, Ctrl+C, the
// terminal gone) close the installer's window as its X does: refused while
// an installation runs, so that none ends half done. OpenInstaller sets it.
void LeaveEndRequestsToWindow();

} // namespace orv::installer
