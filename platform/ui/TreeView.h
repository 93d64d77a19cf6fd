#pragma once

#include "platform/ui/WinControl.h"

#include <memory>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace orv::platform::ui {

class TTreeView;
class TTreeNodes;
class TCustomImageList;

// stText: siblings stand in the order of their texts, compared without
// regard to case in the collation's order.
enum TSortType { stNone, stText };

// A node of a tree view: a text, a pointer-sized datum the program keeps
// with it, images, and children. A node may say it has children before any
// are added; they are then added on demand when it first expands.
class TTreeNode
{
public:
    ~TTreeNode();
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const std::string& Text() const { return m_text; }
    void SetText(const std::string& text);
    void* Data() const { return m_data; }
    void SetData(void* data) { m_data = data; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int v);
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int v);
    bool HasChildren() const;
    void SetHasChildren(bool v);

    TTreeNode* Parent() const { return m_parent; }
    int Count() const { return static_cast<int>(m_children.size()); }
    TTreeNode* Item(int index) const { return m_children.at(static_cast<size_t>(index)).get(); }
    TTreeNode* GetFirstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    int Index() const;
    int Level() const;
    TTreeView* TreeView() const { return m_owner; }

    bool Expanded() const;
    // Expanding asks OnExpanding first, which may add the children.
    void Expand(bool recurse = false);
    void Collapse(bool recurse = false);
    bool Selected() const;
    void SetSelected(bool v);
    void MakeVisible();
    void Delete();
    void DeleteChildren();

    // Platform side.
    QTreeWidgetItem* Item() const { return m_item; }

private:
    friend class TTreeNodes;
    friend class TTreeView;
    TTreeNode(TTreeView* owner, TTreeNode* parent);
    void UpdateIcon();

    TTreeView* m_owner;
    TTreeNode* m_parent;
    std::vector<std::unique_ptr<TTreeNode>> m_children;
    std::string m_text;
    void* m_data = nullptr;
    int m_imageIndex = -1;
    int m_selectedIndex = -1;
    bool m_hasChildren = false;
    QTreeWidgetItem* m_item;
};

// The nodes of a tree view.
class TTreeNodes
{
public:
    int Count() const;
    TTreeNode* GetFirstNode() const;
    // The top-level nodes.
    int RootCount() const { return static_cast<int>(m_roots.size()); }
    TTreeNode* Root(int index) const { return m_roots.at(static_cast<size_t>(index)).get(); }
    // Adds as the last sibling of sibling (a root when sibling is null).
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    TTreeNode* AddObject(TTreeNode* sibling, const std::string& text, void* data);
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const std::string& text, void* data);
    // Inserts before sibling.
    TTreeNode* Insert(TTreeNode* sibling, const std::string& text);
    TTreeNode* InsertObject(TTreeNode* sibling, const std::string& text, void* data);
    void Delete(TTreeNode* node);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    // Every node, depth first.
    std::vector<TTreeNode*> AllNodes() const;

private:
    friend class TTreeView;
    friend class TTreeNode;
    explicit TTreeNodes(TTreeView* owner) : m_owner(owner) {}
    TTreeNode* InsertAt(TTreeNode* parent, int index, const std::string& text, void* data);
    std::vector<std::unique_ptr<TTreeNode>>& Siblings(TTreeNode* parent);

    TTreeView* m_owner;
    std::vector<std::unique_ptr<TTreeNode>> m_roots;
};

using TTVChangedEvent = component::TEvent<component::TObject*, TTreeNode*>;
using TTVChangingEvent = component::TEvent<component::TObject*, TTreeNode*, bool&>;
using TTVExpandingEvent = component::TEvent<component::TObject*, TTreeNode*, bool&>;
using TTVExpandedEvent = component::TEvent<component::TObject*, TTreeNode*>;
// Sender, the dragged node, the node under the cursor, accept.
using TTVDragOverEvent = component::TEvent<component::TObject*, TTreeNode*, TTreeNode*, bool&>;
using TTVDragDropEvent = component::TEvent<component::TObject*, TTreeNode*, TTreeNode*>;
// Sender, the control the drag comes from (another tree or list of the
// program), the node under the cursor, accept.
using TTVSourceDragOverEvent = component::TEvent<component::TObject*, TControl*, TTreeNode*, bool&>;
using TTVSourceDragDropEvent = component::TEvent<component::TObject*, TControl*, TTreeNode*>;

class TTreeView : public TWinControl
{
    ORV_CLASS(TTreeView, TWinControl)

public:
    explicit TTreeView(component::TComponent* owner);
    ~TTreeView() override;

    TTreeNodes& Items() { return *m_nodes; }
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    TCustomImageList* Images() const { return m_images; }
    void SetImages(TCustomImageList* images);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    bool ShowRoot() const { return m_showRoot; }
    void SetShowRoot(bool v);
    bool HideSelection() const { return m_hideSelection; }
    void SetHideSelection(bool v) { m_hideSelection = v; }
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool v) { m_rowSelect = v; }
    // A sorted tree places a node among its siblings when it is added and
    // when its text changes; expansion and selection stay as they were.
    TSortType SortType() const { return m_sortType; }
    void SetSortType(TSortType v);
    // The node at a point of the control, nullptr when none.
    TTreeNode* GetNodeAt(int x, int y) const;
    void FullExpand();
    void FullCollapse();
    // Nodes dragged inside the tree: OnDragOver decides where one may go,
    // OnDragDrop moves it (the tree itself moves nothing). The selected node
    // can also be dragged to other controls, and drags from other controls
    // reach OnSourceDragOver and OnSourceDragDrop.
    bool DragNodes() const { return m_dragNodes; }
    void SetDragNodes(bool v);

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVExpandingEvent OnCollapsing;
    TTVExpandedEvent OnDeletion;
    TTVDragOverEvent OnDragOver;
    TTVDragDropEvent OnDragDrop;
    TTVSourceDragOverEvent OnSourceDragOver;
    TTVSourceDragDropEvent OnSourceDragDrop;

    void Notification(component::TComponent* component, component::TOperation operation) override;

    // Platform side.
    QTreeWidget* Tree() const;
    TTreeNode* NodeOf(QTreeWidgetItem* item) const;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    bool CanExpand(TTreeNode* node);
    bool CanCollapse(TTreeNode* node);
    // Opens the folders above node, the top one first, before the view is
    // asked to show it: a folder that reads its children anew as it opens
    // frees them, which the view must not meet half-way through making one
    // current. Returns node, or the deepest folder still there when the
    // opening freed node or a folder between.
    TTreeNode* OpenFoldersAbove(TTreeNode* node);
    // Where a node with that text goes among parent's children, other than
    // the node itself (after equal texts).
    int SortedIndex(TTreeNode* parent, const std::string& text, const TTreeNode* node) const;
    // The widget's children of parent put in the order of the node list.
    void FollowNodeOrder(TTreeNode* parent);
    void SortChildren(TTreeNode* parent);
    void PlaceSorted(TTreeNode* node);

    std::unique_ptr<TTreeNodes> m_nodes;
    TCustomImageList* m_images = nullptr;
    bool m_readOnly = false;
    bool m_showRoot = true;
    bool m_hideSelection = true;
    bool m_rowSelect = false;
    TSortType m_sortType = stNone;
    bool m_dragNodes = false;
    bool m_updating = false;
    bool m_expanding = false;
    TTreeNode* m_lastSelected = nullptr;
};

} // namespace orv::platform::ui
