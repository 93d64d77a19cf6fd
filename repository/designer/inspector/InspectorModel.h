#pragma once
// What the inspector window shows and does, without the window: the rows of
// the selection's shared properties, their expansion, the in-place edit's
// text and when it is committed, the value list, and the component list.

#include "repository/designer/inspector/PropertyEditors.h"
#include "platform/component/Collection.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::repository::designer {

// One row: its editor (owned), its expansion level and state.
struct TProp
{
    TEditorPtr Editor;
    std::string Name;
    int Level = 0;
    bool Expanded = false;
};

class TInspectorModel
{
public:
    enum TTab { tabProperties = 0, tabEvents = 1 };

    TInspectorModel();
    ~TInspectorModel();
    TInspectorModel(const TInspectorModel&) = delete;
    TInspectorModel& operator=(const TInspectorModel&) = delete;

    // --- selection and designer ---
    // visible: false only keeps the selection (the window rebuilds on show).
    void SetSelection(IKestrinClassInterface* designer, const TKestrinSelectionList* selection, bool visible = true);
    // Binds a designer to the rows shown and re-reads the selected row;
    // while hidden it is only kept.
    void SetDesigner(IKestrinClassInterface* designer, bool visible = true);
    IKestrinClassInterface* Designer() const { return m_designer; }
    const TKestrinSelectionList& Selection() const { return m_selection; }
    void Clear();

    int Tab() const { return m_tab; }
    // Changing the tab lists the other kinds for the same selection.
    void SetTab(int tab);

    // --- rows ---
    void RebuildProperties();
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const TProp& Row(int index) const { return *m_rows.at(static_cast<size_t>(index)); }
    int IndexOfRow(const std::string& name, int level = 0) const;
    // The value shown in the value column: empty unless all objects agree.
    std::string RowValue(int index) const;
    bool RowHasSubProperties(int index) const;

    // Expands a collapsed row, collapses an expanded one.
    void ToggleExpand(int index);
    void Expand(int index);
    void Collapse(int index);

    // --- the selected row and its edit ---
    int ItemIndex() const { return m_itemIndex; }
    // Commits a typed value first, then selects the row (-1: none); a
    // refused value keeps the row selected.
    void SelectRow(int index);
    // The edit's text as typed by the user (marks it modified).
    void TypeText(const std::string& text);
    const std::string& EditText() const { return m_editText; }
    bool EditModified() const { return m_editModified; }
    bool EditReadOnly() const;
    // The class shown is read-only: its values are shown, never written.
    bool DesignReadOnly() const;
    // The edited row's editor; nullptr when no row is selected.
    TKsPropertyEditor* EditEditor() const { return m_editEditor; }
    bool ButtonVisible() const;
    // True: the button shows the arrow (value list), else the ellipsis.
    bool ButtonIsArrow() const;
    // Enter: writes the text. A failed write is reported; the typed text
    // stays, still modified; false then.
    bool CommitEdit();
    // Esc: the edit shows the property's value again.
    void CancelEdit();
    // A double click in the edit (or the ellipsis button): the editor's Edit.
    void EditRow();
    // Re-reads the selected row's value into the edit (not while typing).
    void RefreshEdit();

    // --- the value list ---
    std::vector<std::string> DropDownValues() const;
    // Takes an entry of the value list.
    bool PickValue(const std::string& value);

    // --- component list ---
    void RefreshComponentList();
    const std::vector<std::string>& ComponentEntries() const { return m_componentEntries; }
    const std::string& PanelText() const { return m_panelText; }
    // Asks the designer to select the component of that entry (the root for
    // the root's entry).
    void ChooseComponent(const std::string& entry);

    // --- what the view hears ---
    // Rows or values changed: repaint.
    std::function<void()> OnChanged;
    // An error of a write, shown once (the platform's error box by default).
    std::function<void(const std::string& message)> OnError;

private:
    void AddRows(int at, int level, const std::vector<platform::component::TPersistent*>& objects, TPropKindSet kinds);
    void FreeRows(int from, int to);
    void LoadEdit();
    void Changed();
    void ReportError(const std::string& message);
    std::vector<platform::component::TPersistent*> Objects() const;
    // Every selected object is still the designer's root or one of its
    // components, or an item still in a collection of one of them.
    bool SelectionAlive() const;
    bool IsDesignerObject(const platform::component::TPersistent* object) const;
    void NoteHomes();

    IKestrinClassInterface* m_designer = nullptr;
    TKestrinSelectionList m_selection;
    // Where each selected collection item was found, from its component
    // down: checked by pointer only, so a freed item is never read.
    struct THome
    {
        platform::component::TPersistent* Top = nullptr;
        std::vector<std::pair<platform::component::TCollection*, platform::component::TPersistent*>> Links;
    };
    std::vector<THome> m_homes;
    int m_tab = tabProperties;
    std::vector<std::unique_ptr<TProp>> m_rows;
    int m_itemIndex = -1;
    TKsPropertyEditor* m_editEditor = nullptr;
    std::string m_editText;
    bool m_editModified = false;
    // A write's error box takes the focus from the inspector, which commits
    // again: the write under way is not started twice.
    bool m_committing = false;
    std::vector<std::string> m_componentEntries;
    std::string m_panelText;
};

// "Name: ClassName" of a design component (its script class when it has one).
std::string ComponentEntry(IKestrinClassInterface* designer, platform::component::TPersistent* component);

} // namespace orv::repository::designer
