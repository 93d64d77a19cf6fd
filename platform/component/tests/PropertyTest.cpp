/*
 * Checks the run-time property tables: the order and filtering of a class's published properties,
 * typed aliases that keep their base kind, reading and writing each kind by name with conversion
 * and range checks, binding event handlers, and the defaults that decide whether a value is
 * stored. Properties are reached through TClassInfo lookups and the free Get/Set functions, which
 * take a property name and convert between TPropValue and the component's own accessors. The last
 * part declares two small classes to show a descendant redeclaring an inherited property in place
 * and publishing one its ancestor left unpublished.
 */
#include "platform/component/PropAccess.h"
#include "platform/component/tests/TestClasses.h"

#include "platform/base/Exception.h"

#include <gtest/gtest.h>

using namespace orv::platform::component;
using namespace orv::platform::component::test;
using orv::platform::base::Exception;

namespace {

// Collects the names in the order the list gives them, so tests can compare order as well as
// content.
std::vector<std::string> Names(const std::vector<const TPropInfo*>& props)
{
    std::vector<std::string> r;
    for (auto* p : props)
        r.push_back(p->Name());
    return r;
}

} // namespace

TEST(PropertyInfo, ListsInheritedFirstInDeclarationOrder)
{
    // Ancestor properties come first, Name then Tag, followed by the class's own in declaration
    // order, with the event last.
    auto names = Names(TTestComponent::StaticClass()->Properties());
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "Name");
    EXPECT_EQ(names[1], "Tag");
    EXPECT_EQ(names[2], "Count");
    EXPECT_EQ(names.back(), "OnClick");
    // Passing true as the sort flag orders the same names alphabetically.
    auto sorted = Names(GetPropList(TTestComponent::StaticClass(), {}, true));
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    // A kind filter of Method leaves only the event.
    auto events = Names(GetPropList(TTestComponent::StaticClass(), {TTypeKind::Method}));
    EXPECT_EQ(events, std::vector<std::string>{"OnClick"});
}

TEST(PropertyInfo, TypedAliasesAreDistinctTypesOfTheirBaseKind)
{
    const TClassInfo* cls = TTestComponent::StaticClass();
    // Each alias is its own TTypeInfo object, so pointer comparison tells it apart from its base,
    // while Kind still reports the base kind used for conversion.
    struct Case { const char* prop; const TTypeInfo* type; TTypeKind kind; } cases[] = {
        {"ObjectId", types::KS_OBJECT_ID(), TTypeKind::Integer},
        {"TableName", types::KS_TABLE_NAME(), TTypeKind::String},
        {"Caption", types::TCaption(), TTypeKind::String},
        {"PaperSize", types::KS_READONLY_INTEGER(), TTypeKind::Integer},
        {"Color", types::TColor(), TTypeKind::Integer},
        {"Cursor", types::TCursor(), TTypeKind::Integer},
        {"Name", types::TComponentName(), TTypeKind::String},
        {"When", types::TDateTime(), TTypeKind::Float},
        {"Enabled", types::Boolean(), TTypeKind::Enumeration},
        {"OnClick", types::TNotifyEvent(), TTypeKind::Method},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prop);
        const TPropInfo* p = cls->FindProperty(c.prop);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->PropType(), c.type);
        EXPECT_EQ(p->Kind(), c.kind);
    }
    EXPECT_NE(types::KS_OBJECT_ID(), types::Integer());
    // Is walks to the base type, so an alias still counts as an Integer.
    EXPECT_TRUE(types::KS_OBJECT_ID()->Is(types::Integer()));
    EXPECT_NE(types::KS_OBJECT_NAME_SPACE(), types::KS_TABLE_NAME());
    EXPECT_EQ(types::KS_CAPTION_TRANSLATE()->BaseType(), types::String());
    // Type lookup by name ignores case.
    EXPECT_EQ(FindTypeInfo("ks_object_id"), types::KS_OBJECT_ID());
    EXPECT_EQ(cls->FindProperty("Font")->PropType()->ClassRef(), TTestFont::StaticClass());
    // The read-only alias gives a property without a setter.
    EXPECT_FALSE(cls->FindProperty("PaperSize")->CanWrite());
}

TEST(PropertyAccess, ReadsAndWritesEveryKindByName)
{
    TTestComponent c(nullptr);
    SetPropValue(c, "Count", 42);
    // The lower-case "big" finds Big because property names match without regard to case; 1 << 50
    // needs the 64-bit value.
    SetPropValue(c, "big", TPropValue(int64_t(1) << 50));
    SetPropValue(c, "Ratio", 2.5);
    SetPropValue(c, "When", 45000.25);
    SetPropValue(c, "Letter", "z");
    SetPropValue(c, "Caption", "Сумма");
    SetPropValue(c, "Enabled", false);
    SetEnumProp(c, "Align", "alClient");
    // Set text may have spaces after commas; the two names map to bits 0 and 2, which gives 0b101.
    SetSetProp(c, "Options", "[toFirst, toThird]");
    // Color and Cursor accept identifiers and store the integers those identifiers map to.
    SetPropValue(c, "Color", "clRed");
    SetPropValue(c, "Cursor", "crHandPoint");
    TTestComponent other(nullptr);
    SetObjectProp(c, "Buddy", &other);

    EXPECT_EQ(c.Count(), 42);
    EXPECT_EQ(c.Big(), int64_t(1) << 50);
    EXPECT_EQ(c.Ratio(), 2.5);
    EXPECT_EQ(c.When(), 45000.25);
    EXPECT_EQ(c.Letter(), 'z');
    EXPECT_EQ(GetStrProp(c, "Caption"), "Сумма");
    EXPECT_EQ(GetPropValue(c, "Enabled"), TPropValue(false));
    EXPECT_EQ(c.Align(), alClient);
    EXPECT_EQ(GetEnumProp(c, "Align"), "alClient");
    // With brackets requested, the set is written back without spaces.
    EXPECT_EQ(GetSetProp(c, "Options", true), "[toFirst,toThird]");
    EXPECT_EQ(c.Options(), 0b101u);
    EXPECT_EQ(c.Color(), 0x0000FF);
    EXPECT_EQ(c.Cursor(), -21);
    EXPECT_EQ(GetObjectProp(c, "Buddy"), &other);
    EXPECT_EQ(GetObjectProp(c, "Font"), c.Font());
    // Ordinal writes take the raw value: 1 is alTop, as EnumValue("ALTOP") also shows.
    SetOrdProp(c, "Align", 1);
    EXPECT_EQ(c.Align(), alTop);
    // A code-page letter above 127 reads back as its code and writes again.
    c.SetLetter('\xE9');
    // The letter is read as unsigned, so 0xE9 comes back as 233 rather than as a negative char.
    EXPECT_EQ(GetOrdProp(c, "Letter"), 0xE9);
    SetPropValue(c, "Letter", GetPropValue(c, "Letter"));
    EXPECT_EQ(c.Letter(), '\xE9');
}

TEST(PropertyAccess, NumbersConvertToIntegersRoundingHalvesToEven)
{
    TTestComponent c(nullptr);
    // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, -2.5 to -2; anything below a half, such
    // as 2.4999, rounds down.
    struct Case { double in; int out; } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {7.0, 7}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.in);
        SetPropValue(c, "Count", k.in);
        EXPECT_EQ(c.Count(), k.out);
    }
    SetPropValue(c, "Ratio", 3); // and integers into floats
    EXPECT_EQ(c.Ratio(), 3.0);
}

TEST(PropertyAccess, BadValuesRaiseAndWriteNothing)
{
    TTestComponent c(nullptr);
    c.SetCount(7);
    TCollection notAComponent(TTestItem::StaticClass());
    // Each value is wrong for its property: an unknown enum name or ordinal 4, an unknown set
    // member or the value 8, an integer too large for Count, text that is not a number, two
    // letters for a char, an unknown colour name, an object that is not a component, a read-only
    // property and an unknown name.
    struct Case { const char* prop; TPropValue value; } cases[] = {
        {"Align", "alNowhere"},
        {"Align", 4},
        {"Options", "[toFirst,toFourth]"},
        {"Options", 8},
        {"Count", int64_t(1) << 40},
        {"Count", "twelve"},
        {"Letter", "ab"},
        {"Color", "clNoSuchColour"},
        {"Buddy", static_cast<TObject*>(&notAComponent)},
        {"PaperSize", 5},
        {"NoSuchProperty", 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.prop);
        EXPECT_THROW(SetPropValue(c, k.prop, k.value), Exception);
    }
    // None of the refused writes changed the component.
    EXPECT_EQ(c.Count(), 7);
    EXPECT_EQ(c.Align(), alNone);
    EXPECT_EQ(c.Options(), 0u);
    EXPECT_EQ(c.Buddy(), nullptr);
}

TEST(PropertyAccess, EventsBindHandlersOfTheirOwnTypeOnly)
{
    TTestComponent c(nullptr);
    int clicks = 0;
    TMethod m;
    m.Name = "Button1Click";
    // A call with the wrong sender would add 100, so clicks == 1 proves that the sender is passed
    // through.
    m.Handler = TNotifyEvent::Handler([&](TObject* sender) { clicks += sender == &c ? 1 : 100; });
    SetMethodProp(c, "OnClick", m);
    c.OnClick(&c);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(GetMethodProp(c, "OnClick").Name, "Button1Click");

    TMethod wrong;
    // A handler of another event type is refused, and the earlier binding, name included,
    // survives.
    wrong.Handler = TProcedureEvent::Handler([] {});
    EXPECT_THROW(SetMethodProp(c, "OnClick", wrong), Exception);
    EXPECT_EQ(GetMethodProp(c, "OnClick").Name, "Button1Click");

    // An empty TMethod unbinds the event.
    SetMethodProp(c, "OnClick", TMethod{});
    EXPECT_FALSE(c.OnClick.Assigned());
}

TEST(PropertyAccess, DefaultsDecideWhatIsStored)
{
    TTestComponent c(nullptr);
    // Asks whether the writer would store the named property, given its current value and declared
    // default.
    auto stored = [&](const char* name) { return IsStoredProp(c, *c.ClassType()->FindProperty(name)); };
    EXPECT_TRUE(stored("Count")); // no default: always written
    // These sit at their defaults, so they are left out; an unassigned reference or event counts
    // as default too.
    EXPECT_FALSE(stored("Tag"));
    EXPECT_FALSE(stored("Caption"));
    EXPECT_FALSE(stored("Enabled"));
    EXPECT_FALSE(stored("Color"));
    EXPECT_FALSE(stored("Name"));
    EXPECT_FALSE(stored("Buddy"));
    EXPECT_FALSE(stored("OnClick"));
    c.SetEnabled(false);
    c.SetCaption("x");
    // 0 is not Color's default, so setting it makes Color stored.
    c.SetColor(0);
    EXPECT_TRUE(stored("Enabled"));
    EXPECT_TRUE(stored("Caption"));
    EXPECT_TRUE(stored("Color"));
}

TEST(PropertyAccess, EnumerationNamesOutOfRangeShowTheLast)
{
    // Names past the end fall back to the last one, while lookups from name to value ignore case.
    EXPECT_EQ(TestAlignType()->EnumName(99), "alClient");
    EXPECT_EQ(TestAlignType()->EnumValue("ALTOP"), 1);
    // 0b1010 has bits 1 and 3 set, giving the second and fourth style names.
    EXPECT_EQ(SetToString(FontStylesType(), 0b1010), "fsItalic,fsStrikeOut");
    EXPECT_EQ(StringToSet(FontStylesType(), "[]"), 0);
    // An empty element between commas is an error, while "[]" is simply the empty set.
    EXPECT_THROW(StringToSet(FontStylesType(), "[fsBold,,fsItalic]"), Exception);
    EXPECT_EQ(types::TColor()->IntToIdent(0xFFFFFF), "clWhite");
}

namespace {

// Plain persistent class with three properties: Left without a default, Hint declared but
// unpublished, and Width with default 0.
class TShapeBase : public TPersistent
{
    ORV_CLASS(TShapeBase, TPersistent)

public:
    TShapeBase() = default;
    int Left() const { return m_left; }
    void SetLeft(int v) { m_left = v; }
    const std::string& Hint() const { return m_hint; }
    void SetHint(const std::string& v) { m_hint = v; }
    int Width() const { return m_width; }
    void SetWidth(int v) { m_width = v; }

private:
    int m_left = 0;
    std::string m_hint;
    int m_width = 0;
};

// Inherits TShapeBase's storage and changes only the property table.
class TShape : public TShapeBase
{
    ORV_CLASS(TShape, TShapeBase)

public:
    TShape() = default;
};

ORV_IMPLEMENT_CLASS(TShapeBase, TPersistent)
ORV_IMPLEMENT_CLASS(TShape, TShapeBase)

void TShapeBase::DeclareProperties(TPropertyTable<TShapeBase>& p)
{
    p.Integer("Left", &TShapeBase::Left, &TShapeBase::SetLeft);
    // Unpublished keeps Hint out of this class's property list and out of its lookup.
    p.String("Hint", &TShapeBase::Hint, &TShapeBase::SetHint).Unpublished();
    p.Integer("Width", &TShapeBase::Width, &TShapeBase::SetWidth).Default(0);
}

void TShape::DeclareProperties(TPropertyTable<TShape>& p)
{
    // A new default for Left keeps its place; Hint becomes published here.
    p.Integer("Left", &TShape::Left, &TShape::SetLeft).Default(10);
    // Publish appends Hint after the inherited properties, which is why it comes last in TShape's
    // list.
    p.Publish("Hint");
}

} // namespace

TEST(PropertyInfo, DescendantsRedeclareInPlaceAndPublishWhatAncestorsHid)
{
    // The base lists only its two published properties; Hint stays hidden.
    EXPECT_EQ(Names(TShapeBase::StaticClass()->Properties()), (std::vector<std::string>{"Left", "Width"}));
    EXPECT_EQ(Names(TShape::StaticClass()->Properties()), (std::vector<std::string>{"Left", "Width", "Hint"}));
    // The redeclared Left carries default 10 in TShape but has no default in the base.
    EXPECT_EQ(TShape::StaticClass()->FindProperty("Left")->DefaultValue(), std::optional<TPropValue>(10));
    EXPECT_FALSE(TShapeBase::StaticClass()->FindProperty("Left")->DefaultValue().has_value());
    EXPECT_EQ(TShapeBase::StaticClass()->FindProperty("Hint"), nullptr);
    TShape s;
    // Hint is writable by name here because TShape publishes it.
    SetStrProp(s, "Hint", "tip");
    EXPECT_EQ(s.Hint(), "tip");
}
