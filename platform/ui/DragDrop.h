#pragma once
// Drags between controls of this program: what a drag carries names the
// control it started in (a tree view's selected node, a list view's
// selected row), so that a drop target elsewhere can ask that control.

class QAbstractItemView;
class QMimeData;

namespace orv::platform::ui {

class TControl;

// A control that drags is known while it lives; the data of its drags name
// it. Tree and list views register themselves when their dragging is on.
void RegisterDragSource(TControl* source);
void UnregisterDragSource(TControl* source);

// Platform side. Turns an item view's drags on or off for source: dragging
// out (and, when acceptDrops, dropping in), and source's standing as a
// drag source.
void SetItemViewDrags(QAbstractItemView* view, TControl* source, bool on, bool acceptDrops);

// Adds the source's mark to data (a drag's data, or a new
// one for a test that plays a drag through the widget's events).
void MarkDragData(QMimeData& data, const TControl* source);
// The living control a drag's data comes from; nullptr for other drags.
TControl* DragSourceOf(const QMimeData* data);

} // namespace orv::platform::ui
