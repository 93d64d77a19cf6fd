#pragma once

#include "platform/base/DateTime.h"

#include <functional>

namespace orv::platform::ui {
class TForm;
}

namespace orv::objects {

class TExplTabContainer;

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
};

IExplorerWindow* AsExplorer(platform::ui::TForm* form);

// Opens the object detail window (the accounting windows fill it in).
using TObjectDetailOpener =
    std::function<void(platform::ui::TForm* caller, int ledgerID, platform::base::TDateTime date, int objectID)>;
void SetObjectDetailOpener(TObjectDetailOpener opener);
void OpenObjectDetail(platform::ui::TForm* caller, int ledgerID, platform::base::TDateTime date, int objectID);

} // namespace orv::objects
