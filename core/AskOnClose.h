#pragma once

#include "platform/ui/Control.h"

#include <functional>
#include <string>
#include <unordered_map>

namespace orv::platform::ui {
class TButton;
class TControl;
class TCustomForm;
} // namespace orv::platform::ui

namespace orv::core {

// The one rule for a window that edits stored data: the title bar's X and
// Esc ask "Save data changes?" when something was typed (Yes does what OK
// does, and a refused save keeps the window; No drops the typing; Cancel
// keeps the window), while its Cancel button, clicked, is the person's
// explicit choice and drops it without a question.
//
// Made by the window in its constructor; it takes over the form's close
// query, the Cancel button's Esc and the form's key handler (both handlers
// the window set before are kept and run first).
class TAskOnClose
{
public:
    // typed: anything typed since the window showed. save: what OK does;
    // true when the window may close now, false when the save was refused
    // (its error shown or not) or when it closed the window itself.
    TAskOnClose(platform::ui::TCustomForm& form, platform::ui::TButton& cancel, std::function<bool()> typed,
                std::function<bool()> save);
    TAskOnClose(const TAskOnClose&) = delete;
    TAskOnClose& operator=(const TAskOnClose&) = delete;

    // The window's controls as it shows them now, to compare with later
    // (ControlsChanged); the window calls it once its showing filled them.
    void Remember();
    // A control remembered shows something else now. Controls made since
    // (the rows a page loads when it is first opened) are not compared: a
    // page merely opened is no typing, and the window that made them says
    // itself whether they were typed into.
    bool ControlsChanged() const;
    // The close query's answer.
    bool MayClose();
    // The question itself, also for the program's close; true when the
    // window may go (nothing typed, saved, or dropped).
    bool SaveOrDrop();

private:
    platform::ui::TCustomForm& m_form;
    std::function<bool()> m_typed;
    std::function<bool()> m_save;
    std::unordered_map<const platform::ui::TControl*, std::string> m_shown;
    bool m_dropped = false; // the Cancel button was clicked
    bool m_asking = false;  // a save run from the question closes the window
};

} // namespace orv::core
