#pragma once

namespace orv::app {

// The report engine in the main window's report slot: its classes and
// script classes, the drawing, preview and printing of its views, and the
// report gates (database report, designer factories).
void RegisterReportServices();

} // namespace orv::app
