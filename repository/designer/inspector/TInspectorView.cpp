/*
 * Shows the inspector's rows as one painted list and turns the user's mouse and keys into calls on
 * the TInspectorModel, which holds the rows, the selected row and the typed text. Only the
 * selected row has live controls: an edit over its value column, a button at its right end and, on
 * demand, a floating list of values, all placed by PlaceOverlay and DropDown. After the model
 * changes, UpdateFromModel refills the component list and tab, lays out, places the overlay and
 * repaints. m_loading is set around the view's own changes to its controls, so their change events
 * do not reach the model as the user's. m_split, the x of the line between names and values, is
 * shared by painting, hit testing and the overlay.
 */
#include "repository/designer/inspector/TInspectorView.h"

#include "platform/component/Strings.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "repository/designer/inspector/InspectorModel.h"

#include <algorithm>

namespace orv::repository::designer {

using namespace platform::component;
using namespace platform::ui;

ORV_IMPLEMENT_CLASS_NO_PROPS(TInspectorView, TPanel)

namespace {

// The Windows virtual-key codes of the keypad's plus and minus.
constexpr int VK_ADD = 107, VK_SUBTRACT = 109;
// MinSplit and SplitRightMargin bound the split: on a list 200 pixels wide it stays between 30 and
// 155. ButtonSize is the row button's width and greatest height; MaxDropRows is how many values
// the drop-down list shows at once and how far Page Up and Page Down move in it.
constexpr int MinSplit = 30, SplitRightMargin = 45, ButtonSize = 15, MaxDropRows = 8;

// The item is made with the menu as its owner; its click runs `run` with no arguments.
TMenuItem* AddItem(TPopupMenu* menu, const std::string& caption, std::function<void()> run)
{
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    item->OnClick.Set([run = std::move(run)](TObject*) { run(); });
    menu->Items()->Add(item);
    return item;
}

} // namespace

TInspectorView::TInspectorView(TComponent* owner, TInspectorModel* model) : TPanel(owner), m_model(model)
{
    SetBevelOuter(bvNone);
    SetCaption("");

    cbComponents = new TComboBox(this);
    cbComponents->SetParent(this);
    cbComponents->SetStyle(csDropDownList);
    cbComponents->OnChange.Set([this](TObject*) {
        // m_loading is true while UpdateComponentList refills the list, so only the user's own
        // choice reaches the model.
        if (m_loading || !m_model)
            return;
        const int i = cbComponents->ItemIndex();
        // The model is told the entry's text; -1 (nothing chosen) tells it nothing.
        if (i >= 0)
            m_model->ChooseComponent(cbComponents->Items()->List()[i]);
        // The chosen component's rows take the keys.
        if (EditControl->CanFocus())
            EditControl->SetFocus();
    });

    pnSelected = new TPanel(this);
    pnSelected->SetParent(this);
    pnSelected->SetBevelOuter(bvNone);
    pnSelected->SetAlignment(taLeftJustify);
    // The panel stands over the list's text: a click on it opens the list.
    pnSelected->OnClick.Set([this](TObject*) { cbComponents->SetDroppedDown(true); });

    tcTabs = new TTabControl(this);
    tcTabs->SetParent(this);
    tcTabs->Tabs()->Add("Properties");
    tcTabs->Tabs()->Add("Events");
    tcTabs->OnChange.Set([this](TObject*) {
        // An open value list belongs to the old tab's row, so it closes without taking a value.
        CloseUp(false);
        if (m_model)
            m_model->SetTab(tcTabs->TabIndex());
    });

    RowArea = new TScrollBox(this);
    RowArea->SetParent(tcTabs);
    RowArea->SetHorzBarShown(false);

    PropList = new TPaintBox(this);
    PropList->SetParent(RowArea);
    PropList->OnPaint.Set([this](TObject*) { PaintList(); });
    PropList->OnMouseDown.Set([this](TObject*, TMouseButton b, TShiftState, int x, int y) {
        if (b != mbLeft)
            return;
        // A press within 3 pixels of the split starts dragging it; the split itself moves only on
        // release, m_dragLine showing where meanwhile.
        if (std::abs(x - m_split) <= 3) {
            m_splitDragging = true;
            m_dragLine = m_split;
            return;
        }
        m_mouseDown = true;
        ClickRow(x, y);
        // The row's value takes the keys at once, selected: typing follows
        // the click and replaces the old value.
        if (EditControl->CanFocus()) {
            EditControl->SetFocus();
            EditControl->SelectAll();
        }
    });
    PropList->OnMouseMove.Set([this](TObject*, TShiftState, int x, int y) {
        PropList->SetCursor(m_splitDragging || std::abs(x - m_split) <= 3 ? crHSplit : crArrow);
        if (m_splitDragging) {
            // A line follows the mouse until the split is let go.
            m_dragLine = std::max(MinSplit, std::min(x, PropList->Width() - SplitRightMargin));
            PropList->Invalidate();
        }
        // Moving with the button held over other rows selects each in turn, as a click on it
        // would.
        if (m_mouseDown && !m_splitDragging) {
            const int row = RowAt(y);
            if (row >= 0 && m_model && row != m_model->ItemIndex())
                ClickRow(x, y);
        }
    });
    PropList->OnMouseUp.Set([this](TObject*, TMouseButton, TShiftState, int x, int) {
        m_mouseDown = false;
        // The release's x becomes the split, clamped by SetSplit; OnSplitterMoved lets the owner
        // note the changed placement.
        if (m_splitDragging) {
            m_splitDragging = false;
            m_dragLine = -1;
            SetSplit(x);
            if (OnSplitterMoved)
                OnSplitterMoved();
        }
    });
    PropList->OnDblClick.Set([this](TObject*) {
        if (m_model)
            m_model->ToggleExpand(m_model->ItemIndex());
    });

    EditControl = new TEdit(this);
    EditControl->SetName("EditControl");
    EditControl->SetParent(RowArea);
    // Each keystroke goes to the model as typed text; m_loading keeps PlaceOverlay's own SetText
    // from counting as typing.
    EditControl->OnChange.Set([this](TObject*) {
        if (!m_loading && m_model)
            m_model->TypeText(EditControl->Text());
    });
    EditControl->OnKeyDown.Set([this](TObject*, int& key, TShiftState) { EditKey(key); });
    EditControl->OnDblClick.Set([this](TObject*) {
        if (m_model)
            m_model->EditRow();
    });

    ListButton = new TButton(this);
    ListButton->SetParent(RowArea);
    ListButton->OnClick.Set([this](TObject*) { ButtonClick(); });

    ValueList = new TListBox(this);
    ValueList->SetParent(tcTabs);
    ValueList->SetVisible(false);
    // Over the window, not clipped by it, and the keys stay in the edit.
    ValueList->SetFloating(true);
    // The entry under the mouse is the one a release takes.
    ValueList->SetHotTrack(true);
    ValueList->OnClick.Set([this](TObject*) { CloseUp(true); });
    ValueList->OnKeyDown.Set([this](TObject*, int& key, TShiftState) {
        if (key == VK_RETURN)
            CloseUp(true);
        else if (key == VK_ESCAPE)
            CloseUp(false);
    });
    // The list goes when the keys go anywhere but the edit or the list.
    auto focusLeft = [this](TObject*) {
        // The row button closes or opens the list itself.
        if (!EditControl->Focused() && !ValueList->Focused() && !ListButton->Focused())
            CloseUp(false);
    };
    ValueList->OnExit.Set(focusLeft);
    // Another control of the inspector taking the keys takes the typed
    // value in too (another window: the inspector's Deactivate).
    EditControl->OnExit.Set([this, focusLeft](TObject* sender) {
        focusLeft(sender);
        // The typed value is not committed while the value list or the row button holds the keys,
        // since picking a value or using the button is part of the same edit.
        if (m_model && m_model->EditModified() && !ValueList->Focused() && !ListButton->Focused())
            m_model->CommitEdit();
    });

    pmTabs = new TPopupMenu(this);
    miLocalMenu = AddItem(pmTabs, "Local Menu", [] {});
    miLocalMenu->SetVisible(false);
    // Rows expand by a double click or the keypad's "+" and "-"; these
    // three items are kept for the menu's shape and do nothing.
    miRevert = AddItem(pmTabs, "&Revert to inherited", [] {});
    miRevert->SetVisible(false);
    miExpand = AddItem(pmTabs, "E&xpand", [] {});
    miCollapse = AddItem(pmTabs, "&Collapse", [] {});
    // The tick flips first, and OnStayOnTop gets the new state.
    miStayOnTop = AddItem(pmTabs, "&Stay on top", [this] {
        miStayOnTop->SetChecked(!miStayOnTop->Checked());
        if (OnStayOnTop)
            OnStayOnTop(miStayOnTop->Checked());
    });
    miHide = AddItem(pmTabs, "&Hide", [this] {
        if (OnHide)
            OnHide();
    });
    tcTabs->SetPopupMenu(pmTabs);
    PropList->SetPopupMenu(pmTabs);
}

// The height of a "W" in the list's font plus 3 pixels: a 13-pixel font gives 16-pixel rows, the
// unit of every row position, hit test and scroll step here.
int TInspectorView::RowHeight() const
{
    return PropList->Canvas()->TextHeight("W") + 3;
}

// Clamped to MinSplit and width - SplitRightMargin, the lower bound winning on a list narrower
// than 75 pixels; the edit and button move with it at once.
void TInspectorView::SetSplit(int x)
{
    const int width = PropList->Width();
    m_split = std::max(MinSplit, std::min(x, width - SplitRightMargin));
    PlaceOverlay();
    PropList->Invalidate();
}

// With 16-pixel rows a y of 40 is row 2; a y past the last row, a negative y or no model gives -1.
int TInspectorView::RowAt(int y) const
{
    if (!m_model || y < 0)
        return -1;
    const int row = y / RowHeight();
    return row < m_model->RowCount() ? row : -1;
}

void TInspectorView::Resized()
{
    TPanel::Resized();
    // Resized may come while the constructor is still making the children; until the list and the
    // value list exist there is nothing to place.
    if (!PropList || !ValueList)
        return;
    // The floating value list is placed in screen coordinates and would be left behind, so it
    // closes first.
    CloseUp(false);
    const int w = Width();
    const int comboHeight = 21;
    cbComponents->SetBounds(0, 0, w, comboHeight);
    cbComponents->SetDropDownWidth(w - 4);
    // The caption panel covers the combo box but for a 2-pixel border and the combo's right 21
    // pixels.
    pnSelected->SetBounds(2, 2, std::max(0, w - 21), comboHeight - 4);
    tcTabs->SetBounds(0, comboHeight + 2, w, std::max(0, Height() - comboHeight - 2));
    const TRect area = tcTabs->DisplayRect();
    RowArea->SetBounds(area.Left, area.Top, std::max(0, area.Width()), std::max(0, area.Height() - 4));
    LayoutRows();
    // A split not yet set (negative) starts at half the list's width.
    if (m_split < 0)
        m_split = PropList->Width() / 2;
    SetSplit(m_split);
}

// The paint box is as tall as all rows, or as the visible area when they are fewer, so its
// background fills it; its width leaves room for the vertical scroll bar only when rows overflow,
// as 20 rows of 16 pixels (320) in a 250-pixel area do. The split is clamped to the new width
// without a repaint, which the callers do.
void TInspectorView::LayoutRows()
{
    const TRect view = RowArea->AlignRect();
    const int rows = (m_model ? m_model->RowCount() : 0) * RowHeight();
    // A notch of the wheel moves one row.
    RowArea->SetWheelStep(RowHeight());
    const int bar = rows > view.Height() ? RowArea->VertBarWidth() : 0;
    const int width = std::max(0, view.Width() - bar);
    if (PropList->Width() != width || PropList->Height() != std::max(view.Height(), rows))
        PropList->SetBounds(0, 0, width, std::max(view.Height(), rows));
    if (m_split > width - SplitRightMargin)
        m_split = std::max(MinSplit, width - SplitRightMargin);
}

int TInspectorView::VisibleRows() const
{
    // At least one, so Page Up and Page Down always move, even in an area shorter than a row.
    return std::max(1, RowArea->AlignRect().Height() / RowHeight());
}

// Scrolls only as far as needed: with 16-pixel rows, a 160-pixel view at position 0 and row 12
// (top 192), the position becomes 48 and row 12 is the last one seen.
void TInspectorView::ScrollRowInView(int row)
{
    const int h = RowHeight();
    const int view = RowArea->AlignRect().Height();
    const int top = row * h, pos = RowArea->VertPosition();
    if (top < pos)
        RowArea->SetVertPosition(top);
    else if (top + h > pos + view)
        RowArea->SetVertPosition(top + h - view);
}

void TInspectorView::UpdateComponentList()
{
    if (!m_model)
        return;
    // Guards the combo's OnChange while refilling; the entry equal to the model's panel text is
    // selected, none (-1) when no entry matches.
    m_loading = true;
    TStrings* items = cbComponents->Items();
    items->Clear();
    int selected = -1;
    const auto& entries = m_model->ComponentEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        items->Add(entries[i]);
        if (entries[i] == m_model->PanelText())
            selected = static_cast<int>(i);
    }
    cbComponents->SetItemIndex(selected);
    pnSelected->SetCaption(m_model->PanelText());
    m_loading = false;
}

void TInspectorView::UpdateFromModel()
{
    if (!m_model)
        return;
    UpdateComponentList();
    if (tcTabs->TabIndex() != m_model->Tab()) {
        m_loading = true;
        tcTabs->SetTabIndex(m_model->Tab());
        m_loading = false;
    }
    LayoutRows();
    PlaceOverlay();
    PropList->Invalidate();
}

// The edit spans from 2 pixels right of the split to the list's right edge, less ButtonSize when
// the row has a button; with no selected row the edit and button hide.
void TInspectorView::PlaceOverlay()
{
    if (!m_model)
        return;
    const int row = m_model->ItemIndex();
    const bool shown = row >= 0 && row < m_model->RowCount();
    EditControl->SetVisible(shown);
    if (!shown) {
        m_shownRow = -1;
        ListButton->SetVisible(false);
        return;
    }
    const int h = RowHeight();
    const int top = row * h;
    const bool button = m_model->ButtonVisible();
    const int right = PropList->Width();
    const int left = m_split + 2;
    EditControl->SetBounds(left, top, std::max(0, right - left - (button ? ButtonSize : 0)), h);
    // A row's value comes in selected, so what is typed replaces it.
    const bool reload = row != m_shownRow || (!m_model->EditModified() && EditControl->Text() != m_model->EditText());
    // A row reached by the keys comes into view.
    if (row != m_shownRow)
        ScrollRowInView(row);
    m_shownRow = row;
    m_loading = true;
    // Only a differing text is set, so the caret of text being typed stays where it is.
    if (EditControl->Text() != m_model->EditText())
        EditControl->SetText(m_model->EditText());
    m_loading = false;
    if (reload)
        EditControl->SelectAll();
    EditControl->SetReadOnly(m_model->EditReadOnly());
    ListButton->SetVisible(button);
    if (button) {
        ListButton->SetCaption(m_model->ButtonIsArrow() ? "v" : "...");
        ListButton->SetBounds(right - ButtonSize, top, ButtonSize, std::min(ButtonSize, h));
    }
}

// Each row indents by its Level times the width of "+": the sign at that indent, the name one step
// further. The selected row's value is not painted, since the edit shows it there; its value
// column takes the window colour and the whole row a gray frame.
void TInspectorView::PaintList()
{
    TCanvas* c = PropList->Canvas();
    const int w = PropList->Width();
    const int h = RowHeight();
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(clBtnFace);
    c->FillRect(Rect(0, 0, w, PropList->Height()));
    if (!m_model)
        return;
    const int plus = c->TextWidth("+");
    for (int i = 0; i < m_model->RowCount(); ++i) {
        const TProp& row = m_model->Row(i);
        const int top = i * h;
        const bool selected = i == m_model->ItemIndex();
        if (selected) {
            c->Brush().SetColor(clWindow);
            c->FillRect(Rect(m_split, top, w, top + h));
            c->Pen().SetStyle(psSolid);
            c->Pen().SetColor(clGray);
            c->Brush().SetStyle(bsClear);
            c->Rectangle(0, top, w, top + h);
            c->Brush().SetStyle(bsSolid);
        }
        c->Brush().SetStyle(bsClear);
        if (m_model->RowHasSubProperties(i))
            c->TextOut(2 + row.Level * plus, top + 1, row.Expanded ? "-" : "+");
        c->Font().SetColor(clBlack);
        c->TextRect(Rect(0, top, m_split, top + h), 2 + (row.Level + 1) * plus, top + 1, row.Name);
        if (!selected) {
            c->Font().SetColor(clNavy);
            c->TextRect(Rect(m_split + 2, top, w, top + h), m_split + 3, top + 1, m_model->RowValue(i));
        }
        c->Brush().SetStyle(bsSolid);
        c->Pen().SetStyle(psDot);
        c->Pen().SetColor(clGray);
        c->MoveTo(0, top + h - 1);
        c->LineTo(w, top + h - 1);
        c->MoveTo(m_split, top);
        c->LineTo(m_split, top + h);
    }
    c->Pen().SetStyle(psSolid);
    // While the split is dragged, a black line marks where the release will put it.
    if (m_dragLine >= 0) {
        c->Pen().SetColor(clBlack);
        c->MoveTo(m_dragLine, 0);
        c->LineTo(m_dragLine, PropList->Height());
    }
}

// Only y chooses the row; an open value list closes first without taking a value.
void TInspectorView::ClickRow(int, int y)
{
    if (!m_model)
        return;
    CloseUp(false);
    const int row = RowAt(y);
    if (row >= 0)
        m_model->SelectRow(row);
}

// Selects the row under the point, then expands or collapses whichever row the model has selected
// afterwards.
void TInspectorView::DoubleClickRow(int x, int y)
{
    ClickRow(x, y);
    if (m_model)
        m_model->ToggleExpand(m_model->ItemIndex());
}

void TInspectorView::EditKey(int& key)
{
    if (!m_model)
        return;
    // While the value list is open the navigation keys move its selection instead of the rows,
    // Page keys by MaxDropRows; key is set to 0 so the edit does not act on it as well.
    if (ValueListOpen()) {
        const int count = ValueList->Items()->Count();
        int i = ValueList->ItemIndex();
        switch (key) {
        case VK_RETURN: CloseUp(true); key = 0; return;
        case VK_ESCAPE: CloseUp(false); key = 0; return;
        case VK_UP: ValueList->SetItemIndex(std::max(0, i - 1)); key = 0; return;
        case VK_DOWN: ValueList->SetItemIndex(std::min(count - 1, i + 1)); key = 0; return;
        case VK_PRIOR: ValueList->SetItemIndex(std::max(0, i - MaxDropRows)); key = 0; return;
        case VK_NEXT: ValueList->SetItemIndex(std::min(count - 1, i + MaxDropRows)); key = 0; return;
        default: break;
        }
    }
    const int row = m_model->ItemIndex();
    switch (key) {
    // Enter commits and Escape cancels the typed value; either way the text is selected again so
    // the next typing replaces it.
    case VK_RETURN:
        m_model->CommitEdit();
        EditControl->SelectAll();
        key = 0;
        break;
    case VK_ESCAPE:
        m_model->CancelEdit();
        EditControl->SelectAll();
        key = 0;
        break;
    // Up and Down stop at the first and last row; the Page keys move by VisibleRows, so with 10
    // visible rows Page Up on row 3 goes to row 0.
    case VK_UP:
        m_model->SelectRow(std::max(0, row - 1));
        key = 0;
        break;
    case VK_DOWN:
        m_model->SelectRow(std::min(m_model->RowCount() - 1, row + 1));
        key = 0;
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        const int page = VisibleRows();
        m_model->SelectRow(key == VK_PRIOR ? std::max(0, row - page)
                                           : std::min(m_model->RowCount() - 1, row + page));
        key = 0;
        break;
    }
    case VK_ADD:
    case VK_SUBTRACT:
        // A row without sub-properties takes the sign as typed text.
        if (row >= 0 && row < m_model->RowCount() && m_model->RowHasSubProperties(row)) {
            m_model->ToggleExpand(row);
            key = 0;
        }
        break;
    default:
        break;
    }
}

// The list being visible is the only mark of its being open.
bool TInspectorView::ValueListOpen() const
{
    return ValueList->Visible();
}

// An open list closes; otherwise an arrow button opens the value list and a "..." button hands the
// row to the model's EditRow.
void TInspectorView::ButtonClick()
{
    if (!m_model)
        return;
    if (ValueListOpen())
        CloseUp(false);
    else if (m_model->ButtonIsArrow())
        DropDown();
    else
        m_model->EditRow();
    // The keys stay with the row's value, not with the button.
    if (EditControl->CanFocus())
        EditControl->SetFocus();
}

// Does nothing without an editor for the edited row. The width is the widest value plus 8, plus 16
// when there are more values than MaxDropRows, and at least the value column: with 12 values, the
// widest 60 pixels, it is 84, but a 200-pixel list split at 90 makes it 110; 8 rows of 16 pixels
// give a height of 130.
void TInspectorView::DropDown()
{
    if (!m_model || !m_model->EditEditor())
        return;
    TStrings* items = ValueList->Items();
    items->Clear();
    const auto values = m_model->DropDownValues();
    int width = 0;
    for (const std::string& v : values) {
        items->Add(v);
        width = std::max(width, PropList->Canvas()->TextWidth(v));
    }
    const int h = RowHeight();
    // Its lines as high as the rows, so that its height holds whole lines.
    ValueList->SetItemHeight(h);
    const int rows = std::max(1, std::min(MaxDropRows, static_cast<int>(values.size())));
    width += 8 + (static_cast<int>(values.size()) > MaxDropRows ? 16 : 0);
    width = std::max(width, PropList->Width() - m_split);
    // Under the row, its right edge at the row's right edge.
    const TPoint at = PropList->ClientToScreen(TPoint{PropList->Width() - width, (m_model->ItemIndex() + 1) * h});
    ValueList->SetBounds(at.X, at.Y, width, rows * h + 2);
    // The entry equal to the current text is selected, none (-1) when the text is not among the
    // values.
    ValueList->SetItemIndex(items->List().IndexOf(m_model->EditText()));
    ValueList->SetVisible(true);
    ValueList->BringToFront();
}

// Does nothing when the list is closed, so every handler may call it; with take, the selected
// entry goes to the model's PickValue, and nothing does when no entry is selected.
void TInspectorView::CloseUp(bool take)
{
    if (!ValueListOpen())
        return;
    ValueList->SetVisible(false);
    const int i = ValueList->ItemIndex();
    if (take && m_model && i >= 0)
        m_model->PickValue(ValueList->Items()->List()[i]);
}

} // namespace orv::repository::designer
