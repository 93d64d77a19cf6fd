#pragma once

#include "platform/component/Component.h"

namespace orv::reports {

class TfrReport;

// A control that shows a report's prepared pages inside a form of its own,
// in place of a preview window (the report's Preview property names it).
// The engine hands it the report; how it draws is the screen layer's.
class TfrPreview : public platform::component::TComponent
{
    ORV_CLASS(TfrPreview, TComponent)

public:
    explicit TfrPreview(TComponent* owner);
    ~TfrPreview() override;

    // The report whose prepared pages it shows; null when none.
    TfrReport* Report() const { return m_report; }
    // Shows the report's prepared pages; null shows none.
    void Connect(TfrReport* report);

    void Notification(TComponent* component, platform::component::TOperation operation) override;

protected:
    // The report or its pages changed: the screen layer draws them again.
    virtual void PagesChanged() {}

private:
    TfrReport* m_report = nullptr;
};

} // namespace orv::reports
