#pragma once

#include "platform/base/StringList.h"

#include <string>

namespace orv::script {

// The texts run from the command windows, shared by all of them for the
// program's run.
platform::base::TStringList& EvalHistory();

// One command window's walk through the shared history.
class TEvalHistoryBrowser
{
public:
    explicit TEvalHistoryBrowser(platform::base::TStringList& history) : m_history(history) {}

    // A text is run: appended unless it repeats the last entry.
    void Add(const std::string& text);
    // The window is activated: browsing starts again from the end.
    void Activate();
    // The entry's text; only when the command is enabled.
    std::string Prev();
    std::string Next();

    bool PrevEnabled() const { return m_prevEnabled; }
    bool NextEnabled() const { return m_nextEnabled; }
    int Index() const { return m_index; }

private:
    platform::base::TStringList& m_history;
    int m_index = -1;
    bool m_prevEnabled = false;
    bool m_nextEnabled = false;
};

} // namespace orv::script
