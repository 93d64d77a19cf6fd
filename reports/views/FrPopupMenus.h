#pragma once

// What a view offers in the designer's context menu, and the commands behind
// it. The designer window turns the items into its menu and fills the hooks.

#include <functional>
#include <string>
#include <vector>

#include <cstdint>

namespace orv::reports {

class TfrView;
class TfrPage;

struct TfrMenuItem
{
    enum TKind { miSeparator, miFlag, miFont, miClearContents };
    TKind Kind = miFlag;
    std::string Caption;
    uint16_t Bit = 0;
    bool Checked = false;
    bool Enabled = true;
};

// The items in their order: the class's own, then the shared "Stretched",
// then the class's flag items.
std::vector<TfrMenuItem> BuildPopupMenu(TfrView& view);

// The designer's side of the commands: undo records around a change, the
// font dialog, and the editors a double click opens.
struct TfrDesignerHooks
{
    std::function<void()> BeforeChange;
    std::function<void()> AfterChange;
    std::function<void()> Font;
    std::function<void(TfrView&)> MemoEditor;
    std::function<void(TfrView&)> PictureEditor;
};
TfrDesignerHooks& frDesignerHooks();

// A flag item clicked: its check turns over and every selected view of the
// page takes the bit accordingly, whichever view the menu was opened on.
void ToggleFlagClick(TfrMenuItem& item, TfrPage* page);
// "Clear contents": the source text of every selected view of the page.
void ClearContentsClick(TfrPage* page);
// Runs the item's command.
void MenuItemClick(TfrMenuItem& item, TfrPage* page);

// The editor of a view (memo text, picture); nothing for the other kinds.
void OpenEditor(TfrView& view);

} // namespace orv::reports
