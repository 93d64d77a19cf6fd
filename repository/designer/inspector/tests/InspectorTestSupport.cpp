/*
 * Declares the test components' properties, builds the type descriptors they use, registers the
 * classes and editors, and supplies the test designer's helpers. Each DeclareProperties call binds
 * a property name to getter and setter members, optionally with a type and a default; the
 * inspector model builds its rows from these tables. The type accessors build their descriptors
 * once in function-local statics, so repeated registration from each test's setup reuses the same
 * objects. TTestDesigner gives each added component its root form as owner, which lists it among
 * the designer's components.
 */
#include "repository/designer/inspector/tests/InspectorTestSupport.h"

#include "platform/component/ClassRegistry.h"
#include "repository/designer/inspector/PropertyEditors.h"
#include "script/EvalObjVMT.h"

namespace orv::repository::designer::test {

using namespace platform::component;

ORV_IMPLEMENT_CLASS(TTestFont, TPersistent)
void TTestFont::DeclareProperties(TPropertyTable<TTestFont>& p)
{
    p.Integer("Size", &TTestFont::Size, &TTestFont::SetSize);
    p.String("FontName", &TTestFont::FontName, &TTestFont::SetFontName);
}

const TTypeInfo* TestAlignType()
{
    // The names follow the order of TTestAlign, so the int that Align holds is the index of its
    // name; taRight is 4.
    static const TTypeInfo* t = NewEnumType("TTestAlign", {"taNone", "taTop", "taBottom", "taLeft", "taRight"});
    return t;
}

const TTypeInfo* TestSidesType()
{
    // A set over five sides in which bit i stands for the i-th name, so 0b10 is [sdTop].
    static const TTypeInfo* t =
        NewSetType("TTestSides", NewEnumType("TTestSide", {"sdLeft", "sdTop", "sdRight", "sdBottom", "sdCenter"}));
    return t;
}

const TTypeInfo* PercentType()
{
    // Values outside 0..100 are refused; typing 150 into Percent gives "Value must be between 0
    // and 100".
    static const TTypeInfo* t = NewIntegerType("TTestPercent", 0, 100);
    return t;
}

namespace {
// An event type for which no script binder is registered here, unlike TNotifyEvent.
const TTypeInfo* UnboundEventType()
{
    static const TTypeInfo* t = NewEventType<TNotifyEvent>("TTestUnboundEvent");
    return t;
}
} // namespace

// Lines and Font are made together with the thing, so their getters never return null.
TTestThing::TTestThing(TComponent* owner)
    : TComponent(owner), m_lines(std::make_unique<TStrings>()), m_font(std::make_unique<TTestFont>())
{}

ORV_IMPLEMENT_CLASS(TTestThing, TComponent)
void TTestThing::DeclareProperties(TPropertyTable<TTestThing>& p)
{
    // Each Default matches the member's initial value in the header, for example Width 64.
    p.Integer("Width", &TTestThing::Width, &TTestThing::SetWidth).Default(64);
    p.Integer("Percent", &TTestThing::Percent, &TTestThing::SetPercent, PercentType()).Default(50);
    p.Bool("Visible", &TTestThing::Visible, &TTestThing::SetVisible).Default(true);
    p.Enum("Align", TestAlignType(), &TTestThing::Align, &TTestThing::SetAlign).Default(0);
    p.Set("Sides", TestSidesType(), &TTestThing::Sides, &TTestThing::SetSides).Default(0);
    p.String("Caption", &TTestThing::Caption, &TTestThing::SetCaption);
    p.Float("Ratio", &TTestThing::Ratio, &TTestThing::SetRatio);
    p.Integer("Color", &TTestThing::Color, &TTestThing::SetColor, types::TColor()).Default(0);
    p.Char("Letter", &TTestThing::Letter, &TTestThing::SetLetter);
    p.Int64("Big", &TTestThing::Big, &TTestThing::SetBig);
    // With no setter, Count is read-only and always reads 3.
    p.Integer("Count", &TTestThing::Count, nullptr);
    p.Integer("ObjectID", &TTestThing::ObjectID, &TTestThing::SetObjectID, types::KS_OBJECT_ID()).Default(0);
    p.String("TableName", &TTestThing::TableName, &TTestThing::SetTableName, types::KS_TABLE_NAME());
    p.String("NameSpace", &TTestThing::NameSpace, &TTestThing::SetNameSpace, types::KS_OBJECT_NAME_SPACE());
    p.Object("Buddy", &TTestThing::Buddy, &TTestThing::SetBuddy);
    // Lines and Font have only getters: the sub-objects are edited in place, never replaced.
    p.Object("Lines", &TTestThing::Lines);
    p.Object("Font", &TTestThing::Font);
    p.Event("OnClick", types::TNotifyEvent(), &TTestThing::OnClick);
    p.Event("OnUnbound", UnboundEventType(), &TTestThing::OnUnbound);
}

ORV_IMPLEMENT_CLASS(TOtherThing, TComponent)
void TOtherThing::DeclareProperties(TPropertyTable<TOtherThing>& p)
{
    p.Integer("Width", &TOtherThing::Width, &TOtherThing::SetWidth).Default(64);
    p.Bool("Visible", &TOtherThing::Visible, &TOtherThing::SetVisible).Default(true);
    // Caption is an integer here but a string on TTestThing, so the two classes share it by name
    // only.
    p.Integer("Caption", &TOtherThing::Caption, &TOtherThing::SetCaption);
    // No Default is given, and reading the property throws while the stored height is negative.
    p.Integer("Height", &TOtherThing::Height, &TOtherThing::SetHeight);
    p.Event("OnClick", types::TNotifyEvent(), &TOtherThing::OnClick);
}

ORV_IMPLEMENT_CLASS(TTestForm, TComponent)
void TTestForm::DeclareProperties(TPropertyTable<TTestForm>& p)
{
    p.Integer("Width", &TTestForm::Width, &TTestForm::SetWidth).Default(300);
    p.Event("OnClick", types::TNotifyEvent(), &TTestForm::OnClick);
}

void RegisterInspectorTestClasses()
{
    RegisterClass(TTestThing::StaticClass());
    RegisterClass(TOtherThing::StaticClass());
    RegisterClass(TTestForm::StaticClass());
    // The guard stops the binder from being registered a second time when each test setup calls
    // this again; the binder yields an empty handler.
    if (!script::FindEvalMethod(types::TNotifyEvent()))
        script::RegisterEvalMethod(types::TNotifyEvent(), [](auto, auto) { return std::any(TNotifyEvent::Handler()); });
    RegisterStandardPropertyEditors();
}

TTestDesigner::TTestDesigner(TComponent* owner) : TComponentDesigner(owner, new TTestForm(nullptr))
{
    // The root is named TestForm; AddThing and AddOther add its children.
    m_root->SetName("TestForm");
}

TTestThing* TTestDesigner::AddThing(const std::string& name)
{
    // Owned by the root, the new thing is listed among the designer's components.
    auto* t = new TTestThing(m_root);
    t->SetName(name);
    return t;
}

TOtherThing* TTestDesigner::AddOther(const std::string& name)
{
    auto* t = new TOtherThing(m_root);
    t->SetName(name);
    return t;
}

TKestrinSelectionList SelectionOf(std::initializer_list<TPersistent*> objects)
{
    TKestrinSelectionList list;
    // Objects keep the order given, so the first one is Items(0).
    for (TPersistent* o : objects)
        list.Add(o);
    return list;
}

} // namespace orv::repository::designer::test
