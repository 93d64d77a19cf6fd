#include "platform/grid/GridModel.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtBridge.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTableView>

namespace orv::platform::grid {

namespace {

// How many rows one scroll to the end reads.
constexpr int FetchChunk = 256;

Qt::Alignment ToQtAlignment(ui::TAlignment a)
{
    switch (a) {
    case ui::taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case ui::taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The combo of a pick list or drop-down column: the column's button-down
// handler may take the press over before the list opens.
class TPickCombo : public QComboBox
{
public:
    TPickCombo(TDBGrid& grid, TColumn* column, QWidget* parent) : QComboBox(parent), m_grid(grid), m_column(column) {}

    void showPopup() override
    {
        bool handled = false;
        ui::Guarded([&] { m_column->OnEditButtonDown(m_column, handled); });
        if (!handled)
            QComboBox::showPopup();
    }

private:
    TDBGrid& m_grid;
    TColumn* m_column;
};

class TViewFilter : public QObject
{
public:
    TViewFilter(TDBGrid& grid, QObject* parent) : QObject(parent), m_grid(grid) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            return Key(watched, static_cast<QKeyEvent*>(e));
        case QEvent::FocusIn:
            if (!m_focused) {
                m_focused = true;
                ui::Guarded([&] { m_grid.OnEnter(&m_grid); });
            }
            return false;
        case QEvent::FocusOut: {
            QWidget* now = QApplication::focusWidget();
            if (m_focused && !(now && m_grid.Widget()->isAncestorOf(now))) {
                m_focused = false;
                ui::Guarded([&] { m_grid.OnExit(&m_grid); });
            }
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (!(me->modifiers() & Qt::ControlModifier) || !m_grid.HasOption(dgMultiSelect))
                return false;
            const QModelIndex index = m_grid.View()->indexAt(me->position().toPoint());
            if (!index.isValid())
                return false;
            ui::Guarded([&] { m_grid.ToggleRowSelection(index.row(), index.column()); });
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool Key(QObject* watched, QKeyEvent* ke)
    {
        if (m_resending)
            return false;
        const bool inEditor = watched != m_grid.View();
        int vk = ui::VirtualKeyFromQt(ke->key());
        const ui::TShiftState shift = ui::ShiftFromQt(ke->modifiers());
        bool consumed = false;
        if (vk) {
            ui::Guarded([&] {
                // The popup menu's shortcuts come first; a cell being
                // edited keeps its keys.
                if (!inEditor && ui::PopupMenuShortCut(&m_grid, vk, shift)) {
                    consumed = true;
                    return;
                }
                m_grid.OnKeyDown(&m_grid, vk, shift);
                if (vk == 0)
                    consumed = true;
                else if (!inEditor || vk == ui::VK_DOWN || (vk == ui::VK_DELETE && shift != 0))
                    consumed = m_grid.GridKey(vk, shift);
            });
            if (consumed)
                return true;
        }
        const std::string text = ui::FromQStr(ke->text());
        if (text.size() != 1 || static_cast<unsigned char>(text[0]) < 32)
            return false;
        char c = text[0];
        ui::Guarded([&] {
            m_grid.OnKeyPress(&m_grid, c);
            if (c != 0)
                c = m_grid.TranslateKey(m_grid.SelectedColumn(), c);
        });
        if (c == text[0])
            return false;
        if (c != 0) {
            QKeyEvent again(QEvent::KeyPress, c == '.' ? Qt::Key_Period : c == ',' ? Qt::Key_Comma : ke->key(),
                            ke->modifiers(), ui::QStr(std::string(1, c)));
            m_resending = true;
            QCoreApplication::sendEvent(watched, &again);
            m_resending = false;
        }
        return true;
    }

    TDBGrid& m_grid;
    bool m_focused = false;
    bool m_resending = false;
};

} // namespace

// --- model ---

TGridModel::TGridModel(TDBGrid& grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid) {}

int TGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TGridModel::data(const QModelIndex& index, int role) const
{
    data::TDataSet* ds = m_grid.DataSet();
    if (!index.isValid() || !ds || !ds->Active() || index.column() >= m_grid.VisibleColumnCount()
        || index.row() >= ds->RecordCount())
        return {};
    TColumn* column = m_grid.VisibleColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        data::TField* f = column->Field();
        if (!f)
            return {};
        data::TDataSet::TRowScope scope(*ds, index.row());
        return ui::QStr(column->CellText(*f));
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ToQtAlignment(column->Alignment()));
    case Qt::BackgroundRole:
        if (m_grid.HasOption(dgMultiSelect) && m_grid.RowSelected(ds->BookmarkAt(index.row())))
            return m_grid.View()->palette().color(QPalette::Highlight).lighter(160);
        return {};
    default:
        return {};
    }
}

bool TGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() >= m_grid.VisibleColumnCount())
        return false;
    return ui::Guarded([&] {
        data::TDataSet* ds = m_grid.DataSet();
        if (ds && ds->Active() && ds->CurrentIndex() != index.row())
            ds->MoveBy(index.row() - ds->CurrentIndex());
        m_grid.SetCellText(m_grid.VisibleColumn(index.column()), ui::FromQStr(value.toString()));
    });
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < m_grid.VisibleColumnCount() && m_grid.HasOption(dgEditing)
        && !m_grid.ReadOnly() && !m_grid.VisibleColumn(index.column())->ReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section >= m_grid.VisibleColumnCount())
            return {};
        TColumn* column = m_grid.VisibleColumn(section);
        if (role == Qt::DisplayRole) {
            QString caption = ui::QStr(column->Caption());
            if (column->SortMarker() != smNone) {
                caption += column->SortMarker() == smUp ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
                int marked = 0;
                for (int i = 0; i < m_grid.VisibleColumnCount(); ++i)
                    marked += m_grid.VisibleColumn(i)->SortMarker() != smNone;
                if (marked > 1)
                    caption += QString::number(column->SortIndex());
            }
            return caption;
        }
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(ToQtAlignment(column->Alignment()));
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    // The indicator: the current row and what the data set does with it.
    data::TDataSet* ds = m_grid.DataSet();
    if (!ds || !ds->Active() || section != ds->CurrentIndex())
        return QString();
    if (ds->State() == data::TDataSetState::dsInsert)
        return QStringLiteral("\u2731");
    if (ds->State() == data::TDataSetState::dsEdit)
        return QStringLiteral("I");
    return QStringLiteral("\u25B6");
}

bool TGridModel::canFetchMore(const QModelIndex& parent) const
{
    data::TDataSet* ds = m_grid.DataSet();
    return !parent.isValid() && ds && ds->Active() && !ds->AllFetched();
}

void TGridModel::fetchMore(const QModelIndex& parent)
{
    data::TDataSet* ds = m_grid.DataSet();
    if (parent.isValid() || !ds || !ds->Active())
        return;
    ui::Guarded([&] { ds->FetchMore(FetchChunk); });
    Sync(false);
}

void TGridModel::Sync(bool reset, bool repaint)
{
    data::TDataSet* ds = m_grid.DataSet();
    const int columns = m_grid.VisibleColumnCount();
    // A page of rows is read at once, so a view that fits more rows than the
    // buffer holds is filled without waiting for a scroll.
    if (ds && ds->Active() && !ds->AllFetched()) {
        const int rowHeight = std::max(1, m_grid.View()->verticalHeader()->defaultSectionSize());
        const int page = m_grid.View()->viewport()->height() / rowHeight + 2;
        if (ds->RecordCount() < page)
            ds->FetchMore(page - ds->RecordCount());
    }
    const int rows = ds && ds->Active() ? ds->RecordCount() : 0;
    if (reset || columns != m_columns) {
        beginResetModel();
        m_rows = rows;
        m_columns = columns;
        endResetModel();
        return;
    }
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    if (repaint)
        RowsRepainted();
}

void TGridModel::RowChanged(int row)
{
    if (row < 0 || row >= m_rows || m_columns == 0)
        return;
    emit dataChanged(index(row, 0), index(row, m_columns - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

void TGridModel::RowsRepainted()
{
    if (m_rows == 0 || m_columns == 0)
        return;
    emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    emit headerDataChanged(Qt::Vertical, 0, m_rows - 1);
}

void TGridModel::TitlesChanged()
{
    if (m_columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

// --- delegate ---

QWidget* TGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    if (index.column() >= m_grid.VisibleColumnCount())
        return nullptr;
    TColumn* column = m_grid.VisibleColumn(index.column());
    bool editable = false;
    ui::Guarded([&] { editable = m_grid.CanEditCell(column); });
    if (!editable)
        return nullptr;
    QWidget* editor = nullptr;
    if (column->YesNo() || column->PickList().Count() > 0 || column->ButtonStyle() == ebsDropDown) {
        auto* combo = new TPickCombo(m_grid, column, parent);
        if (column->YesNo()) {
            combo->addItem(ui::QStr(YesText()));
            combo->addItem(ui::QStr(NoText()));
        } else {
            for (int i = 0; i < column->PickList().Count(); ++i)
                combo->addItem(ui::QStr(column->PickList()[i]));
        }
        combo->setEditable(!column->YesNo() && !column->PicksIds());
        editor = combo;
    } else {
        auto* line = new QLineEdit(parent);
        if (column->ButtonStyle() == ebsEllipsis) {
            QAction* button = line->addAction(line->style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                              QLineEdit::TrailingPosition);
            button->setText(QStringLiteral("..."));
            QObject::connect(button, &QAction::triggered,
                             [this, column] { ui::Guarded([&] { m_grid.EditButtonDown(column); }); });
        }
        editor = line;
    }
    editor->installEventFilter(m_grid.ViewFilter());
    return editor;
}

void TGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int i = combo->findText(text, Qt::MatchFixedString);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(text);
        return;
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    else
        return QStyledItemDelegate::setModelData(editor, model, index);
    // An unchanged cell does not start an edit.
    if (text == index.data(Qt::EditRole).toString())
        return;
    model->setData(index, text, Qt::EditRole);
}

// --- footer ---

TGridFooter::TGridFooter(TDBGrid& grid, QWidget* parent) : QWidget(parent), m_grid(grid)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TGridFooter::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 6);
}

void TGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    QTableView* view = m_grid.View();
    QHeaderView* header = view->horizontalHeader();
    const int x0 = view->frameWidth() + (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0);
    p.setPen(palette().color(QPalette::Mid));
    for (int i = 0; i < m_grid.VisibleColumnCount() && i < header->count(); ++i) {
        const QRect cell(x0 + header->sectionViewportPosition(i), 0, header->sectionSize(i), height() - 1);
        if (cell.right() < x0 || cell.left() > width())
            continue;
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell);
        p.setPen(palette().color(QPalette::ButtonText));
        TColumn* column = m_grid.VisibleColumn(i);
        p.drawText(cell.adjusted(4, 0, -4, 0), ToQtAlignment(column->Alignment()), ui::QStr(column->FooterText()));
    }
}

QObject* InstallViewFilter(TDBGrid& grid, QTableView* view)
{
    auto* filter = new TViewFilter(grid, view);
    view->installEventFilter(filter);
    view->viewport()->installEventFilter(filter);
    return filter;
}

} // namespace orv::platform::grid
