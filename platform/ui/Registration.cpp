/*
 * Installs the window layer's classes in the component registry and routes timer errors to the UI
 * exception handler. RegisterUiClasses first sets the timer error handler, then registers the
 * component layer's classes, then the forms, controls, graphics objects, menus, actions, image
 * lists, timers and dialogs listed here.
 */
#include "platform/ui/Registration.h"

#include "platform/component/ClassRegistry.h"
#include "platform/os/Timer.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DialogComponents.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"

namespace orv::platform::ui {

void RegisterUiClasses()
{
    // Set first, so any exception that a timer reports is passed to HandleException; the lambda
    // only forwards it.
    os::SetTimerErrorHandler([](const std::exception& e) { HandleException(e); });
    // The component layer's own classes are registered before the window layer's classes.
    component::RegisterComponentClasses();
    // Each class goes in through its StaticClass descriptor; a class missing from this list can't
    // be created by name from a stream or a script.
    component::RegisterClasses({
        TFont::StaticClass(),        TPen::StaticClass(),          TBrush::StaticClass(),
        TPicture::StaticClass(),     TForm::StaticClass(),         TFrame::StaticClass(),
        TLabel::StaticClass(),       TButton::StaticClass(),       TCheckBox::StaticClass(),
        TRadioButton::StaticClass(), TRadioGroup::StaticClass(),   TEdit::StaticClass(),
        TMaskEdit::StaticClass(),    TMemo::StaticClass(),         TComboBox::StaticClass(),
        TListBox::StaticClass(),     TGroupBox::StaticClass(),     TPanel::StaticClass(),
        TSplitter::StaticClass(),    TScrollBox::StaticClass(),    TBevel::StaticClass(),
        TPageControl::StaticClass(), TTabSheet::StaticClass(),     TTabControl::StaticClass(),
        TTreeView::StaticClass(),    TListView::StaticClass(),     TListColumn::StaticClass(),
        TToolBar::StaticClass(),     TToolButton::StaticClass(),   TStatusBar::StaticClass(),
        TStatusPanel::StaticClass(), TImage::StaticClass(),        TPaintBox::StaticClass(),
        TProgressBar::StaticClass(), TDateTimePicker::StaticClass(), TMainMenu::StaticClass(),
        TPopupMenu::StaticClass(),   TMenuItem::StaticClass(),     TAction::StaticClass(),
        TActionList::StaticClass(),  TImageList::StaticClass(),    TTimer::StaticClass(),
        TOpenDialog::StaticClass(),  TSaveDialog::StaticClass(),   TFontDialog::StaticClass(),
        TColorDialog::StaticClass(),
    });
}

} // namespace orv::platform::ui
