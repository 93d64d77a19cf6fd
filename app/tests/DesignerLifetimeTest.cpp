// The windows around the designers never reach an object that is gone: the
// object-id picker, the caption editors and the inspector each outlive at
// most what they work on.
#include "app/tests/OvmTestSupport.h"

#include "app/DesignerHost.h"
#include "app/ReportHost.h"
#include "core/ShellServices.h"
#include "core/TFormsControl.h"
#include "objects/CaptionCollection.h"
#include "objects/KsContainers.h"
#include "objects/explorer/TfmExplorer.h"
#include "platform/component/ComponentPtr.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerUnit.h"
#include "reports/designer/TfrDesignerWindow.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/TfmOvEditor.h"
#include "repository/designer/TfmOvProjExpl.h"
#include "repository/designer/form/FormEditor.h"
#include "repository/designer/form/FrameDesigner.h"
#include "repository/designer/inspector/CollectionEditor.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/PropertyInspector.h"

#include <QTest>
#include <QTreeWidget>

#include <algorithm>

using namespace orv;
using namespace orv::app::test;
using namespace orv::repository::designer;
using platform::component::TPersistent;
using platform::ui::TCustomForm;

namespace {

class DesignerLifetimeTest : public OvmTest
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
        TCustomForm::ResetModalAnswers();
        platform::ui::TDialogService::Reset();
        OvmTest::TearDown();
    }
    // What the inspector shows the rows of.
    static std::vector<TPersistent*> Shown()
    {
        TKestrinSelectionList list;
        if (TRAPropertyInspector* pi = PropertyInspector())
            pi->GetSelection(list);
        std::vector<TPersistent*> items;
        for (int i = 0; i < list.Count(); ++i)
            items.push_back(list.Items(i));
        return items;
    }
    static bool Open(TCollectionEditor* editor)
    {
        const auto& open = CollectionEditors();
        return std::find(open.begin(), open.end(), editor) != open.end();
    }
    // The inspector's row of that name selected and its ellipsis pressed.
    static void EditRow(const std::string& name)
    {
        TInspectorModel& m = PropertyInspector()->Model();
        const int row = m.IndexOfRow(name);
        ASSERT_GE(row, 0) << name;
        m.SelectRow(row);
        m.EditRow();
    }
    // The first object of the picker's tree, chosen and taken with OK.
    static int PickFirstObject(objects::TfmExplorer& picker)
    {
        for (platform::ui::TTreeNode* n : picker.tvMain->Items().AllNodes())
            if (const int id = objects::TfmExplorer::NodeID(n); id > 0) {
                picker.tvMain->SetSelected(n);
                picker.PickSource = picker.tvMain;
                picker.ClickPickOK();
                return id;
            }
        return 0;
    }
};

// While the object-id picker is open nobody can select another action (or
// close the class), which would free the row that takes the pick.
TEST_F(DesignerLifetimeTest, TheObjectIdPickerHoldsEveryOtherWindowUntilItsPickIsWritten)
{
    StartAndShow();
    IKestrinClassInterface* designer = FindRegisteredFactory("SysAction")->CreateDesigner(nullptr);
    auto* grid = dynamic_cast<TGridDesigner*>(designer);
    ASSERT_NE(nullptr, grid);
    designer->PrepareEditor();
    designer->Show();
    TCollectionEditorModel* model = grid->Editor()->Model();
    model->Add();
    model->Add();
    auto* actions = dynamic_cast<objects::TActionsContainer*>(grid->Container());
    ASSERT_NE(nullptr, actions);
    auto* first = static_cast<objects::TActionsCollectionItem*>(actions->Actions()->Items(0));
    auto* second = static_cast<objects::TActionsCollectionItem*>(actions->Actions()->Items(1));
    ShowPropertyInspector();
    designer->SelectComponent(first);
    ASSERT_EQ((std::vector<TPersistent*>{first}), Shown());

    QTreeWidget* list = grid->Editor()->ListView1->List();
    int picked = 0;
    bool modal = false;
    auto atPicker = [&](objects::TfmExplorer& picker) {
        EXPECT_EQ("EXPL_PROP_INSPECTOR", picker.LayoutKey);
        // A person's click on the other action meanwhile.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        platform::ui::Application().ProcessMessages();
        picked = PickFirstObject(picker);
    };
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        modal = true;
        EXPECT_FALSE(grid->Editor()->Enabled());
        EXPECT_FALSE(PropertyInspector()->Enabled());
        auto* picker = dynamic_cast<objects::TfmExplorer*>(&f);
        ASSERT_NE(nullptr, picker);
        atPicker(*picker);
    });
    EditRow("LimitGroup");
    if (!modal) {
        TCustomForm::ResetModalAnswers();
        objects::TfmExplorer* picker = nullptr;
        for (core::TfmT2Def* f : core::FormsControl()->Forms())
            if (auto* e = dynamic_cast<objects::TfmExplorer*>(f); e && e->Visible() && e->IsPicker())
                picker = e;
        ASSERT_NE(nullptr, picker);
        atPicker(*picker);
    }
    platform::ui::Application().ProcessMessages();
    EXPECT_TRUE(modal) << "the picker is shown modally";
    ASSERT_GT(picked, 0);
    EXPECT_EQ(picked, first->LimitGroup);
    EXPECT_EQ(0, second->LimitGroup);
    EXPECT_EQ((std::vector<TPersistent*>{first}), Shown());
    EXPECT_TRUE(grid->Editor()->Enabled()) << "the windows are given back";
    designer->Free();
    FreePropertyInspector();
}

// A caption editor opened from the inspector goes with the label or column
// whose captions it lists, and with the class: its Add never reaches freed
// captions.
TEST_F(DesignerLifetimeTest, ACaptionEditorClosesWithItsLabelColumnOrClass)
{
    TMyObjText* frameClass = OpenNewClass("OrderFrame", "SysFrameEdit");
    ASSERT_NE(nullptr, frameClass);
    auto* frame = dynamic_cast<form::TFrameDesigner*>(frameClass->Designer());
    ASSERT_NE(nullptr, frame);
    // The caption editor of a new label of the frame class.
    auto labelCaptions = [&] {
        platform::ui::TControl* label = frame->Window()->AddControl("TKsLabel");
        frame->SelectComponent(label);
        EditRow("Caption");
        auto* captions = dynamic_cast<objects::ICaptionTranslate*>(label)->GetCaptions();
        for (TCollectionEditor* e : CollectionEditors())
            if (e->Model()->Collection() == captions)
                return std::make_pair(label, e);
        return std::make_pair(label, static_cast<TCollectionEditor*>(nullptr));
    };
    // The caption editor of a new column of a grid designer.
    IKestrinClassInterface* columns = FindRegisteredFactory("SYSFRAMEGRID")->CreateDesigner(nullptr);
    auto* grid = dynamic_cast<TGridDesigner*>(columns);
    ASSERT_NE(nullptr, grid);
    columns->PrepareEditor();
    columns->Show();
    auto columnCaptions = [&] {
        grid->Editor()->Model()->Add();
        auto* fields = dynamic_cast<objects::TFieldsContainer*>(grid->Container());
        auto* column = static_cast<objects::TFieldsCollectionItem*>(fields->Fields()->Items(0));
        columns->SelectComponent(column);
        EditRow("Caption");
        for (TCollectionEditor* e : CollectionEditors())
            if (e->Model()->Collection() == column->GetCaptions())
                return e;
        return static_cast<TCollectionEditor*>(nullptr);
    };

    struct Case
    {
        const char* name;
        std::function<TCollectionEditor*()> open;
        std::function<void()> ownerGoes;
    };
    platform::ui::TControl* label = nullptr;
    const Case cases[] = {
        {"label deleted",
         [&] {
             auto [made, editor] = labelCaptions();
             label = made;
             return editor;
         },
         [&] {
             form::TFormEditor* e = form::SharedFormEditor();
             e->ClearSelection();
             e->AddToSelection(label);
             e->DeleteSelected();
         }},
        {"column deleted", columnCaptions, [&] {
             grid->Editor()->Model()->SetSelection({0});
             grid->Editor()->Model()->Delete();
         }},
        {"grid designer freed", columnCaptions, [&] { columns->Free(); }},
        {"frame class closed", [&] { return labelCaptions().second; },
         [&] {
             frameClass->SetModified(false);
             fmOvEditor()->Core().RemoveClass(frameClass);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCollectionEditor* editor = c.open();
        ASSERT_NE(nullptr, editor);
        EXPECT_TRUE(editor->Visible());
        c.ownerGoes();
        platform::ui::Application().ProcessMessages();
        const bool open = Open(editor);
        EXPECT_FALSE(open) << "the editor went with its captions";
        // What a person's Add would do in an editor left open.
        if (open)
            editor->AddCmd->Execute();
    }
    FreePropertyInspector();
}

// The inspector lets go of a designer's objects when the designer's window
// closes, and of objects freed by anyone, shown or kept while it is hidden.
TEST_F(DesignerLifetimeTest, TheInspectorEmptiesWhenItsDesignerClosesOrItsObjectsAreFreed)
{
    TMyObjText* report = OpenNewClass("StockReport", "Report");
    ASSERT_NE(nullptr, report);
    reports::designer::TfrDesignerWindow* window = app::ReportDesignerWindow(report->Designer());
    ASSERT_NE(nullptr, window);
    auto& d = window->Designer();
    d.Options.EditAfterInsert = false;
    platform::ui::TPaintBox* s = window->Surface;
    const platform::ui::TShiftState left = 1u << platform::ui::ssLeft;
    auto drag = [&](int x0, int y0, int x1, int y1) {
        s->OnMouseMove(s, 0, x0, y0);
        s->OnMouseDown(s, platform::ui::mbLeft, left, x0, y0);
        s->OnMouseMove(s, left, x1, y1);
        s->OnMouseUp(s, platform::ui::mbLeft, 0, x1, y1);
    };
    d.Tool = reports::designer::toolText;
    drag(60, 60, 180, 80);
    d.Tool = reports::designer::toolSelect;
    ASSERT_EQ(1u, d.Report->Pages[0]->Objects.size());
    reports::TfrView* memo = d.Report->Pages[0]->Objects[0];
    drag(memo->x + 5, memo->y + 5, memo->x + 5, memo->y + 5);
    ASSERT_EQ((std::vector<TPersistent*>{memo}), Shown());
    TRAPropertyInspector* pi = PropertyInspector();
    ASSERT_TRUE(pi->Visible());

    platform::ui::TDialogService::AnswerMessage(platform::ui::mrNo);
    window->Close();
    EXPECT_FALSE(window->Visible());
    EXPECT_TRUE(Shown().empty()) << "the closed designer's report is let go";
    EXPECT_EQ(nullptr, pi->Designer());
    EXPECT_EQ(0, pi->Model().RowCount());
    platform::ui::TDialogService::Reset();
    report->SetModified(false);
    fmOvEditor()->Core().RemoveClass(report);

    // Labels of a frame class freed by code that tells nobody: shown, and
    // kept by the hidden inspector for its next show.
    TMyObjText* frameClass = OpenNewClass("OrderFrame", "SysFrameEdit");
    auto* frame = dynamic_cast<form::TFrameDesigner*>(frameClass->Designer());
    ASSERT_NE(nullptr, frame);
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        ShowPropertyInspector();
        platform::ui::TControl* label = frame->Window()->AddControl("TKsLabel");
        frame->SelectComponent(label);
        ASSERT_EQ((std::vector<TPersistent*>{label}), Shown());
        if (hidden)
            pi->Close();
        delete label;
        EXPECT_TRUE(Shown().empty());
        ShowPropertyInspector();
        pi->RefreshValues();
        EXPECT_EQ(0, pi->Model().RowCount());
        // The designer's next selection is shown as ever.
        frame->SelectComponent(frame->Frame());
        EXPECT_EQ((std::vector<TPersistent*>{frame->Frame()}), Shown());
    }
    frameClass->SetModified(false);
    fmOvEditor()->Core().RemoveClass(frameClass);
    FreePropertyInspector();
}

} // namespace

// At the program's end the open report designer window goes with the
// report engine, also one a report class opened; its class lets go of it.
TEST_F(DesignerLifetimeTest, TheProgramEndFreesTheOpenReportDesignerWindow)
{
    // The program's own report slot, as the main window ends it.
    const bool installed = core::ShellServices().Reports != nullptr;
    if (!installed)
        app::RegisterReportServices();
    ASSERT_NE(nullptr, core::ShellServices().Reports);
    TMyObjText* report = OpenNewClass("EndReport", "Report");
    ASSERT_NE(nullptr, report);
    platform::component::TComponentPtr<reports::designer::TfrDesignerWindow> window(
        app::ReportDesignerWindow(report->Designer()));
    ASSERT_TRUE(window);
    EXPECT_EQ(window.Get(), reports::designer::ReportDesignerWindow());
    core::ShellServices().Reports->DoneReportDesigner();
    EXPECT_FALSE(window) << "the open window is freed";
    EXPECT_EQ(nullptr, reports::designer::ReportDesignerWindow());
    EXPECT_EQ(nullptr, app::ReportDesignerWindow(report->Designer()));
    // Nothing left to free: a second end is harmless, and so is the class.
    core::ShellServices().Reports->DoneReportDesigner();
    EXPECT_EQ(nullptr, reports::designer::ReportDesignerWindow());
    report->SetModified(false);
    fmOvEditor()->Core().RemoveClass(report);
    if (!installed)
        core::ShellServices().Reports.reset();
}

// The program has one report designer window: opening a second report class
// lets the first one's window go, asking first about its unsaved design;
// Cancel keeps that window and opens none for the second class.
TEST_F(DesignerLifetimeTest, OneReportDesignerWindowForTheProgram)
{
    TMyObjText* first = OpenNewClass("FirstReport", "Report");
    ASSERT_NE(nullptr, first);
    platform::component::TComponentPtr<reports::designer::TfrDesignerWindow> window(
        app::ReportDesignerWindow(first->Designer()));
    ASSERT_TRUE(window);
    window->Designer().SetModified(true);

    platform::ui::TDialogService::AnswerMessage(platform::ui::mrCancel);
    TMyObjText* second = OpenNewClass("SecondReport", "Report");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0, platform::ui::TDialogService::PendingAnswers()) << "the first design was asked about";
    EXPECT_TRUE(window) << "Cancel keeps the first window";
    EXPECT_EQ(window.Get(), reports::designer::ReportDesignerWindow());
    EXPECT_EQ(nullptr, app::ReportDesignerWindow(second->Designer()));
    EXPECT_TRUE(first->Modified);

    platform::ui::TDialogService::AnswerMessage(platform::ui::mrNo);
    second->Designer()->Show();
    EXPECT_EQ(0, platform::ui::TDialogService::PendingAnswers());
    EXPECT_FALSE(window) << "the first window goes";
    reports::designer::TfrDesignerWindow* secondWindow = app::ReportDesignerWindow(second->Designer());
    ASSERT_NE(nullptr, secondWindow);
    EXPECT_EQ(secondWindow, reports::designer::ReportDesignerWindow());
    EXPECT_EQ(nullptr, app::ReportDesignerWindow(first->Designer()));
    platform::ui::TDialogService::Reset();
    for (TMyObjText* c : {second, first}) {
        c->SetModified(false);
        fmOvEditor()->Core().RemoveClass(c);
    }
}

// The report designer's modified flag is its class's: code edited while the
// window was closed stays unsaved when the window shows again, is asked
// about when another report wants the window, and stays unsaved when the
// design's own changes are dropped with No.
TEST_F(DesignerLifetimeTest, CodeEditedWhileTheReportDesignerWasClosedStaysUnsaved)
{
    TMyObjText* first = OpenNewClass("FirstReport", "Report");
    ASSERT_NE(nullptr, first);
    platform::component::TComponentPtr<reports::designer::TfrDesignerWindow> window(
        app::ReportDesignerWindow(first->Designer()));
    ASSERT_TRUE(window);
    window->Close();
    ASSERT_FALSE(window->Visible());
    first->SetModified(true); // as typing in the class editor does

    first->Designer()->Show();
    ASSERT_TRUE(window->Visible());
    EXPECT_TRUE(first->Modified) << "showing the window declared the class saved";
    EXPECT_TRUE(window->Button("FileBtn3")->Enabled());

    // A change of the design, dropped on closing: the code stays unsaved.
    window->Designer().SetModified(true);
    platform::ui::TDialogService::AnswerMessage(platform::ui::mrNo);
    window->Close();
    EXPECT_EQ(0, platform::ui::TDialogService::PendingAnswers()) << "closing asked nothing";
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->Visible());
    EXPECT_TRUE(first->Modified);

    // Another report wants the window: the closed one's class is asked about.
    platform::ui::TDialogService::AnswerMessage(platform::ui::mrCancel);
    TMyObjText* second = OpenNewClass("SecondReport", "Report");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0, platform::ui::TDialogService::PendingAnswers()) << "the unsaved class was not asked about";
    EXPECT_TRUE(window) << "Cancel keeps the window";
    EXPECT_TRUE(first->Modified);
    platform::ui::TDialogService::Reset();
    for (TMyObjText* c : {second, first}) {
        c->SetModified(false);
        fmOvEditor()->Core().RemoveClass(c);
    }
}
