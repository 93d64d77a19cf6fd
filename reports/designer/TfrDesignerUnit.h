#pragma once

// What the designer sets up once for the whole program: the designer
// window's slot and the options' root key.

#include "platform/component/Component.h"

#include <string>

namespace orv::reports {
class TfrReport;
}

namespace orv::reports::designer {

class TfrDesignerWindow;

// Unit start-up, once when the program starts: the root key of the options
// from the program's file name. (The designer the report engine opens on a
// prepared page, the property editors of the report's types and the
// inspector's hooks are registered over the designer hub.)
void InitDesignerUnit(const std::string& programFile);
// Called by the main window when it is first shown; nothing to do.
void InitReportDesigner();
// Called by the main window when it closes: the designer window, when one
// exists, is freed and forgotten.
void DoneReportDesigner();
// The designer window open now (at most one): each window names itself
// here when it is made and goes from here when it is freed.
TfrDesignerWindow*& ReportDesignerWindow();
// Before a designer window is made for report: the program has one. When
// the open window designs another report it comes forward and asks about
// its unsaved design (Yes saves, No drops, Cancel keeps); unless kept it is
// freed. False when it stays open: then no window is made.
bool ReleaseDesignerWindowFor(TfrReport* report);

} // namespace orv::reports::designer
