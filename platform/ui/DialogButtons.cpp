/*
 * Builds a 36-pixel panel along the form's bottom holding OK, marked default, and Cancel, which
 * ends a modal form with mrCancel; the form owns all three, and OK gets no modal result, so what
 * it does is left to the caller.
 */
#include "platform/ui/DialogButtons.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"

namespace orv::platform::ui {

TDialogButtons AddDialogButtons(TCustomForm* form, int okLeft)
{
    TDialogButtons b;
    b.panel = new TPanel(form);
    b.panel->SetParent(form);
    b.panel->SetAlign(alBottom);
    b.panel->SetHeight(36);
    b.panel->SetCaption("");
    b.ok = new TButton(form);
    b.ok->SetParent(b.panel);
    b.ok->SetCaption("&OK");
    b.ok->SetDefault(true);
    b.ok->SetBounds(okLeft, 6, 75, 25);
    b.cancel = new TButton(form);
    b.cancel->SetParent(b.panel);
    b.cancel->SetCaption("&Cancel");
    b.cancel->SetCancel(true);
    b.cancel->SetModalResult(mrCancel);
    b.cancel->SetBounds(okLeft + 82, 6, 75, 25);
    return b;
}

} // namespace orv::platform::ui
