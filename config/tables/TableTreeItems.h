/*
 * Declares the items behind each kind of table-tree node, all deriving from TDefaultItem and
 * overriding its image index, kind, command enabling and Expand. Tables and view tables share
 * TCustomTable_Item, whose image comes from the KSN$TableTest flags the row was read with. Views
 * keep their id, linked view and child count so the node can be drawn and expanded without another
 * query.
 */
#pragma once
// The items behind the table tree's nodes: masters, their tables and view
// tables, views, filters and the shared filters group. Each reads its
// children from the database when its node expands.

#include "repository/designer/DesignItems.h"

#include <cstdint>

namespace orv::config::tables {

using repository::designer::IDesignMainForm;
using repository::designer::TDefaultItem;

class TMaster_Item : public TDefaultItem
{
public:
    TMaster_Item(IDesignMainForm* host, platform::ui::TTreeView* tree, platform::ui::TTreeNode* parentNode,
                 const std::string& name, int32_t flags);
    // The master's FLAGS as read from KSN$TABLEMASTER.
    int32_t Flags = 0;

    int GetImageIndex() override { return 1; }
    void EnableActions(platform::component::TObject* sender, bool enable) override;
    void Expand(platform::ui::TTreeNode* node) override;
    char GetKind() override { return 'M'; }
};

// Every item that belongs to a master.
class TMasterParent_Item : public TDefaultItem
{
public:
    using TDefaultItem::TDefaultItem;
};

class TCustomTable_Item : public TMasterParent_Item
{
public:
    TCustomTable_Item(IDesignMainForm* host, platform::ui::TTreeNode* parentNode, const std::string& name,
                      int32_t flags);
    // KSN$TableTest flag bits; through GetFlagsImage they pick the node's image.
    int32_t Flags = 0;

    static int GetFlagsImage(int32_t flags);
    // The image follows the flags via Tdm::ObjectImageIndex, so a change of Flags changes the
    // image.
    int GetImageIndex() override { return GetFlagsImage(Flags); }
    // The table's filters.
    void Expand(platform::ui::TTreeNode* node) override;
};

class TTable_Item : public TCustomTable_Item
{
public:
    using TCustomTable_Item::TCustomTable_Item;
    void EnableActions(platform::component::TObject* sender, bool enable) override;
    // Filters, detail tables, then view tables.
    void Expand(platform::ui::TTreeNode* node) override;
};

class TViewTable_Item : public TCustomTable_Item
{
public:
    using TCustomTable_Item::TCustomTable_Item;
    void EnableActions(platform::component::TObject* sender, bool enable) override;
};

class TFilterGroup_Item : public TDefaultItem
{
public:
    TFilterGroup_Item(IDesignMainForm* host, platform::ui::TTreeView* tree);
    int GetImageIndex() override { return 13; }
    void EnableActions(platform::component::TObject* sender, bool enable) override;
    void Expand(platform::ui::TTreeNode* node) override;
};

class TFilter_Item : public TMasterParent_Item
{
public:
    TFilter_Item(IDesignMainForm* host, platform::ui::TTreeNode* parentNode, const std::string& title, int id);
    int ID = 0;
    // Filters are always leaves.
    bool HasChildren() override { return false; }
    int GetImageIndex() override { return 13; }
};

// A view of a master.
class TUnion_Item : public TMasterParent_Item
{
public:
    TUnion_Item(IDesignMainForm* host, platform::ui::TTreeNode* parentNode, const std::string& text, int viewID,
                int linkToView, bool hasChildren);
    int ViewID = 0;
    // The id of the view this one shows; nonzero marks a linked view.
    int LinkToView = 0;
    // Taken from the child count read with the view, so the node offers expansion without reading
    // its sub views.
    bool Children = false;

    bool HasChildren() override { return Children; }
    // Linked views use image 12, others 11.
    int GetImageIndex() override { return LinkToView != 0 ? 12 : 11; }
    void EnableActions(platform::component::TObject* sender, bool enable) override;
    void Expand(platform::ui::TTreeNode* node) override;
};

} // namespace orv::config::tables
