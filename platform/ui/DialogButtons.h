#pragma once
// The "&OK" / "&Cancel" pair most dialogs end with, on a panel along the
// form's bottom edge.

namespace orv::platform::ui {

class TButton;
class TCustomForm;
class TPanel;

struct TDialogButtons
{
    TPanel* panel = nullptr;
    TButton* ok = nullptr;     // the default button; its action is the caller's
    TButton* cancel = nullptr; // the cancel button; ends a modal dialog with Cancel
};

// OK at okLeft, Cancel 82 pixels to its right, both 75 by 25.
TDialogButtons AddDialogButtons(TCustomForm* form, int okLeft);

} // namespace orv::platform::ui
