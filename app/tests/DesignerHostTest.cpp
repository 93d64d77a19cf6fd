/*
 * Runs a started ovm through the designer host. The shell's designer service opens the system
 * designer window, fmOvProjExpl. That window and the class editor keep their placement as a
 * backslash-separated string in the designer registry. The report gates register their factories
 * in the designer gateway; a "Report" class created in the repository then opens in the report
 * designer window. There it is drawn through synthesized surface mouse events, saved through the
 * hub, reopened and compared with Describe. The order is StartAndShow, ShowDesigner,
 * ClearDesignerFactories, RegisterReportGates, then CreateClass and OpenClass. Tests that register
 * factories clear them again at the end, because the registry is shared by every test in the
 * process.
 */
#include "app/tests/OvmTestSupport.h"

#include "app/DesignerHost.h"
#include "config/rules/TfmEditFilter.h"
#include "config/rules/TfrConfigTable.h"
#include "config/tables/TableTreeHooks.h"
#include "config/tables/TfrTableTree.h"
#include "core/ShellServices.h"
#include "core/TFormsControl.h"
#include "core/TfmMain.h"
#include "objects/explorer/Explorer.h"
#include "objects/explorer/TfmExplorer.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Lists.h"
#include "platform/ui/TreeView.h"
#include "reports/ReportGates.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerPaint.h"
#include "repository/designer/DesignerGate.h"
#include "repository/designer/DesignerService.h"
#include "repository/designer/TfmOvEditor.h"
#include "repository/designer/TfmOvProjExpl.h"
#include "repository/designer/form/FormEditor.h"
#include "repository/designer/form/FrameDesigner.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "reports/TfrBandView.h"
#include "reports/designer/TfrBandTypesForm.h"
#include "reports/designer/dialogs/TfrPgoptForm.h"
#include "reports/designer/dialogs/TfrSmallDialogs.h"
#include "reports/FrEngine.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrPdfExport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Lists.h"
#include "platform/ui/ToolBar.h"

#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include "reports/designer/TfrDesignerWindow.h"
#include "reports/views/FrReportViews.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include <sstream>
#include "testsupport/WidgetShot.h"

using namespace orv;
using namespace orv::app::test;
using namespace orv::repository::designer;

namespace {

// Fixture adding two helpers to OvmTest: one opens a fresh report class in its designer, the other
// replays a left-button drag on the designer surface.
class DesignerHostTest : public OvmTest
{
protected:
    // A new "Report" class of the repository opened in the report designer
    // window, with no text editor after each insertion.
    reports::designer::TfrDesignerWindow* OpenNewReportClass(const std::string& name)
    {
        // The designer must be shown before fmOvProjExpl() and fmOvEditor() have windows to hand
        // back.
        StartAndShow();
        core::ShellServices().Designer->ShowDesigner();
        // Clears first, so the gateway holds only the report gates' factories and none left by an
        // earlier test; the "Report" kind used by CreateClass comes from them.
        ClearDesignerFactories();
        reports::RegisterReportGates();
        fmOvProjExpl()->RepositoryPtr()->CreateClass(name, "Report");
        fmOvProjExpl()->OpenClass(name, false);
        TMyObjText* obj = fmOvEditor()->Current();
        // Null when the class did not open or its designer is not a report designer window; the
        // caller asserts on that.
        reports::designer::TfrDesignerWindow* window = obj ? app::ReportDesignerWindow(obj->Designer()) : nullptr;
        // With EditAfterInsert set, each memo drawn would open a modal text editor that nothing
        // here answers.
        if (window)
            window->Designer().Options.EditAfterInsert = false;
        return window;
    }

    // A mouse drag on the designer's surface through the surface's own events.
    static void Drag(reports::designer::TfrDesignerWindow* window, int x0, int y0, int x1, int y1,
                     platform::ui::TShiftState extra = 0)
    {
        // Handlers are called directly with surface coordinates, so no real pointer or window
        // focus is involved.
        platform::ui::TPaintBox* s = window->Surface;
        // TShiftState is a bit set: the left button is the bit at ssLeft, and extra (Shift, say)
        // is ORed onto every event.
        const platform::ui::TShiftState left = 1u << platform::ui::ssLeft;
        // Hover at the start point first, with no button held, as a real pointer arrives before it
        // presses.
        s->OnMouseMove(s, extra, x0, y0);
        // Press, move and release. Equal start and end points make a plain click, which selects or
        // inserts at that point. The release carries only extra, because the left button is no
        // longer held.
        s->OnMouseDown(s, platform::ui::mbLeft, left | extra, x0, y0);
        s->OnMouseMove(s, left | extra, x1, y1);
        s->OnMouseUp(s, platform::ui::mbLeft, extra, x1, y1);
    }
};

// What the designer shows of a report: every view with its place and kind.
std::string Describe(reports::TfrReport& r)
{
    // Writes one line per view. Each line holds the page index, class name, view name and
    // x,y,dx,dy, plus the band type for bands. Equal strings therefore mean the same views in the
    // same places and order.
    std::ostringstream out;
    for (int p = 0; p < r.Pages.Count(); ++p)
        for (reports::TfrView* v : r.Pages[p]->Objects) {
            out << p << " " << v->ClassName() << " " << v->Name() << " " << v->x << "," << v->y << "," << v->dx
                << "," << v->dy;
            if (auto* b = platform::component::ObjectAs<reports::TfrBandView>(v))
                out << " band " << b->BandType();
            out << "\n";
        }
    return out.str();
}

// The shell exposes the designer service and a section check. A system designer extension runs
// once per show. The explorer keeps its placement. Frame classes get the frame designer, and the
// report design stream survives a save and load.
TEST_F(DesignerHostTest, TheShellOpensTheSystemDesignerAndTheReportGatesReachTheGateway)
{
    StartAndShow();
    core::TShellServices& services = core::ShellServices();
    ASSERT_NE(nullptr, services.Designer);
    ASSERT_TRUE(services.SectionTarget);
    EXPECT_TRUE(services.SectionTarget("REPOSITORY"));
    EXPECT_TRUE(services.SectionTarget("PROJECT"));

    int extended = 0;
    // The extension is called with the window each time the designer is shown; it is cleared right
    // after, so later shows in this test do not count again.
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
    // The placement with the class page's width is kept per user, written
    // back when the user moved the window or a splitter.
    auto& registry = core::dm->DesignerRegistry();
    // ProcessMessages lets the placement applied while showing settle before the next step, so it
    // is not recorded as a move by the user; otherwise an untouched close would write the setting
    // back.
    auto showAgain = [&] {
        services.Designer->ShowDesigner();
        // The placement applied on showing is not a move of the user's.
        platform::ui::Application().ProcessMessages();
    };
    auto* splitter = fmOvProjExpl()->Splitter2;
    // MoveBy takes the difference from 250, which leaves the class page 250 wide. From 400 it
    // moves by 150; from 250 it moves by 0.
    splitter->MoveBy(fmOvProjExpl()->pcMain->Width() - 250);
    EXPECT_EQ(250, fmOvProjExpl()->pcMain->Width());
    fmOvProjExpl()->Close();
    EXPECT_FALSE(fmOvProjExpl()->Visible());
    const std::string placement = registry.ReadString("Designer Explorer");
    // The class page width is one of the backslash-separated fields of the stored placement.
    EXPECT_NE(std::string::npos, placement.find("\\250\\")) << placement;
    // Widened by code, not by the user; showing again must read 250 back from the stored
    // placement.
    fmOvProjExpl()->pcMain->SetWidth(300);
    showAgain();
    EXPECT_EQ(250, fmOvProjExpl()->pcMain->Width());
    // Shown and closed untouched, it leaves the setting as it is.
    registry.WriteString("Designer Explorer", "written elsewhere");
    fmOvProjExpl()->Close();
    EXPECT_EQ("written elsewhere", registry.ReadString("Designer Explorer"));
    // A damaged setting does not keep the window shut: it shows at its own
    // place, and the setting stays until the window writes a good one.
    for (const std::string damaged : {"x\\20\\640\\480\\0\\250\\150", "10\\20\\640\\480\\0\\2x0\\y"}) {
        SCOPED_TRACE(damaged);
        registry.WriteString("Designer Explorer", damaged);
        fmOvProjExpl()->pcMain->SetWidth(300);
        showAgain();
        EXPECT_TRUE(fmOvProjExpl()->Visible());
        EXPECT_EQ(damaged[0] == 'x' ? 250 : 300, fmOvProjExpl()->pcMain->Width());
        fmOvProjExpl()->Close();
        EXPECT_EQ(damaged, registry.ReadString("Designer Explorer"));
        showAgain();
        // A splitter move counts as the user's change, so this close writes a fresh placement
        // whose first field reads as a number.
        fmOvProjExpl()->Splitter1->MoveBy(-10);
        fmOvProjExpl()->Close();
        const std::string saved = registry.ReadString("Designer Explorer");
        EXPECT_NE(damaged, saved);
        EXPECT_NE(-99999, core::TFormsControl::PlacementItem(saved, 0, -99999)) << saved;
    }

    // Frame classes open in the frame designer, on a frame of the object layer.
    TDesignerFactory* frames = FindRegisteredFactory("SysFrameEdit");
    ASSERT_NE(nullptr, frames);
    IKestrinClassInterface* frameDesigner = frames->CreateDesigner(nullptr);
    auto* fd = dynamic_cast<form::TFrameDesigner*>(frameDesigner);
    ASSERT_NE(nullptr, fd);
    EXPECT_NE(nullptr, fd->Window()->AddControl("TKsLabel"));
    // The designer is released through Free and the shared form editor is freed with it; later
    // tests then start without a leftover frame designer.
    frameDesigner->Free();
    form::FreeSharedFormEditor();

    // The report gates' factories arrive in the gateway; the report's own
    // design stream goes through its designer and back.
    ClearDesignerFactories();
    reports::RegisterReportGates();
    // Exactly four factories after a clear. The lowercase lookup below still finds the frame kind,
    // so factory names match without regard to case.
    EXPECT_EQ(4u, DesignerFactoryList().size());
    EXPECT_EQ(1, FindRegisteredFactory("sysframeedit")->Kind());
    TDesignerFactory* report = FindRegisteredFactory("Report");
    ASSERT_NE(nullptr, report);
    EXPECT_EQ(2, report->Kind());
    // A round trip: save the first designer's report, load that stream into a second designer's
    // root, and expect the same bytes when it is saved again.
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

// The system designer has three pages. Switching to the table tree fills it with the shared
// filters first and then the tables; switching back empties the tree.
TEST_F(DesignerHostTest, TheSystemDesignerShowsTheTableTreeAndTheTableList)
{
    StartAndShow();
    core::ShellServices().Designer->ShowDesigner();
    TfmOvProjExpl* window = fmOvProjExpl();
    ASSERT_NE(nullptr, window);
    std::vector<std::string> captions;
    for (int i = 0; i < window->pcMain->PageCount(); ++i)
        captions.push_back(window->pcMain->Pages(i)->Caption());
    EXPECT_EQ((std::vector<std::string>{"Class tree", "Table Tree", "Table List"}), captions);
    window->pcMain->SetActivePageIndex(1);
    // Only the active page index is set here, so the change handler is called by hand, as a user's
    // tab switch would call it.
    window->pcMain->OnChange(window->pcMain);
    ASSERT_NE(nullptr, config::tables::frTableTree());
    platform::ui::TTreeView* tree = config::tables::frTableTree()->Tree;
    ASSERT_GT(tree->Items().RootCount(), 1);
    EXPECT_EQ("Shared Filters", tree->Items().Root(0)->Text());
    EXPECT_EQ("ACCOUNT", tree->Items().Root(1)->Text());
    window->pcMain->SetActivePageIndex(0);
    window->pcMain->OnChange(window->pcMain);
    EXPECT_EQ(0, tree->Items().Count());
}

// The table tree's hooks drive the two configuration panes placed on the system designer window. A
// pane whose item cannot be stored refuses a move to another node. A second start-up must not
// place the pane twice.
TEST_F(DesignerHostTest, TheTableTreeShowsTheConfigurationPanesOnTheSystemDesigner)
{
    using config::rules::TfrConfigFilter;
    using config::rules::TfrConfigTable;
    StartAndShow();
    core::ShellServices().Designer->ShowDesigner();
    TfmOvProjExpl* window = fmOvProjExpl();
    ASSERT_NE(nullptr, window);
    auto* table = dynamic_cast<TfrConfigTable*>(window->FindComponent("frConfigTable"));
    auto* filter = dynamic_cast<TfrConfigFilter*>(window->FindComponent("frConfigFilter"));
    ASSERT_NE(nullptr, table);
    ASSERT_NE(nullptr, filter);
    EXPECT_FALSE(table->Visible());
    config::tables::TTableTreeHooks& hooks = config::tables::TableTreeHooks();
    ASSERT_TRUE(hooks.ShowMaster && hooks.EditFilter && hooks.EditTableProperties && hooks.OpenTableRepository);
    hooks.ShowMaster("ACCOUNT");
    EXPECT_TRUE(table->Visible());
    EXPECT_EQ(TfrConfigTable::mdMaster, table->Mode());
    // A filter row with id 9001 gives ShowFilter something to open; showing it hides the table
    // pane.
    Exec("insert into KSN$FILTER (ID, FilterGUID) values (9001, '{0D7E1B4C-0000-4000-8000-000000009001}')");
    hooks.ShowFilter(9001);
    EXPECT_FALSE(table->Visible());
    EXPECT_TRUE(filter->Visible());
    // Another node is refused while the pane's item cannot be stored: said,
    // the item kept in edit.
    ASSERT_TRUE(hooks.PostPanes);
    platform::data::TIBDataSet& items = filter->Items().Items();
    // Two items are appended. Only the first is posted, so the second stays in insert state, with
    // the same field values as the first.
    for (int i = 0; i < 2; ++i) {
        items.Append();
        items.FieldByName("VARPOSITION").SetAsInteger(i + 1);
        items.FieldByName("FIELDNAME").SetAsString("AMOUNT");
        items.FieldByName("SOURCENAME").SetAsString("AMOUNT");
        if (i == 0)
            items.Post();
    }
    platform::ui::TDialogService::Reset();
    // PostPanes refuses: exactly one message is shown and the unposted item is still in insert.
    // Once it is cancelled, nothing is pending and PostPanes passes.
    EXPECT_FALSE(hooks.PostPanes());
    EXPECT_EQ(1u, platform::ui::TDialogService::Shown().size());
    EXPECT_TRUE(items.State() == platform::data::TDataSetState::dsInsert);
    items.Cancel();
    EXPECT_TRUE(hooks.PostPanes());
    hooks.HideFilter();
    EXPECT_FALSE(filter->Visible());
    // A second designer start-up in one process adds no second pane.
    delete window;
    hooks.ShowMaster("ACCOUNT");
    core::ShellServices().Designer->ShowDesigner();
    int panes = 0;
    for (platform::component::TComponent* c : fmOvProjExpl()->ComponentList())
        panes += dynamic_cast<TfrConfigTable*>(c) != nullptr;
    EXPECT_EQ(1, panes);
}

// A report class is created in the repository and opened in the report designer. A band and a memo
// are drawn, and closing with Yes saves through the hub into KSN$RPS_OBJ. Reopened from there, it
// must Describe the same.
TEST_F(DesignerHostTest, AReportClassFromTheRepositoryIsDesignedSavedThroughTheHubAndReopensEqual)
{
    using reports::designer::TfrBandTypesForm;
    using reports::designer::TfrDesignerWindow;
    using platform::ui::TCustomForm;
    using platform::ui::TDialogService;
    StartAndShow();
    core::ShellServices().Designer->ShowDesigner();
    ClearDesignerFactories();
    reports::RegisterReportGates();
    ASSERT_NE(nullptr, fmOvProjExpl()->RepositoryPtr());
    fmOvProjExpl()->RepositoryPtr()->CreateClass("SalesReport", "Report");

    fmOvProjExpl()->OpenClass("SalesReport", false);
    TMyObjText* obj = fmOvEditor()->Current();
    ASSERT_NE(nullptr, obj);
    TfrDesignerWindow* window = app::ReportDesignerWindow(obj->Designer());
    ASSERT_NE(nullptr, window) << "the report designer window, not the plain designer";
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ("SalesReport", window->Caption()) << "the class name as the user wrote it";
    auto* report = static_cast<reports::TfrReport*>(obj->Designer()->GetRoot());
    EXPECT_EQ(report, window->Designer().Report);
    // The engine's current report must be the one in the designer; previews and exports go through
    // frEngine.
    EXPECT_EQ(report, reports::frEngine().CurReport) << "the report designed is the current one";
    ASSERT_EQ(1, report->Pages.Count());
    EXPECT_EQ("Page1", report->Pages[0]->Name()) << "the new report's page named through the hub";
    window->Designer().Options.EditAfterInsert = false; // no text editor after each insertion

    // A band and a memo inserted through the surface's own events; the
    // band's kind is picked in the "New band" dialog.
    auto drag = [&](int x0, int y0, int x1, int y1) { Drag(window, x0, y0, x1, y1); };
    // The answer is queued before the band tool's click, which opens the "New band" dialog
    // modally; it checks Master data and presses OK.
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfrBandTypesForm&>(f);
        d.Kinds[reports::btMasterData]->SetChecked(true);
        d.bOk->Click();
    });
    window->Designer().Tool = reports::designer::toolBand;
    // A click with the band tool inserts a band. The text tool's drag from 40,110 to 200,130 then
    // draws a memo inside it.
    drag(30, 100, 30, 100);
    window->Designer().Tool = reports::designer::toolText;
    drag(40, 110, 200, 130);
    ASSERT_EQ(1, report->Pages.Count());
    ASSERT_EQ(2u, report->Pages[0]->Objects.size());
    EXPECT_EQ("Memo1", report->Pages[0]->Objects[1]->Name()) << "named through the hub";
    EXPECT_TRUE(obj->Modified) << "the repository sees the change";
    // A band spans its page once the page is laid out, as showing it does.
    reports::designer::MeasureAllViews(window->Designer());
    const std::string designed = Describe(*report);

    // Closing asks "Save changes?"; Yes saves through the hub into the
    // repository.
    TDialogService::Reset();
    // Queued before Close, whose "Save changes?" question takes the Yes answer; the last shown
    // message is checked to be that question.
    TDialogService::AnswerMessage(platform::ui::mrYes);
    window->Close();
    EXPECT_FALSE(window->Visible());
    ASSERT_FALSE(TDialogService::Shown().empty());
    EXPECT_EQ("Save changes?", TDialogService::Shown().back().text);
    EXPECT_FALSE(obj->Modified);
    // The saved design is in the locked, current row (History=0, IsLock=1) of the class.
    EXPECT_NE("", Value("select FormData from KSN$RPS_OBJ where UPPER(Name)='SALESREPORT' and History=0 and IsLock=1"));

    // Closed in the editor and opened again: read from the repository.
    fmOvEditor()->Core().RemoveClass(obj);
    EXPECT_EQ(nullptr, fmOvEditor()->Current());
    fmOvProjExpl()->OpenClass("SalesReport", true);
    TMyObjText* again = fmOvEditor()->Current();
    ASSERT_NE(nullptr, again);
    TfrDesignerWindow* reopened = app::ReportDesignerWindow(again->Designer());
    ASSERT_NE(nullptr, reopened);
    EXPECT_TRUE(reopened->Visible());
    EXPECT_EQ(designed, Describe(*reopened->Designer().Report));
    fmOvEditor()->Core().RemoveClass(again);
    ClearDesignerFactories();
}

// A title band and three memos are drawn. The first memo is formatted, the three are aligned and
// the page margins are set. The report is then saved, previewed, printed to a PDF, and reopened to
// check that all of it was kept.
TEST_F(DesignerHostTest, AReportIsFormattedAlignedGivenPageOptionsSavedPreviewedAndPrintedToPdf)
{
    using reports::designer::TfrBandTypesForm;
    using reports::designer::TfrDesignerWindow;
    using reports::designer::TfrPgoptForm;
    using platform::ui::TCustomForm;
    using platform::ui::TDialogService;
    TfrDesignerWindow* window = OpenNewReportClass("PriceList");
    ASSERT_NE(nullptr, window);
    TMyObjText* obj = fmOvEditor()->Current();
    auto& d = window->Designer();
    auto* report = d.Report;

    // A title band and three memos drawn on the surface.
    auto drag = [&](int x0, int y0, int x1, int y1, platform::ui::TShiftState extra = 0) {
        Drag(window, x0, y0, x1, y1, extra);
    };
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& b = static_cast<TfrBandTypesForm&>(f);
        b.Kinds[reports::btReportTitle]->SetChecked(true);
        b.bOk->Click();
    });
    d.Tool = reports::designer::toolBand;
    drag(30, 60, 30, 60);
    // A title band 120 high covers y 60 to 180, so the memos drawn at tops 70, 100 and 130, each
    // 20 high, all lie on it.
    reports::TfrView* band = report->Pages[0]->Objects.at(0);
    band->dy = 120;
    std::vector<reports::TfrMemoView*> memos;
    const int tops[3] = {70, 100, 130};
    const int lefts[3] = {60, 140, 100};
    // Memos 120 wide start at lefts 60, 140 and 100, so their left edges differ before the
    // alignment.
    for (int i = 0; i < 3; ++i) {
        d.Tool = reports::designer::toolText;
        drag(lefts[i], tops[i], lefts[i] + 120, tops[i] + 20);
        auto* m = platform::component::ObjectAs<reports::TfrMemoView>(report->Pages[0]->Objects.back());
        ASSERT_NE(nullptr, m);
        m->Memo.SetText("'Line " + std::to_string(i + 1) + "'");
        memos.push_back(m);
    }
    d.Tool = reports::designer::toolSelect;
    // A click 5 pixels inside the view's top-left corner hits that view; with Shift it adds the
    // view to the selection.
    auto click = [&](reports::TfrView* v, platform::ui::TShiftState extra = 0) {
        drag(v->x + 5, v->y + 5, v->x + 5, v->y + 5, extra);
    };

    // Format the first memo: font, all frame lines, fill colour.
    click(memos[0]);
    ASSERT_TRUE(memos[0]->IsSelected());
    ASSERT_TRUE(window->Button("FrB5")->Enabled());
    platform::ui::TFont font;
    font.SetName("Courier New");
    font.SetSize(14);
    font.SetStyle(platform::ui::FontStyle(platform::ui::fsBold));
    // The font answer is queued for the font dialog that FontCommand opens.
    TDialogService::AnswerFont(true, &font);
    window->FontCommand();
    // FrB5 turns on every frame line, which shows as all four low bits of FrameType set (15).
    window->Button("FrB5")->Click();
    window->Button("ClB1")->Click();
    ASSERT_NE(nullptr, window->ColorSelector);
    // ClB1 opens the colour selector; its twelfth swatch must set the fill to 0x00FFFF.
    window->ColorSelector->Swatches[11]->Click();
    EXPECT_EQ("Courier New", memos[0]->Font.Name);
    EXPECT_EQ(14, memos[0]->Font.Size);
    EXPECT_EQ(2, memos[0]->Font.Style);
    EXPECT_EQ(15, memos[0]->FrameType & 15);
    EXPECT_EQ(0x00FFFF, memos[0]->FillColor);
    EXPECT_EQ("Courier New", window->C2->Text()) << "the tool bar shows the selection";

    // Align the three memos' left edges on the first one picked.
    click(memos[1]);
    click(memos[2], 1u << platform::ui::ssShift);
    click(memos[0], 1u << platform::ui::ssShift);
    ASSERT_EQ(3, d.SelectedCount);
    window->Button("Align1")->Click();
    for (auto* m : memos)
        EXPECT_EQ(memos[1]->x, m->x);
    const int aligned = memos[1]->x;

    // Page options: margins of 10 mm.
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& p = static_cast<TfrPgoptForm&>(f);
        for (auto* e : {p.E3, p.E4, p.E5, p.E6})
            e->SetText("10");
        p.bOk->Click();
    });
    window->Button("PgB3")->Click();
    EXPECT_EQ((reports::TfrRect{36, 36, 36, 36}), report->Pages[0]->pgMargins);

    // Shown with its tool bars.
    platform::ui::Application().ProcessMessages();
    EXPECT_TRUE(orv::testing::SaveShot(window->Widget(), "report-designer.png"));

    // Saved through the hub; the repository keeps it.
    ASSERT_TRUE(obj->Modified);
    // FileBtn3 saves through the hub: the object is no longer modified and the button greys out
    // until the next change.
    window->Button("FileBtn3")->Click();
    EXPECT_FALSE(obj->Modified);
    EXPECT_FALSE(window->Button("FileBtn3")->Enabled());

    // Previewed from the designer (the design is read back afterwards, so
    // the views are new objects), then printed to a PDF file.
    const std::string formatted = memos[0]->Name();
    report->ModalPreview = true; // nobody closes it here: it must not wait
    window->Preview();
    ASSERT_GE(report->EMFPages.Count(), 1);
    EXPECT_EQ(0, reports::frEngine().DocMode);
    {
        auto* m = platform::component::ObjectAs<reports::TfrMemoView>(report->Pages[0]->FindObject(formatted));
        ASSERT_NE(nullptr, m);
        EXPECT_EQ("Courier New", m->Font.Name) << "after the preview";
        EXPECT_FALSE(obj->Modified) << "after the preview";
    }
    const std::string pdf = Folder() + "/prices.pdf";
    // Only the first five bytes are checked, which proves the file was written as a PDF but says
    // nothing about its pages.
    reports::SavePreparedPdf(*report, pdf);
    FILE* f = std::fopen(pdf.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    char head[5] = {};
    EXPECT_EQ(5u, std::fread(head, 1, 5, f));
    std::fclose(f);
    EXPECT_EQ(std::string("%PDF-"), std::string(head, 5));

    // Opened again from the repository: formatted, aligned, with its page.
    fmOvEditor()->Core().RemoveClass(obj);
    fmOvProjExpl()->OpenClass("PriceList", true);
    TMyObjText* again = fmOvEditor()->Current();
    ASSERT_NE(nullptr, again);
    auto* stored = static_cast<reports::TfrReport*>(again->Designer()->GetRoot());
    // Four views: the band and three memos.
    ASSERT_EQ(4u, stored->Pages[0]->Objects.size());
    auto* first = platform::component::ObjectAs<reports::TfrMemoView>(stored->Pages[0]->FindObject(formatted));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("Courier New", first->Font.Name);
    EXPECT_EQ(0x00FFFF, first->FillColor);
    EXPECT_EQ(15, first->FrameType & 15);
    for (reports::TfrView* v : stored->Pages[0]->Objects)
        if (v->Typ == reports::gtMemo) {
            EXPECT_EQ(aligned, v->x);
        }
    EXPECT_EQ(36, stored->Pages[0]->pgMargins.Left);
    fmOvEditor()->Core().RemoveClass(again);
    ClearDesignerFactories();
}

// Showing the designer switches the printer list to the report's stored printer, unless the report
// prints to the default printer.
TEST_F(DesignerHostTest, OpeningTheReportDesignerSetsTheReportToItsStoredPrinter)
{
    using platform::print::TPrinters;
    reports::designer::TfrDesignerWindow* window = OpenNewReportClass("OfficeReport");
    ASSERT_NE(nullptr, window);
    TMyObjText* obj = fmOvEditor()->Current();
    TPrinters& printers = TPrinters::Instance();
    // An image print device named "Office" stands in the list; index 0 is made current, and Show
    // must switch to Office.
    printers.Add(std::make_unique<platform::print::TImagePrintDevice>("Office"));
    printers.SetIndex(0);
    reports::TfrReport* report = window->Designer().Report;
    report->PrinterName = "Office";
    report->PrintToDefault = false;
    obj->Designer()->Show();
    EXPECT_EQ("Office", printers.Current().Name());
    // A report that prints to the default printer leaves it where it is.
    printers.SetIndex(0);
    report->PrintToDefault = true;
    obj->Designer()->Show();
    EXPECT_EQ(0, printers.Index());
    fmOvEditor()->Core().RemoveClass(obj);
    ClearDesignerFactories();
}

// The report designer's selection is shown and edited in the property inspector. An edit there is
// one undo step. Deleting, undoing and redoing must never leave a freed view in the inspector.
TEST_F(DesignerHostTest, TheReportDesignersSelectionIsEditedInTheInspectorAndNeverLeftDangling)
{
    using reports::designer::TfrBandTypesForm;
    using reports::designer::TfrDesignerWindow;
    using platform::ui::TCustomForm;
    TfrDesignerWindow* window = OpenNewReportClass("StockReport");
    ASSERT_NE(nullptr, window);
    TMyObjText* obj = fmOvEditor()->Current();
    auto& d = window->Designer();
    auto* report = d.Report;

    const platform::ui::TShiftState shift = 1u << platform::ui::ssShift;
    auto drag = [&](int x0, int y0, int x1, int y1, platform::ui::TShiftState extra = 0) {
        Drag(window, x0, y0, x1, y1, extra);
    };
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& b = static_cast<TfrBandTypesForm&>(f);
        b.Kinds[reports::btReportTitle]->SetChecked(true);
        b.bOk->Click();
    });
    d.Tool = reports::designer::toolBand;
    drag(30, 60, 30, 60);
    // The band is made 120 high. The memos at tops 70 and 110 then sit at lefts 130 and 170, 120
    // wide, so they share a width but not a left edge.
    report->Pages[0]->Objects.at(0)->dy = 120;
    for (int top : {70, 110}) {
        d.Tool = reports::designer::toolText;
        drag(60 + top, top, 60 + top + 120, top + 20);
    }
    d.Tool = reports::designer::toolSelect;
    // Index 0 is the band, so memo(i) is view i+1.
    auto memo = [&](int i) { return report->Pages[0]->Objects.at(size_t(i + 1)); };
    auto click = [&](reports::TfrView* v, platform::ui::TShiftState extra = 0) {
        drag(v->x + 5, v->y + 5, v->x + 5, v->y + 5, extra);
    };

    // Opening the class showed the inspector; "Object Inspector" in the
    // tool-bar menu hides and shows it.
    TRAPropertyInspector* pi = PropertyInspector();
    ASSERT_NE(nullptr, pi);
    EXPECT_TRUE(pi->Visible());
    // N_Bar5 is the "Object Inspector" entry of the tool-bar menu; each click flips both the
    // inspector and its check mark.
    platform::ui::TMenuItem* entry = window->MenuItem("N_Bar5");
    ASSERT_NE(nullptr, entry);
    entry->Click();
    EXPECT_FALSE(pi->Visible());
    EXPECT_FALSE(entry->Checked());
    entry->Click();
    EXPECT_TRUE(entry->Checked());
    ASSERT_TRUE(pi->Visible());

    TInspectorModel& m = pi->Model();
    auto shown = [&] {
        TKestrinSelectionList list;
        pi->GetSelection(list);
        std::vector<platform::component::TPersistent*> items;
        for (int i = 0; i < list.Count(); ++i)
            items.push_back(list.Items(i));
        return items;
    };
    // Whatever the inspector holds is the report or one of its live views.
    auto allLive = [&] {
        const auto& objects = report->Pages[0]->Objects;
        for (platform::component::TPersistent* p : shown())
            if (p != report && std::find(objects.begin(), objects.end(), p) == objects.end())
                return false;
        return true;
    };

    // One memo, then two: the rows are what both share, a value only where
    // they agree.
    click(memo(0));
    EXPECT_EQ((std::vector<platform::component::TPersistent*>{memo(0)}), shown());
    EXPECT_EQ(obj->Designer(), pi->Designer());
    ASSERT_GE(m.IndexOfRow("Name"), 0);
    EXPECT_EQ("Memo1", m.RowValue(m.IndexOfRow("Name")));
    click(memo(1), shift);
    EXPECT_EQ((std::vector<platform::component::TPersistent*>{memo(0), memo(1)}), shown());
    // With two memos selected, Name disappears. Width shows 120 because both agree, while Left is
    // empty because 130 and 170 differ.
    EXPECT_EQ(-1, m.IndexOfRow("Name")) << "a name belongs to one object";
    ASSERT_GE(m.IndexOfRow("Width"), 0);
    EXPECT_EQ("120", m.RowValue(m.IndexOfRow("Width")));
    ASSERT_GE(m.IndexOfRow("Left"), 0);
    EXPECT_EQ("", m.RowValue(m.IndexOfRow("Left")));

    // An edit in the inspector changes both memos, marks the report
    // modified and paints the page again.
    d.SetModified(false);
    const int version = d.PageVersion();
    m.SelectRow(m.IndexOfRow("Width"));
    m.TypeText("200");
    EXPECT_TRUE(m.CommitEdit());
    EXPECT_EQ(200, memo(0)->dx);
    EXPECT_EQ(200, memo(1)->dx);
    EXPECT_TRUE(obj->Modified);
    EXPECT_NE(version, d.PageVersion());
    EXPECT_EQ(2, d.SelectedCount) << "the designer keeps its selection";
    // The edit is a step of the undo history, as any other change.
    d.Undo();
    EXPECT_EQ(120, memo(0)->dx);
    EXPECT_EQ(120, memo(1)->dx);
    d.Redo();
    EXPECT_EQ(200, memo(0)->dx);
    EXPECT_EQ(200, memo(1)->dx);

    // Deleting, undoing and redoing never leave a freed view in the
    // inspector; the restored memo is inspected again.
    drag(400, 400, 400, 400); // empty space: a click on a selected memo keeps both
    click(memo(1));
    ASSERT_EQ(1, d.SelectedCount);
    int key = reports::designer::keyDelete;
    window->KeyDown(key, 0);
    ASSERT_EQ(2u, report->Pages[0]->Objects.size());
    EXPECT_TRUE(allLive());
    // The inspector reads its values again right after each delete, undo or redo; it must not
    // touch a view the step freed.
    pi->RefreshValues();
    d.Undo();
    ASSERT_EQ(3u, report->Pages[0]->Objects.size());
    EXPECT_TRUE(allLive());
    pi->RefreshValues();
    drag(400, 400, 400, 400);
    click(memo(1));
    EXPECT_EQ((std::vector<platform::component::TPersistent*>{memo(1)}), shown());
    EXPECT_EQ("Memo2", m.RowValue(m.IndexOfRow("Name")));
    EXPECT_EQ("200", m.RowValue(m.IndexOfRow("Width")));
    // Picked in the inspector's component list: the designer selects it.
    m.ChooseComponent("Memo1");
    EXPECT_EQ(1, d.SelectedCount);
    EXPECT_TRUE(memo(0)->IsSelected());
    EXPECT_EQ((std::vector<platform::component::TPersistent*>{memo(0)}), shown());
    drag(400, 400, 400, 400);
    click(memo(1));
    // The deletion is still next on the redo stack, since clicks are not history steps.
    d.Redo();
    ASSERT_EQ(2u, report->Pages[0]->Objects.size());
    EXPECT_TRUE(allLive());
    pi->RefreshValues();
    d.Undo();
    EXPECT_TRUE(allLive());

    pi->Close();
    // Marked unmodified so that RemoveClass closes without asking to save; the inspector must then
    // let the report go.
    d.SetModified(false);
    fmOvEditor()->Core().RemoveClass(obj);
    EXPECT_TRUE(shown().empty()) << "the closed class's report is let go";
    ClearDesignerFactories();
}

// A class variable's value is picked in an explorer opened as a picker. The editor waits disabled,
// and the chosen object's id and title land in the variable and its row.
TEST_F(DesignerHostTest, VarValuePicksTheVariablesObjectInTheExplorer)
{
    using platform::ui::TDialogService;
    TMyObjText* obj = OpenNewClass("Picking", "Object");
    ASSERT_NE(nullptr, obj);
    TfmOvEditor* editor = fmOvEditor();
    ASSERT_FALSE(obj->ReadOnly);
    editor->Show();
    // The names are typed into new rows; the rows go by name.
    for (const char* name : {"Customer", "Account"}) {
        // NewVariable opens an in-place edit of the new row; the name is typed into its line edit
        // and Return commits it.
        editor->NewVariable();
        platform::ui::TListItem* row = editor->lvVars->EditingItem();
        ASSERT_NE(nullptr, row);
        auto* typing = qobject_cast<QLineEdit*>(editor->lvVars->List()->itemWidget(row->Item(), 0));
        ASSERT_NE(nullptr, typing);
        typing->setText(name);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(typing, &enter);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(2u, obj->Variables.size());
    EXPECT_EQ("Customer", obj->Variables[0].Name);
    auto rows = [editor] {
        std::vector<std::string> out;
        for (int i = 0; i < editor->lvVars->Items().Count(); ++i) {
            platform::ui::TListItem* item = editor->lvVars->Items().Item(i);
            out.push_back(item->Caption() + "=" + (item->SubItems().Count() > 0 ? item->SubItems()[0] : std::string("?")));
        }
        return out;
    };
    // Rows are listed by name, so Account comes first although Customer was added first; row 1 is
    // Customer.
    EXPECT_EQ((std::vector<std::string>{"Account=", "Customer="}), rows());
    editor->lvVars->SetSelected(editor->lvVars->Items().Item(1));
    // The popup handler is called by hand so the menu sets the visibility and enabled state of its
    // items for the selected row.
    editor->ppVars->OnPopup(editor->ppVars);
    EXPECT_TRUE(editor->imVarValue->Visible()) << "the explorer's picker is set at start-up";
    ASSERT_TRUE(editor->imVarValue->Enabled());
    obj->SetModified(false);

    editor->imVarValue->Click();
    objects::TfmExplorer* picker = nullptr;
    for (core::TfmT2Def* f : core::FormsControl()->Forms())
        if (auto* e = dynamic_cast<objects::TfmExplorer*>(f); e && e->Visible() && e->IsPicker())
            picker = e;
    ASSERT_NE(nullptr, picker);
    // The picker's layout key is "FLD$" followed by the variable's name.
    EXPECT_EQ("FLD$Customer", picker->LayoutKey);
    EXPECT_FALSE(editor->Enabled()) << "the editor waits for the picker";
    platform::ui::TTreeNode* chosen = nullptr;
    // The first node with a positive id is taken as an object to pick.
    for (platform::ui::TTreeNode* n : picker->tvMain->Items().AllNodes())
        if (objects::TfmExplorer::NodeID(n) > 0) {
            chosen = n;
            break;
        }
    ASSERT_NE(nullptr, chosen);
    const int id = objects::TfmExplorer::NodeID(chosen);
    picker->tvMain->SetSelected(chosen);
    // ClickPickOK reads the choice from PickSource, so it must point at the tree where the node
    // was selected.
    picker->PickSource = picker->tvMain;
    EXPECT_TRUE(picker->ClickPickOK());

    EXPECT_EQ(id, obj->Variables[0].ObjID);
    EXPECT_TRUE(obj->Modified) << "closing asks to save the chosen object";
    // The row shows the chosen object by its title.
    EXPECT_EQ((std::vector<std::string>{"Account=", "Customer=" + chosen->Text()}), rows());
    // OK closes the picker (a posted close), which gives the editor back.
    platform::ui::Application().ProcessMessages();
    for (core::TfmT2Def* f : core::FormsControl()->Forms())
        if (auto* e = dynamic_cast<objects::TfmExplorer*>(f)) {
            EXPECT_FALSE(e->Visible() && e->IsPicker()) << "the picker may be freed or kept hidden";
        }
    EXPECT_TRUE(editor->Enabled());
}

// An object selected in an explorer can be dropped onto a project of the system designer's project
// tree. The project tree's own nodes are refused as a source.
TEST_F(DesignerHostTest, ExplorerObjectsAreDraggedOntoProjects)
{
    StartAndShow();
    core::ShellServices().Designer->ShowDesigner();
    TfmOvProjExpl* designer = fmOvProjExpl();
    ASSERT_NE(nullptr, designer);
    ASSERT_GT(designer->tvProj->Items().RootCount(), 0);
    platform::ui::TTreeNode* root = designer->tvProj->Items().Root(0);
    designer->RepositoryPtr()->NewProject("Drops", 0);
    // Collapsing and expanding makes the root read its children again, so the new "Drops" project
    // shows up.
    root->Collapse();
    root->Expand();
    platform::ui::TTreeNode* project = nullptr;
    for (int i = 0; i < root->Count(); ++i)
        if (root->Item(i)->Text() == "Drops")
            project = root->Item(i);
    ASSERT_NE(nullptr, project);
    EXPECT_TRUE(designer->AcceptsDrop(root)) << "the root takes a drop to say it holds projects only";
    objects::TfmExplorer* explorer = objects::SelectObjectForField(nullptr, "Drag", 0, 0, {});
    platform::ui::TTreeNode* chosen = nullptr;
    for (platform::ui::TTreeNode* n : explorer->tvMain->Items().AllNodes())
        if (objects::TfmExplorer::NodeID(n) > 0) {
            chosen = n;
            break;
        }
    ASSERT_NE(nullptr, chosen);
    explorer->tvMain->SetSelected(chosen);
    EXPECT_FALSE(designer->AcceptsDragFrom(designer->tvProj, project)) << "not another window's tree";
    ASSERT_TRUE(designer->AcceptsDragFrom(explorer->tvMain, project));
    designer->DropFrom(explorer->tvMain, project);
    ASSERT_EQ(1, project->Count());
    // The item is titled with the first 31 characters of the node's text and carries the object's
    // id in its data.
    EXPECT_EQ(chosen->Text().substr(0, 31), project->Item(0)->Text());
    auto* item = static_cast<TObject_Item*>(project->Item(0)->Data());
    EXPECT_EQ(objects::TfmExplorer::NodeID(chosen), item->ObjectID);
    explorer->Close();
}

// A frame class opens in its designer with the inspector beside it; F12
// goes between the designer and the class editor; the class editor keeps
// its place when it is closed with the class still open.
TEST_F(DesignerHostTest, AFrameClassOpensWithTheInspectorAndToggleFormUnitGoesBetweenItsWindows)
{
    using platform::ui::Screen;
    // Screen().FormList().front() is the window in front. A frame class opens with its designer in
    // front and the inspector shown.
    TMyObjText* obj = OpenNewClass("OrderFrame", "SysFrameEdit");
    ASSERT_NE(nullptr, obj);
    TfmOvEditor* editor = fmOvEditor();
    auto* designer = dynamic_cast<form::TFrameDesigner*>(obj->Designer());
    ASSERT_NE(nullptr, designer) << "the frame designer";
    EXPECT_TRUE(PropertyInspector() && PropertyInspector()->Visible()) << "the inspector is shown";
    EXPECT_EQ(designer->Window(), Screen().FormList().front());

    // Chosen with the mouse from the strip's menu, which makes the strip
    // the active window first.
    platform::ui::TMenuItem* toggle = core::fmMain->miToggle;
    ASSERT_TRUE(toggle->Visible() && toggle->Enabled());
    // The main window is made active before each toggle, as a mouse pick from its menu does; F12
    // then moves between the designer and the class editor.
    Screen().SetActiveForm(core::fmMain);
    toggle->Click();
    EXPECT_EQ(editor, Screen().FormList().front()) << "the class editor comes forward";
    Screen().SetActiveForm(core::fmMain);
    toggle->Click();
    EXPECT_EQ(designer->Window(), Screen().FormList().front()) << "then the designer again";

    // The editor is moved, then closed with the class still open. This closes the class and stores
    // a placement that begins with the new left, top, width and height.
    editor->SetBounds(33, 44, 610, 430);
    editor->Close();
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(nullptr, editor->Current()) << "the class was closed with the window";
    const std::string placement = core::dm->DesignerRegistry().ReadString("Source Editor");
    EXPECT_EQ(0u, placement.find("33\\44\\610\\430\\")) << placement;
}

// Closed where it was put, the class editor leaves the stored place alone.
TEST_F(DesignerHostTest, TheClassEditorStoresItsPlaceOnlyWhenItWasMoved)
{
    ASSERT_NE(nullptr, OpenNewClass("Unmoved", "Object"));
    TfmOvEditor* editor = fmOvEditor();
    editor->Show();
    platform::ui::Application().ProcessMessages();
    core::dm->DesignerRegistry().WriteString("Source Editor", "kept");
    // Clears the moved flag after showing, so the close below sees no move by the user and must
    // leave "kept" in the registry.
    editor->ClearPlacementChanged();
    editor->Close();
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ("kept", core::dm->DesignerRegistry().ReadString("Source Editor"));
}

} // namespace
