// Designs that could send the page building round for ever or draw across
// other bands: chains of child bands, bands and views taller than a page.

#include "reports/tests/ReportTestSupport.h"

#include "reports/TfrPicture.h"

#include <algorithm>

namespace orv::reports::test {

using platform::base::TVariant;

class PageFlowTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        tables["CUSTOMERS"] = TTable{{"NAME"}, {{TVariant("Ann")}}};
        // A preparation that keeps making pages ends after these many: a
        // failing case shows its page count instead of filling the memory.
        UI().CancelAfterSteps = 40;
    }

    static std::unique_ptr<TfrReport> NewBoundedReport(int bottom)
    {
        auto r = NewReport();
        r->ShowProgress = true;
        AddPage(*r)->pgMargins = {0, 0, 0, bottom};
        return r;
    }

    // The first line of a drawn view's text; <picture> for a picture.
    static std::string Shown(TfrView* v)
    {
        const auto& lines = v->Memo.List().Items();
        if (lines.empty())
            return platform::component::ObjectAs<TfrPictureView>(v) ? "<picture>" : "<>";
        std::string l = lines.front();
        std::erase(l, '\1');
        return l;
    }

    // The texts of each prepared page, a page a line.
    static std::string Texts(TfrReport& r)
    {
        std::string out;
        for (int i = 0; i < r.EMFPages.Count(); ++i) {
            out += std::to_string(i + 1) + ":";
            for (TfrView* v : r.EMFPages.ObjectsToPage(i)->Objects)
                out += " " + Shown(v);
            out += "\n";
        }
        return out;
    }
};

TEST_F(PageFlowTest, ChildBandChainsEndWhereTheyComeBackToABandInThem)
{
    // Each band names the next; "" ends the chain. The bands: the title,
    // then the child bands A and B.
    const struct
    {
        const char* name;
        const char* title;
        const char* a;
        const char* b;
        const char* pages;
    } cases[] = {
        {"a plain chain", "A", "B", "", "1: Title A B\n"},
        {"the title names itself", "Title", "", "", "1: Title\n"},
        {"two bands name each other", "A", "Title", "", "1: Title A\n"},
        {"a loop behind the first child", "A", "B", "A", "1: Title A B\n"},
        {"a loop of child bands no band starts", "", "B", "A", "1: Title\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = NewBoundedReport(990);
        TfrPage* p = r->Pages[0];
        AddBand(p, btReportTitle, "Title", 0, 20)->ChildBand = c.title;
        AddBand(p, btChild, "A", 40, 20)->ChildBand = c.a;
        AddBand(p, btChild, "B", 80, 20)->ChildBand = c.b;
        AddMemo(p, "MTitle", 0, 2, 100, 16, "\"Title\"");
        AddMemo(p, "MA", 0, 42, 100, 16, "\"A\"");
        AddMemo(p, "MB", 0, 82, 100, 16, "\"B\"");
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        EXPECT_EQ(Texts(*r), c.pages);
    }
}

TEST_F(PageFlowTest, PictureTallerThanThePageInABreakedBandIsCutOnOnePage)
{
    // The picture at the band's top, and below a text that fills the page's
    // first lines: then it starts on the next page.
    const struct
    {
        const char* name;
        int top;
        const char* pages;
    } cases[] = {
        {"at the top of the first page", 0, "1: <picture>\n2: After\n"},
        {"below a text", 30, "1: Before\n2: <picture>\n3: After\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = NewBoundedReport(990);
        TfrPage* p = r->Pages[0];
        TfrBandView* b = AddBand(p, btReportTitle, "Title", 0, 3000);
        b->SetFlag(flBandStretched | flBandBreaked, true);
        if (c.top)
            AddMemo(p, "Before", 0, 0, 100, 16, "\"Before\"")->SetFlag(flStretched, false);
        auto* v = static_cast<TfrPictureView*>(CreateViewByKind(gtPicture, "", r.get()));
        v->SetName("Pic");
        v->SetBounds(0, c.top, 100, 2900);
        v->SetParentComponent(p);
        AddBand(p, btReportSummary, "Summary", 3100, 20);
        AddMemo(p, "After", 0, 3102, 100, 16, "\"After\"");
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        EXPECT_EQ(Texts(*r), c.pages);
        // Cut where the text would break on this page (77 with these
        // margins), not drawn past the bottom.
        for (int i = 0; i < r->EMFPages.Count(); ++i)
            for (TfrView* drawn : r->EMFPages.ObjectsToPage(i)->Objects) {
                if (platform::component::ObjectAs<TfrPictureView>(drawn)) {
                    EXPECT_LE(drawn->y + drawn->dy, 77) << Dump(*r);
                }
            }
    }
}

TEST_F(PageFlowTest, BandTallerThanThePageOpensOneNewPage)
{
    for (bool stretched : {false, true}) {
        SCOPED_TRACE(stretched ? "stretched" : "fixed height");
        auto r = NewBoundedReport(990);
        TfrPage* p = r->Pages[0];
        AddBand(p, btPageHeader, "PH", 0, 10);
        AddMemo(p, "H", 0, 0, 60, 10, "\"Head\"");
        AddBand(p, btReportTitle, "Title", 20, 400)->SetFlag(flBandStretched, stretched);
        AddMemo(p, "M", 0, 22, 60, 16, "\"Body\"");
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        // The header is not on the first page: it lacks "On first page".
        EXPECT_EQ(Texts(*r), "1:\n2: Head Body\n");
    }
}

TEST_F(PageFlowTest, SplitTextTooShortToShowStartsBelowThePageHeaderOfTheNextPage)
{
    // The text's first line ends below the free height by these amounts:
    // the part that would fit is below its minimal height.
    for (int top : {46, 50, 54}) {
        SCOPED_TRACE(top);
        auto r = NewBoundedReport(990);
        TfrPage* p = r->Pages[0];
        AddBand(p, btPageHeader, "PH", 0, 10)->SetFlag(flBandOnFirstPage, true);
        AddMemo(p, "Head", 0, 0, 200, 10, "\"Header\"");
        TfrBandView* b = AddBand(p, btMasterData, "Data", 20, 100);
        b->Memo.List().Add("CUSTOMERS");
        b->SetFlag(flBandStretched | flBandBreaked, true);
        AddMemo(p, "First", 0, 20, 60, 20, "NAME")->SetFlag(flStretched, false);
        TfrMemoView* m = AddMemo(p, "Long", 100, 20 + top, 60, 20, "\"aaaa bbbb cccc dddd eeee ffff\"");
        m->LineSpacing = 0;
        m->Font.Size = 12;
        ASSERT_TRUE(r->Prepare()) << UI().LastError;
        ASSERT_GE(r->EMFPages.Count(), 2) << Dump(*r);
        std::string text;
        for (int i = 0; i < r->EMFPages.Count(); ++i) {
            TfrPage* page = r->EMFPages.ObjectsToPage(i);
            int headBottom = 0;
            for (TfrView* v : page->Objects)
                if (Shown(v) == "Header")
                    headBottom = v->y + v->dy;
            for (TfrView* v : page->Objects) {
                if (Shown(v) == "Header")
                    continue;
                EXPECT_GE(v->y, headBottom) << "page " << i + 1 << "\n" << Dump(*r);
                if (v->x == 100)
                    for (std::string line : v->Memo.List().Items()) {
                        std::erase(line, '\1');
                        text += line;
                    }
            }
        }
        // Every word once, none lost to the move.
        EXPECT_EQ(text, "aaaabbbbccccddddeeeeffff") << Dump(*r);
    }
}

} // namespace orv::reports::test
