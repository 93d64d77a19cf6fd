#pragma once

#include "platform/component/Strings.h"
#include "platform/ui/WinControl.h"

#include <algorithm>
#include <memory>
#include <vector>

class QRadioButton;

namespace orv::platform::ui {

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// A drop-down list; with csDropDown the text can also be typed.
class TComboBox : public TWinControl
{
    ORV_CLASS(TComboBox, TWinControl)

public:
    explicit TComboBox(component::TComponent* owner);
    ~TComboBox() override;

    component::TStrings* Items() const { return m_items.get(); }
    void SetItems(component::TStrings* items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    TComboBoxStyle Style() const { return m_style; }
    void SetStyle(TComboBoxStyle style);
    int DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(int v);
    // The open list's width in pixels; 0 makes it as wide as the box.
    int DropDownWidth() const { return m_dropDownWidth; }
    void SetDropDownWidth(int v) { m_dropDownWidth = std::max(0, v); }
    // Whether the list is open; opening asks DropDownRequested as the
    // user's request does.
    bool DroppedDown() const;
    void SetDroppedDown(bool v);
    // Selects the whole typed text, so that typing replaces it.
    void SelectAll();
    // Read-only: nothing the user does changes the text or the choice
    // (no typing, no list, no stepping through the entries).
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);

    component::TNotifyEvent OnChange;
    // Runs OnChange; data-aware subclasses add their own reaction.
    virtual void Change() { OnChange(this); }
    // The user chose an entry of the list (with the mouse or the keys), as
    // opposed to typing: after OnChange.
    component::TNotifyEvent OnSelect;

    // The user asked for the list (its button or the keyboard); false keeps
    // it closed, for combos that offer something else instead.
    virtual bool DropDownRequested() { return true; }

protected:
    std::string GetText() const override;
    void TextChanged() override;

private:
    void ItemsChanged();

    std::unique_ptr<component::TStrings> m_items;
    TComboBoxStyle m_style = csDropDown;
    int m_dropDownCount = 8;
    int m_dropDownWidth = 0;
    bool m_updating = false;
    bool m_readOnly = false;
};

// A list of lines to pick from; Selected tells the picked lines.
class TListBox : public TWinControl
{
    ORV_CLASS(TListBox, TWinControl)

public:
    explicit TListBox(component::TComponent* owner);
    ~TListBox() override;

    component::TStrings* Items() const { return m_items.get(); }
    void SetItems(component::TStrings* items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool v);
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool v);
    bool Selected(int index) const;
    void SetSelected(int index, bool v);
    int SelCount() const;
    // The selected lines can be dragged to other controls, which ask this
    // list for them (the list itself takes no drops).
    bool DragItems() const { return m_dragItems; }
    void SetDragItems(bool v);
    // The entry under the mouse becomes the current one as the mouse moves
    // over the list, no button held (a drop-down list of values).
    void SetHotTrack(bool v);
    // The height of every line in pixels; 0 leaves it to the font.
    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int v);
    // The height the first line takes on screen (-1 without lines).
    int ShownItemHeight() const;

private:
    void ItemsChanged();

    std::unique_ptr<component::TStrings> m_items;
    int m_itemHeight = 0;
    bool m_multiSelect = false;
    bool m_dragItems = false;
    bool m_hotTrack = false;
    bool m_sorted = false;
    bool m_updating = false;
};

// A framed group of radio buttons made from Items; ItemIndex is the checked one.
class TRadioGroup : public TWinControl
{
    ORV_CLASS(TRadioGroup, TWinControl)

public:
    explicit TRadioGroup(component::TComponent* owner);
    ~TRadioGroup() override;

    component::TStrings* Items() const { return m_items.get(); }
    void SetItems(component::TStrings* items);
    int ItemIndex() const { return m_itemIndex; }
    void SetItemIndex(int index);
    int Columns() const { return m_columns; }
    void SetColumns(int v);

protected:
    void TextChanged() override;
    void Resized() override;

private:
    void Rebuild();
    void ArrangeButtons();

    std::unique_ptr<component::TStrings> m_items;
    int m_itemIndex = -1;
    int m_columns = 1;
    std::vector<QRadioButton*> m_buttons;
};

} // namespace orv::platform::ui
