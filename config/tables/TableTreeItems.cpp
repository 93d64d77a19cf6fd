/*
 * Fills the table tree on demand: each item's Expand reads its children through a fresh
 * TTableTreeData on the global data manager and creates child items under the expanding node.
 * EnableActions switches the menu commands of the frame that frTableTree returns, for the node
 * just chosen. A command that calls a hook is enabled only while that hook slot is filled.
 */
#include "config/tables/TableTreeItems.h"

#include "config/tables/TableTreeData.h"
#include "config/tables/TableTreeHooks.h"
#include "config/tables/TfrTableTree.h"
#include "core/Tdm.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"

namespace orv::config::tables {

using platform::component::TObject;
using platform::ui::TMenuItem;
using platform::ui::TTreeNode;
using platform::ui::TTreeView;
using repository::designer::TDesignCommand;

namespace {

TTableTreeData Data()
{
    // Built per call; it holds only a reference to the data manager.
    return TTableTreeData(*core::dm);
}

// Items switch the commands of the frame frTableTree names, which is the
// picker's tree while the picker is open.
void Switch(TMenuItem* TfrTableTree::*item, bool enable)
{
    // Nothing is switched when frTableTree returns null.
    if (TfrTableTree* frame = frTableTree())
        (frame->*item)->SetEnabled(enable);
}

void AddFilters(IDesignMainForm* host, TTreeNode* node, const std::vector<TFilterRow>& rows)
{
    for (const TFilterRow& r : rows)
        new TFilter_Item(host, node, r.Title, r.ID);
}

void AddTables(IDesignMainForm* host, TTreeNode* node, const std::vector<TTableRow>& rows, bool views)
{
    for (const TTableRow& r : rows) {
        // views picks TViewTable_Item, which offers no add-table command.
        if (views)
            new TViewTable_Item(host, node, r.Name, r.Flags);
        else
            new TTable_Item(host, node, r.Name, r.Flags);
    }
}

void AddViews(IDesignMainForm* host, TTreeNode* node, const std::vector<TViewRow>& rows)
{
    for (const TViewRow& r : rows)
        new TUnion_Item(host, node, r.Text(), r.ViewID, r.LinkToView, r.HasChildren);
}

} // namespace

TMaster_Item::TMaster_Item(IDesignMainForm* host, TTreeView* tree, TTreeNode* parentNode, const std::string& name,
                           int32_t flags)
    : TDefaultItem(host, tree, parentNode, name), Flags(flags)
{
    UpdateImage();
}

void TMaster_Item::EnableActions(TObject* sender, bool enable)
{
    if (Host() && Host()->IsProjectTreeSender(sender)) {
        // In a project the System Designer's own commands act on it.
        Host()->ShowCommand(TDesignCommand::Delete, enable, enable);
        return;
    }
    // Export is offered only while the ExportTableMaster hook is set.
    Switch(&TfrTableTree::imExport, enable && static_cast<bool>(TableTreeHooks().ExportTableMaster));
    Switch(&TfrTableTree::imAddView, enable);
}

void TMaster_Item::Expand(TTreeNode* node)
{
    TTableTreeData data = Data();
    // The master's main table appears only in design mode; its root views always appear after it.
    if (Host() && Host()->IsDesignMode())
        AddTables(Host(), node, data.MasterTables(node->Text()), false);
    AddViews(Host(), node, data.RootViews(node->Text()));
}

TCustomTable_Item::TCustomTable_Item(IDesignMainForm* host, TTreeNode* parentNode, const std::string& name,
                                     int32_t flags)
    : TMasterParent_Item(host, nullptr, parentNode, name), Flags(flags)
{
    UpdateImage();
}

int TCustomTable_Item::GetFlagsImage(int32_t flags)
{
    return core::Tdm::ObjectImageIndex(flags);
}

void TCustomTable_Item::Expand(TTreeNode* node)
{
    AddFilters(Host(), node, Data().TableFilters(node->Text()));
}

void TTable_Item::EnableActions(TObject*, bool enable)
{
    Switch(&TfrTableTree::imAddFilter, enable && static_cast<bool>(TableTreeHooks().EditFilter));
    Switch(&TfrTableTree::imAddTable, enable);
    Switch(&TfrTableTree::imEditor, enable && static_cast<bool>(TableTreeHooks().OpenTableRepository));
}

void TTable_Item::Expand(TTreeNode* node)
{
    // Filters are added first, so they come before detail tables, which come before view tables.
    TCustomTable_Item::Expand(node);
    TTableTreeData data = Data();
    AddTables(Host(), node, data.DetailTables(node->Text()), false);
    AddTables(Host(), node, data.ViewTables(node->Text()), true);
}

void TViewTable_Item::EnableActions(TObject*, bool enable)
{
    Switch(&TfrTableTree::imAddFilter, enable && static_cast<bool>(TableTreeHooks().EditFilter));
    Switch(&TfrTableTree::imEditor, enable && static_cast<bool>(TableTreeHooks().OpenTableRepository));
}

TFilterGroup_Item::TFilterGroup_Item(IDesignMainForm* host, TTreeView* tree)
    : TDefaultItem(host, tree, nullptr, "Shared Filters")
{
    UpdateImage();
}

void TFilterGroup_Item::EnableActions(TObject*, bool enable)
{
    Switch(&TfrTableTree::imAddFilter, enable && static_cast<bool>(TableTreeHooks().EditFilter));
}

void TFilterGroup_Item::Expand(TTreeNode* node)
{
    AddFilters(Host(), node, Data().SharedFilters());
}

TFilter_Item::TFilter_Item(IDesignMainForm* host, TTreeNode* parentNode, const std::string& title, int id)
    : TMasterParent_Item(host, nullptr, parentNode, title), ID(id)
{
    UpdateImage();
}

TUnion_Item::TUnion_Item(IDesignMainForm* host, TTreeNode* parentNode, const std::string& text, int viewID,
                         int linkToView, bool hasChildren)
    : TMasterParent_Item(host, nullptr, parentNode, text), ViewID(viewID), LinkToView(linkToView),
      Children(hasChildren)
{
    UpdateImage();
}

void TUnion_Item::EnableActions(TObject*, bool enable)
{
    // A linked view, with LinkToView nonzero, takes no sub views and no links, which matches
    // LinkView's rule that linkTo must not itself be linked.
    Switch(&TfrTableTree::imAddView, enable && LinkToView == 0);
    Switch(&TfrTableTree::imLinkView, enable && LinkToView == 0);
}

void TUnion_Item::Expand(TTreeNode* node)
{
    AddViews(Host(), node, Data().SubViews(ViewID));
}

} // namespace orv::config::tables
