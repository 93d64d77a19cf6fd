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
class TfrReport;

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
// font dialog, and the editors a double click opens. Each designer window
// installs its own for the report it shows, so that a command reaches the
// designer of the view's own report whatever else is open.
struct TfrDesignerHooks
{
    std::function<void()> BeforeChange;
    std::function<void()> AfterChange;
    std::function<void()> Font;
    // Each answers whether the editor was left with OK (the view changed).
    std::function<bool(TfrView&)> MemoEditor;
    std::function<bool(TfrView&)> PictureEditor;
    // The highlight attributes of the selection, and the data-field text of
    // the last selected view.
    std::function<void()> HighlightEditor;
    std::function<void()> TagEditor;
};
// The hooks of the designer showing the report; empty hooks when none does.
// A designer opened later on the same report answers until it goes.
const TfrDesignerHooks& frDesignerHooks(const TfrReport* report);
void InstallDesignerHooks(const TfrReport* report, const TfrDesignerHooks* hooks);
void RemoveDesignerHooks(const TfrDesignerHooks* hooks);
// Whether a designer has its hooks installed on the report: it shows it.
bool DesignerShowsReport(const TfrReport* report);
// The report a view belongs to (its page's, else its owner).
TfrReport* ReportOfView(const TfrView* view);

// A flag item clicked: its check turns over and every selected view of the
// page takes the bit accordingly, whichever view the menu was opened on.
void ToggleFlagClick(TfrMenuItem& item, TfrPage* page);
// "Clear contents": the source text of every selected view of the page.
void ClearContentsClick(TfrPage* page);
// Runs the item's command.
void MenuItemClick(TfrMenuItem& item, TfrPage* page);

// The editor of a view (memo text, picture); nothing for the other kinds.
// True when it was left with OK.
bool OpenEditor(TfrView& view);

} // namespace orv::reports
