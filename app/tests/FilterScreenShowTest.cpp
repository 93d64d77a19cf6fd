/*
 * Stores a report design as the form data of a new "Report" class and adds filter 7001 with one
 * text item named TITLE. It then installs a report UI that writes a PDF before it shows the
 * preview, and runs the report through the filter edit screen. The test types a value into the
 * screen and confirms with OK. It checks the preview caption, the PDF text as read by pdftotext,
 * and the value stored for the next run. TPdfAndPreviewUI links the two halves of the test: it
 * gets its output path before it is handed over, and the test reads back what it records.
 */
#include "app/tests/OvmTestSupport.h"

#include "core/ShellServices.h"
#include "platform/component/ComponentStream.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Form.h"
#include "objects/FilterVariables.h"
#include "objects/KsEdits.h"
#include "reports/TfrBandView.h"
#include "reports/TfrIBReport.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrPdfExport.h"
#include "reports/FrEngine.h"
#include "reports/filter/TfmEditScreen.h"
#include "reports/views/FrReportViews.h"
#include "platform/print/PreviewWindow.h"
#include "platform/base/Stream.h"
#include "repository/designer/TfmOvProjExpl.h"
#include "script/EvalClassLoader.h"

#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include "testsupport/Command.h"
#include "testsupport/WidgetShot.h"

using namespace orv;
using namespace orv::app::test;

namespace {

// Pending messages are processed first so the window is painted before it is captured. A failed
// save is only a non-fatal expectation.
void Shot(platform::ui::TControl& window, const std::string& name)
{
    platform::ui::Application().ProcessMessages();
    EXPECT_TRUE(orv::testing::SaveShot(window.Widget(), name));
}

// The program's preview, which also writes each previewed report to a PDF
// file first.
class TPdfAndPreviewUI : public reports::TfrWindowsUI
{
public:
    // Writes the PDF before the normal preview runs. It then records the preview window's caption
    // and a PNG of it. If no preview window is found, Caption stays empty and the caption check
    // fails.
    void ShowPreview(reports::TfrReport& report, const std::string& caption) override
    {
        reports::SavePreparedPdf(report, Pdf);
        reports::TfrWindowsUI::ShowPreview(report, caption);
        if (platform::print::TPreviewWindow* w = reports::ReportPreview(report)) {
            Caption = w->Caption();
            w->SavePng(orv::testing::ArtifactPath("filter-report-preview.png"));
        }
    }
    // Must be set before the UI is handed to SetReportUI, because ShowPreview reads it.
    std::string Pdf;
    std::string Caption;
};

using orv::testing::CommandOutput;

class FilterScreenShowTest : public OvmTest
{
};

} // namespace

TEST_F(FilterScreenShowTest, AReportClassRunsThroughTheFilterScreenIntoThePreviewAndPdf)
{
    StartAndShow();
    core::ShellServices().Designer->ShowDesigner();
    ASSERT_NE(nullptr, repository::designer::fmOvProjExpl()->RepositoryPtr());
    // The design below is saved into this class's form data, and RunFilterReport later names the
    // class.
    repository::designer::fmOvProjExpl()->RepositoryPtr()->CreateClass("ObjectList", "Report");
    {
        // The stored design: the objects whose title matches the filter.
        reports::TfrIBReport r(nullptr);
        r.SetName("Report1");
        r.Title = "Objects";
        reports::TfrPage* p = r.Pages.Add();
        p->SetName("Page1");
        reports::TfrBandView* band = reports::CreateBandViewByKind(reports::btMasterData, p->Owner());
        band->SetName("MasterData1");
        band->SetBounds(0, 60, 600, 20);
        // The :TITLE parameter is the one the filter item named TITLE fills.
        band->Memo.List().Add("select TITLE from OBJ where UPPER(TITLE) like :TITLE and ID < 100 order by ID");
        band->SetParentComponent(p);
        auto* memo = static_cast<reports::TfrMemoView*>(reports::CreateViewByKind(reports::gtMemo, "", p->Owner()));
        memo->SetName("Title");
        memo->SetBounds(20, 62, 400, 16);
        memo->Memo.List().Add("TITLE");
        memo->SetParentComponent(p);
        // The design is serialised as component text while r is still alive. The block then ends,
        // and r goes with it.
        platform::base::TMemoryStream stream{platform::component::WriteComponentText(&r)};
        repository::designer::fmOvProjExpl()->RepositoryPtr()->SaveFormData("ObjectList", &stream, "");
    }
    // Reloads the class so that it uses the form data just saved.
    script::ReloadEvalClass("ObjectList");
    // Filter 7001 is the one RunFilterReport is given, and item 7002 below belongs to it.
    Exec("insert into KSN$FILTER (ID, FilterGUID) values (7001, '{' || uuid_to_char(gen_uuid()) || '}')");
    Exec("insert into KSN$FILTER_ITEM (ID, FilterID, VarPosition, SourceName, UpSourceName, FLAGS, VarType, "
         "xOperator, FieldName, TableAlias) values (7002, 7001, 1, 'TITLE', 'TITLE', 8, 'C', 'U_LIKE', 'TITLE', "
         "'M')");

    auto ui = std::make_unique<TPdfAndPreviewUI>();
    // A raw pointer is kept because ownership moves into SetReportUI. ShowPreview's results are
    // read through this pointer afterwards.
    TPdfAndPreviewUI* shown = ui.get();
    ui->Pdf = orv::testing::ArtifactPath("filter-report.pdf");
    // Deletes any earlier file, so the text check can only pass on a PDF written by this run. A
    // failure here because no file exists is ignored.
    std::remove(ui->Pdf.c_str());
    // Copied now because ui is empty after the move.
    const std::string pdf = ui->Pdf;
    reports::SetReportUI(std::move(ui));

    // hold owns the screen, and PrepareScreen fills in hold.Screen.
    reports::filter::TEditScreenHold hold;
    reports::filter::TfmEditScreen::PrepareScreen(hold);
    reports::filter::TfmEditScreen& screen = *hold.Screen;
    // "Objects" matches the Title given to the stored design.
    reports::filter::RunFilterReport("Objects", "", 7001, "ObjectList", nullptr, platform::base::EncodeDate(2026, 5, 1),
                                     nullptr, nullptr, screen);
    // The screen stays open because the TITLE item needs a value before the report can run.
    ASSERT_TRUE(screen.Visible()) << "a required text is asked for";
    // dynamic_cast yields null if the control for TITLE is not a TKsEdit, and the next assertion
    // stops the test in that case.
    auto* edit = dynamic_cast<objects::TKsEdit*>(screen.Variables->FindFilterVariable("TITLE")->Control);
    ASSERT_NE(nullptr, edit);
    // With this text, the report should list the row titled Documents and leave out Accounts, as
    // checked below.
    edit->SetText("doc");
    Shot(screen, "filter-screen-ovm.png");

    // OK runs the report, which reaches TPdfAndPreviewUI::ShowPreview and fills Caption and the
    // PDF.
    screen.btOK->Click();
    EXPECT_EQ("Preview - Objects", shown->Caption);
    EXPECT_FALSE(screen.Visible());
    // The "-" argument sends the text to standard output. Standard error is merged in, so a
    // pdftotext error shows up in the failure messages.
    const std::string text = CommandOutput("pdftotext -layout '" + pdf + "' - 2>&1");
    EXPECT_NE(std::string::npos, text.find("Documents")) << text;
    EXPECT_EQ(std::string::npos, text.find("Accounts")) << text;
    // The text is kept for the next run.
    EXPECT_EQ("doc", Value("select xData from KSN$VAR where OwnerID = 7001 and VarName = 'TITLE'"));
}
