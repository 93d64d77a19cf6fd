#pragma once

// What the accounting windows give the rest of the program at start-up.

namespace orv::accounting {

// The account tree loader with the object layer.
void RegisterAccounting();
void UnregisterAccounting();

// Creates the one system calendar (after the session has connected) and
// puts it in the main window's calendar slot.
void CreateCalendar();
// Empties the slot and frees the calendar.
void DestroyCalendar();

} // namespace orv::accounting
