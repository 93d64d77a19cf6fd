#pragma once

// The largest single allocation while a test watches: what a picture's
// header claims must cost nothing until the bytes behind it are checked.
// The test executable replaces the global operator new to see it.

#include <cstddef>

namespace orv::platform::graphics::test {

class TLargestAllocation
{
public:
    TLargestAllocation();
    ~TLargestAllocation();
    TLargestAllocation(const TLargestAllocation&) = delete;
    TLargestAllocation& operator=(const TLargestAllocation&) = delete;
    size_t Bytes() const;
};

} // namespace orv::platform::graphics::test
