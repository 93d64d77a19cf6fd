// The explorer's print forms and commands: the view classes of the shown
// view offered in a menu, a print form run through the filter screen and a
// command run as a script object.
#include "objects/explorer/TfmExplorer.h"

#include "objects/KsFrameScript.h"
#include "objects/TExplTabContainer.h"
#include "objects/TfrGroupFrame.h"
#include "objects/ViewConfiguration.h"
#include "objects/explorer/ExplorerDetail.h"

#include "platform/base/Exception.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "script/EvalClassLoader.h"
#include "script/EvalObjVMT.h"
#include "script/EvalValue.h"
#include "script/EvalVariables.h"

namespace orv::objects {

using namespace orv::platform;
using namespace orv::platform::ui;

void TfmExplorer::FillClassMenu(char mode)
{
    ppTemp->Items()->Clear();
    TViewConfiguration* view = SharedConf->FindView(SharedConf->ShownViewID);
    if (!view)
        return;
    for (int i = 0; i < view->Count(); ++i) {
        TClassConfiguration* c = view->Items(i);
        if (c->ClassMode != mode)
            continue;
        auto* item = new TMenuItem(ppTemp);
        item->SetCaption(c->Title.empty() ? c->Name : c->Title);
        const int classID = c->ViewClassID;
        item->OnClick.Set([this, mode, classID](component::TObject*) {
            TViewConfiguration* v = SharedConf->FindView(SharedConf->ShownViewID);
            TClassConfiguration* entry = v ? v->FindClass(classID) : nullptr;
            if (!entry)
                return;
            if (mode == cmPrint)
                RunPrintEntry(*entry);
            else
                RunCommandEntry(*entry);
        });
        ppTemp->Items()->Add(item);
    }
}

void TfmExplorer::PrintClick()
{
    if (ActiveContainer && ActiveContainer->CurrentFrame && ActiveContainer->CurrentFrame->Print())
        return;
    FillClassMenu(cmPrint);
    if (ppTemp->Items()->Count() == 0)
        // A silent button would leave the user guessing; and where print
        // forms are made is far from here.
        TDialogService::MessageDlg(NoPrintFormsText, mtInformation, Btn(mbOK));
    else if (ppTemp->Items()->Count() == 1)
        ppTemp->Items()->Items(0)->Click();
    else
        PopupAt(btPrint);
}

void TfmExplorer::PopupAt(TControl* button)
{
    // Beside the tool bar, which stands at the window's right edge.
    const TPoint p = button->ClientToScreen(TPoint{0, 0});
    ppTemp->Popup(p.X, p.Y);
}

void TfmExplorer::RunPrintEntry(const TClassConfiguration& entry)
{
    if (!PrintScreen)
        PrintScreen = explorer_detail::MakeFilterScreen();
    if (!PrintScreen)
        throw base::Exception("Reports are not available.");
    PrintScreen->RunReport(this, entry);
}

void TfmExplorer::RunCommandEntry(const TClassConfiguration& entry)
{
    std::shared_ptr<script::TEvalObject> obj = script::CreateEvalObject(entry.ClassName);
    auto* shortcut = dynamic_cast<TKsShortcut*>(obj.get());
    if (!shortcut) {
        if (obj)
            obj->Free();
        throw base::Exception("Invalid class typecast");
    }
    // The command sees the view's shared variables by name and as its
    // argument.
    obj->SharedData = SharedConf->SharedVars;
    script::TPrivateVariables* vars = SharedConf->SharedVars.get();
    const script::TEvalValue arg = script::TEvalValue::FromObjectRef(vars, script::FindObjVMT(vars));
    struct FreeGuard
    {
        script::TEvalObject* o;
        ~FreeGuard() { o->Free(); }
    } guard{obj.get()};
    shortcut->Run(arg);
}

} // namespace orv::objects
