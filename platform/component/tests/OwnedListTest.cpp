#include "platform/component/Component.h"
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
        if (i % 2 == 0)
            c->SetName("c" + std::to_string(i));
    }
    ASSERT_EQ(kCount, owner->ComponentCount());
    EXPECT_EQ(owner->Components(kCount - 2), owner->FindComponent("C" + std::to_string(kCount - 2)));
    EXPECT_EQ(nullptr, owner->FindComponent("c1"));
    auto* duplicate = new TComponent(owner.get());
    EXPECT_THROW(duplicate->SetName("C0"), Exception);
    owner.reset();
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
    b->InsertComponent(c);
    EXPECT_EQ(nullptr, a->FindComponent("second"));
    EXPECT_EQ(c, b->FindComponent("second"));
    auto* other = new TComponent(a.get());
    other->SetName("Second");
    EXPECT_THROW(b->InsertComponent(other), Exception);
    EXPECT_EQ(a.get(), other->Owner());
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
