/*
 * Mirrors the open base forms and other top-level windows as tabs of one tab control. It does this
 * through a vector kept index for index with the control's string list. The form callbacks and the
 * top-level listener insert or delete at the same index in both, then ShowTabTexts rewrites every
 * text from its owner. A form hidden while disabled leaves its place in m_waiting, and FormShown
 * puts it back there.
 */
#include "core/TOrvendaFormsControl.h"

#include "core/TfmT2Def.h"

#include "platform/component/Strings.h"
#include "platform/ui/PageControl.h"

#include <algorithm>

using orv::platform::base::TStringList;

namespace orv::core {

TOrvendaFormsControl::TOrvendaFormsControl(platform::ui::TTabControl* tabs) : m_tabs(tabs)
{
    // The listener captures this, so the destructor clears it again and no call arrives after the
    // object is gone.
    platform::ui::SetTopLevelWindowListener(
        [this](int window, platform::ui::TTopLevelChange change) { WindowChanged(window, change); });
}

TOrvendaFormsControl::~TOrvendaFormsControl() { platform::ui::SetTopLevelWindowListener(nullptr); }

void TOrvendaFormsControl::FormShown(TfmT2Def* form)
{
    int at = TabOf(form);
    // A form that already has a tab is only selected.
    if (at < 0) {
        // A window back from waiting for its child takes its old place.
        at = static_cast<int>(m_tabForms.size());
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it)
            if (it->first.Get() == form) {
                // The saved place is clipped to the current count: a form saved at 4 with only 2
                // tabs left goes in at 2.
                at = std::min(it->second, at);
                m_waiting.erase(it);
                break;
            }
        // Entry and text go in at the same index, so the vector and the list stay parallel.
        m_tabForms.insert(m_tabForms.begin() + at, TTab{platform::component::TComponentPtr<TfmT2Def>(form), 0});
        m_tabs->Tabs()->List().Insert(at, form->Caption());
        ShowTabTexts();
    }
    m_tabs->SetTabIndex(at);
}

void TOrvendaFormsControl::FormHidden(TfmT2Def* form)
{
    const int at = TabOf(form);
    if (at < 0)
        return;
    // Put away while it waits for a window it opened ("Minimize all"): it
    // comes back to its place when that one closes.
    std::erase_if(m_waiting, [form](const auto& w) { return !w.first || w.first.Get() == form; });
    // Only a disabled form is remembered; one hidden while enabled comes back at the end.
    if (!form->Enabled())
        m_waiting.emplace_back(form, at);
    m_tabForms.erase(m_tabForms.begin() + at);
    m_tabs->Tabs()->List().Delete(at);
    ShowTabTexts();
}

void TOrvendaFormsControl::CaptionChanged(TfmT2Def* form)
{
    if (TabOf(form) >= 0)
        ShowTabTexts();
}

void TOrvendaFormsControl::WindowChanged(int window, platform::ui::TTopLevelChange change)
{
    const int at = TabOfWindow(window);
    switch (change) {
    case platform::ui::TTopLevelChange::Shown:
        if (at < 0) {
            m_tabForms.push_back(TTab{{}, window});
            m_tabs->Tabs()->List().Add(platform::ui::TopLevelWindowTitle(window));
            ShowTabTexts();
        }
        // Before a push the first lookup gave -1, so the index is looked up again.
        m_tabs->SetTabIndex(TabOfWindow(window));
        break;
    case platform::ui::TTopLevelChange::Hidden:
        if (at >= 0) {
            m_tabForms.erase(m_tabForms.begin() + at);
            m_tabs->Tabs()->List().Delete(at);
            ShowTabTexts();
        }
        break;
    case platform::ui::TTopLevelChange::Renamed:
        if (at >= 0)
            ShowTabTexts();
        break;
    }
}

// A tab reads its window's caption as it stands.
void TOrvendaFormsControl::ShowTabTexts()
{
    TStringList& texts = m_tabs->Tabs()->List();
    for (size_t i = 0; i < m_tabForms.size(); ++i)
        texts[static_cast<int>(i)] = TabText(static_cast<int>(i));
    m_tabs->Tabs()->Changed();
}

std::string TOrvendaFormsControl::TabText(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_tabForms.size()))
        return {};
    const TTab& tab = m_tabForms[static_cast<size_t>(index)];
    // Window tabs have an empty form and fall through to the window title; a form tab whose
    // pointer has gone empty keeps the text already in the list.
    if (const TfmT2Def* form = tab.form.Get())
        return form->Caption();
    if (tab.window)
        return platform::ui::TopLevelWindowTitle(tab.window);
    return m_tabs->Tabs()->List()[index];
}

void TOrvendaFormsControl::FormActivated(TfmT2Def* form)
{
    const int at = TabOf(form);
    if (at >= 0)
        m_tabs->SetTabIndex(at);
}

TfmT2Def* TOrvendaFormsControl::TabForm(int index) const
{
    return index >= 0 && index < static_cast<int>(m_tabForms.size()) ? m_tabForms[static_cast<size_t>(index)].form.Get()
                                                                     : nullptr;
}

int TOrvendaFormsControl::TabWindow(int index) const
{
    return index >= 0 && index < static_cast<int>(m_tabForms.size()) ? m_tabForms[static_cast<size_t>(index)].window
                                                                     : 0;
}

int TOrvendaFormsControl::TabOf(const TfmT2Def* form) const
{
    // The window test keeps TabOf(nullptr) from matching a window tab, whose form is empty too.
    for (size_t i = 0; i < m_tabForms.size(); ++i)
        if (!m_tabForms[i].window && m_tabForms[i].form.Get() == form)
            return static_cast<int>(i);
    return -1;
}

int TOrvendaFormsControl::TabOfWindow(int window) const
{
    for (size_t i = 0; i < m_tabForms.size(); ++i)
        if (m_tabForms[i].window == window)
            return static_cast<int>(i);
    return -1;
}

} // namespace orv::core
