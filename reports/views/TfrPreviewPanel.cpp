/*
 * Shows a report's prepared pages in a preview control on a form. The panel owns a TLink, the
 * TfrPreview that a report is pointed at. When the pages change, the link calls ShowPages, which
 * replaces the control's source with a new one over the report and sets the zoom from InitialZoom.
 */
#include "reports/views/TfrPreviewPanel.h"

#include "reports/TfrPreview.h"
#include "reports/views/FrReportViews.h"

namespace orv::reports {

using namespace platform::print;

ORV_IMPLEMENT_CLASS_NO_PROPS(TfrPreviewPanel, TPreviewControl)

class TfrPreviewPanel::TLink : public TfrPreview
{
public:
    TLink(TfrPreviewPanel* panel) : TfrPreview(panel), Panel(panel) {}
    TfrPreviewPanel* Panel;

protected:
    void PagesChanged() override
    {
        if (Panel)
            Panel->ShowPages();
    }
};

TfrPreviewPanel::TfrPreviewPanel(platform::component::TComponent* owner)
    : TPreviewControl(owner), m_link(new TLink(this))
{
}

TfrPreviewPanel::~TfrPreviewPanel()
{
    // The link goes now, while the pages it would clear still stand.
    m_link->Panel = nullptr;
    delete m_link;
}

TfrPreview* TfrPreviewPanel::Preview() const { return m_link; }

void TfrPreviewPanel::ShowPages()
{
    TfrReport* report = m_link->Report();
    // Without a report, the control is given no source.
    if (!report) {
        SetSource(nullptr);
        return;
    }
    SetSource(std::make_shared<TfrReportPreviewSource>(*report));
    switch (report->InitialZoom) {
    case pzPageWidth: Pages().SetZoomMode(pzmPageWidth); break;
    case pzOnePage: Pages().SetZoomMode(pzmOnePage); break;
    case pzTwoPages: Pages().SetZoomMode(pzmTwoPages); break;
    // Any other InitialZoom shows the pages at 100 percent.
    default: Pages().SetZoom(100); break;
    }
}

} // namespace orv::reports
