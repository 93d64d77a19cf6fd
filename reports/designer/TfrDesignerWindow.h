#pragma once

// The report designer window: a scroll box holding the design surface, a
// paint box that shows the page image with the mouse shapes over it and
// hands every mouse event to the surface model.

#include "platform/ui/Form.h"
#include "reports/designer/TfrDesignerForm.h"
#include "reports/designer/TfrDesignerPaint.h"

namespace orv::platform::ui {
class TScrollBox;
class TPaintBox;
class TBitmap;
} // namespace orv::platform::ui

namespace orv::reports::designer {

class TfrDesignerWindow : public platform::ui::TForm
{
    ORV_CLASS(TfrDesignerWindow, platform::ui::TForm)

public:
    TfrDesignerWindow(platform::component::TComponent* owner, TfrReport* report, TfrDesignerHost* host,
                      TfrDesignerOptions options = {});
    ~TfrDesignerWindow() override;

    TfrDesignerForm& Designer() { return *m_designer; }
    platform::ui::TScrollBox* ScrollBox1 = nullptr;
    platform::ui::TPaintBox* Surface = nullptr;
    TfrSurfaceImage& Image() { return m_image; }

    // Places the surface in the scroll box after a size or page change.
    void PlaceSurface();
    // Prepares and previews the report; the design comes back as it was.
    void Preview();

protected:
    void DoShow() override;

private:
    void Paint();
    void AfterMouse();

    std::unique_ptr<TfrDesignerForm> m_designer;
    TfrSurfaceImage m_image;
    std::unique_ptr<platform::ui::TBitmap> m_bitmap;
};

} // namespace orv::reports::designer
