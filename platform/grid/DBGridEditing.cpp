// The grid's editing: which cells take text, the cell editor's text
// written and the row posted, and the keys that insert, append and delete.
#include "platform/grid/DBGrid.h"

#include "platform/base/FormatText.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/Field.h"
#include "platform/grid/GridDataLink.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/QtBridge.h"

#include <QTableView>

#include <utility>

namespace orv::platform::grid {

using data::IsEditing;

namespace {

bool IsNumeric(const data::TField* f)
{
    switch (f ? f->DataType() : data::TFieldType::ftUnknown) {
    case data::TFieldType::ftFloat:
    case data::TFieldType::ftCurrency:
    case data::TFieldType::ftBCD:
        return true;
    default:
        return false;
    }
}

} // namespace


bool TDBGrid::CanEditCell(TColumn* column)
{
    data::TDataSet* ds = DataSet();
    data::TField* f = column ? column->Field() : nullptr;
    if (!ds || !f || !ds->Active() || !HasOption(dgEditing) || m_readOnly || column->ReadOnly() || f->ReadOnly()
        || m_link->ReadOnly() || !ds->CanModify())
        return false;
    const bool inserting = ds->State() == data::TDataSetState::dsInsert;
    bool readOnly = !inserting && !Allows(alopUpdate);
    if (!inserting && ds->IsEmpty())
        readOnly = !Allows(alopInsert) && !Allows(alopAppend);
    // A calculated field is read-only unless the cell handler lets its column
    // be edited; the row's own rights still hold.
    const bool rowReadOnly = readOnly;
    if (f->Calculated())
        readOnly = true;
    OnCellReadOnly(this, column, readOnly);
    return !readOnly && !(f->Calculated() && rowReadOnly);
}

void TDBGrid::SetCellText(TColumn* column, const std::string& text)
{
    if (!CanEditCell(column))
        data::DatabaseError("Field '" + column->FieldName() + "' cannot be modified");
    data::TField* f = column->Field();
    if (column->CellText(*f) == text && !IsEditing(DataSet()->State()))
        return;
    if (!m_link->Edit())
        return;
    column->SetCellText(*f, text);
}

void TDBGrid::EditButtonDown(TColumn* column)
{
    if (!column)
        return;
    bool handled = false;
    column->OnEditButtonDown(column, handled);
    if (handled)
        return;
    data::TField* f = column->Field();
    // A text blob is edited in a window of its own: the cell shows one line.
    if (f && f->IsBlob() && column->ButtonStyle() == ebsEllipsis && BlobFieldEditor() && CanEditCell(column))
        BlobFieldEditor()(*DataSet(), *f);
}

namespace {

TBlobFieldEditor& BlobEditorSlot()
{
    static TBlobFieldEditor editor;
    return editor;
}

} // namespace

void SetBlobFieldEditor(TBlobFieldEditor editor) { BlobEditorSlot() = std::move(editor); }

const TBlobFieldEditor& BlobFieldEditor() { return BlobEditorSlot(); }

bool TDBGrid::ConfirmDelete()
{
    if (!HasOption(dgConfirmDelete))
        return true;
    return ui::TDialogService::MessageDlg("Delete record?", ui::mtConfirmation, ui::mbOKCancel) == ui::mrOk;
}

void TDBGrid::CommitEditor()
{
    const QModelIndex index = m_view->currentIndex();
    QWidget* editor = index.isValid() ? m_view->indexWidget(index) : nullptr;
    if (!editor || index.column() >= VisibleColumnCount())
        return;
    QString text;
    if (TGridDelegate::EditorText(editor, text) && text != m_model->data(index, Qt::EditRole).toString()) {
        TColumn* column = VisibleColumn(index.column());
        // The row redrawn as it goes into edit mode fills the editor anew:
        // the typed text goes back, to stay there if the field refuses it.
        if (CanEditCell(column) && m_link->Edit())
            TGridDelegate::SetEditorText(editor, text);
        SetCellText(column, ui::FromQStr(text));
    }
    emit m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDBGrid::EditorTyped(QWidget* editor)
{
    data::TDataSet* ds = DataSet();
    const QModelIndex index = m_view->currentIndex();
    if (!ds || !ds->Active() || ds->State() != data::TDataSetState::dsBrowse || !index.isValid() ||
        m_view->indexWidget(index) != editor || index.column() >= VisibleColumnCount())
        return;
    // The same item picked again, or the text typed back as it was: no change.
    QString text;
    if (!TGridDelegate::EditorText(editor, text) || text == m_model->data(index, Qt::EditRole).toString())
        return;
    bool editing = false;
    // The row redrawn in edit mode would fill the editor anew over the typing.
    m_delegate->HoldEditorText(true);
    try {
        editing = CanEditCell(VisibleColumn(index.column())) && m_link->Edit();
    } catch (...) {
        m_delegate->HoldEditorText(false);
        TGridDelegate::SetEditorText(editor, m_model->data(index, Qt::EditRole).toString());
        throw;
    }
    m_delegate->HoldEditorText(false);
    if (!editing) {
        TGridDelegate::SetEditorText(editor, m_model->data(index, Qt::EditRole).toString());
        return;
    }
    m_editByTyping = true;
}

void TDBGrid::EditorEscaped()
{
    data::TDataSet* ds = DataSet();
    const bool byTyping = std::exchange(m_editByTyping, false);
    if (byTyping && ds && ds->Active() && ds->State() == data::TDataSetState::dsEdit && !ds->Modified())
        ds->Cancel();
}

void TDBGrid::LinkUpdateData()
{
    // What the open cell editor shows belongs to the row being written,
    // whoever writes it: a Post from a button's accelerator key, a save
    // that walks the rows. The editor stays open; a refused text raises.
    data::TDataSet* ds = DataSet();
    const QModelIndex index = m_view->currentIndex();
    QWidget* editor = index.isValid() ? m_view->indexWidget(index) : nullptr;
    if (!editor || !ds || index.column() >= VisibleColumnCount() || index.row() != ds->CurrentIndex())
        return;
    QString text;
    if (!TGridDelegate::EditorText(editor, text) || text == m_model->data(index, Qt::EditRole).toString())
        return;
    TColumn* column = VisibleColumn(index.column());
    if (CanEditCell(column))
        column->SetCellText(*column->Field(), ui::FromQStr(text));
}

void TDBGrid::PostRow(bool leaving)
{
    // The window closing or another folder: what is typed into the cell
    // belongs to the row as much as what was confirmed.
    if (leaving)
        CommitEditor();
    data::TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || !IsEditing(ds->State()))
        return;
    if (ds->Modified())
        ds->Post();
    else if (leaving || ds->State() == data::TDataSetState::dsEdit)
        ds->Cancel();
}

bool TDBGrid::GridKey(int key, ui::TShiftState shift)
{
    data::TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return false;
    const bool ctrl = (shift & (1u << ui::ssCtrl)) != 0;
    const bool editable = HasOption(dgEditing) && !m_readOnly && ds->CanModify();
    switch (key) {
    case ui::VK_ESCAPE:
        if (!IsEditing(ds->State()))
            return false;
        ds->Cancel();
        return true;
    case ui::VK_RETURN:
        // A new row nobody typed into stays open for typing.
        if (shift != 0 || !IsEditing(ds->State()))
            return false;
        PostRow(false);
        return true;
    case ui::VK_DELETE:
        if (!ctrl)
            return false;
        if (editable && Allows(alopDelete) && !ds->IsEmpty()) {
            // A key pressed as the question closes may move the grid: the
            // row deleted is the row asked about, shown current as it goes.
            const data::TBookmark asked = ds->GetBookmark();
            if (ConfirmDelete() && ds->BookmarkValid(asked)) {
                ds->GotoBookmark(asked);
                ds->Delete();
            }
        }
        return true;
    case ui::VK_INSERT:
        if (shift != 0 || !editable || !Allows(alopInsert))
            return false;
        ds->Insert();
        m_openedRow = ds->State() == data::TDataSetState::dsInsert;
        return true;
    case ui::VK_DOWN: {
        if (shift != 0 || !editable || !Allows(alopAppend))
            return false;
        if (ds->CurrentIndex() + 1 < ds->RecordCount())
            return false;
        if (!ds->AllFetched() && ds->FetchMore(1) > 0) {
            // Not the last row after all: the view gets the row to move to.
            SyncRows(false);
            return false;
        }
        // An untouched new row is not followed by another.
        if (ds->State() == data::TDataSetState::dsInsert && !ds->Modified())
            return true;
        ds->Append();
        m_openedRow = ds->State() == data::TDataSetState::dsInsert;
        return true;
    }
    default:
        return false;
    }
}

char TDBGrid::TranslateKey(TColumn* column, char key) const
{
    if ((key == '.' || key == ',') && column && IsNumeric(column->Field()))
        return base::DecimalSeparator();
    return key;
}

} // namespace orv::platform::grid
