#pragma once

#include "core/TFormsControl.h"

#include "platform/component/ComponentPtr.h"
#include "platform/ui/TopLevelWindows.h"

#include <string>
#include <utility>
#include <vector>

namespace orv::platform::ui {
class TTabControl;
} // namespace orv::platform::ui

namespace orv::core {

// Keeps the main window's tabs in step with the open base forms and the
// other top-level windows (preview, help). A window that waits for another
// (disabled) keeps its tab and place, so that a tab remembered opens the
// same window throughout.
class TOrvendaFormsControl : public TFormsControl
{
public:
    explicit TOrvendaFormsControl(platform::ui::TTabControl* tabs);
    ~TOrvendaFormsControl() override;
    void FormShown(TfmT2Def* form) override;
    void FormHidden(TfmT2Def* form) override;
    void CaptionChanged(TfmT2Def* form) override;
    void FormActivated(TfmT2Def* form) override;
    // The window of a tab, none for an index out of range.
    TfmT2Def* TabForm(int index) const;
    int TabOf(const TfmT2Def* form) const;
    // The top-level window (not a form) of a tab, 0 for none.
    int TabWindow(int index) const;
    int TabCount() const { return static_cast<int>(m_tabForms.size()); }
    // The caption of a tab's window.
    std::string TabText(int index) const;

private:
    struct TTab
    {
        platform::component::TComponentPtr<TfmT2Def> form;
        int window = 0;
    };
    void ShowTabTexts();
    void WindowChanged(int window, platform::ui::TTopLevelChange change);
    int TabOfWindow(int window) const;

    platform::ui::TTabControl* m_tabs;
    // One per tab, in tab order; a freed window leaves its tab on its way out.
    std::vector<TTab> m_tabForms;
    // Windows that left the bar while waiting for a child, with their place.
    std::vector<std::pair<platform::component::TComponentPtr<TfmT2Def>, int>> m_waiting;
};

} // namespace orv::core
