/*
 * Drives the property inspector's events tab against a real class editor. SetUp stores a class
 * Grid1 made by a registered test designer, opens it in a TfmOvEditor and shows the inspector, and
 * TearDown undoes this in reverse order. EditEvent hands objects to the inspector under the
 * fixture's designer, switches to the events tab and double-clicks the OnClick row. The tests then
 * read the editor's class object. The first test covers a component, a repeated edit, the root, a
 * two-object selection and saving. The second checks that a designer with no owner object leaves
 * the editor's class untouched.
 */
#include "repository/designer/inspector/PropertyInspector.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/TreeView.h"
#include "repository/designer/TfmOvEditor.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/tests/InspectorTestSupport.h"
#include "repository/designer/tests/DesignerTestSupport.h"

#include <gtest/gtest.h>

namespace orv::repository::designer {
namespace {

using namespace platform::component;

// The class editor on a real repository, a class designed by the test
// designer, and the inspector making its event procedures.
class EventProcedureTest : public test::DesignerTestBase
{
protected:
    void SetUp() override
    {
        DesignerTestBase::SetUp();
        platform::ui::TDialogService::Reset();
        test::RegisterInspectorTestClasses();
        RegisterDesignerFactory("SYSFRAMEGRID", 3,
                                [](TComponent* owner) -> IKestrinClassInterface* { return new test::TTestDesigner(owner); });
        // The sys designer reaches the open editor's core through this lookup, so it yields null
        // until the editor below is made and after TearDown deletes it.
        SetSysDesigner(std::make_unique<TSysDesigner>([] { return fmOvEditor() ? &fmOvEditor()->Core() : nullptr; }));
        Define("Grid1", "SysFrameGrid", {}, true);
        store->Commit();
        fmOvEditor() = new TfmOvEditor(nullptr);
        fmOvEditor()->OpenClass(rps, "Grid1", false);
        ShowPropertyInspector();
    }
    void TearDown() override
    {
        // The inspector goes first because it may still hold a selection of objects from the
        // editor's designer.
        FreePropertyInspector();
        delete fmOvEditor();
        platform::ui::TDialogService::Reset();
        DesignerTestBase::TearDown();
    }
    // The event row of the selection, double-clicked.
    void EditEvent(std::initializer_list<TPersistent*> objects)
    {
        TKestrinSelectionList list = test::SelectionOf(objects);
        TRAPropertyInspector* pi = PropertyInspector();
        pi->SetSelection(designer, &list);
        // Tab 1 is the events tab, whose rows are the event properties such as OnClick.
        pi->SetTabIndex(1);
        TInspectorModel& m = pi->Model();
        m.SelectRow(m.IndexOfRow("OnClick"));
        // ASSERT in a void helper only returns from the helper, so the test itself goes on after a
        // failure here.
        ASSERT_GE(m.ItemIndex(), 0);
        m.EditRow();
    }

    // Handed to SetSelection by EditEvent; it starts null, so each test sets it before editing.
    IKestrinClassInterface* designer = nullptr;
};

TEST_F(EventProcedureTest, EventRowsMakeTheProcedureUnderTheComponentOrTilde)
{
    TMyObjText* obj = fmOvEditor()->Current();
    ASSERT_NE(nullptr, obj);
    designer = obj->Designer();
    auto* d = dynamic_cast<test::TTestDesigner*>(designer);
    ASSERT_NE(nullptr, d);
    test::TTestThing* button = d->AddThing("Button1");
    // Cleared so that the check after the edit shows that the edit itself marked the class
    // changed.
    obj->Modified = false;

    EditEvent({button});
    TFunctionRec* rec = obj->Functions.Find("OnClick", "Button1");
    ASSERT_NE(nullptr, rec);
    EXPECT_EQ(button, rec->Component);
    EXPECT_TRUE(obj->Modified);
    platform::ui::TTreeNode* node = fmOvEditor()->FindProcNode("OnClick", "Button1");
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(node, fmOvEditor()->tvProcs->Selected());
    EXPECT_TRUE(fmOvEditor()->Visible());

    // Again: the same procedure is shown, not a second one.
    const int count = obj->Functions.Count();
    EditEvent({button});
    fprintf(stderr, "DBG item=%d rows=%d cur=%p obj=%p\n", PropertyInspector()->Model().ItemIndex(), PropertyInspector()->Model().RowCount(), (void*)fmOvEditor()->Current(), (void*)obj);
    EXPECT_EQ(count, obj->Functions.Count());

    // The root's procedures are keyed by the name "~" rather than by a component name.
    EditEvent({d->Form()});
    EXPECT_NE(nullptr, obj->Functions.Find("OnClick", "~"));

    // Two objects at once: nothing.
    test::TTestThing* other = d->AddThing("Button2");
    EditEvent({button, other});
    // Only the "~" procedure was added since count was taken; the two-object edit made none.
    EXPECT_EQ(count + 1, obj->Functions.Count());

    // Saved with the class and back after reading it again.
    fmOvEditor()->Save();
    store->Commit();
    // After the commit the repository's function table holds exactly one row for Button1's
    // OnClick.
    EXPECT_EQ("1", Value("select count(*) from KSN$RPS_FUNC where Name='OnClick' and VarName='Button1' and IsLock=1"));
}

// Objects no class designs (a prepared report page) have no procedures: the
// class editor keeps the class it shows, and nothing is made in it.
TEST_F(EventProcedureTest, ObjectsOfNoClassMakeNoProcedureInTheEditorsClass)
{
    TMyObjText* obj = fmOvEditor()->Current();
    ASSERT_NE(nullptr, obj);
    // Built with no owner, this designer has no owner object, so it designs no class.
    test::TTestDesigner loose(nullptr);
    ASSERT_EQ(nullptr, loose.GetOwnerObject());
    designer = &loose;
    test::TTestThing* button = loose.AddThing("Button1");
    obj->Modified = false;
    const int count = obj->Functions.Count();
    EditEvent({button});
    fprintf(stderr, "DBG item=%d rows=%d cur=%p obj=%p\n", PropertyInspector()->Model().ItemIndex(), PropertyInspector()->Model().RowCount(), (void*)fmOvEditor()->Current(), (void*)obj);
    EXPECT_EQ(count, obj->Functions.Count());
    EXPECT_EQ(nullptr, obj->Functions.Find("OnClick", "Button1"));
    EXPECT_FALSE(obj->Modified);
    EXPECT_EQ(obj, fmOvEditor()->Current());
    // The selection is dropped while loose and its button still exist, since both end with this
    // scope.
    PropertyInspector()->SetSelection(nullptr, nullptr);
}

} // namespace
} // namespace orv::repository::designer
