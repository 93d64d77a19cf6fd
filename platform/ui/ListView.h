#pragma once

#include "platform/base/StringList.h"
#include "platform/component/Collection.h"
#include "platform/ui/Containers.h"
#include "platform/ui/WinControl.h"

#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace orv::platform::ui {

class TListView;
class TCustomImageList;

class TListColumn : public component::TCollectionItem
{
    ORV_CLASS(TListColumn, component::TCollectionItem)

public:
    TListColumn() = default;
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& v);
    int Width() const { return m_width; }
    void SetWidth(int v);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment v);
    std::string DisplayName() const override { return m_caption; }

private:
    std::string m_caption;
    int m_width = 50;
    TAlignment m_alignment = taLeftJustify;
};

class TListColumns : public component::TCollection
{
    ORV_CLASS(TListColumns, component::TCollection)

public:
    explicit TListColumns(TListView* owner = nullptr);
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }

protected:
    void Update(component::TCollectionItem* item) override;

private:
    TListView* m_view;
};

// One row of a list view: a caption, the texts of the further columns, a
// datum the program keeps with it and an image.
class TListItem
{
public:
    ~TListItem();
    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& v);
    // Change with SetSubItem, or call Update after editing the list.
    const base::TStringList& SubItems() const { return m_subItems; }
    void SetSubItem(int index, const std::string& text);
    void AddSubItem(const std::string& text);
    void* Data() const { return m_data; }
    void SetData(void* v) { m_data = v; }
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int v);
    bool Selected() const;
    void SetSelected(bool v);
    int Index() const;
    // Becomes the row the keys work on, scrolled into view; the selection
    // stays as it is.
    void MakeCurrent();
    void Update();
    void Delete();
    // Starts editing the caption in place: the list's OnEdited gets the text
    // when the edit is accepted, OnCancelEdit when it is abandoned (Esc).
    void EditCaption();
    void CancelEdit();
    // Ends the edit taking what is typed, as Enter does (OnEdited).
    void EndEdit();

    QTreeWidgetItem* Item() const { return m_item; }

private:
    friend class TListItems;
    friend class TListView;
    explicit TListItem(TListView* owner);

    TListView* m_owner;
    std::string m_caption;
    base::TStringList m_subItems;
    void* m_data = nullptr;
    int m_imageIndex = -1;
    QTreeWidgetItem* m_item;
};

class TListItems
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TListItem* Item(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    int IndexOf(const TListItem* item) const;

private:
    friend class TListView;
    explicit TListItems(TListView* owner) : m_owner(owner) {}
    TListView* m_owner;
    std::vector<std::unique_ptr<TListItem>> m_items;
};

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

using TLVSelectItemEvent = component::TEvent<component::TObject*, TListItem*, bool>;
using TLVColumnClickEvent = component::TEvent<component::TObject*, TListColumn*>;
// Sender, the edited item, its new caption (the handler may change it).
using TLVEditedEvent = component::TEvent<component::TObject*, TListItem*, std::string&>;
using TLVItemEvent = component::TEvent<component::TObject*, TListItem*>;
// Sender, the control a drag comes from, the row under the cursor (nullptr
// below the last row), accept.
using TLVSourceDragOverEvent = component::TEvent<component::TObject*, TControl*, TListItem*, bool&>;
using TLVSourceDragDropEvent = component::TEvent<component::TObject*, TControl*, TListItem*>;

// A list of rows with columns (report style).
class TListView : public TWinControl
{
    ORV_CLASS(TListView, TWinControl)

public:
    explicit TListView(component::TComponent* owner);
    ~TListView() override;

    TListColumns* Columns() const { return m_columns.get(); }
    void SetColumns(TListColumns* columns);
    TListItems& Items() { return *m_items; }
    TViewStyle ViewStyle() const { return m_viewStyle; }
    void SetViewStyle(TViewStyle v);
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool v);
    bool RowSelect() const { return m_rowSelect; }
    void SetRowSelect(bool v) { m_rowSelect = v; }
    // The report style's column titles (shown unless turned off).
    bool ShowColumnHeaders() const { return m_showColumnHeaders; }
    void SetShowColumnHeaders(bool v);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v) { m_readOnly = v; }
    TCustomImageList* SmallImages() const { return m_smallImages; }
    void SetSmallImages(TCustomImageList* images);
    // The selected row can be dragged to other controls, which ask this
    // list for it; drags from other controls of the program reach
    // OnSourceDragOver and OnSourceDragDrop.
    bool DragRows() const { return m_dragRows; }
    void SetDragRows(bool v);

    // The item whose caption is being edited in place, nullptr when none.
    TListItem* EditingItem() const { return m_editing; }

    TLVSelectItemEvent OnSelectItem;
    TLVColumnClickEvent OnColumnClick;
    // An item may be freed by these handlers.
    TLVEditedEvent OnEdited;
    TLVItemEvent OnCancelEdit;
    TLVSourceDragOverEvent OnSourceDragOver;
    TLVSourceDragDropEvent OnSourceDragDrop;
    // While set, the selected rows are moved by dragging them inside the
    // list: the row they are dropped on (nullptr below the last row).
    TLVItemEvent OnRowsDropped;

    void Notification(component::TComponent* component, component::TOperation operation) override;

    // Platform side.
    QTreeWidget* List() const;
    void UpdateColumns();
    TListItem* ItemOf(QTreeWidgetItem* item) const;

private:
    friend class TListItem;
    void EditorClosed(bool accepted);

    std::unique_ptr<TListColumns> m_columns;
    TListItem* m_editing = nullptr;
    // The item whose edit OnEdited is answering, until it is freed.
    TListItem* m_edited = nullptr;
    std::unique_ptr<TListItems> m_items;
    TViewStyle m_viewStyle = vsIcon;
    bool m_multiSelect = false;
    bool m_rowSelect = false;
    bool m_readOnly = false;
    bool m_showColumnHeaders = true;
    bool m_dragRows = false;
    TCustomImageList* m_smallImages = nullptr;
    bool m_updating = false;
};

} // namespace orv::platform::ui
