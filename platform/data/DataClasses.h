#pragma once

namespace orv::platform::data {

// Makes the data source, the database data set and the field classes known
// to the class registry, so designs and streams create them by name.
void RegisterDataClasses();

} // namespace orv::platform::data
