#pragma once
// Where the designer windows first open when the user has given them no
// place: side by side from the left of the work area, the inspector, then
// a frame designer, then the class editor, so that none covers another
// (nor the inspector, on a screen too narrow for all three).

#include "platform/ui/Types.h"

namespace orv::platform::ui {
class TCustomForm;
}

namespace orv::repository::designer {

enum class TDesignerSlot { Inspector, FrameDesigner, ClassEditor };

// The sizes the inspector and a frame designer are made with: the columns
// of the windows to their right start after them (the inspector's is wider
// where the window system needs more for its caption).
constexpr char InspectorCaption[] = "Object Inspector";
constexpr int InspectorFirstWidth = 200;
constexpr int InspectorFirstHeight = 328;
constexpr int FrameDesignerFirstWidth = 399;
constexpr int FrameDesignerFirstHeight = 409;
// Between two windows side by side.
constexpr int DesignerSlotGap = 8;

// The bounds (client rectangle, as a form's) of a window of the size given
// in its slot of area, the frame's widths as in FitInArea, the inspector's
// column inspectorWidth wide. A window that does not fit right of the frame
// designer's column stays right of the inspector's, narrowed where it must.
platform::ui::TRect DesignerSlotBounds(TDesignerSlot slot, int width, int height, const platform::ui::TRect& area,
                                       const platform::ui::TRect& frame, int inspectorWidth = InspectorFirstWidth);

// Puts the form in its slot on the screen it is on (below the main strip).
void PlaceInDesignerSlot(platform::ui::TCustomForm* form, TDesignerSlot slot);

} // namespace orv::repository::designer
