#pragma once

#include "platform/base/DateTime.h"

#include <memory>
#include <string>
#include <string_view>

// Small helpers shared by the session, the windows and the reports.

namespace orv::core {

// A / B, and 0 when B is 0.
double SafeDiv(double a, double b);

// The integer in item index (from 0) of s, items separated by '\'; def when
// that item is empty or missing. A non-numeric item raises the conversion
// error "'<item>' is not a valid integer value". Reads window placements.
int GetPathInt(std::string_view s, int index, int def);

// A zero-terminated copy of s, none for an empty s.
std::unique_ptr<char[]> StrToNewPChar(std::string_view s);
void FreePChar(std::unique_ptr<char[]>& p);

platform::base::TDateTime FirstDayOfMonth(platform::base::TDateTime date);
platform::base::TDateTime LastDayOfMonth(platform::base::TDateTime date);

// Binary search over a list sorted by compare (compare(item, key) < 0 when
// the item comes before the key). Index receives the first matching
// position when found, else the position where key would be inserted.
template <class List, class Key, class Compare>
bool FindInSortedList(const List& list, Compare compare, const Key& key, int& index)
{
    int lo = 0, hi = static_cast<int>(list.size()) - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = compare(list[mid], key);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0)
                found = true;
        }
    }
    index = lo;
    return found;
}

// The program's product version ("1.0.0.0"), as the About box and the
// splash show it.
std::string ProductVersion();

// The standard string-to-integer conversion: optional blanks and sign,
// decimal or hexadecimal ("$1F", "0x1F"); raises the conversion error.
int StrToInt(std::string_view s);

} // namespace orv::core

