#pragma once
// The table tree: masters with their tables, views and filters, and the
// shared filters; its popup commands change the table configuration and
// then the tree itself, without reading the level again.

#include "config/tables/TableTreeData.h"
#include "platform/ui/Frame.h"
#include "repository/designer/DesignItems.h"

#include <memory>
#include <string>

namespace orv::platform::ui {
class TMenuItem;
class TPopupMenu;
class TTreeNode;
class TTreeView;
}

namespace orv::config::tables {

class TfmEditTableName;
class TfmEditView;
class TfrConfigView;
class TfrTableList;
class TMaster_Item;

class TfrTableTree : public platform::ui::TFrame
{
    ORV_CLASS(TfrTableTree, platform::ui::TFrame)

public:
    explicit TfrTableTree(platform::component::TComponent* owner);
    ~TfrTableTree() override;

    platform::ui::TTreeView* Tree;
    platform::ui::TPopupMenu* ppTree;
    platform::ui::TMenuItem* imAddView;
    platform::ui::TMenuItem* imLinkView;
    platform::ui::TMenuItem* imAddFilter;
    platform::ui::TMenuItem* imAddTable;
    platform::ui::TMenuItem* imCreateMaster;
    platform::ui::TMenuItem* imDelete;
    platform::ui::TMenuItem* imPermissions;
    platform::ui::TMenuItem* imExport;
    platform::ui::TMenuItem* imEditor;
    platform::ui::TMenuItem* imTreeProp;

    // Keeps the host and registers the five item kinds with it.
    void SetHost(repository::designer::IDesignMainForm* host);
    repository::designer::IDesignMainForm* Host() const { return m_host; }
    // The panes it shows and the list whose images it refreshes.
    void SetPanes(TfrConfigView* configView, TfrTableList* tableList);
    // Removes the popup menu (the view picker).
    void RemovePopup();

    void FillRoots();
    void ClearTree();
    void BuildClassLists();
    // The class names of a mode's list ("I" has none), each ending CR LF.
    const std::string& ClassList(char mode) const;
    void RefreshTableImages(const std::string& table);

    // The master above item; "Master not found." when there is none.
    TMaster_Item* FindMasterItem(repository::designer::TDefaultItem* item);
    std::string GetMasterName(repository::designer::TDefaultItem* item);
    std::string GetCurrentMasterName();

    // The popup opens: the current item's commands are switched.
    void ppTreePopup();

    // The commands on the host's current item.
    void imCreateMasterClick();
    void imAddTableClick();
    void imAddViewClick();
    void imLinkViewClick();
    void imAddFilterClick();
    void imTreePropClick();
    void imEditorClick();
    void imExportClick();
    // Whether the node shown may be left: its panes' typed rows posted.
    bool CanLeaveNode();
    void imDeleteClick();
    void EditMaster();
    void EditView();

private:
    struct THostLife;
    void HostGone();
    void Status(platform::ui::TTreeNode* node);
    void SelectView(repository::designer::TDefaultItem* item);
    repository::designer::TDefaultItem* Current() const;
    void SelectNode(platform::ui::TTreeNode* node);

    repository::designer::IDesignMainForm* m_host = nullptr;
    THostLife* m_life = nullptr;
    platform::ui::TTreeNode* m_statusNode = nullptr;
    TfrConfigView* m_configView = nullptr;
    TfrTableList* m_tableList = nullptr;
    TClassLists m_classLists;
    std::unique_ptr<TfmEditTableName> m_addTableDialog;
    std::unique_ptr<TfmEditView> m_viewDialog;
};

// The frame whose menu items the items' commands switch: the System
// Designer's, or the view picker's while it is open.
TfrTableTree*& frTableTree();

} // namespace orv::config::tables
