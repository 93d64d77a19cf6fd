// libFuzzer target for the XML reader: any bytes end in a clean error or a
// document, and a document that saves reads back to the same text.

#include "core/XMLTree.h"

#include "platform/base/Exception.h"

#include <cstdlib>
#include <string>

using orv::core::TXMLTree;
using orv::platform::base::Exception;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string data(reinterpret_cast<const char*>(bytes), size);
    TXMLTree tree;
    try {
        tree.LoadFromString(data);
    } catch (const Exception&) {
        if (tree.GetChildCount() != 0)
            std::abort(); // a failed load leaves the document empty
        return 0;
    }
    std::string saved;
    try {
        saved = tree.SaveToString();
    } catch (const Exception&) {
        return 0; // names the writer cannot give back as read
    }
    TXMLTree again;
    again.LoadFromString(saved);
    if (again.SaveToString() != saved)
        std::abort();
    return 0;
}
