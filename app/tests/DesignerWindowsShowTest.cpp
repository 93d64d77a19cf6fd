// The class editor, the frame designer and the inspector as a person meets
// them in the running program: where they stand, what survives a commit and
// the end of the program.

#include "app/tests/OvmTestSupport.h"

#include "core/ShellServices.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"
#include "core/TfmMain.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Menus.h"
#include "platform/editor/SourceEdit.h"
#include "platform/ui/TreeView.h"
#include "repository/designer/DesignDialogs.h"
#include "repository/designer/SysDesigner.h"
#include "repository/designer/TfmOvEditor.h"
#include "repository/designer/TfmOvProjExpl.h"
#include "repository/designer/form/FormEditor.h"
#include "repository/designer/form/FrameDesigner.h"
#include "platform/component/Collection.h"
#include "platform/ui/ActnList.h"
#include "repository/designer/inspector/CollectionEditor.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "repository/designer/inspector/TInspectorView.h"

using namespace orv;
using namespace orv::app::test;
using namespace orv::repository::designer;

namespace {

class DesignerWindowsShowTest : public OvmTest
{
protected:
    // Closing the main window ends the message loop; the next test starts
    // a program of its own.
    void TearDown() override
    {
        OvmTest::TearDown();
        platform::ui::Application().ClearTerminated();
    }
    // Commit answered with "Keep Edit" ticked.
    static void CommitKeepingTheEdit(const std::string& name)
    {
        platform::ui::TCustomForm::AnswerModal([](platform::ui::TCustomForm& f) {
            auto& dialog = static_cast<TfmOvCommitDlg&>(f);
            dialog.cbKeepEdit->SetChecked(true);
            dialog.btOK->Click();
        });
        fmOvProjExpl()->CommitClass(name);
    }
    TMyObjText* OpenNewFrameClass(const std::string& name)
    {
        StartAndShow();
        core::ShellServices().Designer->ShowDesigner();
        fmOvProjExpl()->RepositoryPtr()->CreateClass(name, "SysFrameEdit");
        fmOvProjExpl()->OpenClass(name, false);
        return fmOvEditor()->Current();
    }
};

// Closing the program closes the classes first, which ends the frame
// designer; the inspector stays until the main window closes, so what the
// person set on it is written then, and goes with that close: the
// designers freed at the program's end find no inspector.
TEST_F(DesignerWindowsShowTest, TheInspectorsSettingsAreWrittenAtExitWhileAFrameClassIsOpen)
{
    TMyObjText* obj = OpenNewFrameClass("ExitFrame");
    ASSERT_NE(nullptr, obj);
    TRAPropertyInspector* pi = PropertyInspector();
    ASSERT_TRUE(pi && pi->Visible());
    // A click on the designed frame shows it in the inspector.
    obj->Designer()->SelectComponent(nullptr);
    ASSERT_EQ(obj->Designer(), pi->Designer());
    pi->View().SetSplit(77);
    pi->View().OnSplitterMoved();
    pi->View().miStayOnTop->Click();
    platform::ui::TDialogService::AnswerMessage(platform::ui::mrNo);
    core::fmMain->Close();
    EXPECT_FALSE(core::fmMain->Visible());
    EXPECT_EQ(nullptr, PropertyInspector());
    const std::string placement = core::dm->DesignerRegistry().ReadString("Property Inspector");
    EXPECT_NE(std::string::npos, placement.find("\\77\\1")) << placement;
}

// A commit that keeps the class checked out leaves the designer and the
// inspector as they were: the person goes on where he stood.
TEST_F(DesignerWindowsShowTest, ACommitWithKeepEditLeavesTheDesignerAndTheInspectorOpen)
{
    TMyObjText* obj = OpenNewFrameClass("KeptFrame");
    ASSERT_NE(nullptr, obj);
    auto* designer = dynamic_cast<form::TFrameDesigner*>(obj->Designer());
    ASSERT_NE(nullptr, designer);
    core::TfmT2Def* window = designer->Window();
    designer->SelectComponent(designer->Window()->AddControl("TKsLabel"));
    designer->Window()->SaveClass();
    TRAPropertyInspector* pi = PropertyInspector();
    ASSERT_TRUE(pi && pi->Visible());
    ASSERT_EQ(designer, pi->Designer());

    CommitKeepingTheEdit("KeptFrame");
    platform::ui::Application().ProcessMessages();
    EXPECT_EQ(obj, fmOvEditor()->Current());
    EXPECT_EQ(designer, obj->Designer()) << "the designer was not made anew";
    EXPECT_TRUE(window->Visible());
    EXPECT_FALSE(obj->ReadOnly);
    EXPECT_TRUE(pi->Visible());
    EXPECT_EQ(designer, pi->Designer());
}

// The three windows open side by side, and where the person puts the class
// editor and the frame designer is where they open after a restart.
TEST_F(DesignerWindowsShowTest, TheDesignerWindowsOpenBesideEachOtherAndKeepTheirPlaces)
{
    TMyObjText* obj = OpenNewFrameClass("PlacedFrame");
    ASSERT_NE(nullptr, obj);
    auto* designer = dynamic_cast<form::TFrameDesigner*>(obj->Designer());
    ASSERT_NE(nullptr, designer);
    core::TfmT2Def* window = designer->Window();
    TRAPropertyInspector* pi = PropertyInspector();
    ASSERT_TRUE(pi && pi->Visible());
    platform::ui::Application().ProcessMessages();
    EXPECT_GE(window->Left(), pi->Left() + pi->Width()) << "the designer stands clear of the inspector";

    // Moved by the person, then the program ends.
    window->SetBounds(300, 120, 420, 380);
    window->NotePlacementChanged();
    TfmOvEditor* editor = fmOvEditor();
    editor->SetBounds(40, 500, 610, 300);
    editor->NotePlacementChanged();
    platform::ui::TDialogService::AnswerMessage(platform::ui::mrNo);
    core::fmMain->Close();
    EXPECT_EQ(0u, core::dm->DesignerRegistry().ReadString("Frame Designer").find("300\\120\\420\\380\\"))
        << core::dm->DesignerRegistry().ReadString("Frame Designer");
    EXPECT_EQ(0u, core::dm->DesignerRegistry().ReadString("Source Editor").find("40\\500\\610\\300\\"))
        << core::dm->DesignerRegistry().ReadString("Source Editor");
}

// A field container's class opens its list beside the inspector, which shows
// the container and then the item picked; a commit that keeps the class
// checked out leaves both, as it does for a frame.
TEST_F(DesignerWindowsShowTest, TheGridDesignersListAndInspectorBehaveAsTheFrameDesignersDo)
{
    StartAndShow();
    core::ShellServices().Designer->ShowDesigner();
    fmOvProjExpl()->RepositoryPtr()->CreateClass("ListedFields", "SysFrameGrid");
    fmOvProjExpl()->OpenClass("ListedFields", false);
    TMyObjText* obj = fmOvEditor()->Current();
    ASSERT_NE(nullptr, obj);
    auto* designer = dynamic_cast<TGridDesigner*>(obj->Designer());
    ASSERT_NE(nullptr, designer);
    TCollectionEditor* list = designer->Editor();
    ASSERT_TRUE(list && list->Visible());
    TRAPropertyInspector* pi = PropertyInspector();
    ASSERT_TRUE(pi && pi->Visible());
    platform::ui::Application().ProcessMessages();
    EXPECT_GE(list->Left(), pi->Left() + pi->Width()) << "the list stands clear of the inspector";
    EXPECT_EQ(designer, pi->Designer());
    EXPECT_EQ(designer->Container(), pi->Model().Selection().Items(0));

    list->AddCmd->Execute();
    ASSERT_EQ(1, list->Model()->RowCount());
    platform::ui::Application().ProcessMessages();
    ASSERT_EQ(1, pi->Model().Selection().Count());
    EXPECT_EQ(static_cast<platform::component::TPersistent*>(list->Model()->Collection()->Items(0)),
              pi->Model().Selection().Items(0));
    fmOvEditor()->Save();
    CommitKeepingTheEdit("ListedFields");
    platform::ui::Application().ProcessMessages();
    EXPECT_EQ(designer, obj->Designer()) << "the designer was not made anew";
    EXPECT_TRUE(list->Visible());
    EXPECT_TRUE(pi->Visible());
    EXPECT_EQ(designer, pi->Designer());
}

// Renaming a control renames the group of its event procedures; the
// procedure being edited stays open.
TEST_F(DesignerWindowsShowTest, RenamingAControlRenamesItsProcedureGroupOnly)
{
    TMyObjText* obj = OpenNewFrameClass("RenameFrame");
    ASSERT_NE(nullptr, obj);
    auto* designer = dynamic_cast<form::TFrameDesigner*>(obj->Designer());
    ASSERT_NE(nullptr, designer);
    platform::ui::TControl* label = designer->Window()->AddControl("TKsLabel");
    ASSERT_NE(nullptr, label);
    TfmOvEditor* editor = fmOvEditor();
    platform::ui::TTreeNode* proc = editor->NewProc("OnClick", label->Name(), "", "RETURN 1", label);
    ASSERT_NE(nullptr, proc);
    editor->SelectNode(proc);
    label->SetName("lbTitle");
    SysDesigner()->ComponentsRenamed(designer);
    EXPECT_EQ("lbTitle", proc->Parent()->Text());
    EXPECT_EQ(proc, editor->tvProcs->Selected()) << "the procedure stays shown";
    EXPECT_TRUE(editor->seText->Visible());
}

} // namespace
