// What the property editors (PropertyEditors.cpp) and their registry
// (PropertyEditorRegistry.cpp) share.
#pragma once

#include "platform/base/Text.h"

#include <string>

namespace orv::repository::designer {

inline std::string Upper(std::string s)
{
    return platform::base::UpperCase(s);
}

inline bool SameText(const std::string& a, const std::string& b)
{
    return Upper(a) == Upper(b);
}

} // namespace orv::repository::designer
