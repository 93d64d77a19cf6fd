/*
 * Tests the hub designer host, which links the report designer window to a class container's
 * designer gate and to the installed system designer hub. RecordingHub stands in for the hub and
 * records each designer it is asked to save. OpenDesign installs that hub and wires a new report,
 * its gate and a class container together. The tests cover naming new views, Yes saving through
 * the hub, No showing the stored design again, and the report types' property editors. Each test
 * frees the container's designer first and only then removes the hub.
 */
#include "reports/designer/TfrHubDesignerHost.h"
#include "reports/designer/TfrInspectorEditors.h"
#include "reports/designer/dialogs/TfrSmallDialogs.h"
#include "platform/base/Stream.h"
#include "platform/component/ClassInfo.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"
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
    // The hub only points at the caller's vector, so the vector must outlive the hub while it
    // stays installed.
    std::vector<IKestrinClassInterface*>* Saved;
    explicit RecordingHub(std::vector<IKestrinClassInterface*>* saved) : Saved(saved) {}
    void ComponentsRenamed(IKestrinClassInterface*) override {}
    void PrepareCommit(repository::IDesignClassLoader*, const std::string&, bool) override {}
    void CloseClass(repository::IDesignClassLoader*, const std::string&) override {}
    void UndoClass(repository::IDesignClassLoader*, const std::string&) override {}
    void CloseObjText(TClassContainer*) override {}
    // This is the only override that does anything, so the tests can count saves and compare the
    // saved pointer with the gate.
    void SaveDesigner(IKestrinClassInterface* d) override { Saved->push_back(d); }
    void RefreshDesigner(IKestrinClassInterface*) override {}
    IKestrinClassInterface* GetCurrentDesigner() override { return nullptr; }
};

} // namespace

class HubHostTest : public ReportTest
{
protected:
    // A hub recording what it saves, and a new report designed in a class
    // container through a gate; the container frees gate and report.
    struct Design
    {
        std::shared_ptr<TClassContainer> Container;
        TfrReport* Report;
        TComponentDesigner* Gate;
    };
    // The report is released to a raw pointer because the container takes it over; saved must live
    // at least as long as the installed hub.
    Design OpenDesign(std::vector<IKestrinClassInterface*>& saved)
    {
        SetSysDesigner(std::make_unique<RecordingHub>(&saved));
        Design d{NewClassContainer<TClassContainer>(), NewReport().release(), nullptr};
        // The gate designs the report as its root, and the container receives it by SetDesigner.
        d.Gate = new TComponentDesigner(nullptr, d.Report);
        d.Container->SetDesigner(d.Gate);
        return d;
    }
};

TEST_F(HubHostTest, NamesMarksTheClassAndSavesThroughTheHub)
{
    std::vector<IKestrinClassInterface*> saved;
    auto [container, report, gate] = OpenDesign(saved);
    AddPage(*report);
    // The hub names new views after their script class, past the used names.
    AddMemo(report->Pages[0], "frMemo1", 10, 10, 40, 20, "");

    TfrHubDesignerHost host(gate);
    // Only the exact "Save changes?" prompt gets Yes; any other question gets Cancel, so an
    // unexpected prompt never saves.
    host.Question = [](const std::string& q) { return q == "Save changes?" ? anYes : anCancel; };
    {
        // The form is scoped so that it is destroyed before FreeDesigner releases the gate and
        // report it uses.
        TfrDesignerForm form(report, &host);
        form.Show();
        EXPECT_FALSE(container->Modified);
        form.Tool = toolText;
        // A move, press and release at the same point with the text tool insert one memo at (80,
        // 80). With frMemo1 already taken, that memo is named frMemo2.
        form.Surface().PageMouseMove(0, 80, 80);
        form.Surface().PageMouseDown(mbLeft, 0, 80, 80);
        form.Surface().PageMouseUp(mbLeft, 0, 80, 80);
        ASSERT_EQ(report->Pages[0]->Objects.size(), 2u);
        EXPECT_EQ(report->Pages[0]->Objects[1]->Name(), "frMemo2");
        EXPECT_TRUE(container->Modified);
        // With Yes the close is accepted and the hub is asked to save exactly once, with the gate
        // as the designer.
        EXPECT_TRUE(form.CloseQuery());
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0], gate);
    }
    container->FreeDesigner();
    SetSysDesigner(nullptr);
}

// New pages and objects are named after their script classes, "Obj" where
// the class has none of its own; a window without the hub names them alike.
TEST_F(HubHostTest, NewObjectsAreNamedAfterTheirScriptClasses)
{
    struct HubHost : TfrHubDesignerHost
    {
        using TfrHubDesignerHost::TfrHubDesignerHost;
        // Answering master data without a dialog makes InsertBandView create frMasterDataBand1.
        std::optional<int> ChooseBandKind(const std::vector<bool>&) override { return btMasterData; }
    };
    struct PlainHost : TfrDesignerHost
    {
        std::optional<int> ChooseBandKind(const std::vector<bool>&) override { return btMasterData; }
    };
    // Numbers count per script class: the two memos get 1 and 2, Pages[1] read after the
    // sub-report is inserted is frPage2, and the line view, with no class of its own, is Obj1.
    const std::vector<std::string> expected = {"frPage1", "frMemo1",      "frMemo2", "frPicture1",
                                               "frSubReport1", "frPage2", "Obj1",    "frMasterDataBand1"};
    // The same insertion sequence runs under both hosts, and each run must yield exactly the
    // expected list in insertion order.
    const auto insertAll = [](TfrDesignerForm& form) {
        form.Show();
        std::vector<std::string> names = {form.Report->Pages[0]->Name()};
        names.push_back(form.CreateViewOfKind(gtMemo)->Name());
        names.push_back(form.CreateViewOfKind(gtMemo)->Name());
        names.push_back(form.CreateViewOfKind(gtPicture)->Name());
        names.push_back(form.InsertSubReportView()->Name());
        names.push_back(form.Report->Pages[1]->Name());
        names.push_back(form.CreateViewOfKind(gtLine)->Name());
        names.push_back(form.InsertBandView()->Name());
        return names;
    };

    std::vector<IKestrinClassInterface*> saved;
    Design design = OpenDesign(saved);
    {
        SCOPED_TRACE("through the hub");
        HubHost host(design.Gate);
        TfrDesignerForm form(design.Report, &host);
        EXPECT_EQ(insertAll(form), expected);
    }
    // Freeing the design and removing the hub first means the plain case runs with no hub
    // installed.
    design.Container->FreeDesigner();
    SetSysDesigner(nullptr);
    {
        SCOPED_TRACE("without a hub");
        std::unique_ptr<TfrReport> plain = NewReport();
        PlainHost host;
        TfrDesignerForm form(plain.get(), &host);
        EXPECT_EQ(insertAll(form), expected);
    }
}

TEST_F(HubHostTest, NoToSaveChangesShowsTheStoredDesignWhenTheClassIsOpenedAgain)
{
    std::vector<IKestrinClassInterface*> saved;
    SetSysDesigner(std::make_unique<RecordingHub>(&saved));
    auto container = NewClassContainer<TClassContainer>();
    auto* report = NewReport().release();
    auto* gate = new TComponentDesigner(nullptr, report);
    // As the program's report designers read a class's design.
    gate->LoadHook = [](platform::component::TComponent* r, std::string_view data) {
        platform::base::TMemoryStream s{std::string(data)};
        static_cast<TfrReport*>(r)->LoadDesign(s);
    };
    container->SetDesigner(gate);
    AddPage(*report);
    TfrMemoView* memo = AddMemo(report->Pages[0], "Memo1", 10, 10, 40, 20, "");
    {
        // The design is stored while the memo is still at (10, 10); this snapshot is what the
        // window shows again later.
        platform::base::TMemoryStream s;
        report->SaveDesign(s);
        container->DesignStream = s.Data();
    }
    container->Functions.Add("OnBeforePrint", "Memo1", "", "", memo);

    TfrHubDesignerHost host(gate);
    host.Question = [](const std::string&) { return anNo; };
    {
        TfrDesignerForm form(report, &host);
        form.Show();
        form.Select(memo, true);
        // Moving by (16, 8) takes the memo to (26, 18) and marks the container modified.
        form.MoveObjects(16, 8, false);
        EXPECT_TRUE(container->Modified);
        EXPECT_TRUE(form.CloseQuery());
        // With No the close still succeeds, but the hub saves nothing.
        EXPECT_TRUE(saved.empty());

        // The class editor keeps the class and its report: shown again, the
        // window shows what is stored, and the procedure knows the view anew.
        form.Show();
        ASSERT_EQ(report->Pages.Count(), 1);
        EXPECT_EQ(form.Page, report->Pages[0]);
        TfrView* shown = report->FindView("Memo1");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->x, 10);
        EXPECT_EQ(shown->y, 10);
        EXPECT_EQ(form.SelectedCount, 0);
        EXPECT_FALSE(container->Modified);
        EXPECT_EQ(container->Functions.Items(0)->Component, shown);
    }
    container->FreeDesigner();
    SetSysDesigner(nullptr);
}

TEST_F(HubHostTest, InspectorEditorsOfTheReportTypes)
{
    std::vector<IKestrinClassInterface*> saved;
    SetSysDesigner(std::make_unique<RecordingHub>(&saved));
    auto container = NewClassContainer<TClassContainer>();
    auto* report = NewReport().release();
    auto* gate = new TComponentDesigner(nullptr, report);
    container->SetDesigner(gate);
    TfrPage* page = AddPage(*report);
    // The editors must be registered before GetEditorClass can find them for these properties.
    RegisterReportPropertyEditors();

    // The page's paper size is shown, not typed over.
    const auto* paper = page->ClassType()->FindProperty("PaperSize");
    ASSERT_NE(paper, nullptr);
    const TPropertyEditorClass* paperClass = GetEditorClass(*paper);
    ASSERT_NE(paperClass, nullptr);
    // The count passed to Create matches the SetPropEntry slots filled: 1 here for the page, 2
    // below for the two memos.
    auto readOnly = paperClass->Create(gate, 1);
    readOnly->SetPropEntry(0, page, paper);
    EXPECT_EQ(readOnly->GetAttributes(), TPropertyAttributes(paReadOnly));

    // A view's format: Cancel leaves it, OK sets every selected view.
    TfrMemoView* a = AddMemo(page, "Memo1", 0, 0, 10, 10, "");
    TfrMemoView* b = AddMemo(page, "Memo2", 0, 20, 10, 10, "");
    a->Format = "0.00";
    const auto* format = a->ClassType()->FindProperty("Format");
    ASSERT_NE(format, nullptr);
    const TPropertyEditorClass* formatClass = GetEditorClass(*format);
    ASSERT_NE(formatClass, nullptr);
    auto editor = formatClass->Create(gate, 2);
    editor->SetPropEntry(0, a, format);
    editor->SetPropEntry(1, b, format);
    EXPECT_EQ(editor->GetAttributes(), TPropertyAttributes(140));
    using platform::ui::TCustomForm;
    // Cancelling leaves Format as it was and the container unmodified.
    TCustomForm::AnswerModal([](TCustomForm& f) { static_cast<TfrFmtForm&>(f).bCancel->Click(); });
    editor->Edit();
    EXPECT_EQ(a->Format, "0.00");
    EXPECT_FALSE(container->Modified);
    // The dialog opens showing the first view's format; OK writes the new text to both selected
    // views and marks the container modified.
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfrFmtForm&>(f);
        EXPECT_EQ(d.FormatEdit->Text(), "0.00");
        d.FormatEdit->SetText("#,##0");
        d.bOk->Click();
    });
    editor->Edit();
    EXPECT_EQ(a->Format, "#,##0");
    EXPECT_EQ(b->Format, "#,##0");
    EXPECT_TRUE(container->Modified);
    container->FreeDesigner();
    SetSysDesigner(nullptr);
}

} // namespace orv::reports::designer::test
