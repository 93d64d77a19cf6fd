#pragma once

namespace orv::repository::designer {
class IKestrinClassInterface;
}
namespace orv::reports::designer {
class TfrDesignerWindow;
}

namespace orv::app {

// The System Designer in the main window's designer slot, the repository's
// data file sections, and the report gates' designer factories handed to
// the designer gateway.
void RegisterDesignerServices();

// The report designer window a report class's designer shows; nullptr for
// other designers and before it was shown.
reports::designer::TfrDesignerWindow* ReportDesignerWindow(repository::designer::IKestrinClassInterface* designer);

} // namespace orv::app
