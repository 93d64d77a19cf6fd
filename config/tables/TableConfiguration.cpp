/*
 * Adds the table configuration to one System Designer window and registers it for every window
 * made later. AddTableConfiguration puts the table tree and table list frames on new tab sheets
 * and the view-classes frame in the bottom panel, and wires them to each other. It then chains new
 * handlers in front of the page control's existing OnChange and OnChanging handlers. These fill a
 * page when it is shown, clear it when it is left, and veto leaving while a pane cannot post its
 * row. RegisterTableConfiguration installs a default master-export hook and the designer extension
 * that builds these pages once per window.
 */
#include "config/tables/TableConfiguration.h"

#include "config/tables/TableTreeHooks.h"
#include "config/tables/TableTreeItems.h"
#include "config/tables/TfrConfigView.h"
#include "config/tables/TfrTableList.h"
#include "config/tables/TfrTableTree.h"
#include "platform/ui/Containers.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"
#include "repository/designer/DesignerService.h"
#include "repository/designer/RepositoryExchange.h"
#include "repository/designer/TfmOvProjExpl.h"

#include <memory>

namespace orv::config::tables {

using namespace orv::platform::ui;
using platform::component::TObject;
using repository::designer::TfmOvProjExpl;

TTableConfigurationPages AddTableConfiguration(TfmOvProjExpl& w)
{
    TTableConfigurationPages pages;
    auto* tsTableTree = platform::ui::AddTabSheet(&w, w.pcMain, "Table Tree");
    pages.Tree = new TfrTableTree(&w);
    pages.Tree->SetParent(tsTableTree);
    pages.Tree->SetAlign(alClient);
    auto* tsTableList = platform::ui::AddTabSheet(&w, w.pcMain, "Table List");
    pages.List = new TfrTableList(&w);
    pages.List->SetParent(tsTableList);
    pages.List->SetAlign(alClient);
    pages.ViewClasses = new TfrConfigView(&w);
    pages.ViewClasses->SetParent(w.pnBottom);
    pages.ViewClasses->SetAlign(alClient);
    pages.ViewClasses->SetDesigner(&w);

    // The tree is told about the view-classes pane and the list, and the list about the tree.
    // frTableTree() is then pointed at this window's tree, so it names the tree of the most
    // recently built window.
    pages.Tree->SetPanes(pages.ViewClasses, pages.List);
    pages.List->SetTableTree(pages.Tree);
    pages.Tree->SetHost(&w);
    frTableTree() = pages.Tree;

    // The pages fill when shown and empty when left.
    struct TShown
    {
        // True while the tree page has been filled and not cleared since.
        bool Tree = false;
        bool List = false;
    };
    // Shared because both handlers below keep it after this function returns.
    auto shown = std::make_shared<TShown>();
    TfrTableTree* tree = pages.Tree;
    TfrTableList* list = pages.List;
    // The existing handler is kept and called last, so earlier handlers are chained instead of
    // replaced.
    auto previous = w.pcMain->OnChange.GetHandler();
    w.pcMain->OnChange.Set([&w, shown, tree, list, tsTableTree, tsTableList, previous](TObject* sender) {
        TTabSheet* active = w.pcMain->ActivePage();
        // Clearing comes before filling, so a switch straight from one page to the other first
        // empties the old page, then fills the new one.
        if (shown->Tree && active != tsTableTree) {
            tree->ClearTree();
            shown->Tree = false;
        }
        if (shown->List && active != tsTableList) {
            list->ClearList();
            shown->List = false;
        }
        if (active == tsTableTree && !shown->Tree) {
            tree->FillRoots();
            shown->Tree = true;
        }
        if (active == tsTableList && !shown->List) {
            list->FillList();
            shown->List = true;
        }
        if (previous)
            previous(sender);
    });
    // Leaving the table tree's or the table list's page posts what its
    // panes hold; a row the database refuses keeps the page, as another
    // node or table would.
    auto previousChanging = w.pcMain->OnChanging.GetHandler();
    // OnChanging fires before the switch, while the shown flags still mark the page being left, so
    // only that page's pane is asked.
    w.pcMain->OnChanging.Set([shown, tree, list, previousChanging](TObject* sender, bool& allow) {
        // Shown means that page is the one being left.
        if ((shown->Tree && !tree->CanLeaveNode()) || (shown->List && !list->CanLeaveTable())) {
            // A veto returns at once, without calling the previous handler.
            allow = false;
            return;
        }
        if (previousChanging)
            previousChanging(sender, allow);
    });
    // Project rows of kind 'M' become master items; the integer argument is not used.
    w.RegisterProjectItemKind('M', [&w](const std::string& name, int, TTreeNode* node) {
        return static_cast<TDefaultItem*>(new TMaster_Item(&w, nullptr, node, name, 0));
    });
    w.AddItemDragSource(pages.Tree->Tree);
    return pages;
}

void RegisterTableConfiguration()
{
    TTableTreeHooks& hooks = TableTreeHooks();
    // The default is installed only when no hook is set yet, so a hook set earlier is kept.
    if (!hooks.ExportTableMaster)
        hooks.ExportTableMaster = [](const std::string& master) {
            auto& exchange = repository::designer::DesignerDataExchange();
            // Nothing is exported when there is no exchange or when its data file cannot be made
            // ready.
            if (exchange && exchange->EnsureDataFile())
                exchange->ExportTableMaster(master);
        };
    repository::designer::RegisterSystemDesignerExtension([](TfmOvProjExpl& w) {
        // Registered again by a second start-up in one process: once a window.
        for (int i = 0; i < w.pcMain->PageCount(); ++i)
            if (w.pcMain->Pages(i)->Caption() == "Table Tree")
                return;
        // Runs for each window the designer creates after registration.
        AddTableConfiguration(w);
    });
}

} // namespace orv::config::tables
