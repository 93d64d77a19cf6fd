#pragma once

#include "core/TfmLogin.h"

#include <memory>

namespace orv::app {

// The login password kept in the desktop keyring (the Secret Service).
// None when the program was built without it or no keyring answers.
std::unique_ptr<core::IPasswordStore> NewKeyringStore();

} // namespace orv::app
