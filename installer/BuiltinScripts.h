#pragma once

#include "platform/base/Stream.h"

#include <memory>

namespace orv::installer {

// The two schema scripts built into the installer: the repository script
// (domains and class repository) and the main schema script.
enum class TBuiltinScript { RPS_SQL_TEXT, KESTRIN_SQL_TEXT };

// A stream that inflates the script as it is read.
std::unique_ptr<platform::base::TStream> OpenBuiltinScript(TBuiltinScript script);

} // namespace orv::installer
