// Forms and controls from scripts, offscreen: designed classes with event
// procedures, controls placed through PARENT, modal runs and base forms.
#include "script/bindings/tests/BindingsTestSupport.h"

#include "core/TfmT2Def.h"
#include "platform/component/ComponentStream.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"

namespace orv::script::test {

using platform::ui::TButton;
using platform::ui::TControl;
using platform::ui::TCustomForm;
using platform::ui::TForm;
using platform::ui::TTimer;

// The fixture registers a class "TestDlg" with the loader in SetUp. NewDialog builds one instance
// of it per test, and Member reads the instance's script variables back.
class WindowBindingTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // The design form is a local: only the component text written from it is passed to
        // AddClass, and the class is built from that text.
        TForm design(nullptr);
        design.SetName("TestDlg");
        design.SetCaption("Test dialog");
        auto* button = new TButton(&design);
        button->SetName("Button1");
        button->SetParent(&design);
        auto* timer = new TTimer(&design);
        timer->SetName("Timer1");
        // The timer is disabled so it never fires by itself; the modal test calls its OnTimer
        // handler directly.
        timer->SetEnabled(false);
        loader->AddClass("TestDlg", "Form", platform::component::WriteComponentText(&design));
        // The object variables are the two counters that the tests read back and the two controls
        // that the constructor creates.
        for (const char* v : {"Clicks", "Shown", "C1", "C2"})
            loader->AddObjectVariable("TestDlg", v);
        // The constructor places one control on the form and makes one
        // that has no parent.
        loader->AddProcedure("TestDlg", "Create", "",
                             "Clicks := 0\nShown := 0\nPARENT := SELF\nC1 := CREATE('Control')\n"
                             "PARENT := NIL\nC2 := CREATE('Control')");
        // The last argument names the component whose event gets the procedure, so Button1's
        // OnClick and Timer1's OnTimer end up assigned. OnShow is bound with "~" instead, and the
        // modal test expects Shown to be 1 after one ShowModal.
        loader->AddProcedure("TestDlg", "OnClick", "", "Clicks := Clicks + 1", "Button1");
        loader->AddProcedure("TestDlg", "OnShow", "", "Shown := Shown + 1", "~");
        loader->AddProcedure("TestDlg", "OnTimer", "", "Close()", "Timer1");
    }
    void TearDown() override
    {
        // The modal answers installed by AnswerModal are reset here, so a later test's ShowModal
        // does not run this test's callback.
        TCustomForm::ResetModalAnswers();
        BindingsTest::TearDown();
    }
    std::shared_ptr<TEvalObject> NewDialog()
    {
        // Running the constructor executes the Create procedure, which sets Clicks, Shown, C1 and
        // C2. Binding the object to F lets the script cases reach the dialog.
        std::shared_ptr<TEvalObject> obj = CreateEvalObject("TestDlg");
        obj->CallConstructor(eval.get(), nullptr, nullptr);
        eval->Variables.AddVariable("F")->Cell() = TEvalValue::FromObject(obj);
        return obj;
    }
    TEvalValue Member(TEvalObject& obj, const char* name)
    {
        TEvalValue v;
        // Tests pass names in upper case, such as CLICKS for the variable declared as Clicks.
        obj.FindProperty(name)->GetValue(&obj, obj.Instance(), v);
        return v;
    }
};

TEST_F(WindowBindingTest, ModalFormRunsItsEventProceduresAndATimerClosesIt)
{
    std::shared_ptr<TEvalObject> dlg = NewDialog();
    auto* form = platform::component::ObjectAs<TForm>(dlg->Instance());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "Test dialog");
    auto* button = static_cast<TButton*>(form->FindComponent("Button1"));
    auto* timer = static_cast<TTimer*>(form->FindComponent("Timer1"));
    ASSERT_TRUE(button && timer);
    ASSERT_TRUE(button->OnClick.Assigned());
    ASSERT_TRUE(timer->OnTimer.Assigned());

    // The callback stands in for the user while ShowModal waits. Two clicks raise Clicks from 0 to
    // 2, and the timer event runs Close(), which ends the modal run.
    TCustomForm::AnswerModal([&](TCustomForm&) {
        button->OnClick(button);
        button->OnClick(button);
        timer->OnTimer(timer);  // the test drives the timer
    });
    EXPECT_EQ(Display("F.ShowModal()"), "2");  // closed as the user would: cancelled
    EXPECT_FALSE(form->Visible());
    // Number holds the counter's numeric value, compared with the integer 2.
    EXPECT_EQ(Member(*dlg, "CLICKS").Number, 2);
    EXPECT_EQ(Member(*dlg, "SHOWN").Number, 1);
}

TEST_F(WindowBindingTest, ControlsWithAndWithoutParent)
{
    std::shared_ptr<TEvalObject> dlg = NewDialog();
    auto* form = platform::component::ObjectAs<TForm>(dlg->Instance());
    TEvalValue c1 = Member(*dlg, "C1"), c2 = Member(*dlg, "C2");
    ASSERT_EQ(c1.Type, evObjectRef);
    ASSERT_EQ(c2.Type, evObjectRef);
    auto* placed = static_cast<TControl*>(c1.Native);
    auto* loose = static_cast<TControl*>(c2.Native);
    // C1 was created while PARENT held SELF, so the form is both its owner and its parent. C2 was
    // created after PARENT := NIL, so it has neither.
    EXPECT_EQ(placed->Owner(), form);
    EXPECT_EQ(placed->Parent(), form);
    EXPECT_EQ(loose->Owner(), nullptr);
    EXPECT_EQ(loose->Parent(), nullptr);
    // Vmt->Name is the script class name that was given to CREATE.
    EXPECT_EQ(c1.Vmt->Name, "Control");

    // The form frees the control it owns; a script's later "Free" of its
    // reference then frees nothing twice.
    eval->DeclareObject("PLACED", placed);
    eval->DeclareObject("LOOSE", loose);
    Script("LOOSE.Hide(), LOOSE.Show()");
    EXPECT_TRUE(loose->Visible());
    // F is overwritten with an empty value so the script no longer refers to the dialog before
    // dlg->Free() frees the form.
    eval->Variables.Find("F")->SetValue(nullptr, nullptr, *std::make_unique<TEvalValue>(), true);
    dlg->Free();
    dlg.reset();
    EXPECT_EQ(Outcome("PLACED.Free()"), "NULL");
    // LOOSE was never owned by the form, so freeing the dialog left it alive until this Free.
    EXPECT_EQ(Outcome("LOOSE.Free()"), "NULL");
}

// Names after "->" match regardless of case: Button1, BUTTON1 and button1 all reach the same
// button. Assigning to such a component member is refused as read only.
TEST_F(WindowBindingTest, ComponentMembersAreFoundButNeverReplaced)
{
    std::shared_ptr<TEvalObject> dlg = NewDialog();
    const TextCase cases[] = {
        {"F->Button1.Caption := 'OK', F->BUTTON1.Caption", "OK"},
        {"F->button1 = F->Button1", ".T."},
        {"F->Button1 := 1", "Variable \"Button1\"\n for read only"},
        {"F->Nothing", "Field not found \"NOTHING\""},
        {"F.Font.ClassName()", "Font"},
        {"F.Caption", "Test dialog"},
    };
    Check(cases);
}

TEST_F(WindowBindingTest, CreatedControlWithoutParentBelongsToTheScript)
{
    TEvalValue c = Script("C := CREATE('Control')");
    ASSERT_EQ(c.Type, evObjectRef);
    auto* control = static_cast<TControl*>(c.Native);
    EXPECT_EQ(control->Owner(), nullptr);
    EXPECT_EQ(control->Parent(), nullptr);
    // a window control held in PARENT takes the next one
    TEvalValue d = Script("PARENT := CREATE('WinControl'), D := CREATE('Control'), D.Width := 40, D");
    ASSERT_EQ(d.Type, evObjectRef);
    EXPECT_NE(static_cast<TControl*>(d.Native)->Parent(), nullptr);
    EXPECT_EQ(static_cast<TControl*>(d.Native)->Width(), 40);
    eval->DeclareObject("C", control);
    // C has no owner and no parent, so the script's own Free releases it.
    EXPECT_EQ(Display("C.Free()"), "NULL");
    // the window control and the control on it are left for the engine's
    // end to free
}

TEST_F(WindowBindingTest, LockFormTiesABaseFormToItsCaller)
{
    TForm caller(nullptr);
    core::TfmT2Def base(nullptr);
    TForm plain(nullptr);
    eval->DeclareObject("CALLER", &caller);
    eval->DeclareObject("BASE", &base);
    eval->DeclareObject("PLAIN", &plain);
    // _LockForm answers .T. only on the TfmT2Def instance and .F. on a plain TForm. A number
    // argument is rejected as not an Object. An object of another class fails the class typecast.
    const TextCase cases[] = {
        {"PLAIN._LockForm(CALLER)", ".F."},
        {"BASE._LockForm(CALLER)", ".T."},
        {"BASE._LockForm(1)", "Error in object function \"_LOCKFORM\"\nExpected \"Object\", but is found "
                              "\"Double\".\nindex \"0\""},
        {"BASE._LockForm(CREATE('StringList'))",
         "Error in object function \"_LOCKFORM\"\nInvalid class typecast"},
    };
    Check(cases);
    // The successful call recorded CALLER as the base form's caller and disabled CALLER.
    EXPECT_EQ(base.CallerForm(), &caller);
    EXPECT_FALSE(caller.Enabled());
}

} // namespace orv::script::test
