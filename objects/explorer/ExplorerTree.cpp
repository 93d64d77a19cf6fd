// The explorer's folder tree: filling, the folder menu, shortcuts, drag and
// drop and locating an object.
#include "objects/explorer/TfmExplorer.h"

#include "objects/GroupCache.h"
#include "objects/TExplTabContainer.h"
#include "objects/TfrGroupFrame.h"
#include "objects/ViewConfiguration.h"
#include "objects/explorer/Explorer.h"
#include "objects/explorer/ExplorerDetail.h"

#include "core/CloseGuard.h"
#include "core/KsHelpers.h"
#include "core/TFormsControl.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/os/Timer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TreeView.h"

#include <cstdint>
#include <set>
#include <vector>

namespace orv::objects {

using namespace orv::platform;
using namespace orv::platform::ui;

namespace {

// A node's Data holds the object id itself, cast to a pointer, not an address; NodeID casts it
// back.
void* IdData(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }

// The item is owned by the menu's owner. An empty shortcut text sets no shortcut, and a null
// action leaves the click unbound, as for the "-" separators and the clipboard items.
TMenuItem* AddMenuItem(TPopupMenu* menu, const char* name, const char* caption, const char* shortCut,
                       std::function<void()> action)
{
    auto* item = new TMenuItem(menu->Owner());
    item->SetName(name);
    item->SetCaption(caption);
    if (shortCut && *shortCut)
        item->SetShortCut(TextToShortCut(shortCut));
    if (action)
        item->OnClick.Set([action = std::move(action)](component::TObject*) { action(); });
    menu->Items()->Add(item);
    return item;
}

} // namespace

// A null node reads as 0, the id of the plain "Root" node.
int TfmExplorer::NodeID(const TTreeNode* node)
{
    return node ? static_cast<int>(reinterpret_cast<intptr_t>(node->Data())) : 0;
}

// Open and the four account items start hidden and disabled, and the clipboard items start
// disabled. The popup handler lets the folder's loader adjust the items each time the menu opens.
void TfmExplorer::BuildFolderMenu()
{
    ppGroup = new TPopupMenu(this);
    ppGroup->SetName("ppGroup");
    imOpen = AddMenuItem(ppGroup, "imOpen", "&Open", "", [this] {
        if (TTreeNode* n = tvMain->Selected())
            OpenObjectInExplorer(NodeID(n), this);
    });
    imOpen->SetVisible(false);
    imOpen->SetEnabled(false);
    imAddsub = AddMenuItem(ppGroup, "imAddsub", "Insert", "Ins", [this] { InsertSubClick(); });
    imEditSub = AddMenuItem(ppGroup, "imEditSub", "Edit", "F2", [this] { EditSubClick(); });
    imDeleteGroup = AddMenuItem(ppGroup, "imDeleteGroup", "&Delete", "Ctrl+Del", [this] { DeleteGroupClick(); });
    imAccSeparator = AddMenuItem(ppGroup, "imAccSeparator", "-", "", nullptr);
    imAccDetail = AddMenuItem(ppGroup, "imAccDetail", "Balance", "Ctrl+1", [this] { BalanceClick(); });
    imDebitTransactions =
        AddMenuItem(ppGroup, "imDebitTransactions", "Debit Transactions", "Ctrl+2", [this] { TransactionsClick(true); });
    imCreditTransactions = AddMenuItem(ppGroup, "imCreditTransactions", "Credit Transactions", "Ctrl+3",
                                       [this] { TransactionsClick(false); });
    for (TMenuItem* i : {imAccSeparator, imAccDetail, imDebitTransactions, imCreditTransactions}) {
        i->SetVisible(false);
        i->SetEnabled(false);
    }
    AddMenuItem(ppGroup, "N1", "-", "", nullptr);
    imCut = AddMenuItem(ppGroup, "imCut", "Cu&t", "", nullptr);
    imCopy = AddMenuItem(ppGroup, "imCopy", "&Copy", "", nullptr);
    imPaste = AddMenuItem(ppGroup, "imPaste", "&Paste", "", nullptr);
    imPasteShortcut = AddMenuItem(ppGroup, "imPasteShortcut", "Paste Shortcut", "", nullptr);
    for (TMenuItem* i : {imCut, imCopy, imPaste, imPasteShortcut})
        i->SetEnabled(false);
    imShorcut = AddMenuItem(ppGroup, "imShorcut", "Create &Shortcut", "", [this] { ShortcutClick(); });
    imNewShortcut = AddMenuItem(ppGroup, "imNewShortcut", "&New Shortcut...", "", [this] { NewShortcutClick(); });
    imExport = AddMenuItem(ppGroup, "imExport", "Export", "", [this] { ExportClick(); });
    AddMenuItem(ppGroup, "N2", "-", "", nullptr);
    imProperties = AddMenuItem(ppGroup, "imProperties", "P&roperties", "Alt+Enter", [this] { PropertiesClick(); });
    ppGroup->OnPopup.Set([this](component::TObject*) { FolderMenuPopup(); });
    tvMain->SetPopupMenu(ppGroup);
}

// ------------------------------------------------------------------ filling

void TfmExplorer::ShowRoot(bool showTree)
{
    // The tree is filled from one top node. That is the user's root object when one is set and
    // found, otherwise a "Root" node with id 0. Marking it as having children lets Expand read its
    // folders through ExpandNode.
    tvMain->Items().Clear();
    core::Tdm& s = *core::dm;
    TTreeNode* root = nullptr;
    if (const int userRoot = s.UserRootId())
        root = AddChildNode(nullptr, userRoot);
    if (!root)
        root = tvMain->Items().AddChildObject(nullptr, "Root", IdData(0));
    root->SetHasChildren(true);
    root->Expand();
    if (showTree)
        tvMain->SetVisible(true);
    // A picker is not shown here; its ShowAsPicker call is left to show it.
    if (showTree && Enabled() && !IsPicker())
        Show();
    // A hidden window cannot take the focus yet; showing it focuses later.
    if (tvMain->Visible() && Visible())
        tvMain->SetFocus();
}

void TfmExplorer::SetRootGroup(int groupID)
{
    // A hidden tree resets the window before the tree is made visible.
    if (!tvMain->Visible()) {
        Reset();
        tvMain->SetVisible(true);
    }
    if (groupID != 0)
        AddChildNode(nullptr, groupID);
    else
        ShowRoot(false);
}

// Reads the object's title and FG; FG 1 marks a folder whose children are read when it expands. An
// id with no object row adds nothing and returns null. The query is closed at the end of the
// block, before the glyph is looked up.
TTreeNode* TfmExplorer::AddChildNode(TTreeNode* parent, int id)
{
    TTreeNode* node = nullptr;
    {
        db::TIBSQL& q = *core::dm->qeRead;
        core::CloseGuard guard{q};
        q.SetSQL("select Title, FG from obj where ID=" + std::to_string(id));
        q.ExecQuery();
        if (q.Eof())
            return nullptr;
        node = tvMain->Items().AddChildObject(parent, q.FieldByName("TITLE").AsString(), IdData(id));
        node->SetHasChildren(q.FieldByName("FG").AsInteger() == 1);
    }
    ShowNodeGlyph(node);
    return node;
}

void TfmExplorer::ShowChangedObject(int objectID)
{
    // Every node carrying the id is reworded, and the frames of both containers are told about the
    // change.
    for (TTreeNode* node : tvMain->Items().AllNodes())
        if (NodeID(node) == objectID) {
            node->SetText(ReadNodeText(node));
            ShowOpenedCaption(node);
        }
    for (TExplTabContainer* container : {LeftContainer_.get(), MainContainer.get()})
        if (container && container->CurrentFrame)
            container->CurrentFrame->ObjectChanged(objectID);
}

void TfmExplorer::ShowOpenedCaption(TTreeNode* node)
{
    // The caption changes only when the main container shows a frame, the node is the opened
    // object and it is the selected node.
    if (MainContainer->CurrentFrame && NodeID(node) == SharedConf->OpenedObjectID && node == tvMain->Selected())
        SetCaption("Explorer - " + node->Text());
}

void TfmExplorer::RefreshAll()
{
    // The cache is cleared once, before any visible explorer rereads its tree.
    ClearGroupCache();
    for (TCustomForm* form : Screen().FormList())
        if (auto* explorer = dynamic_cast<TfmExplorer*>(form); explorer && explorer->Visible())
            explorer->Refresh();
}

void TfmExplorer::Refresh()
{
    if (!tvMain->Visible())
        return;
    // The place to come back to: the open branches and the selection.
    std::vector<int> expanded;
    // Ids are kept instead of nodes, because collapsing deletes the nodes and expanding makes new
    // ones.
    for (TTreeNode* node : tvMain->Items().AllNodes())
        if (node->Expanded())
            expanded.push_back(NodeID(node));
    TTreeNode* selected = tvMain->Selected();
    const int selectedID = selected ? NodeID(selected) : -1;
    const bool wasOpen = MainContainer->CurrentFrame != nullptr;
    // Collapsing forgets a branch's children; expanding reads them again.
    for (int i = 0; i < tvMain->Items().RootCount(); ++i) {
        TTreeNode* root = tvMain->Items().Root(i);
        if (root->Expanded())
            root->Collapse();
    }
    const auto findNode = [this](int id) -> TTreeNode* {
        for (TTreeNode* node : tvMain->Items().AllNodes())
            if (NodeID(node) == id)
                return node;
        return nullptr;
    };
    // Parents come before their children in AllNodes, so a reopened parent has its children read
    // before they are searched for.
    for (const int id : expanded)
        if (TTreeNode* node = findNode(id))
            node->Expand();
    for (TTreeNode* node : tvMain->Items().AllNodes())
        ShowNodeGlyph(node);
    TTreeNode* again = selectedID >= 0 ? findNode(selectedID) : nullptr;
    tvMain->SetSelected(again);
    // Selecting may have started the timer. It is stopped so the view step runs at most once,
    // directly, and only when a frame was open before the refresh and the selection was found
    // again.
    timer->SetEnabled(false);
    if (again && wasOpen) {
        // The shown views are built anew from the configuration read now.
        SharedConf->OpenedObjectID = -1;
        TimerStep();
    }
}

std::string TfmExplorer::ReadNodeText(TTreeNode* node)
{
    const int id = NodeID(node);
    TTreeNode* parent = node->Parent();
    // The loader of the folder that lists the node words its text (an
    // account's shows its name too); a root node shows the title.
    TTreeLoader* loader = nullptr;
    if (parent) {
        const TGroupInfo* info = GetGroupInfo(NodeID(parent));
        loader = info && info->LoaderClass ? info->LoaderClass : GridTreeLoader();
    }
    db::TIBSQL& q = *core::dm->qeRead;
    core::CloseGuard guard{q};
    if (!loader) {
        q.SetSQL("select Title from obj where ID=" + std::to_string(id));
        q.ExecQuery();
        return q.Eof() ? node->Text() : q.FieldByName("TITLE").AsString();
    }
    // The parent's whole child list is read and scanned for the id. If the object is no longer
    // listed there, the node keeps its old text.
    loader->PrepareChildQuery(q, NodeID(parent), CurrentLedgerID, m_currentDate);
    for (q.ExecQuery(); !q.Eof(); q.Next())
        if (q.FieldByName("ID").AsInteger() == id) {
            std::string text;
            loader->GetNodeText(q, text, id);
            return text;
        }
    return node->Text();
}

void TfmExplorer::ShowNodeGlyph(TTreeNode* node)
{
    // With no cached record, the glyph is the one for flags 0.
    const TGroupInfo* info = GetGroupInfo(NodeID(node));
    SetNodeGlyph(node, info ? info->Flags : 0);
}

void TfmExplorer::SetNodeGlyph(TTreeNode* node, int32_t flags)
{
    const int image = core::Tdm::ObjectImageIndex(flags);
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
}

void TfmExplorer::ExpandNode(TTreeNode* node)
{
    // The timer is paused while children are read and put back as it was, so a selection step
    // cannot start in the middle of the read.
    const bool timerWasOn = timer->Enabled();
    timer->SetEnabled(false);
    const int id = NodeID(node);
    TGroupInfo* info = GetGroupInfo(id);
    TTreeLoader* loader = info && info->LoaderClass ? info->LoaderClass : GridTreeLoader();
    // The old children are dropped first, so expanding again does not list any child twice.
    node->DeleteChildren();
    db::TIBSQL& q = *core::dm->qeRead;
    {
        core::CloseGuard guard{q};
        loader->PrepareChildQuery(q, id, CurrentLedgerID, m_currentDate);
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) {
            const int childID = q.FieldByName("ID").AsInteger();
            std::string text;
            loader->GetNodeText(q, text, childID);
            const int childCount = q.FieldByName("CHILDCOUNT").AsInteger();
            const int32_t flags = q.FieldByName("FLAGS").AsInteger();
            TTreeNode* child = tvMain->Items().AddChildObject(node, text, IdData(childID));
            child->SetHasChildren(childCount > 0);
            // Each child's record goes into the group cache. The glyph takes the flags of the
            // cached record when one is returned, and otherwise the flags just read.
            TGroupInfo* rec = PutGroupInfo(childID, flags, childCount, 1, q.FieldByName("GROUP_MASTER").AsString(),
                                           q.FieldByName("REALID").AsInteger());
            SetNodeGlyph(child, rec ? rec->Flags : flags);
        }
    }
    timer->SetEnabled(timerWasOn);
}

void TfmExplorer::CollapseNode(TTreeNode* node)
{
    // The children are dropped, but the node still shows as having some, so the next expand reads
    // them anew.
    node->DeleteChildren();
    node->SetHasChildren(true);
    SelectionChanged();
}

void TfmExplorer::SelectionChanged()
{
    // Turning the timer off and on restarts its countdown, so quick selection changes lead to one
    // step. A hidden tree starts no step.
    timer->SetEnabled(false);
    if (tvMain->Visible())
        timer->SetEnabled(true);
}

// --------------------------------------------------------------- folder menu

void TfmExplorer::FolderMenuPopup()
{
    // The loader of the previous popup node is called with false before the selected node becomes
    // the popup node and its loader is called with true.
    if (PopupNode)
        if (const TGroupInfo* info = GetGroupInfo(NodeID(PopupNode)); info && info->LoaderClass)
            info->LoaderClass->UpdateMenu(this, false, *info);
    PopupNode = tvMain->Selected();
    if (!PopupNode)
        return;
    const TGroupInfo* info = GetGroupInfo(NodeID(PopupNode));
    // A shortcut's item copies it; any other node's item creates a shortcut to it.
    imShorcut->SetCaption(info && (info->Flags & gfShortcut) ? "Copy shortcut" : "Create shortcut");
    if (info && info->LoaderClass)
        info->LoaderClass->UpdateMenu(this, true, *info);
}

void TfmExplorer::InsertSubClick()
{
    // Each folder command acts on the popup node, or on the selection when no popup node is set.
    TTreeNode* node = PopupNode ? PopupNode : tvMain->Selected();
    if (!node)
        return;
    // The loader works on a copy: the cached record stays that of its id.
    TGroupInfo parent = *GetGroupInfo(NodeID(node));
    std::string text = node->Text();
    // The loader may change both the copy's id and the text. The text comes back as the new
    // child's caption, and an id of 0 means nothing was inserted.
    const int id = parent.LoaderClass->InsertNode(CurrentLedgerID, this, m_currentDate, parent, text);
    if (id == 0)
        return;
    // After an account split the node stands for the folder made in its place.
    if (parent.ID != NodeID(node)) {
        node->SetData(IdData(parent.ID));
        ShowNodeGlyph(node);
    }
    if (node->Expanded() || node->Count() == 0) {
        // With the glyph the node would have when its folder is read again.
        TTreeNode* child = tvMain->Items().AddChildObject(node, text, IdData(id));
        ShowNodeGlyph(child);
        if (node->Expanded()) {
            tvMain->SetSelected(child);
            return;
        }
    }
    // Selecting a child of a closed folder opens it, and opening reads the
    // folder's children anew: it is opened first, and the new child is found
    // among what it read.
    node->Expand();
    // If the id is not among the children just read, nothing is selected.
    for (int i = 0; i < node->Count(); ++i)
        if (NodeID(node->Item(i)) == id) {
            tvMain->SetSelected(node->Item(i));
            break;
        }
}

void TfmExplorer::EditSubClick()
{
    TTreeNode* node = PopupNode ? PopupNode : tvMain->Selected();
    if (!node)
        return;
    const int id = NodeID(node);
    const TGroupInfo* info = GetGroupInfo(id);
    std::string text = node->Text();
    // The frame is passed only when the main container shows this same folder, and that frame is
    // reread after a successful edit.
    TfrGroupFrame* frame = MainContainer->CurrentFrame;
    if (frame && frame->GetGroupID() != id)
        frame = nullptr;
    if (info->LoaderClass->EditNode(this, *info, frame, text)) {
        node->SetText(text);
        ShowOpenedCaption(node);
        if (frame)
            frame->RefreshData();
    }
}

void TfmExplorer::DeleteGroupClick()
{
    TTreeNode* node = PopupNode ? PopupNode : tvMain->Selected();
    if (!node)
        return;
    const int id = NodeID(node);
    const TGroupInfo* info = GetGroupInfo(id);
    // Deleting a shortcut removes only its own object row, after the person confirms; the folder
    // it points to stays.
    if (info->Flags & gfShortcut) {
        if (TDialogService::MessageDlg("Delete Shortcut\r\n" + node->Text(), mtConfirmation, mbYesNo) != mrYes)
            return;
        core::Tdm& s = *core::dm;
        core::InWriteTransaction(*s.trWrite, [&] {
            s.qeWrite->SetSQL("delete from KSN$OBJ where ID=" + std::to_string(id));
            s.qeWrite->ExecQuery();
        });
        node->Delete();
        return;
    }
    int parentID = NodeID(node->Parent());
    // The loader may give the parent a new id, which the parent node then takes.
    if (info->LoaderClass->DeleteNode(parentID, id)) {
        if (TTreeNode* parent = node->Parent())
            parent->SetData(IdData(parentID));
        node->Delete();
    }
}

int TfmExplorer::CreateShortcut(int sourceID, const std::string& targetGIDText)
{
    // The target is a folder id or the column GID; nothing else may reach
    // the statement text.
    if (targetGIDText != "GID" && targetGIDText.find_first_not_of("0123456789") != std::string::npos)
        throw base::Exception("Invalid folder id: " + targetGIDText);
    core::Tdm& s = *core::dm;
    const TGroupInfo* info = GetGroupInfo(sourceID);
    const bool sourceIsShortcut = info && (info->Flags & gfShortcut);
    const int id = s.NewObjectId();
    const std::string newID = std::to_string(id), source = std::to_string(sourceID);
    // The row is copied under a new id. The target "GID" copies the source's own GID, placing the
    // shortcut beside it. LinkTo points at the source, or at the source's own LinkTo when the
    // source is a shortcut, so a shortcut to a shortcut reaches the same object. Titles are copied
    // for every language, and the view id is copied only from a shortcut.
    core::InWriteTransaction(*s.trWrite, [&] {
        db::TIBSQL& w = *s.qeWrite;
        w.SetSQL("insert into ksn$obj (ID,GID,Number,xDate,FG,LinkTo) select " + newID + "," + targetGIDText +
                 (sourceIsShortcut ? ",Number,xDate,FG,LinkTo" : ",Number,xDate,FG,ID") +
                 " from ksn$obj where ID=" + source);
        w.ExecQuery();
        w.SetSQL("insert into KSN$TRANSLATE(OBJID,LANGID,TITLE) select " + newID + ",LANGID,TITLE" +
                 " from KSN$TRANSLATE where OBJID=" + source);
        w.ExecQuery();
        if (sourceIsShortcut) {
            w.SetSQL("update KSN$GROUP set ViewID = ( select ViewID from KSN$GROUP where ID=" + source + ")" +
                     " where ID=" + newID);
            w.ExecQuery();
        }
    });
    return id;
}

void TfmExplorer::ShortcutClick()
{
    TTreeNode* node = PopupNode ? PopupNode : tvMain->Selected();
    if (!node)
        return;
    // The shortcut goes under the node's own parent, next to the node.
    const int id = CreateShortcut(NodeID(node), "GID");
    TTreeNode* copy = tvMain->Items().AddChildObject(node->Parent(), node->Text(), IdData(id));
    copy->SetHasChildren(node->HasChildren());
    ShowNodeGlyph(copy);
    tvMain->SetSelected(copy);
}

void TfmExplorer::NewShortcutClick()
{
    TTreeNode* node = PopupNode ? PopupNode : tvMain->Selected();
    if (!node || !core::FormsControl())
        return;
    const int folderID = NodeID(node);
    // A second explorer, showing only its tree, serves as the picker. The picked object becomes a
    // shortcut inside the folder this menu was opened on.
    auto* picker = core::FormsControl()->FindOrCreateForm<TfmExplorer>();
    picker->SetLayoutKey("NEW_GROUP_SHORTCUT");
    picker->ShowLeftPaneOnly();
    picker->tvMain->SetVisible(true);
    picker->ShowAsPicker(this, [this, folderID](TfmExplorer*, TfmExplorer*, const std::string&, int picked) {
        const int id = CreateShortcut(picked, std::to_string(folderID));
        TTreeNode* target = nullptr;
        // The folder is found again by its id, because the tree may have changed while the picker
        // was open. If the folder is gone, the shortcut is made but not shown.
        for (TTreeNode* n : tvMain->Items().AllNodes())
            if (NodeID(n) == folderID) {
                target = n;
                break;
            }
        if (!target)
            return;
        TTreeNode* added = AddChildNode(target, id);
        // Expanding a closed folder rereads its children, so the added node is replaced by the one
        // found in the new list.
        if (!target->Expanded())
            target->Expand();
        for (int i = 0; i < target->Count(); ++i)
            if (NodeID(target->Item(i)) == id)
                added = target->Item(i);
        if (added)
            tvMain->SetSelected(added);
    });
    picker->ShowRoot(true);
}

void TfmExplorer::PropertiesClick()
{
    if (TTreeNode* node = PopupNode ? PopupNode : tvMain->Selected())
        ShowObjectProperties(NodeID(node));
}

void TfmExplorer::ExportClick()
{
    TTreeNode* node = PopupNode ? PopupNode : tvMain->Selected();
    if (!node)
        return;
    // The exporter is a hook set at start-up; an empty one throws before any call.
    if (!explorer_detail::Exporter())
        throw base::Exception("The data manager is not available.");
    explorer_detail::Exporter()(NodeID(node));
}

void TfmExplorer::BalanceClick()
{
    TTreeNode* node = PopupNode ? PopupNode : tvMain->Selected();
    if (!node)
        return;
    const int id = NodeID(node);
    if (const TGroupInfo* info = GetGroupInfo(id); info && info->LoaderClass)
        info->LoaderClass->ShowBalance(this, CurrentLedgerID, m_currentDate, id);
}

void TfmExplorer::TransactionsClick(bool debit)
{
    TTreeNode* node = PopupNode ? PopupNode : tvMain->Selected();
    if (!node || !explorer_detail::TransactionsOpener())
        return;
    // The range runs from the first to the last day of the month that holds the current date.
    explorer_detail::TransactionsOpener()(this, NodeID(node), debit, core::FirstDayOfMonth(m_currentDate),
                                          core::LastDayOfMonth(m_currentDate));
}

// ------------------------------------------------------------ drag and drop

int TfmExplorer::ResolveTarget(TTreeNode* target) const
{
    // A shortcut folder node stands for its real folder.
    const int id = NodeID(target);
    // An id with no object row resolves to itself.
    db::TIBSQL& q = *core::dm->qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select RealID from KSN$OBJ where ID=:ID");
    q.ParamByName("ID").SetAsInteger(id);
    q.ExecQuery();
    return q.Eof() ? id : q.Fields(0).AsInteger();
}

bool TfmExplorer::IsSameOrDescendant(int draggedID, int targetID) const
{
    // Walks the target's parents up to the root (id 0 is its own parent).
    db::TIBSQL& q = *core::dm->qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select GID from KSN$OBJ where ID=:ID");
    std::set<int> seen;
    // The walk goes up through GID and stops at the dragged id, at 0, or at an id already seen.
    // For example, if folder 12 sits under 7 and 7 under 5, dragging 5 onto 12 visits 12, 7 and
    // then 5, which gives true.
    for (int id = targetID; seen.insert(id).second;) {
        if (id == draggedID)
            return true;
        if (id == 0)
            return false;
        q.ParamByName("ID").SetAsInteger(id);
        q.ExecQuery();
        const int parent = q.Eof() ? 0 : q.Fields(0).AsInteger();
        q.Close();
        id = parent;
    }
    return false;
}

bool TfmExplorer::DragOverNode(TTreeNode* dragged, TTreeNode* target)
{
    // A node cannot be dropped on itself or on a shortcut that leads back to it.
    if (!dragged || !target || dragged == target)
        return false;
    const int draggedID = NodeID(dragged);
    const TGroupInfo* from = GetGroupInfo(draggedID);
    const int targetID = ResolveTarget(target);
    if (draggedID == targetID)
        return false;
    const TGroupInfo* to = GetGroupInfo(targetID);
    if (!from || !to)
        return false;
    // A folder moves only between folders with the same GroupMaster; a shortcut may go anywhere.
    if (!(from->Flags & gfShortcut) && from->GroupMaster != to->GroupMaster)
        return false;
    // A folder under itself would make a cycle of parents.
    return !IsSameOrDescendant(draggedID, targetID);
}

void TfmExplorer::DropNode(TTreeNode* dragged, TTreeNode* target)
{
    // The drop checks the same rules the drag showed, in case the tree changed between the two.
    if (!DragOverNode(dragged, target))
        throw base::Exception("The folder cannot be moved there.");
    const int draggedID = NodeID(dragged);
    const int targetID = ResolveTarget(target);
    const TGroupInfo* from = GetGroupInfo(draggedID);
    const bool shortcut = (from->Flags & gfShortcut) != 0;
    // A loader that keeps more than the object row (the chart of accounts)
    // moves its folders itself.
    int newTargetID = targetID;
    // When the loader does not move the folder itself, or the node is a shortcut, the object's GID
    // is set to the target. Account folders throw instead.
    if (shortcut || !from->LoaderClass || !from->LoaderClass->MoveNode(draggedID, newTargetID)) {
        if (!shortcut && from->GroupMaster == "ACCOUNT")
            throw base::Exception("Account folders are moved by account restructuring, not by drag and drop.");
        core::Tdm& s = *core::dm;
        core::InWriteTransaction(*s.trWrite, [&] {
            s.qeWrite->SetSQL("update ksn$obj set GID=:GID where ID=:ID");
            s.qeWrite->ParamByName("GID").SetAsInteger(targetID);
            s.qeWrite->ParamByName("ID").SetAsInteger(draggedID);
            s.qeWrite->ExecQuery();
        });
    }
    // The dragged node is about to be deleted, so the popup must not keep pointing at it.
    if (PopupNode == dragged)
        PopupNode = nullptr;
    // For example, if a loader moves 8 into 20 and reports 31, the node for 20 becomes 31 and
    // rereads its children, where the moved folder appears.
    if (newTargetID != targetID && NodeID(target) == targetID) {
        // Another folder now stands where the target stood, with the target
        // below it: the node takes its id and reads its children again.
        dragged->Delete();
        target->SetData(IdData(newTargetID));
        target->DeleteChildren();
        target->SetHasChildren(true);
        if (target->Expanded())
            ExpandNode(target);
        else
            target->Expand();
        return;
    }
    const std::string text = dragged->Text();
    const bool hasChildren = dragged->HasChildren() || dragged->Count() > 0;
    // The moved node is rebuilt under the target with the text, children flag and glyphs of the
    // dragged node. A node with children already loaded keeps its expand mark, and the children
    // are read on the next expand.
    TTreeNode* moved = tvMain->Items().AddChildObject(target, text, IdData(draggedID));
    moved->SetHasChildren(hasChildren);
    moved->SetImageIndex(dragged->ImageIndex());
    moved->SetSelectedIndex(dragged->SelectedIndex());
    dragged->Delete();
}

// ----------------------------------------------------------------- locating

void TfmExplorer::LocateObject(int objectID, int)
{
    // The id is kept, so a window shown later can locate the object then.
    SharedConf->LocateObjectID = objectID;
    if (Visible())
        DoLocate();
}

void TfmExplorer::DoLocate()
{
    const int objectID = SharedConf->LocateObjectID;
    if (objectID == 0 || !tvMain->Visible())
        return;
    // The search runs in the window's own transaction, which is started if needed.
    db::TIBTransaction& t = *SharedConf->Transaction;
    if (!t.InTransaction())
        t.StartTransaction();
    db::TIBSQL& q = SQL();
    core::CloseGuard guard{q};
    q.SetSQL("select ObjID from GET_SEARCH_PATH(:OBJ,:GROUP) where FromLink=0 order by Pos DESC");
    TTreeNode* current = nullptr;
    // Each top node is tried until one has a path to the object. The query stays open on that
    // path, and every other attempt is closed before the next one.
    for (int i = 0; i < tvMain->Items().RootCount() && !current; ++i) {
        TTreeNode* root = tvMain->Items().Root(i);
        q.ParamByName("OBJ").SetAsInteger(objectID);
        q.ParamByName("GROUP").SetAsInteger(NodeID(root));
        q.ExecQuery();
        if (!q.Eof())
            current = root;
        else
            q.Close();
    }
    if (!current)
        return;
    // The path runs from the top down. Each step opens the current node and moves to the child
    // with the next id, skipping the top node's own id. The walk stops where that child is not
    // listed, and the deepest node reached is selected.
    for (; !q.Eof(); q.Next()) {
        const int id = q.Fields(0).AsInteger();
        if (!current->Expanded())
            current->Expand();
        if (id == NodeID(current))
            continue;
        TTreeNode* next = nullptr;
        for (int i = 0; i < current->Count(); ++i)
            if (NodeID(current->Item(i)) == id) {
                next = current->Item(i);
                break;
            }
        if (!next)
            break;
        current = next;
    }
    tvMain->SetSelected(current);
}

} // namespace orv::objects
