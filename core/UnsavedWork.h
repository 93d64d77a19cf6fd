#pragma once

#include <vector>

namespace orv::platform::ui {
class TCustomForm;
}

namespace orv::core {

// Something that can hold changes not saved yet: a window (an editor, a
// designer) or a part of one (a pane, a frame). Before the program ends,
// the main window asks each in turn, so that closing the program loses no
// work without a word.
//
// To take part, a window (or a pane it owns, at any depth) derives from
// this interface and answers the question; nothing is registered. A window
// that derives from it answers for its panes too: the panes of such a
// window are not asked by themselves. A window whose own close asks
// already (its close query) may answer with that: `return CloseQuery();`.
class IUnsavedWork
{
public:
    virtual ~IUnsavedWork() = default;
    // Writes what is typed and not confirmed yet, then asks about the
    // changes held, when there are any (Yes saves them, No drops them), or
    // saves them as the window's OK would. False when the user cancels or a
    // save is refused and not given up: the changes stay and the program
    // stays open.
    virtual bool SaveOrDropUnsavedWork() = 0;
};

// What answers for the window: the window itself when it takes part, else
// its panes that do, in the order they were made; empty when none.
std::vector<IUnsavedWork*> UnsavedWorkOf(platform::ui::TCustomForm& form);

} // namespace orv::core
