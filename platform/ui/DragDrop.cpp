/*
 * Marks a drag's data with the address of the control it started in, written as decimal text under
 * a private format, and reads that address back only when it is found in a process-wide set of
 * registered sources. SetItemViewDrags keeps an item view's drag mode and its control's
 * registration in step. A number that parses but is not in the set is never turned into a control.
 */
#include "platform/ui/DragDrop.h"

#include <QAbstractItemView>
#include <QMimeData>

#include <set>

namespace orv::platform::ui {

namespace {

const char* const SourceFormat = "application/x-orvenda-drag-source";

// Only controls that are alive are ever handed out: the mark is just a
// number until it is found here.
std::set<const TControl*>& Sources()
{
    static std::set<const TControl*> sources;
    return sources;
}

} // namespace

void RegisterDragSource(TControl* source) { Sources().insert(source); }

void UnregisterDragSource(TControl* source) { Sources().erase(source); }

void SetItemViewDrags(QAbstractItemView* view, TControl* source, bool on, bool acceptDrops)
{
    // Drops are accepted only while dragging is on, e.g. on=false with acceptDrops=true gives
    // NoDragDrop and no drops.
    const bool drops = on && acceptDrops;
    view->setDragEnabled(on);
    view->setAcceptDrops(drops);
    view->viewport()->setAcceptDrops(drops);
    view->setDragDropMode(!on ? QAbstractItemView::NoDragDrop
                              : drops ? QAbstractItemView::DragDrop : QAbstractItemView::DragOnly);
    if (on)
        RegisterDragSource(source);
    else
        UnregisterDragSource(source);
}

void MarkDragData(QMimeData& data, const TControl* source)
{
    // The pointer is widened to qulonglong, so DragSourceOf can read it back with toULongLong on
    // every pointer width.
    data.setData(SourceFormat, QByteArray::number(static_cast<qulonglong>(reinterpret_cast<quintptr>(source))));
}

TControl* DragSourceOf(const QMimeData* data)
{
    if (!data || !data->hasFormat(SourceFormat))
        return nullptr;
    bool ok = false;
    const auto* source = reinterpret_cast<const TControl*>(
        static_cast<quintptr>(data->data(SourceFormat).toULongLong(&ok)));
    // A text that does not parse, or an address not registered (a control since unregistered, or
    // data made elsewhere), gives nullptr.
    if (!ok || !Sources().count(source))
        return nullptr;
    return const_cast<TControl*>(source);
}

} // namespace orv::platform::ui
