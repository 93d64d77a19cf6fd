#pragma once

#include <string>

namespace orv::script {

// Where MSGBOX shows its text: the window layer installs a task-modal box
// with the stop icon and an OK button; tests install their own.
class ISysMessageBox
{
public:
    virtual ~ISysMessageBox() = default;
    // Returns when the user has closed the box.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
};

// None installed: the text goes to standard error, as a headless run has no
// window to show it in.
void SetSysMessageBox(ISysMessageBox* box);
ISysMessageBox* SysMessageBox();

// The program's path and command-line parameters as PARAMSTR sees them.
std::string SysParamStr(int index);

} // namespace orv::script
