/*
 * Shows masters (and, in design mode, a filter group) as root nodes whose children are built by
 * each node's item when the node expands; each node's Data holds a TDefaultItem that is freed when
 * the node is deleted. The frame depends on a host (IDesignMainForm) for the current item and
 * status, and in SetHost it registers show and hide callbacks for each kind of item, which lead to
 * the TableTreeHooks panes and to the view-classes pane. Moving to another node first posts those
 * panes and is refused when posting fails. Popup commands act on the host's current item, which
 * ppTreePopup sets; they open dialogs or hooks, add nodes, or delete through TTableTreeCommands.
 * The global frTableTree names the tree that commands use and is cleared when that tree is
 * destroyed.
 */
#include "config/tables/TfrTableTree.h"

#include "config/tables/TableTreeCommands.h"
#include "config/tables/TableTreeHooks.h"
#include "config/tables/TableTreeItems.h"
#include "config/tables/TfmEditTableName.h"
#include "config/tables/TfmEditView.h"
#include "config/tables/TfrConfigView.h"
#include "config/tables/TfrTableList.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"

namespace orv::config::tables {

using namespace orv::platform;
using namespace orv::platform::ui;
using base::Trim;
using base::UpperCase;
using component::TObject;
using repository::designer::IDesignMainForm;
using repository::designer::TDefaultItem;

namespace {

// A null node gives a null item.
TDefaultItem* ItemOf(TTreeNode* node)
{
    return node ? static_cast<TDefaultItem*>(node->Data()) : nullptr;
}

// Only an explicit Yes counts as confirmation.
bool Confirmed(const std::string& text)
{
    return TDialogService::MessageDlg(text, mtConfirmation, mbYesNo) == mrYes;
}

} // namespace

// A function-local static that is returned by reference, so callers such as SelectLinkedView can
// set it again.
TfrTableTree*& frTableTree()
{
    static TfrTableTree* frame = nullptr;
    return frame;
}

// Lives in the host's registered callbacks: the host frees them while it is
// still whole, so the tree lets go of its items (which ask the host) then.
struct TfrTableTree::THostLife
{
    // Shared through the master show callback; when the host frees its callbacks, the last copy is
    // destroyed and calls HostGone. The tree destructor sets Frame to null so a destroyed frame is
    // never called.
    TfrTableTree* Frame = nullptr;
    THostLife() = default;
    THostLife(const THostLife&) = delete;
    THostLife& operator=(const THostLife&) = delete;
    ~THostLife()
    {
        if (Frame)
            Frame->HostGone();
    }
};

ORV_IMPLEMENT_CLASS_NO_PROPS(TfrTableTree, TFrame)

TfrTableTree::TfrTableTree(component::TComponent* owner) : TFrame(owner)
{
    Tree = new TTreeView(this);
    Tree->SetParent(this);
    Tree->SetAlign(alClient);
    Tree->SetReadOnly(true);
    Tree->SetHideSelection(false);
    // Its selected master is dragged into System Designer projects.
    Tree->SetDragNodes(true);
    if (core::dm && core::dm->ilMain)
        Tree->SetImages(core::dm->ilMain.get());
    // Children are rebuilt on each expansion: the old ones are deleted and the item adds them
    // again; a node without an item is left as it is.
    Tree->OnExpanding.Set([this](TObject*, TTreeNode* node, bool&) {
        TDefaultItem* item = ItemOf(node);
        if (!item)
            return;
        node->DeleteChildren();
        item->Expand(node);
    });
    // A pane's row the database refuses keeps its node, the row in edit.
    Tree->OnChanging.Set([this](TObject*, TTreeNode*, bool& allow) { allow = CanLeaveNode(); });
    // Status records the node and passes it to the host, which uses it for its status display.
    Tree->OnChange.Set([this](TObject*, TTreeNode* node) { Status(node); });
    Tree->OnEnter.Set([this](TObject*) { Status(Tree->Selected()); });
    // Runs for each node removed, including by Items().Clear(): the host is never left holding a
    // deleted status node, and Data is set to null before the item is detached and freed.
    Tree->OnDeletion.Set([this](TObject*, TTreeNode* node) {
        if (node == m_statusNode) {
            m_statusNode = nullptr;
            if (m_host)
                m_host->SetStatus(nullptr);
        }
        if (TDefaultItem* item = ItemOf(node)) {
            node->SetData(nullptr);
            item->Detach();
            delete item;
        }
    });

    ppTree = new TPopupMenu(this);
    // enabled gives each item its starting state; an item with no handler, such as the separator,
    // gets no click action.
    auto item = [&](const char* caption, const char* shortCut, bool enabled, void (TfrTableTree::*click)()) {
        auto* m = new TMenuItem(this);
        m->SetCaption(caption);
        if (*shortCut)
            m->SetShortCut(TextToShortCut(shortCut));
        m->SetEnabled(enabled);
        if (click)
            m->OnClick.Set([this, click](TObject*) { (this->*click)(); });
        ppTree->Items()->Add(m);
        return m;
    };
    imAddView = item("Add View", "Ins", false, &TfrTableTree::imAddViewClick);
    imLinkView = item("Link View", "", false, &TfrTableTree::imLinkViewClick);
    imAddFilter = item("Add Filter", "Ctrl+Ins", false, &TfrTableTree::imAddFilterClick);
    imAddTable = item("Add Table", "", false, &TfrTableTree::imAddTableClick);
    imCreateMaster = item("Create master", "", true, &TfrTableTree::imCreateMasterClick);
    imDelete = item("Delete", "Ctrl+Del", true, &TfrTableTree::imDeleteClick);
    item("-", "", true, nullptr);
    imPermissions = item("Permissions...", "", false, nullptr);
    imExport = item("Export...", "", false, &TfrTableTree::imExportClick);
    imEditor = item("Editor", "Shift+Enter", false, &TfrTableTree::imEditorClick);
    imTreeProp = item("Properties", "Enter", true, &TfrTableTree::imTreePropClick);
    ppTree->OnPopup.Set([this](TObject*) { ppTreePopup(); });
    Tree->SetPopupMenu(ppTree);
}

// The tree cuts its link to the life object first, so the host freeing its callbacks later does
// not call HostGone on a destroyed frame; it clears only while a host remains, because items use
// the host.
TfrTableTree::~TfrTableTree()
{
    if (m_life)
        m_life->Frame = nullptr;
    if (m_host)
        ClearTree();
    if (frTableTree() == this)
        frTableTree() = nullptr;
}

// Called while the host is still whole: the items are freed first, then the host and the life
// object (now being destroyed) are forgotten.
void TfrTableTree::HostGone()
{
    ClearTree();
    m_host = nullptr;
    m_life = nullptr;
}

// Only the master show callback captures life, so life outlives this call only while the host
// keeps that callback.
void TfrTableTree::SetHost(IDesignMainForm* host)
{
    m_host = host;
    auto life = std::make_shared<THostLife>();
    life->Frame = this;
    m_life = life.get();
    // One hide callback hides the table pane for masters, tables and view tables alike.
    auto hideTable = [](TDefaultItem*) {
        if (TableTreeHooks().HideTablePane)
            TableTreeHooks().HideTablePane();
    };
    host->RegisterItemKind<TMaster_Item>(
        [life](TDefaultItem* item) {
            if (TableTreeHooks().ShowMaster)
                TableTreeHooks().ShowMaster(item->Name());
        },
        hideTable);
    host->RegisterItemKind<TTable_Item>(
        [](TDefaultItem* item) {
            if (TableTreeHooks().ShowTable)
                TableTreeHooks().ShowTable(item->Name());
        },
        hideTable);
    host->RegisterItemKind<TViewTable_Item>(
        [](TDefaultItem* item) {
            if (TableTreeHooks().ShowViewTable)
                TableTreeHooks().ShowViewTable(item->Name());
        },
        hideTable);
    // Views show in the view-classes pane through SelectView, and leaving a view hides that pane.
    host->RegisterItemKind<TUnion_Item>([this](TDefaultItem* item) { SelectView(item); },
                                        [this](TDefaultItem*) {
                                            if (m_configView)
                                                m_configView->HideView();
                                        });
    host->RegisterItemKind<TFilter_Item>(
        [](TDefaultItem* item) {
            if (TableTreeHooks().ShowFilter)
                TableTreeHooks().ShowFilter(static_cast<TFilter_Item*>(item)->ID);
        },
        [](TDefaultItem*) {
            if (TableTreeHooks().HideFilter)
                TableTreeHooks().HideFilter();
        });
    // A host that keeps no callbacks (the view picker) ends the tree itself.
    if (life.use_count() == 1) {
        // Only the local copy remains, so nothing would ever call HostGone; clearing both links
        // keeps the destructor away from the freed life object.
        life->Frame = nullptr;
        m_life = nullptr;
    }
}

void TfrTableTree::SetPanes(TfrConfigView* configView, TfrTableList* tableList)
{
    m_configView = configView;
    m_tableList = tableList;
}

void TfrTableTree::RemovePopup()
{
    Tree->SetPopupMenu(nullptr);
}

void TfrTableTree::Status(TTreeNode* node)
{
    m_statusNode = node;
    if (m_host)
        m_host->SetStatus(node);
}

// The view-classes pane posts first; when it refuses, the hook panes are not posted and the node
// change is refused.
bool TfrTableTree::CanLeaveNode()
{
    // A node being deleted takes its panes' rows along.
    if (!m_statusNode)
        return true;
    if (m_configView && !m_configView->PostOrSay())
        return false;
    return !TableTreeHooks().PostPanes || TableTreeHooks().PostPanes();
}

// The class lists are reloaded on every view selection; a linked view (LinkToView not 0) is not
// shown in the pane.
void TfrTableTree::SelectView(TDefaultItem* item)
{
    auto* view = static_cast<TUnion_Item*>(item);
    BuildClassLists();
    if (view->LinkToView == 0 && m_configView)
        m_configView->ShowView(view->ViewID);
}

// The filter group comes first and only in design mode; masters follow in the order TTableTreeData
// returns them.
void TfrTableTree::FillRoots()
{
    Tree->Items().BeginUpdate();
    if (m_host && m_host->IsDesignMode())
        new TFilterGroup_Item(m_host, Tree);
    for (const TMasterRow& m : TTableTreeData(*core::dm).Masters())
        new TMaster_Item(m_host, Tree, nullptr, m.Name, m.Flags);
    Tree->Items().EndUpdate();
}

// The panes are hidden before the nodes go, and each node deletion frees its item through
// OnDeletion.
void TfrTableTree::ClearTree()
{
    if (m_configView)
        m_configView->HideView();
    if (TableTreeHooks().HideTablePane)
        TableTreeHooks().HideTablePane();
    Tree->Items().Clear();
}

void TfrTableTree::BuildClassLists()
{
    // The whole map is replaced, so references from ClassList earlier are no longer valid.
    m_classLists = TTableTreeData(*core::dm).ClassLists();
}

// A mode with no entry gives a static empty string.
const std::string& TfrTableTree::ClassList(char mode) const
{
    static const std::string none;
    auto it = m_classLists.find(mode);
    return it == m_classLists.end() ? none : it->second;
}

// The image is worked out once; root nodes (masters) are skipped even when their text equals the
// table name, and every other node with that text gets it as both image and selected image.
void TfrTableTree::RefreshTableImages(const std::string& table)
{
    const int image = core::Tdm::ObjectImageIndex(TTableTreeData(*core::dm).TableFlags(table));
    if (m_tableList)
        m_tableList->SetImageOf(table, image);
    for (TTreeNode* node : Tree->Items().AllNodes())
        if (node->Parent() && node->Text() == table) {
            node->SetImageIndex(image);
            node->SetSelectedIndex(image);
        }
}

// The walk starts at the item's own node and goes up through its parents; a null item, or a chain
// with no master, throws.
TMaster_Item* TfrTableTree::FindMasterItem(TDefaultItem* item)
{
    for (TTreeNode* node = item ? item->Node() : nullptr; node; node = node->Parent())
        if (auto* master = dynamic_cast<TMaster_Item*>(ItemOf(node)))
            return master;
    throw base::Exception("Master not found.");
}

std::string TfrTableTree::GetMasterName(TDefaultItem* item)
{
    return FindMasterItem(item)->Name();
}

std::string TfrTableTree::GetCurrentMasterName()
{
    TDefaultItem* item = Current();
    if (dynamic_cast<TMaster_Item*>(item))
        return item->Name();
    return GetMasterName(item);
}

TDefaultItem* TfrTableTree::Current() const
{
    return m_host ? m_host->GetCurrentItem() : nullptr;
}

// The current item is reset first, so a popup with no node selected leaves no stale item for the
// commands that read Current().
void TfrTableTree::ppTreePopup()
{
    if (!m_host)
        return;
    m_host->SetCurrentItem(ppTree, nullptr);
    if (TTreeNode* node = Tree->Selected())
        m_host->SetCurrentItem(ppTree, ItemOf(node));
}

void TfrTableTree::SelectNode(TTreeNode* node)
{
    if (node)
        Tree->SetSelected(node);
}

// ---------------------------------------------------------------- commands

void TfrTableTree::imCreateMasterClick()
{
    // Example: "  orders " becomes the root master "ORDERS", with flags 1 when the permissions box
    // is checked and 0 otherwise.
    auto dialog = std::make_unique<TfmEditTableName>(nullptr);
    dialog->PrepareNewMaster();
    if (dialog->ShowModal() != mrOk)
        return;
    auto* item = new TMaster_Item(m_host, Tree, nullptr, UpperCase(Trim(dialog->edMaster->Text())),
                                  dialog->cbPermissions->Checked() ? 1 : 0);
    SelectNode(item->Node());
}

// Only a table node accepts this command; the dialog is kept and reused for later calls, and the
// new table node goes under the current one.
void TfrTableTree::imAddTableClick()
{
    auto* item = dynamic_cast<TTable_Item*>(Current());
    if (!item)
        return;
    if (!m_addTableDialog)
        m_addTableDialog = std::make_unique<TfmEditTableName>(nullptr);
    TfmEditTableName& dialog = *m_addTableDialog;
    dialog.PrepareAddTable(GetMasterName(item), item->Name());
    // The dialog's OK stored the table.
    if (dialog.ShowModal() != mrOk)
        return;
    const std::string table = Trim(dialog.cbTables->Text());
    auto* added = new TTable_Item(m_host, item->Node(), UpperCase(table), 0);
    SelectNode(added->Node());
}

void TfrTableTree::imAddViewClick()
{
    TDefaultItem* item = Current();
    auto* view = dynamic_cast<TUnion_Item*>(item);
    // Only a master or an unlinked view accepts a new view; for a master, view id 0 is passed to
    // Prepare.
    if (!dynamic_cast<TMaster_Item*>(item) && !(view && view->LinkToView == 0))
        return;
    if (!m_viewDialog)
        m_viewDialog = std::make_unique<TfmEditView>(nullptr);
    m_viewDialog->Prepare(false, view ? view->ViewID : 0, GetCurrentMasterName());
    if (m_viewDialog->ShowModal() != mrOk)
        return;
    auto* added = new TUnion_Item(m_host, item->Node(), m_viewDialog->edTitle->Text(), m_viewDialog->SavedViewID, 0,
                                  false);
    SelectNode(added->Node());
}

void TfrTableTree::imLinkViewClick()
{
    auto* view = dynamic_cast<TUnion_Item*>(Current());
    if (!view || view->LinkToView != 0)
        return;
    int linkTo = 0;
    // The picker's tree switches the commands while it is open.
    if (!SelectLinkedView(linkTo))
        return;
    // The command returns the title and id for the new view node, which is added under the current
    // view with linkTo as its link.
    const TLinkedView linked = TTableTreeCommands(*core::dm).LinkView(view->ViewID, GetMasterName(view), linkTo);
    new TUnion_Item(m_host, view->Node(), linked.Title, linked.ViewID, linkTo, false);
}

void TfrTableTree::imAddFilterClick()
{
    TDefaultItem* item = Current();
    const auto& edit = TableTreeHooks().EditFilter;
    if (!item || !edit)
        return;
    // Id -1 asks the hook for a new filter; a table item passes its name, a filter group passes an
    // empty one. The hook fills in the id and title of the new node.
    const bool table = dynamic_cast<TCustomTable_Item*>(item) != nullptr;
    if (!table && !dynamic_cast<TFilterGroup_Item*>(item))
        return;
    int id = 0;
    std::string title;
    if (!edit(-1, table ? item->Name() : std::string(), id, title))
        return;
    auto* added = new TFilter_Item(m_host, item->Node(), title, id);
    SelectNode(added->Node());
}

// Called only from imTreePropClick when the current item is a master, so the static_cast later on
// relies on that check.
void TfrTableTree::EditMaster()
{
    TDefaultItem* item = Current();
    auto dialog = std::make_unique<TfmEditTableName>(nullptr);
    dialog->PrepareEditMaster(item->Name());
    if (dialog->ShowModal() != mrOk)
        return;
    item->Node()->SetText(UpperCase(Trim(dialog->edMaster->Text())));
    static_cast<TMaster_Item*>(item)->Flags = dialog->Flags;
}

void TfrTableTree::EditView()
{
    auto* view = static_cast<TUnion_Item*>(Current());
    if (!m_viewDialog)
        m_viewDialog = std::make_unique<TfmEditView>(nullptr);
    m_viewDialog->Prepare(true, view->ViewID, GetMasterName(view));
    if (m_viewDialog->ShowModal() != mrOk)
        return;
    // The node text is built by TViewRow from the dialog's position and title.
    TViewRow row;
    row.ViewPos = m_viewDialog->Position();
    row.Title = m_viewDialog->edTitle->Text();
    view->Node()->SetText(row.Text());
}

void TfrTableTree::imTreePropClick()
{
    TDefaultItem* item = Current();
    if (!item)
        return;
    // The kind of the current item picks the editor; items of any other kind do nothing.
    if (dynamic_cast<TMaster_Item*>(item)) {
        EditMaster();
    } else if (dynamic_cast<TCustomTable_Item*>(item)) {
        const auto& edit = TableTreeHooks().EditTableProperties;
        if (edit && edit(item->Name(), GetMasterName(item)))
            RefreshTableImages(item->Name());
    } else if (dynamic_cast<TUnion_Item*>(item)) {
        EditView();
    } else if (auto* filter = dynamic_cast<TFilter_Item*>(item)) {
        const auto& edit = TableTreeHooks().EditFilter;
        int id = filter->ID;
        std::string title;
        // The node text changes only when the filter hook reports success.
        if (edit && edit(filter->ID, std::string(), id, title))
            item->Node()->SetText(title);
    }
}

void TfrTableTree::imEditorClick()
{
    TDefaultItem* item = Current();
    if (dynamic_cast<TCustomTable_Item*>(item) && TableTreeHooks().OpenTableRepository)
        TableTreeHooks().OpenTableRepository(item->Name());
}

void TfrTableTree::imExportClick()
{
    TDefaultItem* item = Current();
    if (dynamic_cast<TMaster_Item*>(item) && TableTreeHooks().ExportTableMaster)
        TableTreeHooks().ExportTableMaster(item->Name());
}

// Each kind asks its own question before it is deleted; any other kind, such as the filter group,
// returns without deleting anything.
void TfrTableTree::imDeleteClick()
{
    TDefaultItem* item = Current();
    if (!item)
        return;
    TTreeNode* node = item->Node();
    const std::string text = node->Text();
    TTableTreeCommands commands(*core::dm);
    if (dynamic_cast<TMaster_Item*>(item)) {
        if (!Confirmed(TTableTreeCommands::MasterQuestion(text)))
            return;
        commands.DeleteMaster(text);
    } else if (dynamic_cast<TCustomTable_Item*>(item)) {
        TTreeNode* parent = node->Parent();
        const bool underMaster = parent && dynamic_cast<TMaster_Item*>(ItemOf(parent));
        if (!Confirmed(TTableTreeCommands::TableQuestion(text)))
            return;
        // The master name is looked up only for a detail table; the parent node's text is always
        // passed, or an empty string at the root.
        const TTableDeleteKind kind = commands.TableDeleteKind(underMaster, text);
        const std::string master = kind == TTableDeleteKind::DetailTable ? GetMasterName(item) : std::string();
        commands.DeleteTable(kind, text, parent ? parent->Text() : std::string(), master);
    } else if (auto* view = dynamic_cast<TUnion_Item*>(item)) {
        if (!Confirmed(TTableTreeCommands::ViewQuestion(text)))
            return;
        commands.DeleteView(view->ViewID);
    } else if (auto* filter = dynamic_cast<TFilter_Item*>(item)) {
        if (!Confirmed(TTableTreeCommands::FilterQuestion(text)))
            return;
        commands.DeleteFilter(filter->ID);
    } else {
        return;
    }
    // Deleting the node also removes its subtree, and OnDeletion frees the item of each removed
    // node.
    node->Delete();
}

} // namespace orv::config::tables
