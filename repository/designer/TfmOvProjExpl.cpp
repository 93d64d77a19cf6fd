/*
 * Builds and runs the designer's explorer window in code: a class tree and a project tree over the
 * open repository, a list of locked classes below them, and a status bar. Each tree node carries
 * an item object. That item fills the node's children on expanding and is freed when its node is
 * deleted. Once its node is selected or its menu is opened, it becomes the current item and is
 * asked through EnableActions to turn its commands on; those commands run through RunCommand. A
 * status for the selected node shows 300 ms after the selection settles, through hooks registered
 * per item type. The lock panel keeps its share of the height on resize, and the layout is stored
 * on close and restored on show.
 */
#include "repository/designer/TfmOvProjExpl.h"

#include "core/TFormsControl.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/Text.h"
#include "platform/os/Timer.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"
#include "repository/IBaseRPSLoader.h"
#include "repository/designer/DesignDialogs.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/ProjExplInternal.h"
#include "repository/designer/RepositoryExchange.h"

#include <algorithm>

namespace orv::repository::designer {

using namespace orv::platform;
using namespace orv::platform::ui;
using base::Exception;
using component::TComponent;
using component::TObject;

TfmOvProjExpl*& fmOvProjExpl()
{
    // This is null until the first window is constructed; the constructor claims it only when it
    // is empty, and the destructor releases it only if it holds that window.
    static TfmOvProjExpl* window = nullptr;
    return window;
}

ORV_IMPLEMENT_CLASS(TfmOvProjExpl, core::TfmT2Def)
void TfmOvProjExpl::DeclareProperties(component::TPropertyTable<TfmOvProjExpl>&) {}

TfmOvProjExpl::TfmOvProjExpl(TComponent* owner, TIBaseRPSLoader* store)
    : core::TfmT2Def(owner), m_store(store ? store : RPSLoader())
{
    // Every later call goes through m_store, so no window is built without one, whether it was
    // passed in or comes from the program-wide loader.
    if (!m_store)
        throw Exception("The class repository is not open");
    SetName("fmOvProjExpl");
    SetCaption("System Designer");
    SetHelpKeyword("system-designer");
    SetClientWidth(640);
    SetClientHeight(460);
    CreateComponents();
    // Published by name, as extensions of the window find them.
    for (const auto& [component, name] : std::initializer_list<std::pair<TComponent*, const char*>>{
             {CoolBar1, "CoolBar1"}, {cbxRPS, "cbxRPS"}, {btnAddRps, "btnAddRps"}, {pcLeft, "pcLeft"},
             {tsProject, "tsProject"}, {tvProj, "tvProj"}, {pcMain, "pcMain"}, {tsTree, "tsTree"},
             {tvMain, "tvMain"}, {Splitter1, "Splitter1"}, {Splitter2, "Splitter2"}, {pnBottom, "pnBottom"},
             {gdLock, "gdLock"}, {StatusBar, "StatusBar"}, {tm, "tm"}, {ActionList1, "ActionList1"},
             {acCheckOut, "acCheckOut"}, {acCheckIn, "acCheckIn"}, {acUndoCheckOut, "acUndoCheckOut"},
             {acHistory, "acHistory"}, {acOpen, "acOpen"}, {acDelete, "acDelete"}, {acExport, "acExport"},
             {acAddTo, "acAddTo"}, {ppMain, "ppMain"}, {ppProj, "ppProj"}, {ppLockList, "ppLockList"},
             {imAdd_Right, "imAdd_Right"}, {imRename, "imRename"}, {imDel, "imDel"},
             {imOpen_Obj, "imOpen_Obj"}, {imCheckOut, "imCheckOut"}, {imCheckIn, "imCheckIn"},
             {imUndoCheckOut, "imUndoCheckOut"}, {imShowHistory, "imShowHistory"}, {imExport_Rps, "imExport_Rps"},
             {imAdd_Proj, "imAdd_Proj"}, {imDeleteProj, "imDeleteProj"}, {imPJOpen, "imPJOpen"},
             {imRenameProj, "imRenameProj"}, {imExplore, "imExplore"},
             {imLC_Open, "imLC_Open"}, {imLC_Commit, "imLC_Commit"}, {imLC_Undo, "imLC_Undo"},
             {imLC_History, "imLC_History"}, {imLC_Export, "imLC_Export"}})
        if (component)
            component->SetName(name);
    // Only class items get a status through this constructor: their hooks set the status text and
    // show or hide the lock list.
    RegisterItemKind<TClass_Item>([this](TDefaultItem* item) { ShowClassStatus(item); },
                                  [this](TDefaultItem* item) { HideClassStatus(item); });
    // Without the data module's image list, the trees and the lock list show no images.
    if (core::dm && core::dm->ilMain) {
        tvMain->SetImages(core::dm->ilMain.get());
        tvProj->SetImages(core::dm->ilMain.get());
        gdLock->SetSmallImages(core::dm->ilMain.get());
    }
    // The repository list is read in full, and its cursor is freed at the end of the block, before
    // any repository is opened.
    std::vector<std::pair<std::string, int>> repositories;
    {
        std::unique_ptr<script::TDataLoader> cursor = m_store->ListRepositories();
        for (; !cursor->Eof(); cursor->Next())
            repositories.emplace_back(cursor->ReadString("NAME"), cursor->ReadInteger("ID"));
    }
    for (const auto& [name, id] : repositories) {
        cbxRPS->Items()->Add(name);
        // m_rpsIDs runs parallel to the combo's items: the name at index i in the combo has its id
        // at index i here.
        m_rpsIDs.push_back(id);
    }
    if (!repositories.empty()) {
        // The first listed repository opens at start; SelectRepository creates the two roots that
        // are expanded just below, which runs ExpandNode on each.
        SelectRepository(repositories.front().first, repositories.front().second);
        cbxRPS->SetItemIndex(0);
        // The first level of each tree, once; a repository chosen later
        // shows its roots closed.
        tvMain->Items().Root(0)->Expand();
        tvProj->Items().Root(0)->Expand();
    }
    if (!fmOvProjExpl())
        fmOvProjExpl() = this;
}

TfmOvProjExpl::~TfmOvProjExpl()
{
    if (fmOvProjExpl() == this)
        fmOvProjExpl() = nullptr;
    // Clearing the trees fires each node's deletion handler, which frees the item it carries; this
    // happens before the kind table is cleared.
    ClearTrees();
    m_itemKinds.clear();
}

TMenuItem* TfmOvProjExpl::MenuItem(TPopupMenu* menu, const std::string& caption, TAction* action)
{
    // Each item is owned by the window; the caption is set only when no action is given, and
    // separators are also kept in m_separators.
    auto* item = new TMenuItem(this);
    if (action)
        item->SetAction(action);
    else
        item->SetCaption(caption);
    menu->Items()->Add(item);
    if (caption == "-")
        m_separators.push_back(item);
    return item;
}

void TfmOvProjExpl::CreateComponents()
{
    CoolBar1 = new TPanel(this);
    CoolBar1->SetParent(this);
    CoolBar1->SetAlign(alTop);
    CoolBar1->SetHeight(26);
    CoolBar1->SetVisible(false);  // nothing shows the repository selector
    cbxRPS = new TComboBox(this);
    cbxRPS->SetParent(CoolBar1);
    cbxRPS->SetStyle(csDropDownList);
    cbxRPS->SetBounds(2, 2, 200, 21);
    // Only an index inside m_rpsIDs switches the repository, so -1 for no selection is ignored.
    cbxRPS->OnChange.Set([this](TObject*) {
        const int i = cbxRPS->ItemIndex();
        if (i >= 0 && i < static_cast<int>(m_rpsIDs.size()))
            SelectRepository(cbxRPS->Items()->List()[i], m_rpsIDs[static_cast<size_t>(i)]);
    });
    btnAddRps = new TButton(this);
    btnAddRps->SetParent(CoolBar1);
    btnAddRps->SetCaption("+");
    btnAddRps->SetBounds(206, 2, 23, 21);
    btnAddRps->OnClick.Set([this](TObject*) { AddRepository(); });

    Splitter1 = new TSplitter(this);
    Splitter1->SetParent(this);
    Splitter1->SetAlign(alBottom);
    Splitter1->SetHeight(4);

    pnBottom = new TPanel(this);
    pnBottom->SetParent(this);
    pnBottom->SetAlign(alBottom);
    pnBottom->SetHeight(120);
    pnBottom->SetBevelOuter(bvNone);
    gdLock = new TListView(this);
    gdLock->SetParent(pnBottom);
    gdLock->SetAlign(alClient);
    gdLock->SetViewStyle(vsReport);
    gdLock->SetRowSelect(true);
    gdLock->SetReadOnly(true);
    gdLock->SetDragRows(true);
    // A class dropped from either tree is checked out.
    gdLock->OnSourceDragOver.Set([this](TObject*, TControl* source, TListItem*, bool& accept) {
        // A drag is accepted only when DraggedClass finds a class name in its source.
        accept = !DraggedClass(source).empty();
    });
    gdLock->OnSourceDragDrop.Set([this](TObject*, TControl* source, TListItem*) {
        const std::string name = DraggedClass(source);
        if (!name.empty())
            CheckOutClass(name);
    });
    // The list stays hidden until a class item's status shows it.
    gdLock->SetVisible(false);
    TListColumn* column = gdLock->Columns()->Add();
    column->SetCaption("Name");
    column->SetWidth(300);
    column = gdLock->Columns()->Add();
    column->SetCaption("Date");
    column->SetWidth(150);
    StatusBar = new TStatusBar(this);
    StatusBar->SetParent(this);
    StatusBar->SetAlign(alBottom);
    // Two panels are made, and SetStatusText ignores any other index.
    for (int i = 0; i < 2; ++i)
        StatusBar->Panels()->Add()->SetWidth(200);

    pcMain = new TPageControl(this);
    pcMain->SetParent(this);
    pcMain->SetAlign(alRight);
    pcMain->SetWidth(320);
    tsTree = platform::ui::AddTabSheet(this, pcMain, "Class tree");
    tvMain = new TTreeView(this);
    tvMain->SetParent(tsTree);
    tvMain->SetAlign(alClient);
    tvMain->SetReadOnly(true);
    // New and renamed classes take their place by name too.
    tvMain->SetSortType(stText);
    // Classes are dragged to projects; nothing is dropped on this tree.
    tvMain->SetDragNodes(true);
    Splitter2 = new TSplitter(this);
    Splitter2->SetParent(this);
    Splitter2->SetAlign(alRight);
    Splitter2->SetWidth(4);
    pcLeft = new TPageControl(this);
    pcLeft->SetParent(this);
    pcLeft->SetAlign(alClient);
    tsProject = platform::ui::AddTabSheet(this, pcLeft, "Project");
    tvProj = new TTreeView(this);
    tvProj->SetParent(tsProject);
    tvProj->SetAlign(alClient);
    tvProj->SetReadOnly(true);
    tvProj->SetDragNodes(true);
    // Drags inside the project tree and drops from other controls are judged and carried out by
    // separate methods.
    tvProj->OnDragOver.Set([this](TObject*, TTreeNode* dragged, TTreeNode* target, bool& accept) {
        accept = AcceptsTreeDrag(dragged, target);
    });
    tvProj->OnDragDrop.Set([this](TObject*, TTreeNode* dragged, TTreeNode* target) { DropTreeNode(dragged, target); });
    tvProj->OnSourceDragOver.Set([this](TObject*, TControl* source, TTreeNode* target, bool& accept) {
        accept = AcceptsDragFrom(source, target);
    });
    tvProj->OnSourceDragDrop.Set([this](TObject*, TControl* source, TTreeNode* target) { DropFrom(source, target); });
    pcMain->SetActivePage(tsTree);
    pcLeft->SetActivePage(tsProject);
    // Bottom-aligned controls stack by position: the status bar lowest, the
    // lock list's panel above it, the splitter above that.
    StatusBar->SetTop(ClientHeight() + 100);
    pnBottom->SetTop(ClientHeight() - 140);
    Splitter1->SetTop(ClientHeight() - 150);

    // Moving either splitter records the lock panel's share of the height and marks the placement
    // as changed, which is what lets DoClose store it.
    for (TSplitter* splitter : {Splitter1, Splitter2})
        splitter->OnMoved.Set([this](TObject*) {
            NoteBottomShare();
            NotePlacementChanged();
        });
    // Each resize keeps the lock panel at its recorded share.
    OnResize.Set([this](TObject*) { FitBottomPanel(); });
    FitBottomPanel();

    for (TTreeView* tree : {tvMain, tvProj}) {
        // Expanding rebuilds a node's children from its item; collapsing throws them away.
        tree->OnExpanding.Set([this](TObject*, TTreeNode* node, bool&) { ExpandNode(node); });
        tree->OnCollapsing.Set([this](TObject*, TTreeNode* node, bool&) { CollapseNode(node); });
        tree->OnDeletion.Set([this](TObject*, TTreeNode* node) {
            // A pending status must not reach a deleted node, so the timer later finds nothing to
            // show.
            if (node == m_statusNode)
                m_statusNode = nullptr;
            if (auto* item = ItemOf(node)) {
                // Its commands go while it can still say which are its own.
                if (item == m_currentItem)
                    SetCurrentItem(nullptr, nullptr);
                // The node drops its pointer before the item is detached and deleted, so no
                // handler finds a freed item through it.
                node->SetData(nullptr);
                item->Detach();
                delete item;
            }
        });
        // The selected item is the current one as its menu would make it, so
        // the commands' keys (Enter opens, Del deletes, Ins adds) act on it.
        tree->OnChange.Set([this, tree](TObject*, TTreeNode* node) {
            SetStatus(node);
            PopupOn(tree, node);
        });
        tree->OnEnter.Set([this, tree](TObject*) {
            SetStatus(tree->Selected());
            PopupOn(tree, tree->Selected());
        });
        // Leaving a tree leaves no current item, so the commands of the last one are turned off.
        tree->OnExit.Set([this](TObject*) { SetCurrentItem(nullptr, nullptr); });
    }

    tm = new os::TTimer(this);
    // The status shows 300 ms after the last selection change, since SetStatus restarts the wait
    // on each change.
    tm->SetInterval(300);
    tm->SetEnabled(false);
    tm->OnTimer.Set([this](TObject*) { ShowPendingStatus(); });

    ActionList1 = new TActionList(this);
    // Every command starts hidden and disabled; it shows only once a current item turns it on.
    auto action = [&](const char* caption, TDesignCommand command) {
        auto* a = new TAction(this);
        a->SetCaption(caption);
        a->SetActionList(ActionList1);
        a->SetVisible(false);
        a->SetEnabled(false);
        a->OnExecute.Set([this, command](TObject*) { RunCommand(command); });
        return a;
    };
    acCheckOut = action("Edit", TDesignCommand::CheckOut);
    acCheckIn = action("Commit", TDesignCommand::CheckIn);
    acUndoCheckOut = action("Undo Edit", TDesignCommand::UndoCheckOut);
    acHistory = action("History", TDesignCommand::History);
    acOpen = action("Open", TDesignCommand::Open);
    acDelete = action("Delete", TDesignCommand::Delete);
    acExport = action("Export", TDesignCommand::Export);
    acAddTo = action("Add to", TDesignCommand::AddTo);
    // The keys act on the current item, which the selection sets.
    acOpen->SetShortCut(VK_RETURN);
    acDelete->SetShortCut(VK_DELETE);
    acAddTo->SetShortCut(VK_INSERT);

    // Rename, Rename Project and Explore have no action; they are menu items that ShowCommand sets
    // directly.
    auto hiddenItem = [&](TPopupMenu* menu, const char* caption, TDesignCommand command) {
        TMenuItem* item = MenuItem(menu, caption);
        item->SetVisible(false);
        item->SetEnabled(false);
        item->OnClick.Set([this, command](TObject*) { RunCommand(command); });
        return item;
    };
    ppMain = new TPopupMenu(this);
    imAdd_Right = MenuItem(ppMain, "", acAddTo);
    imRename = hiddenItem(ppMain, "Rename", TDesignCommand::Rename);
    imDel = MenuItem(ppMain, "", acDelete);
    imOpen_Obj = MenuItem(ppMain, "", acOpen);
    // The separators of the class tree's menu stay hidden, while those of the project tree's menu
    // show.
    MenuItem(ppMain, "-")->SetVisible(false);
    imCheckOut = MenuItem(ppMain, "", acCheckOut);
    imCheckIn = MenuItem(ppMain, "", acCheckIn);
    imUndoCheckOut = MenuItem(ppMain, "", acUndoCheckOut);
    imShowHistory = MenuItem(ppMain, "", acHistory);
    MenuItem(ppMain, "-")->SetVisible(false);
    imExport_Rps = MenuItem(ppMain, "", acExport);
    tvMain->SetPopupMenu(ppMain);
    // Opening a tree's menu makes the selected node's item current for that menu.
    ppMain->OnPopup.Set([this](TObject*) { PopupOn(tvMain, tvMain->Selected()); });

    ppProj = new TPopupMenu(this);
    imExplore = hiddenItem(ppProj, "Explore", TDesignCommand::Explore);
    imAdd_Proj = MenuItem(ppProj, "", acAddTo);
    imRenameProj = hiddenItem(ppProj, "Rename", TDesignCommand::RenameProject);
    imDeleteProj = MenuItem(ppProj, "", acDelete);
    imPJOpen = MenuItem(ppProj, "", acOpen);
    MenuItem(ppProj, "-");
    for (TAction* a : {acCheckOut, acCheckIn, acUndoCheckOut, acHistory})
        MenuItem(ppProj, "", a);
    MenuItem(ppProj, "-");
    MenuItem(ppProj, "", acExport);
    tvProj->SetPopupMenu(ppProj);
    ppProj->OnPopup.Set([this](TObject*) { PopupOn(tvProj, tvProj->Selected()); });

    ppLockList = new TPopupMenu(this);
    // The lock list's commands are plain menu items, dispatched by LockListCommand on which item
    // was clicked.
    imLC_Open = MenuItem(ppLockList, "Open");
    MenuItem(ppLockList, "-");
    imLC_Commit = MenuItem(ppLockList, "Co&mmit");
    imLC_Undo = MenuItem(ppLockList, "Undo Edit");
    imLC_History = MenuItem(ppLockList, "&History");
    MenuItem(ppLockList, "-");
    imLC_Export = MenuItem(ppLockList, "&Export");
    imLC_Open->SetShortCut(VK_RETURN);
    imLC_Commit->SetShortCut(TextToShortCut("Ctrl+M"));
    imLC_History->SetShortCut(TextToShortCut("Ctrl+H"));
    for (TMenuItem* item : {imLC_Open, imLC_Commit, imLC_Undo, imLC_History, imLC_Export}) {
        item->SetEnabled(false);
        item->OnClick.Set([this, item](TObject*) { LockListCommand(item); });
    }
    // The lock list's commands are enabled exactly when a row is selected.
    ppLockList->OnPopup.Set([this](TObject*) {
        const bool any = gdLock->Selected() != nullptr;
        for (TMenuItem* item : {imLC_Open, imLC_Commit, imLC_Undo, imLC_History, imLC_Export})
            item->SetEnabled(any);
    });
    gdLock->SetPopupMenu(ppLockList);
    // A double-click opens the selected class, as Enter does.
    gdLock->OnDblClick.Set([this](TObject*) { LockListCommand(imLC_Open); });
}

// ------------------------------------------------------------- host interface

bool TfmOvProjExpl::IsProjectTreeSender(TObject* sender)
{
    // Returns true for the project tree's menu, which PopupOn passes as the sender for that tree.
    return sender && sender == static_cast<TObject*>(ppProj);
}

const std::string& TfmOvProjExpl::CurUser()
{
    return m_store->CurUser();
}

void TfmOvProjExpl::SetCurrentItem(TObject* sender, TDefaultItem* item)
{
    // Setting the same item again does nothing, even for another sender.
    if (item == m_currentItem)
        return;
    // The old item turns its commands off before the new one turns its own on, so commands they
    // share end up in the new item's state.
    if (m_currentItem)
        m_currentItem->EnableActions(sender, false);
    m_currentItem = item;
    if (item)
        item->EnableActions(sender, true);
}

void TfmOvProjExpl::SetStatus(TTreeNode* node)
{
    // Turning the timer off and on restarts its 300 ms wait.
    tm->SetEnabled(false);
    tm->SetEnabled(true);
    m_statusNode = node;
    SetStatusText(0, "");
    // The hook is taken out and cleared before it runs, so it runs only once even if it leads back
    // here.
    if (TItemStatus hide = std::move(m_hideStatus)) {
        m_hideStatus = nullptr;
        hide(nullptr);
    }
}

void TfmOvProjExpl::ShowPendingStatus()
{
    tm->SetEnabled(false);
    // A node deleted meanwhile has already been cleared from m_statusNode, so nothing shows.
    TDefaultItem* item = ItemOf(m_statusNode);
    if (!item)
        return;
    for (const TItemKindRec& kind : m_itemKinds)
        if (kind.ItemClass == std::type_index(typeid(*item))) {
            m_hideStatus = kind.HideStatus;
            if (kind.ShowStatus)
                kind.ShowStatus(item);
        }
}

void TfmOvProjExpl::RegisterItemKind(std::type_index itemClass, TItemStatus showStatus, TItemStatus hideStatus)
{
    // Kinds are only appended, so registering a type twice makes both entries run.
    m_itemKinds.push_back({itemClass, std::move(showStatus), std::move(hideStatus)});
}

void TfmOvProjExpl::SetStatusText(int panel, const std::string& text)
{
    // For example, panel 2 or -1 is ignored, since only two panels exist.
    if (panel >= 0 && panel < StatusBar->Panels()->Count())
        StatusBar->Panels()->Items(panel)->SetText(text);
}

void TfmOvProjExpl::RegisterProjectItemKind(char style, TProjectItemCreator creator)
{
    // A second registration for the same style replaces the first.
    m_projectKinds[style] = std::move(creator);
}

TProjectItemCreator TfmOvProjExpl::ProjectItemKind(char style)
{
    auto it = m_projectKinds.find(style);
    // An unknown style gives an empty creator, which tests false.
    return it == m_projectKinds.end() ? TProjectItemCreator() : it->second;
}

void TfmOvProjExpl::ShowCommand(TDesignCommand command, bool visible, bool enabled)
{
    auto set = [&](auto* target) {
        target->SetVisible(visible);
        target->SetEnabled(enabled);
    };
    // Commands backed by an action set the action, so every menu item bound to it follows; the
    // others set their single menu item.
    switch (command) {
    case TDesignCommand::AddTo: set(acAddTo); break;
    case TDesignCommand::Rename: set(imRename); break;
    case TDesignCommand::RenameProject: set(imRenameProj); break;
    case TDesignCommand::Delete: set(acDelete); break;
    case TDesignCommand::Open: set(acOpen); break;
    case TDesignCommand::History: set(acHistory); break;
    case TDesignCommand::Export: set(acExport); break;
    case TDesignCommand::CheckOut: set(acCheckOut); break;
    case TDesignCommand::CheckIn: set(acCheckIn); break;
    case TDesignCommand::UndoCheckOut: set(acUndoCheckOut); break;
    case TDesignCommand::Explore: set(imExplore); break;
    }
}

void TfmOvProjExpl::PopupOn(TTreeView* tree, TTreeNode* node)
{
    TObject* menu = tree == tvProj ? static_cast<TObject*>(ppProj) : static_cast<TObject*>(ppMain);
    // The current item is cleared first so that it enables its commands again for this menu; with
    // the same item already current, SetCurrentItem alone would return at once.
    SetCurrentItem(menu, nullptr);
    SetCurrentItem(menu, ItemOf(node));
}

// ------------------------------------------------------------------- trees

void TfmOvProjExpl::ClearTrees()
{
    // The current item is dropped before its node can be deleted under it.
    SetCurrentItem(nullptr, nullptr);
    m_statusNode = nullptr;
    tvMain->Items().Clear();
    tvProj->Items().Clear();
}

void TfmOvProjExpl::SelectRepository(const std::string& name, int id)
{
    // Choosing the repository already open leaves the trees as they are.
    if (id == m_currentRpsID)
        return;
    ClearTrees();
    // The previous repository is released before the next one opens.
    m_repository.reset();
    m_repository = m_store->OpenRepository(name, id);
    // Each repository starts with two roots, the system class "Object" and a project root; their
    // children come on expanding.
    auto* root = new TClass_Item(this, tvMain, nullptr, "Object", 0);
    root->IsSystem = true;
    root->UpdateImage();
    (new TProject_Item(this, tvProj, nullptr, "Project root"))->UpdateImage();
    m_currentRpsID = id;
}

void TfmOvProjExpl::AddRepository()
{
    TfmOvDlgName* dialog = fmOvDlgName();
    // "Adding a repository" in Russian, in the single-byte code page of all
    // the program's text.
    static const char* const caption = "\xC4\xEE\xE1\xE0\xE2\xEB\xE5\xED\xE8\xE5 "
                                       "\xF0\xE5\xEF\xEE\xE7\xE8\xF2\xE0\xF0\xE8\xFF";
    // A cancelled dialog adds nothing.
    if (!dialog->Execute(caption, ""))
        return;
    const std::string name = base::Trim(dialog->Name());
    // An id of 0 or less counts as failure, and nothing is added.
    const int id = m_store->CreateRepository(name);
    if (id <= 0)
        return;
    cbxRPS->Items()->Add(name);
    m_rpsIDs.push_back(id);
    // The new name is last in the combo and its id is last in m_rpsIDs, so the indices stay
    // paired. If the combo's change handler runs as well, SelectRepository's id check makes that
    // call do nothing.
    cbxRPS->SetItemIndex(cbxRPS->Items()->Count() - 1);
    SelectRepository(name, id);
}

void TfmOvProjExpl::ExpandNode(TTreeNode* node)
{
    TDefaultItem* item = ItemOf(node);
    if (!item)
        return;
    // The node itself stays: a status pending for it still shows.
    node->DeleteChildren();
    // The children are built anew on every expand, from the item as it is at that moment.
    item->Expand(node);
}

void TfmOvProjExpl::CollapseNode(TTreeNode* node)
{
    // Deleting the children frees their items; the node keeps its expand button, so the next
    // expand refills it.
    node->DeleteChildren();
    node->SetHasChildren(true);
}

void TfmOvProjExpl::ShowClassStatus(TDefaultItem* item)
{
    auto* c = dynamic_cast<TClass_Item*>(item);
    if (!c)
        return;
    // For example, a system class shows "System object", a class with a holder shows "Lock: " and
    // that name, and any other class shows nothing.
    SetStatusText(0, c->IsSystem ? "System object" : (!c->Holder.empty() ? "Lock: " + c->Holder : std::string()));
    gdLock->SetVisible(true);
}

void TfmOvProjExpl::HideClassStatus(TDefaultItem*)
{
    gdLock->SetVisible(false);
}

// --------------------------------------------------------------- lock list

void TfmOvProjExpl::RefreshLockList()
{
    // m_lockRoots runs parallel to the rows, with one root class name per row at the same index.
    gdLock->Items().Clear();
    m_lockRoots.clear();
    if (!m_repository)
        return;
    {
        std::unique_ptr<script::TDataLoader> cursor = m_repository->GetLockList(CurUser());
        for (; !cursor->Eof(); cursor->Next()) {
            TListItem* item = gdLock->Items().Add();
            item->SetCaption(cursor->ReadString("NAME"));
            // The program's date and time, as the history and every other
            // window show them, whatever the machine's own formats are.
            item->AddSubItem(base::DateTimeToStr(cursor->ReadFloat("USDATE")));
            m_lockRoots.push_back(cursor->ReadString("ROOTCLASS"));
        }
    }
    for (int i = 0; i < gdLock->Items().Count(); ++i) {
        // A row whose root class is empty, or has no designer factory, gets kind 0 for its image.
        TDesignerFactory* f =
            m_lockRoots[static_cast<size_t>(i)].empty() ? nullptr : FindDesignerFactory(m_repository.get(), m_lockRoots[static_cast<size_t>(i)]);
        gdLock->Items().Item(i)->SetImageIndex(ClassImageIndex(f ? f->Kind() : 0, CurUser(), CurUser()));
    }
}

std::string TfmOvProjExpl::LockListSelection() const
{
    TListItem* item = gdLock->Selected();
    return item ? item->Caption() : std::string();
}

void TfmOvProjExpl::LockListCommand(TMenuItem* menuItem)
{
    // With no row selected, no command runs.
    const std::string name = LockListSelection();
    if (name.empty())
        return;
    if (menuItem == imLC_Open)
        OpenClass(name, false);
    else if (menuItem == imLC_Commit)
        CommitClass(name);
    else if (menuItem == imLC_Undo)
        UndoEdit(name);
    else if (menuItem == imLC_History)
        ShowHistory(name);
    else if (menuItem == imLC_Export)
        ExportClasses(*m_repository, name);
}

void TfmOvProjExpl::UpdateLockOwner(const std::string& name, const std::string& holder)
{
    // Every node in both trees whose text is the class name is updated, since the same class can
    // appear in each.
    for (TTreeView* tree : {tvMain, tvProj})
        for (TTreeNode* node : tree->Items().AllNodes())
            if (auto* c = dynamic_cast<TClass_Item*>(ItemOf(node)); c && node->Text() == name) {
                c->Holder = holder;
                c->UpdateImage();
            }
    // The current item turns its commands on again, so they match the new holder.
    if (m_currentItem)
        m_currentItem->EnableActions(nullptr, true);
}


// ------------------------------------------------------------------- window

void TfmOvProjExpl::DoShow()
{
    core::TfmT2Def::DoShow();
    // The lock list is read again each time the window shows.
    RefreshLockList();
    // The placement, then the widths of the class page and the lock list's
    // panel, kept per user.
    if (!core::dm || !core::FormsControl())
        return;
    // With nothing stored, the built-in layout stays.
    const std::string placement = core::dm->DesignerRegistry().ReadString("Designer Explorer");
    if (placement.empty())
        return;
    core::FormsControl()->ApplyFormPlacement(this, placement);
    auto size = [&](int index, int current) { return core::TFormsControl::PlacementItem(placement, index, current); };
    // Items 5 and 6 of the stored string hold the page width and the panel height, with the
    // current sizes also passed.
    pcMain->SetWidth(size(5, pcMain->Width()));
    pnBottom->SetHeight(size(6, pnBottom->Height()));
    // The restored height becomes the share that later resizes keep.
    NoteBottomShare();
}

void TfmOvProjExpl::FitBottomPanel()
{
    const int client = ClientHeight();
    // m_fitting stops a call nested inside the resizing below.
    if (m_fitting || client <= 0)
        return;
    // The trees above keep room for a few nodes, the panel for a few rows.
    const int height = std::clamp(static_cast<int>(m_bottomShare * client + 0.5), std::min(60, client / 2),
                                  std::max(std::min(60, client / 2), client - 120));
    // For example, a share of 0.25 in a 460-pixel client gives 115, inside the range 60 to 340; in
    // a 100-pixel client both bounds are 50, so the panel takes 50.
    if (height == pnBottom->Height())
        return;
    // Grown or shrunk at its top edge, so that it stays between the
    // splitter and the status bar, which stack by position.
    m_fitting = true;
    // The bottom edge stays where it is: a 120-high panel at top 300 resized to 115 moves its top
    // to 305, and the splitter sits just above it.
    const int top = pnBottom->Top() + pnBottom->Height() - height;
    Splitter1->SetTop(top - Splitter1->Height());
    pnBottom->SetBounds(pnBottom->Left(), top, pnBottom->Width(), height);
    m_fitting = false;
}

void TfmOvProjExpl::NoteBottomShare()
{
    // For example, a 120-pixel panel in a 460-pixel client records about 0.26.
    if (ClientHeight() > 0)
        m_bottomShare = static_cast<double>(pnBottom->Height()) / ClientHeight();
}

bool TfmOvProjExpl::SaveOrDropUnsavedWork()
{
    // Each component owned by the window that holds unsaved work is asked in turn; the first one
    // that answers false returns false at once, so later ones are not asked.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* holder = dynamic_cast<core::IUnsavedWork*>(Components(i)); holder && !holder->SaveOrDropUnsavedWork())
            return false;
    return true;
}

void TfmOvProjExpl::DoClose(TCloseAction& action)
{
    // The window is only hidden on close. Its placement is written with the class page's width and
    // the lock panel's height appended after backslashes, which DoShow reads back.
    action = caHide;
    // Kept only when the user moved or sized the window or a splitter.
    if (core::dm && core::FormsControl() && Visible() && PlacementChanged())
        core::dm->DesignerRegistry().WriteString(
            "Designer Explorer", core::FormsControl()->GetFormPlacement(this) + "\\" +
                                     std::to_string(pcMain->Width()) + "\\" + std::to_string(pnBottom->Height()));
    core::TfmT2Def::DoClose(action);
}

} // namespace orv::repository::designer
