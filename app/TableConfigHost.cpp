/*
 * Fills the table tree's hooks with handlers that drive two panes on the System Designer window,
 * plus the filter and table-property dialogs and the table repository window. The panes are added
 * by a designer extension registered at the end; they start hidden until a hook shows one. Each
 * hook looks its pane up by name in the current designer window, so it does nothing when that
 * window or pane does not exist. Showing a table, master or view hides the filter pane, and
 * showing a filter hides the table pane. This keeps the two panes, which share the bottom panel's
 * client area, from being visible together.
 */
#include "app/TableConfigHost.h"

#include "config/rules/TfmEditFilter.h"
#include "config/rules/TfmEditTableProp.h"
#include "config/rules/TfmTableProp.h"
#include "config/rules/TfrConfigTable.h"
#include "config/tables/TableTreeHooks.h"
#include "objects/explorer/TfmObjectProperty.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Layout.h"
#include "repository/designer/DesignerService.h"
#include "repository/designer/TfmOvProjExpl.h"

#include <string>

namespace orv::app {

namespace {

using repository::designer::TfmOvProjExpl;

// These names are both the component names AddPane gives the panes and the keys Pane searches for,
// so the two must stay in step.
constexpr const char* kTablePane = "frConfigTable";
constexpr const char* kFilterPane = "frConfigFilter";

// The panes belong to the one System Designer window; looked up on each call
// so a closed window leaves nothing dangling in the slots.
template <class T>
T* Pane(const char* name)
{
    TfmOvProjExpl* window = repository::designer::fmOvProjExpl();
    // dynamic_cast yields null when no component has the name or it is of another type, so callers
    // only need a null check.
    return window ? dynamic_cast<T*>(window->FindComponent(name)) : nullptr;
}

template <class T>
T* AddPane(TfmOvProjExpl& w, const char* name)
{
    // The window is the owner, so the pane is freed together with it.
    auto* pane = new T(&w);
    pane->SetName(name);
    pane->SetParent(w.pnBottom);
    pane->SetAlign(platform::ui::alClient);
    pane->StatusBar = w.StatusBar;
    pane->HostForm = &w;
    pane->SetVisible(false);
    return pane;
}

} // namespace

void RegisterTableConfigWindows()
{
    using config::rules::TfrConfigFilter;
    using config::rules::TfrConfigTable;
    config::tables::TTableTreeHooks& hooks = config::tables::TableTreeHooks();
    hooks.ShowMaster = [](const std::string& master) {
        if (auto* filter = Pane<TfrConfigFilter>(kFilterPane))
            filter->HideFilter();
        if (auto* pane = Pane<TfrConfigTable>(kTablePane))
            pane->ShowMaster(master);
    };
    hooks.ShowTable = [](const std::string& table) {
        if (auto* filter = Pane<TfrConfigFilter>(kFilterPane))
            filter->HideFilter();
        if (auto* pane = Pane<TfrConfigTable>(kTablePane))
            pane->ShowTable(table);
    };
    hooks.ShowViewTable = [](const std::string& table) {
        if (auto* filter = Pane<TfrConfigFilter>(kFilterPane))
            filter->HideFilter();
        if (auto* pane = Pane<TfrConfigTable>(kTablePane))
            pane->ShowView(table);
    };
    hooks.HideTablePane = [] {
        if (auto* pane = Pane<TfrConfigTable>(kTablePane))
            pane->HideFrame();
    };
    hooks.ShowFilter = [](int filterID) {
        if (auto* pane = Pane<TfrConfigTable>(kTablePane))
            pane->HideFrame();
        if (auto* filter = Pane<TfrConfigFilter>(kFilterPane))
            filter->ShowFilter(filterID);
    };
    hooks.HideFilter = [] {
        if (auto* filter = Pane<TfrConfigFilter>(kFilterPane))
            filter->HideFilter();
    };
    hooks.PostPanes = [] {
        auto* table = Pane<TfrConfigTable>(kTablePane);
        auto* filter = Pane<TfrConfigFilter>(kFilterPane);
        // Short-circuits: when the table pane fails to post, the filter pane is not tried. A
        // missing pane counts as posted, so with no designer window the result is true.
        return (!table || table->PostOrSay()) && (!filter || filter->PostOrSay());
    };
    hooks.EditFilter = [](int filterID, const std::string& table, int& savedID, std::string& title) {
        return config::rules::EditFilterDialog(filterID, table, savedID, title);
    };
    hooks.EditTableProperties = [](const std::string& table, const std::string& master) {
        return config::rules::EditTableProperties(table, master);
    };
    hooks.OpenTableRepository = [](const std::string& table) { config::rules::OpenTableRepository(table); };
    // The object properties' "Transactions" and "Repository" buttons.
    objects::SetTableWindowOpeners(
        [](int folderID, const std::string& table) { config::rules::OpenTransactionRules(folderID, table); },
        [](const std::string& table) { config::rules::OpenTableRepository(table); });
    repository::designer::RegisterSystemDesignerExtension([](TfmOvProjExpl& w) {
        // The table pane's presence stands for both panes, so running the extension again on the
        // same window adds no duplicates.
        if (w.FindComponent(kTablePane))
            return;
        AddPane<TfrConfigTable>(w, kTablePane);
        AddPane<TfrConfigFilter>(w, kFilterPane);
    });
}

} // namespace orv::app
