#pragma once

#include "platform/ui/Control.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QCursor;

namespace orv::platform::ui {

class TCustomForm;
class TBitmap;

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

    // The program's own cursors by number (1 and up): a picture, its
    // transparent colour left out, with the point that aims. A control set
    // to that number shows it.
    void SetCursorImage(TCursor cursor, const TBitmap& image, int hotX, int hotY);
    // Platform side: nullptr for a number without a picture.
    const QCursor* CursorImage(TCursor cursor) const;

    int Width() const;
    int Height() const;
    // The font families installed, in the order the system lists them.
    std::vector<std::string> Fonts() const;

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
    std::map<TCursor, std::shared_ptr<const QCursor>> m_cursorImages;
};

TScreen& Screen();

} // namespace orv::platform::ui
