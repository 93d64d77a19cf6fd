#pragma once

#include "platform/ui/Form.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv::platform::ui {
class TBevel;
class TLabel;
class TProgressBar;
}

namespace orv::core {

// WM_USER+7: a wait text for the relay window (the splash); WParam points
// to the zero-terminated text.
constexpr unsigned WM_WAIT_TEXT = platform::ui::WM_USER + 7;

// The one wait window of the process: a text, an optional progress bar and
// count. Waits nest; progress repaints at most every 500 ms; Esc, the close
// button and Alt+F4 ask the running operation to stop (the window stays up
// until the job ends). During start-up the texts go to a relay window.
class TfmMainWait : public platform::ui::TForm
{
    ORV_CLASS(TfmMainWait, platform::ui::TForm)

public:
    explicit TfmMainWait(platform::component::TComponent* owner);
    ~TfmMainWait() override;

    platform::ui::TBevel* Bevel1;
    platform::ui::TProgressBar* Bar;
    platform::ui::TLabel* lbWait;
    platform::ui::TLabel* lbCount;

    void BeginWait(const std::string& text, int max, bool showNow);
    void BeginProgress(const std::string& text, int max) { BeginWait(text, max, false); }
    void BeginText(const std::string& text) { BeginWait(text, 0, true); }
    void SetWaitText(const std::string& text);
    void GetWaitText(std::string& text) const { text = m_waitText; }
    void Progress(int position);
    bool Cancelled();
    void EndWait();

    bool ShowCount() const { return m_showCount; }
    void SetShowCount(bool v) { m_showCount = v; }
    bool Active() const { return m_active; }
    bool Updated() const { return m_updated; }
    bool CancelPressed() const { return m_cancelPressed; }
    int DesignWidth() const { return m_designWidth; }
    platform::ui::HWND RelayWindow() const { return m_relayWindow; }
    void SetRelayWindow(platform::ui::HWND window) { m_relayWindow = window; }

    // Tests drive the 500 ms throttle with a clock of their own.
    static void SetTickSource(std::function<uint32_t()> ticks);

protected:
    bool DoKeyDown(int& key, platform::ui::TShiftState shift) override;
    void DoHide() override;

private:
    struct TSavedState
    {
        std::string text;
        int max;
        int position;
        bool cancelPressed;
    };
    static uint32_t Now();
    void ShowWaitWindow();
    void HideWaitWindow();
    // Enables the windows the showing disabled and lets an end request the
    // job held go on; whatever hid the window.
    void GiveWindowsBack();
    void ResizeAndCenter();
    void PlaceControls();
    void Relay(const std::string& text, platform::ui::LPARAM lParam);

    bool m_updated = false;
    bool m_showCount = false;
    bool m_active = false;
    bool m_cancelPressed = false;
    int m_designWidth = 0;
    std::string m_waitText;
    uint32_t m_lastTick = 0;
    platform::ui::HWND m_relayWindow = 0;
    std::vector<TSavedState> m_stack;
    platform::ui::TCustomForm* m_previousActive = nullptr;
    std::vector<platform::ui::TCustomForm*> m_disabled;
};

// The process's wait window; created at start-up by the main window.
extern TfmMainWait* fmMainWait;

} // namespace orv::core
