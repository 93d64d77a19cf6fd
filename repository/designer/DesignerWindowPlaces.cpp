#include "repository/designer/DesignerWindowPlaces.h"

#include "core/TFormsControl.h"
#include "platform/ui/Form.h"
#include "platform/ui/WindowPlacement.h"

#include <algorithm>
#include <string>

namespace orv::repository::designer {

using platform::ui::TRect;

TRect DesignerSlotBounds(TDesignerSlot slot, int width, int height, const TRect& area, const TRect& frame,
                         int inspectorWidth)
{
    const int frames = frame.Left + frame.Right;
    const int inspectorColumn = area.Left + inspectorWidth + frames + DesignerSlotGap;
    int left = area.Left;
    if (slot != TDesignerSlot::Inspector)
        left = inspectorColumn;
    if (slot == TDesignerSlot::ClassEditor) {
        left += FrameDesignerFirstWidth + frames + DesignerSlotGap;
        // No room beside the frame designer: over it rather than over the
        // inspector, whose rows the user reads while designing.
        if (left + width + frames > area.Right)
            left = std::max(inspectorColumn, area.Right - width - frames);
    }
    width = std::max(0, std::min(width, area.Right - left - frames));
    return platform::ui::FitInArea(platform::ui::Bounds(left + frame.Left, area.Top + frame.Top, width, height),
                                   area, frame);
}

void PlaceInDesignerSlot(platform::ui::TCustomForm* form, TDesignerSlot slot)
{
    const TRect area = platform::ui::WorkArea(form->BoundsRect(), form);
    // The window system widens a window to show its whole caption.
    const int inspectorWidth = std::max(InspectorFirstWidth, platform::ui::TitleFitWidth(InspectorCaption));
    const TRect b = DesignerSlotBounds(slot, form->Width(), form->Height(), area,
                                       platform::ui::WindowFrame(form->Widget()), inspectorWidth);
    // Through the placement of the program's windows where there is one: a
    // place the program gives is no move of the user's to be kept.
    if (core::FormsControl())
        core::FormsControl()->ApplyFormPlacement(form, std::to_string(b.Left) + "\\" + std::to_string(b.Top) + "\\" +
                                                           std::to_string(b.Width()) + "\\" +
                                                           std::to_string(b.Height()));
    else
        form->SetBounds(b.Left, b.Top, b.Width(), b.Height());
}

} // namespace orv::repository::designer
