#pragma once

// The designer window on one prepared page, as the report engine opens it
// from the preview.

namespace orv::reports::designer {

// The engine's prepared-page designer becomes a modal designer window in
// prepared-page mode, its views shown in the property inspector (program
// start-up; tests register it themselves).
void RegisterPreparedPageDesigner();

} // namespace orv::reports::designer
