/*
 * Implements a combo box, a list box and a radio group on top of Qt widgets. Each control owns a
 * TStrings for its entries, whose shower callback rebuilds the widget whenever the strings change;
 * each destructor clears that callback. While the code itself changes a widget, an m_updating flag
 * keeps the widget's signals from being reported as user changes. Signals from user actions reach
 * the program's events through Guarded, and DeclareProperties registers the streamed properties
 * and their defaults.
 */
#include "platform/ui/Lists.h"

#include "platform/ui/DragDrop.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/QtBridge.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QMimeData>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TComboBox, TWinControl)
ORV_IMPLEMENT_CLASS(TListBox, TWinControl)
ORV_IMPLEMENT_CLASS(TRadioGroup, TWinControl)

namespace {

// Copies the lines in order; an empty TStrings gives an empty list.
QStringList ToQList(const TStrings& s)
{
    QStringList l;
    for (const auto& line : s.List().Items())
        l << QStr(line);
    return l;
}

} // namespace

// --- TComboBox ---

void TComboBox::DeclareProperties(TPropertyTable<TComboBox>& p)
{
    // Static, so the enum type is registered only on the first call, however many times the
    // properties are declared.
    static const TTypeInfo* style = NewEnumType("TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList"});
    p.Enum("Style", style, &TComboBox::Style, &TComboBox::SetStyle).Default(int64_t(csDropDown));
    p.Integer("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(int64_t(8));
    p.Object("Items", [](const TComboBox& c) { return c.Items(); }, &TComboBox::SetItems);
    p.Integer("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Default(int64_t(-1));
    p.String("Text", &TComboBox::Text, &TComboBox::SetText, types::TCaption());
    p.Event("OnChange", types::TNotifyEvent(), &TComboBox::OnChange);
}

namespace {

// The Qt combo box behind TComboBox: the owner may refuse the popup, and a read-only box ignores
// keys and the wheel that would change the choice.
class TComboWidget : public QComboBox
{
public:
    explicit TComboWidget(TComboBox* owner) : m_owner(owner) {}

    void showPopup() override
    {
        if (m_owner->ReadOnly())
            return;
        // Starts true, so the popup opens unless DropDownRequested returns false.
        bool open = true;
        Guarded([&] { open = m_owner->DropDownRequested(); });
        if (!open)
            return;
        QComboBox::showPopup();
        // The base popup is never narrower than the box; a set width wins.
        if (const int w = m_owner->DropDownWidth(); w > 0 && view()) {
            // The view's window is the popup frame. Its minimum width is reset so the resize can
            // also shrink it: a 145-wide box with DropDownWidth 100 gets a popup 100 wide.
            QWidget* popup = view()->window();
            popup->setMinimumWidth(0);
            popup->resize(w, popup->height());
        }
    }

protected:
    // Keys held with Alt, and all other keys, still go to the base class; in a read-only box the
    // line edit is read-only as well.
    void keyPressEvent(QKeyEvent* e) override
    {
        // Stepping through the entries would change a read-only choice.
        if (m_owner->ReadOnly() && !(e->modifiers() & Qt::AltModifier)) {
            switch (e->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                e->accept();
                return;
            default:
                break;
            }
        }
        QComboBox::keyPressEvent(e);
    }
    // Ignoring the event lets Qt pass the wheel on to the parent widget.
    void wheelEvent(QWheelEvent* e) override
    {
        if (m_owner->ReadOnly()) {
            e->ignore();
            return;
        }
        QComboBox::wheelEvent(e);
    }

private:
    TComboBox* m_owner;
};

} // namespace

bool TComboBox::DroppedDown() const
{
    // True only while the popup's view exists and is visible.
    auto* w = static_cast<QComboBox*>(Widget());
    return w->view() && w->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool v)
{
    auto* w = static_cast<QComboBox*>(Widget());
    if (v)
        w->showPopup();
    else
        w->hidePopup();
}

void TComboBox::SelectAll()
{
    if (QLineEdit* edit = static_cast<QComboBox*>(Widget())->lineEdit())
        edit->selectAll();
}

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner), m_items(std::make_unique<TStrings>())
{
    auto* w = new TComboWidget(this);
    // Editable with NoInsert, so typed text is never added as a new entry.
    w->setEditable(true);
    w->setInsertPolicy(QComboBox::NoInsert);
    SetWidget(w);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
    m_items->SetShower([this] { ItemsChanged(); });
    // Both index and text changes refresh m_text and call Change. activated, below, fires only on
    // a user's choice and leads to OnSelect. m_inSetText keeps SetText from reporting its own
    // edit.
    QObject::connect(w, &QComboBox::currentIndexChanged, [this](int) {
        if (!m_updating)
            Guarded([this] {
                m_text = GetText();
                Change();
            });
    });
    QObject::connect(w, &QComboBox::editTextChanged, [this](const QString&) {
        if (!m_updating && !m_inSetText)
            Guarded([this] {
                m_text = GetText();
                Change();
            });
    });
    QObject::connect(w, &QComboBox::activated, [this](int) {
        if (!m_updating)
            Guarded([this] { OnSelect(this); });
    });
}

TComboBox::~TComboBox()
{
    m_items->SetShower(nullptr);
}

void TComboBox::SetItems(TStrings* items)
{
    if (items && items != m_items.get())
        m_items->Assign(items);
}

void TComboBox::ItemsChanged()
{
    auto* w = static_cast<QComboBox*>(Widget());
    // clear() and addItems emit currentIndexChanged; m_updating keeps those from reaching Change.
    m_updating = true;
    QString text = w->currentText();
    w->clear();
    w->addItems(ToQList(*m_items));
    // A drop-down list goes back to no selection, while editable styles keep the typed text.
    if (m_style == csDropDownList)
        w->setCurrentIndex(-1);
    else
        w->setEditText(text);
    m_updating = false;
}

int TComboBox::ItemIndex() const
{
    auto* w = static_cast<QComboBox*>(Widget());
    int i = w->currentIndex();
    // A typed text that is not an item selects nothing.
    if (i >= 0 && m_style != csDropDownList && w->currentText() != w->itemText(i))
        return -1;
    return i;
}

void TComboBox::SetItemIndex(int index)
{
    auto* w = static_cast<QComboBox*>(Widget());
    // Out-of-range values mean no selection: index 5 with 3 items becomes -1, which also empties
    // an editable box's text.
    if (index < -1 || index >= w->count())
        index = -1;
    m_updating = true;
    w->setCurrentIndex(index);
    if (index < 0 && m_style != csDropDownList)
        w->setEditText(QString());
    m_updating = false;
    // m_text follows the widget without calling Change, since m_updating was set during the
    // change.
    m_text = GetText();
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    m_style = style;
    auto* w = static_cast<QComboBox*>(Widget());
    m_updating = true;
    // Changing editability creates or removes the line edit, so read-only is applied again below.
    w->setEditable(style != csDropDownList);
    if (w->isEditable())
        w->setInsertPolicy(QComboBox::NoInsert);
    m_updating = false;
    // A new text box starts typeable.
    SetReadOnly(m_readOnly);
}

void TComboBox::SetReadOnly(bool v)
{
    m_readOnly = v;
    if (QLineEdit* edit = static_cast<QComboBox*>(Widget())->lineEdit())
        edit->setReadOnly(v);
}

void TComboBox::SetDropDownCount(int v)
{
    m_dropDownCount = v;
    // The stored value is kept as given, but Qt gets at least 1: 0 is stored and 1 is applied.
    static_cast<QComboBox*>(Widget())->setMaxVisibleItems(std::max(1, v));
}

std::string TComboBox::GetText() const
{
    return FromQStr(static_cast<QComboBox*>(Widget())->currentText());
}

void TComboBox::TextChanged()
{
    auto* w = static_cast<QComboBox*>(Widget());
    m_updating = true;
    // An exact, case-sensitive match; i is -1 when no item equals the text, which for a drop-down
    // list clears the selection.
    int i = w->findText(QStr(m_text), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (m_style == csDropDownList) {
        w->setCurrentIndex(i);
    } else {
        // Editable styles show the text even when it matches no item.
        w->setCurrentIndex(i);
        w->setEditText(QStr(m_text));
    }
    m_updating = false;
}

// --- TListBox ---

void TListBox::DeclareProperties(TPropertyTable<TListBox>& p)
{
    p.Object("Items", [](const TListBox& c) { return c.Items(); }, &TListBox::SetItems);
    p.Bool("MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).Default(false);
    p.Bool("Sorted", &TListBox::Sorted, &TListBox::SetSorted).Default(false);
    // Not streamed, since the rows come from Items.
    p.Integer("ItemIndex", &TListBox::ItemIndex, &TListBox::SetItemIndex).Default(int64_t(-1)).Stored(false);
}

namespace {

// Lines dragged from the list say where they come from.
class TDragListWidget : public QListWidget
{
public:
    explicit TDragListWidget(TListBox* box) : m_box(box) {}

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        // MarkDragData tags the drag data with this list box, so drop targets can tell where the
        // lines come from.
        QMimeData* data = QListWidget::mimeData(items);
        if (data)
            MarkDragData(*data, m_box);
        return data;
    }

private:
    TListBox* m_box;
};

// Lines of the list box's own height.
class TItemHeightDelegate : public QStyledItemDelegate
{
public:
    TItemHeightDelegate(QObject* parent, const TListBox& box) : QStyledItemDelegate(parent), m_box(box) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // An ItemHeight of 0 keeps the style's own row height.
        if (m_box.ItemHeight() > 0)
            size.setHeight(m_box.ItemHeight());
        return size;
    }

private:
    const TListBox& m_box;
};

} // namespace

TListBox::TListBox(TComponent* owner) : TWinControl(owner), m_items(std::make_unique<TStrings>())
{
    auto* w = new TDragListWidget(this);
    // The delegate is parented to the widget, which deletes it, and it reads this box's ItemHeight
    // on each size query.
    w->setItemDelegate(new TItemHeightDelegate(w, *this));
    SetWidget(w);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
    m_items->SetShower([this] { ItemsChanged(); });
    QObject::connect(w, &QListWidget::itemClicked, [this](QListWidgetItem*) { Guarded([this] { Click(); }); });
}

TListBox::~TListBox()
{
    // Unregistered only if SetDragItems turned drags on.
    if (m_dragItems)
        UnregisterDragSource(this);
    m_items->SetShower(nullptr);
}

void TListBox::SetDragItems(bool v)
{
    m_dragItems = v;
    SetItemViewDrags(static_cast<QListWidget*>(Widget()), this, v, false);
}

void TListBox::SetItemHeight(int v)
{
    // Negative heights become 0, the style's height; doItemsLayout makes the view ask the delegate
    // for sizes again.
    m_itemHeight = std::max(0, v);
    static_cast<QListWidget*>(Widget())->doItemsLayout();
}

int TListBox::ShownItemHeight() const
{
    return static_cast<QListWidget*>(Widget())->sizeHintForRow(0);
}

void TListBox::SetItems(TStrings* items)
{
    if (items && items != m_items.get())
        m_items->Assign(items);
}

void TListBox::ItemsChanged()
{
    // Sorting changes m_items and so calls this shower again; the flag ends that inner call at
    // once.
    if (m_updating)
        return;
    if (m_sorted) {
        m_updating = true;
        m_items->List().Sort();
        m_updating = false;
    }
    auto* w = static_cast<QListWidget*>(Widget());
    // Rows are rebuilt from scratch, so the current row and the selection go with the old rows.
    w->clear();
    w->addItems(ToQList(*m_items));
}

int TListBox::ItemIndex() const
{
    return static_cast<QListWidget*>(Widget())->currentRow();
}

void TListBox::SetItemIndex(int index)
{
    auto* w = static_cast<QListWidget*>(Widget());
    w->setCurrentRow(index >= 0 && index < w->count() ? index : -1);
}

void TListBox::SetHotTrack(bool v)
{
    auto* w = static_cast<QListWidget*>(Widget());
    if (v && !m_hotTrack)
        new TEventHook(w->viewport(), [this, w](QEvent* e) {
            if (m_hotTrack && e->type() == QEvent::MouseMove) {
                const int row = w->row(w->itemAt(static_cast<QMouseEvent*>(e)->position().toPoint()));
                if (row >= 0 && row != w->currentRow())
                    w->setCurrentRow(row);
            }
            return false;
        });
    m_hotTrack = v;
    w->viewport()->setMouseTracking(v);
}

void TListBox::SetMultiSelect(bool v)
{
    m_multiSelect = v;
    // ExtendedSelection lets Shift and Ctrl extend the selection.
    static_cast<QListWidget*>(Widget())->setSelectionMode(v ? QAbstractItemView::ExtendedSelection
                                                            : QAbstractItemView::SingleSelection);
}

void TListBox::SetSorted(bool v)
{
    m_sorted = v;
    if (v)
        ItemsChanged();
}

bool TListBox::Selected(int index) const
{
    auto* item = static_cast<QListWidget*>(Widget())->item(index);
    // An index with no row throws, naming the index.
    if (!item)
        throw base::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return item->isSelected();
}

void TListBox::SetSelected(int index, bool v)
{
    auto* item = static_cast<QListWidget*>(Widget())->item(index);
    if (!item)
        throw base::Exception("List index out of bounds (" + std::to_string(index) + ")");
    item->setSelected(v);
}

int TListBox::SelCount() const
{
    return static_cast<int>(static_cast<QListWidget*>(Widget())->selectedItems().size());
}

// --- TRadioGroup ---

void TRadioGroup::DeclareProperties(TPropertyTable<TRadioGroup>& p)
{
    p.String("Caption", &TRadioGroup::Caption, &TRadioGroup::SetCaption, types::TCaption());
    p.Integer("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).Default(int64_t(1));
    p.Object("Items", [](const TRadioGroup& c) { return c.Items(); }, &TRadioGroup::SetItems);
    p.Integer("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).Default(int64_t(-1));
}

TRadioGroup::TRadioGroup(TComponent* owner) : TWinControl(owner), m_items(std::make_unique<TStrings>())
{
    // Buttons are made by Rebuild when the items change.
    SetWidget(new QGroupBox());
    SetBounds(0, 0, 185, 105);
    m_items->SetShower([this] { Rebuild(); });
}

TRadioGroup::~TRadioGroup()
{
    m_items->SetShower(nullptr);
}

void TRadioGroup::SetItems(TStrings* items)
{
    if (items && items != m_items.get())
        m_items->Assign(items);
}

// Replaces every button with one per item; a click sets that index. The index is checked after the
// loop: at index 3 with only 2 items, no button is checked and the index becomes -1, with no
// Click.
void TRadioGroup::Rebuild()
{
    for (QRadioButton* b : m_buttons)
        delete b;
    m_buttons.clear();
    for (int i = 0; i < m_items->Count(); ++i) {
        auto* b = new QRadioButton(QStr(m_items->List()[i]), Widget());
        b->setChecked(i == m_itemIndex);
        QObject::connect(b, &QRadioButton::clicked, [this, i] { Guarded([this, i] { SetItemIndex(i); }); });
        b->show();
        m_buttons.push_back(b);
    }
    if (m_itemIndex >= m_items->Count())
        m_itemIndex = -1;
    ArrangeButtons();
}

void TRadioGroup::ArrangeButtons()
{
    if (m_buttons.empty())
        return;
    QRect r = Widget()->contentsRect();
    // At least 16 pixels down, leaving room for the group's title.
    int top = std::max(r.top(), 16);
    int cols = std::max(1, m_columns);
    // Buttons fill the columns top to bottom: 5 buttons in 2 columns give 3 rows, with buttons 0
    // to 2 in the first column and 3 and 4 in the second.
    int rows = (static_cast<int>(m_buttons.size()) + cols - 1) / cols;
    // A width of 185 with 2 columns gives (185 - 16) / 2 = 84 per column.
    int colWidth = (Width() - 16) / cols;
    int rowHeight = std::max(1, (Height() - top - 4) / std::max(1, rows));
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        int col = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
        // Each button is at most 20 high, even when its row is taller.
        m_buttons[i]->setGeometry(8 + col * colWidth, top + row * rowHeight, colWidth, std::min(rowHeight, 20));
    }
}

void TRadioGroup::SetItemIndex(int index)
{
    if (index < -1 || index >= m_items->Count())
        index = -1;
    // Click fires only on a real change and not while loading, so streaming in a value or clicking
    // the checked button again fires nothing.
    bool changed = index != m_itemIndex;
    m_itemIndex = index;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(static_cast<int>(i) == index);
    if (changed && !HasState(csLoading))
        Click();
}

void TRadioGroup::SetColumns(int v)
{
    // Kept between 1 and 16: 0 becomes 1 and 20 becomes 16.
    m_columns = std::clamp(v, 1, 16);
    ArrangeButtons();
}

void TRadioGroup::TextChanged()
{
    static_cast<QGroupBox*>(Widget())->setTitle(QStr(m_text));
}

void TRadioGroup::Resized()
{
    // Buttons are laid out for the new size before the base class handles the resize.
    ArrangeButtons();
    TWinControl::Resized();
}

} // namespace orv::platform::ui
