// The main window's Window menu, its window commands and its tab strip.
#include "core/TfmMain.h"

#include "core/TfmT2Def.h"

#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"

using namespace orv::platform::ui;
using orv::platform::component::TObject;

namespace orv::core {

// The menu lists the windows in the order of their tabs, so that a person
// finds each at the same place in both; a window that waits for another
// stays listed and its entry brings up the one it waits for.
void TfmMain::WindowMenuOpen()
{
    m_windowLinks.clear();
    while (imWindow->Count() > 2)
        imWindow->Delete(imWindow->Count() - 1);
    for (int i = 0; i < m_formsControl->TabCount(); ++i) {
        TfmT2Def* form = m_formsControl->TabForm(i);
        const int window = m_formsControl->TabWindow(i);
        if (!form && !window)
            continue;
        if (m_windowLinks.empty())
            AddItem(imWindow, "-");
        TMenuItem* item = AddItem(imWindow, m_formsControl->TabText(i));
        item->OnClick.Set([this, item](TObject*) { WindowItemClick(item); });
        m_windowLinks.push_back({item, platform::component::TComponentPtr<TfmT2Def>(form), window});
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
// all of them in turn; the preview and the help take their turn by when
// they were last used, as the forms do.
void TfmMain::NextWindow()
{
    TfmT2Def* next = nullptr;
    const std::vector<TCustomForm*> forms = Screen().FormList();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        auto* form = dynamic_cast<TfmT2Def*>(*it);
        if (form && form->Enabled() && form->Visible()) {
            next = form;
            break;
        }
    }
    int window = 0;
    unsigned long windowUsed = 0;
    for (int shown : platform::ui::ShownTopLevelWindows()) {
        const unsigned long used = platform::ui::TopLevelWindowActivatedAt(shown);
        if (!window || used < windowUsed) {
            window = shown;
            windowUsed = used;
        }
    }
    if (window && (!next || windowUsed < next->ActivatedAt()))
        platform::ui::RestoreTopLevelWindow(window);
    else if (next)
        next->ShowRestored();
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
