#include "reports/designer/TfrHubDesignerHost.h"
#include "reports/designer/TfrDesignerPage.h"

#include "reports/tests/ReportTestSupport.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/SysDesigner.h"

namespace orv::reports::designer::test {

using namespace repository::designer;
using reports::test::ReportTest;

namespace {

// A hub that only records what it was asked to save.
class RecordingHub : public TCustomSysDesigner
{
public:
    std::vector<IKestrinClassInterface*>* Saved;
    explicit RecordingHub(std::vector<IKestrinClassInterface*>* saved) : Saved(saved) {}
    void ComponentsRenamed(IKestrinClassInterface*) override {}
    void PrepareCommit(repository::IDesignClassLoader*, const std::string&, bool) override {}
    void CloseClass(repository::IDesignClassLoader*, const std::string&) override {}
    void UndoClass(repository::IDesignClassLoader*, const std::string&) override {}
    void CloseObjText(TClassContainer*) override {}
    void SaveDesigner(IKestrinClassInterface* d) override { Saved->push_back(d); }
    void RefreshDesigner(IKestrinClassInterface*) override {}
    IKestrinClassInterface* GetCurrentDesigner() override { return nullptr; }
};

} // namespace

class HubHostTest : public ReportTest
{
};

TEST_F(HubHostTest, NamesMarksTheClassAndSavesThroughTheHub)
{
    std::vector<IKestrinClassInterface*> saved;
    SetSysDesigner(std::make_unique<RecordingHub>(&saved));
    auto container = NewClassContainer<TClassContainer>();
    auto* report = NewReport().release();
    auto* gate = new TComponentDesigner(nullptr, report);
    container->SetDesigner(gate);
    AddPage(*report);
    AddMemo(report->Pages[0], "Memo1", 10, 10, 40, 20, "");

    TfrHubDesignerHost host(gate);
    host.Question = [](const std::string& q) { return q == "Save changes?" ? anYes : anCancel; };
    {
        TfrDesignerForm form(report, &host);
        form.Show();
        EXPECT_FALSE(container->Modified);
        form.Tool = toolText;
        form.Surface().PageMouseMove(0, 80, 80);
        form.Surface().PageMouseDown(mbLeft, 0, 80, 80);
        form.Surface().PageMouseUp(mbLeft, 0, 80, 80);
        ASSERT_EQ(report->Pages[0]->Objects.size(), 2u);
        EXPECT_EQ(report->Pages[0]->Objects[1]->Name(), "Memo2");
        EXPECT_TRUE(container->Modified);
        EXPECT_TRUE(form.CloseQuery());
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0], gate);
    }
    container->FreeDesigner();
    SetSysDesigner(nullptr);
}

} // namespace orv::reports::designer::test
