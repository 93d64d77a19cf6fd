/*
 * Opens explorer windows for the rest of the program. Most entry points take an explorer from the
 * open-form registry through NewExplorer, set it up (root folder, object, caller form, layout key)
 * and show it; where opening can fail, the window is closed again and the exception passed on. The
 * user-home window is kept apart in a function-local static slot, made once, reused, and freed
 * only by FreeUserHome. The two pickers share the setup in NewPicker and differ only in being
 * shown beside a caller or modally. InstallExplorerServices hands these functions to the
 * object-picker hook, the shell's explorer service and the frames' detail, properties and explore
 * slots.
 */
#include "objects/explorer/Explorer.h"

#include "objects/FrameServices.h"
#include "objects/KsControls.h"
#include "objects/explorer/TfmExplorer.h"

#include "core/ShellServices.h"
#include "core/TFormsControl.h"
#include "platform/base/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"

namespace orv::objects {

using namespace orv::platform;

namespace {

// Throws rather than returning null when there is no form registry, so every caller can use the
// result directly.
TfmExplorer* NewExplorer()
{
    if (!core::FormsControl())
        throw base::Exception("No window registry");
    return core::FormsControl()->FindOrCreateForm<TfmExplorer>();
}

// The main window's way to the explorer.
class TExplorerService : public core::IExplorer
{
public:
    void ShowRoot() override { NewExplorer()->ShowRoot(true); }
    void OpenObjectInExplorer(int id) override { objects::OpenObjectInExplorer(id, nullptr); }
    void ShowUserHome(int homeId) override { objects::ShowUserHome(homeId); }
    void RefreshAfterImport() override { TfmExplorer::RefreshAll(); }
};

// One slot for the whole program, created on first call; returning a reference lets ShowUserHome
// fill it and FreeUserHome clear it.
TfmExplorer*& UserHomeSlot()
{
    static TfmExplorer* home = nullptr;
    return home;
}

} // namespace

TfmExplorer* UserHome() { return UserHomeSlot(); }

void FreeUserHome()
{
    // Deleting a null pointer does nothing, so FreeUserHome before any ShowUserHome or twice in a
    // row has no effect; clearing the slot makes the next ShowUserHome build a new window.
    delete UserHomeSlot();
    UserHomeSlot() = nullptr;
}

TfmExplorer* ShowUserHome(int homeId)
{
    TfmExplorer*& home = UserHomeSlot();
    if (!home) {
        // Made here rather than by the registry, which would hand it out again.
        home = new TfmExplorer(&ui::Application());
        // Set once at creation, since the same window is reused on every later call.
        home->imOpen->SetShortCut(ui::ShortCut(ui::VK_RETURN, 0));
    }
    // The setup runs only while the window is hidden, so a call on a shown window just brings it
    // forward without resetting its root or layout.
    if (!home->Visible()) {
        home->AfterFindOrCreate();
        home->SetCaption("User Home");
        home->SetRootGroup(homeId);
        home->SetLayoutKey("HOME");
        // The home folder's tree is what the window shows.
        home->ShowTreeOnly();
    }
    // A minimized window is restored before Show so it comes back at normal size.
    if (home->WindowState() == ui::wsMinimized)
        home->SetWindowState(ui::wsNormal);
    home->Show();
    return home;
}

TfmExplorer* OpenObjectInExplorer(int id, ui::TCustomForm* callerForm)
{
    TfmExplorer* e = NewExplorer();
    // On failure the caller link is cleared before closing, so the caller form is not left tied to
    // a window that is going away.
    try {
        e->RequestShow();
        e->OpenObject(id);
        e->ViewSwitch();
        // The caller is linked last, only once the object has opened.
        e->SetCallerForm(callerForm);
    } catch (...) {
        e->SetCallerForm(nullptr);
        e->Close();
        throw;
    }
    return e;
}

TfmExplorer* ExploreObject(int id, ui::TCustomForm* callerForm) { return OpenObjectInExplorer(id, callerForm); }

TfmExplorer* OpenGroupInExplorer(int groupID, ui::TCustomForm* callerForm)
{
    TfmExplorer* e = NewExplorer();
    e->SetRootGroup(groupID);
    e->SetCallerForm(callerForm);
    e->Show();
    // With at least one root node the first is selected; an empty tree is left with no selection.
    if (e->tvMain->Items().RootCount() > 0)
        e->tvMain->SetSelected(e->tvMain->Items().Root(0));
    return e;
}

TfmExplorer* LocateInExplorer(int id)
{
    TfmExplorer* e = NewExplorer();
    try {
        // Located as the window shows, once the tree is there.
        e->LocateObject(id, 0);
        e->ShowRoot(true);
        if (!e->Visible())
            e->Show();
    } catch (...) {
        // No caller form was linked here, so only the window is closed.
        e->Close();
        throw;
    }
    return e;
}

namespace {

// An explorer of the registry made a picker, not yet shown.
TfmExplorer* NewPicker(const std::string& fieldName, int objectID, int rootGroupID,
                       std::function<void(const std::string&, int)> onPicked, TPickKind kind,
                       const TPickerLayout& layout)
{
    TfmExplorer* e = NewExplorer();
    e->SetRootGroup(rootGroupID);
    e->PickTag = fieldName;
    e->PickKind = kind;
    // The explorer's two window arguments are dropped and tag and id passed on; an empty onPicked
    // makes OK run no callback.
    e->OnPick = [onPicked = std::move(onPicked)](TfmExplorer*, TfmExplorer*, const std::string& tag, int id) {
        if (onPicked)
            onPicked(tag, id);
    };
    // Example: field "CLIENT" with no layout key gives the key "FLD$CLIENT".
    e->SetLayoutKey(layout.Key.empty() ? "FLD$" + fieldName : layout.Key);
    if (layout.LeftPaneOnly) {
        // The tree is all there is to pick from.
        e->ShowTreeOnly();
        // With the tree as the pick source, OK takes the folder selected in the tree.
        e->PickSource = e->tvMain;
    }
    // Positioned last, once the root and layout are set.
    e->LocateObject(objectID, 0);
    return e;
}

} // namespace

TfmExplorer* SelectObjectForField(ui::TCustomForm* callerForm, const std::string& fieldName, int objectID,
                                  int rootGroupID, std::function<void(const std::string&, int)> onPicked,
                                  TPickKind kind, const TPickerLayout& layout)
{
    TfmExplorer* e = NewPicker(fieldName, objectID, rootGroupID, std::move(onPicked), kind, layout);
    e->Show();
    e->tvMain->SetFocus();
    e->SetCallerForm(callerForm);
    return e;
}

void PickObjectModally(const std::string& fieldName, int objectID, int rootGroupID,
                       std::function<void(const std::string&, int)> onPicked, TPickKind kind,
                       const TPickerLayout& layout)
{
    TfmExplorer* e = NewPicker(fieldName, objectID, rootGroupID, std::move(onPicked), kind, layout);
    // The active control is set instead of calling SetFocus because the window is not shown yet;
    // ShowModal returns only once the picker has closed.
    e->SetActiveControl(e->tvMain);
    e->ShowModal();
}

void RegisterExplorer()
{
    RegisterExplorerScriptClass();
    InstallExplorerServices();
}

void InstallExplorerServices()
{
    // Adapts the hook's three-argument callback: null goes first and the tag last.
    SetLaidOutObjectPicker([](ui::TCustomForm* caller, const std::string& fieldName, const TPickCallback& pick,
                              int rootGroup, int currentId, TPickKind kind, const TPickerLayout& layout) {
        SelectObjectForField(
            caller, fieldName, currentId, rootGroup, [pick](const std::string& tag, int id) { pick(nullptr, id, tag); },
            kind, layout);
    });
    core::ShellServices().Explorer = std::make_unique<TExplorerService>();
    // The grids' "Detail" and "Properties".
    FrameServices().OpenDetail = [](ui::TCustomForm* caller, int realViewID, int styleID,
                                    platform::data::TDataSet* master, int objectID) {
        TfmExplorer* e = NewExplorer();
        // The edit view and master data set are set before OpenObject so the object opens in that
        // view.
        e->SetEditView(realViewID, styleID, master);
        try {
            e->RequestShow();
            e->OpenObject(objectID);
            e->ViewSwitch();
            e->SetCallerForm(caller);
        } catch (...) {
            e->SetCallerForm(nullptr);
            e->Close();
            throw;
        }
    };
    FrameServices().ShowProperties = [](ui::TCustomForm*, int objectID) { ShowObjectProperties(objectID); };
    FrameServices().ExploreObject = [](ui::TCustomForm* caller, int objectID) { ExploreObject(objectID, caller); };
}

} // namespace orv::objects
