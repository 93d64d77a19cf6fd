#pragma once

#include "platform/base/FormatText.h"

#include <string>

// The decimal separator the windows show, pinned for the life of the object
// whatever the user's locale gives (a blank between thousands with it); the
// user's formats come back afterwards. A test of shown numbers runs under
// each of DisplaySeparators with it.
namespace orv::testing {

class TDisplaySeparator
{
public:
    explicit TDisplaySeparator(char separator) : m_kept(platform::base::FormatSettings())
    {
        platform::base::FormatSettings().DecimalSeparator = separator;
        platform::base::FormatSettings().ThousandSeparator = " ";
    }
    ~TDisplaySeparator() { platform::base::FormatSettings() = m_kept; }
    TDisplaySeparator(const TDisplaySeparator&) = delete;
    TDisplaySeparator& operator=(const TDisplaySeparator&) = delete;

private:
    platform::base::TFormatSettings m_kept;
};

// An English machine's point and a Russian machine's comma.
inline constexpr char DisplaySeparators[] = {'.', ','};

// text with every '.' shown as separator: "1234.5" is "1234,5" on a
// Russian machine.
inline std::string Shown(std::string text, char separator)
{
    for (char& c : text)
        if (c == '.')
            c = separator;
    return text;
}

} // namespace orv::testing
