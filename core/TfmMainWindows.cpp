// The main window's Window menu, its window commands and its tab strip.
#include "core/TfmMain.h"

#include "core/TfmT2Def.h"

#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TopLevelWindows.h"

#include <algorithm>
#include <vector>

using namespace orv::platform::ui;
using orv::platform::component::TObject;

namespace orv::core {

namespace {

struct TWindowTurn
{
    TfmT2Def* form;
    int window;
};

// The working windows from the one used least lately to the active one: the
// forms from the last of the screen's list to the first, those that wait
// for another or are hidden left out; the preview and the help take their
// place by when they were last used.
std::vector<TWindowTurn> WindowsInTurn()
{
    std::vector<int> windows = platform::ui::ShownTopLevelWindows();
    std::stable_sort(windows.begin(), windows.end(), [](int a, int b) {
        return platform::ui::TopLevelWindowActivatedAt(a) < platform::ui::TopLevelWindowActivatedAt(b);
    });
    std::vector<TWindowTurn> turns;
    auto window = windows.begin();
    const std::vector<TCustomForm*> forms = Screen().FormList();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        auto* form = dynamic_cast<TfmT2Def*>(*it);
        if (!form || !form->Enabled() || !form->Visible())
            continue;
        for (; window != windows.end() && platform::ui::TopLevelWindowActivatedAt(*window) < form->ActivatedAt();
             ++window)
            turns.push_back({nullptr, *window});
        turns.push_back({form, 0});
    }
    for (; window != windows.end(); ++window)
        turns.push_back({nullptr, *window});
    return turns;
}

} // namespace

// The menu offers the windows in the order "Next window" takes them.
void TfmMain::WindowMenuOpen()
{
    m_windowLinks.clear();
    while (imWindow->Count() > 2)
        imWindow->Delete(imWindow->Count() - 1);
    for (const TWindowTurn& turn : WindowsInTurn()) {
        if (m_windowLinks.empty())
            AddItem(imWindow, "-");
        TMenuItem* item =
            AddItem(imWindow, turn.form ? turn.form->Caption() : platform::ui::TopLevelWindowTitle(turn.window));
        item->OnClick.Set([this, item](TObject*) { WindowItemClick(item); });
        m_windowLinks.push_back({item, platform::component::TComponentPtr<TfmT2Def>(turn.form), turn.window});
    }
    miMinimizeAll->SetEnabled(!m_windowLinks.empty());
}

void TfmMain::WindowItemClick(TMenuItem* item)
{
    for (const TWindowLink& link : m_windowLinks)
        if (link.item == item) {
            if (link.window)
                platform::ui::RestoreTopLevelWindow(link.window);
            // Only a window that is still open: the entry may have outlived it.
            else if (link.form && link.form->Visible())
                link.form->ShowRestored();
            return;
        }
}

void TfmMain::MinimizeAll()
{
    const std::vector<TCustomForm*> forms = Screen().FormList();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        auto* form = dynamic_cast<TfmT2Def*>(*it);
        // A window without a minimize button is left as it is.
        if (!form || form->BorderStyle() == bsDialog || !form->HasMinimizeButton())
            continue;
        // A window that waits for a modal child cannot be minimized alone.
        if (form->Enabled())
            form->SetWindowState(wsMinimized);
        else
            form->Hide();
    }
    for (int window : platform::ui::ShownTopLevelWindows())
        platform::ui::MinimizeTopLevelWindow(window);
}

// The window used least lately comes up, so that the command steps through
// all of them in turn.
void TfmMain::NextWindow()
{
    const std::vector<TWindowTurn> turns = WindowsInTurn();
    if (turns.empty())
        return;
    if (turns.front().form)
        turns.front().form->ShowRestored();
    else
        platform::ui::RestoreTopLevelWindow(turns.front().window);
}

void TfmMain::TabChange()
{
    if (!m_formsControl || tcWin->Tabs()->Count() == 0)
        return;
    if (TfmT2Def* form = m_formsControl->TabForm(tcWin->TabIndex()))
        form->ShowRestored();
    else
        platform::ui::RestoreTopLevelWindow(m_formsControl->TabWindow(tcWin->TabIndex()));
}

} // namespace orv::core
