#include "reports/TfrPreview.h"

#include "reports/TfrReport.h"

namespace orv::reports {

using namespace platform::component;

ORV_IMPLEMENT_CLASS_NO_PROPS(TfrPreview, TComponent)

TfrPreview::TfrPreview(TComponent* owner) : TComponent(owner) {}

TfrPreview::~TfrPreview() = default;

void TfrPreview::Connect(TfrReport* report)
{
    if (m_report == report) {
        PagesChanged();
        return;
    }
    // The link goes both ways: it stays while the report still names this
    // control as its Preview.
    if (m_report && m_report->Preview() != this)
        m_report->RemoveFreeNotification(this);
    m_report = report;
    if (m_report)
        m_report->FreeNotification(this);
    PagesChanged();
}

void TfrPreview::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == m_report) {
        m_report = nullptr;
        PagesChanged();
    }
}

} // namespace orv::reports
