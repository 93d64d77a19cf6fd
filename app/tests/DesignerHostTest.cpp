#include "app/tests/OvmTestSupport.h"

#include "core/ShellServices.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Lists.h"
#include "platform/ui/TreeView.h"
#include "reports/ReportGates.h"
#include "reports/TfrReport.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/DesignerService.h"
#include "repository/designer/TfmOvProjExpl.h"

using namespace orv;
using namespace orv::app::test;
using namespace orv::repository::designer;

namespace {

class DesignerHostTest : public OvmTest
{
};

TEST_F(DesignerHostTest, TheShellOpensTheSystemDesignerAndTheReportGatesReachTheGateway)
{
    StartAndShow();
    core::TShellServices& services = core::ShellServices();
    ASSERT_NE(nullptr, services.Designer);
    ASSERT_TRUE(services.SectionTarget);
    EXPECT_TRUE(services.SectionTarget("REPOSITORY"));
    EXPECT_TRUE(services.SectionTarget("PROJECT"));

    int extended = 0;
    RegisterSystemDesignerExtension([&](TfmOvProjExpl& window) {
        ++extended;
        EXPECT_NE(nullptr, window.pcMain);
    });
    services.Designer->ShowDesigner();
    ClearSystemDesignerExtensions();
    EXPECT_EQ(1, extended);
    ASSERT_NE(nullptr, fmOvProjExpl());
    EXPECT_TRUE(fmOvProjExpl()->Visible());
    EXPECT_EQ("Object", fmOvProjExpl()->tvMain->Items().Root(0)->Text());
    EXPECT_EQ("MAIN", fmOvProjExpl()->cbxRPS->Text());
    // The placement with the class page's width is kept per user.
    fmOvProjExpl()->pcMain->SetWidth(250);
    fmOvProjExpl()->Close();
    EXPECT_FALSE(fmOvProjExpl()->Visible());
    const std::string placement = core::dm->DesignerRegistry().ReadString("Designer Explorer");
    EXPECT_NE(std::string::npos, placement.find("\\250\\")) << placement;
    fmOvProjExpl()->pcMain->SetWidth(300);
    services.Designer->ShowDesigner();
    EXPECT_EQ(250, fmOvProjExpl()->pcMain->Width());

    // The report gates' factories arrive in the gateway; the report's own
    // design stream goes through its designer and back.
    ClearDesignerFactories();
    reports::RegisterReportGates();
    EXPECT_EQ(4u, DesignerFactoryList().size());
    EXPECT_EQ(1, FindRegisteredFactory("sysframeedit")->Kind());
    TDesignerFactory* report = FindRegisteredFactory("Report");
    ASSERT_NE(nullptr, report);
    EXPECT_EQ(2, report->Kind());
    IKestrinClassInterface* first = report->CreateDesigner(nullptr);
    ASSERT_NE(nullptr, first);
    static_cast<reports::TfrReport*>(first->GetRoot())->SetName("Report1");
    const std::string stream = first->SaveToStream(nullptr);
    EXPECT_FALSE(stream.empty());
    IKestrinClassInterface* second = report->CreateDesigner(nullptr);
    second->LoadFromStream(stream, second->GetRoot());
    EXPECT_EQ(stream, second->SaveToStream(nullptr));
    first->Free();
    second->Free();
    ClearDesignerFactories();
}

} // namespace
