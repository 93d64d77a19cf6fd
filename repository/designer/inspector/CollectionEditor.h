#pragma once
// The collection editor: a list of a collection's items to add, delete,
// reorder and drop table fields on, whose selection the property inspector
// edits; and the grid designer, which designs a field or action container
// through it.

#include "core/TfmT2Def.h"
#include "platform/ui/Form.h"
#include "repository/designer/DesignerGate.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orv::platform::component {
class TCollection;
class TCollectionItem;
}
namespace orv::platform::ui {
class TAction;
class TActionList;
class TListView;
class TPopupMenu;
class TToolBar;
}

namespace orv::repository::designer {

enum TCollectionEditorOption : unsigned { ceAdd = 1, ceDelete = 2, ceMove = 4 };
using TCollectionEditorOptions = unsigned;

// Fills a new item from the table dictionary: item, table name, field name.
using TInitItemEvent = std::function<void(platform::component::TCollectionItem*, const std::string&, const std::string&)>;

// The editor without its window: the rows, their selection and the
// commands. Row n is the collection's item n.
class TCollectionEditorModel
{
public:
    TCollectionEditorModel(IKestrinClassInterface* designer, platform::component::TComponent* component,
                           platform::component::TCollection* collection, std::string propertyName,
                           TCollectionEditorOptions options);

    IKestrinClassInterface* Designer() const { return m_designer; }
    platform::component::TComponent* Component() const { return m_component; }
    platform::component::TCollection* Collection() const { return m_collection; }
    const std::string& PropertyName() const { return m_propertyName; }
    TCollectionEditorOptions Options() const { return m_options; }
    TInitItemEvent OnInitItem;

    // "%d - %s": index and display name (the design name, a full stop and the
    // index for an item without one).
    std::string RowText(int index) const;
    // The rows as computed now; FillList takes them over when they differ.
    std::vector<std::string> ComputeRows() const;
    const std::vector<std::string>& Rows() const { return m_rows; }
    // True when the rows changed.
    bool FillList();

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    bool Selected(int row) const { return m_selected.count(row) != 0; }
    std::vector<int> SelectedRows() const { return {m_selected.begin(), m_selected.end()}; }
    int SelCount() const { return static_cast<int>(m_selected.size()); }
    // Selection changes by the user: the inspector follows.
    void SetSelection(const std::vector<int>& rows, int focused = -1);
    void SelectAll();
    int Focused() const { return m_focused; }

    bool CanAdd() const { return m_options & ceAdd; }
    bool CanDelete() const { return SelCount() > 0 && (m_options & ceDelete); }
    bool CanMove() const { return SelCount() > 0 && (m_options & ceMove); }
    bool CanSelectAll() const { return RowCount() > 0; }

    void Add();
    void Delete();
    void MoveUp();
    void MoveDown();
    // Whether a drag of the list's own rows may drop on the row.
    bool AcceptsRowDrop(int targetRow) const;
    // The selected rows dropped on a row (-1: outside every row: nothing).
    void DropRows(int targetRow);
    // Table fields dropped on a row (-1: appended).
    void DropFields(const TKsTableFieldsDragObject& fields, int targetRow);

    // The selected items to the inspector (the root when none).
    void SelectionToInspector();
    // The list's selection from the inspector's, when it shows items of
    // this collection.
    void SelectionFromInspector();
    // Re-selects the row of one item alone (the designer's SelectComponent).
    void SelectItem(platform::component::TCollectionItem* item);
    void UpdateItemCaption(platform::component::TCollectionItem* item);

    // The window repaints its list.
    std::function<void()> OnChanged;
    bool Closing = false;

private:
    void SetModified();
    void Renamed();
    void Changed();
    std::vector<platform::component::TCollectionItem*> SelectedItems() const;
    void SelectIDs(const std::vector<int>& ids);

    IKestrinClassInterface* m_designer;
    platform::component::TComponent* m_component;
    platform::component::TCollection* m_collection;
    std::string m_propertyName;
    TCollectionEditorOptions m_options;
    std::vector<std::string> m_rows;
    std::set<int> m_selected;
    int m_focused = -1;
    std::vector<int> m_selectedIDs;
};

class TCollectionEditor : public core::TfmT2Def
{
    ORV_CLASS(TCollectionEditor, core::TfmT2Def)

public:
    explicit TCollectionEditor(platform::component::TComponent* owner);
    ~TCollectionEditor() override;

    // Binds the editor to a collection; the window is named "ColnEdit_" and
    // the property name.
    void Setup(IKestrinClassInterface* designer, platform::component::TComponent* component,
               platform::component::TCollection* collection, const std::string& propertyName,
               TCollectionEditorOptions options);
    TCollectionEditorModel* Model() const { return m_model.get(); }

    platform::ui::TListView* ListView1 = nullptr;
    platform::ui::TToolBar* ToolBar1 = nullptr;
    platform::ui::TActionList* ActionList1 = nullptr;
    platform::ui::TAction* AddCmd = nullptr;
    platform::ui::TAction* DeleteCmd = nullptr;
    platform::ui::TAction* MoveUpCmd = nullptr;
    platform::ui::TAction* MoveDownCmd = nullptr;
    platform::ui::TAction* SelectAllCmd = nullptr;
    platform::ui::TPopupMenu* PopupMenu1 = nullptr;

    // The list and the actions follow the model.
    void UpdateList();

    // The component or the designer the editor works for is freed: the
    // editor goes with it.
    void Notification(platform::component::TComponent* component, platform::component::TOperation operation) override;
    // Frees the editor at once, its collection gone or going (nothing of it
    // is read again), keeping its place for the next one.
    void CloseWithOwner();

protected:
    void DoShow() override;
    void DoClose(platform::ui::TCloseAction& action) override;

private:

    void UpdateCaption();
    void UpdateActions();
    // The list's selected rows into the model.
    void ReadSelection();

    std::unique_ptr<TCollectionEditorModel> m_model;
    // The designer as a component, when it is one: compared, never called,
    // for it may be half destroyed when it tells.
    platform::component::TComponent* m_designerComponent = nullptr;
    int m_lock = 0;
    bool m_pending = false;
    bool m_placementRead = false;
};

// The open editor of that designer, component, collection and property name
// (case-insensitive), else a new one (owned by the caller through the list
// of open editors; freed on close). Not shown.
TCollectionEditor* OpenCollectionEditor(IKestrinClassInterface* designer, platform::component::TComponent* component,
                                        TCollectionEditorOptions options, const std::string& propertyName,
                                        platform::component::TCollection* collection);
const std::vector<TCollectionEditor*>& CollectionEditors();
// Frees the editors of collections that the items own (a column's
// captions), before the items go.
void CloseCollectionEditorsOwnedBy(const std::vector<platform::component::TCollectionItem*>& items);

// What the grid designer needs of the container it designs.
struct TGridContainerAccess
{
    std::function<platform::component::TCollection*(platform::component::TComponent*)> Collection;
    std::function<std::string(platform::component::TComponent*)> DesignName;
    std::function<void(platform::component::TComponent*, platform::component::TCollectionItem*, const std::string&,
                       const std::string&)>
        InitItem;
};

// Designs a field or action container as a list of its items.
class TGridDesigner : public TComponentDesigner
{
    ORV_CLASS(TGridDesigner, TComponentDesigner)

public:
    explicit TGridDesigner(platform::component::TComponent* owner = nullptr, TGridContainerAccess access = {});
    ~TGridDesigner() override;

    void SetContainer(platform::component::TComponent* container);
    platform::component::TComponent* Container() const { return m_root; }
    TCollectionEditor* Editor() const { return m_editor; }

    int GetComponentCount() override;
    platform::component::TPersistent* GetComponent(int index) override;
    void SelectComponent(platform::component::TPersistent* component) override;
    void ComponentChanged(platform::component::TPersistent* component) override;
    void GetComponentName(platform::component::TPersistent* component, std::string& name) override;
    void Show() override;
    void PrepareEditor() override;

    void Notification(platform::component::TComponent* component, platform::component::TOperation operation) override;

private:
    friend class TCollectionEditor;
    platform::component::TCollection* Items() const;
    std::string DesignName() const;

    TGridContainerAccess m_access;
    TCollectionEditor* m_editor = nullptr;
};

} // namespace orv::repository::designer
