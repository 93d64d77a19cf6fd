#pragma once
// The property inspector as the designers see it: the one "Object Inspector"
// window, the calls a designer makes when its selection changes, and the
// hooks a designer may set to hear about edits made in the inspector.

#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"
#include "platform/ui/Form.h"
#include "repository/designer/DesignerGate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::repository::designer {

class TInspectorModel;
class TInspectorView;

// Posted to the inspector after every property write: re-read the values.
constexpr unsigned WM_INSPECTOR_REFRESH = platform::ui::WM_USER + 10;

class TRAPropertyInspector : public core::TfmT2Def, public core::IUnsavedWork
{
    ORV_CLASS(TRAPropertyInspector, core::TfmT2Def)

public:
    explicit TRAPropertyInspector(platform::component::TComponent* owner);
    ~TRAPropertyInspector() override;

    // A designer's selection changed (nullptr for both releases the
    // inspector). An empty selection shows the designer's root. The list is
    // copied. While the window is hidden the selection is only kept.
    void SetSelection(IKestrinClassInterface* designer, const TKestrinSelectionList* selection);
    // Binds another designer to the rows shown (the report designer).
    void SetDesigner(IKestrinClassInterface* designer);
    IKestrinClassInterface* Designer() const;
    void GetSelection(TKestrinSelectionList& list) const;
    // Re-reads every shown value (after the designer changed objects).
    void RefreshValues();
    // Rebuilds the rows from the current selection.
    void RefreshProperties();
    // The component list after components were added, renamed or deleted.
    void RefreshComponentList();

    // "Properties" (0) or "Events" (1).
    int TabIndex() const;
    void SetTabIndex(int index);

    TInspectorModel& Model() { return *m_model; }
    TInspectorView& View() { return *m_view; }
    // The window height nearest to `height` that shows whole rows (half a
    // row rounds up).
    int SnappedHeight(int height) const;

    void Notification(platform::component::TComponent* component, platform::component::TOperation operation) override;

    // A value typed and not confirmed by Enter goes into the objects. One
    // they refuse is said, then asked about: Yes goes on without it (true),
    // No keeps it in the edit to mend (false).
    bool CommitTypedValue();
    // Closing the program.
    bool SaveOrDropUnsavedWork() override { return CommitTypedValue(); }
    // The designer's Save, from the inspector (Ctrl+S here as in the
    // designer's own window): the typed value goes in first; a refused one
    // the user keeps to mend saves nothing.
    void SaveDesign();

protected:
    void DoShow() override;
    void DoClose(platform::ui::TCloseAction& action) override;
    void Deactivate() override;
    void Resized() override;
    // The user's drag of the height snaps to whole rows.
    void WidgetGeometryChanged(int left, int top, int width, int height) override;

private:
    // Asks to hear when the designer or a component holding a shown object
    // is freed; lets go of those no longer shown.
    void WatchSelection();

    std::unique_ptr<TInspectorModel> m_model;
    std::vector<platform::component::TComponent*> m_watched;
    TInspectorView* m_view = nullptr;
    bool m_placementRead = false;
    bool m_asking = false;
};

// The one inspector window; nullptr until CreatePropertyInspector.
TRAPropertyInspector* PropertyInspector();
// Creates the window when it does not exist; it is not shown.
TRAPropertyInspector* CreatePropertyInspector();
// Creates, shows and brings the window to the front.
TRAPropertyInspector* ShowPropertyInspector();
void FreePropertyInspector();
// A designer window opening with no place of its own stands beside the
// shown inspector rather than over it.
void PlaceBesideInspector(platform::ui::TCustomForm* form);
// A modal designer window about to open while the inspector shows: the
// inspector comes over the windows it stood beside (the keys stay where
// they are) and the window opens beside it, so that what its "Object
// Inspector" tick says is what the user sees.
void KeepInspectorInSight(platform::ui::TCustomForm* form);

// What a designer calls when its selection changes: hands it to the
// inspector when one exists, else does nothing.
void InspectSelection(IKestrinClassInterface* designer, const TKestrinSelectionList* selection);
// A designer being destroyed: the inspector forgets its selection when it
// shows this designer's objects.
void ReleaseInspector(IKestrinClassInterface* designer);
// A designer destroyed (its class closed, or read again after a commit):
// released as above; the emptied window stays where it is.
void InspectorDesignerGone(IKestrinClassInterface* designer);
// Re-reads the shown values when the inspector shows this designer (after
// the designer moved or resized objects itself).
void InspectorRefreshValues(IKestrinClassInterface* designer);

// Run after every property write from the inspector, with the objects
// written, after the designer's ComponentChanged and the class's modified
// flag: a designer repaints or re-lays out.
using TInspectorModifiedHandler =
    std::function<void(IKestrinClassInterface* designer, const std::vector<platform::component::TPersistent*>& objects)>;
TInspectorModifiedHandler& InspectorModified();
// Run before every property write from the inspector, with the objects to
// be written: a designer that keeps an undo history records them first.
TInspectorModifiedHandler& InspectorChanging();
// The Save of the window that shows a designer's objects, for the
// inspector's Ctrl+S; true when it took the save. Without one, the hub
// saves the designer's class.
using TInspectorSaveHandler = std::function<bool(IKestrinClassInterface* designer)>;
TInspectorSaveHandler& InspectorSave();

// An event row's edit: makes or shows the class procedure named after the
// event under the component's name ("~" for the designed root). The default
// goes through the hub and the class editor; a test or another host may
// replace it.
struct TEventProcedureRequest
{
    IKestrinClassInterface* Designer = nullptr;
    platform::component::TPersistent* Object = nullptr;
    std::string EventName;  // the event property's name (OnClick)
    std::string VarName;    // the component name, "~" for the root
    std::string Args;       // the event binder's argument text
};
using TEventProcedureHandler = std::function<void(const TEventProcedureRequest& request)>;
TEventProcedureHandler& EventProcedureHandler();
// The default handler: the hub makes the class current in the class editor,
// the procedure is found or made, selected and the class editor shown.
void OpenEventProcedure(const TEventProcedureRequest& request);

} // namespace orv::repository::designer
