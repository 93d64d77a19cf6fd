/*
 * Creates each button of the column with its name, caption, hint and glyph, and wires its click to
 * the given callback, dropping the sender.
 */
#include "accounting/SideButtons.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/WinControl.h"

namespace orv::accounting {

platform::ui::TButton* TSideButtons::Add(const char* name, const char* caption, platform::ui::TGlyph glyph,
                                         const char* hint, std::function<void()> click)
{
    auto* b = new platform::ui::TButton(m_owner);
    b->SetName(name);
    b->SetParent(m_parent);
    b->SetCaption(caption);
    b->SetHint(hint);
    b->SetShowHint(true);
    b->SetBounds(4, m_top, 26, 26);
    platform::ui::SetGlyph(b, glyph);
    // Buttons are 26 high, so the step of 28 leaves 2 pixels between them.
    m_top += 28;
    b->OnClick.Set([click = std::move(click)](platform::component::TObject*) { click(); });
    return b;
}

} // namespace orv::accounting
