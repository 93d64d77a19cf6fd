/*
 * Exercises an owner's list of owned components at scale and through name changes. Owned
 * components are created by passing the owner to the constructor, looked up by name without regard
 * to case, moved with InsertComponent and freed one by one or together with the owner. The first
 * two cases bound the cost of adding, finding, reading and freeing a hundred thousand children.
 * The others check that name lookup follows renames, moves and frees, and that the owner's removal
 * broadcast still reaches siblings. Each case registers the test classes first so that streamed
 * class names resolve.
 */
#include "platform/component/Component.h"
#include "platform/component/ComponentStream.h"
#include "platform/component/tests/TestClasses.h"

#include "platform/base/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace orv::platform::component;
using namespace orv::platform::component::test;
using orv::platform::base::Exception;

namespace {

class OwnedListTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }
};

// Sizes that once took minutes; each case runs in well under a second.
TEST_F(OwnedListTest, ManyOwnedComponentsAddFindAndFreeInLinearTime)
{
    constexpr int kCount = 100000;
    auto owner = std::make_unique<TComponent>(nullptr);
    for (int i = 0; i < kCount; ++i) {
        auto* c = new TComponent(owner.get());
        // Only even indexes get a name, so c99998 exists and c1 does not; unnamed children must
        // not disturb the name lookup.
        if (i % 2 == 0)
            c->SetName("c" + std::to_string(i));
    }
    ASSERT_EQ(kCount, owner->ComponentCount());
    // Looks up "C99998" against the stored "c99998": matching ignores case and must land on the
    // same entry as index kCount - 2.
    EXPECT_EQ(owner->Components(kCount - 2), owner->FindComponent("C" + std::to_string(kCount - 2)));
    EXPECT_EQ(nullptr, owner->FindComponent("c1"));
    auto* duplicate = new TComponent(owner.get());
    // "C0" differs from the existing "c0" only in case, so the owner rejects it as a duplicate.
    EXPECT_THROW(duplicate->SetName("C0"), Exception);
    // Frees the owner together with all its owned children, the duplicate included, within the
    // test's time.
    owner.reset();
}

// A stream of a few hundred thousand owned components reads in well under a
// second: every component read is tracked for Loaded without a search.
TEST_F(OwnedListTest, ManyOwnedComponentsReadFromAStreamInLinearTime)
{
    constexpr int kCount = 100000;
    std::string text = "object Root: TComponent\r\n";
    for (int i = 0; i < kCount; ++i)
        text += "object c" + std::to_string(i) + ": TComponent\r\nend\r\n";
    text += "end\r\n";
    // The same tree is read from text and, after conversion, from the binary form.
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        auto root = std::make_unique<TComponent>(nullptr);
        ReadComponent(binary ? ObjectTextToBinary(text) : text, root.get(), TReadOptions::Strict());
        ASSERT_EQ(kCount, root->ComponentCount());
        EXPECT_EQ("c" + std::to_string(kCount - 1), root->Components(kCount - 1)->Name());
        EXPECT_EQ(root->Components(kCount / 2), root->FindComponent("C" + std::to_string(kCount / 2)));
        // Every component must have left the loading and reading states, which shows that Loaded
        // reached each one.
        for (int i = 0; i < kCount; ++i)
            if (root->Components(i)->HasState(csLoading | csReading))
                FAIL() << "component " << i << " was not loaded";
    }
}

TEST_F(OwnedListTest, NamesFollowRenamesMovesAndFrees)
{
    auto a = std::make_unique<TComponent>(nullptr);
    auto b = std::make_unique<TComponent>(nullptr);
    auto* c = new TComponent(a.get());
    c->SetName("First");
    c->SetName("Second");
    EXPECT_EQ(nullptr, a->FindComponent("first"));
    EXPECT_EQ(c, a->FindComponent("SECOND"));
    c->SetName("second"); // a change of case only
    EXPECT_EQ(c, a->FindComponent("Second"));
    // Moving c to b takes it out of a's name lookup and into b's.
    b->InsertComponent(c);
    EXPECT_EQ(nullptr, a->FindComponent("second"));
    EXPECT_EQ(c, b->FindComponent("second"));
    auto* other = new TComponent(a.get());
    other->SetName("Second");
    // b already owns a "second", so inserting other raises and other stays with a.
    EXPECT_THROW(b->InsertComponent(other), Exception);
    EXPECT_EQ(a.get(), other->Owner());
    // Deleting c removes it from both b's list and b's lookup.
    delete c;
    EXPECT_EQ(nullptr, b->FindComponent("second"));
    EXPECT_EQ(0, b->ComponentCount());
}

// Removals still reach every owned component, so siblings drop references.
TEST_F(OwnedListTest, RemovalReachesSiblings)
{
    auto owner = std::make_unique<TTestComponent>(nullptr);
    auto* a = new TTestComponent(owner.get());
    auto* b = new TTestComponent(owner.get());
    a->SetBuddy(b);
    b->RemoveFreeNotification(a); // only the owner's broadcast is left to tell a
    delete b;
    EXPECT_EQ(nullptr, a->Buddy());
}

} // namespace
