/*
 * Builds the grid's cell editors and carries their text between the editor, the model and the
 * grid. A combo serves Yes/No, pick-list and drop-down columns, and a line edit serves the rest,
 * with an optional "..." action. User typing goes to TDBGrid::EditorTyped, which may put the row
 * into edit mode. Escape goes to EditorEscaped, and setModelData writes only changed text.
 * HoldEditorText makes setEditorData leave open editors alone while a row is redrawn. Detach stops
 * new editors and write-backs. Calls into the grid run inside ui::Guarded.
 */
#include "platform/grid/GridDelegate.h"

#include "platform/data/Field.h"
#include "platform/data/TextLimit.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/QtBridge.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

namespace orv::platform::grid {

namespace {

// The combo of a pick list or drop-down column: the column's button-down
// handler may take the press over before the list opens.
class TPickCombo : public QComboBox
{
public:
    TPickCombo(TDBGrid& grid, TColumn* column, QWidget* parent) : QComboBox(parent), m_grid(grid), m_column(column) {}

    // The column's button handler runs first; setting handled keeps the list closed.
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

} // namespace

QWidget* TGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    // Columns beyond the visible ones, or any cell once detached, get no editor, so the view keeps
    // the cell as display only.
    if (m_detached || index.column() >= m_grid.VisibleColumnCount())
        return nullptr;
    TColumn* column = m_grid.VisibleColumn(index.column());
    bool editable = false;
    ui::Guarded([&] { editable = m_grid.CanEditCell(column); });
    if (!editable)
        return nullptr;
    QWidget* editor = nullptr;
    // Yes/No takes precedence over a pick list; a drop-down style with an empty pick list still
    // gets an empty combo.
    if (column->YesNo() || column->PickList().Count() > 0 || column->ButtonStyle() == ebsDropDown) {
        auto* combo = new TPickCombo(m_grid, column, parent);
        if (column->YesNo()) {
            combo->addItem(ui::QStr(YesText()));
            combo->addItem(ui::QStr(NoText()));
        } else {
            for (int i = 0; i < column->PickList().Count(); ++i)
                combo->addItem(ui::QStr(column->PickList()[i]));
        }
        // Only a plain pick list accepts free text. Yes/No and id-backed lists must map to one of
        // their entries.
        combo->setEditable(!column->YesNo() && !column->PicksIds());
        editor = combo;
    } else {
        auto* line = new QLineEdit(parent);
        // A text blob's line breaks would not survive a one-line edit: its
        // text changes only through the edit button.
        if (column->Field() && column->Field()->IsBlob())
            line->setReadOnly(true);
        // What the column cannot hold is not taken: the server would refuse the row.
        if (column->Field() && data::TextLimit(*column->Field()) > 0)
            line->setMaxLength(data::TextLimit(*column->Field()));
        if (column->ButtonStyle() == ebsEllipsis) {
            // The icon's text is set so the action still reads "..." where the style shows text.
            QAction* button = line->addAction(line->style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                              QLineEdit::TrailingPosition);
            button->setText(QStringLiteral("..."));
            QObject::connect(button, &QAction::triggered,
                             [this, column] { ui::Guarded([&] { m_grid.EditButtonDown(column); }); });
        }
        editor = line;
    }
    // The grid's own filter sees the editor's keys as well as the view's.
    editor->installEventFilter(m_grid.ViewFilter());
    WatchTyping(editor);
    return editor;
}

// activated and textEdited fire only on user action, not on setCurrentIndex or setText, so
// SetEditorText refilling an editor never counts as typing.
void TGridDelegate::WatchTyping(QWidget* editor) const
{
    // Only what the person does: filling the editor changes nothing.
    auto typed = [this, editor] {
        if (!m_detached)
            ui::Guarded([&] { m_grid.EditorTyped(editor); });
    };
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        QObject::connect(combo, &QComboBox::activated, editor, typed);
        if (combo->lineEdit())
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, editor, typed);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        QObject::connect(line, &QLineEdit::textEdited, editor, typed);
    }
}

bool TGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Checked before the base filter runs, because that filter closes the editor on Cancel and
    // reports the event handled.
    const bool escape = event->type() == QEvent::KeyPress &&
                        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel);
    const bool handled = QStyledItemDelegate::eventFilter(object, event);
    // The editor has closed with its text dropped; the row it alone put into
    // edit mode goes back as it was.
    if (escape && handled && !m_detached)
        ui::Guarded([&] { m_grid.EditorEscaped(); });
    return handled;
}

void TGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // While held, a redraw of the row in edit mode keeps the text the person has typed.
    if (m_holdText)
        return;
    // Combo and line editors go through SetEditorText so the combo matches by text, not by index.
    if (qobject_cast<QComboBox*>(editor) || qobject_cast<QLineEdit*>(editor))
        SetEditorText(editor, index.data(Qt::EditRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

bool TGridDelegate::EditorText(QWidget* editor, QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        text = combo->currentText();
        return true;
    }
    // A read-only line, a blob column, reports no text, so nothing it shows is ever written back.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && !line->isReadOnly()) {
        text = line->text();
        return true;
    }
    return false;
}

void TGridDelegate::SetEditorText(QWidget* editor, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // MatchFixedString matches regardless of case, so "yes" selects "Yes". Text matching no
        // entry is left out of a non-editable combo, which keeps its current item.
        const int i = combo->findText(text, Qt::MatchFixedString);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    }
}

void TGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (m_detached)
        return;
    QString text;
    // An editor of another kind falls back to the base class; a read-only line writes nothing.
    if (!EditorText(editor, text)) {
        // A read-only line writes nothing back.
        if (!qobject_cast<QLineEdit*>(editor))
            QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // An unchanged cell does not start an edit.
    if (text == index.data(Qt::EditRole).toString())
        return;
    // The model turns this into the grid's cell write, which may raise when the field refuses the
    // text.
    model->setData(index, text, Qt::EditRole);
}

} // namespace orv::platform::grid
