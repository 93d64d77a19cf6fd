#pragma once

#include "objects/PickKind.h"

#include <functional>
#include <string>

namespace orv::platform::ui {
class TCustomForm;
}

namespace orv::objects {

class TfmExplorer;

// An explorer from the open-form registry showing a folder or an object;
// the caller stays disabled while it is open.
TfmExplorer* OpenObjectInExplorer(int id, platform::ui::TCustomForm* callerForm);
// The accounting windows' way to the same.
TfmExplorer* ExploreObject(int id, platform::ui::TCustomForm* callerForm);
// A folder in an explorer with its tree rooted there.
TfmExplorer* OpenGroupInExplorer(int groupID, platform::ui::TCustomForm* callerForm);
// An explorer from the open-form registry shown with the whole tree and
// positioned on the object; no window waits for it.
TfmExplorer* LocateInExplorer(int id);
// An explorer as an object picker for a field: rooted at rootGroupID,
// positioned on objectID; onPicked(fieldName, id) runs on OK. For a field
// that refers to an object OK takes the list's current row only; a picker
// showing the tree alone hands over the folder chosen there.
TfmExplorer* SelectObjectForField(platform::ui::TCustomForm* callerForm, const std::string& fieldName, int objectID,
                                  int rootGroupID, std::function<void(const std::string&, int)> onPicked,
                                  TPickKind kind = TPickKind::ObjectOrFolder, const TPickerLayout& layout = {});
// The same picker shown modally: every other window waits until it closes,
// so nothing the caller holds can go meanwhile; onPicked runs on OK, before
// this returns.
void PickObjectModally(const std::string& fieldName, int objectID, int rootGroupID,
                       std::function<void(const std::string&, int)> onPicked,
                       TPickKind kind = TPickKind::ObjectOrFolder, const TPickerLayout& layout = {});
// The "Home folder" window: one explorer made on first use, outside the
// open-form registry, on the user's home folder with the left pane only.
TfmExplorer* ShowUserHome(int homeId);
// That window while it exists; FreeUserHome frees it (before the session
// it reads goes).
TfmExplorer* UserHome();
void FreeUserHome();
// The properties window of an object; an open one is brought forward.
void ShowObjectProperties(int objectID);

// Declares the explorer as "X" in its views' shared script variables.
void DeclareExplorerVariable(TfmExplorer& explorer);

// Registers the script class "Explorer" (after the window bindings).
void RegisterExplorerScriptClass();
// The script class, the object pickers of the own controls and the main
// window's explorer service; run once the script bindings are registered.
void RegisterExplorer();
// The pickers, the main window's explorer slot and the frames' slots alone.
void InstallExplorerServices();

} // namespace orv::objects
