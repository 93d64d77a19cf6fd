// libFuzzer target for component streams: any bytes read in strict and
// tolerant mode must end in a clean error or a root, never a crash; what was
// read must convert between the forms without change and load back.

#include "platform/component/ComponentStream.h"
#include "platform/component/tests/TestClasses.h"

#include "platform/base/Exception.h"

#include <cstdlib>
#include <memory>

using namespace orv::platform::component;
using orv::platform::base::Exception;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void RoundTrip(const TStreamObject& tree)
{
    std::string binary;
    try {
        binary = EncodeBinary(tree);
    } catch (const Exception&) {
        return;
    }
    Check(DecodeBinary(binary, true).root == tree);
    std::string text;
    try {
        text = EncodeText(tree);
    } catch (const Exception&) {
        return; // NaN has no text form
    }
    Check(EncodeBinary(DecodeText(text, true).root) == binary);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static bool registered = [] {
        test::RegisterTestClasses();
        return true;
    }();
    (void)registered;
    std::string_view data(reinterpret_cast<const char*>(bytes), size);

    for (bool strict : {true, false}) {
        try {
            TParseResult parsed = IsResourceForm(data) ? TParseResult{}
                                  : IsBinaryForm(data) ? DecodeBinary(data, strict)
                                                       : DecodeText(data, strict);
            if (parsed.errors.empty() && !parsed.root.className.empty())
                RoundTrip(parsed.root);
        } catch (const Exception&) {
        }
        auto root = std::make_unique<test::TTestComponent>(nullptr);
        TReadOptions options;
        options.strict = strict;
        try {
            ReadComponent(data, root.get(), options);
        } catch (const Exception&) {
            continue;
        }
        // Whatever was read writes and reads back strictly, unless the
        // writer refuses it (nested deeper than a reader takes).
        std::string again;
        try {
            again = WriteComponentBinary(root.get());
        } catch (const Exception&) {
            continue;
        }
        auto copy = std::make_unique<test::TTestComponent>(nullptr);
        ReadComponent(again, copy.get(), TReadOptions::Strict());
        Check(WriteComponentBinary(copy.get()) == again);
    }
    return 0;
}
