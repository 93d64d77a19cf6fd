/*
 * The host's inspector calls are forwarded to the repository designer's functions, keyed by the
 * designer interface the host was built with. DesignerWindowOf finds the program's single report
 * designer window only when its host is an inspecting host over the same interface. The hooks wrap
 * the handlers already installed, calling each earlier one first and then the matching window.
 */
#include "reports/designer/TfrInspectingHost.h"

#include "reports/designer/TfrDesignerUnit.h"
#include "reports/designer/TfrDesignerWindow.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/inspector/PropertyInspector.h"

namespace orv::reports::designer {

using namespace repository::designer;

void TfrInspectingHost::CreateInspector() { CreatePropertyInspector(); }

void TfrInspectingHost::InspectSelection(TfrReport*, const std::vector<TfrView*>& selection)
{
    // The window makes the inspector when there is none, so the selection is
    // there when it is shown later.
    CreatePropertyInspector();
    // The views are handed over in the order of the window's selection.
    TKestrinSelectionList list;
    for (TfrView* v : selection)
        list.Add(v);
    repository::designer::InspectSelection(m_designer, &list);
}

void TfrInspectingHost::ReleaseInspector() { repository::designer::ReleaseInspector(m_designer); }

bool TfrInspectingHost::CommitInspectorEdit() { return CommitPendingDesignEdits(); }

bool TfrInspectingHost::InspectorVisible() const
{
    TRAPropertyInspector* pi = PropertyInspector();
    // No inspector counts as not visible.
    return pi && pi->Visible();
}

void TfrInspectingHost::ShowInspector(bool show)
{
    // Hiding when no inspector exists does nothing.
    if (show)
        ShowPropertyInspector();
    else if (TRAPropertyInspector* pi = PropertyInspector())
        pi->Close();
}

TfrDesignerWindow* DesignerWindowOf(IKestrinClassInterface* designer)
{
    // One designer window for the program: the one open is the only one
    // whose views the inspector can show.
    TfrDesignerWindow* window = ReportDesignerWindow();
    if (!window || !designer)
        return nullptr;
    // A host that is not an inspecting host gives null here, so such a window never matches.
    auto* host = dynamic_cast<TfrInspectingHost*>(window->Designer().Host);
    return host && host->DesignInterface() == designer ? window : nullptr;
}

void RegisterReportInspectorHooks()
{
    InspectorModified() = [previous = InspectorModified()](IKestrinClassInterface* designer,
                                                          const std::vector<platform::component::TPersistent*>& objects) {
        if (previous)
            previous(designer, objects);
        if (TfrDesignerWindow* w = DesignerWindowOf(designer)) {
            w->Designer().SetModified(true);
            w->Designer().ComponentsChanged();
        }
    };
    InspectorChanging() = [previous = InspectorChanging()](IKestrinClassInterface* designer,
                                                          const std::vector<platform::component::TPersistent*>& objects) {
        if (previous)
            previous(designer, objects);
        if (TfrDesignerWindow* w = DesignerWindowOf(designer))
            w->Designer().BeforeChange();
    };
    // The window's own Save: it also clears the report's modified flag.
    InspectorSave() = [previous = InspectorSave()](IKestrinClassInterface* designer) {
        // An earlier handler that returns true has saved, so the window's save is skipped; false
        // comes back when no window matches.
        if (previous && previous(designer))
            return true;
        TfrDesignerWindow* w = DesignerWindowOf(designer);
        if (w)
            w->SaveCommand();
        return w != nullptr;
    };
}

} // namespace orv::reports::designer
