/*
 * Integration tests for frame classes in the repository, opened through the class editor core into
 * frame designers and edited by several routes. The routes are palette buttons, Qt mouse and key
 * events sent to the controls' widgets, and typed inspector rows. The tests then save the classes
 * to the store and read them back, both with a fresh editor core and at run time through the
 * script engine. SetUp registers the controls, the frame class, a notify-event binder, the
 * property editors and the designer. It also resets dialogs and the grid, and routes event-row
 * requests to NewProc. One shared form editor serves whichever designer was last shown or
 * activated, and the tests check its Root and Designer as windows open, activate and close.
 */
#include "repository/designer/form/FrameDesigner.h"

#include "objects/KsControls.h"
#include "objects/KsEdits.h"
#include "objects/TSysFrameEdit.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/PropAccess.h"
#include "platform/component/ComponentStream.h"
#include "platform/component/TypeInfo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ToolBar.h"
#include "repository/designer/form/FormEditor.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "repository/designer/inspector/TInspectorView.h"
#include "repository/designer/tests/DesignerTestSupport.h"
#include "script/EvalClassLoader.h"
#include "script/EvalObjVMT.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include "testsupport/WidgetShot.h"

namespace orv::repository::designer::form::test {
namespace {

using namespace orv::platform;
using namespace orv::platform::ui;
using designer::test::DesignerTestBase;

// Frame classes of the repository opened in the frame designer, edited
// through the palette, the mouse and the inspector, saved and read again.
class FrameDesignerTest : public DesignerTestBase
{
protected:
    void SetUp() override
    {
        DesignerTestBase::SetUp();
        TDialogService::Reset();
        objects::RegisterKsControls();
        component::RegisterClass(objects::TSysFrameEdit::StaticClass());
        // The binder is registered only when none exists for TNotifyEvent, so running SetUp for
        // each test does not register it twice.
        if (!script::FindEvalMethod(component::types::TNotifyEvent()))
            script::RegisterEventBinder<component::TNotifyEvent>(component::types::TNotifyEvent());
        RegisterStandardPropertyEditors();
        RegisterFrameDesigner();
        GridSettings() = TGridSettings{};
        // An event row makes its procedure in the class editor's core.
        EventProcedureHandler() = [this](const TEventProcedureRequest& r) {
            TMyObjText* obj = editor->FindObjTextByDesigner(r.Designer);
            if (obj && !obj->Functions.Find(r.EventName, r.VarName))
                editor->NewProc(obj, r.EventName, r.VarName, r.Args, "",
                                dynamic_cast<component::TComponent*>(r.Object));
        };
        inspector = ShowPropertyInspector();
    }
    void TearDown() override
    {
        FreePropertyInspector();
        EventProcedureHandler() = {};
        // The inspector is freed first. The editor core is then replaced with a fresh one before
        // the shared form editor is freed.
        editor = std::make_unique<TClassEditorCore>(&view);
        FreeSharedFormEditor();
        DesignerTestBase::TearDown();
    }

    TFrameDesigner* Open(const std::string& name)
    {
        // The final false opens the class for writing. The read-only test passes true instead and
        // gets a ReadOnly class.
        TMyObjText* obj = editor->OpenClass(rps, name, false);
        EXPECT_NE(nullptr, obj);
        auto* d = obj ? dynamic_cast<TFrameDesigner*>(obj->Designer()) : nullptr;
        EXPECT_NE(nullptr, d) << "frame classes open in the frame designer";
        // Showing the designer is what hands it the shared form editor, as the derived-frame test
        // checks through Root().
        if (d)
            d->Show();
        return d;
    }
    // A new frame class, published, opened in its designer.
    TFrameDesigner* OpenNew(const std::string& name)
    {
        // The new class derives from SysFrameEdit. The commit publishes it so OpenClass can find
        // it.
        rps->CreateClass(name, "SysFrameEdit");
        store->Commit();
        return Open(name);
    }
    TMyObjText* ObjText(TFrameDesigner* d) { return editor->FindObjTextByDesigner(d); }
    // A mouse event sent to a control's widget, as the window system would.
    static void Mouse(QEvent::Type type, TControl* c, int x, int y, Qt::MouseButtons buttons = Qt::LeftButton,
                      Qt::MouseButton button = Qt::LeftButton)
    {
        // x and y are in the widget's own coordinates, and the global position is mapped from
        // them. sendEvent delivers the event synchronously, so its effects can be checked on the
        // next line. A release is sent with no buttons held but still names the left button.
        QWidget* w = c->Widget();
        QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    // Writes a row of the inspector as a user types it and presses Enter.
    void Type(const std::string& row, const std::string& text)
    {
        // A missing row fails the test at once. A rejected commit is reported but does not stop
        // it.
        TInspectorModel& m = inspector->Model();
        const int index = m.IndexOfRow(row);
        ASSERT_GE(index, 0) << row;
        m.SelectRow(index);
        m.TypeText(text);
        EXPECT_TRUE(m.CommitEdit()) << row;
    }
    // A click on a tool button as the mouse gives it.
    static void Press(ui::TToolButton* button) { qobject_cast<QAbstractButton*>(button->Widget())->click(); }
    // A palette button makes the control; a click on it selects it.
    static void Place(TfmFrameDesign* window, const std::string& className)
    {
        // The palette appends its control as the last child, which is why Controls(before) is the
        // new one. The click at (2, 2) inside it is needed because the palette alone neither
        // selects the control nor shows it in the inspector.
        const int before = window->Frame()->ControlCount();
        Press(window->PaletteButton(className));
        ASSERT_EQ(before + 1, window->Frame()->ControlCount());
        TControl* made = window->Frame()->Controls(before);
        Mouse(QEvent::MouseButtonPress, made, 2, 2);
        Mouse(QEvent::MouseButtonRelease, made, 2, 2, Qt::NoButton);
    }
    std::string Shown() const
    {
        std::string out;
        // The names shown are the inspector's own selection, which can differ from the form
        // editor's.
        const TKestrinSelectionList& s = inspector->Model().Selection();
        for (int i = 0; i < s.Count(); ++i)
            out += (i ? "," : "") + dynamic_cast<component::TComponent*>(s.Items(i))->Name();
        return out;
    }

    TRAPropertyInspector* inspector = nullptr;
};

TEST_F(FrameDesignerTest, FrameIsBuiltSavedAndReadAgainEqual)
{
    rps->CreateClass("CustFrame", "SysFrameEdit");
    store->Commit();
    TFrameDesigner* d = Open("CustFrame");
    ASSERT_NE(nullptr, d);
    TWinControl* frame = d->Frame();
    ASSERT_NE(nullptr, dynamic_cast<objects::TSysFrameEdit*>(frame));
    // Opening a fresh frame class shows its designer, makes its frame the shared editor's root and
    // leaves the class unmodified.
    EXPECT_EQ(frame, SharedFormEditor()->Root());
    EXPECT_FALSE(ObjText(d)->Modified);

    // The palette adds and names each control; a click selects and shows it.
    TfmFrameDesign* window = d->Window();
    Place(window, "TKsLabel");
    // The palette names each control after its class with the lowest free number, so the first
    // label is TKsLabel1.
    auto* label = dynamic_cast<objects::TKsLabel*>(frame->FindComponent("TKsLabel1"));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(frame, label->Parent());
    EXPECT_EQ("TKsLabel1", Shown());
    EXPECT_TRUE(ObjText(d)->Modified) << "adding a control marks the class";
    Type("Caption", "Name:");
    Type("Left", "8");
    Type("Top", "12");

    Place(window, "TKsEdit");
    auto* edit = dynamic_cast<objects::TKsEdit*>(frame->FindComponent("TKsEdit1"));
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ("TKsEdit1", Shown());
    Type("Left", "80");
    Type("Top", "8");
    Type("Width", "120");
    // After the inspector sets Left, Top and Width, the selection rectangle matches the new
    // bounds, which shows the handles were refreshed.
    EXPECT_EQ(Bounds(80, 8, 120, edit->Height()), SharedFormEditor()->SelRect()) << "the handles follow the inspector";

    Place(window, "TKsComboEdit");
    auto* combo = dynamic_cast<objects::TKsComboEdit*>(frame->FindComponent("TKsComboEdit1"));
    ASSERT_NE(nullptr, combo);
    EXPECT_EQ("TKsComboEdit1", Shown());

    // The mouse on the combo's own widget drags it: the designer takes the
    // events, the combo never sees them; the drop snaps to the grid.
    const TPoint start{combo->Left() + 5, combo->Top() + 5};
    Mouse(QEvent::MouseButtonPress, combo, 5, 5);
    Mouse(QEvent::MouseMove, combo, 5 + 78, 5 + 41);
    Mouse(QEvent::MouseButtonRelease, combo, 5 + 78, 5 + 41, Qt::NoButton);
    EXPECT_EQ(start.X - 5 + SnapToGrid(start.X + 78, 8) - SnapToGrid(start.X, 8), combo->Left());
    EXPECT_EQ(start.Y - 5 + SnapToGrid(start.Y + 41, 8) - SnapToGrid(start.Y, 8), combo->Top());
    EXPECT_TRUE(SharedFormEditor()->HandlesVisible());
    // Ctrl+Right typed while the combo has the keys nudges it; plain keys pass.
    const int left = combo->Left();
    QKeyEvent ctrlRight(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    QCoreApplication::sendEvent(combo->Widget(), &ctrlRight);
    EXPECT_EQ(left + 1, combo->Left());
    QKeyEvent plainRight(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(combo->Widget(), &plainRight);
    EXPECT_EQ(left + 1, combo->Left());
    // A nudge or a resize from the keys after a save is offered for saving.
    const struct
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TRect after;
    } keys[] = {{"Ctrl+Down moves", Qt::Key_Down, Qt::ControlModifier,
                 Bounds(combo->Left(), combo->Top() + 1, combo->Width(), combo->Height())},
                {"Shift+Right widens", Qt::Key_Right, Qt::ShiftModifier,
                 Bounds(combo->Left(), combo->Top() + 1, combo->Width() + 1, combo->Height())}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        // Saving before each key clears Modified, so the check after the key shows that the key
        // alone marked the class.
        editor->SaveClass(false, ObjText(d));
        ASSERT_FALSE(ObjText(d)->Modified);
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
        QCoreApplication::sendEvent(combo->Widget(), &press);
        EXPECT_EQ(k.after, combo->BoundsRect());
        EXPECT_TRUE(ObjText(d)->Modified);
    }

    // A click on the edit selects it; its OnChange row makes the procedure
    // filed under the edit's name.
    Mouse(QEvent::MouseButtonPress, edit, 3, 3);
    Mouse(QEvent::MouseButtonRelease, edit, 3, 3, Qt::NoButton);
    EXPECT_EQ("TKsEdit1", Shown());
    // Tab 1 lists the events. Editing the OnChange row sends a request through
    // EventProcedureHandler, which files the new procedure under "OnChange" and "TKsEdit1". Tab 0
    // is restored for the rows typed later.
    inspector->SetTabIndex(1);
    TInspectorModel& m = inspector->Model();
    ASSERT_GE(m.IndexOfRow("OnChange"), 0);
    m.SelectRow(m.IndexOfRow("OnChange"));
    m.EditRow();
    inspector->SetTabIndex(0);
    ASSERT_NE(nullptr, ObjText(d)->Functions.Find("OnChange", "TKsEdit1"));

    // The streamed frame must contain each control's name and the label's caption written as a
    // quoted string.
    const std::string designed = component::WriteComponentText(frame);
    for (const char* expected : {"TKsLabel1", "'Name:'", "TKsEdit1", "TKsComboEdit1"})
        EXPECT_NE(std::string::npos, designed.find(expected)) << designed;
    // A picture of the designer window is written to the file named here.
    EXPECT_TRUE(orv::testing::SaveShot(window->Widget(), "frame_designer.png"));

    editor->SaveClass(false, ObjText(d));
    EXPECT_FALSE(ObjText(d)->Modified);
    // Removing the class releases the shared editor's root and the inspector's designer.
    editor->RemoveClass(ObjText(d));
    EXPECT_EQ(nullptr, SharedFormEditor()->Root()) << "the closed designer's frame is let go";
    EXPECT_EQ(nullptr, inspector->Designer());

    // A fresh editor reads the same frame and procedure back.
    editor = std::make_unique<TClassEditorCore>(&view);
    TFrameDesigner* again = Open("CustFrame");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(designed, component::WriteComponentText(again->Frame()));
    TFunctionRec* proc = ObjText(again)->Functions.Find("OnChange", "TKsEdit1");
    ASSERT_NE(nullptr, proc);
    EXPECT_EQ(again->Frame()->FindComponent("TKsEdit1"), proc->Component);
}

TEST_F(FrameDesignerTest, DerivedFrameIsSavedAsItsDifferences)
{
    rps->CreateClass("BaseFrame", "SysFrameEdit");
    rps->CreateClass("ChildFrame", "BaseFrame");
    store->Commit();
    TFrameDesigner* base = Open("BaseFrame");
    ASSERT_NE(nullptr, base);
    // AddControl returns the new control, and SelectComponent shows it in the inspector, so Type
    // sets the edit's Left to 64 in the base class.
    base->Window()->AddControl("TKsLabel");
    base->SelectComponent(base->Window()->AddControl("TKsEdit"));
    Type("Left", "64");
    editor->SaveClass(false, ObjText(base));

    TFrameDesigner* child = Open("ChildFrame");
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(child->Frame(), SharedFormEditor()->Root()) << "the shown designer has the form editor";
    // The child frame is built from the saved base, so it inherits the edit at left 64.
    EXPECT_EQ(64, dynamic_cast<TControl*>(child->Frame()->FindComponent("TKsEdit1"))->Left());
    child->SelectComponent(child->Frame()->FindComponent("TKsLabel1"));
    EXPECT_EQ("TKsLabel1", Shown());
    Type("Caption", "Child caption");
    EXPECT_EQ("TKsButton1", child->Window()->AddControl("TKsButton")->Name());
    // An inherited control cannot be deleted here.
    child->SelectComponent(child->Frame()->FindComponent("TKsEdit1"));
    // Deleting a control inherited from the base throws, and the control stays in the frame.
    EXPECT_THROW(SharedFormEditor()->DoCommand(fcDeleteObject), base::Exception);
    EXPECT_NE(nullptr, child->Frame()->FindComponent("TKsEdit1"));
    const std::string designed = component::WriteComponentText(child->Frame());
    editor->SaveClass(false, ObjText(child));

    // The child is stored as a design that begins with "inherited". It holds only its differences,
    // the new caption and the added button, and not the inherited place 64.
    const std::string stored = StoredForm("ChildFrame");
    EXPECT_EQ(0u, stored.find("inherited")) << stored;
    EXPECT_NE(std::string::npos, stored.find("Child caption")) << stored;
    EXPECT_NE(std::string::npos, stored.find("TKsButton1")) << stored;
    EXPECT_EQ(std::string::npos, stored.find("64")) << "the edit's place is the parent's: " << stored;

    editor = std::make_unique<TClassEditorCore>(&view);
    TFrameDesigner* again = Open("ChildFrame");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(designed, component::WriteComponentText(again->Frame()));

    // The engine builds the same frame from the stored designs at run time.
    script::TEvalObjVMT::Create<objects::TSysFrameEditVMT>("SysFrameEdit");
    script::TEvalObjVMT* cls = script::LoadEvalClass("ChildFrame");
    ASSERT_NE(nullptr, cls);
    objects::TSysFrameEdit running(nullptr);
    cls->ReadForm(&running);
    auto* label = dynamic_cast<objects::TKsLabel*>(running.FindComponent("TKsLabel1"));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("Child caption", label->Caption());
    EXPECT_EQ(&running, label->Parent());
    ASSERT_NE(nullptr, dynamic_cast<TControl*>(running.FindComponent("TKsEdit1")));
    EXPECT_EQ(64, dynamic_cast<TControl*>(running.FindComponent("TKsEdit1"))->Left());
    EXPECT_NE(nullptr, running.FindComponent("TKsButton1"));
}

// A control button makes its control at once, at its class's own place and
// size, neither selected nor shown in the inspector. The selection button
// and the first three control buttons stay down as one group; the others
// spring back.
TEST_F(FrameDesignerTest, PaletteButtonsMakeTheirControlAtOnce)
{
    rps->CreateClass("PlacedFrame", "SysFrameEdit");
    store->Commit();
    TFrameDesigner* d = Open("PlacedFrame");
    ASSERT_NE(nullptr, d);
    TfmFrameDesign* window = d->Window();
    TWinControl* frame = d->Frame();
    // Button 0 of the toolbar is the selection tool, and it starts down.
    ui::TToolButton* select = window->ToolBar()->Buttons(0);
    EXPECT_TRUE(select->Down());
    // The frame itself is shown under its class's name.
    SharedFormEditor()->SelectionToInspector();
    ASSERT_EQ("Name", inspector->Model().Row(inspector->Model().ItemIndex()).Name);
    EXPECT_EQ(ObjText(d)->Name, inspector->Model().EditText());
    EXPECT_FALSE(ObjText(d)->Name.empty());
    struct Case
    {
        const char* className;
        bool staysDown;
    };
    const Case cases[] = {{"TKsLabel", true},     {"TKsButton", true},    {"TKsEdit", true},
                          {"TKsComboEdit", false}, {"TKsDateEdit", false}, {"TKsCurrEdit", false},
                          {"TKsMemo", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        const int before = frame->ControlCount();
        Press(window->PaletteButton(c.className));
        ASSERT_EQ(before + 1, frame->ControlCount());
        TControl* made = frame->Controls(before);
        EXPECT_EQ(c.className, std::string(made->ClassName()));
        // A freshly created instance of the same class gives that class's default place, which the
        // palette control must keep.
        std::unique_ptr<component::TObject> fresh(component::CreateObject(c.className, nullptr));
        auto* sample = dynamic_cast<TControl*>(fresh.get());
        ASSERT_NE(nullptr, sample);
        EXPECT_EQ(sample->Left(), made->Left());
        EXPECT_EQ(sample->Top(), made->Top());
        EXPECT_TRUE(SharedFormEditor()->Selection().empty()) << "the new control was selected";
        const TKestrinSelectionList& shown = inspector->Model().Selection();
        EXPECT_FALSE(shown.Count() == 1 && shown.Items(0) == made) << "the new control was shown in the inspector";
        EXPECT_EQ(c.staysDown, window->PaletteButton(c.className)->Down());
        // For the first three classes the palette button stays down and the selection tool comes
        // up. For the rest it is the other way round. Pressing the selection tool always puts it
        // down and releases the palette button.
        EXPECT_EQ(c.staysDown, !select->Down());
        Press(select);
        EXPECT_TRUE(select->Down());
        EXPECT_FALSE(window->PaletteButton(c.className)->Down());
    }
    EXPECT_TRUE(ObjText(d)->Modified);
    // A click on the frame only selects: nothing more is made.
    Mouse(QEvent::MouseButtonPress, frame, 300, 300);
    Mouse(QEvent::MouseButtonRelease, frame, 300, 300, Qt::NoButton);
    EXPECT_EQ(7, frame->ControlCount());
}

TEST_F(FrameDesignerTest, ReadOnlyClassIsShownNotChanged)
{
    rps->CreateClass("ShownFrame", "SysFrameEdit");
    store->Commit();
    {
        TFrameDesigner* d = Open("ShownFrame");
        ASSERT_NE(nullptr, d);
        d->Window()->AddControl("TKsLabel");
        editor->SaveClass(false, ObjText(d));
        // The class is saved, checked in and closed, so it can be opened read-only in the next
        // step.
        rps->CheckIn("ShownFrame", "", 0);
        editor->RemoveClass(ObjText(d));
    }
    // The true flag opens the class read-only.
    TMyObjText* obj = editor->OpenClass(rps, "ShownFrame", true);
    ASSERT_TRUE(obj && obj->ReadOnly);
    auto* d = dynamic_cast<TFrameDesigner*>(obj->Designer());
    ASSERT_NE(nullptr, d);
    d->Show();
    auto* label = dynamic_cast<TControl*>(d->Frame()->FindComponent("TKsLabel1"));
    ASSERT_NE(nullptr, label);
    const TRect bounds = label->BoundsRect();
    const int controls = d->Frame()->ControlCount();
    // Each way of changing the design leaves it as it was; the label can
    // still be selected and looked at.
    const struct
    {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"drag", [&] {
             Mouse(QEvent::MouseButtonPress, label, 2, 2);
             Mouse(QEvent::MouseMove, label, 42, 26);
             Mouse(QEvent::MouseButtonRelease, label, 42, 26, Qt::NoButton);
         }},
        {"Ctrl+Right", [&] {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
             QCoreApplication::sendEvent(label->Widget(), &key);
         }},
        {"palette", [&] { Press(d->Window()->PaletteButton("TKsEdit")); }},
        {"delete", [&] { SharedFormEditor()->DoCommand(fcDeleteObject); }},
        {"inspector", [&] {
             TInspectorModel& m = inspector->Model();
             m.SelectRow(m.IndexOfRow("Left"));
             m.TypeText("99");
             m.CommitEdit();
         }},
    };
    // Before each change the label is selected again, and the inspector shows it. Afterwards its
    // bounds, the frame's child count and Modified must all be unchanged.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        d->SelectComponent(label);
        ASSERT_EQ("TKsLabel1", Shown());
        c.change();
        EXPECT_EQ(bounds, label->BoundsRect());
        EXPECT_EQ(controls, d->Frame()->ControlCount());
        EXPECT_FALSE(obj->Modified);
    }
    // The inspector's edit field is read-only for this class.
    EXPECT_TRUE(inspector->Model().EditReadOnly());
}

// A control from the palette is seen at once: its name is its caption and
// it is sized to show it.
TEST_F(FrameDesignerTest, ANewControlShowsItsName)
{
    TFrameDesigner* d = OpenNew("NamedFrame");
    ASSERT_NE(nullptr, d);
    Place(d->Window(), "TKsLabel");
    Place(d->Window(), "TKsButton");
    for (const char* name : {"TKsLabel1", "TKsButton1"}) {
        SCOPED_TRACE(name);
        auto* control = dynamic_cast<TControl*>(d->Frame()->FindComponent(name));
        ASSERT_NE(nullptr, control);
        // A palette control's caption is set to its name. Its width is at least the pixel advance
        // of that text in the widget's font, and its height is more than 6.
        EXPECT_EQ(name, component::GetStrProp(*control, "Caption"));
        EXPECT_GE(control->Width(), control->Widget()->fontMetrics().horizontalAdvance(name));
        EXPECT_GT(control->Height(), 6);
    }
    EXPECT_TRUE(orv::testing::SaveShot(d->Window()->Widget(), "frame_designer_new_controls.png"));
}

// Ctrl+S in the designer's own window saves its class, as the class editor's
// does.
TEST_F(FrameDesignerTest, TheDesignersSaveKeySavesItsClass)
{
    TFrameDesigner* d = OpenNew("KeyedFrame");
    ASSERT_NE(nullptr, d);
    Place(d->Window(), "TKsLabel");
    ASSERT_TRUE(ObjText(d)->Modified);
    QWidget* window = d->Window()->Widget();
    // The window must really be active before the key is sent. The key goes to the focused child
    // when there is one, as a real keystroke would.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S saves the class: Modified clears, and the stored design now holds the label.
    EXPECT_FALSE(ObjText(d)->Modified);
    EXPECT_NE(std::string::npos, StoredForm("KeyedFrame").find("TKsLabel1"));
}

// Ctrl+S in the inspector saves the designer's class with the value still
// being typed in its row; a read-only class is not saved.
TEST_F(FrameDesignerTest, TheSaveKeyInTheInspectorSavesWithTheTypedValue)
{
    TFrameDesigner* d = OpenNew("InspectedFrame");
    ASSERT_NE(nullptr, d);
    Place(d->Window(), "TKsLabel");
    ASSERT_EQ("TKsLabel1", Shown());
    Type("Caption", "Saved");
    ASSERT_TRUE(ObjText(d)->Modified);
    TInspectorView& view = inspector->View();
    TInspectorModel& m = inspector->Model();
    m.SelectRow(m.IndexOfRow("Caption"));
    QWidget* window = inspector->Widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Ctrl+A selects the row's text so the typed value replaces it. EditModified confirms the new
    // text is still uncommitted when Ctrl+S arrives.
    QWidget* edit = view.EditControl->Widget();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "Typed, not confirmed");
    ASSERT_TRUE(m.EditModified());
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S first commits the typed value to the caption and then saves, so both the label and
    // the stored design carry it.
    EXPECT_FALSE(ObjText(d)->Modified);
    EXPECT_EQ("Typed, not confirmed",
              component::GetStrProp(*d->Frame()->FindComponent("TKsLabel1"), "Caption"));
    EXPECT_NE(std::string::npos, StoredForm("InspectedFrame").find("Typed, not confirmed"));

    // Nothing is written for a class opened read-only.
    ObjText(d)->ReadOnly = true;
    const std::string stored = StoredForm("InspectedFrame");
    QTest::keyClicks(edit, " more");
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(stored, StoredForm("InspectedFrame"));
}

TEST_F(FrameDesignerTest, PaletteNamesAndTheActiveWindowOwnsTheEditor)
{
    rps->CreateClass("FrameOne", "SysFrameEdit");
    rps->CreateClass("FrameTwo", "SysFrameEdit");
    store->Commit();
    TFrameDesigner* one = Open("FrameOne");
    ASSERT_NE(nullptr, one);
    std::vector<std::string> names;
    // Each palette label takes the next number: TKsLabel1, TKsLabel2, TKsLabel3.
    for (int i = 0; i < 3; ++i)
        names.push_back(one->Window()->AddControl("TKsLabel")->Name());
    EXPECT_EQ((std::vector<std::string>{"TKsLabel1", "TKsLabel2", "TKsLabel3"}), names);
    one->Frame()->FindComponent("TKsLabel1")->SetName("TKsLabel9");
    // After TKsLabel1 is renamed to TKsLabel9, the names in use end in 9, 2 and 3, so the lowest
    // free number, 1, is used again.
    EXPECT_EQ("TKsLabel1", one->Window()->AddControl("TKsLabel")->Name());

    TFrameDesigner* two = Open("FrameTwo");
    ASSERT_NE(nullptr, two);
    // Opening and showing the second designer moves the shared form editor to its frame.
    EXPECT_EQ(two->Frame(), SharedFormEditor()->Root());
    // Activating a window moves the form editor (and its handles) there.
    one->Window()->Activate();
    // Activating a window moves both the editor's root and its designer to that window's frame.
    EXPECT_EQ(one->Frame(), SharedFormEditor()->Root());
    EXPECT_EQ(one, SharedFormEditor()->Designer());
    // Closing the other designer leaves the editor where it is.
    editor->RemoveClass(ObjText(two));
    EXPECT_EQ(one->Frame(), SharedFormEditor()->Root());
    // Adding a control to the active designer keeps the editor on that designer's frame.
    EXPECT_EQ("TKsMemo1", one->Window()->AddControl("TKsMemo")->Name());
    EXPECT_EQ(one->Frame(), SharedFormEditor()->Root());
}

} // namespace
} // namespace orv::repository::designer::form::test
