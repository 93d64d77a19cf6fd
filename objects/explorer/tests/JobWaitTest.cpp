// A job over the explorer's rows and the windows around it: while the wait
// window holds the program, the explorer's X and the main window's X close
// nothing under the job's loop.
#include "objects/explorer/tests/ExplorerFixture.h"

#include "objects/FrameServices.h"
#include "objects/TExplTabContainer.h"
#include "objects/TfrGridObject.h"

#include "core/TfmMainWait.h"
#include "platform/grid/DBGrid.h"
#include "platform/os/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TreeView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace orv;
using namespace orv::objects;
using platform::ui::Application;
using platform::ui::TCustomForm;
using platform::ui::TTreeNode;

namespace {

// The window system's close (an X, Alt+F4), arriving with the next events.
void PostCloseButton(TCustomForm& form)
{
    QCoreApplication::postEvent(form.Widget(), new QCloseEvent());
}

class ExplorerJobTest : public test::ExplorerTest
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        Exec("insert into KSN$TableMaster (NAME, TableName) values ('PARTS', '')");
        const int view = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (" + std::to_string(view) +
             ", 0, 'PARTS', '{' || uuid_to_char(gen_uuid()) || '}')");
        folder = NewObject(0, true, "Parts");
        Exec("update KSN$GROUP set ViewID = " + std::to_string(view) + " where ID = " + std::to_string(folder));
        for (int i = 0; i < Rows; ++i)
            NewObject(folder, false, "Part " + std::to_string(i));
        // Every progress call is a throttled update: the window shows and
        // the loop takes the events at each row.
        core::TfmMainWait::SetTickSource([this] { return now += 600; });
        wait = std::make_unique<core::TfmMainWait>(nullptr);
        core::fmMainWait = wait.get();
        saved = FrameServices();
    }
    void TearDown() override
    {
        FrameServices() = saved;
        ExplorerTest::TearDown();
        wait.reset();
        core::TfmMainWait::SetTickSource(nullptr);
        Application().ClearTerminated();
    }

    static constexpr int Rows = 40;
    int folder = 0;
    uint32_t now = 100000;
    std::unique_ptr<core::TfmMainWait> wait;
    TFrameServices saved;
};

// During an export over every row the explorer's X and the main window's X
// bring the wait window forward: the explorer keeps its view and the job
// goes over every row; the main window asks nothing. Once the job is done,
// the windows take clicks and the explorer's X closes it again.
TEST_F(ExplorerJobTest, TheExplorersAndTheMainWindowsCloseWaitForARunningJob)
{
    auto mainForm = std::make_unique<platform::ui::TForm>(nullptr);
    int asked = 0;
    mainForm->OnCloseQuery.Set([&](platform::component::TObject*, bool&) { ++asked; });
    const TCustomForm* previousMain = Application().MainForm();
    Application().SetMainForm(mainForm.get());
    mainForm->Show();
    Start();
    TfmExplorer* e = NewExplorer();
    e->ShowRoot(true);
    for (TTreeNode* n : e->tvMain->Items().AllNodes())
        if (TfmExplorer::NodeID(n) == folder)
            e->tvMain->SetSelected(n);
    e->timer->Expire();
    auto* grid = dynamic_cast<TfrGridObject*>(e->MainContainer->CurrentFrame);
    ASSERT_NE(nullptr, grid) << "the folder's default grid";
    for (int row = 0; row < Rows; ++row)
        grid->Grid->ToggleRowSelection(row, 0);
    ASSERT_EQ(static_cast<size_t>(Rows), grid->Grid->SelectedRows().size());

    std::vector<int> exported;
    bool waitShown = false;
    FrameServices().HasDataFile = [] { return true; };
    FrameServices().BeginExport = [] {};
    FrameServices().EndExport = [] {};
    FrameServices().ExportObject = [&](int id) {
        exported.push_back(id);
        if (exported.size() == 3) {
            waitShown = wait->Visible();
            PostCloseButton(*e);
            PostCloseButton(*mainForm);
        }
    };
    grid->ExportObjects();

    EXPECT_TRUE(waitShown);
    EXPECT_EQ(static_cast<size_t>(Rows), exported.size()) << "the job went over every row";
    EXPECT_TRUE(e->Visible()) << "the explorer's X closed nothing";
    EXPECT_EQ(grid, e->MainContainer->CurrentFrame);
    EXPECT_EQ(0, asked) << "no close question over the running job";
    EXPECT_TRUE(mainForm->Visible());
    EXPECT_FALSE(Application().Terminated());
    EXPECT_FALSE(wait->Visible());
    EXPECT_TRUE(e->Enabled());
    EXPECT_TRUE(mainForm->Enabled());

    // The job done, the explorer's X closes it.
    QCloseEvent close;
    QCoreApplication::sendEvent(e->Widget(), &close);
    EXPECT_FALSE(e->Visible());
    Application().SetMainForm(const_cast<TCustomForm*>(previousMain));
}

} // namespace
