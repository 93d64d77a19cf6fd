#pragma once

#include "platform/base/DateTime.h"

#include <functional>

namespace orv::platform::data {
class TDataSet;
}
namespace orv::platform::ui {
class TForm;
}

namespace orv::objects {

class TExplTabContainer;
class TfrGroupFrame;

// What frames and loaders ask of the explorer window that shows them. The
// explorer implements it; any other window is "not an explorer".
class IExplorerWindow
{
public:
    virtual ~IExplorerWindow() = default;
    virtual platform::base::TDateTime CurrentDate() const = 0;
    virtual int CurrentLedger() const = 0;
    virtual bool EditMode() const = 0;
    virtual void SetEditMode(bool value) = 0;
    // The folder menu's Properties, Create shortcut, Export, Edit and Delete.
    virtual void EnableFolderItems(bool enabled) = 0;
    // The folder menu's "&Open".
    virtual void ShowOpenItem(bool shown) = 0;
    // The side pane with the edit views of the current object.
    virtual void ShowLeftPane(bool shown) = 0;
    virtual TExplTabContainer* LeftContainer() = 0;
    // The window's size and splitters are to be saved.
    virtual void PlacementChanged() = 0;

    // What the grid frames ask; the defaults are those of a window that
    // offers none of it.
    // An explorer that edits the current (or a new) record of the main data
    // set; it is shown.
    virtual void EditRecord() {}
    virtual void InsertRecord() {}
    // A record was just inserted into the main data set.
    virtual void InitNewRecord(platform::data::TDataSet* dataSet) {}
    // The filter screen asks again at the next view switch.
    virtual void RequestFilterReload() {}
    virtual void ViewSwitch() {}
    // The picker's OK button: visible while the window picks an object.
    virtual bool PickerVisible() const { return false; }
    // Clicks OK when it is enabled; false when it is not.
    virtual bool ClickPickOK() { return false; }
    virtual void SetPickSource(TfrGroupFrame* frame) {}
    virtual bool ToolBarVisible() const { return false; }
    virtual void SetToolBarVisible(bool visible) {}
    virtual void ClickPrint() {}
    // An object was stored elsewhere: the window shows it anew.
    virtual void ShowChangedObject(int objectID) {}
};

IExplorerWindow* AsExplorer(platform::ui::TForm* form);

// An object was stored outside the explorers (its title in the properties,
// an account's balance set by hand): each explorer shows it anew in its
// tree and its views.
void ObjectChanged(int objectID);

// Opens the object detail window (the accounting windows fill it in).
using TObjectDetailOpener =
    std::function<void(platform::ui::TForm* caller, int ledgerID, platform::base::TDateTime date, int objectID)>;
void SetObjectDetailOpener(TObjectDetailOpener opener);
void OpenObjectDetail(platform::ui::TForm* caller, int ledgerID, platform::base::TDateTime date, int objectID);

} // namespace orv::objects
