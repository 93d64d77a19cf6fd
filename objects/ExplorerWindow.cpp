/*
 * Links the object layer to the explorer windows. It casts a form to an explorer, passes a stored
 * object to every open explorer, holds a settable opener for the object detail window, and
 * provides the single set of frame services.
 */
#include "objects/ExplorerWindow.h"

#include "platform/ui/Form.h"
#include "platform/ui/Screen.h"

#include <utility>
#include <vector>

namespace orv::objects {

namespace {
TObjectDetailOpener g_detailOpener;
}

// Null for a null form or for any window that does not implement IExplorerWindow.
IExplorerWindow* AsExplorer(platform::ui::TForm* form) { return dynamic_cast<IExplorerWindow*>(form); }

void ObjectChanged(int objectID)
{
    // A copy: showing the object may open or close a window.
    const std::vector<platform::ui::TCustomForm*> forms = platform::ui::Screen().FormList();
    for (platform::ui::TCustomForm* form : forms)
        if (auto* explorer = dynamic_cast<IExplorerWindow*>(form))
            explorer->ShowChangedObject(objectID);
}

void SetObjectDetailOpener(TObjectDetailOpener opener) { g_detailOpener = std::move(opener); }

void OpenObjectDetail(platform::ui::TForm* caller, int ledgerID, platform::base::TDateTime date, int objectID)
{
    // Until an opener is set, the call does nothing.
    if (g_detailOpener)
        g_detailOpener(caller, ledgerID, date, objectID);
}

} // namespace orv::objects

#include "objects/FrameServices.h"

namespace orv::objects {

TFrameServices& FrameServices()
{
    // One instance for the program, built on the first call; each layer fills in its functions in
    // place.
    static TFrameServices services;
    return services;
}

} // namespace orv::objects
