/*
 * Turns a designer's selection into a flat list of property rows, one editor each, with
 * sub-property rows inserted below an expanded row one level deeper. One row at a time is edited:
 * LoadEdit points m_editEditor at the selected row's editor and reads its text, and CommitEdit
 * writes typed text back. Changing the selection, tab or row commits first and stops when the
 * write is refused. NoteHomes records where each selected collection item sits, so SelectionAlive
 * can later check by pointer alone that the designer still holds it. Each change ends in Changed,
 * which calls OnChanged for the view to repaint.
 */
#include "repository/designer/inspector/InspectorModel.h"

#include "core/Finally.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/Collection.h"
#include "platform/component/Component.h"
#include "platform/component/PropAccess.h"
#include "platform/ui/Application.h"
#include "script/EvalClassLoader.h"
#include "script/EvalObjVMT.h"

#include <algorithm>

namespace orv::repository::designer {

using namespace platform::component;
using platform::base::Exception;

// The script class name is used when the object has a script VMT with a non-empty name; otherwise
// the native ClassName is used.
std::string ComponentEntry(IKestrinClassInterface* designer, TPersistent* component)
{
    const std::string name = DesignComponentName(designer, component);
    std::string cls;
    if (script::TEvalObjVMT* d = script::FindObjVMT(component))
        cls = d->Name;
    if (cls.empty())
        cls = component->ClassName();
    return name + ": " + cls;
}

namespace {

// The owner object's name when it is set, else the root component's name, else empty.
std::string RootName(IKestrinClassInterface* designer)
{
    if (TClassContainer* c = designer->GetOwnerObject())
        if (!c->Name.empty())
            return c->Name;
    TComponent* root = designer->GetRoot();
    return root ? root->Name() : std::string();
}

} // namespace

TInspectorModel::TInspectorModel() = default;

TInspectorModel::~TInspectorModel()
{
    // m_editEditor is a non-owning pointer into a row's editor, so it is dropped before the rows
    // that own the editors are freed.
    m_editEditor = nullptr;
    m_rows.clear();
}

// ------------------------------------------------------------ selection

bool TInspectorModel::IsDesignerObject(const TPersistent* object) const
{
    // The root counts as well as each component the designer lists; the comparison is by pointer
    // only.
    if (object == m_designer->GetRoot())
        return true;
    for (int c = 0; c < m_designer->GetComponentCount(); ++c)
        if (m_designer->GetComponent(c) == object)
            return true;
    return false;
}

void TInspectorModel::NoteHomes()
{
    // One home per selected object, in selection order, so that SelectionAlive can pair homes with
    // the selection by count.
    m_homes.assign(static_cast<size_t>(m_selection.Count()), THome{});
    for (int i = 0; i < m_selection.Count(); ++i) {
        THome& home = m_homes[static_cast<size_t>(i)];
        TPersistent* p = m_selection.Items(i);
        // Climbs from an item to its collection's owner, prepending each link so that Links runs
        // from the top down. For item B in a collection owned by item A, whose collection belongs
        // to component C: Links = [(A's collection, A), (B's collection, B)], Top = C. The climb
        // stops at the first object that is not an item in a collection, or after 16 steps.
        for (int depth = 0; depth < 16; ++depth) {
            auto* item = dynamic_cast<TCollectionItem*>(p);
            if (!item || !item->Collection())
                break;
            home.Links.insert(home.Links.begin(), {item->Collection(), item});
            p = item->Collection()->GetOwner();
        }
        home.Top = p;
    }
}

bool TInspectorModel::SelectionAlive() const
{
    // No designer, or a selection whose count no longer matches the homes, counts as not alive.
    if (!m_designer || m_homes.size() != static_cast<size_t>(m_selection.Count()))
        return false;
    for (const THome& home : m_homes) {
        // The top must still be the root or a listed component before any collection below it is
        // touched.
        if (!home.Top || !IsDesignerObject(home.Top))
            return false;
        // Each collection's owner was found alive one step up.
        for (const auto& [collection, item] : home.Links) {
            // The item is searched for by pointer, so a removed item is detected without being
            // read.
            bool held = false;
            for (int k = 0; k < collection->Count() && !held; ++k)
                held = collection->Items(k) == item;
            if (!held)
                return false;
        }
    }
    return true;
}

std::vector<TPersistent*> TInspectorModel::Objects() const
{
    std::vector<TPersistent*> out;
    for (int i = 0; i < m_selection.Count(); ++i)
        out.push_back(m_selection.Items(i));
    return out;
}

void TInspectorModel::SetSelection(IKestrinClassInterface* designer, const TKestrinSelectionList* selection,
                                   bool visible)
{
    // A typed value belongs to the rows shown before. The designer may
    // have deleted those objects before telling us: the text is written
    // only while they are still its objects. A refused value keeps its
    // rows and its text for the user to mend.
    if (visible && m_editEditor && m_editModified && designer && SelectionAlive() && !CommitEdit())
        return;
    // The designer and selection are kept even while hidden, so a later show can rebuild from
    // them.
    m_designer = designer;
    m_selection.Assign(selection);
    if (!visible)
        return;
    if (!designer) {
        Clear();
        return;
    }
    // An empty selection shows the root's properties.
    if (m_selection.Count() == 0 && designer->GetRoot())
        m_selection.Add(designer->GetRoot());
    NoteHomes();
    RefreshComponentList();
    m_editEditor = nullptr;
    m_editModified = false;
    RebuildProperties();
}

void TInspectorModel::SetDesigner(IKestrinClassInterface* designer, bool visible)
{
    m_designer = designer;
    if (!visible)
        return;
    m_editEditor = nullptr;
    m_editModified = false;
    LoadEdit();
    Changed();
}

void TInspectorModel::Clear()
{
    m_editEditor = nullptr;
    m_editText.clear();
    m_editModified = false;
    m_rows.clear();
    m_itemIndex = -1;
    m_componentEntries.clear();
    m_panelText.clear();
    Changed();
}

void TInspectorModel::SetTab(int tab)
{
    if (tab == m_tab)
        return;
    // A refused value keeps its row: the tab stays until it is mended.
    if (m_editEditor && m_editModified && !CommitEdit()) {
        Changed();
        return;
    }
    m_tab = tab;
    // With no edited editor, SetSelection's commit test is false, so nothing is written twice.
    // With no row, RebuildProperties starts on the Name row on the Properties tab and on no row on
    // the Events tab.
    m_editEditor = nullptr;
    m_itemIndex = -1;
    if (m_designer) {
        // A copy is passed because SetSelection assigns m_selection from its argument.
        TKestrinSelectionList copy;
        copy.Assign(&m_selection);
        SetSelection(m_designer, &copy);
    }
}

// ----------------------------------------------------------------- rows

void TInspectorModel::AddRows(int at, int level, const std::vector<TPersistent*>& objects, TPropKindSet kinds)
{
    // Each editor that ListProperties yields becomes a row inserted at position at, which advances
    // so the rows keep the order they arrive in.
    ListProperties(objects, kinds, m_designer, [&](TEditorPtr editor) {
        auto row = std::make_unique<TProp>();
        row->Name = editor->GetName();
        row->Level = level;
        row->Editor = std::move(editor);
        m_rows.insert(m_rows.begin() + at++, std::move(row));
    });
}

void TInspectorModel::FreeRows(int from, int to)
{
    // If the edited row is among those freed, its editor pointer is cleared first so it never
    // points at a freed editor.
    for (int i = from; i < to; ++i)
        if (m_rows[static_cast<size_t>(i)]->Editor.get() == m_editEditor)
            m_editEditor = nullptr;
    m_rows.erase(m_rows.begin() + from, m_rows.begin() + to);
}

void TInspectorModel::RebuildProperties()
{
    // The selected row is remembered by name. With "Caption" selected, the new Caption row is
    // selected again, or no row if the new selection has none.
    std::string remembered;
    const bool hadRow = m_itemIndex >= 0 && m_itemIndex < RowCount();
    if (hadRow)
        remembered = Row(m_itemIndex).Name;
    m_editEditor = nullptr;
    m_editModified = false;
    m_rows.clear();
    m_itemIndex = -1;
    AddRows(0, 0, Objects(), m_tab == tabEvents ? TPropKindSet::Events : TPropKindSet::Properties);
    int select = -1;
    if (hadRow) {
        for (int i = 0; i < RowCount() && select < 0; ++i)
            if (Row(i).Name == remembered)
                select = i;
    } else if (m_tab == tabProperties) {
        select = IndexOfRow("Name");
    }
    m_itemIndex = select;
    LoadEdit();
    Changed();
}

int TInspectorModel::IndexOfRow(const std::string& name, int level) const
{
    for (int i = 0; i < RowCount(); ++i)
        if (Row(i).Level == level && Row(i).Name == name)
            return i;
    return -1;
}

std::string TInspectorModel::RowValue(int index) const
{
    TKsPropertyEditor* e = Row(index).Editor.get();
    try {
        // Empty when the objects' values differ, and also when the getter throws.
        return e->AllEqual() ? e->GetValue() : std::string();
    } catch (const Exception&) {
        return {};
    }
}

bool TInspectorModel::RowHasSubProperties(int index) const
{
    return (Row(index).Editor->GetAttributes() & paSubProperties) != 0;
}

void TInspectorModel::ToggleExpand(int index)
{
    if (index < 0 || index >= RowCount() || !RowHasSubProperties(index))
        return;
    if (Row(index).Expanded)
        Collapse(index);
    else
        Expand(index);
}

void TInspectorModel::Expand(int index)
{
    if (index < 0 || index >= RowCount() || !RowHasSubProperties(index) || Row(index).Expanded)
        return;
    TProp& row = *m_rows[static_cast<size_t>(index)];
    // Sub rows go directly below the row, one level deeper, in the order GetProperties yields
    // them.
    int at = index + 1;
    const int level = row.Level + 1;
    row.Editor->GetProperties([&](TEditorPtr editor) {
        auto sub = std::make_unique<TProp>();
        sub->Name = editor->GetName();
        sub->Level = level;
        sub->Editor = std::move(editor);
        m_rows.insert(m_rows.begin() + at++, std::move(sub));
    });
    row.Expanded = true;
    Changed();
}

void TInspectorModel::Collapse(int index)
{
    if (index < 0 || index >= RowCount() || !Row(index).Expanded)
        return;
    const int level = Row(index).Level;
    // The subtree ends at the first row whose level is at or above the row's own.
    int end = index + 1;
    while (end < RowCount() && Row(end).Level > level)
        ++end;
    // Example: collapsing row 2 whose children are rows 3 to 5 (end 6). A selected 4 becomes 2. A
    // selected 8 becomes 5, since 8 - (6 - 2 - 1) = 5. Rows 0 to 2 keep their index.
    const bool selectedInside = m_itemIndex > index && m_itemIndex < end;
    FreeRows(index + 1, end);
    if (selectedInside)
        m_itemIndex = index;
    else if (m_itemIndex >= end)
        m_itemIndex -= end - index - 1;
    m_rows[static_cast<size_t>(index)]->Expanded = false;
    // LoadEdit points the edit at the adjusted index, since FreeRows may have cleared the editor.
    LoadEdit();
    Changed();
}

// --------------------------------------------------------- selected row

void TInspectorModel::SelectRow(int index)
{
    // Moving off the row writes the typed value; a refused one keeps the
    // row, its text and its mark, so the next move tries it again.
    if (m_editEditor && m_editModified && !CommitEdit())
        return;
    // An index out of range selects no row.
    m_itemIndex = index >= 0 && index < RowCount() ? index : -1;
    LoadEdit();
    Changed();
}

void TInspectorModel::LoadEdit()
{
    // A getter that throws leaves the text empty instead of failing the load.
    m_editEditor = m_itemIndex >= 0 && m_itemIndex < RowCount() ? Row(m_itemIndex).Editor.get() : nullptr;
    // The first object's value, also when the selected objects differ.
    m_editText.clear();
    if (m_editEditor) {
        try {
            m_editText = m_editEditor->GetValue();
        } catch (const Exception&) {
        }
    }
    m_editModified = false;
}

void TInspectorModel::RefreshEdit()
{
    // Typed text that is not yet committed is kept; otherwise the value is read again.
    if (!m_editModified)
        LoadEdit();
    Changed();
}

void TInspectorModel::TypeText(const std::string& text)
{
    if (EditReadOnly())
        return;
    m_editText = text;
    m_editModified = true;
}

bool TInspectorModel::EditReadOnly() const
{
    return !m_editEditor || (m_editEditor->GetAttributes() & paReadOnly) || DesignReadOnly();
}

bool TInspectorModel::DesignReadOnly() const
{
    return IsReadOnlyDesign(m_designer);
}

bool TInspectorModel::ButtonVisible() const
{
    return m_editEditor && (m_editEditor->GetAttributes() & (paValueList | paDialog));
}

bool TInspectorModel::ButtonIsArrow() const
{
    return m_editEditor && (m_editEditor->GetAttributes() & paValueList);
}

bool TInspectorModel::CommitEdit()
{
    TKsPropertyEditor* e = m_editEditor;
    // A commit started while another is under way is refused (false) and writes nothing.
    if (!e || DesignReadOnly() || m_committing)
        return false;
    const std::string text = m_editText;
    m_committing = true;
    // Resets the flag on every exit, including the exception path.
    const core::Finally done{[this] { m_committing = false; }};
    try {
        e->SetValue(text);
    } catch (const Exception& ex) {
        // The typed text stays, still modified, for the user to mend.
        ReportError(ex.Message());
        Changed();
        return false;
    }
    m_editModified = false;
    // The text is read back only while the same editor is still being edited, so the edit shows
    // the value as stored; if the edit moved to another row meanwhile, that row's text is left
    // alone.
    if (m_editEditor == e)
        m_editText = RowValue(m_itemIndex);
    Changed();
    return true;
}

void TInspectorModel::CancelEdit()
{
    LoadEdit();
    Changed();
}

void TInspectorModel::EditRow()
{
    TKsPropertyEditor* e = m_editEditor;
    if (!e || DesignReadOnly())
        return;
    try {
        e->Edit();
    } catch (const Exception& ex) {
        ReportError(ex.Message());
    }
    // The edit is reloaded after Edit even when it threw, as long as the same editor is still
    // being edited.
    if (m_editEditor == e)
        LoadEdit();
    Changed();
}

std::vector<std::string> TInspectorModel::DropDownValues() const
{
    std::vector<std::string> values;
    if (!m_editEditor)
        return values;
    m_editEditor->GetValues([&](const std::string& v) { values.push_back(v); });
    // The order is GetValues' order unless paSortList is set. Then values are compared in upper
    // case, and the sort is stable, so values that differ only in case keep their order.
    if (m_editEditor->GetAttributes() & paSortList)
        std::stable_sort(values.begin(), values.end(), [](const std::string& a, const std::string& b) {
            return platform::base::UpperCase(a) < platform::base::UpperCase(b);
        });
    return values;
}

bool TInspectorModel::PickValue(const std::string& value)
{
    if (!m_editEditor || DesignReadOnly())
        return false;
    m_editText = value;
    m_editModified = true;
    return CommitEdit();
}

void TInspectorModel::ReportError(const std::string& message)
{
    // OnError, when set, replaces the application's exception box.
    if (OnError)
        OnError(message);
    else
        platform::ui::Application().ShowException(Exception(message));
}

void TInspectorModel::Changed()
{
    if (OnChanged)
        OnChanged();
}

// ------------------------------------------------------- component list

void TInspectorModel::RefreshComponentList()
{
    m_componentEntries.clear();
    m_panelText.clear();
    if (!m_designer)
        return;
    const std::string rootName = RootName(m_designer);
    // The root is listed as its name twice, so a root named Main gives "Main: Main".
    const std::string rootEntry = rootName + ": " + rootName;
    m_componentEntries.push_back(rootEntry);
    for (int i = 0; i < m_designer->GetComponentCount(); ++i)
        if (TPersistent* c = m_designer->GetComponent(i))
            m_componentEntries.push_back(ComponentEntry(m_designer, c));
    // In the order people read names, not by character codes.
    std::sort(m_componentEntries.begin(), m_componentEntries.end(),
              [](const std::string& x, const std::string& y) { return platform::base::CompareLocale(x, y) < 0; });
    TPersistent* root = m_designer->GetRoot();
    // A single non-root object shows its entry. Several objects with a non-root first show
    // nothing. The root, alone or first, shows the root entry.
    if (m_selection.Count() == 1 && m_selection.Items(0) != root)
        m_panelText = ComponentEntry(m_designer, m_selection.Items(0));
    else if (m_selection.Count() > 1 && m_selection.Items(0) != root)
        m_panelText.clear();
    else
        m_panelText = rootEntry;
}

void TInspectorModel::ChooseComponent(const std::string& entry)
{
    if (!m_designer)
        return;
    // The name is the text before the first colon; an entry without a colon is taken whole.
    const std::string name = entry.substr(0, entry.find(':'));
    TPersistent* found = nullptr;
    for (int i = 0; i < m_designer->GetComponentCount() && !found; ++i) {
        TPersistent* c = m_designer->GetComponent(i);
        if (DesignComponentName(m_designer, c) == name)
            found = c;
    }
    // A name that no listed component has, such as the root's, leaves found null, and null is
    // passed on.
    m_designer->SelectComponent(found);
}

} // namespace orv::repository::designer
