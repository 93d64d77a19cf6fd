#pragma once

// The preview placed on a form: a report whose Preview property names the
// panel's Preview() shows its prepared pages here instead of in a preview
// window.

#include "platform/print/PreviewControl.h"

namespace orv::reports {

class TfrPreview;

class TfrPreviewPanel : public platform::print::TPreviewControl
{
    ORV_CLASS(TfrPreviewPanel, TPreviewControl)

public:
    explicit TfrPreviewPanel(platform::component::TComponent* owner);
    ~TfrPreviewPanel() override;

    // What the report's Preview property is set to; goes with the panel.
    TfrPreview* Preview() const;

private:
    class TLink;
    TLink* m_link;
    void ShowPages();
};

} // namespace orv::reports
