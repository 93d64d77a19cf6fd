#pragma once

#include "platform/ui/Screen.h"

namespace orv::platform::ui {

// Shows a busy cursor over every window while it lives; the cursor shown
// before comes back however the work ends.
class TBusyCursor
{
public:
    explicit TBusyCursor(TCursor cursor = crHourGlass) : m_saved(Screen().Cursor()) { Screen().SetCursor(cursor); }
    ~TBusyCursor() { Screen().SetCursor(m_saved); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    TCursor m_saved;
};

} // namespace orv::platform::ui
