#include "reports/designer/tests/DesignerWindowFixture.h"
#include "reports/designer/TfrInspectingHost.h"
#include "reports/TfrIBReport.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "platform/os/Registry.h"
#include "reports/views/TfrPreviewPanel.h"
#include "platform/ui/Screen.h"

#include "core/TfmMain.h"
#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"

namespace orv::reports::designer::test {

TEST_F(DesignerWindowTest, InsertMoveResizeUndoSaveAndReopen)
{
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    EXPECT_EQ(window->Caption(), "SalesReport");

    d.Tool = toolBand;
    Hover(30, 100);
    Drag(30, 100, 30, 100);
    d.Tool = toolText;
    Hover(40, 110);
    Drag(40, 110, 200, 130);
    TfrPage* page = report->Pages[0];
    ASSERT_EQ(page->Objects.size(), 2u);
    TfrView* band = page->Objects[0];
    TfrView* memo = page->Objects[1];
    EXPECT_EQ((std::vector{band->x, band->y, band->dx, band->dy}), (std::vector{24, 96, page->PrnInfo.Pgw, 18}));
    EXPECT_EQ((std::vector{memo->x, memo->y, memo->dx, memo->dy}), (std::vector{40, 104, 160, 24}));

    // Move the memo by two grid steps, then widen it by its right edge.
    Hover(100, 110);
    Down(100, 110);
    Up(100, 110);
    Drag(100, 110, 116, 126);
    EXPECT_EQ((std::vector{memo->x, memo->y}), (std::vector{56, 120}));
    Hover(216, 132);
    ASSERT_EQ(d.Surface().Cursor, crSizeWE);
    Drag(216, 132, 240, 132);
    EXPECT_EQ(memo->dx, 184);
    std::string edited = Describe(*report);

    d.Undo();
    EXPECT_EQ(memo->dx, 160);
    d.Undo();
    EXPECT_EQ(memo->x, 40);
    d.Redo();
    d.Redo();
    EXPECT_EQ(Describe(*report), edited);
    EXPECT_TRUE(host.GetModified());

    EXPECT_TRUE(window->CloseQuery()); // "Save changes?" answered Yes
    ASSERT_FALSE(host.Stored.empty());
    EXPECT_FALSE(host.GetModified());

    auto again = NewReport();
    platform::base::TMemoryStream s(host.Stored);
    again->LoadDesign(s);
    EXPECT_EQ(Describe(*again), edited);
}

TEST_F(DesignerWindowTest, PageImageShowsGridMarginsTitlesAndHandles)
{
    TfrPage* page = report->Pages[0];
    AddBand(page, btMasterData, "MasterData1", 100, 60);
    TfrView* memo = AddMemo(page, "Memo1", 200, 120, 120, 24, "[NAME]");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    Down(250, 130);
    Up(250, 130);
    ASSERT_TRUE(memo->IsSelected());

    auto& img = window->Image().Compose();
    int made = window->Image().PageImagesMade();
    // Grid dots every 8 pixels where no object lies, white between them.
    EXPECT_EQ(img.Pixel(8, 8), 0);
    EXPECT_EQ(img.Pixel(9, 8), 0xFFFFFF);
    // The grey margin rectangle.
    EXPECT_EQ(img.Pixel(page->LeftMargin(), 400), 0x808080);
    // Handles of the one selected memo: corners and edge midpoints (beside
    // the grid's dots, which the exclusive-or turns white).
    for (auto [x, y] : std::vector<std::pair<int, int>>{{199, 119}, {321, 145}, {260, 120}, {320, 132}})
        EXPECT_EQ(img.Pixel(x, y), 0) << x << "," << y;

    // Hovering and a rubber band only change the shapes over the page.
    Hover(400, 400);
    Down(500, 500);
    Move(520, 520);
    EXPECT_TRUE(d.Surface().FeedbackOn);
    window->Image().Compose();
    EXPECT_EQ(window->Image().PageImagesMade(), made);
    Up(520, 520);

    Down(250, 130);
    Up(250, 130);
    auto& shown = window->Image().Compose();
    shown.SavePng(orv::testing::ArtifactPath("designer-page.png"));
}

// The tab strip keeps one tab per page: while the count is right only a
// caption that differs changes (the other tabs stay as they are); when the
// count differs the tabs are made anew.
TEST_F(DesignerWindowTest, PageTabsReplaceOnlyTheCaptionsThatDiffer)
{
    AddPage(*report);
    AddPage(*report);
    OpenWindow();
    auto* bar = window->Tab1->Widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->count(), 3);
    for (int i = 0; i < 3; ++i)
        bar->setTabData(i, 100 + i);
    TfrDesignerForm& d = window->Designer();
    auto* sub = static_cast<TfrSubReportView*>(CreateViewByKind(gtSubReport, "", report));
    sub->SetName("Details");
    sub->SetBounds(40, 200, 100, 40);
    sub->SetParentComponent(report->Pages[0]);
    sub->SubPage = 2;
    d.UpdatePageTabs();
    ASSERT_EQ(bar->count(), 3);
    EXPECT_EQ(bar->tabText(2).toStdString(), "Details");
    EXPECT_EQ(window->Tab1->Tabs()->List()[2], "Details");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar->tabData(i).toInt(), 100 + i) << "tab " << i << " stays the tab it was";
    EXPECT_EQ(window->Tab1->TabIndex(), 0);

    AddPage(*report);
    d.UpdatePageTabs();
    ASSERT_EQ(bar->count(), 4);
    EXPECT_EQ(bar->tabText(3).toStdString(), "Page4");
    EXPECT_FALSE(bar->tabData(0).isValid()) << "another count makes the tabs anew";
}

TEST_F(DesignerWindowTest, OneDesignerComponentWhoseOnShowSeesTheWindow)
{
    TfrDesigner component(nullptr);
    try {
        TfrDesigner second(nullptr);
        FAIL() << "a second designer component was made";
    } catch (const platform::base::Exception& e) {
        EXPECT_STREQ(e.what(), "You already have one TfrDesigner component");
    }
    EXPECT_EQ(DesignerComponent(), &component);
    platform::component::TObject* shown = nullptr;
    int shows = 0;
    component.OnShow.Set([&](platform::component::TObject* sender) {
        shown = sender;
        ++shows;
    });
    OpenWindow();
    EXPECT_EQ(shown, window);
    // Back from its preview the designer is shown again.
    window->Preview();
    EXPECT_EQ(shows, 2);
    if (auto* preview = ReportPreview(*report))
        preview->Close();
}

TEST_F(DesignerWindowTest, TheNewBandDialogOffersTheKindsThePageMayTake)
{
    std::vector<bool> enabled(22, true);
    enabled[btReportTitle] = enabled[btPageHeader] = false;
    using platform::ui::TCustomForm;
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfrBandTypesForm&>(f);
        EXPECT_EQ(d.Caption(), "New band");
        EXPECT_FALSE(d.Kinds[btReportTitle]->Enabled());
        EXPECT_FALSE(d.Kinds[btPageHeader]->Enabled());
        EXPECT_TRUE(d.Kinds[btReportSummary]->Checked()); // the first allowed
        d.Kinds[btMasterData]->SetChecked(true);
        d.bOk->Click();
    });
    EXPECT_EQ(ChooseBandKind(enabled), std::optional<int>(btMasterData));
    TCustomForm::AnswerModal([](TCustomForm& f) { static_cast<TfrBandTypesForm&>(f).bCancel->Click(); });
    EXPECT_EQ(ChooseBandKind(enabled), std::nullopt);
}

TEST_F(DesignerWindowTest, PreviewFromTheDesignerKeepsTheDesign)
{
    TfrPage* page = report->Pages[0];
    AddBand(page, btReportTitle, "Title", 20, 30);
    TfrMemoView* memo = AddMemo(page, "Memo1", 20, 25, 200, 20, "'Hello'");
    OpenWindow();
    std::string before = Describe(*report);
    // While the preview shows, the inspector shows the report itself, which
    // preparing keeps: the views it showed are read anew.
    window->Designer().Select(memo, true);
    window->Designer().SelectionChanged();
    ASSERT_EQ(host.Inspected.size(), 1u);
    host.Releases = 0;
    bool reportInspected = false, queuedRan = false, queuedFirst = false, noPage = false;
    report->OnBeginDoc.Set([&] {
        reportInspected = host.InspectedReport == report && host.Inspected.empty() && host.Releases == 0;
        queuedFirst = queuedRan;
        noPage = window->Designer().Page == nullptr;
        // As preparing and the preview window may leave them.
        platform::ui::Screen().SetCursor(platform::ui::crHourGlass);
        platform::ui::Screen().SetActiveForm(nullptr);
    });
    QMetaObject::invokeMethod(qApp, [&] { queuedRan = true; }, Qt::QueuedConnection);
    report->ModalPreview = true; // nobody closes it here: it must not wait
    window->Preview();
    EXPECT_TRUE(reportInspected);
    EXPECT_TRUE(queuedFirst) << "what was queued ran before preparing";
    EXPECT_TRUE(noPage) << "no page is held while the design is read back";
    EXPECT_EQ(window->Designer().Page, report->Pages[0]);
    EXPECT_EQ(platform::ui::Screen().Cursor(), platform::ui::crDefault);
    EXPECT_EQ(platform::ui::Screen().ActiveForm(), window) << "the designer takes the focus back";
    report->OnBeginDoc.Set(nullptr);
    EXPECT_NE(ReportPreview(*report), nullptr);
    EXPECT_GE(report->EMFPages.Count(), 1) << frEngine().ErrorText;
    EXPECT_EQ(frEngine().DocMode, 0);
    EXPECT_EQ(Describe(*report), before);
    EXPECT_FALSE(window->Designer().Surface().PaintingSuspended);

    // A panel the report shows its pages in elsewhere is passed by: the
    // designer's preview is a window of its own. The report has its panel
    // back afterwards, unless the panel went away meanwhile.
    ReportPreview(*report)->Close();
    for (bool panelFreed : {false, true}) {
        SCOPED_TRACE(panelFreed ? "panel freed during the preview" : "panel kept");
        auto panel = std::make_unique<TfrPreviewPanel>(nullptr);
        report->SetPreview(panel->Preview());
        report->ModalPreview = false;
        if (panelFreed)
            report->OnEndDoc.Set([&] { panel.reset(); });
        window->Preview();
        report->OnEndDoc.Set(nullptr);
        if (panel) {
            EXPECT_EQ(panel->Pages().PageCount(), 0);
        }
        EXPECT_EQ(report->Preview(), panel ? panel->Preview() : nullptr);
        ASSERT_NE(ReportPreview(*report), nullptr);
        EXPECT_TRUE(ReportPreview(*report)->Visible());
        ReportPreview(*report)->Close();
        report->SetPreview(nullptr);
    }
}

TEST_F(DesignerWindowTest, WhatAnEditorTookShowsOnThePage)
{
    TfrPage* page = report->Pages[0];
    AddBand(page, btReportTitle, "Title", 20, 60);
    AddMemo(page, "Memo1", 40, 40, 120, 20, "");
    const auto inked = [this] {
        auto& img = window->Image().Compose();
        int n = 0;
        for (int y = 44; y < 56; ++y)
            for (int x = 44; x < 156; ++x)
                n += img.Pixel(x, y) != 0xFFFFFF;
        return n;
    };
    struct
    {
        const char* how;
        TShiftState shift;
        std::string text;
    } cases[] = {
        {"the object's own editor (double click)", 0, "'First'"},
        {"the text editor (Ctrl+double click)", 1u << platform::ui::ssCtrl, ""},
        {"the text editor again", 1u << platform::ui::ssCtrl, "'Second'"},
    };
    OpenWindow();
    EXPECT_EQ(inked(), 0) << "an empty text object shows something";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        host.Edit = [&c](TfrView* v) { v->Memo.SetText(c.text); };
        // The press after a double click is taken by it: one to spare.
        for (int press = 0; press < 2; ++press) {
            Down(60, 50, c.shift);
            Up(60, 50);
        }
        window->Surface->OnDblClick(window->Surface);
        EXPECT_EQ(inked() > 0, !c.text.empty());
    }
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

TEST_F(DesignerWindowTest, ToolBarsFollowTheSelectionAndFormatIt)
{
    TfrPage* page = report->Pages[0];
    TfrView* band = AddBand(page, btMasterData, "MasterData1", 100, 60);
    TfrMemoView* memo = AddMemo(page, "Memo1", 200, 120, 120, 24, "[NAME]");
    memo->Font.Name = "Courier New";
    OpenWindow();
    TfrDesignerForm& d = window->Designer();

    // Nothing selected: frame and text tools are off, paste too.
    EXPECT_FALSE(window->Button("FrB1")->Enabled());
    EXPECT_FALSE(window->Button("FnB1")->Enabled());
    EXPECT_FALSE(window->Button("PstB")->Enabled());

    Down(250, 130);
    Up(250, 130);
    ASSERT_TRUE(memo->IsSelected());
    EXPECT_TRUE(window->Button("FrB1")->Enabled());
    EXPECT_TRUE(window->Button("FnB1")->Enabled());
    EXPECT_EQ(window->C2->Text(), "Courier New");
    // A check button as the user presses it: down, then its click.
    auto press = [&](const char* name) {
        auto* b = window->Button(name);
        b->SetDown(!b->Down());
        b->Click();
    };
    press("FnB1");
    press("AlB3");
    window->Button("FrB5")->Click();
    EXPECT_EQ(memo->Font.Style & 2, 2);
    EXPECT_EQ(memo->Alignment & 3, 2);
    EXPECT_EQ(memo->FrameType & 15, 15);
    EXPECT_TRUE(window->Button("FrB1")->Down()) << "all lines shown after FrB5";
    window->Button("CopyB")->Click();
    EXPECT_TRUE(window->Button("PstB")->Enabled());

    // The context menu: the fixed items and the memo's own.
    window->BuildObjectMenu();
    EXPECT_GT(window->Popup1->Items()->Count(), 7);
    EXPECT_EQ(window->Popup1->Items()->Items(6)->Caption(), "Edit...");

    // A band alone: formatting off, its own items none.
    d.Unselect();
    d.Select(band, true);
    d.SelectionChanged();
    EXPECT_FALSE(window->Button("FrB1")->Enabled());
    EXPECT_TRUE(window->Button("ZB1")->Enabled());

    // Tool bars shown and hidden from the Tools menu.
    platform::ui::TMenuItem* text = window->MenuItem("N_Bar2");
    ASSERT_NE(text, nullptr);
    text->SetChecked(true);
    text->Click();
    EXPECT_FALSE(window->ToolbarShown(2));
    text->Click();
    EXPECT_TRUE(window->ToolbarShown(2));
    EXPECT_TRUE(text->Checked());

    // A page tab dragged to the front takes its page along and stays shown.
    TfrPage* second = AddPage(*report);
    d.SetCurrentPage(1);
    window->Designer().UpdatePageTabs();
    int noKey = 0;
    window->KeyDown(noKey, 0); // the tabs follow the model
    ASSERT_EQ(window->Tab1->Tabs()->List().Count(), 2);
    DragTab(1, 0);
    EXPECT_EQ(report->Pages[0], second);
    EXPECT_EQ(d.CurPageIndex, 0);
    EXPECT_EQ(window->Tab1->TabIndex(), 0);
    EXPECT_TRUE(d.GetModified());
    d.SetCurrentPage(1);
    d.Unselect();

    // A double click on the units switches them, three come back to pixels;
    // one elsewhere on the status bar does nothing.
    const auto doubleClick = [this](int x) {
        window->StatusBar1->OnMouseDown(window->StatusBar1, platform::ui::mbLeft, 1u << platform::ui::ssLeft, x, 5);
        window->StatusBar1->OnDblClick(window->StatusBar1);
    };
    doubleClick(200);
    EXPECT_EQ(d.Units, 0);
    doubleClick(20);
    EXPECT_EQ(d.Units, 1);
    EXPECT_EQ(window->StatusBar1->Panels()->Items(0)->Text(), "MM");
    doubleClick(20);
    doubleClick(20);
    EXPECT_EQ(d.Units, 0);
    // Set from elsewhere (the options dialog), the panel shows them at once.
    d.SetUnits(2);
    EXPECT_EQ(window->StatusBar1->Panels()->Items(0)->Text(), "Inches");
    d.SetUnits(0);
    EXPECT_EQ(window->StatusBar1->Panels()->Items(0)->Text(), "Pixels");

    // Keys reach the model through the window.
    d.Unselect();
    d.Select(memo, true);
    int key = 'G';
    window->KeyDown(key, ssCtrl);
    EXPECT_FALSE(d.Options.GridShow);
    EXPECT_FALSE(window->Button("GB1")->Down());
}

// A registered tool has a button on the extra-tools bar and an item under
// "Extra tools", both running its action; a report has "Insert DB fields",
// which changes nothing.
TEST_F(DesignerWindowTest, RegisteredToolsHaveAButtonAndAMenuItem)
{
    OpenWindow();
    platform::ui::TMenuItem* extra = window->MenuItem("N_ExtraTools");
    EXPECT_TRUE(extra->Enabled());
    ASSERT_EQ(extra->Count(), 1);
    EXPECT_EQ(extra->Items(0)->Caption(), "Insert DB fields");
    platform::ui::TToolButton* fields = window->Button("ExtraTool1");
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->Parent(), window->Panel[6]);
    EXPECT_EQ(fields->Tag(), 36);
    EXPECT_EQ(fields->Hint(), "Insert DB fields");
    EXPECT_EQ(window->HelpContext(fields), 436);
    const std::string before = Describe(*report);
    fields->Click();
    extra->Items(0)->Click();
    EXPECT_EQ(Describe(*report), before);
    EXPECT_FALSE(window->Designer().GetModified());

    int runs = 0;
    platform::ui::TToolButton* mine = window->RegisterTool("Count", platform::ui::TGlyph::Find, [&runs] { ++runs; });
    EXPECT_EQ(mine->Name(), "ExtraTool2");
    EXPECT_EQ(mine->Hint(), "Count");
    EXPECT_EQ(window->Panel[6]->ControlCount(), 2);
    ASSERT_EQ(extra->Count(), 2);
    EXPECT_EQ(extra->Items(1)->ImageIndex(), mine->ImageIndex());
    EXPECT_LT(mine->ImageIndex(), window->Glyphs->Count());
    mine->Click();
    extra->Items(1)->Click();
    EXPECT_EQ(runs, 2);
}

// The highlight and tag hooks of the report's views reach the window that
// shows it: the highlight dialog opens; the tag editor changes nothing but
// shows the selection to the inspector again.
TEST_F(DesignerWindowTest, TheHighlightAndTagHooksReachTheWindow)
{
    using platform::ui::TCustomForm;
    AddMemo(report->Pages[0], "Total", 36, 18, 72, 36, "");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    d.SelectByName("Total");
    const TfrDesignerHooks& hooks = frDesignerHooks(report);
    ASSERT_TRUE(hooks.HighlightEditor);
    ASSERT_TRUE(hooks.TagEditor);
    const std::string before = Describe(*report);

    host.Inspections = 0;
    hooks.TagEditor();
    EXPECT_EQ(host.Inspections, 1);
    EXPECT_EQ(host.Inspected.size(), 1u);
    EXPECT_EQ(Describe(*report), before);
    EXPECT_FALSE(d.GetModified());

    bool asked = false;
    TCustomForm::AnswerModal([&asked](TCustomForm& f) {
        asked = true;
        f.SetModalResult(platform::ui::mrCancel);
    });
    hooks.HighlightEditor();
    EXPECT_TRUE(asked);
    EXPECT_EQ(TCustomForm::PendingModalAnswers(), 0);
    TCustomForm::ResetModalAnswers();
    EXPECT_EQ(Describe(*report), before);

    // Once the window is gone, its hooks are no longer the report's.
    delete window;
    window = nullptr;
    EXPECT_FALSE(frDesignerHooks(report).TagEditor);
}

// The inspector shows positions and sizes in the designer's units: it is
// refreshed with the selection whenever they change.
TEST_F(DesignerWindowTest, ChangingTheUnitsRefreshesTheInspector)
{
    TfrMemoView* memo = AddMemo(report->Pages[0], "Price", 36, 18, 72, 36, "");
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    d.SelectByName("Price");
    ASSERT_EQ(d.SelectedCount, 1);
    const struct
    {
        const char* how;
        std::function<void()> change;
        int units;
    } cases[] = {
        {"set to millimetres", [&] { d.SetUnits(1); }, 1},
        {"set to inches", [&] { d.SetUnits(2); }, 2},
        {"next after inches", [&] { d.NextUnits(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        host.Inspections = 0;
        host.Inspected.clear();
        c.change();
        EXPECT_EQ(d.Units, c.units);
        EXPECT_EQ(host.Inspections, 1);
        EXPECT_EQ(host.Inspected, (std::vector<TfrView*>{memo}));
    }
}

namespace {

// The designer's stored options in a file of the test's own while it lives.
struct TOwnSettingsFile
{
    std::filesystem::path File;
    explicit TOwnSettingsFile(const std::string& name)
        : File(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".registry"))
    {
        std::filesystem::remove(File);
        platform::os::SetRegistryFileName(File.string());
        SetDesignerRegistryRoot("Software\\OrvendaReport\\Test\\");
    }
    ~TOwnSettingsFile()
    {
        platform::os::SetRegistryFileName("");
        SetDesignerRegistryRoot("");
        std::filesystem::remove(File);
    }
};

// Another report's designer window, shown, then used and closed.
void InAnotherWindow(const std::function<void(TfrDesignerWindow&)>& use)
{
    std::unique_ptr<TfrReport> other = ReportTest::NewReport();
    ReportTest::AddPage(*other);
    TfrDesignerHost otherHost;
    TfrDesignerWindow second(nullptr, other.get(), &otherHost);
    second.Show();
    use(second);
}

} // namespace

TEST_F(DesignerWindowTest, OptionsAndToolBarsAreKeptWhenTheWindowGoes)
{
    TOwnSettingsFile settings("orv-designer-window");
    window = new TfrDesignerWindow(nullptr, report, &host);
    EXPECT_EQ(window->Designer().Options.GridSize, 4) << "the defaults when nothing is stored";
    window->Show();
    window->Designer().SetGridSize(18);
    window->Designer().SetUnits(1);
    window->ShowToolbar(4, false);
    delete window;
    window = new TfrDesignerWindow(nullptr, report, &host);
    EXPECT_EQ(window->Designer().Options.GridSize, 18);
    EXPECT_EQ(window->Designer().Units, 1);
    EXPECT_FALSE(window->ToolbarShown(4));
    EXPECT_TRUE(window->ToolbarShown(1));

    // The options are read again at every showing: what another designer
    // window stored meanwhile reaches this one when it is shown again.
    window->Show();
    window->Hide();
    InAnotherWindow([](TfrDesignerWindow& second) {
        EXPECT_EQ(second.Designer().Options.GridSize, 18);
        second.Designer().SetGridSize(8);
        second.Designer().SetShowGrid(false);
        second.Designer().SetUnits(2);
    });
    EXPECT_EQ(LoadDesignerOptions().GridSize, 8);
    window->Show();
    TfrDesignerForm& d = window->Designer();
    EXPECT_EQ(d.Options.GridSize, 8) << "read again when shown";
    EXPECT_FALSE(d.Options.GridShow);
    EXPECT_FALSE(window->Button("GB1")->Down());
    EXPECT_EQ(d.Units, 2);
    d.SetGridSize(18);
    delete window;
    window = nullptr;
    const TfrDesignerOptions stored = LoadDesignerOptions();
    EXPECT_EQ(stored.GridSize, 18) << "written when the window goes";
    EXPECT_FALSE(stored.GridShow);
    EXPECT_EQ(stored.Units, 2);
}

// A report's designer window is hidden on close and shown again: what was
// changed in it is stored at the hiding, so the showing's reading keeps it.
TEST_F(DesignerWindowTest, OptionsChangedInAWindowOutliveItsHidingAndShowing)
{
    TOwnSettingsFile settings("orv-designer-hide");
    window = new TfrDesignerWindow(nullptr, report, &host);
    window->Show();
    TfrDesignerForm& d = window->Designer();
    TfrDesignerOptions o = d.Options;
    o.GridSize = 18;
    o.Units = 1;
    d.ApplyOptions(o); // what the options dialog's OK does
    int key = 'G';
    window->KeyDown(key, ssCtrl);
    ASSERT_FALSE(d.Options.GridShow);
    window->ShowToolbar(4, false);
    window->Hide();
    EXPECT_EQ(LoadDesignerOptions().GridSize, 18) << "stored at the hiding";
    window->Show();
    EXPECT_EQ(d.Options.GridSize, 18);
    EXPECT_EQ(d.Units, 1);
    EXPECT_FALSE(d.Options.GridShow);
    EXPECT_FALSE(window->Button("GB1")->Down());
    delete window;
    window = nullptr;
    InAnotherWindow([](TfrDesignerWindow& second) {
        EXPECT_EQ(second.Designer().Options.GridSize, 18);
        EXPECT_EQ(second.Designer().Units, 1);
        EXPECT_FALSE(second.Designer().Options.GridShow);
        EXPECT_FALSE(second.ToolbarShown(4));
        EXPECT_TRUE(second.ToolbarShown(1));
    });
}

// The help commands open the designer's own help page, which has a topic
// for every control the help tool can point at.
TEST_F(DesignerWindowTest, HelpContentsAndTheHelpToolOpenTheDesignersPage)
{
    const char* source = std::getenv("ORV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string help = std::string(source) + "/data/help/";
    const std::string programHelp = platform::ui::Application().HelpFile();
    platform::ui::Application().SetHelpFile(help + "ovm_eng.html");
    struct TRestore
    {
        std::string help;
        ~TRestore() { platform::ui::Application().SetHelpFile(help); }
    } restore{programHelp};
    OpenWindow();
    EXPECT_EQ(platform::ui::Application().HelpFile(), help + "rpuser_eng.html");

    const std::string shown = "file://" + help + "rpuser_eng.html";
    window->MenuItem("N_HelpContents")->Click();
    EXPECT_EQ(platform::ui::ShownHelpPage(), shown);

    // The tool presses the "?" button and waits for the next press on the window.
    const auto press = [this](platform::ui::TControl* target) {
        const platform::ui::TPoint p = window->ScreenToClient(target->ClientToScreen({3, 3}));
        window->OnMouseDown(window, platform::ui::mbLeft, 1u << platform::ui::ssLeft, p.X, p.Y);
    };
    struct Case
    {
        const char* control;
        int topic;
    } cases[] = {{"CutB", 444}, {"FnB1", 409}, {"OB1", 435}, {"OB2", 430}, {"OB3", 432},
                   {"OB4", 431}, {"OB5", 433}, {"OB6", 434}, {"Align4", 460}, {"C3", 408}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        window->MenuItem("N_HelpTool")->Click();
        EXPECT_TRUE(window->HelpToolActive());
        EXPECT_TRUE(window->Button("HelpBtn")->Down());
        EXPECT_EQ(window->Cursor(), platform::ui::crHelp);
        EXPECT_TRUE(window->MouseCaptured());
        auto* target = platform::component::ObjectAs<platform::ui::TControl>(window->FindComponent(c.control));
        ASSERT_NE(target, nullptr);
        press(target);
        EXPECT_FALSE(window->HelpToolActive());
        EXPECT_FALSE(window->Button("HelpBtn")->Down());
        EXPECT_EQ(window->Cursor(), platform::ui::crDefault);
        EXPECT_FALSE(window->MouseCaptured());
        EXPECT_EQ(platform::ui::ShownHelpPage(), shown + "#topic" + std::to_string(c.topic));
    }
    // Pressing the "?" button itself only ends the tool.
    const std::string before = platform::ui::ShownHelpPage();
    window->Button("HelpBtn")->Click();
    EXPECT_TRUE(window->HelpToolActive());
    press(window->Button("HelpBtn"));
    EXPECT_FALSE(window->HelpToolActive());
    EXPECT_EQ(platform::ui::ShownHelpPage(), before);

    // Every control the tool can point at has its topic on the page.
    std::ifstream in(help + "rpuser_eng.html");
    std::stringstream page;
    page << in.rdbuf();
    std::vector<platform::ui::TControl*> controls{window};
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(controls[i]->Name());
        EXPECT_NE(page.str().find("id=\"topic" + std::to_string(window->HelpContext(controls[i])) + "\""),
                  std::string::npos);
        if (auto* parent = platform::component::ObjectAs<platform::ui::TWinControl>(controls[i]))
            controls.insert(controls.end(), parent->ControlList().begin(), parent->ControlList().end());
    }

    // Closing gives the program its help back.
    delete window;
    window = nullptr;
    EXPECT_EQ(platform::ui::Application().HelpFile(), help + "ovm_eng.html");
}

// The menus have a glyph column: a command with a tool button shows that
// button's glyph.
// A tool button shows a picture, so its tip is what names its command: a
// word, never the short caption that stood on the button before it had one.
TEST_F(DesignerWindowTest, EveryToolButtonsTipNamesItsCommand)
{
    OpenWindow();
    int buttons = 0;
    for (int i = 0; i < window->ComponentCount(); ++i) {
        auto* button = dynamic_cast<platform::ui::TToolButton*>(window->Components(i));
        auto* b = button ? qobject_cast<QToolButton*>(button->Widget()) : nullptr;
        if (!b)
            continue;
        const std::string tip = b->toolTip().toStdString();
        SCOPED_TRACE(button->Name() + ": " + tip);
        ++buttons;
        EXPECT_TRUE(tip.size() >= 4 || tip == "Cut");
    }
    EXPECT_GT(buttons, 40);
}

TEST_F(DesignerWindowTest, MenusShowTheGlyphsOfTheirButtons)
{
    OpenWindow();
    ASSERT_NE(window->Glyphs, nullptr);
    for (platform::ui::TMenu* menu :
         std::initializer_list<platform::ui::TMenu*>{window->MainMenu1, window->Popup1, window->TabPopup})
        EXPECT_EQ(menu->Images(), static_cast<platform::ui::TCustomImageList*>(window->Glyphs));
    const std::pair<const char*, const char*> same[] = {
        {"N_Save", "FileBtn3"}, {"N_Preview", "FileBtn4"}, {"N_Undo", "UndoB"},     {"N_Redo", "RedoB"},
        {"N_Cut", "CutB"},      {"N_Paste", "PstB"},       {"N_SelectAll", "SelAllB"}, {"N_DeletePage", "PgB2"},
        {"N_Front", "ZB1"},     {"N_HelpTool", "HelpBtn"}, {"P_Copy", "CopyB"},    {"T_PageOptions", "PgB3"}};
    std::set<int> glyphs;
    for (const auto& [item, button] : same) {
        SCOPED_TRACE(item);
        const int glyph = window->Button(button)->ImageIndex();
        ASSERT_GE(glyph, 0);
        ASSERT_LT(glyph, window->Glyphs->Count());
        EXPECT_EQ(window->MenuItem(item)->ImageIndex(), glyph);
        EXPECT_FALSE(window->MenuItem(item)->QtAction()->icon().isNull());
        glyphs.insert(glyph);
    }
    // Each button its own glyph.
    EXPECT_EQ(glyphs.size(), std::size(same));
    EXPECT_EQ(window->MenuItem("N8")->ImageIndex(), -1);
}

// Picked in the inspector's list: a view of the page alone; the report's
// entry empties the selection; a page, whatever its name, changes nothing.
TEST_F(DesignerWindowTest, APickInTheInspectorsListSelectsOnlyViews)
{
    TfrPage* second = AddPage(*report);
    OpenWindow();
    TfrDesignerForm& d = window->Designer();
    TfrView* memo = AddMemo(report->Pages[0], "Caption", 40, 30, 200, 20, "Sales");
    TfrView* other = AddMemo(report->Pages[0], "Other", 40, 60, 200, 20, "More");
    d.SelectInspected(other);
    d.SelectInspected(memo);
    EXPECT_TRUE(memo->IsSelected());
    EXPECT_FALSE(other->IsSelected());
    EXPECT_EQ(d.SelectedCount, 1);
    for (const char* name : {"PageX", "Page2"}) {
        SCOPED_TRACE(name);
        second->SetName(name);
        EXPECT_NO_THROW(d.SelectInspected(second));
        EXPECT_EQ(d.CurPageIndex, 0);
        EXPECT_EQ(d.SelectedCount, 1);
    }
    d.SelectInspected(report);
    EXPECT_EQ(d.SelectedCount, 0);
    EXPECT_FALSE(memo->IsSelected());
}

// A report freed while its design is shown: the window closes and lets go
// of its views first. Another report freed changes nothing here.
TEST_F(DesignerWindowTest, TheDesignedReportFreedClosesTheWindow)
{
    OpenWindow();
    TfrView* memo = AddMemo(report->Pages[0], "Caption", 40, 30, 200, 20, "Sales");
    window->Designer().SelectByName("Caption");
    ASSERT_TRUE(memo->IsSelected());
    {
        std::unique_ptr<TfrReport> other = NewReport();
        other.reset();
    }
    // Also while another report is the engine's current one (its preview).
    std::unique_ptr<TfrReport> previewed = NewReport();
    frEngine().CurReport = previewed.get();
    EXPECT_TRUE(window->Visible()) << "another report's end closed the window";
    EXPECT_EQ(window->Designer().SelectedCount, 1);
    EXPECT_EQ(ReportDesignerWindow(), window);
    platform::component::TComponentPtr<TfrDesignerWindow> held(window);
    bool hidden = false;
    window->OnHide.Set([&](platform::component::TObject*) { hidden = window->Designer().SelectedCount == 0; });
    delete report;
    report = nullptr;
    EXPECT_TRUE(hidden) << "the window closed with its selection";
    EXPECT_FALSE(held) << "the window outlived its report";
    window = nullptr;
    EXPECT_EQ(ReportDesignerWindow(), nullptr);
    EXPECT_TRUE(frEngine().Selection.empty());
}

// The database report reads its pages' data on its own transaction and
// frees them in its own destructor: the window showing its design, and the
// inspector showing a view of it, let go of them before they are freed.
TEST_F(DesignerWindowTest, TheDesignedDatabaseReportFreedClosesTheWindowBeforeItsViewsGo)
{
    using namespace repository::designer;
    auto* designed = new TfrIBReport(nullptr);
    designed->SetName("DocReport");
    AddPage(*designed);
    TfrView* memo = AddMemo(designed->Pages[0], "Caption", 40, 30, 200, 20, "Sales");
    // The class's designer the inspector names; the report is freed on its
    // own below, as a script frees the report it made.
    auto gate = std::make_unique<TComponentDesigner>(nullptr, designed);
    TfrInspectingHost inspecting(gate.get());
    TfrDesignerOptions o;
    o.GridSize = 8;
    window = new TfrDesignerWindow(nullptr, designed, &inspecting, o);
    window->Show();
    window->Designer().SelectByName("Caption");
    ASSERT_TRUE(memo->IsSelected());
    ASSERT_NE(ShowPropertyInspector(), nullptr);
    const auto inspected = [] {
        TKestrinSelectionList list;
        PropertyInspector()->GetSelection(list);
        std::vector<platform::component::TPersistent*> items;
        for (int i = 0; i < list.Count(); ++i)
            items.push_back(list.Items(i));
        return items;
    };
    ASSERT_EQ(inspected(), (std::vector<platform::component::TPersistent*>{memo}));
    platform::component::TComponentPtr<TfrDesignerWindow> held(window);
    // The window closes while the report's views are still there.
    size_t viewsWhenClosed = 0;
    window->OnHide.Set([&](platform::component::TObject*) {
        viewsWhenClosed = designed->Pages.Count() > 0 ? designed->Pages[0]->Objects.size() : 0;
    });
    delete designed;
    EXPECT_EQ(viewsWhenClosed, 1u) << "the window was told after the report's views were freed";
    EXPECT_FALSE(held) << "the window outlived its report";
    window = nullptr;
    EXPECT_EQ(ReportDesignerWindow(), nullptr);
    EXPECT_TRUE(frEngine().Selection.empty());
    EXPECT_EQ(PropertyInspector()->Designer(), nullptr);
    EXPECT_TRUE(inspected().empty());
    FreePropertyInspector();
}

TEST_F(DesignerWindowTest, UnitStartUpAndEnd)
{
    InitDesignerUnit("/usr/bin/ovm");
    EXPECT_EQ(DesignerRegistryRoot(), "Software\\OrvendaReport\\ovm\\");
    // Nothing to end when no designer window is open.
    ReportDesignerWindow() = nullptr;
    DoneReportDesigner();
    EXPECT_EQ(ReportDesignerWindow(), nullptr);
    // An open window names itself; the end frees it.
    OpenWindow();
    EXPECT_EQ(ReportDesignerWindow(), window);
    DoneReportDesigner();
    window = nullptr;
    EXPECT_EQ(ReportDesignerWindow(), nullptr);
    SetDesignerRegistryRoot("");
}

// Asks through the program's message boxes, as the program's own host does.
class AskingHost : public StoreHost
{
public:
    using StoreHost::StoreHost;
    TfrAnswer Ask(const std::string& text) override
    {
        using namespace platform::ui;
        switch (TDialogService::MessageDlg(text, mtConfirmation, mbYesNoCancel)) {
        case mrYes: return anYes;
        case mrNo: return anNo;
        default: return anCancel;
        }
    }
};

// The program has one designer window. A request for another report brings
// the open window forward and asks about its unsaved design: Cancel keeps
// it (and no other window is made), Yes saves and No drops the change
// before the window goes. The same report keeps its window.
TEST_F(DesignerWindowTest, OneDesignerWindowLetsItsReportGoBeforeAnother)
{
    using platform::ui::TDialogService;
    std::unique_ptr<TfrReport> other = NewReport();
    AddPage(*other);
    struct Case
    {
        const char* name;
        bool change, hide;
        std::optional<platform::ui::TModalResult> answer;
        bool released, saved;
    } cases[] = {
        {"an unchanged design goes without a question", false, false, std::nullopt, true, false},
        {"a closed window goes without a question", false, true, std::nullopt, true, false},
        {"Cancel keeps the window with its change", true, false, platform::ui::mrCancel, false, false},
        {"No drops the change", true, false, platform::ui::mrNo, true, false},
        {"Yes saves the change", true, false, platform::ui::mrYes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogService::Reset();
        AskingHost asking(report);
        TfrDesignerOptions o;
        o.GridSize = 8;
        window = new TfrDesignerWindow(nullptr, report, &asking, o);
        window->Show();
        platform::component::TComponentPtr<TfrDesignerWindow> open(window);
        EXPECT_TRUE(ReleaseDesignerWindowFor(report)) << "the window's own report";
        EXPECT_TRUE(open);
        if (c.change) {
            window->Designer().Tool = toolBand;
            Hover(30, 100);
            Drag(30, 100, 30, 100);
            ASSERT_TRUE(asking.GetModified());
        }
        if (c.hide)
            window->Hide();
        if (c.answer)
            TDialogService::AnswerMessage(*c.answer);
        EXPECT_EQ(ReleaseDesignerWindowFor(other.get()), c.released);
        EXPECT_EQ(TDialogService::PendingAnswers(), 0);
        EXPECT_EQ(TDialogService::Shown().size(), c.answer ? 1u : 0u);
        EXPECT_EQ(!asking.Stored.empty(), c.saved);
        EXPECT_EQ(bool(open), !c.released);
        EXPECT_EQ(ReportDesignerWindow(), open.Get());
        if (open) {
            EXPECT_TRUE(window->Visible()) << "the window stays in front with its report";
            EXPECT_EQ(window->Designer().Report, report);
            EXPECT_TRUE(asking.GetModified()) << "its change is kept";
            asking.SetModified(false);
            delete window;
        }
        window = nullptr;
        for (TfrView* v : std::vector<TfrView*>(report->Pages[0]->Objects))
            delete v;
    }
    TDialogService::Reset();
}

TEST_F(DesignerWindowTest, TheProgramsCloseAsksTheDesignerAboutItsChangedReport)
{
    using platform::ui::TDialogService;
    using platform::ui::TModalResult;
    struct Case
    {
        const char* name;
        bool change;
        std::optional<TModalResult> answer;
        bool goesOn, saved, modifiedAfter;
    } cases[] = {
        {"unmodified: nothing is asked", false, std::nullopt, true, false, false},
        {"Cancel keeps the window and its change", true, platform::ui::mrCancel, false, false, true},
        {"No leaves the change unsaved", true, platform::ui::mrNo, true, false, true},
        {"Yes saves the change", true, platform::ui::mrYes, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogService::Reset();
        delete report;
        report = NewReport().release();
        report->SetName("SalesReport");
        AddPage(*report);
        AskingHost asking(report);
        TfrDesignerOptions o;
        o.GridSize = 8;
        window = new TfrDesignerWindow(nullptr, report, &asking, o);
        window->Show();
        if (c.change) {
            window->Designer().Tool = toolBand;
            Hover(30, 100);
            Drag(30, 100, 30, 100);
            ASSERT_TRUE(asking.GetModified());
        }
        const std::string edited = Describe(*report);
        if (c.answer)
            TDialogService::AnswerMessage(*c.answer);

        auto* holder = dynamic_cast<core::IUnsavedWork*>(static_cast<platform::ui::TCustomForm*>(window));
        ASSERT_NE(holder, nullptr) << "the program's close cannot ask the report designer";
        EXPECT_EQ(holder->SaveOrDropUnsavedWork(), c.goesOn);
        EXPECT_EQ(TDialogService::PendingAnswers(), 0);
        if (c.answer) {
            ASSERT_EQ(TDialogService::Shown().size(), 1u);
            EXPECT_EQ(TDialogService::Shown().back().text, "Save changes?");
        } else {
            EXPECT_TRUE(TDialogService::Shown().empty());
        }
        EXPECT_TRUE(window->Visible());
        EXPECT_EQ(asking.GetModified(), c.modifiedAfter);
        EXPECT_EQ(window->Button("FileBtn3")->Enabled(), c.modifiedAfter) << "Save is offered while unsaved";
        EXPECT_EQ(!asking.Stored.empty(), c.saved);
        if (c.saved) {
            auto again = NewReport();
            platform::base::TMemoryStream s(asking.Stored);
            again->LoadDesign(s);
            EXPECT_EQ(Describe(*again), edited);
            EXPECT_EQ(again->Pages[0]->Objects.size(), 1u);
        }
        delete window;
        window = nullptr;
    }
    TDialogService::Reset();
}

TEST_F(DesignerWindowTest, TheReportDesignerHasATabAndComesBackThroughIt)
{
    using namespace platform::ui;
    TForm strip(nullptr);
    auto* tabs = new TTabControl(&strip);
    tabs->SetParent(&strip);
    auto registry = std::make_unique<core::TOrvendaFormsControl>(tabs);
    const auto tabTexts = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < tabs->Tabs()->Count(); ++i)
            texts.push_back(tabs->Tabs()->List()[i]);
        return texts;
    };
    OpenWindow();
    EXPECT_EQ((std::vector<std::string>{"SalesReport"}), tabTexts());

    // Minimized, it comes back through its tab.
    window->SetWindowState(wsMinimized);
    const int at = registry->TabOf(dynamic_cast<core::TfmT2Def*>(static_cast<TCustomForm*>(window)));
    ASSERT_GE(at, 0);
    registry->TabForm(at)->ShowRestored();
    EXPECT_EQ(wsNormal, window->WindowState());

    // Put away, its tab goes.
    window->Hide();
    EXPECT_TRUE(tabTexts().empty());
    delete window;
    window = nullptr;
    registry.reset();
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// Each insertion tool shows and inserts its own default rectangle, even when
// another insertion tool's cross was over the page: a band after the text
// tool spans the page, a text object after the band tool is 96 wide.
TEST_F(DesignerWindowTest, AnInsertionToolAfterAnotherInsertsItsOwnSize)
{
    OpenWindow();
    TfrPage* page = report->Pages[0];
    window->Button("OB2")->Click();
    Hover(40, 40);
    window->Button("OB3")->Click();
    Hover(40, 100);
    Down(40, 100);
    Up(40, 100);
    ASSERT_EQ(page->Objects.size(), 1u);
    EXPECT_EQ(page->Objects[0]->dx, page->PrnInfo.Pgw) << "the band";

    window->Button("OB3")->Click();
    Hover(40, 200);
    window->Button("OB2")->Click();
    Hover(40, 200);
    Down(40, 200);
    Up(40, 200);
    ASSERT_EQ(page->Objects.size(), 2u);
    EXPECT_EQ((std::vector{page->Objects[1]->dx, page->Objects[1]->dy}), (std::vector{96, 18})) << "the text";
}

} // namespace orv::reports::designer::test
