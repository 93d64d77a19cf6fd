/*
 * Covers the prepared report from the preview window, a preview panel on a form, PDF output,
 * print-dialog choices and the progress window. BuildReport makes a report of at least three pages
 * from the 70-row ROWS table set up in SetUp; RenderPage draws one of its prepared pages straight
 * to an image, the reference that printed sheets are compared with. Printers are image devices
 * added to the TPrinters instance, and dialog and modal-form answers are queued in TDialogService
 * or TCustomForm beforehand, so no test waits for a user. TRecordingUI logs each progress label
 * and can press Cancel at a chosen one, or run a callback there.
 */
#include "reports/tests/ReportTestSupport.h"
#include "reports/views/FrReportViews.h"
#include "reports/views/FrViewDraw.h"
#include "reports/views/TEditorForm.h"
#include "reports/views/TfrPreviewPanel.h"
#include "reports/TfrPreview.h"

#include "platform/base/Text.h"
#include "platform/os/Paths.h"
#include "platform/print/PrintDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include "testsupport/Artifacts.h"
#include "testsupport/Command.h"

namespace orv::reports::test {

using platform::base::FromUtf8;
using platform::os::FromNativePath;
using platform::base::TVariant;
using namespace platform::print;
using platform::ui::TDialogService;

namespace {

// Compares pixel by pixel and fails at once on a size difference, so sheets from the fake printer
// must have exactly the reference pages' sizes.
bool SameImage(const TPrintImage& a, const TPrintImage& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

// Pictures the notes show are copied where ORV_REPORT_SHOTS names.
void KeepShot(const std::string& file)
{
    // Keeps the file's name and replaces any copy an earlier run left.
    std::filesystem::copy_file(file, orv::testing::ArtifactPath(std::filesystem::path(file).filename().string()),
                               std::filesystem::copy_options::overwrite_existing);
}

// Clicks the progress window's Cancel when the third page begins.
class TCancellingDevice : public TImagePrintDevice
{
public:
    using TImagePrintDevice::TImagePrintDevice;
    void NewPage(const TPaper& paper) override
    {
        TImagePrintDevice::NewPage(paper);
        // m_pages counts NewPage calls on this device across its life.
        if (++m_pages == 2)
            static_cast<TfrWindowsUI&>(ReportUI()).Progress().ClickCancel();
    }

private:
    int m_pages = 0;
};

// The windows' UI that records the progress window and presses its Cancel
// once the second page begins.
class TRecordingUI : public TfrWindowsUI
{
public:
    void ProgressBegin(const std::string& caption, const std::string& label) override
    {
        // The base call shows the window first, so the caption and label logged are what it shows.
        TfrWindowsUI::ProgressBegin(caption, label);
        Log.push_back(Progress().Caption() + " | " + Progress().Label());
    }
    void ProgressLabel(const std::string& label) override
    {
        TfrWindowsUI::ProgressLabel(label);
        Log.push_back(Progress().Label());
        // Logging comes before the click, so the label at which Cancel was pressed is still in
        // Log.
        if (CancelAt == label)
            Progress().ClickCancel();
        // OnLabel runs in the middle of the outer preparation; the nested-report test prepares
        // another report from here.
        if (OnLabel)
            OnLabel(label);
    }
    // Log gets "caption | label" when a progress window begins and the bare label at each change.
    std::vector<std::string> Log;
    // Empty means Cancel is never pressed.
    std::string CancelAt;
    std::function<void(const std::string&)> OnLabel;
};

} // namespace

class PreviewPrintTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // Views and printers are set up again for each test, and queued dialog answers from an
        // earlier one are dropped.
        InstallReportViews();
        TPrinters::Instance().Refresh();
        TDialogService::Reset();
        // The first entry lists the columns N and NAME; rows 1 to 70 follow, each NAME reading
        // "Строка" and its number.
        TTable rows{{"N", "NAME"}, {}};
        for (int i = 1; i <= 70; ++i)
            rows.Rows.push_back({TVariant(i), TVariant(FromUtf8("Строка ") + std::to_string(i))});
        // The data band in BuildReport names "ROWS", which is how it finds this table.
        tables["ROWS"] = rows;
        // Fresh each time: files an earlier run saved would answer for this one.
        // A folder with a Russian name, as users keep theirs.
        dir = std::filesystem::path(::testing::TempDir()) / "orv_preview_print_отчёты";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    void TearDown() override
    {
        report.reset();
        ReportTest::TearDown();
    }

    void BuildReport(bool progress = false)
    {
        report = NewReport();
        report->Title = "Sales";
        // Passing true shows the progress window during Prepare, which the progress tests read
        // through TRecordingUI.
        report->ShowProgress = progress;
        TfrPage* p = AddPage(*report);
        AddBand(p, btPageHeader, "Header", 0, 40);
        TfrMemoView* title = AddMemo(p, "Title", 20, 5, 400, 30, FromUtf8("Отчёт о продажах"));
        // Text only makes the title print as written; the other memos hold expressions, such as
        // the field NAME or the quoted "Page " joined to the page number.
        title->SetFlag(TfrMemoView::flTextOnly, true);
        title->Font.Size = 16;
        title->FrameType = 2;
        TfrBandView* data = AddBand(p, btMasterData, "Data", 50, 36);
        data->Memo.List().Add("ROWS");
        AddMemo(p, "Name", 20, 52, 300, 30, "NAME");
        AddBand(p, btPageFooter, "Footer", 200, 30);
        AddMemo(p, "PageNo", 20, 202, 200, 24, "\"Page \" + LTRIM(STR(Page))");
        // Inside a void function a failed ASSERT only returns from BuildReport; the calling test
        // goes on.
        ASSERT_TRUE(report->Prepare());
        // The page-range cases and GoToPage(3) need a third page.
        ASSERT_GE(report->EMFPages.Count(), 3);
    }

    std::unique_ptr<TPrintImage> RenderPage(int index, double dpi)
    {
        TfrEMFPage& rec = report->EMFPages[index];
        // A page measure is divided by 254 and scaled by dpi, with at least one pixel so an image
        // is never empty.
        auto px = [&](int mm10) { return std::max(1, int(std::lround(mm10 / 254.0 * dpi))); };
        auto img = std::make_unique<TPrintImage>(px(rec.pgWidth), px(rec.pgHeight));
        TPrintCanvas c(*img);
        // 18/5 × 25.4 = 91.44 dpi gives scale 1, one report pixel per device pixel; at 24 dpi the
        // scale is about 0.26.
        DrawPreparedPage(*report->EMFPages.ObjectsToPage(index), c, dpi / (18.0 / 5 * 25.4), 0, 0);
        // Frees the objects ObjectsToPage unpacked into the record, so no page stays unpacked
        // after rendering.
        rec.Page.reset();
        return img;
    }

    std::unique_ptr<TfrReport> report;
    std::filesystem::path dir;
};

TEST_F(PreviewPrintTest, PreparedReportBecomesAPdfWithItsPagesAndText)
{
    BuildReport();
    std::string pdf = (dir / "report.pdf").string();
    std::filesystem::remove(pdf);
    TPrinters::Instance().Pdf().FileName = FromNativePath(pdf);
    // Selects the PDF printer; its FileName set above is where the job is written.
    TPrinters::Instance().SetIndex(TPrinters::Instance().IndexOf("PDF file"));
    report->ShowProgress = false;
    // Progress is off, so no window is opened during printing.
    ASSERT_TRUE(report->PrintPrepared("", 1, true));
    std::string info = orv::testing::CommandOutput("pdfinfo '" + pdf + "'");
    auto field = [&](const std::string& name) {
        // Finds a "Name:" line of pdfinfo's output and returns what follows it after the spaces,
        // up to the line's end; an absent name gives an empty string.
        size_t at = info.find(name + ":");
        if (at == std::string::npos)
            return std::string();
        size_t from = info.find_first_not_of(' ', at + name.size() + 1);
        return info.substr(from, info.find('\n', from) - from);
    };
    EXPECT_EQ(field("Pages"), std::to_string(report->EMFPages.Count())) << info;
    EXPECT_EQ(field("Page size"), "595 x 842 pts (A4)") << info;
    EXPECT_EQ(field("Title"), "Sales") << info;
    std::string text = orv::testing::CommandOutput("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("Отчёт о продажах"), std::string::npos) << text.substr(0, 400);
    // The newline makes sure row 1 is matched on its own, not as the start of "Строка 10" and the
    // following rows.
    EXPECT_NE(text.find("Строка 1\n"), std::string::npos);
    EXPECT_NE(text.find("Строка 70"), std::string::npos);
    EXPECT_NE(text.find("Page 3"), std::string::npos);
    KeepShot(pdf);

    // Pictures of the first two pages at screen size.
    for (int i = 0; i < 2; ++i) {
        auto img = RenderPage(i, 18.0 / 5 * 25.4);
        // At 91.44 dpi an A4 page, 595 points wide as pdfinfo reports, comes out 756 pixels wide.
        EXPECT_EQ(img->Width(), 756);
        std::string png = (dir / ("report-page" + std::to_string(i + 1) + ".png")).string();
        img->SavePng(png);
        KeepShot(png);
    }
}

TEST_F(PreviewPrintTest, PreviewZoomsNavigatesFindsSavesAndLoads)
{
    BuildReport();
    report->ModalPreview = true; // nobody can close it here: it must not wait
    report->InitialZoom = pzPageWidth;
    report->ShowPrepared();
    TPreviewWindow* w = ReportPreview(*report);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Preview - Sales");
    EXPECT_TRUE(w->ButtonVisible(pvPrint));
    // Clears the print and load bits from the button mask; the preview shown again picks up the
    // new mask.
    report->PreviewButtons = 0x7F & ~pvPrint & ~pvLoad;
    report->ShowPrepared();
    w = ReportPreview(*report);
    EXPECT_FALSE(w->ButtonVisible(pvPrint));
    EXPECT_FALSE(w->ButtonVisible(pvLoad));
    EXPECT_TRUE(w->ButtonVisible(pvSave));
    EXPECT_EQ(w->ZoomMode(), pzmPageWidth);
    // Page-width zoom follows the window's size, so the zoom read after resizing to 900 x 700
    // falls between 90 and 120.
    w->Resize(900, 700);
    double pageWidth = w->Zoom();
    EXPECT_GT(pageWidth, 90);
    EXPECT_LT(pageWidth, 120);
    w->SetZoomMode(pzmOnePage);
    EXPECT_LT(w->Zoom(), pageWidth);
    w->SetZoom(50);
    EXPECT_DOUBLE_EQ(w->Zoom(), 50);

    int pages = report->EMFPages.Count();
    EXPECT_EQ(w->PageCount(), pages);
    EXPECT_EQ(w->PageNo(), 1);
    w->GoToPage(3);
    EXPECT_EQ(w->PageNo(), 3);
    w->Next();
    EXPECT_EQ(w->PageNo(), std::min(4, pages));
    w->Last();
    EXPECT_EQ(w->PageNo(), pages);
    w->First();
    EXPECT_EQ(w->PageNo(), 1);
    w->PressKey(Qt::Key_PageDown);
    EXPECT_EQ(w->PageNo(), 2);
    w->PressKey(Qt::Key_End);
    EXPECT_EQ(w->PageNo(), pages);
    w->PressKey(Qt::Key_PageUp);
    EXPECT_EQ(w->PageNo(), pages - 1);
    w->PressKey(Qt::Key_Home);
    EXPECT_EQ(w->PageNo(), 1);

    // The last row is on the last page; finding it goes there and marks it.
    ASSERT_TRUE(w->Find(FromUtf8("строка 70")));
    int page = 0;
    TPreviewRect rect;
    ASSERT_TRUE(w->HasFound(page, rect));
    EXPECT_EQ(page, pages);
    EXPECT_EQ(w->PageNo(), pages);
    // The found text's left edge is 20, the Left of the Name memo.
    EXPECT_EQ(rect.Left, 20);
    // No other row contains "строка 70", so there is no second match.
    EXPECT_FALSE(w->FindNext());
    w->First();
    EXPECT_FALSE(w->Find("no such text"));
    w->SetZoomMode(pzmTwoPages);
    std::string shot = (dir / "preview.png").string();
    w->SavePng(shot);
    KeepShot(shot);

    // The dialog gives the program's (single-byte) names.
    std::string file = (dir / "report.frp").string();
    // Queues the file the save dialog will answer with.
    TDialogService::AnswerFile(true, FromNativePath(file));
    w->SaveFile();
    ASSERT_TRUE(std::filesystem::exists(file));
    // A name of another kind is not written without a word: No writes
    // nothing, Yes saves under the prepared report's extension.
    for (platform::ui::TModalResult answer : {platform::ui::mrNo, platform::ui::mrYes}) {
        TDialogService::AnswerFile(true, FromNativePath((dir / "copy.pdf").string()));
        TDialogService::AnswerMessage(answer);
        w->SaveFile();
        // No answer stays queued: the question about the other kind of name was asked each time.
        EXPECT_EQ(TDialogService::PendingAnswers(), 0);
        EXPECT_FALSE(std::filesystem::exists(dir / "copy.pdf"));
        EXPECT_EQ(std::filesystem::exists(dir / "copy.frp"), answer == platform::ui::mrYes);
    }
    // With the pages cleared, Reload shows an empty preview; OpenFile then brings back every page
    // from the saved file.
    report->EMFPages.Clear();
    w->Reload();
    EXPECT_EQ(w->PageCount(), 0);
    TDialogService::AnswerFile(true, FromNativePath(file));
    w->OpenFile();
    EXPECT_EQ(w->PageCount(), pages);
    EXPECT_TRUE(w->Find(FromUtf8("Отчёт")));
    w->Show();
    EXPECT_TRUE(w->Visible());
    // Escape hides the preview window.
    w->PressKey(Qt::Key_Escape);
    EXPECT_FALSE(w->Visible());
}

// The panel as its form shows it.
QImage PanelShot(platform::ui::TForm& form, TfrPreviewPanel& panel)
{
    // Lets pending paint events run so the grab shows the panel's current state.
    QApplication::processEvents();
    QImage shot = form.Widget()->grab().toImage();
    // Maps the panel's top-left corner into the form's coordinates and crops the grab of the form
    // to the panel.
    return shot.copy(QRect(panel.Widget()->mapTo(form.Widget(), QPoint(0, 0)), panel.Widget()->size()));
}

// Dark pixels: the text drawn on a page.
int InkOf(const QImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 64)
                ++ink;
    return ink;
}

std::vector<std::string> VisibleWindows()
{
    std::vector<std::string> titles;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            titles.push_back(w->windowTitle().toStdString());
    return titles;
}

TEST_F(PreviewPrintTest, PreviewPanelOnAFormShowsThePagesWithoutAWindow)
{
    BuildReport();
    report->ModalPreview = true; // a window would be shown modally: nothing here waits for it
    report->InitialZoom = pzOnePage;
    platform::ui::TForm form(nullptr);
    form.SetCaption("Sales on a form");
    form.SetBounds(0, 0, 600, 700);
    auto* panel = new TfrPreviewPanel(&form);
    panel->SetParent(&form);
    panel->SetAlign(platform::ui::alClient);
    form.Show();
    // With the panel's preview set on the report, ShowPrepared shows the pages in the panel and
    // opens no window.
    report->SetPreview(panel->Preview());
    report->ShowPrepared();

    EXPECT_EQ(ReportPreview(*report), nullptr);
    EXPECT_EQ(VisibleWindows(), std::vector<std::string>{"Sales on a form"}) << "no preview window";
    platform::print::TPreviewPane& pages = panel->Pages();
    const int count = report->EMFPages.Count();
    EXPECT_EQ(pages.PageCount(), count);
    EXPECT_EQ(pages.ZoomMode(), pzmOnePage);
    EXPECT_EQ(pages.PageNo(), 1);
    QImage first = PanelShot(form, *panel);
    EXPECT_GT(InkOf(first), 200) << "the first page's text is drawn";
    std::string shot = (dir / "preview-panel.png").string();
    ASSERT_TRUE(first.save(QString::fromStdString(shot), "PNG"));
    KeepShot(shot);

    // Paging shows the other pages in the same place.
    pages.PressKey(Qt::Key_PageDown);
    EXPECT_EQ(pages.PageNo(), 2);
    QImage second = PanelShot(form, *panel);
    EXPECT_GT(InkOf(second), 200);
    EXPECT_NE(second, first);
    pages.Last();
    EXPECT_EQ(pages.PageNo(), count);
    pages.First();
    // Going back to the first page paints exactly the image taken before paging.
    EXPECT_EQ(PanelShot(form, *panel), first);
    ASSERT_TRUE(pages.Find(FromUtf8("строка 70")));
    EXPECT_EQ(pages.PageNo(), count);

    // Prepared again, the pages show again from the first.
    ASSERT_TRUE(report->Prepare());
    report->ShowPrepared();
    EXPECT_EQ(pages.PageNo(), 1);
    EXPECT_EQ(pages.PageCount(), report->EMFPages.Count());
    EXPECT_EQ(ReportPreview(*report), nullptr);

    // The report goes: the panel shows nothing of it.
    report.reset();
    // Freeing the report empties the panel; the shot after it repaints the panel with no report
    // behind it.
    EXPECT_EQ(pages.PageCount(), 0);
    PanelShot(form, *panel);

    // The panel goes: the report shows its pages in a window again.
    BuildReport();
    report->ModalPreview = false;
    report->SetPreview(panel->Preview());
    // Freeing the panel clears the report's preview, so the next ShowPrepared opens a window of
    // its own.
    delete panel;
    EXPECT_EQ(report->Preview(), nullptr);
    report->ShowPrepared();
    ASSERT_NE(ReportPreview(*report), nullptr);
    EXPECT_TRUE(ReportPreview(*report)->Visible());
    ReportPreview(*report)->Close();
    form.Hide();
}

TEST_F(PreviewPrintTest, PrintDialogPagesReachThePrinter)
{
    BuildReport();
    int n = report->EMFPages.Count();
    const double dpi = 24;
    std::vector<std::unique_ptr<TPrintImage>> reference;
    for (int i = 0; i < n; ++i)
        reference.push_back(RenderPage(i, dpi));
    struct Case
    {
        const char* name;
        std::string pages;
        int copies;
        bool collate;
        int oddEven;
        std::vector<int> printed;
        int deviceCopies;
    } cases[] = {
        {"list and range, collated", "1,3-4", 2, true, 0, {1, 3, 4, 1, 3, 4}, 1},
        {"all pages, uncollated", "", 3, false, 0, {1, 2, 3}, 3},
        {"odd pages from 2 on", "2-", 1, true, 1, {3}, 1},
        {"even pages", "", 1, true, 2, {2}, 1},
        {"backward range prints nothing", "3-1", 1, true, 0, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = std::make_unique<TImagePrintDevice>("Fake printer", dpi);
        TImagePrintDevice* fake = device.get();
        // Adding a printer makes it the current one, as the printer-change test also relies on;
        // each case gets a device of its own.
        TPrinters::Instance().Add(std::move(device));
        // The callback plays the print dialog; returning true confirms it with the choices set.
        TPrintDialog::Answer([&](TPrintDialog& d) {
            if (!c.pages.empty())
                d.SetPagesText(c.pages);
            d.SetCopies(c.copies);
            d.SetCollate(c.collate);
            d.SetOddEven(c.oddEven);
            return true;
        });
        report->ShowPrepared();
        ReportPreview(*report)->Print();
        std::vector<int> expected;
        for (int p : c.printed)
            if (p <= n)
                expected.push_back(p);
        if (expected.empty()) {
            EXPECT_TRUE(fake->Jobs.empty());
            continue;
        }
        ASSERT_EQ(fake->Jobs.size(), 1u);
        auto& job = fake->Jobs[0];
        EXPECT_EQ(job.Title, "Sales");
        EXPECT_EQ(job.Copies, c.deviceCopies);
        EXPECT_FALSE(job.Aborted);
        ASSERT_EQ(job.Pages.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_TRUE(SameImage(*job.Pages[k], *reference[size_t(expected[k] - 1)])) << "sheet " << k;
    }
}

TEST_F(PreviewPrintTest, CancelInTheProgressWindowAbortsThePrinterJob)
{
    BuildReport();
    auto device = std::make_unique<TCancellingDevice>("Cancelling", 12);
    TCancellingDevice* fake = device.get();
    TPrinters::Instance().Add(std::move(device));
    report->ShowProgress = true;
    // Printing returns false when cancelled; the device still holds the one job, marked aborted.
    EXPECT_FALSE(report->PrintPrepared("", 1, true));
    ASSERT_EQ(fake->Jobs.size(), 1u);
    EXPECT_TRUE(fake->Jobs[0].Aborted);
    // The page begun when Cancel was pressed is finished, then the job stops.
    EXPECT_EQ(fake->Jobs[0].Pages.size(), 3u);
}

TEST_F(PreviewPrintTest, PreparationRunsInTheProgressWindowAndItsCancelStopsIt)
{
    auto owned = std::make_unique<TRecordingUI>();
    TRecordingUI* ui = owned.get();
    // Installed before BuildReport, so the preparation inside it is logged.
    SetReportUI(std::move(owned));
    BuildReport(true);
    ASSERT_GE(ui->Log.size(), 4u);
    EXPECT_EQ(ui->Log[0], "Report preparing - Sales | Processing page:  1");
    // The pass's first step, then one as each new page starts, numbered the
    // prepared page + 1: the page it leaves.
    EXPECT_EQ(ui->Log[1], "Processing page:  1");
    EXPECT_EQ(ui->Log[2], "Processing page:  1");
    EXPECT_EQ(ui->Log[3], "Processing page:  2");
    // The progress window is hidden again once preparation ends.
    EXPECT_FALSE(ui->Progress().Visible());
    ui->Log.clear();
    // Cancel at the pass's first step: the page begun is finished, no other
    // page starts, and only the pass's closing steps follow.
    ui->CancelAt = "Processing page:  1";
    EXPECT_FALSE(report->Prepare());
    // The one page begun before Cancel stays prepared.
    EXPECT_EQ(report->EMFPages.Count(), 1);
    EXPECT_EQ(ui->Log, (std::vector<std::string>{"Report preparing - Sales | Processing page:  1",
                                                 "Processing page:  1", "Processing page:  2", "Processing page:  1"}));
}

// A report prepared while another prepares has a progress window of its own;
// the outer one is there again afterwards, with its Cancel.
TEST_F(PreviewPrintTest, ReportPreparedInsideAnotherLeavesTheOuterProgressWindow)
{
    auto owned = std::make_unique<TRecordingUI>();
    TRecordingUI* ui = owned.get();
    SetReportUI(std::move(owned));
    BuildReport(true);
    auto inner = NewReport();
    inner->Title = "Inner";
    inner->ShowProgress = true;
    TfrPage* p = AddPage(*inner);
    AddBand(p, btReportTitle, "InnerTitle", 0, 20);
    AddMemo(p, "InnerMemo", 0, 2, 200, 16, "\"inner\"");
    bool innerPrepared = false, outerShown = false, canCancel = false;
    std::string innerCaption, outerCaption;
    bool inInner = false;
    // The callback runs at every label, the inner report's included, while the outer preparation
    // is still going.
    ui->OnLabel = [&](const std::string& label) {
        if (inInner)
            innerCaption = ui->Progress().Caption();
        // The inner report is prepared once, at the outer's page 2 label.
        if (label != "Processing page:  2" || innerPrepared)
            return;
        // The flag is set before calling Prepare: the inner report's own "Processing page:  2"
        // label would otherwise prepare it again from inside itself.
        innerPrepared = inInner = true;
        EXPECT_TRUE(inner->Prepare());
        inInner = false;
        // Read right after the inner report ends: the outer window must be shown again, with its
        // caption and a working Cancel.
        outerShown = ui->Progress().Visible();
        outerCaption = ui->Progress().Caption();
        canCancel = ui->CanCancel();
    };
    // The outer's Cancel still stops it after the inner report is done.
    ui->CancelAt = "Processing page:  3";
    EXPECT_FALSE(report->Prepare());
    ASSERT_TRUE(innerPrepared);
    EXPECT_EQ(innerCaption, "Report preparing - Inner");
    EXPECT_EQ(inner->EMFPages.Count(), 1);
    EXPECT_TRUE(outerShown);
    EXPECT_EQ(outerCaption, "Report preparing - Sales");
    EXPECT_TRUE(canCancel);
    // Cancel at page 3 leaves three prepared pages.
    EXPECT_EQ(report->EMFPages.Count(), 3);
    EXPECT_FALSE(ui->Progress().Visible());
    // After preparation ends there is no Cancel to press.
    EXPECT_FALSE(ui->CanCancel());
}

TEST_F(PreviewPrintTest, ChangePrinterKeepsTheOldOneWhenTheNewIsNotValid)
{
    report = NewReport();
    TPrinters::Instance().Add(std::make_unique<TImagePrintDevice>("Second", 24));
    // The device just added is the current printer, so this is its index.
    int second = TPrinters::Instance().Index();
    int pdf = TPrinters::Instance().IndexOf("PDF file");
    TPrinters::Instance().SetIndex(pdf);
    // The old printer is passed first and the new one second; success sets PrinterName to the new
    // printer's name.
    EXPECT_TRUE(report->ChangePrinter(pdf, second));
    EXPECT_EQ(report->PrinterName, "Second");
    // Index 99 names no printer: false is returned, the name and current printer stay as they
    // were, and an error message is shown.
    EXPECT_FALSE(report->ChangePrinter(second, 99));
    EXPECT_EQ(report->PrinterName, "Second");
    EXPECT_EQ(TPrinters::Instance().Index(), second);
    ASSERT_FALSE(TDialogService::Shown().empty());
    EXPECT_EQ(TDialogService::Shown().back().text, "Printer selected is not valid");
    EXPECT_EQ(TDialogService::Shown().back().caption, "Error");
}

TEST_F(PreviewPrintTest, TextEditorEditsAMemosFormula)
{
    report = NewReport();
    TfrPage* p = AddPage(*report);
    TfrMemoView* m = AddMemo(p, "M", 0, 0, 100, 20, "NAME");
    // FieldText is kept in step with the formula, set to CITY when the edit is kept.
    m->FieldText = "NAME";
    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int result;
        std::string formula, field;
    } cases[] = {
        {"Escape asked about, No discards", Qt::Key_Escape, Qt::NoModifier, platform::ui::mrCancel, "NAME", "NAME"},
        {"Ctrl+Enter keeps", Qt::Key_Return, Qt::ControlModifier, platform::ui::mrOk, "CITY", "CITY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogService::Reset();
        // Escape asks whether to discard the changes; the queued No answers that question.
        if (c.key == Qt::Key_Escape)
            TDialogService::AnswerMessage(platform::ui::mrNo);
        // The callback runs once the editor is shown modally and ends it with the key it sends.
        platform::ui::TCustomForm::AnswerModal([&](platform::ui::TCustomForm& f) {
            auto& editor = static_cast<TEditorForm&>(f);
            EXPECT_EQ(editor.Caption(), "Text Editor");
            EXPECT_EQ(editor.Widget()->focusWidget(), editor.M1->Widget()) << "the text has the keys";
            EXPECT_EQ(editor.M1->Lines()->List().Text(), "NAME\r\n");
            // The text changes before the key, so keeping and discarding leave different formulas.
            editor.M1->Lines()->SetText("CITY");
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
            QCoreApplication::sendEvent(editor.M1->Widget(), &press);
        });
        EXPECT_EQ(EditViewText(m), c.result);
        ASSERT_EQ(m->Memo.Count(), 1);
        EXPECT_EQ(m->Memo.List()[0], c.formula);
        EXPECT_EQ(m->FieldText, c.field);
        // No queued answer is left unasked: Escape used its No, and Ctrl+Enter asked nothing.
        EXPECT_EQ(0, TDialogService::PendingAnswers());
    }
}

} // namespace orv::reports::test

namespace orv::reports::test {

// Paper and device measures round as every other measure of the engine:
// halves to the even neighbour.
TEST_F(PreviewPrintTest, DeviceMeasuresRoundHalvesToEven)
{
    // Half a device pixel per report pixel: an odd page width ends in a half.
    TPrinters::Instance().Add(std::make_unique<TImagePrintDevice>("Half", 18.0 / 5 * 25.4 / 2));
    // With half a device pixel per report pixel, a page 105 report pixels across gives 52.5 device
    // pixels, which rounds to the even 52 rather than 53.
    int size = 256, width = 292, height = 291, bin = 65535;
    TPrinterOrientation orientation = poPortrait;
    TfrPrnInfo info;
    // SetPrinterInfo fills info for the current printer, the "Half" device just added.
    ReportPrinter().SetPrinterInfo(size, width, height, orientation, bin, info);
    EXPECT_EQ(info.Pgw, 105);
    EXPECT_EQ(info.Pgh, 105);
    EXPECT_EQ(info.PPgw, 52);
    EXPECT_EQ(info.PPgh, 52);
    EXPECT_EQ(info.PPw, 52);
    EXPECT_EQ(info.PPh, 52);
}

} // namespace orv::reports::test
