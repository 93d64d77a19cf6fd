/*
 * Implements the collection editor used by the form designer. TCollectionEditorModel holds a
 * TCollection's row captions, the selected rows, the focused row and the IDs of the selected
 * items, and every change to it ends in Changed. TCollectionEditor owns one model, shows its rows
 * in a list view and runs toolbar, menu and drag actions against it, redrawing through OnChanged.
 * Clicks in the list post a message that reads the list's selection back into the model, which
 * pushes it to the property inspector. Open windows are kept in one shared registry that is used
 * to reuse and close them. TGridDesigner acts as the designer for a container's collection and
 * opens its editor through that registry.
 */
#include "repository/designer/inspector/CollectionEditor.h"

#include "platform/base/Text.h"
#include "platform/component/Collection.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ToolBar.h"
#include "repository/designer/SysDesigner.h"
#include "repository/designer/inspector/DesignerPlacement.h"
#include "repository/designer/inspector/PropertyInspector.h"

#include <algorithm>

namespace orv::repository::designer {

using namespace platform::component;
using namespace platform::ui;

namespace {

// The list's selection changes are answered once, after the burst of
// notifications one click gives.
constexpr unsigned WM_COLLECTION_UPDATE = WM_USER + 100;

// Each window adds itself in its constructor and removes itself in its destructor, so the list
// holds only live editors for lookups and closing.
std::vector<TCollectionEditor*>& OpenEditors()
{
    static std::vector<TCollectionEditor*> list;
    return list;
}

} // namespace

// ================================================================= model

TCollectionEditorModel::TCollectionEditorModel(IKestrinClassInterface* designer, TComponent* component,
                                               TCollection* collection, std::string propertyName,
                                               TCollectionEditorOptions options)
    : m_designer(designer), m_component(component), m_collection(collection),
      m_propertyName(std::move(propertyName)), m_options(options)
{
    // OnChanged is attached later, in Setup, so this first fill notifies nobody; the window draws
    // it from Setup's own UpdateList.
    FillList();
}

// The caption is "index - name". An empty DisplayName falls back to the component's name, which
// the designer may replace, then ".index"; for example, item 2 of "Grid1" with no display name
// gives "2 - Grid1.2".
std::string TCollectionEditorModel::RowText(int index) const
{
    TCollectionItem* item = m_collection->Items(index);
    std::string name = item->DisplayName();
    if (name.empty()) {
        std::string design = m_component ? m_component->Name() : std::string();
        if (m_designer)
            m_designer->GetComponentName(m_component, design);
        name = design + "." + std::to_string(index);
    }
    return std::to_string(index) + " - " + name;
}

std::vector<std::string> TCollectionEditorModel::ComputeRows() const
{
    std::vector<std::string> rows;
    for (int i = 0; i < m_collection->Count(); ++i)
        rows.push_back(RowText(i));
    return rows;
}

// Returns false without notifying when the captions are unchanged. Otherwise selected rows past
// the new count are dropped and the focus is reset; for example, selection {1, 4} becomes {1} when
// the collection shrinks to 3 rows.
bool TCollectionEditorModel::FillList()
{
    std::vector<std::string> rows = ComputeRows();
    if (rows == m_rows)
        return false;
    m_rows = std::move(rows);
    for (auto it = m_selected.begin(); it != m_selected.end();)
        it = *it >= RowCount() ? m_selected.erase(it) : std::next(it);
    if (m_focused >= RowCount())
        m_focused = -1;
    Changed();
    return true;
}

// Out-of-range rows are ignored. The focus stays as given when valid; otherwise it is the last
// requested row, or -1 for an empty request. The result goes straight to the inspector.
void TCollectionEditorModel::SetSelection(const std::vector<int>& rows, int focused)
{
    m_selected.clear();
    for (int r : rows)
        if (r >= 0 && r < RowCount())
            m_selected.insert(r);
    m_focused = focused >= 0 && focused < RowCount() ? focused : (rows.empty() ? -1 : rows.back());
    SelectionToInspector();
    Changed();
}

void TCollectionEditorModel::SelectAll()
{
    std::vector<int> all;
    for (int i = 0; i < RowCount(); ++i)
        all.push_back(i);
    // The current focus is passed so selecting all rows does not move it.
    SetSelection(all, m_focused);
}

// Rows at or past the collection's count are skipped, so the list can lag the collection without
// indexing past it.
std::vector<TCollectionItem*> TCollectionEditorModel::SelectedItems() const
{
    std::vector<TCollectionItem*> items;
    for (int r : m_selected)
        if (r < m_collection->Count())
            items.push_back(m_collection->Items(r));
    return items;
}

// Without a designer or owner container nothing is marked.
void TCollectionEditorModel::SetModified()
{
    if (m_designer)
        if (TClassContainer* c = m_designer->GetOwnerObject())
            c->SetModified(true);
}

// Rows with no display name are named by index, so after a reorder the designer hub is told that
// names changed.
void TCollectionEditorModel::Renamed()
{
    if (TCustomSysDesigner* hub = SysDesigner())
        hub->ComponentsRenamed(m_designer);
}

void TCollectionEditorModel::Changed()
{
    if (OnChanged)
        OnChanged();
}

// The selection is cleared first, and the new item is taken to be the last row. Rows are refilled
// only when exactly one item was appended.
void TCollectionEditorModel::Add()
{
    if (!CanAdd())
        return;
    m_selected.clear();
    const int before = m_collection->Count();
    m_collection->BeginUpdate();
    m_collection->Add();
    m_collection->EndUpdate();
    if (m_collection->Count() == before + 1)
        FillList();
    m_selected = {RowCount() - 1};
    m_focused = RowCount() - 1;
    SelectionToInspector();
    SetModified();
    Changed();
}

void TCollectionEditorModel::Delete()
{
    if (!CanDelete())
        return;
    // The inspector must let go of the items before they are freed.
    if (TRAPropertyInspector* pi = PropertyInspector())
        if (pi->Designer() == m_designer) {
            TKestrinSelectionList none;
            pi->SetSelection(m_designer, &none);
        }
    const int focused = m_focused;
    // Editors opened on collections owned by the doomed items are closed before those items are
    // freed.
    CloseCollectionEditorsOwnedBy(SelectedItems());
    m_collection->BeginUpdate();
    // When every row is selected, the collection is cleared in one call.
    if (SelCount() == RowCount()) {
        m_collection->Clear();
    } else {
        const std::vector<int> rows = SelectedRows();
        // Deleting from the highest row down keeps lower indices valid: with rows {1, 3}, deleting
        // 1 first would shift the item at 3 to 2.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            m_collection->Delete(*it);
    }
    m_collection->EndUpdate();
    m_selected.clear();
    m_focused = -1;
    FillList();
    // The row at the old focus is reselected, clamped to the new end; for example, focus 4 with 3
    // rows left selects row 2.
    if (RowCount() > 0 && focused >= 0) {
        const int row = std::min(focused, RowCount() - 1);
        m_selected = {row};
        m_focused = row;
    }
    SelectionToInspector();
    SetModified();
    Changed();
}

// Does nothing when every row is selected. The selected items are packed into consecutive places
// starting one above the first selected row; with [a,b,c,d,e] and c, e selected, they end at rows
// 1 and 2, giving [a,c,e,b,d].
void TCollectionEditorModel::MoveUp()
{
    if (!CanMove() || SelCount() == RowCount())
        return;
    const std::vector<TCollectionItem*> items = SelectedItems();
    // std::max keeps the target at 0 when the top row is selected.
    int target = std::max(0, *m_selected.begin() - 1);
    m_collection->BeginUpdate();
    for (TCollectionItem* item : items)
        item->SetIndex(target++);
    m_collection->EndUpdate();
    FillList();
    // Indices changed, so the selection is found again by the stored item IDs.
    SelectionFromInspector();
    SetModified();
    Renamed();
}

// Walks the items in reverse, packing them to end one below the last selected row, capped at the
// last index: with [a,b,c,d,e] and a, c selected, the result is [b,d,a,c,e] with rows 2 and 3
// selected.
void TCollectionEditorModel::MoveDown()
{
    if (!CanMove() || SelCount() == RowCount())
        return;
    const std::vector<TCollectionItem*> items = SelectedItems();
    int target = std::min(m_collection->Count() - 1, *m_selected.rbegin() + 1);
    m_collection->BeginUpdate();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        (*it)->SetIndex(target--);
    m_collection->EndUpdate();
    FillList();
    SelectionFromInspector();
    SetModified();
    Renamed();
}

bool TCollectionEditorModel::AcceptsRowDrop(int targetRow) const
{
    // A drop needs a selection and an existing, unselected target row.
    return targetRow >= 0 && targetRow < RowCount() && !Selected(targetRow) && SelCount() > 0;
}

// Items are moved in order to target. target advances only after an item came from below it, so
// items from below stack downward: with [a,b,c,d,e], d and e dropped on row 0 give [d,e,a,b,c].
void TCollectionEditorModel::DropRows(int targetRow)
{
    if (!AcceptsRowDrop(targetRow))
        return;
    const std::vector<TCollectionItem*> items = SelectedItems();
    int target = targetRow;
    m_collection->BeginUpdate();
    for (TCollectionItem* item : items) {
        const int old = item->Index();
        item->SetIndex(target);
        // The bound keeps target a valid index.
        if (old > target && target + 1 < m_collection->Count())
            ++target;
    }
    m_collection->EndUpdate();
    SelectionFromInspector();
    SetModified();
    FillList();
    SelectionFromInspector();
    Renamed();
}

// Adds one item per field name, each inserted at targetRow when that row exists (so later fields
// land above earlier ones), or appended otherwise. OnInitItem, when set, fills each item from the
// table and field name.
void TCollectionEditorModel::DropFields(const TKsTableFieldsDragObject& fields, int targetRow)
{
    m_collection->BeginUpdate();
    for (const std::string& field : fields.FieldNames) {
        TCollectionItem* item = targetRow >= 0 && targetRow < m_collection->Count() ? m_collection->Insert(targetRow)
                                                                                     : m_collection->Add();
        if (OnInitItem)
            OnInitItem(item, fields.TableName, field);
    }
    m_collection->EndUpdate();
    SetModified();
    FillList();
    SelectionFromInspector();
    Renamed();
}

// Skipped while the window is closing. The selected items' IDs are recorded so the selection can
// be found again after indices change.
void TCollectionEditorModel::SelectionToInspector()
{
    if (Closing)
        return;
    TKestrinSelectionList list;
    m_selectedIDs.clear();
    for (TCollectionItem* item : SelectedItems()) {
        list.Add(item);
        m_selectedIDs.push_back(item->ID());
    }
    InspectSelection(m_designer, &list);
}

// IDs no longer in the collection are dropped. Walking in reverse leaves the focus on the first
// surviving ID, and inserting at the front keeps kept in the original order.
void TCollectionEditorModel::SelectIDs(const std::vector<int>& ids)
{
    m_selected.clear();
    std::vector<int> kept;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (TCollectionItem* item = m_collection->FindItemID(*it)) {
            m_selected.insert(item->Index());
            m_focused = item->Index();
            kept.insert(kept.begin(), *it);
        }
    m_selectedIDs = kept;
}

// The selection is restored only when the inspector shows this editor's component, its collection
// or one of its items, and the collection holds at least as many items as are shown. Otherwise the
// selection stays empty.
void TCollectionEditorModel::SelectionFromInspector()
{
    m_selected.clear();
    TKestrinSelectionList shown;
    TRAPropertyInspector* pi = PropertyInspector();
    if (!pi) {
        // No inspector to ask: the items selected last stay selected.
        SelectIDs(m_selectedIDs);
        Changed();
        return;
    }
    pi->GetSelection(shown);
    if (shown.Count() > 0 && m_collection->Count() >= shown.Count()) {
        TPersistent* first = shown.Items(0);
        auto* item = dynamic_cast<TCollectionItem*>(first);
        if (first == m_component || first == m_collection || (item && item->Collection() == m_collection)) {
            // The inspector shows more items than there are rows, so the rows are refreshed before
            // IDs are mapped to them.
            if (RowCount() < shown.Count())
                FillList();
            SelectIDs(m_selectedIDs);
        }
    }
    Changed();
}

// A null item or one from another collection leaves nothing selected, and that empty selection
// still goes to the inspector.
void TCollectionEditorModel::SelectItem(TCollectionItem* item)
{
    m_selected.clear();
    if (item && item->Collection() == m_collection) {
        FillList();
        m_selected.insert(item->Index());
        m_focused = item->Index();
    }
    SelectionToInspector();
    Changed();
}

// Refreshes one caption in place without refilling the list; items from another collection or past
// the row count are ignored.
void TCollectionEditorModel::UpdateItemCaption(TCollectionItem* item)
{
    if (!item || item->Collection() != m_collection)
        return;
    const int i = item->Index();
    if (i < RowCount()) {
        m_rows[static_cast<size_t>(i)] = RowText(i);
        Changed();
    }
}

// ================================================================ window

ORV_IMPLEMENT_CLASS_NO_PROPS(TCollectionEditor, core::TfmT2Def)

TCollectionEditor::TCollectionEditor(TComponent* owner) : core::TfmT2Def(owner)
{
    SetBorderStyle(bsSizeToolWin);
    SetKeyPreview(true);
    // Help context 26150: the help file's anchors are named by context.
    SetHelpKeyword("topic26150");
    SetBounds(Left(), Top(), 260, 300);
    ActionList1 = new TActionList(this);
    // Every action belongs to ActionList1 and runs only once a model exists, since the model is
    // created in Setup, after construction.
    auto action = [this](const std::string& caption, const std::string& hint, TShortCut shortCut,
                         std::function<void()> run) {
        auto* a = new TAction(this);
        a->SetActionList(ActionList1);
        a->SetCaption(caption);
        a->SetHint(hint);
        a->SetShortCut(shortCut);
        a->OnExecute.Set([this, run = std::move(run)](TObject*) {
            if (m_model)
                run();
        });
        return a;
    };
    AddCmd = action("&Add", "Add New", ShortCut(VK_INSERT, 0), [this] {
        m_model->Add();
        // The new row is where the keys go next, in view.
        if (const int last = ListView1->Items().Count() - 1; last >= 0) {
            ListView1->Items().Item(last)->MakeCurrent();
            if (ListView1->CanFocus())
                ListView1->SetFocus();
        }
    });
    DeleteCmd = action("&Delete", "Delete Selected", ShortCut(VK_DELETE, 0), [this] { m_model->Delete(); });
    MoveUpCmd = action("Move &Up", "Move Selected Up", ShortCut(VK_UP, 1u << ssCtrl), [this] { m_model->MoveUp(); });
    MoveDownCmd =
        action("Move Dow&n", "Move Selected Down", ShortCut(VK_DOWN, 1u << ssCtrl), [this] { m_model->MoveDown(); });
    SelectAllCmd = action("&Select All", "", 0, [this] { m_model->SelectAll(); });

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetParent(this);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonWidth(64);
    PopupMenu1 = new TPopupMenu(this);
    // The toolbar gets four buttons; the popup menu also gets Select All.
    for (TAction* a : {AddCmd, DeleteCmd, MoveUpCmd, MoveDownCmd}) {
        auto* b = new TToolButton(this);
        b->SetParent(ToolBar1);
        b->SetAction(a);
    }
    for (TAction* a : {AddCmd, DeleteCmd, MoveUpCmd, MoveDownCmd, SelectAllCmd}) {
        auto* item = new TMenuItem(PopupMenu1);
        item->SetAction(a);
        PopupMenu1->Items()->Add(item);
    }

    ListView1 = new TListView(this);
    ListView1->SetParent(this);
    ListView1->SetAlign(alClient);
    ListView1->SetViewStyle(vsReport);
    ListView1->SetMultiSelect(true);
    ListView1->SetRowSelect(true);
    ListView1->SetReadOnly(true);
    ListView1->SetShowColumnHeaders(false);
    ListView1->Columns()->Add();
    ListView1->SetPopupMenu(PopupMenu1);
    // Table fields dragged from another window become new items.
    ListView1->SetDragRows(true);
    // Accepts a drag only when a table-fields reader is registered and can read the source.
    ListView1->OnSourceDragOver.Set([](TObject*, TControl* source, TListItem*, bool& accept) {
        TKsTableFieldsDragObject fields;
        accept = TableFieldsDragReader() && TableFieldsDragReader()(source, fields);
    });
    ListView1->OnSourceDragDrop.Set([this](TObject*, TControl* source, TListItem* row) {
        TKsTableFieldsDragObject fields;
        if (m_model && TableFieldsDragReader() && TableFieldsDragReader()(source, fields))
            m_model->DropFields(fields, row ? row->Index() : -1);
    });
    // The selected rows dragged onto another row of the list move there.
    ListView1->OnRowsDropped.Set([this](TObject*, TListItem* row) {
        if (!m_model)
            return;
        // The selection the drag started with, before its posted report.
        ReadSelection();
        m_model->DropRows(row ? row->Index() : -1);
    });
    // The list reports only the newly focused row, so clicks and keys also
    // ask for the selection to be read again.
    auto selectionChanged = [this] {
        if (m_lock > 0 || m_pending)
            return;
        m_pending = true;
        PostMessage(Handle(), WM_COLLECTION_UPDATE, 0);
    };
    ListView1->OnSelectItem.Set([selectionChanged](TObject*, TListItem*, bool) { selectionChanged(); });
    ListView1->OnClick.Set([selectionChanged](TObject*) { selectionChanged(); });
    ListView1->OnKeyUp.Set([selectionChanged](TObject*, int&, TShiftState) { selectionChanged(); });
    // While the lock is held, the message is re-posted with its WParam. A nonzero WParam refills
    // the rows and restores the selection from the inspector; zero reads the list's selection.
    SetMessageHandler(WM_COLLECTION_UPDATE, [this](TMessage& m) {
        if (m_lock > 0) {
            PostMessage(Handle(), WM_COLLECTION_UPDATE, m.WParam);
            return;
        }
        m_pending = false;
        if (!m_model)
            return;
        if (m.WParam != 0) {
            m_model->FillList();
            m_model->SelectionFromInspector();
            return;
        }
        ReadSelection();
    });
    OpenEditors().push_back(this);
}

TCollectionEditor::~TCollectionEditor()
{
    auto& list = OpenEditors();
    // The model outlives this body until member destruction, so OnChanged is detached and nothing
    // calls UpdateList on a window being destroyed.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (m_model)
        m_model->OnChanged = nullptr;
}

// The model filters the rows and the focus, so -1 from ItemIndex means no focus.
void TCollectionEditor::ReadSelection()
{
    std::vector<int> rows;
    for (int i = 0; i < ListView1->Items().Count(); ++i)
        if (ListView1->Items().Item(i)->Selected())
            rows.push_back(i);
    m_model->SetSelection(rows, ListView1->ItemIndex());
}

// Must run before the window is used; every other member assumes m_model is set.
void TCollectionEditor::Setup(IKestrinClassInterface* designer, TComponent* component, TCollection* collection,
                              const std::string& propertyName, TCollectionEditorOptions options)
{
    m_model = std::make_unique<TCollectionEditorModel>(designer, component, collection, propertyName, options);
    m_designerComponent = dynamic_cast<TComponent*>(designer);
    // FreeNotification on the component and on the designer, when the designer is a component,
    // makes Notification close this window when either is removed.
    for (TComponent* c : {component, m_designerComponent})
        if (c)
            c->FreeNotification(this);
    m_model->OnChanged = [this] { UpdateList(); };
    // Two designs may edit collections of one property name: the second
    // window stays unnamed rather than clash with the first.
    const std::string name = "ColnEdit_" + propertyName;
    // The name also keys the saved window placement that DoShow and DoClose use.
    if (!Owner() || !Owner()->FindComponent(name))
        SetName(name);
    UpdateCaption();
    UpdateList();
}

// Builds "container - component - property", skipping missing or unnamed parts; for example,
// "Form1 - Grid1 - Columns".
void TCollectionEditor::UpdateCaption()
{
    std::string caption;
    if (TClassContainer* c = m_model->Designer() ? m_model->Designer()->GetOwnerObject() : nullptr)
        caption = c->Name;
    if (m_model->Component() && !m_model->Component()->Name().empty())
        caption += " - " + m_model->Component()->Name();
    caption += " - " + m_model->PropertyName();
    SetCaption(caption);
}

void TCollectionEditor::UpdateList()
{
    if (!m_model)
        return;
    // The lock keeps SetSelected's selection notifications from posting a read back into the
    // model.
    ++m_lock;
    TListItems& items = ListView1->Items();
    const auto& rows = m_model->Rows();
    bool same = items.Count() == static_cast<int>(rows.size());
    for (int i = 0; same && i < items.Count(); ++i)
        same = items.Item(i)->Caption() == rows[static_cast<size_t>(i)];
    // Items are rebuilt only when the count or a caption differs, but the selection is always
    // reapplied.
    if (!same) {
        items.BeginUpdate();
        items.Clear();
        for (const std::string& r : rows)
            items.Add()->SetCaption(r);
        items.EndUpdate();
    }
    for (int i = 0; i < items.Count(); ++i)
        items.Item(i)->SetSelected(m_model->Selected(i));
    --m_lock;
    UpdateActions();
}

void TCollectionEditor::UpdateActions()
{
    AddCmd->SetEnabled(m_model->CanAdd());
    DeleteCmd->SetEnabled(m_model->CanDelete());
    // Move Up and Move Down share one rule, CanMove.
    MoveUpCmd->SetEnabled(m_model->CanMove());
    MoveDownCmd->SetEnabled(m_model->CanMove());
    SelectAllCmd->SetEnabled(m_model->CanSelectAll());
}

void TCollectionEditor::DoShow()
{
    core::TfmT2Def::DoShow();
    // Clearing Closing lets a window shown again push selections to the inspector.
    if (m_model)
        m_model->Closing = false;
    // The placement is read only on the first show.
    if (m_placementRead)
        return;
    m_placementRead = true;
    // Nothing kept yet: beside the inspector, as the frame designer opens.
    if (Name().empty() || ReadDesignerPlacement(this, Name()).empty())
        PlaceBesideInspector(this);
}

void TCollectionEditor::DoClose(TCloseAction& action)
{
    core::TfmT2Def::DoClose(action);
    if (Visible() && !Name().empty())
        WriteDesignerPlacement(this, Name());
    if (m_model) {
        // Closing is set before the inspector is released, so no selection is pushed while the
        // window goes away.
        m_model->Closing = true;
        ReleaseInspector(m_model->Designer());
    }
    // The grid designer's link is cleared so it does not delete this window later; caFree then
    // frees the window.
    if (auto* grid = dynamic_cast<TGridDesigner*>(m_model ? m_model->Designer() : nullptr))
        if (grid->m_editor == this)
            grid->m_editor = nullptr;
    action = caFree;
}

void TCollectionEditor::Notification(TComponent* component, TOperation operation)
{
    core::TfmT2Def::Notification(component, operation);
    // Removal of the edited component or of the designer component closes the window.
    if (operation == opRemove && m_model && component &&
        (component == m_model->Component() || component == m_designerComponent))
        CloseWithOwner();
}

// Saves the placement and deletes the window; callers must not touch it afterward. The destructor
// removes it from the registry.
void TCollectionEditor::CloseWithOwner()
{
    if (Visible() && !Name().empty())
        WriteDesignerPlacement(this, Name());
    m_model->Closing = true;
    delete this;
}

void CloseCollectionEditorsOwnedBy(const std::vector<TCollectionItem*>& items)
{
    // Editors are collected first because CloseWithOwner deletes each one, removing it from the
    // registry being walked.
    std::vector<TCollectionEditor*> owned;
    for (TCollectionEditor* e : OpenEditors())
        if (TCollectionEditorModel* m = e->Model(); m && m->Collection())
            if (std::find(items.begin(), items.end(), m->Collection()->GetOwner()) != items.end())
                owned.push_back(e);
    for (TCollectionEditor* e : owned)
        e->CloseWithOwner();
}

TCollectionEditor* OpenCollectionEditor(IKestrinClassInterface* designer, TComponent* component,
                                        TCollectionEditorOptions options, const std::string& propertyName,
                                        TCollection* collection)
{
    // An editor with the same designer, component and collection, and the same property name
    // ignoring case, is reused.
    for (TCollectionEditor* e : OpenEditors()) {
        TCollectionEditorModel* m = e->Model();
        if (m && m->Designer() == designer && m->Component() == component && m->Collection() == collection &&
            platform::base::UpperCase(m->PropertyName()) == platform::base::UpperCase(propertyName))
            return e;
    }
    // The Application owns the new window.
    auto* e = new TCollectionEditor(&Application());
    e->Setup(designer, component, collection, propertyName, options);
    return e;
}

const std::vector<TCollectionEditor*>& CollectionEditors()
{
    return OpenEditors();
}

// ========================================================== grid designer

ORV_IMPLEMENT_CLASS_NO_PROPS(TGridDesigner, TComponentDesigner)

TGridDesigner::TGridDesigner(TComponent* owner, TGridContainerAccess access)
    : TComponentDesigner(owner), m_access(std::move(access))
{}

// The editor is marked closing before it is deleted, so its teardown pushes nothing to the
// inspector.
TGridDesigner::~TGridDesigner()
{
    ReleaseInspector(this);
    if (m_editor) {
        m_editor->Model()->Closing = true;
        delete m_editor;
        m_editor = nullptr;
    }
}

void TGridDesigner::SetContainer(TComponent* container)
{
    SetRoot(container);
}

// The root and editor pointers are cleared when those components are freed.
void TGridDesigner::Notification(TComponent* component, TOperation operation)
{
    TComponentDesigner::Notification(component, operation);
    if (operation == opRemove && component == m_root)
        m_root = nullptr;
    if (operation == opRemove && component == m_editor)
        m_editor = nullptr;
}

// Null without a root or without a collection accessor.
TCollection* TGridDesigner::Items() const
{
    return m_root && m_access.Collection ? m_access.Collection(m_root) : nullptr;
}

std::string TGridDesigner::DesignName() const
{
    if (!m_root)
        return {};
    return m_access.DesignName ? m_access.DesignName(m_root) : m_root->Name();
}

int TGridDesigner::GetComponentCount()
{
    TCollection* items = Items();
    return items ? items->Count() : 0;
}

TPersistent* TGridDesigner::GetComponent(int index)
{
    return Items()->Items(index);
}

// Anything other than a collection item becomes null, which clears the editor's selection.
void TGridDesigner::SelectComponent(TPersistent* component)
{
    if (m_editor)
        m_editor->Model()->SelectItem(dynamic_cast<TCollectionItem*>(component));
}

void TGridDesigner::ComponentChanged(TPersistent* component)
{
    if (m_editor)
        m_editor->Model()->UpdateItemCaption(dynamic_cast<TCollectionItem*>(component));
}

// Gives the same fallback as RowText, "DesignName.index", for items with no display name; other
// components leave name unchanged.
void TGridDesigner::GetComponentName(TPersistent* component, std::string& name)
{
    if (component == m_root) {
        name = DesignName();
        return;
    }
    if (auto* item = dynamic_cast<TCollectionItem*>(component)) {
        name = item->DisplayName();
        if (name.empty())
            name = DesignName() + "." + std::to_string(item->Index());
    }
}

void TGridDesigner::Show()
{
    if (!m_editor)
        return;
    m_editor->Show();
    m_editor->BringToFront();
    // Pushing the selection again makes the inspector show this editor's items.
    m_editor->Model()->SelectionToInspector();
}

void TGridDesigner::PrepareEditor()
{
    TCollection* items = Items();
    if (!items)
        return;
    // Opens or reuses an editor that allows add, delete and move, with the design name as the
    // property name.
    m_editor = OpenCollectionEditor(this, m_root, ceAdd | ceDelete | ceMove, DesignName(), items);
    // Lets Notification clear m_editor when the window is freed.
    m_editor->FreeNotification(this);
    if (m_access.InitItem) {
        TComponent* container = m_root;
        // The container and the accessor are captured by value, so the callback does not read this
        // designer's members.
        auto init = m_access.InitItem;
        m_editor->Model()->OnInitItem = [container, init](TCollectionItem* item, const std::string& table,
                                                          const std::string& field) {
            init(container, item, table, field);
        };
    }
}

} // namespace orv::repository::designer
