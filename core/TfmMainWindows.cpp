// The main window's Window menu, its window commands and its tab strip.
#include "core/TfmMain.h"

#include "core/TfmT2Def.h"

#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"

using namespace orv::platform::ui;
using orv::platform::component::TObject;

namespace orv::core {

void TfmMain::WindowMenuOpen()
{
    m_windowLinks.clear();
    while (imWindow->Count() > 2)
        imWindow->Delete(imWindow->Count() - 1);
    const std::vector<TCustomForm*> forms = Screen().FormList();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        auto* form = dynamic_cast<TfmT2Def*>(*it);
        if (!form || !form->Enabled() || !form->Visible())
            continue;
        if (m_windowLinks.empty())
            AddItem(imWindow, "-");
        TMenuItem* item = AddItem(imWindow, form->Caption());
        item->OnClick.Set([this, item](TObject*) { WindowItemClick(item); });
        m_windowLinks.emplace_back(item, platform::component::TComponentPtr<TfmT2Def>(form));
    }
    m_otherWindowLinks.clear();
    for (int window : platform::ui::ShownTopLevelWindows()) {
        if (m_windowLinks.empty() && m_otherWindowLinks.empty())
            AddItem(imWindow, "-");
        TMenuItem* item = AddItem(imWindow, platform::ui::TopLevelWindowTitle(window));
        item->OnClick.Set([this, item](TObject*) { WindowItemClick(item); });
        m_otherWindowLinks.emplace_back(item, window);
    }
    miMinimizeAll->SetEnabled(!m_windowLinks.empty());
}

void TfmMain::WindowItemClick(TMenuItem* item)
{
    for (const auto& [linked, form] : m_windowLinks)
        if (linked == item) {
            // Only a window that is still open: the entry may have outlived it.
            if (form && form->Visible())
                form->ShowRestored();
            return;
        }
    for (const auto& [linked, window] : m_otherWindowLinks)
        if (linked == item) {
            platform::ui::RestoreTopLevelWindow(window);
            return;
        }
}

void TfmMain::MinimizeAll()
{
    const std::vector<TCustomForm*> forms = Screen().FormList();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        auto* form = dynamic_cast<TfmT2Def*>(*it);
        if (!form || form->BorderStyle() == bsDialog)
            continue;
        // A window that waits for a modal child cannot be minimized alone.
        if (form->Enabled())
            form->SetWindowState(wsMinimized);
        else
            form->Hide();
    }
}

void TfmMain::NextWindow()
{
    const std::vector<TCustomForm*> forms = Screen().FormList();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        auto* form = dynamic_cast<TfmT2Def*>(*it);
        if (!form || !form->Enabled() || !form->Visible())
            continue;
        form->ShowRestored();
        return;
    }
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
