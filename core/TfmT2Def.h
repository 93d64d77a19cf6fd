#pragma once

#include "platform/base/DateTime.h"
#include "platform/ui/Form.h"

namespace orv::core {

// The base of the system's working windows: registered with the open-form
// registry, keeps a caller window disabled while open, remembers whether the
// user moved or resized it, and on close is either kept hidden as its
// class's spare or freed.
class TfmT2Def : public platform::ui::TForm
{
    ORV_CLASS(TfmT2Def, platform::ui::TForm)

public:
    explicit TfmT2Def(platform::component::TComponent* owner);
    ~TfmT2Def() override;

    bool MadeByRegistry() const { return m_madeByRegistry; }
    void SetMadeByRegistry(bool v) { m_madeByRegistry = v; }
    bool PlacementChanged() const { return m_placementChanged; }
    void NotePlacementChanged() { m_placementChanged = true; }
    void ClearPlacementChanged() { m_placementChanged = false; }
    platform::ui::TCustomForm* CallerForm() const { return m_callerForm; }
    // Re-enables the previous caller, stores and disables the new one.
    void SetCallerForm(platform::ui::TCustomForm* form);
    bool KeepCallerHidden() const { return m_keepCallerHidden; }
    void SetKeepCallerHidden(bool v) { m_keepCallerHidden = v; }

    // Run on every window FindOrCreateForm returns.
    virtual void AfterFindOrCreate() {}
    // The calendar's link to a date field of the window: both act only when
    // the active control is a mask edit with the mask "!99/99/9999;1;_".
    virtual bool GetActiveDate(platform::base::TDateTime& date, int& ledgerId);
    virtual bool SetActiveDate(int ledgerId, platform::base::TDateTime date);

    platform::ui::TCustomForm* ChildWaitedFor() const override;
    platform::ui::TModalResult ShowModal() override;
    void Activate() override;
    void Deactivate() override;
    void WndProc(platform::ui::TMessage& message) override;
    void Notification(platform::component::TComponent* component, platform::component::TOperation operation) override;

protected:
    void CreateWnd() override;
    void KeepOnScreen() override;
    void DoClose(platform::ui::TCloseAction& action) override;
    void DoShow() override;
    void DoHide() override;

private:
    bool m_madeByRegistry = false;
    bool m_placementChanged = false;
    platform::ui::TCustomForm* m_callerForm = nullptr;
    bool m_keepCallerHidden = false;
};

} // namespace orv::core
