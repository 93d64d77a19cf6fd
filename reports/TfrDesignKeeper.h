#pragma once

// A report's design kept in memory while its designed pages are put to
// another use (preparation lets scripts change them; a prepared page is
// edited in their place) and read back afterwards.

#include "platform/base/Stream.h"
#include "platform/component/PropValue.h"

#include <map>
#include <string>

namespace orv::reports {

class TfrReport;

class TfrDesignKeeper
{
public:
    explicit TfrDesignKeeper(TfrReport& report);
    TfrDesignKeeper(const TfrDesignKeeper&) = delete;
    TfrDesignKeeper& operator=(const TfrDesignKeeper&) = delete;

    // Frees the designed pages there are now and reads the kept design back.
    // Reading can fail (a class no longer registered, a script that broke
    // what it reads): the error comes back as text, for the caller to show.
    bool Restore(std::string& errorText);
    // The same where nothing may be thrown (a destructor, perhaps while
    // another error unwinds): a failure is shown in an error box.
    void RestoreShowingError() noexcept;

private:
    TfrReport& m_report;
    platform::base::TMemoryStream m_design;
    // Handlers bound to events (script procedures), found again by name.
    std::map<std::string, platform::component::TMethod> m_handlers;
    // Object numbers of the views by name: a view read back keeps its
    // number, so a designer's undo history still finds it.
    std::map<std::string, int> m_ids;
};

} // namespace orv::reports
