/*
 * Browses a store through TKsRegistry: a read-only tree of keys loaded on expand, a list of the
 * selected key's values, a user chooser and the node path in the status bar. The store has one
 * current key, so each read first walks from the root to the node's key with OpenNodeKey. A node
 * with subkeys carries a placeholder child so it shows an arrow; expanding replaces it with the
 * real subkeys and collapsing drops them again. Until Setup supplies the store, the handlers that
 * read it do nothing.
 */
#include "core/TfmRegistryEditor.h"

#include "core/TKsRegistry.h"

#include "platform/base/Text.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace orv::platform::base;
using namespace orv::platform::component;
using namespace orv::platform::ui;

namespace orv::core {

ORV_IMPLEMENT_CLASS_NO_PROPS(TfmRegistryEditor, TfmT2Def)

namespace {

// Marks the node of the root key; other nodes carry no data.
int RootMark;
// Text of the dummy child; expanding deletes it before any key is read.
const char* const Placeholder = "TEMP";

} // namespace

TfmRegistryEditor::TfmRegistryEditor(TComponent* owner) : TfmT2Def(owner)
{
    SetCaption("Registry Editor");
    // Wide enough at first for the tree and the four columns of values
    // beside it, the value itself with room to read.
    SetBounds(0, 0, 680, 420);
    cbUser = new TComboBox(this);
    cbUser->SetParent(this);
    cbUser->SetAlign(alTop);
    cbUser->OnChange.Set([this](TObject*) { SelectUser(cbUser->ItemIndex()); });
    sbPath = new TStatusBar(this);
    sbPath->SetParent(this);
    sbPath->SetAlign(alBottom);
    sbPath->SetSimplePanel(true);
    tvKeys = new TTreeView(this);
    tvKeys->SetParent(this);
    tvKeys->SetAlign(alLeft);
    tvKeys->SetWidth(200);
    tvKeys->SetReadOnly(true);
    lvValues = new TListView(this);
    lvValues->SetParent(this);
    lvValues->SetAlign(alClient);
    lvValues->SetViewStyle(vsReport);
    lvValues->SetReadOnly(true);
    lvValues->SetRowSelect(true);
    // The widths sum to 450, which with the 200-wide tree leaves 30 of the 680.
    for (const auto& [caption, width] :
         {std::pair{"Default", 60}, std::pair{"Name", 150}, std::pair{"Type", 50}, std::pair{"Value", 190}}) {
        TListColumn* column = lvValues->Columns()->Add();
        column->SetCaption(caption);
        column->SetWidth(width);
    }

    pmValues = new TPopupMenu(this);
    miDelete = new TMenuItem(this);
    miDelete->SetCaption("Delete");
    miDelete->SetShortCut(TextToShortCut("Del"));
    miDelete->OnClick.Set([this](TObject*) { DeleteSelectedValue(); });
    miModify = new TMenuItem(this);
    miModify->SetCaption("Modify");
    miModify->SetShortCut(TextToShortCut("Enter"));
    pmValues->Items()->Add(miDelete);
    pmValues->Items()->Add(miModify);
    lvValues->SetPopupMenu(pmValues);
    // What the two act on is a row: on an empty list, or with no row
    // chosen, they are not offered.
    pmValues->OnPopup.Set([this](TObject*) {
        const bool row = lvValues->Selected() != nullptr;
        miDelete->SetEnabled(row);
        miModify->SetEnabled(row);
    });
    pmTree = new TPopupMenu(this);
    miExport = new TMenuItem(this);
    miExport->SetCaption("Export to");
    pmTree->Items()->Add(miExport);
    pmTree->OnPopup.Set([this](TObject*) { m_popupNode = tvKeys->Selected(); });
    tvKeys->SetPopupMenu(pmTree);

    // The root is told apart by its data pointer. It starts with a placeholder so it can be
    // expanded before anything is read.
    m_root = tvKeys->Items().AddObject(nullptr, "Root", &RootMark);
    tvKeys->Items().AddChild(m_root, Placeholder);
    tvKeys->OnExpanding.Set([this](TObject*, TTreeNode* node, bool& allow) {
        allow = true;
        FillChildren(node);
    });
    tvKeys->OnCollapsing.Set([this](TObject*, TTreeNode* node, bool& allow) {
        allow = true;
        // A collapsed node keeps a placeholder only if it had children. The next expand reads its
        // keys afresh.
        const bool hadKeys = node->Count() > 0;
        node->DeleteChildren();
        if (hadKeys)
            tvKeys->Items().AddChild(node, Placeholder);
    });
    tvKeys->OnChange.Set([this](TObject*, TTreeNode* node) {
        if (!node || !m_registry)
            return;
        // The status bar shows the node texts joined by backslashes with the root included, e.g.
        // Root\Software\Foo.
        sbPath->SetSimpleText(NodePath(node));
        RefreshValues();
    });
}

TfmRegistryEditor::~TfmRegistryEditor() = default;

void TfmRegistryEditor::DoClose(TCloseAction& action)
{
    TfmT2Def::DoClose(action);
    // A hidden editor is freed instead, so closing discards the window and the store it owns.
    if (action == caHide)
        action = caFree;
}

void TfmRegistryEditor::Setup(std::unique_ptr<TKsRegistry> registry, TSystemUsers* users)
{
    m_registry = std::move(registry);
    m_users.clear();
    if (users)
        users->AddUsers(m_users);
    // stable_sort keeps the added order of names that compare equal.
    std::stable_sort(m_users.begin(), m_users.end(),
                     [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
    cbUser->Items()->Clear();
    for (const auto& [name, id] : m_users)
        cbUser->Items()->Add(name);
    m_registry->OpenKey("\\", true);
}

std::string TfmRegistryEditor::NodePath(TTreeNode* node)
{
    std::vector<std::string> parts;
    for (TTreeNode* n = node; n; n = n->Parent())
        parts.push_back(n->Text());
    std::string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.empty())
            path += "\\";
        path += *it;
    }
    return path;
}

void TfmRegistryEditor::OpenNodeKey(TTreeNode* node)
{
    std::vector<TTreeNode*> chain;
    // The chain stops at the root node, whose text is no key name. The keys are then opened from
    // the root down: for Root > A > B the order is \, A, then B.
    for (TTreeNode* n = node; n && n->Data() != &RootMark; n = n->Parent())
        chain.push_back(n);
    m_registry->OpenKey("\\", false);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        m_registry->OpenKey((*it)->Text(), false);
}

void TfmRegistryEditor::FillChildren(TTreeNode* node)
{
    node->DeleteChildren();
    if (!m_registry)
        return;
    OpenNodeKey(node);
    std::vector<std::string> names;
    bool first = true;
    std::string name;
    // All names are collected before any child is probed, because probing moves the store's
    // current key.
    while (m_registry->NextKeyName(first, name))
        names.push_back(name);
    // A key shows an expand arrow only when it has keys below it: each is
    // looked into once its own list is read (the reading is one at a time).
    for (const std::string& childName : names) {
        TTreeNode* child = tvKeys->Items().AddChild(node, childName);
        OpenNodeKey(child);
        bool firstBelow = true;
        std::string below;
        // Reading only the first name below a child is enough to decide on a placeholder.
        if (m_registry->NextKeyName(firstBelow, below))
            tvKeys->Items().AddChild(child, Placeholder);
    }
}

void TfmRegistryEditor::OpenSelectedKey()
{
    // Expanding a node moves the registry to that node's key, so every action
    // on the value list first goes back to the key the list shows.
    TTreeNode* selected = tvKeys->Selected();
    if (selected)
        OpenNodeKey(selected);
    else
        m_registry->OpenKey("\\", false);
}

void TfmRegistryEditor::RefreshValues()
{
    lvValues->Items().Clear();
    if (!m_registry)
        return;
    OpenSelectedKey();
    m_registry->OpenValues(false, false, nullptr);
    TIterateValueRec rec;
    while (m_registry->NextValue(rec)) {
        TListItem* item = lvValues->Items().Add();
        // The Default column stays empty; name, type and data go into sub-items, so SubItems()[0]
        // is the name. The type character is shown as a one-letter string.
        item->SetCaption("");
        item->AddSubItem(rec.Name);
        item->AddSubItem(std::string(1, rec.Type));
        item->AddSubItem(rec.Data);
    }
}

void TfmRegistryEditor::SelectUser(int index)
{
    // Out-of-range indexes, including -1 when no entry is chosen, are ignored.
    if (!m_registry || index < 0 || index >= static_cast<int>(m_users.size()))
        return;
    m_registry->SetUser(m_users[static_cast<size_t>(index)].first, m_users[static_cast<size_t>(index)].second);
    RefreshValues();
}

void TfmRegistryEditor::DeleteSelectedValue()
{
    TListItem* item = lvValues->Selected();
    if (!item || !m_registry)
        return;
    const std::string name = item->SubItems()[0];
    // Nothing is deleted unless Yes is chosen.
    if (TDialogService::MessageDlg("Delete Value\n" + name, mtConfirmation, mbYesNo) != mrYes)
        return;
    OpenSelectedKey();
    m_registry->DeleteValue(name);
    // What the store now holds: a long value's pieces are rows of their own.
    RefreshValues();
}

} // namespace orv::core
