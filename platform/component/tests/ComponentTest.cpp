/*
 * Google Test cases for component ownership, naming, free notification and designing state, for
 * the class registry, for collection item IDs, deletion and assignment, and for the hold on events
 * while a dying owner frees what it owns. They rely on the registered test classes; the first test
 * expects each freed TTestComponent to add a line to its log, and the last adds a component that
 * fires an event from its destructor.
 */
#include "platform/component/ClassRegistry.h"
#include "platform/component/Event.h"
#include "platform/component/tests/TestClasses.h"

#include "platform/base/Exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace orv::platform::component;
using namespace orv::platform::component::test;
using orv::platform::base::Exception;

TEST(Component, OwnerKeepsComponentsInOrderAndFreesThemLastFirst)
{
    std::vector<std::string> log;
    {
        auto root = std::make_unique<TTestComponent>(nullptr);
        for (const char* n : {"A", "B", "C"}) {
            auto* c = new TTestComponent(root.get());
            c->SetName(n);
            c->log = &log;
        }
        ASSERT_EQ(root->ComponentCount(), 3);
        EXPECT_EQ(root->Components(1)->Name(), "B");
        // FindComponent matches names ignoring case.
        EXPECT_EQ(root->FindComponent("c"), root->Components(2));
        // Moving C to index 0 leaves the order C, A, B; the owner frees from last to first, hence
        // the log B, A, C.
        root->Components(2)->SetComponentIndex(0);
        EXPECT_EQ(root->Components(0)->Name(), "C");
        EXPECT_EQ(root->Components(0)->ComponentIndex(), 0);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"free B", "free A", "free C"}));
}

TEST(Component, FreedComponentLeavesItsOwner)
{
    auto root = std::make_unique<TTestComponent>(nullptr);
    auto* a = new TTestComponent(root.get());
    auto* b = new TTestComponent(root.get());
    delete a;
    ASSERT_EQ(root->ComponentCount(), 1);
    EXPECT_EQ(root->Components(0), b);
}

TEST(Component, NamesAreIdentifiersUniqueWithinOwnerIgnoringCase)
{
    auto root = std::make_unique<TTestComponent>(nullptr);
    auto* a = new TTestComponent(root.get());
    auto* b = new TTestComponent(root.get());
    a->SetName("Button1");
    // Rejected in turn: a leading digit, a space, a hyphen and a non-ASCII letter; each failure
    // leaves the name unchanged, still empty.
    for (const char* bad : {"1abc", "a b", "a-b", "Ю"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(b->SetName(bad), Exception);
        EXPECT_EQ(b->Name(), "");
    }
    EXPECT_THROW(b->SetName("BUTTON1"), Exception);
    a->SetName("BUTTON1"); // renaming itself in another case is fine
    b->SetName("Button2");
    EXPECT_EQ(b->Name(), "Button2");
    // Moving a component to an owner that has its name fails too.
    auto other = std::make_unique<TTestComponent>(nullptr);
    auto* c = new TTestComponent(other.get());
    c->SetName("Button2");
    // Refused because root already owns a Button2, and c stays with its old owner.
    EXPECT_THROW(root->InsertComponent(c), Exception);
    EXPECT_EQ(c->Owner(), other.get());
}

TEST(Component, FreeNotificationClearsReferencesAcrossOwners)
{
    auto form1 = std::make_unique<TTestComponent>(nullptr);
    auto form2 = std::make_unique<TTestComponent>(nullptr);
    auto* user = new TTestComponent(form1.get());
    auto* target = new TTestComponent(form2.get());
    user->SetBuddy(target);
    delete target;
    EXPECT_EQ(user->Buddy(), nullptr);
    // and the other way round: freeing the user leaves no dangling entry
    auto* target2 = new TTestComponent(form2.get());
    user->SetBuddy(target2);
    delete user;
    delete target2; // would touch freed memory if the pairing were kept
    EXPECT_EQ(form1->ComponentCount(), 0);
}

TEST(Component, OwnedComponentsHearOfSiblingsRemoval)
{
    auto root = std::make_unique<TTestComponent>(nullptr);
    auto* user = new TTestComponent(root.get());
    auto* target = new TTestComponent(root.get());
    user->SetBuddy(target);
    target->RemoveFreeNotification(user); // only the owner's forwarding is left
    delete target;
    EXPECT_EQ(user->Buddy(), nullptr);
}

TEST(Component, DesigningAndDestroyingReachOwnedComponents)
{
    auto root = std::make_unique<TTestComponent>(nullptr);
    auto* child = new TTestComponent(root.get());
    auto* grandChild = new TTestComponent(child);
    root->SetDesigning(true);
    EXPECT_TRUE(grandChild->HasState(csDesigning));
    // The second argument keeps the change at root, so child still has csDesigning.
    root->SetDesigning(false, false);
    EXPECT_FALSE(root->HasState(csDesigning));
    EXPECT_TRUE(child->HasState(csDesigning));
}

TEST(ClassRegistry, FindsByNameCreatesAndKnowsAncestry)
{
    RegisterTestClasses();
    RegisterTestClasses(); // twice is harmless
    // Lookup by name ignores case; GetClass returns null for an unknown name while FindClass
    // throws.
    const TClassInfo* cls = FindClass("ttestcomponent");
    ASSERT_EQ(cls, TTestComponent::StaticClass());
    EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
    EXPECT_THROW(FindClass("TNoSuchClass"), Exception);
    EXPECT_TRUE(cls->InheritsFrom(TComponent::StaticClass()));
    EXPECT_TRUE(cls->InheritsFrom(TPersistent::StaticClass()));
    EXPECT_FALSE(cls->InheritsFrom(TCollection::StaticClass()));
    EXPECT_EQ(cls->Parent(), TComponent::StaticClass());

    auto owner = std::make_unique<TComponent>(nullptr);
    // The owner given to CreateObject receives the new component, so its count becomes 1.
    TObject* obj = CreateObject("TTestComponent", owner.get());
    EXPECT_TRUE(obj->IsExactly(TTestComponent::StaticClass()));
    EXPECT_FALSE(obj->IsExactly(TComponent::StaticClass()));
    EXPECT_EQ(obj->ClassName(), "TTestComponent");
    EXPECT_EQ(owner->ComponentCount(), 1);
    EXPECT_NE(ObjectAs<TTestComponent>(obj), nullptr);
    EXPECT_EQ(ObjectAs<TCollection>(obj), nullptr);

    // TObject itself cannot be instantiated through its class record.
    EXPECT_THROW(TObject::StaticClass()->CreateInstance(), Exception);
}

TEST(ClassRegistry, AnotherClassUnderARegisteredNameIsRefused)
{
    RegisterTestClasses();
    // A distinct class record under the registered name is refused even with the same parent; the
    // name still resolves to the original.
    static const TClassInfo impostor("TTestComponent", TComponent::StaticClass(), {}, {});
    EXPECT_THROW(RegisterClass(&impostor), Exception);
    EXPECT_EQ(GetClass("TTestComponent"), TTestComponent::StaticClass());
}

TEST(Collection, ItemIdsStayWithItemsWhenMovedAndDeleted)
{
    TCollection c(TTestItem::StaticClass());
    for (int i = 0; i < 4; ++i)
        c.Add();
    EXPECT_EQ(c.Items(3)->ID(), 3);
    // IDs start as 0 to 3 matching the indexes; after Move(3, 0) the IDs by index are 3, 0, 1, 2,
    // and Delete(1) removes ID 0, leaving 3, 1, 2.
    c.Move(3, 0);
    EXPECT_EQ(c.Items(0)->ID(), 3);
    EXPECT_EQ(c.Items(0)->Index(), 0);
    c.Delete(1); // the item with ID 0
    EXPECT_EQ(c.FindItemID(0), nullptr);
    // The next ID is 4, past the highest yet given, not the freed 0.
    EXPECT_EQ(c.Add()->ID(), 4);
    EXPECT_EQ(c.FindItemID(2)->Index(), 2);
    // A collection accepts only item classes; a component class is refused.
    EXPECT_THROW(TCollection{TTestComponent::StaticClass()}, Exception);
}

TEST(Collection, AnItemFreedDirectlyLeavesItsCollection)
{
    TCollection c(TTestItem::StaticClass());
    c.Add();
    TCollectionItem* second = c.Add();
    c.Add();
    // Freeing the item with ID 1 directly shifts the item with ID 2 to index 1.
    delete second;
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Items(1)->ID(), 2);
    c.Assign(&c); // assigning itself keeps the items
    EXPECT_EQ(c.Count(), 2);
}

TEST(Collection, AssignCopiesItemsWithNestedCollections)
{
    TCollection a(TTestItem::StaticClass());
    auto* item = static_cast<TTestItem*>(a.Add());
    item->SetCaption("Amount");
    item->SetWidth(120);
    static_cast<TTestSubItem*>(item->SubItems()->Add())->SetValue(1LL << 40);
    item->Font()->SetSize(14);
    TCollection b(TTestItem::StaticClass());
    b.Add();
    b.Add();
    // Assign replaces b's two items with copies of a's one, including the nested collection, the
    // 2^40 value and the font size; the copy's SubItems is a separate collection.
    b.Assign(&a);
    ASSERT_EQ(b.Count(), 1);
    auto* copy = static_cast<TTestItem*>(b.Items(0));
    EXPECT_EQ(copy->Caption(), "Amount");
    EXPECT_EQ(copy->Width(), 120);
    ASSERT_EQ(copy->SubItems()->Count(), 1);
    EXPECT_EQ(static_cast<TTestSubItem*>(copy->SubItems()->Items(0))->Value(), 1LL << 40);
    EXPECT_EQ(copy->Font()->Size(), 14);
    EXPECT_NE(copy->SubItems(), item->SubItems());
}

namespace {

// Fires its event from its destructor, as a data set closing itself does.
class TNoisyComponent : public TComponent
{
public:
    using TComponent::TComponent;
    ~TNoisyComponent() override { OnGone(this); }
    TNotifyEvent OnGone;
};

} // namespace

// The first deletion fires its handler normally; when the owner is reset, freedWithOwner and
// grandChild are destroyed while events are held, so neither handler runs and the log keeps one
// line.
TEST(Component, EventsAreHeldWhileADyingOwnerFreesWhatItOwns)
{
    std::vector<std::string> log;
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* freedAlone = new TNoisyComponent(owner.get());
    auto* freedWithOwner = new TNoisyComponent(owner.get());
    auto* grandChild = new TNoisyComponent(freedWithOwner);
    freedAlone->OnGone = [&log](TObject*) { log.push_back("freed alone"); };
    freedWithOwner->OnGone = [&log](TObject*) { log.push_back("freed with its owner"); };
    grandChild->OnGone = [&log](TObject*) { log.push_back("grandchild"); };

    // Freed while its owner lives, a component's events still reach it.
    delete freedAlone;
    EXPECT_EQ(std::vector<std::string>{"freed alone"}, log);
    // Freeing a single component while its owner lives leaves no hold behind.
    EXPECT_FALSE(EventsHeld());

    owner.reset();
    EXPECT_EQ(std::vector<std::string>{"freed alone"}, log);
    // The hold ends with the owner: events run again afterwards.
    EXPECT_FALSE(EventsHeld());
    TNoisyComponent later(nullptr);
    later.OnGone = [&log](TObject*) { log.push_back("later"); };
    later.OnGone(&later);
    EXPECT_EQ("later", log.back());
}
