/*
 * Probes the nesting-depth limit that the stream readers and writers share, using three shapes of
 * deep text: nested object records, nested parenthesised lists and nested collections. A form may
 * refuse a depth when reading. Once a tree has been read, however, every writer must accept it and
 * every reader must read the result back strictly. A tree too deep to read back must be refused by
 * the writers themselves. The last case checks how strict and tolerant reads treat an unknown root
 * class.
 */
#include "platform/component/ComponentStream.h"
#include "platform/component/tests/TestClasses.h"

#include "platform/base/Exception.h"

#include <gtest/gtest.h>

using namespace orv::platform::component;
using namespace orv::platform::component::test;
using orv::platform::base::Exception;

namespace {

class StreamLimitsTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }
};

// Objects nested levels deep, each with a property, in the text form.
std::string NestedObjects(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "object c" + std::to_string(i) + ": TTestComponent\r\nCount = 1\r\n";
    for (int i = 0; i < levels; ++i)
        text += "end\r\n";
    return text;
}

std::string NestedLists(int levels)
{
    // Builds a Tag value of levels empty lists nested inside one another, such as (()) for 2.
    return "object r: TTestComponent\r\nTag = " + std::string(static_cast<size_t>(levels), '(') +
           std::string(static_cast<size_t>(levels), ')') + "\r\nend\r\n";
}

std::string NestedCollections(int levels)
{
    // Each pass wraps the previous value in a one-item collection whose X holds it, so levels 2
    // gives <item X = <item X = 1 end> end> spread across lines.
    std::string v = "1";
    for (int i = 0; i < levels; ++i)
        v = "<item\r\nX = " + v + "\r\nend>";
    return "object r: TTestComponent\r\nTag = " + v + "\r\nend\r\n";
}

// What one form reads, the other writes and reads back; what it cannot
// read back it refuses to write.
TEST_F(StreamLimitsTest, EveryFormReadsBackWhatAnyFormWrites)
{
    // The range straddles the depth limit, so some shapes fail to decode near the top of it.
    for (int levels = 60; levels <= 70; ++levels) {
        for (const auto& [kind, text] : {std::pair<const char*, std::string>{"objects", NestedObjects(levels)},
                                         {"lists", NestedLists(levels)},
                                         {"collections", NestedCollections(levels)}}) {
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(levels));
            TStreamObject tree;
            try {
                tree = DecodeText(text, true).root;
            } catch (const Exception&) {
                // Input too deep to decode is allowed; only what decodes must round-trip.
                continue;
            }
            std::string binary;
            // Whatever decoded must encode to binary and decode to an equal tree, and the same
            // must hold through text.
            ASSERT_NO_THROW(binary = EncodeBinary(tree));
            EXPECT_EQ(tree, DecodeBinary(binary, true).root);
            EXPECT_EQ(tree, DecodeText(EncodeText(tree), true).root);
        }
    }
}

// Records of class cls nested levels deep (the root included), without
// properties: the components still store some when written.
std::string BareObjects(int levels, const std::string& cls)
{
    std::string text = "object r: TTestComponent\r\n";
    for (int i = 1; i < levels; ++i)
        text += "object c" + std::to_string(i) + ": " + cls + "\r\n";
    for (int i = 0; i < levels; ++i)
        text += "end\r\n";
    return text;
}

// A tree read in any mode, from either form, writes in both forms, and what
// is written reads back strictly: reading and writing share one depth limit.
TEST_F(StreamLimitsTest, ComponentsReadFromDeepStreamsWriteBack)
{
    // 63 to 66 cross the limit; 100 is far past it.
    for (int levels : {63, 64, 65, 66, 100}) {
        const std::pair<const char*, std::string> inputs[] = {
            {"with properties", NestedObjects(levels)},
            {"bare", BareObjects(levels, "TTestComponent")},
            {"parented", BareObjects(levels, "TTestNode")},
        };
        for (const auto& [kind, text] : inputs) {
            for (bool binaryInput : {false, true}) {
                std::string input = text;
                if (binaryInput) {
                    try {
                        // Converting to binary may refuse only beyond 65 levels.
                        input = ObjectTextToBinary(text);
                    } catch (const Exception&) {
                        EXPECT_GT(levels, 65);
                        continue;
                    }
                }
                for (bool strict : {true, false}) {
                    SCOPED_TRACE(std::string(kind) + " " + std::to_string(levels) + (binaryInput ? " binary" : " text") +
                                 (strict ? " strict" : " tolerant"));
                    auto root = std::make_unique<TTestComponent>(nullptr);
                    TReadOptions options;
                    options.strict = strict;
                    try {
                        ReadComponent(input, root.get(), options);
                    } catch (const Exception&) {
                        // Only a strict read may fail, and only beyond 65 levels; a tolerant read
                        // keeps what fits.
                        EXPECT_TRUE(strict);
                        EXPECT_GT(levels, 65);
                        continue;
                    }
                    for (bool binary : {true, false}) {
                        std::string written;
                        // Writing must succeed in both forms, since the writer accepts any tree
                        // the reader built.
                        ASSERT_NO_THROW(written = binary ? WriteComponentBinary(root.get())
                                                         : WriteComponentText(root.get()));
                        auto copy = std::make_unique<TTestComponent>(nullptr);
                        EXPECT_NO_THROW(ReadComponent(written, copy.get(), TReadOptions::Strict()));
                    }
                }
            }
        }
    }
}

TEST_F(StreamLimitsTest, WritersRefuseWhatReadersRefuse)
{
    TStreamObject deep;
    deep.className = "TTestComponent";
    TStreamObject* at = &deep;
    // A root with 65 nested children is 66 levels deep, one past what the readers accept.
    for (int i = 0; i < 65; ++i) {
        at->children.emplace_back();
        at = &at->children.back();
        at->className = "TTestComponent";
    }
    EXPECT_FALSE(StreamDepthFits(deep));
    EXPECT_THROW(EncodeBinary(deep), Exception);
    EXPECT_THROW(EncodeText(deep), Exception);
    // Dropping everything under the first child leaves two levels, which fit and round-trip.
    deep.children.front().children.clear();
    EXPECT_TRUE(StreamDepthFits(deep));
    EXPECT_EQ(deep, DecodeBinary(EncodeBinary(deep), true).root);
}

TEST_F(StreamLimitsTest, UnknownRootClassIsAnErrorWhenStrict)
{
    const std::string text = "object r: TNoSuchClass\r\nCount = 3\r\nend\r\n";
    auto root = std::make_unique<TTestComponent>(nullptr);
    EXPECT_THROW(ReadComponent(text, root.get(), TReadOptions::Strict()), Exception);
    TReadOptions tolerant;
    tolerant.strict = false;
    // Tolerant reading records the unknown class as one error and still applies Count to the
    // supplied root.
    const TReadResult result = ReadComponent(text, root.get(), tolerant);
    ASSERT_EQ(1u, result.errors.size());
    EXPECT_EQ(3, root->Count());
}

} // namespace
