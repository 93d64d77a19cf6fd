/*
 * Implements a list-view control on a QTreeWidget. Each TListItem owns one QTreeWidgetItem, which
 * stores a pointer back to it so ItemOf can map Qt rows to items. TListItems owns the items in row
 * order, and TListColumns pushes column changes through UpdateColumns. Caption editing is tracked
 * in m_editing and ends in EditorClosed, whichever path closes the editor. TRowListWidget adds
 * moving rows inside the list and dragging them to or from other controls.
 */
#include "platform/ui/ListView.h"
#include "platform/ui/ComponentReference.h"
#include "platform/ui/DragDrop.h"

#include "platform/base/Exception.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/QtBridge.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QTreeWidget>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TListColumn, TCollectionItem)
ORV_IMPLEMENT_CLASS(TListColumns, TCollection)
ORV_IMPLEMENT_CLASS(TListView, TWinControl)

void TListColumn::DeclareProperties(TPropertyTable<TListColumn>& p)
{
    p.Enum("Alignment", AlignmentType(), &TListColumn::Alignment, &TListColumn::SetAlignment)
        .Default(int64_t(taLeftJustify));
    p.String("Caption", &TListColumn::Caption, &TListColumn::SetCaption, types::TCaption());
    p.Integer("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(int64_t(50));
}

void TListColumn::SetCaption(const std::string& v)
{
    m_caption = v;
    // Changed reaches the collection's Update, which rebuilds the view's header columns.
    Changed(false);
}

void TListColumn::SetWidth(int v)
{
    m_width = v;
    Changed(false);
}

void TListColumn::SetAlignment(TAlignment v)
{
    m_alignment = v;
    Changed(false);
}

void TListColumns::DeclareProperties(TPropertyTable<TListColumns>&) {}

TListColumns::TListColumns(TListView* owner) : TCollection(TListColumn::StaticClass(), owner), m_view(owner) {}

// m_view is the owning list view, and every column change rebuilds all columns.
void TListColumns::Update(TCollectionItem*)
{
    if (m_view)
        m_view->UpdateColumns();
}

// --- TListItem ---

TListItem::TListItem(TListView* owner) : m_owner(owner), m_item(new QTreeWidgetItem())
{
    // The item's own address is stored in column 0 under UserRole, where ItemOf reads it back.
    m_item->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(this)));
}

// The view's edit pointers are cleared so EditorClosed and the OnEdited check never use a freed
// item.
TListItem::~TListItem()
{
    if (m_owner->m_editing == this)
        m_owner->m_editing = nullptr;
    if (m_owner->m_edited == this)
        m_owner->m_edited = nullptr;
    // Deleting a QTreeWidgetItem also removes it from its tree.
    delete m_item;
}

void TListItem::EditCaption()
{
    QTreeWidget* w = m_owner->List();
    // Only one caption edit runs at a time: an edit on another item is cancelled first.
    if (m_owner->m_editing)
        m_owner->m_editing->CancelEdit();
    // The item is editable only during this edit; EditorClosed takes the flag away again.
    m_item->setFlags(m_item->flags() | Qt::ItemIsEditable);
    m_owner->m_editing = this;
    w->setCurrentItem(m_item);
    w->editItem(m_item, 0);
}

void TListItem::CancelEdit()
{
    if (m_owner->m_editing != this)
        return;
    QTreeWidget* w = m_owner->List();
    // The view closes its editor and the delegate's signal ends the edit.
    if (QWidget* editor = w->itemWidget(m_item, 0))
        w->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    // If the delegate's signal already ended the edit, m_editing has moved on; otherwise the edit
    // is ended here as cancelled.
    if (m_owner->m_editing == this)
        m_owner->EditorClosed(false);
}

void TListItem::EndEdit()
{
    // The list's handler may free this item: only the list is used after.
    TListView* owner = m_owner;
    if (owner->m_editing != this)
        return;
    QTreeWidget* w = owner->List();
    if (QWidget* editor = w->itemWidget(m_item, 0)) {
        // Committing before closing lets the view store the typed text in the item, where
        // EditorClosed reads it.
        emit w->itemDelegate()->commitData(editor);
        emit w->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    }
    if (owner->m_editing == this)
        owner->EditorClosed(true);
}

void TListItem::Update()
{
    m_item->setText(0, QStr(m_caption));
    // Sub-item i shows in column i + 1, and columns past the last sub-item are blanked.
    for (int i = 0; i < m_subItems.Count(); ++i)
        m_item->setText(i + 1, QStr(m_subItems[i]));
    for (int i = m_subItems.Count() + 1; i < m_item->columnCount(); ++i)
        m_item->setText(i, QString());
    TCustomImageList* images = m_owner->SmallImages();
    // An index outside the image list, or a missing list, shows no icon rather than raising.
    if (images && m_imageIndex >= 0 && m_imageIndex < images->Count())
        m_item->setIcon(0, QIcon(images->Pixmap(m_imageIndex)));
    else
        m_item->setIcon(0, QIcon());
}

void TListItem::SetCaption(const std::string& v)
{
    m_caption = v;
    Update();
}

void TListItem::SetSubItem(int index, const std::string& text)
{
    // Missing sub-items are padded with empty text: SetSubItem(2, "x") on an item with none gives
    // "", "", "x".
    while (m_subItems.Count() <= index)
        m_subItems.Add("");
    m_subItems[index] = text;
    Update();
}

void TListItem::AddSubItem(const std::string& text)
{
    m_subItems.Add(text);
    Update();
}

void TListItem::SetImageIndex(int v)
{
    m_imageIndex = v;
    Update();
}

bool TListItem::Selected() const
{
    return m_item->isSelected();
}

void TListItem::SetSelected(bool v)
{
    // In single-select mode the item also becomes current, which is what Selected() reports.
    if (v && !m_owner->MultiSelect())
        m_owner->List()->setCurrentItem(m_item);
    m_item->setSelected(v);
}

void TListItem::MakeCurrent()
{
    QTreeWidget* list = m_owner->List();
    // NoUpdate makes the row current and scrolls to it without changing the selection.
    list->setCurrentItem(m_item, 0, QItemSelectionModel::NoUpdate);
    list->scrollToItem(m_item);
}

int TListItem::Index() const
{
    // A linear search, -1 when the item is not in its owner's list.
    return m_owner->Items().IndexOf(this);
}

void TListItem::Delete()
{
    m_owner->Items().Delete(Index());
}

// --- TListItems ---

TListItem* TListItems::Add()
{
    return Insert(Count());
}

TListItem* TListItems::Insert(int index)
{
    // index may equal Count(), which appends.
    if (index < 0 || index > Count())
        throw base::Exception("List index out of bounds (" + std::to_string(index) + ")");
    auto item = std::unique_ptr<TListItem>(new TListItem(m_owner));
    TListItem* i = item.get();
    m_items.insert(m_items.begin() + index, std::move(item));
    // The Qt row is inserted at the same index, so the rows match the order of m_items.
    m_owner->List()->insertTopLevelItem(index, i->m_item);
    return i;
}

void TListItems::Delete(int index)
{
    if (index < 0 || index >= Count())
        throw base::Exception("List index out of bounds (" + std::to_string(index) + ")");
    // The item is destroyed at the end of this scope, after it has left m_items.
    std::unique_ptr<TListItem> gone = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
}

void TListItems::Clear()
{
    // Items are removed from the end, so earlier rows keep their indices while later ones go.
    while (!m_items.empty())
        m_items.pop_back();
}

void TListItems::BeginUpdate()
{
    // Not counted: the first EndUpdate turns drawing back on, whatever the number of BeginUpdate
    // calls.
    m_owner->List()->setUpdatesEnabled(false);
}

void TListItems::EndUpdate()
{
    m_owner->List()->setUpdatesEnabled(true);
}

int TListItems::IndexOf(const TListItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

// --- TListView ---

static const TTypeInfo* SelectItemEventType()
{
    static const TTypeInfo* t = NewEventType<TLVSelectItemEvent>("TLVSelectItemEvent");
    return t;
}

static const TTypeInfo* ColumnClickEventType()
{
    static const TTypeInfo* t = NewEventType<TLVColumnClickEvent>("TLVColumnClickEvent");
    return t;
}

void TListView::DeclareProperties(TPropertyTable<TListView>& p)
{
    static const TTypeInfo* viewStyle = NewEnumType("TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"});
    // The getter is a lambda returning the view's own collection; SetColumns copies into it.
    p.Object("Columns", [](const TListView& v) { return v.Columns(); }, &TListView::SetColumns);
    p.Bool("MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect).Default(false);
    p.Bool("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly).Default(false);
    p.Bool("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect).Default(false);
    p.Object("SmallImages", &TListView::SmallImages, &TListView::SetSmallImages);
    p.Enum("ViewStyle", viewStyle, &TListView::ViewStyle, &TListView::SetViewStyle).Default(int64_t(vsIcon));
    p.Event("OnSelectItem", SelectItemEventType(), &TListView::OnSelectItem);
    p.Event("OnColumnClick", ColumnClickEventType(), &TListView::OnColumnClick);
}

namespace {

// Rows dragged from the list say where they come from. While the list
// takes its own rows (OnRowsDropped), selected rows dragged inside it are
// dropped on the row under the mouse; a drag that leaves the list goes on
// as a drag to other controls.
class TRowListWidget : public QTreeWidget
{
public:
    explicit TRowListWidget(TListView* view) : m_view(view) {}

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        // Marking the data lets drop handlers tell which list a drag came from.
        QMimeData* data = QTreeWidget::mimeData(items);
        if (data)
            MarkDragData(*data, m_view);
        return data;
    }
    // Drops from other controls of the program go to OnSourceDragDrop.
    TControl* Source(const QDropEvent* e) const
    {
        // Drops from other controls count only when DragRows is on; a drag from this list itself
        // is never a source drop.
        TControl* source = m_view->DragRows() ? DragSourceOf(e->mimeData()) : nullptr;
        return source == m_view ? nullptr : source;
    }
    // The list's own rows, back from a drag that left it.
    bool OwnRows(const QDropEvent* e) const
    {
        return m_view->OnRowsDropped.Assigned() && m_view->DragRows() && DragSourceOf(e->mimeData()) == m_view;
    }
    // Own rows are always accepted; other sources are accepted only when OnSourceDragOver sets
    // accept, which starts as false.
    bool Accepts(QDropEvent* e) const
    {
        if (OwnRows(e))
            return true;
        TControl* source = Source(e);
        bool accept = false;
        if (source)
            Guarded([&] {
                // The target row may be null when the mouse is below the last row.
                m_view->OnSourceDragOver(m_view, source, m_view->ItemOf(itemAt(e->position().toPoint())), accept);
            });
        return accept;
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        // Entering asks no handler, so the drag can still be refused row by row in dragMoveEvent.
        if (Source(e) || OwnRows(e))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (Accepts(e))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override
    {
        if (!Accepts(e)) {
            e->ignore();
            return;
        }
        const bool own = OwnRows(e);
        TControl* source = Source(e);
        TListItem* target = m_view->ItemOf(itemAt(e->position().toPoint()));
        // A copy action keeps the source view from removing the dragged rows, as Qt's item views
        // do after a move.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        if (own)
            Guarded([&] { m_view->OnRowsDropped(m_view, target); });
        else
            Guarded([&] { m_view->OnSourceDragDrop(m_view, source, target); });
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        EndMove();
        // A row press is recorded only with the left button and only when OnRowsDropped is
        // assigned; otherwise no move can start.
        m_pressed = e->button() == Qt::LeftButton && m_view->OnRowsDropped.Assigned()
                        ? QPersistentModelIndex(indexAt(e->position().toPoint()))
                        : QPersistentModelIndex();
        m_pressPoint = e->position().toPoint();
        QTreeWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint at = e->position().toPoint();
        // A move starts when the pressed row is still valid and selected, the left button is held,
        // and the mouse has travelled at least the platform's drag distance.
        if (!m_moving && m_pressed.isValid() && (e->buttons() & Qt::LeftButton) &&
            (at - m_pressPoint).manhattanLength() >= QApplication::startDragDistance() &&
            selectionModel()->isSelected(m_pressed)) {
            m_moving = true;
            viewport()->setCursor(Qt::DragMoveCursor);
        }
        if (!m_moving) {
            QTreeWidget::mouseMoveEvent(e);
            return;
        }
        e->accept();
        // While the mouse is inside the list, move events are consumed, so Qt neither changes the
        // selection nor starts its own drag.
        if (viewport()->rect().contains(at))
            return;
        // Leaving the list ends the move and, when DragRows is on, starts a real drag that other
        // controls or this list can take.
        EndMove();
        if (m_view->DragRows()) {
            startDrag(model()->supportedDragActions());
            // startDrag returns when the drag is over, and the view is put back to its idle state.
            setState(NoState);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_moving) {
            m_pressed = QPersistentModelIndex();
            QTreeWidget::mouseReleaseEvent(e);
            return;
        }
        EndMove();
        // The view is reset to its idle state before the handler runs, since the press began a Qt
        // mouse interaction.
        setState(NoState);
        e->accept();
        TListItem* target = m_view->ItemOf(itemAt(e->position().toPoint()));
        // Releasing inside the list drops the selected rows on the row under the mouse, or on null
        // below the last row.
        Guarded([&] { m_view->OnRowsDropped(m_view, target); });
    }

private:
    void EndMove()
    {
        if (m_moving)
            viewport()->unsetCursor();
        m_moving = false;
        // Clearing the pressed index keeps a later move without a new press from starting a move.
        m_pressed = QPersistentModelIndex();
    }

    TListView* m_view;
    QPersistentModelIndex m_pressed;
    QPoint m_pressPoint;
    bool m_moving = false;
};

} // namespace

void TListView::SetDragRows(bool v)
{
    m_dragRows = v;
    // The item-view drag setup is kept in step with the DragRows flag.
    SetItemViewDrags(List(), this, v, true);
}

TListView::TListView(TComponent* owner)
    : TWinControl(owner), m_columns(std::make_unique<TListColumns>(this)), m_items(new TListItems(this))
{
    auto* w = new TRowListWidget(this);
    w->setRootIsDecorated(false);
    // The header stays hidden until report style and column headers are both on (UpdateColumns).
    w->setHeaderHidden(true);
    w->setColumnCount(1);
    SetWidget(w);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 250, 150);
    QObject::connect(w, &QTreeWidget::itemSelectionChanged, [this, w] {
        // m_updating silences the handler while the destructor clears items.
        if (m_updating)
            return;
        Guarded([&] {
            // OnSelectItem fires only for the current row that is selected, always with true;
            // other changes of selection raise nothing.
            for (auto& item : m_items->m_items)
                if (item->m_item->isSelected() && item->m_item == w->currentItem())
                    OnSelectItem(this, item.get(), true);
        });
    });
    QObject::connect(w, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem*, int) {
        Guarded([this] { DoDblClick(); });
    });
    // After the view has taken the editor's text (and closed the editor),
    // so that a handler may free the item.
    QObject::connect(w->itemDelegate(), &QAbstractItemDelegate::closeEditor,
                     [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                         // A revert means the edit was cancelled; any other hint counts as
                         // accepted.
                         EditorClosed(hint != QAbstractItemDelegate::RevertModelCache);
                     });
    QObject::connect(w, &QTreeWidget::itemClicked, [this](QTreeWidgetItem*, int) { Guarded([this] { Click(); }); });
    QObject::connect(w->header(), &QHeaderView::sectionClicked, [this](int section) {
        Guarded([&] {
            // A click on a section past the defined columns, such as the single default column, is
            // ignored.
            if (section < m_columns->Count())
                OnColumnClick(this, m_columns->Items(section));
        });
    });
}

void TListView::EditorClosed(bool accepted)
{
    TListItem* item = m_editing;
    if (!item)
        return;
    // m_editing is cleared first, so a re-entrant close of the same edit returns at the null
    // check.
    m_editing = nullptr;
    item->m_item->setFlags(item->m_item->flags() & ~Qt::ItemIsEditable);
    Guarded([&] {
        if (!accepted) {
            // A cancelled edit puts the stored caption back over whatever the editor left.
            item->m_item->setText(0, QStr(item->m_caption));
            OnCancelEdit(this, item);
            return;
        }
        std::string text = FromQStr(item->m_item->text(0));
        // The handler may free the item, and a new one may take its address.
        m_edited = item;
        OnEdited(this, item, text);
        // The caption is stored only if the handler did not free the item; the item's destructor
        // clears m_edited.
        if (m_edited == item)
            item->SetCaption(text);
        m_edited = nullptr;
    });
}

TListView::~TListView()
{
    UnregisterDragSource(this);
    Destroying();
    // Set before Clear so removing rows does not fire OnSelectItem on a view being destroyed.
    m_updating = true;
    m_items->Clear();
}

QTreeWidget* TListView::List() const
{
    return static_cast<QTreeWidget*>(Widget());
}

TListItem* TListView::ItemOf(QTreeWidgetItem* item) const
{
    // Rows are built only by TListItem, whose constructor stores this pointer, so a non-null row
    // always maps back.
    return item ? reinterpret_cast<TListItem*>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

void TListView::SetColumns(TListColumns* columns)
{
    // The view keeps its own collection and copies from another; null or its own collection
    // changes nothing.
    if (columns && columns != m_columns.get())
        m_columns->Assign(columns);
}

void TListView::UpdateColumns()
{
    QTreeWidget* w = List();
    // The tree keeps at least one column, for captions, even when no columns are defined.
    int n = std::max(1, m_columns->Count());
    w->setColumnCount(n);
    QStringList labels;
    for (int i = 0; i < m_columns->Count(); ++i) {
        labels << QStr(m_columns->Items(i)->Caption());
        w->setColumnWidth(i, m_columns->Items(i)->Width());
    }
    w->setHeaderLabels(labels);
    w->setHeaderHidden(m_viewStyle != vsReport || !m_showColumnHeaders);
}

void TListView::SetShowColumnHeaders(bool v)
{
    m_showColumnHeaders = v;
    List()->setHeaderHidden(m_viewStyle != vsReport || !v);
}

void TListView::SetViewStyle(TViewStyle v)
{
    m_viewStyle = v;
    UpdateColumns();
}

TListItem* TListView::Selected() const
{
    QTreeWidgetItem* cur = List()->currentItem();
    // A current row that is not selected gives null.
    return cur && cur->isSelected() ? ItemOf(cur) : nullptr;
}

void TListView::SetSelected(TListItem* item)
{
    if (item)
        item->SetSelected(true);
    else
        List()->clearSelection();
}

int TListView::ItemIndex() const
{
    TListItem* s = Selected();
    return s ? s->Index() : -1;
}

void TListView::SetItemIndex(int index)
{
    // An index out of range clears the selection.
    SetSelected(index >= 0 && index < m_items->Count() ? m_items->Item(index) : nullptr);
}

void TListView::SetMultiSelect(bool v)
{
    m_multiSelect = v;
    List()->setSelectionMode(v ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TListView::SetSmallImages(TCustomImageList* images)
{
    SetComponentReference(this, m_smallImages, images);
    // Every item is refreshed so icons follow the new image list, or are removed when it is null.
    for (auto& i : m_items->m_items)
        i->Update();
}

void TListView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // A freed image list is forgotten; items keep the icons they already show until their next
    // Update.
    if (operation == opRemove && component == m_smallImages)
        m_smallImages = nullptr;
}

} // namespace orv::platform::ui
