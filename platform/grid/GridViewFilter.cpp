/*
 * Routes the key, focus and mouse events of the table view and its viewport to the TDBGrid before
 * Qt handles them. Focus moves between the view and its own cell editors are ignored, so the grid
 * gets a single OnEnter and a single OnExit for each visit. A Ctrl+click toggles a row's selection
 * when multi-select is on. Keys go first to the popup menu, then to the grid's OnKeyDown and
 * GridKey; typed characters go through OnKeyPress and TranslateKey, and a character changed there
 * is sent again as a new key event. After Detach the filter lets every event pass.
 */
#include "platform/grid/GridViewFilter.h"

#include "platform/grid/DBGrid.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtBridge.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTableView>

namespace orv::platform::grid {

namespace {

// One object filters both the view and its viewport, so its focus and resend flags are shared
// between them.
class TViewFilter : public QObject
{
public:
    TViewFilter(TDBGrid& grid, QObject* parent) : QObject(parent), m_grid(grid) {}
    void Detach() { m_detached = true; }

    // Returning true consumes the event; false lets Qt handle it as usual.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The view and its editors may outlive the grid for a moment.
        if (m_detached)
            return false;
        switch (e->type()) {
        case QEvent::KeyPress:
            return Key(watched, static_cast<QKeyEvent*>(e));
        case QEvent::FocusIn:
            // m_focused keeps OnEnter to once per visit, though focus passes back and forth
            // between the view and its editors.
            if (!m_focused) {
                m_focused = true;
                ui::Guarded([&] { m_grid.OnEnter(&m_grid); });
            }
            return false;
        case QEvent::FocusOut: {
            QWidget* now = QApplication::focusWidget();
            // Focus going to a widget inside the grid, such as a cell editor, is not a leave.
            if (m_focused && !(now && m_grid.Widget()->isAncestorOf(now))) {
                m_focused = false;
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
                // Only a control of the same window: a picker, dialog or menu
                // opened from the cell leaves the row being edited alone.
                const bool sameWindow = now && now->window() == m_grid.View()->window() &&
                                        reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
                ui::Guarded([&] {
                    // The row is posted only on a move to another control of the same window, and
                    // only when the grid asks for it; OnExit runs either way.
                    if (sameWindow && m_grid.PostOnExit())
                        m_grid.PostRow(true);
                    m_grid.OnExit(&m_grid);
                });
            }
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            // Without Ctrl, or without multi-select, the press goes to the view as usual.
            if (!(me->modifiers() & Qt::ControlModifier) || !m_grid.HasOption(dgMultiSelect))
                return false;
            const QModelIndex index = m_grid.View()->indexAt(me->position().toPoint());
            if (!index.isValid())
                return false;
            ui::Guarded([&] { m_grid.ToggleRowSelection(index.row(), index.column()); });
            // The press is consumed, so the view's own click handling does not also run for it.
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool Key(QObject* watched, QKeyEvent* ke)
    {
        // The event sent again below must pass through as it is, or its character would be
        // translated a second time.
        if (m_resending)
            return false;
        // A key the cell editor let pass reaches the view too: it is still
        // the editor's (its Enter commits the cell after this).
        QWidget* focus = QApplication::focusWidget();
        // A key counts as the editor's when it was sent to another watched object, or when focus
        // sits in a child of the view.
        const bool inEditor =
            watched != m_grid.View() || (focus && focus != m_grid.View() && m_grid.View()->isAncestorOf(focus));
        // A key with no mapped virtual key skips the key-down handling and goes straight to the
        // character checks.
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
                // vk is tested again after the handler: if it is now 0, the key counts as taken.
                if (vk == 0)
                    consumed = true;
                else if (!inEditor || vk == ui::VK_DOWN || (vk == ui::VK_DELETE && shift != 0))
                    consumed = m_grid.GridKey(vk, shift);
            });
            if (consumed)
                return true;
        }
        const std::string text = ui::FromQStr(ke->text());
        // Only a single printable byte is handled; multi-byte UTF-8 text and control characters go
        // to Qt untouched.
        if (text.size() != 1 || static_cast<unsigned char>(text[0]) < 32)
            return false;
        char c = text[0];
        ui::Guarded([&] {
            m_grid.OnKeyPress(&m_grid, c);
            if (c != 0)
                c = m_grid.TranslateKey(m_grid.SelectedColumn(), c);
        });
        // An unchanged character is left for Qt to handle as the original event.
        if (c == text[0])
            return false;
        if (c != 0) {
            // Period and comma get their own key codes so the new event's key agrees with its
            // text; any other character keeps the original key.
            QKeyEvent again(QEvent::KeyPress, c == '.' ? Qt::Key_Period : c == ',' ? Qt::Key_Comma : ke->key(),
                            ke->modifiers(), ui::QStr(std::string(1, c)));
            m_resending = true;
            QCoreApplication::sendEvent(watched, &again);
            m_resending = false;
        }
        // A character cleared to 0 is swallowed.
        return true;
    }

    TDBGrid& m_grid;
    bool m_detached = false;
    bool m_focused = false;
    bool m_resending = false;
};

} // namespace

QObject* InstallViewFilter(TDBGrid& grid, QTableView* view)
{
    // The filter is parented to the view, so it is deleted with the view and may outlive the grid.
    auto* filter = new TViewFilter(grid, view);
    view->installEventFilter(filter);
    // Mouse presses arrive at the viewport, not the view, so both need the filter.
    view->viewport()->installEventFilter(filter);
    return filter;
}

void DetachViewFilter(QObject* filter)
{
    // The filter is only switched off; the view still owns and deletes it.
    static_cast<TViewFilter*>(filter)->Detach();
}

} // namespace orv::platform::grid
