/*
 * Shows every relation as one row of a read-only report list, with an image taken from its flags,
 * and offers Register, Unregister, Editor and Properties from a popup whose items ppListPopup
 * enables for the selected row. Clicking a row goes through the shared table-tree hooks: the
 * current table pane is hidden and the chosen table shown, unless posting the open panes fails, in
 * which case the shown row is chosen again. Register and unregister call the table-list service
 * and then refresh the row image, through the attached table tree when there is one. It also holds
 * the "Select View" picker, a form that hosts a table tree without a popup, and SelectLinkedView,
 * which points the global tree at that picker tree while it is open.
 */
#include "config/tables/TfrTableList.h"

#include "config/tables/TableListService.h"
#include "config/tables/TableTreeHooks.h"
#include "config/tables/TableTreeItems.h"
#include "config/tables/TfrTableTree.h"
#include "core/Tdm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"

namespace orv::config::tables {

using namespace orv::platform;
using namespace orv::platform::ui;
using component::TObject;
using repository::designer::TDefaultItem;

// Image index of a relation that is not registered; ppListPopup compares the selected row's image
// with it to choose between Register and Unregister.
constexpr int NotRegisteredImage = 3;

ORV_IMPLEMENT_CLASS_NO_PROPS(TfrTableList, TFrame)

TfrTableList::TfrTableList(component::TComponent* owner) : TFrame(owner)
{
    List = new TListView(this);
    List->SetParent(this);
    List->SetAlign(alClient);
    List->SetViewStyle(vsReport);
    List->SetReadOnly(true);
    List->SetRowSelect(true);
    List->SetShowColumnHeaders(false);
    List->Columns()->Add()->SetWidth(300);
    if (core::dm && core::dm->ilMain)
        List->SetSmallImages(core::dm->ilMain.get());
    List->OnClick.Set([this](TObject*) { ListClick(); });
    ppList = new TPopupMenu(this);
    // Each item starts disabled and is enabled by ppListPopup for the selected row; the separator
    // is enabled straight after it is made.
    auto item = [&](const char* caption, const char* shortCut, void (TfrTableList::*click)()) {
        auto* m = new TMenuItem(this);
        m->SetCaption(caption);
        if (*shortCut)
            m->SetShortCut(TextToShortCut(shortCut));
        m->SetEnabled(false);
        if (click)
            m->OnClick.Set([this, click](TObject*) { (this->*click)(); });
        ppList->Items()->Add(m);
        return m;
    };
    imRegister = item("Register", "", &TfrTableList::imRegisterClick);
    imUnRegister = item("Unregister", "", &TfrTableList::imUnRegisterClick);
    item("-", "", nullptr)->SetEnabled(true);
    imEditor = item("Editor", "Shift+Enter", &TfrTableList::imEditorClick);
    imListTableProp = item("Properties", "", &TfrTableList::imListTablePropClick);
    ppList->OnPopup.Set([this](TObject*) { ppListPopup(); });
    List->SetPopupMenu(ppList);
}

// The list is filled between BeginUpdate and EndUpdate, so it redraws once after the whole refill.
void TfrTableList::FillList()
{
    List->Items().BeginUpdate();
    List->Items().Clear();
    std::vector<TRelationRow> rows = TTableListService(*core::dm).Relations();
    // The list is sorted by caption.
    std::sort(rows.begin(), rows.end(), [](const TRelationRow& a, const TRelationRow& b) { return a.Name < b.Name; });
    for (const TRelationRow& r : rows) {
        TListItem* item = List->Items().Add();
        item->SetCaption(r.Name);
        item->SetImageIndex(core::Tdm::ObjectImageIndex(r.Flags));
    }
    List->Items().EndUpdate();
}

// With m_shownTable emptied, the next CanLeaveTable returns true without posting anything.
void TfrTableList::ClearList()
{
    if (TableTreeHooks().HideTablePane)
        TableTreeHooks().HideTablePane();
    m_shownTable.clear();
    List->Items().Clear();
}

// When no table is shown there is nothing to post; when no PostPanes hook is set, leaving is
// always allowed.
bool TfrTableList::CanLeaveTable()
{
    if (m_shownTable.empty())
        return true;
    return !TableTreeHooks().PostPanes || TableTreeHooks().PostPanes();
}

// Selects the first row captioned with the shown table; when no row matches, the selection stays
// as it is.
void TfrTableList::SelectShownTable()
{
    for (int i = 0; i < List->Items().Count(); ++i)
        if (List->Items().Item(i)->Caption() == m_shownTable) {
            List->SetSelected(List->Items().Item(i));
            return;
        }
}

// Every matching row is changed, so duplicate captions all get the new image.
void TfrTableList::SetImageOf(const std::string& table, int image)
{
    for (int i = 0; i < List->Items().Count(); ++i)
        if (List->Items().Item(i)->Caption() == table)
            List->Items().Item(i)->SetImageIndex(image);
}

std::string TfrTableList::SelectedName() const
{
    TListItem* item = List->Selected();
    return item ? item->Caption() : std::string();
}

// With a tree attached, the tree works out the image and sets it both on its own nodes and on the
// list it was given in SetPanes.
void TfrTableList::RefreshImages(const std::string& table)
{
    if (m_tree)
        m_tree->RefreshTableImages(table);
    else
        SetImageOf(table, core::Tdm::ObjectImageIndex(TTableTreeData(*core::dm).TableFlags(table)));
}

void TfrTableList::ListClick()
{
    // A pane's row the database refuses keeps its table chosen: hiding the
    // pane would drop it after the error is said.
    if (!CanLeaveTable()) {
        SelectShownTable();
        return;
    }
    // The old pane is hidden before the new one is shown; an empty selection or a missing
    // ShowTable hook leaves no table shown, so m_shownTable stays empty.
    const TTableTreeHooks& hooks = TableTreeHooks();
    if (hooks.HideTablePane)
        hooks.HideTablePane();
    m_shownTable.clear();
    const std::string name = SelectedName();
    if (!name.empty() && hooks.ShowTable) {
        hooks.ShowTable(name);
        m_shownTable = name;
    }
}

void TfrTableList::ppListPopup()
{
    TListItem* item = List->Selected();
    // Example: a selected row with image 3 enables only Register; any other image enables
    // Unregister, and Properties or Editor only when their hooks are set; with no row selected
    // every command stays disabled.
    const bool registered = item && item->ImageIndex() != NotRegisteredImage;
    const TTableTreeHooks& hooks = TableTreeHooks();
    imRegister->SetEnabled(item && item->ImageIndex() == NotRegisteredImage);
    imUnRegister->SetEnabled(registered);
    imListTableProp->SetEnabled(registered && static_cast<bool>(hooks.EditTableProperties));
    imEditor->SetEnabled(registered && static_cast<bool>(hooks.OpenTableRepository));
}

void TfrTableList::imRegisterClick()
{
    const std::string name = SelectedName();
    if (name.empty())
        return;
    // After registering, the row image is refreshed and, when the hook is set, the table
    // repository is opened for the new registration.
    TTableListService(*core::dm).Register(name);
    RefreshImages(name);
    if (TableTreeHooks().OpenTableRepository)
        TableTreeHooks().OpenTableRepository(name);
}

void TfrTableList::imUnRegisterClick()
{
    const std::string name = SelectedName();
    if (name.empty())
        return;
    // Unregistering happens only when the user answers Yes.
    if (TDialogService::MessageDlg(TTableListService::UnregisterQuestion(name), mtConfirmation, mbYesNo) != mrYes)
        return;
    TTableListService(*core::dm).Unregister(name);
    RefreshImages(name);
}

void TfrTableList::imListTablePropClick()
{
    const std::string name = SelectedName();
    const auto& edit = TableTreeHooks().EditTableProperties;
    // An empty master name is passed; images are refreshed only when the hook reports that the
    // properties were changed.
    if (!name.empty() && edit && edit(name, std::string()))
        RefreshImages(name);
}

void TfrTableList::imEditorClick()
{
    const std::string name = SelectedName();
    if (!name.empty() && TableTreeHooks().OpenTableRepository)
        TableTreeHooks().OpenTableRepository(name);
}

// -------------------------------------------------------------- view picker

ORV_IMPLEMENT_CLASS_NO_PROPS(TformTableTree, TForm)

TformTableTree::TformTableTree(component::TComponent* owner) : TForm(owner)
{
    SetCaption("Select View");
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 360, 420);
    platform::ui::TDialogButtons buttons = platform::ui::AddDialogButtons(this, 190);
    btOK = buttons.ok;
    btCancel = buttons.cancel;
    btOK->SetModalResult(mrOk);
    // OK starts disabled; SetStatus enables it only while a view that can be chosen is selected.
    btOK->SetEnabled(false);
    pc = new TPageControl(this);
    pc->SetParent(this);
    pc->SetAlign(alClient);
    tsTree = platform::ui::AddTabSheet(this, pc, "Table Tree");
    tree = new TfrTableTree(this);
    tree->SetParent(tsTree);
    tree->SetAlign(alClient);
    // The form acts as the tree's design host; its RegisterItemKind override keeps no callbacks,
    // so SetHost drops the tree's host-life link.
    tree->SetHost(this);
    tree->RemovePopup();
}

TformTableTree::~TformTableTree()
{
    // The tree is cleared while the form, which its items use as their host, is still whole.
    tree->ClearTree();
}

const std::string& TformTableTree::CurUser()
{
    // A static empty string, because a reference is returned when no data module exists.
    static const std::string none;
    return core::dm ? core::dm->UserName() : none;
}

void TformTableTree::SetStatus(TTreeNode* node)
{
    btOK->SetEnabled(SelectedViewID(node) != 0);
}

int TformTableTree::SelectedViewID(TTreeNode* node) const
{
    // Only an unlinked view (LinkToView 0) gives its ViewID; a linked view, any other kind of node
    // or no node gives 0.
    auto* view = node ? dynamic_cast<TUnion_Item*>(static_cast<TDefaultItem*>(node->Data())) : nullptr;
    return view && view->LinkToView == 0 ? view->ViewID : 0;
}

int TformTableTree::SelectedViewID() const
{
    return SelectedViewID(tree->Tree->Selected());
}

void TformTableTree::DoShow()
{
    // Focus goes to the tree once the form shows, so the keyboard works on it straight away.
    TForm::DoShow();
    tree->Tree->SetFocus();
}

// restore is declared before the inner scope, so the global tree is set back only after the dialog
// and its tree are destroyed, also when an exception leaves the function.
bool SelectLinkedView(int& viewID)
{
    // The global tree is given back even when filling the picker fails:
    // left pointing at the freed picker tree, the next command would use it.
    struct TRestore
    {
        TfrTableTree* saved = frTableTree();
        ~TRestore() { frTableTree() = saved; }
    } restore;
    bool ok = false;
    {
        auto dialog = std::make_unique<TformTableTree>(nullptr);
        frTableTree() = dialog->tree;
        dialog->tree->FillRoots();
        // The view is read before ClearTree frees the nodes; Cancel or a view id of 0 leaves
        // viewID unchanged and returns false.
        if (dialog->ShowModal() == mrOk && dialog->SelectedViewID() != 0) {
            viewID = dialog->SelectedViewID();
            ok = true;
        }
        dialog->tree->ClearTree();
    }
    return ok;
}

} // namespace orv::config::tables
