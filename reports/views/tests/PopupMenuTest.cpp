/*
 * Builds the popup menu of each kind of view and checks its items, then clicks items on a
 * selection spread over two pages. Captions flattens a menu into one string to compare: items are
 * joined by "|", a checked item gets "*" and a disabled one "~", so "Keep aspect ratio~" is
 * unchecked and disabled. The second test installs designer hooks to count change notifications,
 * and removes them before freeing a view.
 */
#include "reports/tests/ReportTestSupport.h"
#include "reports/views/FrPopupMenus.h"

namespace orv::reports::test {

namespace {

// Returns an empty string for an empty menu, which the sub-report case expects; a "-" entry is an
// item whose caption is "-".
std::string Captions(const std::vector<TfrMenuItem>& items)
{
    std::string s;
    for (const auto& i : items)
        s += (s.empty() ? "" : "|") + i.Caption + (i.Checked ? "*" : "") + (i.Enabled ? "" : "~");
    return s;
}

} // namespace

class PopupMenuTest : public ReportTest
{
};

TEST_F(PopupMenuTest, EachViewOffersItsOwnItems)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<TfrView>()> make;
        const char* items;
    } cases[] = {
        {"master data band", [] { return std::unique_ptr<TfrView>(CreateBandViewByKind(btMasterData, nullptr)); },
         "-|Stretched|Force new page|Print if detail empty|Breaked|Print childs if invisible"},
        {"page footer", [] { return std::unique_ptr<TfrView>(CreateBandViewByKind(btPageFooter, nullptr)); },
         "-|On first page*|On last page*"},
        {"overlay", [] { return std::unique_ptr<TfrView>(CreateBandViewByKind(btOverlay, nullptr)); },
         "Print childs if invisible"},
        {"memo", [] { return std::make_unique<TfrMemoView>(nullptr); },
         "Font...|Clear contents|-|Stretched*|Word wrap*|Auto size|Text only|Suppress repeated values|Hide zeros*|"
         "Underlines"},
        {"picture", [] { return std::make_unique<TfrPictureView>(nullptr); },
         "-|Stretched*|Center picture|Keep aspect ratio*"},
        {"picture not stretched",
         [] {
             auto p = std::make_unique<TfrPictureView>(nullptr);
             p->SetFlag(flStretched, false);
             return p;
         },
         "-|Stretched|Center picture|Keep aspect ratio~"},
        {"line", [] { return std::make_unique<TfrLineView>(nullptr); }, "-|Stretched*"},
        {"sub-report", [] { return std::make_unique<TfrSubReportView>(nullptr); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto v = c.make();
        EXPECT_EQ(Captions(BuildPopupMenu(*v)), c.items);
    }
}

TEST_F(PopupMenuTest, FlagCommandActsOnTheWholeSelectionOfThePage)
{
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    TfrPage* other = AddPage(*r);
    std::vector<TfrMemoView*> memos;
    for (int i = 0; i < 3; ++i) {
        memos.push_back(AddMemo(p, "M" + std::to_string(i), 0, i * 20, 100, 20, "1"));
        // Only the first memo starts with word wrap on; the clicked memo is the second, so the
        // result shows whether each view is toggled on its own or all are set alike.
        memos.back()->SetFlag(TfrMemoView::flWordWrap, i == 0);
        memos.back()->SetSelected(true);
    }
    // Selected too, but on the other page, so it shows the command reaches only the page passed to
    // MenuItemClick.
    TfrMemoView* elsewhere = AddMemo(other, "X", 0, 0, 100, 20, "1");
    elsewhere->SetFlag(TfrMemoView::flWordWrap, false);
    elsewhere->SetSelected(true);
    int before = 0, after = 0;
    TfrDesignerHooks hooks;
    hooks.BeforeChange = [&] { ++before; };
    hooks.AfterChange = [&] { ++after; };
    InstallDesignerHooks(r.get(), &hooks);
    // Opened on the second view, whose word wrap is off.
    auto items = BuildPopupMenu(*memos[1]);
    auto wrap = std::find_if(items.begin(), items.end(), [](auto& i) { return i.Caption == "Word wrap"; });
    ASSERT_NE(wrap, items.end());
    // All three memos end with word wrap on, memos[0] included although it was on already, so the
    // value the clicked view toggles to is set on every selected view.
    MenuItemClick(*wrap, p);
    for (auto* m : memos)
        EXPECT_TRUE(m->GetFlag(TfrMemoView::flWordWrap));
    EXPECT_FALSE(elsewhere->GetFlag(TfrMemoView::flWordWrap));
    // One BeforeChange and one AfterChange for the three views: the whole selection counts as one
    // change.
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    auto clear = std::find_if(items.begin(), items.end(), [](auto& i) { return i.Caption == "Clear contents"; });
    MenuItemClick(*clear, p);
    for (auto* m : memos)
        EXPECT_EQ(m->Memo.Count(), 0);
    EXPECT_EQ(elsewhere->Memo.Count(), 1);
    // The hooks hold references to locals of this test, so they come off before the test goes on.
    RemoveDesignerHooks(&hooks);
    // A freed view leaves the selection.
    delete memos[0];
    // Four views were selected, three on p and one elsewhere; the selection spans the whole
    // engine, so freeing memos[0] leaves three.
    EXPECT_EQ(frEngine().Selection.size(), 3u);
}

} // namespace orv::reports::test
