// Native components seen from scripts: published properties, descriptors
// found for native objects, and script event procedures bound to events.
#include "script/tests/ScriptTestSupport.h"

#include "platform/base/DateTime.h"
#include "platform/component/Component.h"
#include "platform/component/ComponentStream.h"

namespace orv::script::test {

using platform::component::TComponent;
using platform::component::TNotifyEvent;

// Test component with one field for each kind of published property, plus an object reference and
// a notify event; scripts reach the fields only through DeclareProperties.
class TWidget : public TComponent
{
    ORV_CLASS(TWidget, TComponent)

public:
    explicit TWidget(TComponent* owner) : TComponent(owner) {}
    // Held as an int, so a script number is rounded on the way in: the cases expect 2.5 to give 2
    // and 3.5 to give 4.
    int width = 0;
    bool visible = true;
    // Index into AlignType's names: 0 reads as alNone, 2 as alClient.
    int align = 0;
    double ratio = 0.5;
    // A plain double, but published through DateTime, so scripts see a Date and refuse a Double
    // for it.
    double when = 0;
    std::string caption = "cap";
    TWidget* buddy = nullptr;
    // Published with Event, not as a property: FindProperty("OnClick") gives null, and reading
    // W.OnClick in a script is an unknown variable.
    TNotifyEvent OnClick;
};

ORV_IMPLEMENT_CLASS(TWidget, TComponent)

static const platform::component::TTypeInfo* AlignType()
{
    // Function-local static: the enum type is made on the first call, and each later call returns
    // that same pointer.
    static const platform::component::TTypeInfo* t =
        platform::component::NewEnumType("TTestAlign", {"alNone", "alTop", "alClient"});
    return t;
}

// Each entry pairs a script name with a getter and a setter. The entry's kind decides which script
// values the setter takes; a value of another kind fails with an "Expected ..., but is found ..."
// error.
void TWidget::DeclareProperties(platform::component::TPropertyTable<TWidget>& p)
{
    p.Integer("Width", [](const TWidget& w) { return w.width; }, [](TWidget& w, int v) { w.width = v; });
    p.Bool("Visible", [](const TWidget& w) { return w.visible; }, [](TWidget& w, bool v) { w.visible = v; });
    p.Enum("Align", AlignType(), [](const TWidget& w) { return w.align; }, [](TWidget& w, int v) { w.align = v; });
    p.Float("Ratio", [](const TWidget& w) { return w.ratio; }, [](TWidget& w, double v) { w.ratio = v; });
    p.DateTime("When", [](const TWidget& w) { return w.when; }, [](TWidget& w, double v) { w.when = v; });
    p.String("Caption", [](const TWidget& w) { return w.caption; },
             [](TWidget& w, const std::string& v) { w.caption = v; });
    p.Object("Buddy", [](const TWidget& w) { return w.buddy; }, [](TWidget& w, TWidget* v) { w.buddy = v; });
    p.Event("OnClick", platform::component::types::TNotifyEvent(), &TWidget::OnClick);
}

namespace {

// A form-like script class: its native instance owns a button, and owned
// components are its dynamic members.
class TTestFormVMT : public TEvalObjVMT
{
public:
    explicit TTestFormVMT(const std::string& name = "TestForm")
        : TEvalObjVMT(name, TWidget::StaticClass(), [](TEvalObjVMT* d) { return TEvalObject::Create(d); })
    {
        EngineValueMembers = true;
    }
    // Returns a descriptor of this same class under a new name, so classes such as BaseForm or
    // MyForm declared on TestForm keep these overrides.
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override
    {
        return std::make_unique<TTestFormVMT>(name);
    }
    TNativeObject* CreateInstance(TSystemEval*, TEvalObject*, TEvalFuncArgs*, TEvalState*) override
    {
        // The form has no owner; the button is owned by the form, so FindComponent, ComponentIndex
        // and Components(index) all see it.
        auto* form = new TWidget(nullptr);
        (new TWidget(form))->SetName("Button1");
        return form;
    }
    // Maps a name to the index of an owned component. It returns -1 for a non-component instance
    // or an unknown name; in that case the lookup goes on and can find a global, as
    // AComponentHidesAGlobalOfItsNameOnEveryCall expects.
    int IndexOfMember(TNativeObject* instance, const std::string& name) override
    {
        auto* c = dynamic_cast<TComponent*>(instance);
        TComponent* found = c ? c->FindComponent(name) : nullptr;
        return found ? found->ComponentIndex() : -1;
    }
    void GetMemberValue(TNativeObject* instance, int index, TEvalValue& result) override
    {
        // The static_cast assumes an index from IndexOfMember, which is non-negative only for a
        // TComponent instance.
        TComponent* c = static_cast<TComponent*>(instance)->Components(index);
        result = TEvalValue::FromObjectRef(c, FindObjVMT(c));
    }
};

} // namespace

class BindingTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        MainEvaluator() = eval.get();
        // Event procedures bind only to event types that have a registered binder; without this,
        // OnClick procedures are never attached.
        RegisterEventBinder<TNotifyEvent>(platform::component::types::TNotifyEvent());
        loader = InstallLoader();
    }
    std::shared_ptr<TMemoryClassLoader> loader;
};

TEST_F(BindingTest, DescriptorsForNativeObjects)
{
    TWidget a(nullptr), b(nullptr);
    TEvalObjVMT* d = FindObjVMT(&a);
    ASSERT_NE(d, nullptr);
    // A native class with no registered script class gets an unnamed descriptor under ObjectVMT,
    // and every instance of that class shares it (checked next with b).
    EXPECT_EQ(d->Name, "");
    EXPECT_EQ(d->NativeClass, TWidget::StaticClass());
    EXPECT_EQ(d->Parent, ObjectVMT());
    EXPECT_EQ(FindObjVMT(&b), d);
    EXPECT_NE(d->FindProperty("Width"), nullptr);
    EXPECT_EQ(d->FindProperty("OnClick"), nullptr);
    // a registered class for the exact native class wins
    TEvalObjVMT* form = TEvalObjVMT::Create<TTestFormVMT>();
    // Once a script class for exactly TWidget is registered, the exact lookup returns it rather
    // than the generic descriptor.
    EXPECT_EQ(FindExactEvalClass(&a), form);
}

TEST_F(BindingTest, PublishedPropertiesReadAndWrite)
{
    TWidget w(nullptr), other(nullptr);
    w.when = platform::base::EncodeDate(2024, 1, 2);
    eval->DeclareObject("W", &w);
    eval->DeclareObject("O", &other);
    eval->Variables.AddVariable("DAY")->Cell() = TEvalValue::FromDate(w.when);
    const TextCase cases[] = {
        {"W.Width := 2.5, W.Width", "2"},
        {"W.Width := 3.5, W.Width", "4"},
        {"W.Visible", ".T."},
        {"W.Visible := .F., W.Visible", ".F."},
        {"W.Align", "alNone"},
        {"W.Align := 'alClient', W.Align", "alClient"},
        {"W.Ratio", "0.5"},
        {"W.Ratio := DAY", "Expected \"Double\", but is found \"Date\""},
        {"W.When = DAY", ".T."},
        {"W.When := 1", "Expected \"Date\", but is found \"Double\""},
        {"W.Caption", "cap"},
        {"W.Caption := 7", "Expected \"String\", but is found \"Double\""},
        {"W.Buddy", "NULL"},
        {"W.Buddy := O, W.Buddy", "NULL"},
        {"W.ClassName()", ""},
        {"W.OnClick", "Unknown variable \"ONCLICK\"\rLine 1\rCol  2"},
    };
    CheckCases(cases);
    EXPECT_EQ(w.width, 4);
    EXPECT_EQ(w.align, 2);
    // Set natively, so the comparison shows the script reading the real field.
    w.buddy = &other;
    EXPECT_TRUE(Bool("W.Buddy = O"));
}

TEST_F(BindingTest, EventProceduresBindToTheInstanceAndItsComponents)
{
    TEvalObjVMT::Create<TTestFormVMT>();
    loader->AddClass("BaseForm", "TestForm");
    loader->AddObjectVariable("BaseForm", "Clicks");
    loader->AddProcedure("BaseForm", "Create", "", "Clicks := 0");
    // "~" binds the procedure to the form instance's own OnClick, and "Button1" binds it to that
    // owned component's OnClick.
    loader->AddProcedure("BaseForm", "OnClick", "", "Clicks := Clicks + 1", "~");
    loader->AddProcedure("BaseForm", "OnClick", "", "Clicks := Clicks + 100", "Button1");
    loader->AddClass("MyForm", "BaseForm");
    // INHERITED runs BaseForm's Button1 handler first, so one button click adds 100 and then 10.
    loader->AddProcedure("MyForm", "OnClick", "", "INHERITED\nClicks := Clicks + 10", "Button1");

    std::shared_ptr<TEvalObject> obj = CreateEvalObject("MyForm");
    obj->CallConstructor(eval.get(), nullptr, nullptr);
    auto* form = static_cast<TWidget*>(obj->GetInstance(eval.get(), nullptr, nullptr));
    ASSERT_NE(form, nullptr);
    auto* button = static_cast<TWidget*>(form->FindComponent("Button1"));
    ASSERT_TRUE(form->OnClick.Assigned());
    ASSERT_TRUE(button->OnClick.Assigned());
    EXPECT_EQ(GetEventObject(form->OnClick.Data()), obj.get());
    form->OnClick(form);
    button->OnClick(button);
    TEvalValue clicks;
    obj->FindProperty("CLICKS")->GetValue(obj.get(), nullptr, clicks);
    // The form click adds 1 and the button click adds 100 + 10, giving 111; Create started the
    // count at 0.
    EXPECT_EQ(clicks.Number, 111);
    // a freed object's handlers do nothing
    obj->Free();
    // After Free, the object has no native instance left.
    EXPECT_EQ(obj->Instance(), nullptr);
}

// A form's procedure called in a loop reads a name: a component of the
// form hides a global of that name on every call, also one named so only
// after the first calls (their lookup found the global, and the calls
// after take their caller's lookup again); a name no component has is the
// global.
TEST_F(BindingTest, AComponentHidesAGlobalOfItsNameOnEveryCall)
{
    TEvalObjVMT::Create<TTestFormVMT>();
    TWidget outside(nullptr);
    outside.width = 100;
    eval->Variables.AddVariable("BUTTON1")->Cell() = TEvalValue::FromObjectRef(&outside, FindObjVMT(&outside));
    eval->Variables.AddVariable("G")->Cell() = TEvalValue::FromNumber(7);
    loader->AddClass("NameForm", "TestForm");
    loader->AddProcedure("NameForm", "GetB", "", "RETURN Button1");
    loader->AddProcedure("NameForm", "GetG", "", "RETURN G");
    loader->AddProcedure("NameForm", "SumB", "",
                         "LOCAL s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 4\nIF i = 3\nOther.Name := 'Button1'\n"
                         "ENDIF\ns := s + GetB().Width\nENDFOR\nRETURN s");
    loader->AddProcedure("NameForm", "SumG", "",
                         "LOCAL s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 5\ns := s + GetG()\nENDFOR\nRETURN s");
    std::shared_ptr<TEvalObject> obj = CreateEvalObject("NameForm");
    obj->CallConstructor(eval.get(), nullptr, nullptr);
    auto* form = static_cast<TWidget*>(obj->GetInstance(eval.get(), nullptr, nullptr));
    ASSERT_NE(form, nullptr);
    eval->Variables.AddVariable("FORM")->Cell() = TEvalValue::FromObject(obj);
    // Button1 names the owned button (width 0), not the global (width 100). In SumB, turns 1 and 2
    // run after the rename and find the global: 100 + 100. At turn 3 the component is named
    // Button1 again, so turns 3 and 4 add 0, giving 200. SumG adds 7 five times, giving 35.
    const TextCase cases[] = {
        {"FORM.GetB().Width", "0"},
        {"FORM.Button1.Name := 'Other', FORM.SumB()", "200"},
        {"FORM.SumG()", "35"},
    };
    CheckCases(cases);
}

TEST_F(BindingTest, ClassesWithoutEventsGetNoBindings)
{
    TEvalObjVMT::Create<TTestFormVMT>();
    loader->AddClass("Plain", "TestForm");
    std::shared_ptr<TEvalObject> obj = CreateEvalObject("Plain");
    auto* form = static_cast<TWidget*>(obj->GetInstance(eval.get(), nullptr, nullptr));
    EXPECT_FALSE(form->OnClick.Assigned());
    // A class with no event procedures leaves OnClick unassigned and hooks nothing.
    EXPECT_FALSE(obj->EventsHooked());
}

TEST_F(BindingTest, DesignsAreReadParentFirst)
{
    TEvalObjVMT::Create<TTestFormVMT>();
    TWidget parentDesign(nullptr), childDesign(nullptr);
    parentDesign.width = 7;
    parentDesign.caption = "designed";
    childDesign.width = 7;
    childDesign.caption = "child";
    loader->AddClass("DesignedForm", "TestForm", platform::component::WriteComponentText(&parentDesign));
    // The child's design is written against the parent's design as its ancestor.
    loader->AddClass("DesignedChild", "DesignedForm",
                     platform::component::WriteComponentText(&childDesign, &parentDesign));
    loader->AddClass("Undesigned", "DesignedForm");
    TEvalObjVMT* child = FindEvalClass("DesignedChild");
    ASSERT_NE(child->GetFormData(), nullptr);
    // A class that adds no design text of its own has no form data, even though its parent has
    // some.
    EXPECT_EQ(FindEvalClass("Undesigned")->GetFormData(), nullptr);
    TWidget root(nullptr);
    // The parent's design is read first and then the child's, so the child's caption wins; both
    // designs set width 7.
    child->ReadForm(&root);
    EXPECT_EQ(root.width, 7);
    EXPECT_EQ(root.caption, "child");
}

TEST_F(BindingTest, FreeThroughAReferenceLeavesTheOwnersObject)
{
    TWidget owner(nullptr);
    auto* child = new TWidget(&owner);
    eval->DeclareObject("C", child);
    // The second Free runs on the same reference; the owner still lists the child afterwards, so
    // its count stays 1.
    Run("C.Free()\nC.Free()");
    EXPECT_EQ(owner.ComponentCount(), 1);
    Run("SYSTEM.Free()");
    // Freeing SYSTEM must leave the evaluator able to run code.
    EXPECT_EQ(Number("1 + 1"), 2);
}

TEST_F(BindingTest, ObjectVariablesOfNativeClass)
{
    TWidget w(nullptr);
    eval->DeclareObject("W", &w);
    EXPECT_EQ(eval->GetObjectVariable("W", nullptr, nullptr, TComponent::StaticClass()), &w);
    eval->Variables.AddVariable("N")->Cell() = TEvalValue::FromNumber(1);
    // A name that holds a number throws, an unknown name gives null, and an object of the wrong
    // class gives the message checked below.
    EXPECT_THROW(eval->GetObjectVariable("N", nullptr, nullptr), platform::base::Exception);
    EXPECT_EQ(eval->GetObjectVariable("NONE", nullptr, nullptr), nullptr);
    try {
        eval->GetObjectVariable("W", nullptr, nullptr, TEvalObject::StaticClass());
        FAIL();
    } catch (const E_Eval& e) {
        EXPECT_EQ(e.Message(), "Expected \"TEvalObject\", but is found \"TWidget\"");
    }
}

} // namespace orv::script::test
