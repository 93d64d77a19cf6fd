// The driver's finders: the windows, controls, cells and nodes a step
// acts on, found by what a person reads on screen.
#include "app/journeys/JourneyDriver.h"

#include "app/journeys/JourneyWidgets.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

namespace orv::app::journeys {

using namespace widgets;

// ------------------------------------------------------ finding what is shown

QWidget* TDriver::Window(const QString& title)
{
    // Returns the first visible top-level window whose title begins with the given text, skipping
    // menus, so "Open" also matches a window titled "Open file". Nothing is reported when none
    // matches: a null result lets the caller wait for the window to appear.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMenu*>(w) && w->windowTitle().startsWith(title))
            return w;
    return nullptr;
}

// Captions go through WithoutAmpersands on both sides before an exact comparison. Buttons are
// searched in every nested child, and the first visible match wins. A null window or no match
// records a test failure and returns null.
QAbstractButton* TDriver::Button(QWidget* window, const QString& caption)
{
    if (!window) {
        ADD_FAILURE() << "No window to find the button \"" << Std(caption) << "\" in";
        return nullptr;
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && WithoutAmpersands(b->text()) == WithoutAmpersands(caption))
            return b;
    ADD_FAILURE() << "The window \"" << Std(window->windowTitle()) << "\" shows no button \"" << Std(caption)
                  << "\"";
    return nullptr;
}

QWidget* TDriver::Field(QWidget* window, const QString& label)
{
    if (!window) {
        ADD_FAILURE() << "No window to find the field \"" << Std(label) << "\" in";
        return nullptr;
    }
    // A label matches after trimming. A label that matches but has no field near it does not end
    // the search: the next matching label is tried.
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible() || WithoutAmpersands(l->text()).trimmed() != WithoutAmpersands(label))
            continue;
        const QRect at = RectIn(l, window);
        QWidget* beside = nullptr;
        QWidget* under = nullptr;
        for (QWidget* f : window->findChildren<QWidget*>()) {
            // An input field whose parent is itself an input field is skipped, so the outer
            // control is returned rather than a part inside it.
            if (!f->isVisible() || !IsInputField(f) || (f->parentWidget() && IsInputField(f->parentWidget())))
                continue;
            const QRect r = RectIn(f, window);
            // The field counts as on the label's line when its rectangle spans the label's
            // vertical centre. For example, a label centred at y=20 accepts a field with top 10
            // and bottom 30.
            const bool sameLine = r.top() <= at.center().y() && r.bottom() >= at.center().y();
            // The 2-pixel slack accepts a field that touches or slightly overlaps the label's
            // right edge. Among such fields the leftmost is kept.
            if (sameLine && r.left() >= at.right() - 2 && (!beside || r.left() < RectIn(beside, window).left()))
                beside = f;
            // A field below must overlap the label horizontally, and the topmost of these is kept.
            const bool below = r.top() >= at.bottom() - 2 && r.left() <= at.right() && r.right() >= at.left();
            if (below && (!under || r.top() < RectIn(under, window).top()))
                under = f;
        }
        // A field on the same line wins over one underneath.
        if (beside || under)
            return beside ? beside : under;
    }
    ADD_FAILURE() << "The window \"" << Std(window->windowTitle()) << "\" shows no field labelled \""
                  << Std(label) << "\"";
    return nullptr;
}

// Reads what the control shows, trying each widget class in turn. Any other class, or null, gives
// an empty string, and Describe then falls back to the class name.
QString TDriver::Text(const QWidget* field)
{
    if (auto* e = qobject_cast<const QLineEdit*>(field))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(field))
        return c->currentText();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(field))
        return s->text();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(field))
        return m->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(field))
        return t->toPlainText();
    if (auto* l = qobject_cast<const QLabel*>(field))
        return l->text();
    if (auto* box = qobject_cast<const QMessageBox*>(field))
        return box->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(field))
        return b->text();
    return {};
}

// The tooltip must equal the hint exactly, with no ampersand handling. A null window falls through
// to the failure message.
QAbstractButton* TDriver::HintedButton(QWidget* window, const QString& hint)
{
    if (window)
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->toolTip() == hint)
                return b;
    ADD_FAILURE() << "No button with the hint \"" << Std(hint) << "\" on "
                  << (window ? Std(window->windowTitle()) : std::string("no window"));
    return nullptr;
}

QTreeView* TDriver::TreeWithRoot(QWidget* window, const QString& root)
{
    // The window must not be null. Only the text of the model's first top-level row in column 0 is
    // compared, and no failure is recorded when nothing matches.
    for (QTreeView* tree : window->findChildren<QTreeView*>())
        if (tree->isVisible() && tree->model() && tree->model()->rowCount() > 0 &&
            tree->model()->index(0, 0).data().toString() == root)
            return tree;
    return nullptr;
}

QModelIndex TDriver::ChildNamed(QTreeView* tree, const QModelIndex& parent, const QString& text)
{
    // An invalid parent means the top level. When nothing matches, the invalid index returned lets
    // OpenPath report the missing node.
    for (int row = 0; row < tree->model()->rowCount(parent); ++row)
        if (tree->model()->index(row, 0, parent).data().toString() == text)
            return tree->model()->index(row, 0, parent);
    return {};
}

bool TDriver::OnTop(const QWidget* control)
{
    // True when the widget drawn at the control's centre lies inside the control, so it is not
    // covered there.
    return control && Inside(QApplication::widgetAt(control->mapToGlobal(control->rect().center())), control);
}

bool TDriver::ItemEnabled(QMenu* menu, const QString& caption)
{
    // Gives false both for a disabled item and for an absent one.
    for (QAction* a : menu->actions())
        if (a->isVisible() && WithoutAmpersands(a->text()) == WithoutAmpersands(caption))
            return a->isEnabled();
    return false;
}

QWidget* TDriver::OtherWindow(const QString& title, const QWidget* except)
{
    // The window passed as except is skipped, so a second window with the same title prefix can be
    // found.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != except && !qobject_cast<QMenu*>(w) && Shown(w) && w->windowTitle().startsWith(title))
            return w;
    return nullptr;
}

QTableView* TDriver::Grid(QWidget* window)
{
    if (window)
        for (QTableView* v : window->findChildren<QTableView*>())
            if (v->isVisible())
                return v;
    return nullptr;
}

int TDriver::RowShowing(QTableView* grid, const QString& text)
{
    // Scans top-level rows only, row by row and every column in each, for an exact text match. The
    // first matching row wins, and -1 means no match or no grid.
    QAbstractItemModel* m = grid ? grid->model() : nullptr;
    for (int r = 0; m && r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString() == text)
                return r;
    return -1;
}

QPoint TDriver::CellOf(QTableView* grid, const QString& text)
{
    const int row = RowShowing(grid, text);
    // Returns the centre of the row's first column, or (-1, -1) when no row shows the text.
    return row < 0 ? QPoint(-1, -1) : grid->visualRect(grid->model()->index(row, 0)).center();
}

QPoint TDriver::CellAt(QTableView* grid, const QString& text, const QString& column)
{
    const int row = RowShowing(grid, text);
    // The column is found by its horizontal header text. When the row or the column is missing,
    // the result is (-1, -1), which TypeOverCell checks through x < 0.
    for (int c = 0; row >= 0 && c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == column)
            return grid->visualRect(grid->model()->index(row, c)).center();
    return QPoint(-1, -1);
}

std::string TDriver::Cell(QTableView* grid, int row, const QString& column)
{
    QAbstractItemModel* m = grid ? grid->model() : nullptr;
    // The row is used as given. A missing column, or a null grid, records a failure and returns an
    // empty string.
    for (int c = 0; m && c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == column)
            return Std(m->index(row, c).data().toString());
    ADD_FAILURE() << "No column \"" << Std(column) << "\"";
    return {};
}

} // namespace orv::app::journeys
