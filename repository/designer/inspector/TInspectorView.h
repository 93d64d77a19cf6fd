#pragma once
// The inspector's controls: the component list, the two tabs, the drawn
// property list with its split, the in-place edit, the row button and the
// value list. They forward what the user does to the model and paint it.

#include "platform/ui/Containers.h"

#include <functional>
#include <string>

namespace orv::platform::ui {
class TButton;
class TComboBox;
class TEdit;
class TListBox;
class TMenuItem;
class TPaintBox;
class TPopupMenu;
class TScrollBox;
class TTabControl;
}

namespace orv::repository::designer {

class TInspectorModel;

class TInspectorView : public platform::ui::TPanel
{
    ORV_CLASS(TInspectorView, platform::ui::TPanel)

public:
    TInspectorView(platform::component::TComponent* owner, TInspectorModel* model = nullptr);
    void SetModel(TInspectorModel* model) { m_model = model; }

    platform::ui::TComboBox* cbComponents = nullptr;
    platform::ui::TPanel* pnSelected = nullptr;
    platform::ui::TTabControl* tcTabs = nullptr;
    // The rows scroll inside RowArea; the list, the edit and the row button
    // move with them.
    platform::ui::TScrollBox* RowArea = nullptr;
    platform::ui::TPaintBox* PropList = nullptr;
    platform::ui::TEdit* EditControl = nullptr;
    platform::ui::TButton* ListButton = nullptr;
    platform::ui::TListBox* ValueList = nullptr;
    platform::ui::TPopupMenu* pmTabs = nullptr;
    platform::ui::TMenuItem* miLocalMenu = nullptr;
    platform::ui::TMenuItem* miRevert = nullptr;
    platform::ui::TMenuItem* miExpand = nullptr;
    platform::ui::TMenuItem* miCollapse = nullptr;
    platform::ui::TMenuItem* miStayOnTop = nullptr;
    platform::ui::TMenuItem* miHide = nullptr;

    int RowHeight() const;
    int Split() const { return m_split; }
    void SetSplit(int x);
    // The row at a y position of the property list (-1 below the rows).
    int RowAt(int y) const;

    // Follows the model: component list, overlay, edit and repaint.
    void UpdateFromModel();
    void UpdateComponentList();

    // What the user does, for the window and for tests.
    void ClickRow(int x, int y);
    void DoubleClickRow(int x, int y);
    void EditKey(int& key);
    void ButtonClick();
    bool ValueListOpen() const;
    void DropDown();
    void CloseUp(bool take);

    std::function<void()> OnSplitterMoved;
    // "&Hide" and "&Stay on top".
    std::function<void()> OnHide;
    std::function<void(bool)> OnStayOnTop;

protected:
    void Resized() override;

private:
    void PaintList();
    void PlaceOverlay();
    // Sizes the drawn list to all rows and the view's width.
    void LayoutRows();
    void ScrollRowInView(int row);
    int VisibleRows() const;

    TInspectorModel* m_model;
    int m_split = -1;
    bool m_splitDragging = false;
    bool m_loading = false;
    bool m_mouseDown = false;
    int m_shownRow = -1;
    int m_dragLine = -1;
};

} // namespace orv::repository::designer
