/*
 * Keeps the process-wide script history and browses it with Prev and Next, tracking which
 * direction is still open. Add skips a text equal to the last entry and resets browsing to the
 * end.
 */
#include "script/debugger/EvalHistory.h"

namespace orv::script {

platform::base::TStringList& EvalHistory()
{
    // The list is a function-local static, built on the first call and shared by every caller.
    static platform::base::TStringList history;
    return history;
}

void TEvalHistoryBrowser::Add(const std::string& text)
{
    m_index = -1;
    if (m_history.Count() == 0 || m_history[m_history.Count() - 1] != text)
        m_history.Add(text);
    m_prevEnabled = true;
    m_nextEnabled = false;
}

void TEvalHistoryBrowser::Activate()
{
    m_index = -1;
    m_prevEnabled = m_history.Count() > 0;
    m_nextEnabled = false;
}

std::string TEvalHistoryBrowser::Prev()
{
    const int count = m_history.Count();
    if (!m_prevEnabled || count == 0)
        return {};
    // From the end (m_index -1) Prev returns the last entry. With three entries it returns index
    // 2, then 1, then 0, and after that Prev is disabled.
    m_index = m_index < 0 || m_index > count ? count - 1 : m_index - 1;
    if (m_index < 0)
        m_index = 0;
    m_nextEnabled = true;
    if (m_index == 0)
        m_prevEnabled = false;
    // Browsing from the end with a single entry leaves nothing further on.
    if (m_index == count - 1)
        m_nextEnabled = false;
    return m_history[m_index];
}

std::string TEvalHistoryBrowser::Next()
{
    const int count = m_history.Count();
    // Next returns an empty string before any Prev or at the last entry.
    if (!m_nextEnabled || m_index < 0 || m_index >= count - 1)
        return {};
    ++m_index;
    m_prevEnabled = true;
    if (m_index == count - 1)
        m_nextEnabled = false;
    return m_history[m_index];
}

} // namespace orv::script
