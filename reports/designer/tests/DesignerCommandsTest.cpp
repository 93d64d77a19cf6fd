#include "reports/designer/TfrDesignerForm.h"
#include "reports/designer/TfrDesignerPage.h"

#include "reports/FrEngine.h"
#include "reports/FrStream.h"
#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "reports/tests/ReportTestSupport.h"

namespace orv::reports::designer::test {

using platform::component::ObjectAs;
using reports::test::ReportTest;

namespace {

class CommandHost : public TfrDesignerHost
{
public:
    int Editors = 0, TextEditors = 0, Saves = 0, Confirms = 0;
    bool ConfirmAnswer = true;
    std::optional<std::string> Sql;
    std::vector<std::string> HubNames; // names the hub gave

    std::string UniqueComponentName(TfrReport* report, TComponent* component) override
    {
        std::string name = TfrDesignerHost::UniqueComponentName(report, component);
        HubNames.push_back(name);
        return name;
    }
    bool ShowEditor(TfrView*) override { return ++Editors, false; }
    bool EditViewText(TfrView*) override { return ++TextEditors, false; }
    void Save() override { ++Saves; }
    bool EditSQL(TfrView*, std::string& sql) override
    {
        if (!Sql)
            return false;
        sql = *Sql;
        return true;
    }
    bool Confirm(const std::string&, const std::string&) override
    {
        ++Confirms;
        return ConfirmAnswer;
    }
};

} // namespace

class DesignerCommandsTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // The clipboard and the last-used formatting are the program's:
        // what another test left is not here.
        ClearViewClipboard();
        LastUsedAttributes() = {};
        report = NewReport();
        page = AddPage(*report);
    }
    void TearDown() override
    {
        form.reset();
        report.reset();
        ReportTest::TearDown();
    }
    TfrDesignerForm& Open(int grid = 8)
    {
        TfrDesignerOptions o;
        o.GridSize = grid;
        form = std::make_unique<TfrDesignerForm>(report.get(), &host, true, o);
        form->Show();
        return *form;
    }
    TfrMemoView* Memo(const std::string& name, int x, int y, int w, int h) { return AddMemo(page, name, x, y, w, h, ""); }
    // Selects the views in the order given; the first becomes FirstPicked
    // only when asked.
    void Pick(std::vector<TfrView*> views, bool firstPicked = false)
    {
        form->Unselect();
        for (TfrView* v : views)
            form->Select(v, true);
        if (firstPicked)
            form->FirstPicked = views.front();
        form->CollectMultiSelection();
    }
    std::vector<std::string> Selected() const
    {
        std::vector<std::string> names;
        for (TfrView* v : page->Objects)
            if (v->IsSelected())
                names.push_back(v->Name());
        return names;
    }
    int Key(int key, unsigned shift = 0, TfrKeyFocus focus = kfOther)
    {
        form->KeyDown(key, shift, focus);
        return key;
    }

    std::unique_ptr<TfrReport> report;
    TfrPage* page = nullptr;
    CommandHost host;
    std::unique_ptr<TfrDesignerForm> form;
};

TEST_F(DesignerCommandsTest, KeyMap)
{
    TfrMemoView* a = Memo("A", 10, 10, 40, 20);
    TfrMemoView* b = Memo("B", 100, 10, 40, 20);
    Open();
    int scrolled = 0;
    form->OnScroll = [&](int dy) { scrolled += dy; };

    Pick({a, b});
    form->Tool = toolText;
    form->RepeatInsert = true;
    EXPECT_EQ(Key(keyEscape), 0);
    EXPECT_EQ(form->SelectedCount, 0);
    EXPECT_EQ(form->Tool, toolSelect);
    EXPECT_FALSE(form->RepeatInsert) << "the select tool ends repeated insertion";

    EXPECT_EQ(Key(keyInsert), 0) << "Insert alone is consumed";
    EXPECT_EQ(Key(keyPageDown), 0);
    EXPECT_EQ(Key(keyPageUp), 0);
    Key(keyPageDown);
    EXPECT_EQ(scrolled, 200);

    // Delete while a formatting box has the focus is the box's.
    Pick({a});
    for (TfrKeyFocus box : {kfFontName, kfFontSize, kfFrameWidth}) {
        SCOPED_TRACE(box);
        EXPECT_EQ(Key(keyDelete, 0, box), keyDelete);
        EXPECT_EQ(page->Objects.size(), 2u);
        EXPECT_EQ(form->SelectedCount, 1);
    }

    // Enter in the frame width box applies it and opens no editor.
    form->Bar.FrameWidth = "3";
    EXPECT_EQ(Key(keyEnter, 0, kfFrameWidth), 0);
    EXPECT_FLOAT_EQ(a->FrameWidth, 3.0f);
    EXPECT_EQ(host.Editors, 0);
    Key(keyEnter);
    EXPECT_EQ(host.Editors, 1);
    Key(keyEnter, ssCtrl);
    EXPECT_EQ(host.TextEditors, 1);

    // Ctrl+5: frame width 5 on every selected object.
    Pick({a, b});
    Key('5', ssCtrl);
    EXPECT_FLOAT_EQ(a->FrameWidth, 5.0f);
    EXPECT_FLOAT_EQ(b->FrameWidth, 5.0f);
    Key('F', ssCtrl);
    EXPECT_EQ(a->FrameType & 15, 15);
    Key('D', ssCtrl);
    EXPECT_EQ(a->FrameType & 15, 0);

    // Ctrl+G twice gives the grid back.
    bool shown = form->Options.GridShow;
    Key('G', ssCtrl);
    EXPECT_NE(form->Options.GridShow, shown);
    Key('G', ssCtrl);
    EXPECT_EQ(form->Options.GridShow, shown);

    // Ctrl+B only with one object selected.
    Key('B', ssCtrl);
    EXPECT_EQ(a->Font.Style & 2, 0);
    Pick({a});
    form->SelectionChanged();
    Key('B', ssCtrl);
    EXPECT_EQ(a->Font.Style & 2, 2);

    // Ctrl and Shift arrows move and resize by one pixel.
    Key(keyRight, ssCtrl);
    Key(keyDown, ssCtrl);
    Key(keyLeft, ssShift);
    EXPECT_EQ((std::vector<int>{a->x, a->y, a->dx, a->dy}), (std::vector<int>{11, 11, 39, 20}));

    // Shift+Delete cuts (and Shift+Insert pastes back); Delete deletes.
    Key(keyDelete, ssShift);
    EXPECT_EQ(page->FindObject("A"), nullptr);
    EXPECT_EQ(form->DesignerClipboard.size(), 1u);
    Key(keyInsert, ssShift);
    ASSERT_NE(page->FindObject("A"), nullptr) << "a name free again is kept";
    Pick({page->FindObject("A")});
    Key(keyDelete);
    EXPECT_EQ(page->FindObject("A"), nullptr);
    EXPECT_EQ(form->DesignerClipboard.size(), 1u);
}

TEST_F(DesignerCommandsTest, ArrowsSelectTheNearestNeighbour)
{
    TfrMemoView* s = Memo("S", 300, 100, 50, 20);
    Memo("FarLeft", 10, 100, 50, 20);
    Memo("NearLeft", 150, 100, 50, 20);
    Open();
    struct Case
    {
        int key;
        const char* expected;
    };
    auto run = [&](std::vector<Case> cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.expected);
            Pick({s});
            Key(c.key);
            EXPECT_EQ(Selected(), std::vector<std::string>{c.expected});
        }
    };
    // Nothing lies to the right: the farthest on the other side wins.
    run({{keyRight, "FarLeft"}, {keyLeft, "NearLeft"}});
    Memo("Below", 310, 200, 50, 20);
    Memo("Above", 280, 20, 50, 20);
    run({{keyDown, "Below"}, {keyUp, "Above"}, {keyRight, "Below"}});
    // Alt moves the object against its neighbour instead; not for undo,
    // yet the design has changed.
    Pick({s});
    size_t undo = form->UndoCount();
    form->SetModified(false);
    Key(keyDown, ssAlt);
    EXPECT_TRUE(form->GetModified());
    EXPECT_EQ(s->y, 180);
    Key(keyLeft, ssAlt);
    EXPECT_EQ(s->x, 200);
    EXPECT_EQ(form->UndoCount(), undo);
    EXPECT_EQ(Selected(), std::vector<std::string>{"S"});
}

TEST_F(DesignerCommandsTest, PasteRules)
{
    AddBand(page, btPageHeader, "Header", 0, 30);
    AddBand(page, btMasterData, "Data", 100, 20);
    Memo("M", 40, 104, 60, 16);
    Open(8);

    // A page header copied is skipped where one exists; a master data band
    // and its memo are pasted again and again, under new hub names.
    Pick({page->FindObject("Header"), page->FindObject("Data"), page->FindObject("M")});
    form->Copy();
    for (int round = 0; round < 2; ++round) {
        Pick({});
        form->Paste();
    }
    int headers = 0, masters = 0, memos = 0;
    for (TfrView* v : page->Objects) {
        if (auto* b = ObjectAs<TfrBandView>(v))
            (b->BandType() == btPageHeader ? headers : masters)++;
        else
            ++memos;
    }
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(masters, 3);
    EXPECT_EQ(memos, 3);
    EXPECT_EQ(host.HubNames, (std::vector<std::string>{"frMasterDataBand1", "frMemo1", "frMasterDataBand2", "frMemo2"}));
    // Placed relative to the smallest left and top of the copied objects.
    TfrView* pasted = page->FindObject("frMemo1");
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->x, 40);
    EXPECT_EQ(pasted->y, 104);
    EXPECT_EQ(ObjectAs<TfrMasterBandView>(page->FindObject("frMasterDataBand1")) != nullptr, true) << "the band keeps its class";

    // Scrolled: the visible top left, rounded down to whole grid steps.
    Pick({page->FindObject("M")});
    form->Copy();
    Pick({});
    form->ScrollX = 53;
    form->ScrollY = 100;
    form->Paste();
    TfrView* scrolled = page->FindObject("frMemo3");
    ASSERT_NE(scrolled, nullptr);
    EXPECT_EQ(scrolled->x, 48);
    EXPECT_EQ(scrolled->y, 96);
    EXPECT_EQ(Selected(), std::vector<std::string>{"frMemo3"});

    // A selected band puts the pasted objects at its top.
    form->ScrollX = form->ScrollY = 0;
    Pick({page->FindObject("Data")});
    form->Paste();
    EXPECT_EQ(page->FindObject("frMemo4")->y, 100);

    // Into another report the copied name stays when it is free there.
    auto other = NewReport();
    AddPage(*other);
    Pick({page->FindObject("M")});
    form->Copy();
    auto clipboard = form->DesignerClipboard;
    form.reset();
    report.swap(other);
    page = report->Pages[0];
    Open();
    form->DesignerClipboard = clipboard;
    form->Paste();
    EXPECT_NE(page->FindObject("M"), nullptr);
    // Undo takes the paste away.
    form->Undo();
    EXPECT_EQ(page->FindObject("M"), nullptr);
}

// An object whose flags carry 8192 (as a stored design may) is one of its
// class on a page: a copy of that class is not pasted beside it, and the
// objects passed over do not count for the pasted ones' place.
TEST_F(DesignerCommandsTest, PasteLeavesOutCopiesOfAClassMarkedSingleOnThePage)
{
    constexpr uint16_t singleOnPage = 8192;
    TfrMemoView* a = Memo("A", 40, 40, 60, 16);
    TfrMemoView* b = Memo("B", 30, 50, 60, 16);
    a->Flags |= singleOnPage;
    b->Flags |= singleOnPage;
    TfrView* line = CreateViewByKind(gtLine, "", report.get());
    line->SetName("L");
    line->SetBounds(20, 60, 80, 0);
    line->SetParentComponent(page);
    TfrPage* second = AddPage(*report);
    Open();
    Pick({a, b, line});
    form->Copy();
    Pick({});
    form->Paste();
    ASSERT_EQ(page->Objects.size(), 4u) << "only the line";
    TfrView* pasted = page->Objects.back();
    EXPECT_EQ(pasted->Typ, gtLine);
    EXPECT_EQ(std::make_pair(pasted->x, pasted->y), std::make_pair(0, 0));

    // On a page without one the first memo goes in, and then counts.
    form->SetCurrentPage(1);
    form->Paste();
    ASSERT_EQ(second->Objects.size(), 2u);
    EXPECT_EQ(second->Objects[0]->Typ, gtMemo);
    EXPECT_EQ(std::make_pair(second->Objects[0]->x, second->Objects[0]->y), std::make_pair(20, 0));
    EXPECT_EQ(second->Objects[1]->Typ, gtLine);
    EXPECT_EQ(std::make_pair(second->Objects[1]->x, second->Objects[1]->y), std::make_pair(0, 20));
}

// A paste whose every entry is passed over inserts nothing: the design is
// not marked modified and Redo stays as it was.
TEST_F(DesignerCommandsTest, APasteOfNothingChangesNothing)
{
    AddBand(page, btPageHeader, "Header", 0, 30);
    TfrMemoView* memo = Memo("A", 40, 40, 60, 16);
    memo->Flags |= 8192;
    Open();
    Pick({page->FindObject("Header"), memo});
    form->Copy();
    // Something to redo.
    Pick({memo});
    form->MoveObjects(8, 0, false);
    form->Undo();
    form->SetModified(false);
    const size_t undo = form->UndoCount();
    ASSERT_TRUE(form->CanRedo());
    Pick({});
    form->Paste();
    EXPECT_EQ(page->Objects.size(), 2u);
    EXPECT_FALSE(form->GetModified()) << "nothing was pasted";
    EXPECT_EQ(form->UndoCount(), undo);
    EXPECT_TRUE(form->CanRedo()) << "Redo still offered";
    form->Redo();
    EXPECT_EQ(memo->x, 48);
}

TEST_F(DesignerCommandsTest, DeletingAChildBandClearsTheLinksToIt)
{
    auto* master = AddBand(page, btMasterData, "Data", 100, 20);
    auto* child = AddBand(page, btChild, "Child1", 130, 20);
    master->ChildBand = "Child1";
    Open();
    Pick({child});
    form->DeleteObjects();
    EXPECT_EQ(master->ChildBand, "");
    EXPECT_EQ(page->FindObject("Child1"), nullptr);
    EXPECT_EQ(form->SelectedCount, 0);
    form->Undo();
    EXPECT_NE(page->FindObject("Child1"), nullptr);
}

TEST_F(DesignerCommandsTest, FitToGridRoundsHalvesToEvenSteps)
{
    struct Case
    {
        int in[4];
        int out[4];
    } cases[] = {
        {{13, 20, 3, 0}, {16, 16, 8, 8}},
        {{12, 4, 12, 20}, {16, 0, 16, 16}},
        {{28, 36, 44, 7}, {32, 32, 48, 8}},
    };
    std::vector<TfrView*> views;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto& c = cases[i].in;
        views.push_back(Memo("M" + std::to_string(i), c[0], c[1], c[2], c[3]));
    }
    Open(8);
    Pick(views);
    form->FitToGrid();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        TfrView* v = views[i];
        auto& o = cases[i].out;
        EXPECT_EQ((std::vector<int>{v->x, v->y, v->dx, v->dy}), (std::vector<int>{o[0], o[1], o[2], o[3]}));
    }
}

TEST_F(DesignerCommandsTest, StackingKeepsBandsBelow)
{
    TfrMemoView* a = Memo("A", 0, 0, 10, 10);
    TfrMemoView* b = Memo("B", 0, 0, 10, 10);
    auto* band = AddBand(page, btMasterData, "Data", 0, 20);
    Open();
    auto order = [&] {
        std::vector<std::string> n;
        for (TfrView* v : page->Objects)
            n.push_back(v->Name());
        return n;
    };
    Pick({band});
    form->BringToFront();
    EXPECT_EQ(order(), (std::vector<std::string>{"Data", "A", "B"}));
    Pick({a});
    form->BringToFront();
    EXPECT_EQ(order(), (std::vector<std::string>{"Data", "B", "A"}));
    form->SendToBack();
    EXPECT_EQ(order(), (std::vector<std::string>{"Data", "A", "B"}));
    form->Undo();
    EXPECT_EQ(order(), (std::vector<std::string>{"Data", "B", "A"}));
    (void)b;
}

TEST_F(DesignerCommandsTest, SelectionStatusEnablesTheControls)
{
    TfrMemoView* m = Memo("M", 0, 50, 10, 10);
    auto* band = AddBand(page, btMasterData, "Data", 0, 20);
    auto* line = CreateViewByKind(gtLine, "", report.get());
    line->SetName("Line1");
    line->SetParentComponent(page);
    Open();
    struct Case
    {
        const char* name;
        std::vector<TfrView*> pick;
        bool clipboard;
        int status;
        TfrControlState controls;
    } cases[] = {
        {"nothing", {}, false, 0, {}},
        {"band", {band}, false, selBand, {false, false, true, true, false, true}},
        {"text", {m}, false, selText, {true, true, true, true, false, true}},
        {"line", {line}, true, selOther | selClipboard, {true, false, true, true, true, true}},
        {"several", {m, line}, false, selMultiple, {true, true, true, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pick(c.pick);
        form->DesignerClipboard.clear();
        if (c.clipboard)
            form->DesignerClipboard.push_back("x");
        EXPECT_EQ(form->GetSelectionStatus(), c.status);
        EXPECT_EQ(form->EnableControls(), c.controls);
    }
    Pick({band});
    form->ShowContent();
    EXPECT_EQ(form->StatusText, "Data: " + BandTypeName(btMasterData));
    m->Memo.SetText("[Total]\nsecond");
    Pick({m});
    form->ShowContent();
    EXPECT_EQ(form->StatusText, "M: [Total]");
}

TEST_F(DesignerCommandsTest, EditorsByKindOfObject)
{
    auto* data = AddBand(page, btMasterData, "Data", 0, 20);
    auto* title = AddBand(page, btReportTitle, "Title", 40, 20);
    TfrMemoView* m = Memo("M", 0, 80, 10, 10);
    Open();
    Pick({data});
    form->ShowEditor(); // Cancel leaves the band as it was
    EXPECT_EQ(data->Memo.Text(), "");
    host.Sql = "SELECT * FROM GOODS";
    form->ShowEditor();
    EXPECT_EQ(data->Memo.List()[0], "SELECT * FROM GOODS");
    EXPECT_TRUE(form->GetModified());
    Pick({title});
    form->ShowEditor();
    EXPECT_EQ(host.Editors, 0);
    Pick({m});
    form->ShowEditor();
    EXPECT_EQ(host.Editors, 1);
}

TEST_F(DesignerCommandsTest, TheTenAlignmentCommands)
{
    struct Case
    {
        const char* name;
        int button;
        bool firstPicked; // the first view is the reference; else the last in page order
        std::vector<std::array<int, 4>> in;
        std::vector<std::pair<int, int>> out; // left, top after the command
    } cases[] = {
        {"left edges", 1, true, {{30, 0, 10, 10}, {50, 20, 20, 10}}, {{30, 0}, {30, 20}}},
        {"left edges, highest in stacking order", 1, false, {{30, 0, 10, 10}, {50, 20, 20, 10}}, {{50, 0}, {50, 20}}},
        {"centre line", 2, true, {{100, 0, 40, 10}, {0, 20, 30, 10}, {0, 40, 31, 10}},
         {{100, 0}, {105, 20}, {105, 40}}},
        {"centre in page", 3, false, {{20, 5, 100, 10}}, {{347, 5}}},
        {"space left edges", 4, false, {{10, 0, 5, 5}, {50, 10, 5, 5}, {200, 20, 5, 5}}, {{10, 0}, {105, 10}, {200, 20}}},
        {"right edges", 5, true, {{30, 0, 10, 10}, {50, 20, 20, 10}}, {{30, 0}, {20, 20}}},
        {"top edges", 6, true, {{0, 30, 10, 10}, {20, 50, 10, 20}}, {{0, 30}, {20, 30}}},
        {"horizontal centre line", 7, true, {{0, 100, 10, 40}, {20, 0, 10, 30}}, {{0, 100}, {20, 105}}},
        {"centre vertically", 8, false, {{5, 20, 10, 100}}, {{5, 511}}},
        {"space top edges", 9, false, {{0, 10, 5, 5}, {10, 50, 5, 5}, {20, 200, 5, 5}}, {{0, 10}, {10, 105}, {20, 200}}},
        {"bottom edges", 10, true, {{0, 30, 10, 10}, {20, 50, 10, 20}}, {{0, 30}, {20, 20}}},
        // Equal Left: the one later in the page comes first.
        {"equal lefts in reverse page order", 4, false, {{50, 0, 5, 5}, {50, 10, 5, 5}, {150, 20, 5, 5}},
         {{100, 0}, {50, 10}, {150, 20}}},
        // Spaced by the number itself: 10000 after 9000, -12 before -5.
        {"five digits", 4, false, {{9000, 0, 5, 5}, {10000, 10, 5, 5}, {100, 20, 5, 5}},
         {{5050, 0}, {10000, 10}, {100, 20}}},
        {"negative lefts", 4, false, {{-5, 0, 5, 5}, {-12, 10, 5, 5}, {10, 20, 5, 5}}, {{-1, 0}, {-12, 10}, {10, 20}}},
        {"negative tops", 9, false, {{0, -5, 5, 5}, {0, -12, 5, 5}, {0, 10, 5, 5}}, {{0, -1}, {0, -12}, {0, 10}}},
        {"needs three", 4, false, {{10, 0, 5, 5}, {50, 10, 5, 5}}, {{10, 0}, {50, 10}}},
        {"needs two", 1, false, {{10, 0, 5, 5}}, {{10, 0}}},
    };
    page->ChangePaper(256, 2100, 2970, 65535, poPortrait);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page->Clear();
        std::vector<TfrView*> views;
        for (size_t i = 0; i < c.in.size(); ++i) {
            auto& r = c.in[i];
            views.push_back(Memo("V" + std::to_string(i), r[0], r[1], r[2], r[3]));
        }
        Open();
        page->PrnInfo.Pgw = 794;
        page->PrnInfo.Pgh = 1123;
        Pick(views, c.firstPicked);
        form->Align(c.button);
        for (size_t i = 0; i < views.size(); ++i)
            EXPECT_EQ(std::make_pair(views[i]->x, views[i]->y), c.out[i]) << i;
    }
    // With unlimited height the surface is three pages high.
    page->Clear();
    TfrView* tall = Memo("Tall", 5, 20, 10, 100);
    Open();
    page->PrnInfo.Pgh = 1123;
    form->Options.UnlimitedHeight = true;
    Pick({tall}, false);
    form->Align(8);
    EXPECT_EQ(1634, tall->y);
    form->Options.UnlimitedHeight = false;
}

TEST_F(DesignerCommandsTest, BandRowsPackTheBandsObjects)
{
    page->UseMargins = true;
    page->pgMargins = {36, 0, 72, 0};
    page->PrnInfo.Pgw = 794;
    auto* band = AddBand(page, btMasterData, "Data", 100, 40);
    TfrMemoView* a = Memo("A", 300, 110, 50, 20);
    TfrMemoView* b = Memo("B", 100, 120, 30, 20);
    TfrMemoView* out = Memo("Out", 200, 130, 30, 20); // sticks out of the band
    Open();
    page->PrnInfo.Pgw = 794;
    Pick({band}); // alone: the band is the leftmost selected object
    form->Align(1);
    EXPECT_EQ(std::make_pair(b->x, b->y), std::make_pair(36, 100));
    EXPECT_EQ(std::make_pair(a->x, a->y), std::make_pair(66, 100));
    EXPECT_EQ(std::make_pair(out->x, out->y), std::make_pair(200, 130));
    Pick({band, a});
    form->Align(5);
    EXPECT_EQ(std::make_pair(a->x, a->y), std::make_pair(794 - 72 - 50, 100));
    EXPECT_EQ(std::make_pair(b->x, b->y), std::make_pair(794 - 72 - 80, 100));
    // Undo puts back every object a row moved, selected or not, and redo
    // packs them again.
    const auto at = [](const TfrView* v) { return std::make_pair(v->x, v->y); };
    form->Undo();
    EXPECT_EQ(at(a), std::make_pair(66, 100));
    EXPECT_EQ(at(b), std::make_pair(36, 100));
    form->Redo();
    EXPECT_EQ(at(a), std::make_pair(794 - 72 - 50, 100));
    EXPECT_EQ(at(b), std::make_pair(794 - 72 - 80, 100));
    form->Undo();
    form->Undo();
    EXPECT_EQ(at(a), std::make_pair(300, 110));
    EXPECT_EQ(at(b), std::make_pair(100, 120));
    EXPECT_EQ(at(out), std::make_pair(200, 130));
    EXPECT_EQ(at(band), std::make_pair(0, 100));
}

TEST_F(DesignerCommandsTest, FormattingAppliesToTheSelectionButNeverToBands)
{
    TfrMemoView* m = Memo("M", 0, 50, 60, 20);
    auto* line = CreateViewByKind(gtLine, "", report.get());
    line->SetName("Line1");
    line->SetParentComponent(page);
    auto* band = AddBand(page, btMasterData, "Data", 0, 20);
    Open();
    // After the page is shown: laying it out gives a line the frame side of
    // its direction.
    m->FrameType = line->FrameType = 0;
    Pick({m, line, band});
    auto& bar = form->Bar;
    struct Case
    {
        const char* name;
        std::function<void()> set;
        int tag;
        std::function<bool()> memo, line;
    } cases[] = {
        {"top frame line", [&] { bar.FrameLine[0] = true; }, tagFrameTop, [&] { return m->FrameType == 8; },
         [&] { return line->FrameType == 8; }},
        {"all lines", [] {}, tagFrameAll, [&] { return m->FrameType == 15; }, [&] { return line->FrameType == 15; }},
        {"frame width with a comma", [&] { bar.FrameWidth = "1,5"; }, tagFrameWidth,
         [&] { return m->FrameWidth == 1.5f; }, [&] { return line->FrameWidth == 1.5f; }},
        {"fill colour", [&] { bar.FillColor = 0x00FF00; }, tagFillColor, [&] { return m->FillColor == 0x00FF00; },
         [&] { return line->FillColor == 0x00FF00; }},
        {"frame colour", [&] { bar.FrameColor = 0xFF; }, tagFrameColor, [&] { return m->FrameColor == 0xFF; },
         [&] { return line->FrameColor == 0xFF; }},
        {"dash-dot", [] {}, tagLineStyle0 + 3, [&] { return m->FrameStyle == 3; },
         [&] { return line->FrameStyle == 3; }},
        {"font name", [&] { bar.FontName = "Times New Roman"; }, tagFontName,
         [&] { return m->Font.Name == "Times New Roman"; }, [] { return true; }},
        {"font size", [&] { bar.FontSize = "14"; }, tagFontSize, [&] { return m->Font.Size == 14; }, [] { return true; }},
        {"bold keeps italic", [&] { m->Font.Style = 1; bar.Bold = true; }, tagBold,
         [&] { return m->Font.Style == 3; }, [] { return true; }},
        {"centre", [] {}, tagAlignCenter, [&] { return (m->Alignment & 3) == 2; }, [] { return true; }},
        {"justified", [] {}, tagJustify, [&] { return (m->Alignment & 3) == 3; }, [] { return true; }},
        {"rotated", [&] { bar.Rotated = true; }, tagRotated, [&] { return (m->Alignment & 4) == 4; }, [] { return true; }},
        {"bottom", [&] { bar.VAlign = 16; }, tagVAlign, [&] { return (m->Alignment & 24) == 16; }, [] { return true; }},
        {"font colour", [&] { bar.FontColor = 0xFF0000; }, tagFontColor, [&] { return m->Font.Color == 0xFF0000; },
         [] { return true; }},
        {"no lines", [] {}, tagFrameNone, [&] { return m->FrameType == 0; }, [&] { return line->FrameType == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        form->DoClick(c.tag);
        EXPECT_TRUE(c.memo());
        EXPECT_TRUE(c.line());
        EXPECT_EQ(band->FrameType, btMasterData) << "bands are never formatted";
        EXPECT_EQ(band->FillColor, clNone);
        EXPECT_EQ(band->FrameWidth, 1.0f);
    }
    // Last-used values for new objects; the line's width is its own.
    EXPECT_EQ(form->Current.FontSize, 14);
    EXPECT_FLOAT_EQ(form->Current.LineWidth, 1.5f);
    EXPECT_EQ(form->Current.FillColor, 0x00FF00);
    // They are the program's: a designer opened afterwards, on another
    // report, gives them to what is inserted there.
    auto other = NewReport();
    TfrPage* otherPage = AddPage(*other);
    CommandHost otherHost;
    TfrDesignerForm next(other.get(), &otherHost, true, TfrDesignerOptions{});
    next.Show();
    next.Tool = toolText;
    next.Surface().PageMouseMove(0, 40, 40);
    next.Surface().PageMouseDown(mbLeft, ssLeft, 40, 40);
    next.Surface().PageMouseUp(mbLeft, 0, 40, 40);
    ASSERT_EQ(otherPage->Objects.size(), 1u);
    EXPECT_EQ(otherPage->Objects[0]->FillColor, 0x00FF00);
    EXPECT_FLOAT_EQ(otherPage->Objects[0]->FrameWidth, form->Current.FrameWidth);
    EXPECT_EQ(next.Current.FontSize, 10) << "showing a window starts the font size again";

    // Bad texts raise and change no object; the change recorded before the
    // text was read is taken back: the undo and redo buffers and the
    // modified flag stay as they were.
    const float frameWidth = m->FrameWidth;
    const struct
    {
        const char* name;
        int tag;
        std::function<void()> type;
    } bad[] = {
        {"font size not an integer", tagFontSize, [&] { bar.FontSize = "1.5"; }},
        {"frame width not a number", tagFrameWidth, [&] { bar.FrameWidth = "wide"; }},
    };
    for (const auto& c : bad)
        for (bool modified : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (modified ? ", modified" : ", unmodified"));
            form->Undo();
            form->Redo();
            form->Undo(); // something to redo
            const size_t undo = form->UndoCount();
            const int size = m->Font.Size;
            const float width = m->FrameWidth;
            form->SetModified(modified);
            c.type();
            EXPECT_THROW(form->DoClick(c.tag), platform::base::Exception);
            EXPECT_EQ(m->Font.Size, size);
            EXPECT_FLOAT_EQ(m->FrameWidth, width);
            EXPECT_EQ(form->UndoCount(), undo);
            EXPECT_TRUE(form->CanRedo());
            EXPECT_EQ(form->GetModified(), modified);
            form->Redo();
        }
    EXPECT_EQ(m->Font.Size, 14);
    EXPECT_FLOAT_EQ(m->FrameWidth, frameWidth);

    // While the bars are being filled commands do nothing.
    form->ToolbarUpdating = true;
    bar.FontSize = "20";
    form->DoClick(tagFontSize);
    EXPECT_EQ(m->Font.Size, 14);
    form->ToolbarUpdating = false;

    // Undo brings the memo's format back in one step.
    form->Undo();
    EXPECT_EQ(m->FrameType, 15);
}

TEST_F(DesignerCommandsTest, TheToolBarsShowTheSelection)
{
    TfrMemoView* m = Memo("M", 0, 50, 60, 20);
    TfrMemoView* n = Memo("N", 0, 90, 60, 20);
    m->FrameType = 8 | 1;
    m->FrameWidth = 2.5f;
    m->FillColor = 0x123456;
    m->Font.Name = "Courier New";
    m->Font.Size = 12;
    m->Font.Style = 2 | 4;
    m->Alignment = 2 | 4 | 16;
    Open();
    int shown = 0;
    form->OnSelectionChanged = [&] {
        ++shown;
        EXPECT_TRUE(form->ToolbarUpdating);
    };
    Pick({m});
    form->SelectionChanged();
    const auto& bar = form->Bar;
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form->ToolbarUpdating);
    EXPECT_TRUE(bar.FrameLine[0] && !bar.FrameLine[1] && !bar.FrameLine[2] && bar.FrameLine[3]);
    EXPECT_EQ(bar.FrameWidth, "2.5");
    EXPECT_EQ(bar.FillColor, 0x123456);
    EXPECT_EQ(bar.FontName, "Courier New");
    EXPECT_EQ(bar.FontSize, "12");
    EXPECT_TRUE(bar.Bold && !bar.Italic && bar.Underline);
    EXPECT_EQ(bar.HAlign, 2);
    EXPECT_TRUE(bar.Rotated);
    EXPECT_EQ(bar.VAlign, 16);
    Pick({m, n});
    form->SelectionChanged();
    EXPECT_FALSE(bar.FrameLine[0]);
    EXPECT_EQ(bar.FrameWidth, "1");
    EXPECT_EQ(bar.FontName, "");
    EXPECT_EQ(bar.HAlign, 0);
    EXPECT_FALSE(bar.Bold);
}

TEST_F(DesignerCommandsTest, FontAndHighlightDialogsResults)
{
    TfrMemoView* m = Memo("M", 0, 50, 60, 20);
    TfrMemoView* n = Memo("N", 0, 90, 60, 20);
    n->Font.Size = 8;
    Open();
    Pick({m, n});
    TfrFont start, chosen;
    start.Assign(&m->Font);
    chosen.Assign(&start);
    chosen.Name = "Times New Roman";
    chosen.Charset = 204;
    form->ApplyFont(start, chosen);
    EXPECT_EQ(n->Font.Name, "Times New Roman");
    EXPECT_EQ(n->Font.Size, 8) << "only what differs from the starting font";
    EXPECT_EQ(form->Current.FontCharset, 204);

    // The default highlight is bold; unchecking Bold takes it away.
    EXPECT_EQ(m->Highlight.FontStyle, 2);
    m->Highlight.FontStyle |= 8;
    form->ApplyHighlight(0xFF, 0xFFFF, false, true, false);
    EXPECT_EQ(m->Highlight.FontStyle, 1);
    EXPECT_EQ(m->Highlight.FontColor, 0xFF);
    EXPECT_EQ(n->Highlight.FillColor, 0xFFFF);
}

TEST_F(DesignerCommandsTest, PositionDisplay)
{
    TfrMemoView* m = Memo("M", 36, 18, 72, 36);
    TfrMemoView* n = Memo("N", 100, 10, 20, 20);
    Open();
    Pick({m});
    EXPECT_EQ(form->PositionText(), "36;18  72;36");
    form->SetUnits(1);
    EXPECT_EQ(form->PositionText(), "10.00; 5.00  20.00; 10.00");
    form->SetUnits(0);
    Pick({m, n});
    form->FeedbackRect.Right = form->FeedbackRect.Left + 2 * (form->SavedRect.Right - form->SavedRect.Left);
    EXPECT_EQ(form->PositionText(), "36;10  200,100% ");
    // The scale is rounded with halves to the even neighbour.
    form->SavedRect = {0, 0, 200, 200};
    form->FeedbackRect = {36, 10, 36 + 101, 10 + 3};
    EXPECT_EQ(form->PositionText(), "36;10  50,2% ");
    Pick({});
    form->FeedbackRect = {7, 9, 0, 0};
    EXPECT_EQ(form->PositionText(), "7;9");
    // Three double clicks on the units come back to the start.
    for (int i = 0; i < 3; ++i)
        form->NextUnits();
    EXPECT_EQ(form->Units, 0);
}

// Millimetres keep four significant digits and take the display separator.
TEST_F(DesignerCommandsTest, PositionInUnitsFollowsTheDisplaySeparator)
{
    TfrMemoView* m = Memo("M", 759, 18, 72, 36);
    Open();
    Pick({m});
    form->SetUnits(1);
    const char saved = platform::base::DecimalSeparator();
    struct Row
    {
        const char* name;
        char separator;
        const char* text;
    };
    for (const Row& row : {Row{"point", '.', "210.80; 5.00  20.00; 10.00"},
                           Row{"comma", ',', "210,80; 5,00  20,00; 10,00"}}) {
        SCOPED_TRACE(row.name);
        platform::base::SetDecimalSeparator(row.separator);
        EXPECT_EQ(form->PositionText(), row.text);
    }
    platform::base::SetDecimalSeparator(saved);
}

// Positions in units keep four significant digits and show two decimals,
// rounded once from the exact value: 1.1155 inches read 1.12, not 1.11.
TEST_F(DesignerCommandsTest, PositionInUnitsIsRoundedOnce)
{
    Open();
    const char saved = platform::base::DecimalSeparator();
    platform::base::SetDecimalSeparator('.');
    struct Row
    {
        int units;
        int pixels;
        const char* text;
    };
    for (const Row& row : {Row{2, 102, "1.12"},   // 1.11549 in
                           Row{2, 112, "1.22"},   // 1.22485 in
                           Row{2, 36, "0.39"},    // 0.39370 in
                           Row{2, 3600, "39.37"}, // 39.3701 in
                           Row{2, 0, "0.00"},
                           Row{2, -102, "-1.12"},
                           Row{1, 1, "0.28"},     // 0.27778 mm
                           Row{1, 3, "0.83"},     // 0.83333 mm
                           Row{1, 41, "11.39"},   // 11.3889 mm
                           Row{1, 759, "210.80"}, // 210.833 mm
                           Row{1, 763, "211.90"}, // 211.944 mm
                           Row{1, 3799, "1055.00"}, // 1055.28 mm
                           Row{1, 3601, "1000.00"}}) { // 1000.28 mm
        SCOPED_TRACE(std::to_string(row.units) + " " + std::to_string(row.pixels));
        form->SetUnits(row.units);
        EXPECT_EQ(UnitsDisplayText(form->PixelsToUnits(row.pixels)), row.text);
    }
    platform::base::SetDecimalSeparator(saved);
}

// The frame width box shows the width with the display separator, and
// takes it back either way.
TEST_F(DesignerCommandsTest, TheFrameWidthFollowsTheDisplaySeparator)
{
    TfrMemoView* m = Memo("M", 36, 18, 72, 36);
    m->FrameWidth = 1.5f;
    Open();
    const char saved = platform::base::DecimalSeparator();
    for (char separator : {'.', ','}) {
        SCOPED_TRACE(std::string("separator ") + separator);
        platform::base::SetDecimalSeparator(separator);
        m->FrameWidth = 1.5f;
        Pick({m});
        form->SelectionChanged();
        EXPECT_EQ(form->Bar.FrameWidth, std::string("1") + separator + "5");
        EXPECT_EQ(FrameWidthText(2), "2");
        EXPECT_EQ(FrameWidthText(0.25), std::string("0") + separator + "25");
        form->Bar.FrameWidth = std::string("2") + separator + "5";
        form->DoClick(tagFrameWidth);
        EXPECT_EQ(m->FrameWidth, 2.5f);
    }
    platform::base::SetDecimalSeparator(saved);
}

// With nothing selected and the select tool, the display shows where the
// pointer is; a list-box drag that left the page shows no place.
TEST_F(DesignerCommandsTest, ThePointerPlaceShowsUntilADragLeavesThePage)
{
    Open();
    TfrDesignerPage& s = form->Surface();
    s.PageMouseMove(0, 40, 24);
    EXPECT_EQ(form->PositionText(), "40;24");
    bool accept = false;
    s.PageDragOver(true, 60, 30, accept);
    s.MouseLeave();
    EXPECT_EQ(form->PositionText(), "");
    s.PageMouseMove(0, 8, 16);
    EXPECT_EQ(form->PositionText(), "8;16");
}

TEST_F(DesignerCommandsTest, DraggingATabMovesItsPage)
{
    TfrPage* second = AddPage(*report);
    AddPage(*report);
    auto* sub = static_cast<TfrSubReportView*>(CreateViewByKind(gtSubReport, "", report.get()));
    sub->SetName("SubReport1");
    sub->SetParentComponent(second);
    sub->SubPage = 0;
    auto* sub3 = static_cast<TfrSubReportView*>(CreateViewByKind(gtSubReport, "", report.get()));
    sub3->SetName("SubReport3");
    sub3->SetParentComponent(page);
    sub3->SubPage = 2;
    Open();
    form->SetCurrentPage(1);
    Pick({sub});
    form->MoveObjects(1, 0, false);
    ASSERT_TRUE(form->CanUndo());
    form->SetModified(false);
    form->MovePage(1, 0);
    EXPECT_EQ(report->Pages[0], second);
    EXPECT_EQ(form->CurPageIndex, 0);
    EXPECT_EQ(form->Page, second);
    EXPECT_EQ(sub->SubPage, 1) << "the view that showed the first page shows the second";
    EXPECT_EQ(sub3->SubPage, 2);
    EXPECT_FALSE(form->CanUndo());
    EXPECT_TRUE(form->GetModified());
    // Onto itself: the order stays, undo is cleared and the report modified.
    form->SetModified(false);
    form->MovePage(0, 0);
    EXPECT_EQ(report->Pages[0], second);
    EXPECT_TRUE(form->GetModified());
}

TEST_F(DesignerCommandsTest, MovingAPageForwardKeepsEverySubReportOnItsPage)
{
    TfrPage* second = AddPage(*report);
    TfrPage* third = AddPage(*report);
    auto subReport = [&](TfrPage* on, const std::string& name, int shows) {
        auto* v = static_cast<TfrSubReportView*>(CreateViewByKind(gtSubReport, "", report.get()));
        v->SetName(name);
        v->SetParentComponent(on);
        v->SubPage = shows;
        return v;
    };
    auto* showsFirst = subReport(third, "SubReport1", 0);
    auto* showsSecond = subReport(page, "SubReport2", 1);
    auto* showsThird = subReport(page, "SubReport3", 2);
    Open();
    // The first page goes behind the third: [first, second, third] becomes
    // [second, third, first].
    form->MovePage(0, 2);
    EXPECT_EQ(report->Pages[0], second);
    EXPECT_EQ(report->Pages[1], third);
    EXPECT_EQ(report->Pages[2], page);
    EXPECT_EQ(report->Pages[showsFirst->SubPage], page);
    EXPECT_EQ(report->Pages[showsSecond->SubPage], second);
    EXPECT_EQ(report->Pages[showsThird->SubPage], third) << "the view of the target page";
}

TEST_F(DesignerCommandsTest, DeletePageAsksOnlyWithSeveralPages)
{
    Open();
    form->DeletePageCommand();
    EXPECT_EQ(host.Confirms, 0);
    AddPage(*report);
    form->DeletePageCommand();
    EXPECT_EQ(host.Confirms, 1);
    EXPECT_EQ(report->Pages.Count(), 1);
    form->SaveDesign();
    EXPECT_EQ(host.Saves, 1);
    EXPECT_FALSE(form->GetModified());
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// One clipboard for the program: copied in one report's designer, pasted in
// another's open at the same time.
TEST_F(DesignerCommandsTest, WhatOneDesignerCopiesAnotherPastes)
{
    TfrMemoView* m = Memo("Total", 40, 60, 80, 20);
    Open();
    auto other = NewReport();
    TfrPage* otherPage = AddPage(*other);
    CommandHost otherHost;
    TfrDesignerForm b(other.get(), &otherHost, true, TfrDesignerOptions{});
    b.Show();
    EXPECT_EQ(b.GetSelectionStatus() & selClipboard, 0);

    Pick({m});
    form->Copy();
    EXPECT_EQ(b.GetSelectionStatus() & selClipboard, selClipboard) << "Paste is offered in the other designer";
    EXPECT_TRUE(b.EnableControls().Paste);
    b.Paste();
    TfrView* pasted = otherPage->FindObject("Total");
    ASSERT_NE(pasted, nullptr) << "the name is free there and stays";
    EXPECT_EQ(pasted->Owner(), other.get());
    EXPECT_TRUE(otherHost.GetModified());
    EXPECT_TRUE(m->IsSelected()) << "the first designer's selection stays";
    b.Unselect();
}

// A clipboard entry is the kind byte, the class name (two-byte length,
// characters, a zero byte) and the view's record as paste reads it, at
// stream version 24, whatever version the engine last read: a copy made
// after an old stream was read pastes its text as it was.
TEST_F(DesignerCommandsTest, AClipboardEntryIsWrittenAsPasteReadsIt)
{
    TfrMemoView* m = Memo("Total", 40, 60, 80, 20);
    m->Memo.SetText("Sales\nsecond line");
    Open();
    const uint8_t before = frVersion();
    for (uint8_t version : {uint8_t(22), uint8_t(24)}) {
        SCOPED_TRACE(int(version));
        auto other = NewReport();
        TfrPage* otherPage = AddPage(*other);
        CommandHost otherHost;
        TfrDesignerForm b(other.get(), &otherHost, true, TfrDesignerOptions{});
        b.Show();
        Pick({m});
        frVersion() = version;
        form->Copy();
        frVersion() = before;
        ASSERT_EQ(ViewClipboard().size(), 1u);
        const std::string& entry = ViewClipboard()[0];
        const std::string cls = m->ClassName();
        ASSERT_GT(entry.size(), 4 + cls.size());
        EXPECT_EQ(uint8_t(entry[0]), gtMemo);
        EXPECT_EQ(uint8_t(entry[1]) | uint8_t(entry[2]) << 8, int(cls.size()));
        EXPECT_EQ(entry.substr(3, cls.size()), cls);
        EXPECT_EQ(entry[3 + cls.size()], '\0');
        b.Paste();
        auto* pasted = ObjectAs<TfrMemoView>(otherPage->FindObject("Total"));
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pasted->Memo.Text(), m->Memo.Text());
        EXPECT_EQ(frVersion(), before);
        b.Unselect();
    }
}

// Deleting a child band cuts its master's link to it; undoing the deletion
// must tie them again, or the person's link is lost with the Undo. Redo cuts
// it again, and a cut is undone the same way.
TEST_F(DesignerCommandsTest, UndoingADeletedChildBandTiesItToItsMasterAgain)
{
    auto* master = AddBand(page, btMasterData, "Data", 100, 20);
    auto* child = AddBand(page, btChild, "Child1", 130, 20);
    master->ChildBand = "Child1";
    Open();
    Pick({child});
    form->DeleteObjects();
    ASSERT_EQ(master->ChildBand, "");
    form->Undo();
    EXPECT_NE(page->FindObject("Child1"), nullptr);
    EXPECT_EQ(master->ChildBand, "Child1");
    form->Redo();
    EXPECT_EQ(page->FindObject("Child1"), nullptr);
    EXPECT_EQ(master->ChildBand, "") << "redo deletes the band and its link again";
    form->Undo();
    EXPECT_EQ(master->ChildBand, "Child1");

    Pick({page->FindObject("Child1")});
    form->CutToClipboard();
    ASSERT_EQ(master->ChildBand, "");
    form->Undo();
    EXPECT_EQ(master->ChildBand, "Child1");
}

// A cut is a copy and a delete: a cut child band is unlinked from its
// master, a cut sub-report gives its page's tab its own caption back, and
// Undo brings the objects back.
TEST_F(DesignerCommandsTest, CutDeletesAsDeleteDoes)
{
    auto* master = AddBand(page, btMasterData, "Data", 100, 20);
    auto* child = AddBand(page, btChild, "Child1", 130, 20);
    master->ChildBand = "Child1";
    auto* sub = static_cast<TfrSubReportView*>(CreateViewByKind(gtSubReport, "", report.get()));
    sub->SetName("Details");
    sub->SetBounds(40, 200, 100, 40);
    sub->SetParentComponent(page);
    sub->SubPage = 1;
    AddPage(*report);
    Open();
    EXPECT_EQ(form->PageTabs, (std::vector<std::string>{"Page1", "Details"}));

    Pick({child, sub});
    form->CutToClipboard();
    EXPECT_EQ(form->DesignerClipboard.size(), 2u);
    EXPECT_EQ(page->FindObject("Child1"), nullptr);
    EXPECT_EQ(master->ChildBand, "") << "the master no longer names a band that is gone";
    EXPECT_EQ(form->PageTabs, (std::vector<std::string>{"Page1", "Page2"}));
    EXPECT_EQ(form->SelectedCount, 0);
    EXPECT_EQ(form->FirstPicked, nullptr);
    ASSERT_EQ(form->UndoCount(), 1u);
    form->Undo();
    EXPECT_NE(page->FindObject("Child1"), nullptr);
    EXPECT_NE(page->FindObject("Details"), nullptr);
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// The clipboard entry carries what the stored record leaves out: the pasted
// object wraps, formats and highlights as the copied one did.
TEST_F(DesignerCommandsTest, PastedObjectPrintsAsTheCopiedOneDid)
{
    TfrMemoView* m = Memo("Total", 40, 60, 80, 20);
    m->Memo.List()[0] = "[SUM]";
    m->Format = "N2";
    m->GetHighlight.Set([](std::optional<bool>& on) { on = true; }, "TotalHighlight");
    ASSERT_TRUE(m->GetFlag(TfrMemoView::flWordWrap));
    Open();
    Pick({m});
    form->Copy();
    Pick({});
    form->Paste();
    auto* pasted = ObjectAs<TfrMemoView>(page->FindObject("frMemo1"));
    ASSERT_NE(pasted, nullptr);
    EXPECT_TRUE(pasted->GetFlag(TfrMemoView::flWordWrap));
    EXPECT_EQ(pasted->Format, "N2");
    EXPECT_EQ(pasted->Memo.List().Text(), "[SUM]\r\n");
    EXPECT_EQ(pasted->GetHighlight.Name(), "TotalHighlight");
}

} // namespace orv::reports::designer::test

namespace orv::reports::designer::test {

// An emptied font-name box is no font: the selected text objects and the
// next inserted one keep theirs, and nothing is recorded.
TEST_F(DesignerCommandsTest, AnEmptyFontNameIsIgnored)
{
    TfrMemoView* m = Memo("M", 0, 50, 60, 20);
    TfrMemoView* n = Memo("N", 0, 90, 60, 20);
    m->Font.Name = "Courier New";
    n->Font.Name = "Tahoma";
    Open();
    Pick({m, n});
    form->Bar.FontName = "Verdana";
    form->DoClick(tagFontName);
    ASSERT_EQ(m->Font.Name, "Verdana");
    for (const char* empty : {"", "   "}) {
        SCOPED_TRACE(std::string("\"") + empty + "\"");
        const size_t undo = form->UndoCount();
        form->Bar.FontName = empty;
        form->DoClick(tagFontName);
        EXPECT_EQ(m->Font.Name, "Verdana");
        EXPECT_EQ(n->Font.Name, "Verdana");
        EXPECT_EQ(form->Current.FontName, "Verdana");
        EXPECT_EQ(form->UndoCount(), undo);
    }
    // The box shows the selection's font again.
    Pick({m});
    form->Bar.FontName = "";
    form->DoClick(tagFontName);
    EXPECT_EQ(form->Bar.FontName, "Verdana");
    // The next text object takes the last name that was applied.
    form->Unselect();
    form->Tool = toolText;
    form->Surface().PageMouseMove(0, 200, 200);
    form->Surface().PageMouseDown(mbLeft, ssLeft, 200, 200);
    form->Surface().PageMouseUp(mbLeft, 0, 200, 200);
    ASSERT_EQ(page->Objects.size(), 3u);
    EXPECT_EQ(static_cast<TfrMemoView*>(page->Objects.back())->Font.Name, "Verdana");
}

} // namespace orv::reports::designer::test
