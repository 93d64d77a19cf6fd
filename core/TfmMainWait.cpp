/*
 * Shows one wait window for long jobs. BeginWait and EndWait nest: an inner wait saves the outer
 * one's text, bar range, position and cancel flag on a stack and restores them when it ends.
 * Showing the window disables every other enabled form and records the active one. GiveWindowsBack
 * re-enables the forms that still exist, whether the window goes through HideWaitWindow, DoHide or
 * destruction. Progress redraws at most once per 500 ms on a replaceable tick clock, and Cancelled
 * pumps messages so Esc or a close request can set the cancel flag. With a relay window set, texts
 * are sent to it as WM_WAIT_TEXT instead.
 */
#include "core/TfmMainWait.h"

#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <chrono>

using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::core {

TfmMainWait* fmMainWait = nullptr;

namespace {

// A function-local static, so the replaceable clock is built on first use whatever order statics
// start in; it stays empty until SetTickSource is called.
std::function<uint32_t()>& TickSource()
{
    static std::function<uint32_t()> f;
    return f;
}

} // namespace

ORV_IMPLEMENT_CLASS(TfmMainWait, TForm)

void TfmMainWait::DeclareProperties(TPropertyTable<TfmMainWait>&) {}

void TfmMainWait::SetTickSource(std::function<uint32_t()> ticks)
{
    TickSource() = std::move(ticks);
}

// Milliseconds come from the test clock if one is set, else from steady_clock cut to 32 bits.
// Progress compares by unsigned subtraction, so a wrap still gives the right gap: last 0xFFFFFF00
// and now 0x100 give 512.
uint32_t TfmMainWait::Now()
{
    if (TickSource())
        return TickSource()();
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TfmMainWait::TfmMainWait(TComponent* owner) : TForm(owner)
{
    SetName("fmMainWait");
    SetBorderStyle(bsDialog);
    SetCaption("Please wait");
    SetBounds(0, 0, 300, 80);
    Bevel1 = new TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetParent(this);
    lbWait = new TLabel(this);
    lbWait->SetName("lbWait");
    lbWait->SetParent(this);
    lbCount = new TLabel(this);
    lbCount->SetName("lbCount");
    lbCount->SetParent(this);
    lbCount->SetVisible(false);
    Bar = new TProgressBar(this);
    Bar->SetName("Bar");
    Bar->SetParent(this);
    Bar->SetHeight(16);
    Bar->SetVisible(false);
    // The constructed width is kept as the least width ResizeAndCenter will ever choose.
    m_designWidth = Width();
    PlaceControls();
    // Closing the window cannot stop the job that shows it: the close asks
    // the job to stop, as Esc does, and the window goes when the job ends.
    OnCloseQuery.Set([this](TObject*, bool& canClose) {
        canClose = false;
        m_cancelPressed = true;
    });
}

TfmMainWait::~TfmMainWait()
{
    BeginDestroy();
    // Forms disabled by a still-shown wait are re-enabled on destruction too.
    GiveWindowsBack();
    // The global is cleared only when it points at this instance.
    if (fmMainWait == this)
        fmMainWait = nullptr;
}

void TfmMainWait::PlaceControls()
{
    // Layout inside a 4-pixel bevel inset: the bar starts 10 pixels below the label and leaves
    // room on the right for the 44-wide count. At width 300 the bar spans 16 to 236 and the count
    // spans 240 to 284.
    Bevel1->SetBounds(4, 4, Width() - 8, Height() - 8);
    lbWait->SetLeft(16);
    lbWait->SetTop(14);
    int barTop = lbWait->Top() + lbWait->Height() + 10;
    Bar->SetBounds(16, barTop, Width() - 32 - 48, Bar->Height());
    lbCount->SetBounds(Width() - 16 - 44, barTop, 44, Bar->Height());
}

void TfmMainWait::ResizeAndCenter()
{
    // margin is the frame around the bevel. Height adds the text, 20 pixels of padding and either
    // the bar plus 10 or a flat 30. Width grows to fit the text when there is no bar or the bar is
    // narrower than the text, and never goes below the design width.
    int margin = Height() - Bevel1->Height();
    int textHeight = lbWait->Height();
    int textWidth = lbWait->Width();
    int height = margin + textHeight + 20 + (Bar->Visible() ? Bar->Height() + 10 : 30);
    int width = Width();
    if (!Bar->Visible() || Bar->Width() < textWidth)
        width = (Width() - Bevel1->Width()) + textWidth + 32;
    width = std::max(width, m_designWidth);
    SetBounds((Screen().Width() - width) / 2, (Screen().Height() - height) / 2, width, height);
    PlaceControls();
}

void TfmMainWait::Relay(const std::string& text, LPARAM lParam)
{
    // WParam carries the text's buffer. lParam is the bar maximum from BeginWait, the restored
    // position from EndWait, or 0 from SetWaitText.
    SendMessage(m_relayWindow, WM_WAIT_TEXT, reinterpret_cast<WPARAM>(text.c_str()), lParam);
}

void TfmMainWait::ShowWaitWindow()
{
    // If the window is already shown, the disabled list and previous active form from the first
    // showing stay as they are.
    if (Visible())
        return;
    GiveWindowsBack();
    m_previousActive = Screen().ActiveForm();
    // Only forms enabled now are disabled and recorded, so a form that was already disabled stays
    // disabled when the others are given back.
    for (TCustomForm* f : Screen().FormList())
        if (f != this && f->Enabled()) {
            f->SetEnabled(false);
            m_disabled.push_back(f);
        }
    // The disabled windows wait for this one: their close buttons bring it
    // forward rather than close what the job works on.
    SetJobWindow(this);
    Show();
}

void TfmMainWait::GiveWindowsBack()
{
    if (JobWindow() == this)
        SetJobWindow(nullptr);
    // A recorded form may have been freed during the job, so only forms still in the screen's list
    // are touched.
    const auto& live = Screen().FormList();
    auto alive = [&](TCustomForm* f) { return std::find(live.begin(), live.end(), f) != live.end(); };
    std::vector<TCustomForm*> disabled;
    // Swapping the list out empties m_disabled before any form is enabled. A second call, such as
    // DoHide running inside Hide, then finds nothing, so WaitEnded runs once per showing.
    disabled.swap(m_disabled);
    for (TCustomForm* f : disabled)
        if (alive(f))
            f->SetEnabled(true);
    // An end request that came during the job goes on once it is done.
    if (!disabled.empty())
        Application().WaitEnded();
}

void TfmMainWait::DoHide()
{
    TForm::DoHide();
    GiveWindowsBack();
}

void TfmMainWait::HideWaitWindow()
{
    // Hidden already (by whatever), the windows still come back.
    Hide();
    GiveWindowsBack();
    const auto& live = Screen().FormList();
    // Focus goes back to the form that was active before the showing only if it still exists and
    // is visible; the pointer is cleared either way.
    if (m_previousActive && std::find(live.begin(), live.end(), m_previousActive) != live.end() &&
        m_previousActive->Visible())
        m_previousActive->BringToFront();
    m_previousActive = nullptr;
}

void TfmMainWait::BeginWait(const std::string& text, int max, bool showNow)
{
    // Restarting the tick means a wait's first Progress shows only after 500 ms. While m_updated
    // is false, Cancelled does not pump messages.
    m_lastTick = Now();
    m_updated = false;
    // A nested wait saves the outer state. The first wait shows the window only when showNow is
    // set. With a relay window nothing is shown and m_active stays false.
    if (m_active) {
        m_stack.push_back({m_waitText, Bar->Max(), Bar->Position(), m_cancelPressed});
    } else if (!m_relayWindow) {
        if (showNow)
            ShowWaitWindow();
        m_active = true;
    }
    m_cancelPressed = false;
    Bar->SetVisible(max != 0);
    Bar->SetMax(max);
    Bar->SetPosition(0);
    m_waitText = text;
    // The count is off for each new wait; calling SetShowCount after BeginWait turns it on for
    // this wait.
    m_showCount = false;
    lbCount->SetVisible(false);
    if (m_relayWindow) {
        Relay(text, max);
    } else {
        lbWait->SetCaption(text);
        ResizeAndCenter();
        Repaint();
    }
}

void TfmMainWait::EndWait()
{
    // Ending the outermost wait hides the window. An inner end restores the outer wait's state, so
    // a cancel inside the inner wait does not carry outwards.
    if (m_stack.empty()) {
        m_active = false;
        HideWaitWindow();
        return;
    }
    TSavedState s = m_stack.back();
    m_stack.pop_back();
    m_cancelPressed = s.cancelPressed;
    Bar->SetVisible(s.max != 0);
    Bar->SetMax(s.max);
    Bar->SetPosition(s.position);
    m_waitText = s.text;
    if (m_relayWindow) {
        Relay(s.text, s.position);
    } else {
        lbWait->SetCaption(s.text);
        Repaint();
    }
}

void TfmMainWait::SetWaitText(const std::string& text)
{
    // Ignored while no window is shown and no relay is set, as in a BeginProgress wait before its
    // first update.
    if (!Visible() && !m_relayWindow)
        return;
    m_waitText = text;
    if (m_relayWindow) {
        Relay(text, 0);
    } else {
        lbWait->SetCaption(text);
        ResizeAndCenter();
        Repaint();
    }
}

void TfmMainWait::Progress(int position)
{
    uint32_t now = Now();
    // At most one update per 500 ms. With the last tick at 1000, calls at 1300 and 1500 return at
    // once and a call at 1501 repaints.
    if (now - m_lastTick <= 500)
        return;
    m_updated = true;
    // The first update that gets through shows the window a BeginProgress wait held back.
    if (!Visible())
        ShowWaitWindow();
    Bar->SetPosition(position);
    m_lastTick = now;
    if (m_showCount) {
        lbCount->SetVisible(true);
        lbCount->SetCaption(std::to_string(position));
    }
    Repaint();
}

bool TfmMainWait::Cancelled()
{
    // Only after an update has the window been able to take a key press.
    if (m_updated)
        Application().ProcessMessages();
    return m_cancelPressed;
}

bool TfmMainWait::DoKeyDown(int& key, TShiftState shift)
{
    // Only a bare Esc counts; with Shift, Alt or Ctrl held, the key goes to the base form.
    // Otherwise the key is zeroed and reported as handled.
    if (key == VK_ESCAPE && (shift & ((1u << ssShift) | (1u << ssAlt) | (1u << ssCtrl))) == 0) {
        m_cancelPressed = true;
        key = 0;
        return true;
    }
    return TForm::DoKeyDown(key, shift);
}

} // namespace orv::core
