#pragma once

#include <functional>
#include <string>

namespace orv::objects {

// The program's close asking a window about what it holds typed: Yes runs
// save (a refusal shows its error, and the program stays open with the
// window as it was), No runs drop; false when the person cancels.
bool AskSaveOrDrop(const std::string& caption, const std::function<void()>& save,
                   const std::function<void()>& drop);

} // namespace orv::objects
