#pragma once

#include "platform/ui/Control.h"

#include <vector>

namespace orv::platform::ui {

class TCustomForm;

// The desktop as the program sees it: its forms in activation order (the
// active one first), the active form and the screen cursor.
class TScreen
{
public:
    int FormCount() const { return static_cast<int>(m_forms.size()); }
    TCustomForm* Forms(int index) const { return m_forms.at(static_cast<size_t>(index)); }
    const std::vector<TCustomForm*>& FormList() const { return m_forms; }
    TCustomForm* ActiveForm() const { return m_activeForm; }

    // crHourGlass and crSQLWait show the busy cursor over every window.
    TCursor Cursor() const { return m_cursor; }
    void SetCursor(TCursor cursor);

    int Width() const;
    int Height() const;

    // Platform side.
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);
    // Deactivates the previous form, activates form (nullptr: none).
    void SetActiveForm(TCustomForm* form);

private:
    std::vector<TCustomForm*> m_forms;
    TCustomForm* m_activeForm = nullptr;
    TCursor m_cursor = crDefault;
    bool m_overridden = false;
};

TScreen& Screen();

} // namespace orv::platform::ui
