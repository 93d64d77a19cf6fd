// A prepared page edited from the preview: the designer opens on that page
// alone, the report asks whether to keep a change, and the design is the
// same afterwards.

#include "platform/os/Registry.h"
#include "reports/designer/TfrDesigner.h"
#include "reports/designer/TfrDesignerPage.h"
#include "reports/designer/TfrDesignerSettings.h"
#include "reports/designer/TfrDesignerWindow.h"
#include "reports/designer/TfrInspectingHost.h"
#include "reports/designer/TfrPreparedPageDesigner.h"

#include "reports/FrEngine.h"
#include "reports/tests/ReportTestSupport.h"
#include "reports/views/FrPopupMenus.h"
#include "reports/views/FrReportViews.h"
#include "reports/views/TEditorForm.h"

#include "platform/base/Stream.h"
#include "platform/print/PreviewWindow.h"
#include "repository/designer/inspector/InspectorModel.h"
#include "repository/designer/inspector/PropertyInspector.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"
#include "testsupport/Artifacts.h"
#include "testsupport/WidgetShot.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <unistd.h>

namespace orv::reports::designer::test {

using platform::ui::TCustomForm;
using platform::ui::TDialogService;
using reports::test::ReportTest;

namespace {

std::string DesignOf(TfrReport& r)
{
    platform::base::TMemoryStream s;
    r.SaveDesign(s);
    return s.Data();
}

// A view's text as shown (prepared lines carry marker characters).
std::string TextOf(const TfrView* v)
{
    std::string text;
    for (std::string line : v->Memo.List().Items()) {
        std::erase(line, '\1');
        text += (text.empty() ? "" : "|") + line;
    }
    return text;
}

} // namespace

class PreparedPageEditTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        InstallReportViews();
        // The designer window keeps its options; here in a file of the test's own.
        settings = std::filesystem::temp_directory_path() /
                   ("orv-prepared-page-" + std::to_string(::getpid()) + ".registry");
        platform::os::SetRegistryFileName(settings.string());
        SetDesignerRegistryRoot("Software\\OrvendaReport\\Test\\");
        RegisterPreparedPageDesigner();
        savedModified = repository::designer::InspectorModified();
        savedChanging = repository::designer::InspectorChanging();
        savedSave = repository::designer::InspectorSave();
        RegisterReportInspectorHooks();
        // As the main window owns one.
        component = std::make_unique<TfrDesigner>(nullptr);
        report = NewReport();
        report->SetName("SalesReport");
        TfrPage* page = AddPage(*report);
        AddBand(page, btReportTitle, "Title", 20, 40);
        AddMemo(page, "Caption", 40, 30, 200, 20, "\"Sales \" + LTRIM(STR(1 + 1))");
        ASSERT_TRUE(report->Prepare()) << frEngine().ErrorText;
        ASSERT_EQ(report->EMFPages.Count(), 1);
        design = DesignOf(*report);
        page0 = report->EMFPages.StreamOf(0).Data();
    }
    void TearDown() override
    {
        report.reset();
        component.reset();
        SetPreparedPageDesigner(nullptr);
        repository::designer::FreePropertyInspector();
        repository::designer::InspectorModified() = savedModified;
        repository::designer::InspectorChanging() = savedChanging;
        repository::designer::InspectorSave() = savedSave;
        TCustomForm::ResetModalAnswers();
        TDialogService::Reset();
        platform::os::SetRegistryFileName("");
        SetDesignerRegistryRoot("");
        std::filesystem::remove(settings);
        ReportTest::TearDown();
    }
    platform::print::TPreviewWindow& Preview()
    {
        report->ShowPrepared();
        platform::print::TPreviewWindow* preview = ReportPreview(*report);
        EXPECT_NE(preview, nullptr);
        return *preview;
    }

    std::filesystem::path settings;
    std::unique_ptr<TfrDesigner> component;
    std::unique_ptr<TfrReport> report;
    std::string design, page0;
    repository::designer::TInspectorModifiedHandler savedModified, savedChanging;
    repository::designer::TInspectorSaveHandler savedSave;
};

// The user copies the page's text and pastes it: the page then holds two.
// Answering Yes keeps that, No drops it; the design is untouched either way.
// The window's close box (what the window manager's Alt+F4 sends) closes it
// as its Close button does.
TEST_F(PreparedPageEditTest, PreviewEditsThePageInTheDesignerAndKeepsTheChangeOnYes)
{
    const struct
    {
        const char* name;
        platform::ui::TModalResult answer;
        size_t objectsAfter;
        bool closeBox;
    } cases[] = {{"Yes keeps the pasted copy", platform::ui::mrYes, 2, false},
                 {"No leaves the page as it was", platform::ui::mrNo, 1, false},
                 {"the window's close box, then Yes", platform::ui::mrYes, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report->EMFPages.StreamOf(0).Clear();
        report->EMFPages.StreamOf(0).WriteString(page0);
        platform::print::TPreviewWindow& preview = Preview();
        ASSERT_TRUE(preview.EditOffered());
        const int components = report->ComponentCount();
        bool previewShown = true;
        TCustomForm::AnswerModal([&](TCustomForm& form) {
            auto* window = dynamic_cast<TfrDesignerWindow*>(&form);
            ASSERT_NE(window, nullptr);
            TfrDesignerForm& d = window->Designer();
            previewShown = preview.Visible();
            EXPECT_FALSE(d.ReportMode);
            // The prepared page alone, with its prepared text.
            ASSERT_EQ(report->Pages.Count(), 1);
            ASSERT_EQ(d.Page->Objects.size(), 1u);
            auto* memo = platform::component::ObjectAs<TfrMemoView>(d.Page->Objects[0]);
            ASSERT_NE(memo, nullptr);
            EXPECT_EQ(TextOf(memo), "Sales 2");
            EXPECT_EQ(report->FindView("Caption"), nullptr) << "the design is put aside";
            // As the user sees it before touching it.
            EXPECT_TRUE(orv::testing::SaveShot(window->Widget(), "prepared-page-designer.png"));
            window->MenuItem("N_SelectAll")->Click();
            int key = keyInsert;
            window->KeyDown(key, ssCtrl);
            key = keyInsert;
            window->KeyDown(key, ssShift);
            EXPECT_EQ(d.Page->Objects.size(), 2u);
            if (!c.closeBox) {
                window->Button("ExitB")->Click();
                return;
            }
            QWindow* handle = window->Widget()->windowHandle();
            ASSERT_NE(handle, nullptr);
            // The window system's own close, not a call on the form.
            handle->close();
        });
        TDialogService::AnswerMessage(c.answer);
        preview.EditPage();
        EXPECT_EQ(TCustomForm::PendingModalAnswers(), 0);
        EXPECT_EQ(TDialogService::PendingAnswers(), 0);
        EXPECT_FALSE(previewShown) << "the modal preview stands aside while the page is edited";
        EXPECT_TRUE(preview.Visible());
        ASSERT_FALSE(TDialogService::Shown().empty());
        EXPECT_EQ(TDialogService::Shown().back().text, "Save changes?");
        EXPECT_EQ(TDialogService::Shown().back().caption, "Confirm");

        EXPECT_EQ(DesignOf(*report), design);
        EXPECT_NE(report->FindView("Caption"), nullptr);
        EXPECT_EQ(report->ComponentCount(), components) << "nothing the designer made stays with the report";
        TfrPage* page = report->EMFPages.ObjectsToPage(0);
        ASSERT_EQ(page->Objects.size(), c.objectsAfter);
        for (TfrView* v : page->Objects)
            EXPECT_EQ(TextOf(v), "Sales 2");
        report->EMFPages[0].Page.reset();
        if (c.answer == platform::ui::mrYes)
            preview.SavePng(orv::testing::ArtifactPath("prepared-page-preview.png"));
        TDialogService::Reset();
    }
}

// The page's designer opened over the windows the inspector stood beside,
// the inspector hidden under them while the window's "Object Inspector"
// was ticked. A shown inspector now stays in sight: the window opens beside
// it.
TEST_F(PreparedPageEditTest, TheInspectorTickedIsAnInspectorInSight)
{
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "inspector shown" : "inspector hidden");
        repository::designer::TRAPropertyInspector* pi = repository::designer::CreatePropertyInspector();
        if (shown) {
            repository::designer::ShowPropertyInspector();
            pi->SetBounds(0, 0, 200, 328);
        } else {
            pi->Hide();
        }
        platform::print::TPreviewWindow& preview = Preview();
        bool answered = false;
        TCustomForm::AnswerModal([&](TCustomForm& form) {
            answered = true;
            auto& window = dynamic_cast<TfrDesignerWindow&>(form);
            window.UpdateToolbarChecks();
            EXPECT_EQ(shown, window.MenuItem("N_Bar5")->Checked());
            EXPECT_EQ(shown, pi->Visible());
            if (shown) {
                EXPECT_GE(window.Left(), pi->Left() + pi->Width()) << "the window covers the inspector";
            }
            window.Button("ExitB")->Click();
        });
        preview.EditPage();
        EXPECT_TRUE(answered);
        EXPECT_EQ(shown, pi->Visible());
    }
}

// The page's designer stands beside the inspector for its edit only: the
// report designer opened next comes back where it was itself placed.
TEST_F(PreparedPageEditTest, TheReportDesignerKeepsItsOwnPlace)
{
    TfrDesignerHost host;
    {
        TfrDesignerWindow designer(nullptr, report.get(), &host, true);
        designer.Show();
        designer.SetBounds(300, 200, 900, 600);
        designer.Hide();
    }
    repository::designer::CreatePropertyInspector();
    repository::designer::ShowPropertyInspector();
    repository::designer::PropertyInspector()->SetBounds(0, 0, 200, 328);
    platform::print::TPreviewWindow& preview = Preview();
    bool answered = false;
    TCustomForm::AnswerModal([&](TCustomForm& form) {
        answered = true;
        auto& window = dynamic_cast<TfrDesignerWindow&>(form);
        // Where it stands for this edit (beside the inspector or moved).
        window.SetBounds(250, 40, 700, 500);
        window.Button("ExitB")->Click();
    });
    preview.EditPage();
    ASSERT_TRUE(answered);
    TfrDesignerWindow designer(nullptr, report.get(), &host, true);
    EXPECT_EQ(designer.Left(), 300);
    EXPECT_EQ(designer.Top(), 200);
    EXPECT_EQ(designer.Width(), 900);
    EXPECT_EQ(designer.Height(), 600);
}

// Without a change the report asks nothing and the page stays as it was.
TEST_F(PreparedPageEditTest, ClosingWithoutAChangeAsksNothing)
{
    platform::print::TPreviewWindow& preview = Preview();
    TCustomForm::AnswerModal([](TCustomForm& form) {
        static_cast<TfrDesignerWindow&>(form).Button("ExitB")->Click();
    });
    preview.EditPage();
    EXPECT_EQ(TCustomForm::PendingModalAnswers(), 0);
    EXPECT_TRUE(TDialogService::Shown().empty());
    EXPECT_EQ(report->EMFPages.StreamOf(0).Data(), page0);
    EXPECT_EQ(DesignOf(*report), design);
}

// A report that forbids it offers no edit.
TEST_F(PreparedPageEditTest, NoEditWhereTheReportForbidsIt)
{
    report->ModifyPrepared = false;
    platform::print::TPreviewWindow& preview = Preview();
    EXPECT_FALSE(preview.EditOffered());
    TCustomForm::AnswerModal([](TCustomForm& form) { form.SetModalResult(platform::ui::mrCancel); });
    preview.EditPage();
    EXPECT_EQ(TCustomForm::PendingModalAnswers(), 1) << "no designer was opened";
    TCustomForm::ResetModalAnswers();
    EXPECT_EQ(report->EMFPages.StreamOf(0).Data(), page0);
}

// The designer's own preview offers the edit as the report says: the page
// is edited while the designer stands aside, and the designer then shows
// its design again, unsaved changes included. While the designer shows the
// design no page is edited in its place.
TEST_F(PreparedPageEditTest, TheDesignersPreviewEditsAPageWhileTheDesignerStandsAside)
{
    TfrDesignerHost host;
    TfrDesignerWindow window(nullptr, report.get(), &host, TfrDesignerOptions{});
    window.Show();
    TfrDesignerForm& d = window.Designer();
    d.SelectByName("Caption");
    int key = keyRight;
    window.KeyDown(key, ssCtrl); // moved, not saved
    ASSERT_TRUE(d.GetModified());
    const std::string unsaved = DesignOf(*report);

    // The edit comes while the preview runs (a person's click there).
    bool offered = false, edited = false;
    QTimer click;
    click.setInterval(0);
    QObject::connect(&click, &QTimer::timeout, [&] {
        platform::print::TPreviewWindow* preview = ReportPreview(*report);
        if (!preview || !preview->Visible())
            return;
        click.stop();
        offered = preview->EditOffered();
        TCustomForm::AnswerModal([&](TCustomForm& form) {
            auto& second = dynamic_cast<TfrDesignerWindow&>(form);
            EXPECT_FALSE(second.Designer().ReportMode);
            second.MenuItem("N_SelectAll")->Click();
            int k = keyInsert;
            second.KeyDown(k, ssCtrl);
            k = keyInsert;
            second.KeyDown(k, ssShift);
            edited = second.Designer().Page->Objects.size() == 2;
            second.Button("ExitB")->Click();
        });
        TDialogService::AnswerMessage(platform::ui::mrYes);
        preview->EditPage();
    });
    click.start();
    window.Preview();
    click.stop();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(edited);
    EXPECT_EQ(TCustomForm::PendingModalAnswers(), 0);
    TfrPage* page = report->EMFPages.ObjectsToPage(0);
    EXPECT_EQ(page->Objects.size(), 2u) << "the edited page is kept";
    report->EMFPages[0].Page.reset();

    EXPECT_EQ(DesignOf(*report), unsaved);
    EXPECT_TRUE(d.GetModified());
    ASSERT_EQ(d.Page, report->Pages[0]) << "the window shows the page read back";
    d.SelectByName("Caption");
    EXPECT_EQ(d.SelectedCount, 1);
    EXPECT_TRUE(report->ModifyPrepared) << "the report's own setting stays";

    EXPECT_TRUE(DesignerShowsReport(report.get())) << "the window's edit hooks are back";
    // Now the designer shows the design again: an edit is refused.
    TCustomForm::AnswerModal([](TCustomForm& form) { form.SetModalResult(platform::ui::mrCancel); });
    ReportPreview(*report)->EditPage();
    EXPECT_EQ(TCustomForm::PendingModalAnswers(), 1) << "no designer was opened";
    TCustomForm::ResetModalAnswers();
}

// On a prepared page the page, band, sub-report and preview commands are
// hidden (or disabled, as the designer component asks); Save stays.
TEST_F(PreparedPageEditTest, PreparedPageModeOffersNoPageBandOrPreviewCommands)
{
    const char* buttons[] = {"FileBtn4", "OB3", "OB5", "PgB1", "PgB2", "PgB3"};
    const char* items[] = {"N_Preview", "N_AddPage", "T_AddPage", "N_DeletePage", "T_DeletePage",
                           "N_PageOptions", "T_PageOptions", "N_AddDialog", "T_AddDialog", "N8"};
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        component->HideDisabledButtons = hide;
        for (bool reportMode : {true, false}) {
            SCOPED_TRACE(reportMode ? "report" : "prepared page");
            TfrDesignerHost host;
            TfrDesignerWindow window(nullptr, report.get(), &host, TfrDesignerOptions{}, reportMode);
            window.Show();
            for (const char* name : buttons) {
                SCOPED_TRACE(name);
                EXPECT_EQ(window.Button(name)->Visible(), !hide || reportMode);
                EXPECT_EQ(window.Button(name)->Enabled(), hide || reportMode);
            }
            for (const char* name : items)
                EXPECT_EQ(window.MenuItem(name)->Enabled(), reportMode) << name;
            EXPECT_TRUE(window.Button("FileBtn3")->Visible());
            // Nothing changed yet: Save is offered, not enabled.
            EXPECT_FALSE(window.Button("FileBtn3")->Enabled());
            EXPECT_FALSE(window.MenuItem("N_Save")->Enabled());
            EXPECT_TRUE(window.Button("OB2")->Visible()) << "text objects may still be added";
            // Only a report offers its extra tool.
            EXPECT_EQ(window.MenuItem("N_ExtraTools")->Enabled(), reportMode);
            EXPECT_EQ(window.Button("ExtraTool1") != nullptr, reportMode);
        }
    }
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// A text corrected in the text editor (a double click on it) is a change of
// the page: the report asks on closing and keeps it on Yes.
TEST_F(PreparedPageEditTest, ATextCorrectedInTheEditorIsKept)
{
    platform::print::TPreviewWindow& preview = Preview();
    TCustomForm::AnswerModal([&](TCustomForm& form) {
        auto& window = dynamic_cast<TfrDesignerWindow&>(form);
        TfrDesignerForm& d = window.Designer();
        TfrView* memo = d.Page->Objects[0];
        const int x = memo->x + 5, y = memo->y + 5;
        window.Surface->OnMouseDown(window.Surface, platform::ui::mbLeft, 1u << platform::ui::ssLeft, x, y);
        window.Surface->OnMouseUp(window.Surface, platform::ui::mbLeft, 0, x, y);
        TCustomForm::AnswerModal([](TCustomForm& editor) {
            auto& e = dynamic_cast<TEditorForm&>(editor);
            e.M1->Lines()->SetText("Sales 3");
            e.Button1->Click();
        });
        window.Surface->OnDblClick(window.Surface);
        EXPECT_TRUE(window.Button("FileBtn3")->Enabled());
        window.Button("ExitB")->Click();
    });
    TDialogService::AnswerMessage(platform::ui::mrYes);
    preview.EditPage();
    EXPECT_EQ(TCustomForm::PendingModalAnswers(), 0);
    EXPECT_EQ(TDialogService::PendingAnswers(), 0);
    ASSERT_FALSE(TDialogService::Shown().empty());
    EXPECT_EQ(TDialogService::Shown().back().text, "Save changes?");
    TfrPage* page = report->EMFPages.ObjectsToPage(0);
    ASSERT_EQ(page->Objects.size(), 1u);
    EXPECT_EQ(TextOf(page->Objects[0]), "Sales 3");
    EXPECT_EQ(DesignOf(*report), design);
    report->EMFPages[0].Page.reset();
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// The window makes the property inspector as it is shown; the page's views
// are inspected, picked and edited there as in a report's design. An edit
// is a change the report asks about and an undo step; once the window is
// gone the inspector holds nothing of the page.
TEST_F(PreparedPageEditTest, ThePagesViewsAreInspectedAndEditedInThePropertyInspector)
{
    using namespace repository::designer;
    for (bool before : {false, true}) {
    SCOPED_TRACE(before ? "an inspector shown before" : "no inspector before");
    if (before)
        ShowPropertyInspector();
    else
        ASSERT_EQ(PropertyInspector(), nullptr);
    auto shown = [] {
        TKestrinSelectionList list;
        PropertyInspector()->GetSelection(list);
        std::vector<platform::component::TPersistent*> items;
        for (int i = 0; i < list.Count(); ++i)
            items.push_back(list.Items(i));
        return items;
    };
    platform::print::TPreviewWindow& preview = Preview();
    TCustomForm::AnswerModal([&](TCustomForm& form) {
        auto& window = dynamic_cast<TfrDesignerWindow&>(form);
        TfrDesignerForm& d = window.Designer();
        TRAPropertyInspector* pi = PropertyInspector();
        ASSERT_NE(pi, nullptr) << "made as the window was shown";
        EXPECT_TRUE(pi->Enabled()) << "the modal window's inspector takes input";
        ASSERT_NE(pi->Designer(), nullptr);
        EXPECT_EQ(pi->Designer()->GetRoot(), report.get());
        EXPECT_EQ(DesignerWindowOf(pi->Designer()), &window);
        TfrView* memo = d.Page->Objects.at(0);

        // "Object Inspector" in the tool-bar menu shows and hides it.
        platform::ui::TMenuItem* entry = window.MenuItem("N_Bar5");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(pi->Visible(), before);
        if (!before)
            entry->Click();
        EXPECT_TRUE(pi->Visible());
        EXPECT_TRUE(entry->Checked());

        // Nothing selected: the report; picked in the component list: the
        // view alone, in the window too.
        EXPECT_EQ(shown(), (std::vector<platform::component::TPersistent*>{report.get()}));
        TInspectorModel& m = pi->Model();
        // A prepared page keeps no names: the list knows the view by its place.
        EXPECT_EQ(memo->Name(), "");
        const std::vector<std::string>& entries = m.ComponentEntries();
        ASSERT_EQ(entries.size(), 2u) << "the report and the page's one view";
        EXPECT_EQ(entries[0].substr(0, 3), "#1:");
        m.ChooseComponent(entries[0]);
        EXPECT_EQ(d.SelectedCount, 1);
        EXPECT_TRUE(memo->IsSelected());
        EXPECT_EQ(shown(), (std::vector<platform::component::TPersistent*>{memo}));
        EXPECT_EQ(d.StatusText, ": Sales 2") << "the prepared text's markers are not shown";

        const int width = memo->dx;
        ASSERT_GE(m.IndexOfRow("Width"), 0);
        m.SelectRow(m.IndexOfRow("Width"));
        m.TypeText("150");
        EXPECT_TRUE(m.CommitEdit());
        EXPECT_EQ(memo->dx, 150);
        EXPECT_TRUE(d.GetModified());
        EXPECT_EQ(d.SelectedCount, 1) << "the window keeps its selection";
        d.Undo();
        EXPECT_EQ(d.Page->Objects.at(0)->dx, width);
        d.Redo();
        EXPECT_EQ(d.Page->Objects.at(0)->dx, 150);
        EXPECT_TRUE(orv::testing::SaveShot(pi->Widget(), "prepared-page-inspector.png"));

        entry->Click();
        EXPECT_FALSE(pi->Visible());
        window.Button("ExitB")->Click();
    });
    TDialogService::AnswerMessage(platform::ui::mrYes);
    preview.EditPage();
    EXPECT_EQ(TCustomForm::PendingModalAnswers(), 0);
    ASSERT_FALSE(TDialogService::Shown().empty());
    EXPECT_EQ(TDialogService::Shown().back().text, "Save changes?");
    ASSERT_NE(PropertyInspector(), nullptr);
    EXPECT_EQ(PropertyInspector()->Designer(), nullptr);
    EXPECT_TRUE(shown().empty());
    TfrPage* page = report->EMFPages.ObjectsToPage(0);
    ASSERT_EQ(page->Objects.size(), 1u);
    EXPECT_EQ(page->Objects[0]->dx, 150) << "the width set in the inspector is kept";
    report->EMFPages[0].Page.reset();
    EXPECT_EQ(DesignOf(*report), design);
    EXPECT_TRUE(PropertyInspector()->Enabled());
    FreePropertyInspector();
    TDialogService::Reset();
    report->EMFPages.StreamOf(0).Clear();
    report->EMFPages.StreamOf(0).WriteString(page0);
    }
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// The page's views belong to no one while they are edited, yet a new pick
// leaves only the picked view selected, by the mouse or in the inspector's
// list, and Delete takes only that one.
TEST_F(PreparedPageEditTest, APickOnThePageLeavesOnlyThatViewSelected)
{
    AddMemo(report->Pages[0], "Second", 40, 70, 200, 20, "\"Two\"");
    ASSERT_TRUE(report->Prepare()) << frEngine().ErrorText;
    platform::print::TPreviewWindow& preview = Preview();
    std::string kept;
    TCustomForm::AnswerModal([&](TCustomForm& form) {
        auto& window = dynamic_cast<TfrDesignerWindow&>(form);
        TfrDesignerForm& d = window.Designer();
        ASSERT_EQ(d.Page->Objects.size(), 2u);
        TfrView* first = d.Page->Objects[0];
        TfrView* second = d.Page->Objects[1];
        kept = TextOf(first);
        EXPECT_EQ(ReportOfView(first), report.get()) << "the page is the report's while it is edited";
        auto click = [&](TfrView* v) {
            const int x = v->x + 5, y = v->y + 5;
            window.Surface->OnMouseDown(window.Surface, platform::ui::mbLeft, 1u << platform::ui::ssLeft, x, y);
            window.Surface->OnMouseUp(window.Surface, platform::ui::mbLeft, 0, x, y);
        };
        auto selected = [&] {
            std::vector<TfrView*> on;
            for (TfrView* v : d.Page->Objects)
                if (v->IsSelected())
                    on.push_back(v);
            return on;
        };
        click(first);
        click(second);
        EXPECT_EQ(selected(), std::vector<TfrView*>{second});
        EXPECT_EQ(d.SelectedCount, 1);

        window.MenuItem("N_Bar5")->Click(); // the inspector lists components while shown
        repository::designer::TInspectorModel& m = repository::designer::PropertyInspector()->Model();
        for (const std::string& entry : m.ComponentEntries())
            if (entry.rfind("#1:", 0) == 0)
                m.ChooseComponent(entry);
        EXPECT_EQ(selected(), std::vector<TfrView*>{first});
        EXPECT_EQ(d.SelectedCount, 1);
        d.SelectAll();
        EXPECT_EQ(d.SelectedCount, 2);
        // A click on a view of a selection keeps it (to move them all); one
        // beside them empties it first.
        window.Surface->OnMouseDown(window.Surface, platform::ui::mbLeft, 1u << platform::ui::ssLeft, 600, 600);
        window.Surface->OnMouseUp(window.Surface, platform::ui::mbLeft, 0, 600, 600);
        EXPECT_TRUE(selected().empty());
        click(second);
        EXPECT_EQ(selected(), std::vector<TfrView*>{second});

        int key = keyDelete;
        window.KeyDown(key, 0);
        ASSERT_EQ(d.Page->Objects.size(), 1u);
        EXPECT_EQ(d.Page->Objects[0], first) << "the view not picked was deleted too";
        window.Button("ExitB")->Click();
    });
    TDialogService::AnswerMessage(platform::ui::mrYes);
    preview.EditPage();
    EXPECT_EQ(TCustomForm::PendingModalAnswers(), 0);
    TfrPage* page = report->EMFPages.ObjectsToPage(0);
    ASSERT_EQ(page->Objects.size(), 1u);
    EXPECT_EQ(TextOf(page->Objects[0]), kept);
    EXPECT_EQ(ReportOfView(page->Objects[0]), nullptr) << "given back, the page is no one's again";
    report->EMFPages[0].Page.reset();
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// A width typed in the inspector and not confirmed goes in on every way out
// of the window, and the report asks about it; Esc in the inspector takes
// it back, and then nothing is asked and nothing changes.
TEST_F(PreparedPageEditTest, AValueTypedInTheInspectorIsKeptOnEveryWayOut)
{
    using namespace repository::designer;
    enum TWay { exitButton, closeBox, escInInspector };
    const struct
    {
        const char* name;
        TWay way;
        int widthAfter;
    } cases[] = {{"the Close button", exitButton, 150}, {"the window's close box", closeBox, 150},
                 {"Esc in the inspector, then Close", escInInspector, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        report->EMFPages.StreamOf(0).Clear();
        report->EMFPages.StreamOf(0).WriteString(page0);
        platform::print::TPreviewWindow& preview = Preview();
        TCustomForm::AnswerModal([&](TCustomForm& form) {
            auto& window = dynamic_cast<TfrDesignerWindow&>(form);
            window.MenuItem("N_Bar5")->Click();
            TRAPropertyInspector* pi = PropertyInspector();
            ASSERT_NE(pi, nullptr);
            ASSERT_TRUE(pi->Visible());
            TInspectorModel& m = pi->Model();
            m.ChooseComponent(m.ComponentEntries().at(0));
            ASSERT_EQ(window.Designer().SelectedCount, 1);
            m.SelectRow(m.IndexOfRow("Width"));
            m.TypeText("150");
            if (c.way == escInInspector)
                m.CancelEdit();
            if (c.way == closeBox) {
                QWindow* handle = window.Widget()->windowHandle();
                ASSERT_NE(handle, nullptr);
                handle->close();
                return;
            }
            window.Button("ExitB")->Click();
        });
        if (c.way != escInInspector)
            TDialogService::AnswerMessage(platform::ui::mrYes);
        preview.EditPage();
        EXPECT_EQ(TCustomForm::PendingModalAnswers(), 0);
        EXPECT_EQ(TDialogService::PendingAnswers(), 0) << "the report did not ask about the typed width";
        TfrPage* page = report->EMFPages.ObjectsToPage(0);
        ASSERT_EQ(page->Objects.size(), 1u);
        EXPECT_EQ(page->Objects[0]->dx, c.widthAfter);
        report->EMFPages[0].Page.reset();
        FreePropertyInspector();
        TDialogService::Reset();
    }
}

} // namespace orv::reports::designer::test
