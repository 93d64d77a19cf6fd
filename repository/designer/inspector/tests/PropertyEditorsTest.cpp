/*
 * Covers how the inspector turns one or more selected components into editor rows, and how those
 * rows read, validate and write values. A fixture builds a designer that owns a class container,
 * plus two things of one class and one of another, so every write can be checked against the
 * components and against the container's Modified flag. ListProperties is the entry point; the
 * helpers collect its rows by name or as a comma-joined list in listing order. Tests that replace
 * global hooks or services restore them at the end, because those hooks are shared by every test.
 */
#include "repository/designer/inspector/PropertyEditors.h"
#include "repository/designer/inspector/PropertyInspector.h"

#include "platform/base/Exception.h"
#include "platform/component/PropAccess.h"
#include "repository/designer/inspector/tests/InspectorTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace orv::repository::designer {
namespace {

using namespace platform::component;
using test::TTestDesigner;
using test::TTestThing;

// The editors listed for the objects, by row name.
std::map<std::string, TEditorPtr> Editors(const std::vector<TPersistent*>& objects, IKestrinClassInterface* designer,
                                          TPropKindSet kinds = TPropKindSet::Properties)
{
    std::map<std::string, TEditorPtr> out;
    // A later row with the same name replaces the earlier one in the map.
    ListProperties(objects, kinds, designer, [&](TEditorPtr e) { out[e->GetName()] = std::move(e); });
    return out;
}

std::string Names(const std::vector<TPersistent*>& objects, IKestrinClassInterface* designer, TPropKindSet kinds)
{
    std::string s;
    // The comma goes in only between names, so an empty selection yields "".
    ListProperties(objects, kinds, designer, [&](TEditorPtr e) { s += (s.empty() ? "" : ",") + e->GetName(); });
    return s;
}

class PropertyEditorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::RegisterInspectorTestClasses();
        designer = std::make_unique<TTestDesigner>();
        container = NewClassContainer<TClassContainer>();
        container->Name = "TESTFORM";
        // Making the container the owner is what lets editor writes set container->Modified.
        designer->SetOwnerObject(container.get());
        a = designer->AddThing("ThingA");
        b = designer->AddThing("ThingB");
        other = designer->AddOther("Other1");
    }
    // The owner is cleared first because container is declared after designer and is therefore
    // destroyed before it.
    void TearDown() override { designer->SetOwnerObject(nullptr); }

    std::unique_ptr<TTestDesigner> designer;
    std::shared_ptr<TClassContainer> container;
    TTestThing* a = nullptr;
    TTestThing* b = nullptr;
    test::TOtherThing* other = nullptr;
};

TEST_F(PropertyEditorsTest, ListsOnlyPropertiesWithAnEditorThatAllObjectsShare)
{
    struct Case
    {
        const char* name;
        std::vector<TPersistent*> objects;
        TPropKindSet kinds;
        const char* rows;
    };
    const Case cases[] = {
        // Float, Char, Int64 and the read-only integer have no editor or
        // cannot be written; the read-only sub-objects are listed.
        {"one thing", {a}, TPropKindSet::Properties,
         "Align,Buddy,Caption,Color,Font,Lines,Name,NameSpace,ObjectID,Percent,Sides,TableName,Tag,Visible,"
         "Width"},
        // The name cannot be given to two components at once.
        {"two things", {a, b}, TPropKindSet::Properties,
         "Align,Buddy,Caption,Color,Font,Lines,NameSpace,ObjectID,Percent,Sides,TableName,Tag,Visible,Width"},
        // Caption is a string here and an integer there: not shared.
        {"different classes", {a, other}, TPropKindSet::Properties, "Tag,Visible,Width"},
        // An event without a script binder is not listed.
        {"events", {a}, TPropKindSet::Events, "OnClick"},
        {"events of two classes", {a, other}, TPropKindSet::Events, "OnClick"},
        {"nothing selected", {}, TPropKindSet::Properties, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected strings are in name order, so this checks both which rows appear and the
        // order they come in.
        EXPECT_EQ(c.rows, Names(c.objects, designer.get(), c.kinds));
    }
}

TEST_F(PropertyEditorsTest, ComponentsAskingForTheCheckHideValuesTheyCannotGive)
{
    // Without csCheckPropAvail, a negative Height is still listed.
    other->SetHeight(-1);
    EXPECT_EQ("Caption,Height,Name,Tag,Visible,Width", Names({other}, designer.get(), TPropKindSet::Properties));
    other->SetComponentStyle(other->ComponentStyle() | csCheckPropAvail);
    // With the style flag set, the same -1 Height is hidden; once it is set to 3 it comes back.
    EXPECT_EQ("Caption,Name,Tag,Visible,Width", Names({other}, designer.get(), TPropKindSet::Properties));
    other->SetHeight(3);
    EXPECT_EQ("Caption,Height,Name,Tag,Visible,Width", Names({other}, designer.get(), TPropKindSet::Properties));
}

TEST_F(PropertyEditorsTest, ValueIsAgreedOnlyWhenAllObjectsHoldIt)
{
    a->SetWidth(10);
    b->SetWidth(10);
    other->SetWidth(20);
    a->SetCaption("x");
    b->SetCaption("y");
    auto same = Editors({a, b}, designer.get());
    // Width holds 10 on both things, so AllEqual is true and GetValue shows it; the captions "x"
    // and "y" differ.
    EXPECT_TRUE(same["Width"]->AllEqual());
    EXPECT_EQ("10", same["Width"]->GetValue());
    EXPECT_FALSE(same["Caption"]->AllEqual());
    EXPECT_TRUE(same["Visible"]->AllEqual());
    auto mixed = Editors({a, other}, designer.get());
    EXPECT_FALSE(mixed["Width"]->AllEqual());

    // A write goes to every object.
    mixed["Width"]->SetValue("33");
    EXPECT_EQ(33, a->Width());
    EXPECT_EQ(33, other->Width());
    EXPECT_TRUE(mixed["Width"]->AllEqual());
}

TEST_F(PropertyEditorsTest, EditorClassFollowsRegistryThenKind)
{
    struct Case
    {
        const char* prop;
        const TPropertyEditorClass* expected;
    };
    const Case cases[] = {
        {"Width", ORV_EDITOR_CLASS(TKsIntegerProperty)},
        {"Visible", ORV_EDITOR_CLASS(TKsBoolProperty)},
        {"Align", ORV_EDITOR_CLASS(TKsEnumProperty)},
        {"Sides", ORV_EDITOR_CLASS(TKsSetProperty)},
        {"Caption", ORV_EDITOR_CLASS(TKsStringProperty)},
        {"Ratio", nullptr},
        {"Color", ORV_EDITOR_CLASS(TKsColorProperty)},
        {"Name", ORV_EDITOR_CLASS(TKsComponentNameProperty)},
        {"ObjectID", ORV_EDITOR_CLASS(TKsObjectProperty)},
        {"Buddy", ORV_EDITOR_CLASS(TKsComponentProperty)},
        {"Lines", ORV_EDITOR_CLASS(TKsStringsProperty)},
        {"Font", ORV_EDITOR_CLASS(TKsClassProperty)},
        {"OnClick", ORV_EDITOR_CLASS(TKsMethodProperty)},
        {"TableName", ORV_EDITOR_CLASS(TKsTableNameProperty)},
        {"NameSpace", ORV_EDITOR_CLASS(TKsNameSpaceProperty)},
        {"OnUnbound", nullptr},
        {"Letter", nullptr},
        {"Big", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        // A nullptr row is a property that has no editor class, which is why the listing test
        // never shows it.
        EXPECT_EQ(c.expected, GetEditorClass(FindPropInfo(*a, c.prop)));
    }
}

TEST_F(PropertyEditorsTest, ValuesConvertAndBadValuesAreRefusedBeforeWriting)
{
    struct Case
    {
        const char* prop;
        const char* text;
        const char* shown;  // after the write; nullptr: an error
        const char* error;
    };
    const Case cases[] = {
        {"Width", "-12", "-12", nullptr},
        {"Width", " 7 ", "7", nullptr},
        {"Width", "12x", nullptr, "'12x' is not a valid integer value"},
        {"Percent", "100", "100", nullptr},
        {"Percent", "150", nullptr, "Value must be between 0 and 100"},
        {"Percent", "-1", nullptr, "Value must be between 0 and 100"},
        {"Align", "taLeft", "taLeft", nullptr},
        {"Align", "TALEFT", "taLeft", nullptr},
        {"Align", "taMiddle", nullptr, "Invalid property value"},
        {"Visible", "false", "False", nullptr},
        {"Visible", "TRUE", "True", nullptr},
        {"Visible", "0", "False", nullptr},
        {"Caption", "Hello", "Hello", nullptr},
        {"Color", "clRed", "clRed", nullptr},
        {"Color", "255", "clRed", nullptr},
        {"Color", "12345", "12345", nullptr},
        {"Color", "-2147483633", "clBtnFace", nullptr},
        {"Color", "clNoSuchColour", nullptr, "'clNoSuchColour' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prop) + " <- " + c.text);
        auto editors = Editors({a}, designer.get());
        // Editors are rebuilt for each case, so a rejected value from one case cannot affect the
        // next.
        TKsPropertyEditor& e = *editors.at(c.prop);
        const std::string before = e.GetValue();
        // Cleared so that each case sees only its own write.
        container->Modified = false;
        if (c.shown) {
            e.SetValue(c.text);
            EXPECT_EQ(c.shown, e.GetValue());
            EXPECT_TRUE(container->Modified);
        } else {
            try {
                e.SetValue(c.text);
                ADD_FAILURE() << "no error";
            } catch (const platform::base::Exception& ex) {
                EXPECT_EQ(c.error, ex.Message());
            }
            // On error the shown value is unchanged and Modified stays false, which proves the
            // check came before any write.
            EXPECT_EQ(before, e.GetValue());
            EXPECT_FALSE(container->Modified);
        }
    }
}

TEST_F(PropertyEditorsTest, WritesTellTheDesignerAndTheHook)
{
    std::vector<TPersistent*> heard;
    // The hook must get this designer and the full selection in selection order.
    InspectorModified() = [&](IKestrinClassInterface* d, const std::vector<TPersistent*>& objects) {
        EXPECT_EQ(designer.get(), d);
        heard = objects;
    };
    auto editors = Editors({a, b}, designer.get());
    editors["Width"]->SetValue("5");
    // Cleared before the asserts so that later tests never call a lambda that captures this test's
    // locals.
    InspectorModified() = nullptr;
    EXPECT_EQ((std::vector<TPersistent*>{a, b}), designer->Changed);
    EXPECT_EQ((std::vector<TPersistent*>{a, b}), heard);
    EXPECT_TRUE(container->Modified);
}

TEST_F(PropertyEditorsTest, BooleanAndEnumerationCycleOnEdit)
{
    auto editors = Editors({a}, designer.get());
    a->SetVisible(false);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        // Starting from false, each Edit flips the value: True, False, True.
        editors["Visible"]->Edit();
        seen.push_back(editors["Visible"]->GetValue());
    }
    EXPECT_EQ((std::vector<std::string>{"True", "False", "True"}), seen);

    // Sorted: taBottom, taLeft, taNone, taRight, taTop; after the last the first.
    a->SetAlign(test::taTop);
    // taTop is the last name in sorted order, so the next Edit wraps around to taBottom.
    editors["Align"]->Edit();
    EXPECT_EQ("taBottom", editors["Align"]->GetValue());
    editors["Align"]->Edit();
    EXPECT_EQ("taLeft", editors["Align"]->GetValue());
}

TEST_F(PropertyEditorsTest, SetExpandsIntoOneRowPerMember)
{
    a->SetSides(0b00101);  // sdLeft, sdRight
    b->SetSides(0b00001);
    auto editors = Editors({a, b}, designer.get());
    TKsPropertyEditor& set = *editors["Sides"];
    EXPECT_TRUE(set.GetAttributes() & paSubProperties);
    // a is 0b00101 and b is 0b00001, so they differ only in bit 2; that is why only the third
    // member row reports disagreement.
    EXPECT_FALSE(set.AllEqual());
    std::vector<TEditorPtr> members;
    set.GetProperties([&](TEditorPtr e) { members.push_back(std::move(e)); });
    ASSERT_EQ(5u, members.size());
    const char* names[] = {"sdLeft", "sdTop", "sdRight", "sdBottom", "sdCenter"};
    const bool agreed[] = {true, true, false, true, true};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(names[i], members[i]->GetName());
        EXPECT_EQ(agreed[i], members[i]->AllEqual());
    }
    EXPECT_EQ("True", members[0]->GetValue());
    EXPECT_EQ("False", members[1]->GetValue());

    // Adding a member keeps each object's other members.
    members[3]->SetValue("true");
    // Setting bit 3 gives a 0b00101|0b01000 = 0b01101 and b 0b00001|0b01000 = 0b01001.
    EXPECT_EQ(0b01101, a->Sides());
    EXPECT_EQ(0b01001, b->Sides());
    members[0]->SetValue("False");
    // Clearing bit 0 then gives 0b01100 and 0b01000.
    EXPECT_EQ(0b01100, a->Sides());
    EXPECT_EQ(0b01000, b->Sides());
    // The set text lists the members that are set, in member order, inside brackets.
    EXPECT_EQ("[sdRight,sdBottom]", Editors({a}, designer.get())["Sides"]->GetValue());
}

TEST_F(PropertyEditorsTest, ClassPropertyShowsItsTypeAndExpandsIntoTheSubObject)
{
    auto editors = Editors({a, b}, designer.get());
    // The class row shows the type name in parentheses, not a value.
    EXPECT_EQ("(TTestFont)", editors["Font"]->GetValue());
    std::vector<TEditorPtr> rows;
    editors["Font"]->GetProperties([&](TEditorPtr e) { rows.push_back(std::move(e)); });
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("FontName", rows[0]->GetName());
    EXPECT_EQ("Size", rows[1]->GetName());
    // Writing the Size sub-row changes the font of each selected thing.
    rows[1]->SetValue("12");
    EXPECT_EQ(12, a->Font()->Size());
    EXPECT_EQ(12, b->Font()->Size());
}

TEST_F(PropertyEditorsTest, ComponentReferenceByName)
{
    auto editors = Editors({a}, designer.get());
    TKsPropertyEditor& buddy = *editors["Buddy"];
    std::vector<std::string> values;
    buddy.GetValues([&](const std::string& v) { values.push_back(v); });
    // Only components of the property's class.
    EXPECT_EQ((std::vector<std::string>{"ThingA", "ThingB"}), values);
    // The name lookup ignores case, and GetValue shows the component's own spelling.
    buddy.SetValue("thingb");
    EXPECT_EQ(b, a->Buddy());
    EXPECT_EQ("ThingB", buddy.GetValue());
    try {
        // Other1 exists but has the wrong class, so it is refused and Buddy keeps ThingB.
        buddy.SetValue("Other1");
        ADD_FAILURE();
    } catch (const platform::base::Exception& e) {
        EXPECT_EQ("Invalid property value", e.Message());
    }
    EXPECT_EQ(b, a->Buddy());
    // An unknown name does not raise an error; it clears the reference.
    buddy.SetValue("NoSuch");
    EXPECT_EQ(nullptr, a->Buddy());
}

TEST_F(PropertyEditorsTest, ComponentNameIsCutAndInheritedNamesAreRefused)
{
    auto editors = Editors({a}, designer.get());
    // A 40-character name is cut to 31 characters.
    editors["Name"]->SetValue(std::string(40, 'N'));
    EXPECT_EQ(std::string(31, 'N'), a->Name());
    // A name already taken keeps the old one.
    EXPECT_THROW(editors["Name"]->SetValue("ThingB"), platform::base::Exception);
    EXPECT_EQ(std::string(31, 'N'), a->Name());
}

TEST_F(PropertyEditorsTest, EventEditCreatesTheProcedureUnderTheComponentOrTilde)
{
    std::vector<TEventProcedureRequest> requests;
    EventProcedureHandler() = [&](const TEventProcedureRequest& r) { requests.push_back(r); };
    // Three Edits give only two requests: the one on the two-thing selection produces none.
    Editors({a}, designer.get(), TPropKindSet::Events)["OnClick"]->Edit();
    Editors({designer->Form()}, designer.get(), TPropKindSet::Events)["OnClick"]->Edit();
    Editors({a, b}, designer.get(), TPropKindSet::Events)["OnClick"]->Edit();
    // Restores the default handler for later tests.
    EventProcedureHandler() = OpenEventProcedure;
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("OnClick", requests[0].EventName);
    EXPECT_EQ("ThingA", requests[0].VarName);
    EXPECT_EQ(a, requests[0].Object);
    // The form's own event uses "~" as the variable name.
    EXPECT_EQ("~", requests[1].VarName);
    // The recording handler bound nothing, so the row reads "(Unknown)".
    EXPECT_EQ("(Unknown)", Editors({a}, designer.get(), TPropKindSet::Events)["OnClick"]->GetValue());
}

TEST_F(PropertyEditorsTest, ObjectIdRereadsTheTitleOnlyWhenTheIdChanges)
{
    int lookups = 0;
    PropertyEditorServices().ObjectTitle = [&](int id) {
        ++lookups;
        return "Object " + std::to_string(id);
    };
    auto editors = Editors({a}, designer.get());
    a->SetObjectID(7);
    EXPECT_EQ("Object 7", editors["ObjectID"]->GetValue());
    EXPECT_EQ("Object 7", editors["ObjectID"]->GetValue());
    // The second read uses the cached title, with no new lookup, because the id did not change.
    EXPECT_EQ(1, lookups);
    a->SetObjectID(8);
    EXPECT_EQ("Object 8", editors["ObjectID"]->GetValue());
    EXPECT_EQ(2, lookups);
    // The picker gets the current id, 8, and returns 108, which Edit writes back.
    PropertyEditorServices().PickObject = [](int current, std::function<void(int)> picked) { picked(current + 100); };
    editors["ObjectID"]->Edit();
    EXPECT_EQ(108, a->ObjectID());
    // Services are global, so the replaced callbacks are dropped for the tests that follow.
    ResetPropertyEditorServices();
}

TEST_F(PropertyEditorsTest, StringListDialogEditsACopy)
{
    a->Lines()->Add("one");
    bool answer = false;
    PropertyEditorServices().EditStrings = [&](TStrings& copy) {
        // The dialog gets a copy of the list, not the component's own object.
        EXPECT_NE(a->Lines(), &copy);
        copy.Add("two");
        return answer;
    };
    auto editors = Editors({a}, designer.get());
    editors["Lines"]->Edit();
    // Returning false discards the copy, so "two" is not kept.
    EXPECT_EQ(1, a->Lines()->Count());
    answer = true;
    editors["Lines"]->Edit();
    // Returning true writes the copy back and marks the container modified.
    EXPECT_EQ(2, a->Lines()->Count());
    EXPECT_TRUE(container->Modified);
    // Put back the default services so the replaced EditStrings does not leak into other tests.
    ResetPropertyEditorServices();
}

} // namespace
} // namespace orv::repository::designer
