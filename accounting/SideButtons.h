#pragma once

// The column of small picture buttons down the right side of the account
// windows (detail, transactions): each below the last, with its hint.

#include "platform/ui/Glyphs.h"

#include <functional>

namespace orv::platform::component {
class TComponent;
}
namespace orv::platform::ui {
class TButton;
class TWinControl;
}

namespace orv::accounting {

class TSideButtons
{
public:
    TSideButtons(platform::component::TComponent* owner, platform::ui::TWinControl* parent)
        : m_owner(owner), m_parent(parent)
    {
    }
    // The caption stays the button's name for scripts; the glyph shows.
    platform::ui::TButton* Add(const char* name, const char* caption, platform::ui::TGlyph glyph, const char* hint,
                               std::function<void()> click);

private:
    platform::component::TComponent* m_owner;
    platform::ui::TWinControl* m_parent;
    int m_top = 4;
};

} // namespace orv::accounting
