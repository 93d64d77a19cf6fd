/*
 * Mirrors a tree of nodes onto a QTreeWidget. TTreeNodes owns the root nodes and each node owns
 * its children through unique_ptr lists, while each node owns one QTreeWidgetItem that stores the
 * node's address, so NodeOf can map widget signals back to nodes. Every insertion goes through
 * InsertAt, which puts the node at the same index in the list and in the widget. Sorting reorders
 * the lists first, and FollowNodeOrder then moves the widget's items to match. Widget signals for
 * the current item, expansion and collapse become the view's events; the m_updating and
 * m_expanding flags silence those handlers while code moves items itself, and TDragTreeWidget
 * routes drags to the view's drag events.
 */
#include "platform/ui/TreeView.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/ComponentReference.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/QtBridge.h"

#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QDropEvent>
#include <QMimeData>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TTreeView, TWinControl)

// --- TTreeNode ---

TTreeNode::TTreeNode(TTreeView* owner, TTreeNode* parent)
    : m_owner(owner), m_parent(parent), m_item(new QTreeWidgetItem())
{
    // The node's address goes into column 0's user role as an integer; NodeOf reads it back to
    // find the node for any item a signal names.
    m_item->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(this)));
}

// Children are popped one at a time, so each child's destructor fires its own OnDeletion and
// deletes its own item before this node's item goes.
TTreeNode::~TTreeNode()
{
    // Children first: deleting this item would take theirs along.
    while (!m_children.empty())
        m_children.pop_back();
    // Clearing the view's pointer keeps the currentItemChanged handler from calling UpdateIcon on
    // a freed node.
    if (m_owner->m_lastSelected == this)
        m_owner->m_lastSelected = nullptr;
    // OnDeletion runs after the children are gone but while this node's item still exists.
    Guarded([this] { m_owner->OnDeletion(m_owner, this); });
    // Deleting a QTreeWidgetItem also takes it out of its parent item or tree.
    delete m_item;
}

void TTreeNode::SetText(const std::string& text)
{
    // Compared before assigning, so setting the same text again never moves the node.
    const bool moved = text != m_text;
    m_text = text;
    m_item->setText(0, QStr(text));
    // InsertAt calls SetText before the node is in its sibling list; Index is then -1 and
    // PlaceSorted returns at once, leaving placement to InsertAt.
    if (moved && m_owner->m_sortType == stText)
        m_owner->PlaceSorted(this);
}

void TTreeNode::UpdateIcon()
{
    TCustomImageList* images = m_owner->Images();
    // The selected image is used only while the node is current and SelectedIndex is set. For
    // example, with ImageIndex 2 and SelectedIndex -1, a current node still shows image 2.
    int index = Selected() && m_selectedIndex >= 0 ? m_selectedIndex : m_imageIndex;
    // With no image list, or an index outside 0..Count-1, the icon is cleared.
    if (images && index >= 0 && index < images->Count())
        m_item->setIcon(0, QIcon(images->Pixmap(index)));
    else
        m_item->setIcon(0, QIcon());
}

void TTreeNode::SetImageIndex(int v)
{
    m_imageIndex = v;
    UpdateIcon();
}

void TTreeNode::SetSelectedIndex(int v)
{
    m_selectedIndex = v;
    UpdateIcon();
}

bool TTreeNode::HasChildren() const
{
    // The flag lets a node show an expander before any child exists, so OnExpanding can add the
    // children when the node first opens.
    return m_hasChildren || !m_children.empty();
}

void TTreeNode::SetHasChildren(bool v)
{
    m_hasChildren = v;
    // ShowIndicator forces the expander; the other policy shows it only while the item actually
    // has children.
    m_item->setChildIndicatorPolicy(v ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

int TTreeNode::Index() const
{
    // Linear search; -1 when the node is not in its parent's list.
    auto& sibs = m_owner->m_nodes->Siblings(m_parent);
    for (size_t i = 0; i < sibs.size(); ++i)
        if (sibs[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    auto& sibs = m_owner->m_nodes->Siblings(m_parent);
    int i = Index();
    // The last sibling gets nullptr.
    return i + 1 < static_cast<int>(sibs.size()) ? sibs[static_cast<size_t>(i + 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    auto& sibs = m_owner->m_nodes->Siblings(m_parent);
    int i = Index();
    return i > 0 ? sibs[static_cast<size_t>(i - 1)].get() : nullptr;
}

int TTreeNode::Level() const
{
    int level = 0;
    // Counts ancestors: a root is level 0 and its child is level 1.
    for (TTreeNode* p = m_parent; p; p = p->m_parent)
        ++level;
    return level;
}

bool TTreeNode::Expanded() const
{
    return m_item->isExpanded();
}

void TTreeNode::Expand(bool recurse)
{
    // HasChildren is checked before OnExpanding is asked, so a node must have children or the flag
    // set. m_expanding makes the itemExpanded handler skip its second OnExpanding query;
    // OnExpanded is then fired here.
    if (!Expanded() && HasChildren() && m_owner->CanExpand(this)) {
        m_owner->m_expanding = true;
        m_item->setExpanded(true);
        m_owner->m_expanding = false;
        m_owner->OnExpanded(m_owner, this);
    }
    // Recursion runs over the children whether or not this node was opened or refused.
    if (recurse)
        for (auto& c : m_children)
            c->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    // Collapse fires no event after the fact, only OnCollapsing beforehand.
    if (Expanded() && m_owner->CanCollapse(this)) {
        m_owner->m_expanding = true;
        m_item->setExpanded(false);
        m_owner->m_expanding = false;
    }
    if (recurse)
        for (auto& c : m_children)
            c->Collapse(true);
}

bool TTreeNode::Selected() const
{
    // Selected means being the widget's current item, not a member of Qt's selection set.
    return m_owner->Tree()->currentItem() == m_item;
}

void TTreeNode::SetSelected(bool v)
{
    // Deselecting a node that is not current changes nothing.
    if (v)
        m_owner->SetSelected(this);
    else if (Selected())
        m_owner->SetSelected(nullptr);
}

void TTreeNode::MakeVisible()
{
    TTreeView* owner = m_owner;
    // Scrolls to the deepest folder still present when opening the folders freed the node.
    owner->Tree()->scrollToItem(owner->OpenFoldersAbove(this)->m_item);
}

void TTreeNode::Delete()
{
    // Throws when the node is not in its sibling list.
    m_owner->m_nodes->Delete(this);
}

void TTreeNode::DeleteChildren()
{
    // m_hasChildren is left as it is, so a flagged node keeps its expander after losing its
    // children.
    while (!m_children.empty())
        m_children.pop_back();
}

// --- TTreeNodes ---

std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::Siblings(TTreeNode* parent)
{
    // A null parent stands for the list of roots.
    return parent ? parent->m_children : m_roots;
}

int TTreeNodes::Count() const
{
    // Builds the full node list on every call, so the cost grows with the size of the tree.
    return static_cast<int>(AllNodes().size());
}

TTreeNode* TTreeNodes::GetFirstNode() const
{
    return m_roots.empty() ? nullptr : m_roots.front().get();
}

std::vector<TTreeNode*> TTreeNodes::AllNodes() const
{
    std::vector<TTreeNode*> all;
    // A std::function is needed so the lambda can call itself. The order is pre-order: a node,
    // then all its descendants, then its next sibling.
    std::function<void(const std::vector<std::unique_ptr<TTreeNode>>&)> walk = [&](const auto& list) {
        for (const auto& n : list) {
            all.push_back(n.get());
            walk(n->m_children);
        }
    };
    walk(m_roots);
    return all;
}

TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, int index, const std::string& text, void* data)
{
    auto& sibs = Siblings(parent);
    // A sorted tree ignores the requested index and places the node by its text.
    if (m_owner->m_sortType == stText)
        index = m_owner->SortedIndex(parent, text, nullptr);
    auto node = std::unique_ptr<TTreeNode>(new TTreeNode(m_owner, parent));
    TTreeNode* n = node.get();
    n->SetText(text);
    n->m_data = data;
    // List and widget are inserted at the same index, which keeps the two orders aligned.
    sibs.insert(sibs.begin() + index, std::move(node));
    if (parent) {
        parent->m_item->insertChild(index, n->m_item);
        // Reapplies the parent's own indicator policy; with the new child present, the indicator
        // shows under either policy.
        parent->SetHasChildren(parent->m_hasChildren);
    } else {
        m_owner->Tree()->insertTopLevelItem(index, n->m_item);
    }
    return n;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text)
{
    return AddObject(sibling, text, nullptr);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& text, void* data)
{
    // A null sibling makes the new node a root.
    TTreeNode* parent = sibling ? sibling->m_parent : nullptr;
    // Index equal to the sibling count appends the node after all current siblings.
    return InsertAt(parent, static_cast<int>(Siblings(parent).size()), text, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text)
{
    return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data)
{
    return InsertAt(parent, static_cast<int>(Siblings(parent).size()), text, data);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const std::string& text)
{
    return InsertObject(sibling, text, nullptr);
}

TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const std::string& text, void* data)
{
    if (!sibling)
        return AddObject(nullptr, text, data);
    // Taking the sibling's index puts the new node before it and pushes the sibling down one
    // place.
    return InsertAt(sibling->m_parent, sibling->Index(), text, data);
}

void TTreeNodes::Delete(TTreeNode* node)
{
    if (!node)
        return;
    auto& sibs = Siblings(node->m_parent);
    // Looked up in the node's own parent list, so a node from another tree or an already removed
    // node is rejected.
    auto it = std::find_if(sibs.begin(), sibs.end(), [&](const auto& p) { return p.get() == node; });
    if (it == sibs.end())
        throw base::Exception("Tree node is not in the tree");
    // The node is moved out and erased before it is destroyed, so OnDeletion handlers no longer
    // find it among its siblings.
    std::unique_ptr<TTreeNode> gone = std::move(*it);
    sibs.erase(it);
    gone.reset();
}

void TTreeNodes::Clear()
{
    // Each root's destructor frees its subtree, firing OnDeletion once for every node.
    while (!m_roots.empty())
        m_roots.pop_back();
}

void TTreeNodes::BeginUpdate()
{
    // Calls don't nest: the first EndUpdate turns painting back on.
    m_owner->Tree()->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate()
{
    m_owner->Tree()->setUpdatesEnabled(true);
}

// --- TTreeView ---

static const TTypeInfo* TVChangedType()
{
    // Built once on first use; events with the same signature share the type.
    static const TTypeInfo* t = NewEventType<TTVChangedEvent>("TTVChangedEvent");
    return t;
}

static const TTypeInfo* TVChangingType()
{
    static const TTypeInfo* t = NewEventType<TTVChangingEvent>("TTVChangingEvent");
    return t;
}

void TTreeView::DeclareProperties(TPropertyTable<TTreeView>& p)
{
    p.Object("Images", &TTreeView::Images, &TTreeView::SetImages);
    p.Bool("ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly).Default(false);
    p.Bool("ShowRoot", &TTreeView::ShowRoot, &TTreeView::SetShowRoot).Default(true);
    p.Bool("HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection).Default(true);
    p.Bool("RowSelect", &TTreeView::RowSelect, &TTreeView::SetRowSelect).Default(false);
    p.Event("OnChange", TVChangedType(), &TTreeView::OnChange);
    p.Event("OnChanging", TVChangingType(), &TTreeView::OnChanging);
    // Expanding and collapsing events share the changing signature (sender, node, bool&), so they
    // are registered under the same event type.
    p.Event("OnExpanding", TVChangingType(), &TTreeView::OnExpanding);
    p.Event("OnExpanded", TVChangedType(), &TTreeView::OnExpanded);
    p.Event("OnCollapsing", TVChangingType(), &TTreeView::OnCollapsing);
    p.Event("OnDeletion", TVChangedType(), &TTreeView::OnDeletion);
}

namespace {

// The tree widget with its drag and drop handed to the tree view's events.
class TDragTreeWidget : public QTreeWidget
{
public:
    explicit TDragTreeWidget(TTreeView* view) : m_view(view) {}

protected:
    TTreeNode* Target(const QPointF& at) const { return m_view->NodeOf(itemAt(at.toPoint())); }
    // The other control a drag comes from; nullptr for the tree's own drags
    // (and drags from outside the program, handled as the tree's own).
    TControl* OtherSource(const QDropEvent* e) const
    {
        TControl* source = DragSourceOf(e->mimeData());
        return source == m_view ? nullptr : source;
    }
    bool Accepts(QDropEvent* e) const
    {
        // accept starts false, so a drag with no handler, over empty space, or onto the dragged
        // node itself is refused.
        TTreeNode* target = Target(e->position());
        bool accept = false;
        if (TControl* source = OtherSource(e)) {
            if (target)
                Guarded([&] { m_view->OnSourceDragOver(m_view, source, target, accept); });
            return accept;
        }
        // A drag from within the tree always carries the current node.
        TTreeNode* dragged = m_view->Selected();
        if (dragged && target && dragged != target)
            Guarded([&] { m_view->OnDragOver(m_view, dragged, target, accept); });
        return accept;
    }
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        QMimeData* data = QTreeWidget::mimeData(items);
        // Marks the data with this view so that other controls, and OtherSource here, can tell
        // where a drag came from.
        if (data)
            MarkDragData(*data, m_view);
        return data;
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        // Entry is accepted whenever dragging is on; dragMoveEvent decides at each position.
        if (m_view->DragNodes())
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (m_view->DragNodes() && Accepts(e))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override
    {
        // Asks the handlers again at the drop, since the answer can depend on the node under the
        // cursor.
        if (!m_view->DragNodes() || !Accepts(e)) {
            e->ignore();
            return;
        }
        TControl* source = OtherSource(e);
        TTreeNode* dragged = m_view->Selected();
        TTreeNode* target = Target(e->position());
        // A copy action keeps Qt from removing the dragged row itself: the
        // drop handler moves the node.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        if (source)
            Guarded([&] { m_view->OnSourceDragDrop(m_view, source, target); });
        else
            Guarded([&] { m_view->OnDragDrop(m_view, dragged, target); });
    }

private:
    TTreeView* m_view;
};

} // namespace

void TTreeView::SetDragNodes(bool v)
{
    m_dragNodes = v;
    SetItemViewDrags(Tree(), this, v, true);
}

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner), m_nodes(new TTreeNodes(this))
{
    // Single column with the header hidden: a node's text and icon live in column 0.
    auto* w = new TDragTreeWidget(this);
    w->setHeaderHidden(true);
    w->setColumnCount(1);
    SetWidget(w);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
    QObject::connect(w, &QTreeWidget::currentItemChanged, [this, w](QTreeWidgetItem* cur, QTreeWidgetItem* prev) {
        // Set while code changes the current item itself (undoing a refused change, reordering,
        // destroying), so none of those reach OnChanging or OnChange.
        if (m_updating)
            return;
        // A change overtaken on its way: the view opened a folder to show
        // the item, the folder read its children anew, and the item is freed
        // (its address may be a new item's by now); what is current now was
        // reported already.
        if (cur != w->currentItem())
            return;
        Guarded([&] {
            TTreeNode* node = NodeOf(cur);
            bool allow = true;
            // allow starts true, so with no handler every change goes through.
            OnChanging(this, node, allow);
            if (!allow) {
                m_updating = true;
                // Restoring the previous item under m_updating keeps the undo from counting as a
                // new change.
                w->setCurrentItem(prev);
                m_updating = false;
                return;
            }
            // The old node gets its normal image back before the new one gets its selected image;
            // m_lastSelected is used because the previous item may already be freed.
            if (TTreeNode* old = m_lastSelected)
                old->UpdateIcon();
            m_lastSelected = node;
            if (node)
                node->UpdateIcon();
            OnChange(this, node);
        });
    });
    QObject::connect(w, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem* item) {
        // Code-driven expansion fires OnExpanded itself, so the signal is ignored then.
        if (m_expanding)
            return;
        Guarded([&] {
            TTreeNode* node = NodeOf(item);
            if (!node)
                return;
            // A user's expansion arrives after the fact, so a refused one is closed again under
            // m_expanding.
            if (!CanExpand(node)) {
                m_expanding = true;
                item->setExpanded(false);
                m_expanding = false;
                return;
            }
            OnExpanded(this, node);
        });
    });
    // The user's collapse reaches us after the fact: a refused one is undone.
    QObject::connect(w, &QTreeWidget::itemCollapsed, [this](QTreeWidgetItem* item) {
        if (m_expanding)
            return;
        Guarded([&] {
            TTreeNode* node = NodeOf(item);
            if (node && !CanCollapse(node)) {
                m_expanding = true;
                item->setExpanded(true);
                m_expanding = false;
            }
        });
    });
    QObject::connect(w, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem*, int) {
        Guarded([this] { DoDblClick(); });
    });
    QObject::connect(w, &QTreeWidget::itemClicked, [this](QTreeWidgetItem*, int) { Guarded([this] { Click(); }); });
}

TTreeView::~TTreeView()
{
    // m_updating is set before the nodes are cleared, so the current item vanishing fires no
    // change events; OnDeletion still fires for each node.
    UnregisterDragSource(this);
    Destroying();
    m_updating = true;
    m_nodes->Clear();
}

bool TTreeView::CanExpand(TTreeNode* node)
{
    // allow starts true, so with no handler expansion is allowed.
    bool allow = true;
    OnExpanding(this, node, allow);
    return allow;
}

bool TTreeView::CanCollapse(TTreeNode* node)
{
    bool allow = true;
    OnCollapsing(this, node, allow);
    return allow;
}

QTreeWidget* TTreeView::Tree() const
{
    return static_cast<QTreeWidget*>(Widget());
}

TTreeNode* TTreeView::NodeOf(QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    // An item without stored data reads as 0, which gives nullptr.
    return reinterpret_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<quintptr>());
}

TTreeNode* TTreeView::Selected() const
{
    return NodeOf(Tree()->currentItem());
}

void TTreeView::SetSelected(TTreeNode* node)
{
    // Changing the selection from code runs the change events too.
    if (node)
        node = OpenFoldersAbove(node);
    Tree()->setCurrentItem(node ? node->m_item : nullptr);
}

TTreeNode* TTreeView::OpenFoldersAbove(TTreeNode* node)
{
    std::vector<TTreeNode*> chain;
    // The chain runs root first. For root R, child A and grandchild B it is [R, A, B]: R is opened
    // and checked to still hold A, then A is opened and checked to still hold B.
    for (TTreeNode* n = node; n; n = n->m_parent)
        chain.insert(chain.begin(), n);
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        TTreeNode* folder = chain[i];
        folder->Expand(false);
        const auto& children = folder->m_children;
        const bool held = std::any_of(children.begin(), children.end(),
                                      [&](const auto& c) { return c.get() == chain[i + 1]; });
        // When OnExpanding rebuilt a folder's children, the old child is gone, so that folder is
        // returned instead.
        if (!held)
            return folder;
    }
    return node;
}

void TTreeView::SetSortType(TSortType v)
{
    m_sortType = v;
    // Turning sorting on sorts the whole tree at once; turning it off keeps the current order.
    if (v == stText)
        SortChildren(nullptr);
}

int TTreeView::SortedIndex(TTreeNode* parent, const std::string& text, const TTreeNode* node) const
{
    int index = 0;
    // Counts siblings whose text sorts at or before text. For siblings "a", "b", "b", "c" and text
    // "b" this gives 3, after the equal texts.
    for (const auto& sibling : m_nodes->Siblings(parent))
        if (sibling.get() != node && base::CompareCollated(sibling->Text(), text, true) <= 0)
            ++index;
    return index;
}

void TTreeView::FollowNodeOrder(TTreeNode* parent)
{
    QTreeWidget* tree = Tree();
    QTreeWidgetItem* parentItem = parent ? parent->m_item : nullptr;
    // Taking an item out forgets its expansion and may move the current
    // item: both come back, and nobody is told of a change that is none.
    QTreeWidgetItem* current = tree->currentItem();
    // Expansion is recorded across the whole subtrees of the moved siblings, so it can be restored
    // after the items are taken out.
    std::vector<QTreeWidgetItem*> expanded;
    std::function<void(TTreeNode*)> remember = [&](TTreeNode* n) {
        if (n->m_item->isExpanded())
            expanded.push_back(n->m_item);
        for (auto& c : n->m_children)
            remember(c.get());
    };
    auto& sibs = m_nodes->Siblings(parent);
    for (auto& n : sibs)
        remember(n.get());
    // The flags are saved and restored rather than cleared, so a caller already holding them keeps
    // them.
    const bool updating = m_updating, expanding = m_expanding;
    m_updating = m_expanding = true;
    // Slots before i already match the list, so each move fixes slot i. For list [a, b] and widget
    // [b, a]: at i=0, a is found at 1 and moved to 0, and at i=1, b is already at 1.
    for (int i = 0; i < static_cast<int>(sibs.size()); ++i) {
        QTreeWidgetItem* item = sibs[static_cast<size_t>(i)]->m_item;
        const int at = parentItem ? parentItem->indexOfChild(item) : tree->indexOfTopLevelItem(item);
        // -1 means the item is not under this parent; it is left alone.
        if (at == i || at < 0)
            continue;
        if (parentItem) {
            parentItem->takeChild(at);
            parentItem->insertChild(i, item);
        } else {
            tree->takeTopLevelItem(at);
            tree->insertTopLevelItem(i, item);
        }
    }
    for (QTreeWidgetItem* item : expanded)
        item->setExpanded(true);
    if (tree->currentItem() != current)
        tree->setCurrentItem(current);
    m_updating = updating;
    m_expanding = expanding;
}

void TTreeView::SortChildren(TTreeNode* parent)
{
    auto& sibs = m_nodes->Siblings(parent);
    // A stable sort keeps nodes with equal texts in their earlier order.
    std::stable_sort(sibs.begin(), sibs.end(), [](const auto& a, const auto& b) {
        return base::CompareCollated(a->Text(), b->Text(), true) < 0;
    });
    FollowNodeOrder(parent);
    // Recursion sorts every level below this one.
    for (auto& n : sibs)
        SortChildren(n.get());
}

void TTreeView::PlaceSorted(TTreeNode* node)
{
    auto& sibs = m_nodes->Siblings(node->m_parent);
    const int from = node->Index();
    if (from < 0)
        return;
    // With the node left out of the count, the result is its index in the list once it has been
    // erased. Example: for [a, c, d] with c renamed e, from is 1 and to is 2; erasing gives [a, d]
    // and inserting gives [a, d, e].
    const int to = SortedIndex(node->m_parent, node->Text(), node);
    if (to == from)
        return;
    std::unique_ptr<TTreeNode> moving = std::move(sibs[static_cast<size_t>(from)]);
    sibs.erase(sibs.begin() + from);
    sibs.insert(sibs.begin() + to, std::move(moving));
    FollowNodeOrder(node->m_parent);
}

void TTreeView::SetImages(TCustomImageList* images)
{
    SetComponentReference(this, m_images, images);
    // Each node's icon is refreshed, since indexes now refer to the new list.
    for (TTreeNode* n : m_nodes->AllNodes())
        n->UpdateIcon();
}

void TTreeView::SetShowRoot(bool v)
{
    m_showRoot = v;
    Tree()->setRootIsDecorated(v);
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const
{
    // The point is in control coordinates, while itemAt expects viewport coordinates.
    QPoint vp = Tree()->viewport()->mapFrom(Tree(), QPoint(x, y));
    return NodeOf(Tree()->itemAt(vp));
}

void TTreeView::FullExpand()
{
    // Each node still asks OnExpanding, so a refused node stays closed.
    for (auto& r : m_nodes->m_roots)
        r->Expand(true);
}

void TTreeView::FullCollapse()
{
    for (auto& r : m_nodes->m_roots)
        r->Collapse(true);
}

void TTreeView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // Drops the reference when the image list is removed, so Images no longer returns a freed
    // list.
    if (operation == opRemove && component == m_images)
        m_images = nullptr;
}

} // namespace orv::platform::ui
