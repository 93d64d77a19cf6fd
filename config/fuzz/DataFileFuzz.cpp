// libFuzzer target for XML data files: any bytes open as a data file or end
// in a clean error; what opened saves to a text that opens again and saves
// to the same text, so nothing read is lost on the way back to a file.

#include "config/exchange/TDataFile.h"

#include "platform/base/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using orv::config::TDataFile;
using orv::platform::base::Exception;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TDataFile file;
    try {
        file.OpenDataText(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
        if (file.IsOpen())
            std::abort(); // a failed open leaves no document
        return 0;
    }
    std::string saved;
    try {
        saved = file.SaveToString();
    } catch (const Exception&) {
        return 0; // refused with an error, not written wrong
    }
    TDataFile again;
    try {
        again.OpenDataText(saved);
    } catch (const Exception&) {
        std::abort(); // the program wrote a file it cannot open
    }
    if (again.SaveToString() != saved)
        std::abort();
    return 0;
}
