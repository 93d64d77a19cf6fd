/*
 * Checks, through the script evaluator, that an actions container shows its items as read-only
 * members under arrow syntax. It also checks that an ACTION function finds the items by name in
 * any letter case and rejects a non-string argument. The fixture registers the container's script
 * classes after the base bindings setup, so scripts can see the container.
 */
#include "objects/KsContainerScript.h"
#include "objects/KsContainers.h"

#include "script/bindings/tests/BindingsTestSupport.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::objects;

namespace {

class ContainerScriptTest : public script::test::BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        RegisterContainerScriptClasses();
    }
};

TEST_F(ContainerScriptTest, ItemsAreReadOnlyMembersAndActionFindsThem)
{
    TActionsContainer actions(nullptr);
    actions.AddAction("PRICE")->DecimalPlaces = 2;
    actions.AddAction("SUPPLIER");
    eval->DeclareObject("A", &actions);
    // Each case pairs a script with its expected display text or error. Writing a property of an
    // item through ACTION is allowed, but assigning to the member itself is refused.
    const script::test::TextCase cases[] = {
        {"A->Price.DecimalPlaces", "2"},
        {"A.ACTION('price').FieldName", "PRICE"},
        {"A.ACTION('supplier').LookupLoaded := .T., A->SUPPLIER.LookupLoaded", ".T."},
        {"A->PRICE := 1", "Variable \"PRICE\"\n for read only"},
        {"A.ACTION(1)", "Error in object function \"ACTION\"\nExpected \"String\", but is found \"Double\".\nindex \"0\""},
    };
    CheckCases(cases, std::size(cases));
    // The third case's assignment reached the native item, so scripts work on the container's own
    // items and not on copies of their values.
    EXPECT_TRUE(actions.FindAction("SUPPLIER")->LookupLoaded);
}

} // namespace
