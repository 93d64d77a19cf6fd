#pragma once

// The window a long report job runs inside: a caption, a label that changes
// per page, and Cancel. The job keeps running on the caller's side and asks
// between steps whether Cancel was pressed.

#include <memory>
#include <string>

namespace orv::platform::print {

class TProgressWindow
{
public:
    TProgressWindow();
    ~TProgressWindow();
    void Begin(const std::string& caption, const std::string& label);
    void SetLabel(const std::string& label);
    // Delivers pending window messages; true once Cancel was pressed.
    bool ProcessMessages();
    void End();
    bool Visible() const;
    std::string Caption() const;
    std::string Label() const;
    // Presses the Cancel button, as a person would.
    void ClickCancel();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace orv::platform::print
