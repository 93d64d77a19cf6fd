#pragma once

// The grid's cell editors; included by platform/grid sources only.

#include <QStyledItemDelegate>

namespace orv::platform::grid {

class TDBGrid;

// Cell editors: a list for pick lists and Yes/No columns, a line with a
// button for the ellipsis style.
class TGridDelegate : public QStyledItemDelegate
{
public:
    TGridDelegate(TDBGrid& grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // While set, a row redrawn leaves the open editors' text as it is.
    void HoldEditorText(bool hold) { m_holdText = hold; }
    // The grid is going: no new editor, no text written back.
    void Detach() { m_detached = true; }
    // The text the editor holds for its cell; false when it writes none
    // back (a read-only line, an editor of another kind).
    static bool EditorText(QWidget* editor, QString& text);
    // Puts text back into an editor of a kind EditorText reads.
    static void SetEditorText(QWidget* editor, const QString& text);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // The person changing an editor's text puts the row into edit mode.
    void WatchTyping(QWidget* editor) const;

    TDBGrid& m_grid;
    bool m_detached = false;
    bool m_holdText = false;
};

} // namespace orv::platform::grid
