/*
 * Asks Yes, No or Cancel about a captioned window's unsaved changes and maps the answer onto
 * whether closing may go on.
 */
#include "objects/SaveOrDrop.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"

namespace orv::objects {

using namespace orv::platform::ui;

bool AskSaveOrDrop(const std::string& caption, const std::function<void()>& save, const std::function<void()>& drop)
{
    switch (TDialogService::MessageDlg("Save the changes made in \"" + caption + "\"?", mtConfirmation,
                                       mbYesNoCancel)) {
    case mrYes:
        return Guarded(save);
    case mrNo:
        // The drop callback may be empty; No then just lets the close go on.
        if (drop)
            drop();
        return true;
    default:
        return false;
    }
}

} // namespace orv::objects
