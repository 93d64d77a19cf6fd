#pragma once

namespace orv::platform::base {

// The version of the programs: ovm's splash and About box, the installer's
// caption and the installation record it writes all show this one. The
// database schema has a version of its own.
inline constexpr const char* ProductVersion = "1.0.0.0";

} // namespace orv::platform::base
