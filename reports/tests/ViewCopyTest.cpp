/*
 * Tests how report views copy themselves, load content from dataset fields, align to bands and get
 * created by kind. Most tests set the engine's DocMode first: with 0 a copy is expected to take
 * the design text and every attribute, and with 1 only the prepared record. Source builds one memo
 * whose design text and prepared value differ, so each test can tell which one a copy took. The
 * tests change shared engine state (DocMode, CurPage, stream version, error fields) and reset some
 * of it when they finish.
 */
#include "reports/tests/ReportTestSupport.h"

#include "reports/FrStream.h"

namespace orv::reports::test {

class ViewCopyTest : public ReportTest
{
protected:
    // Memo holds the design expression and Memo1 the prepared value, and every attribute gets a
    // non-default value, so a copy that skipped any of them would fail a check.
    std::unique_ptr<TfrMemoView> Source()
    {
        auto m = std::make_unique<TfrMemoView>(nullptr);
        m->SetName("Amount");
        m->SetBounds(10, 20, 100, 30);
        m->Memo.List().Add("[SUM]");
        m->Memo1.List().Add("42");
        m->Visible = false;
        m->Format = "N2";
        m->FieldText = "AMOUNT";
        m->FrameWidth = 2;
        m->Highlight.FontColor = 0xFF;
        m->GetHighlight.Set([](std::optional<bool>& on) { on = true; }, "AmountHighlight");
        return m;
    }
};

TEST_F(ViewCopyTest, DesignCopyCarriesSourceTextAndEveryAttribute)
{
    frEngine().DocMode = 0;
    auto from = Source();
    TfrMemoView copy(nullptr);
    copy.AssignView(from.get());
    EXPECT_EQ(copy.Name(), "Amount");
    EXPECT_EQ(copy.Memo.List().Text(), "[SUM]\r\n");
    // Source never sets flWordWrap, yet the design copy must report it on, while the output copy
    // below must report it off.
    EXPECT_TRUE(copy.GetFlag(TfrMemoView::flWordWrap));
    EXPECT_FALSE(copy.Visible);
    EXPECT_EQ(copy.Format, "N2");
    EXPECT_EQ(copy.FieldText, "AMOUNT");
    EXPECT_EQ(copy.FrameWidth, 2.0f);
    // 30 is the height passed as the last argument of SetBounds in Source.
    EXPECT_EQ(copy.dy, 30);
    EXPECT_EQ(copy.Highlight.FontColor, 0xFF);
    EXPECT_TRUE(copy.GetHighlight.Assigned());
    EXPECT_EQ(copy.GetHighlight.Name(), "AmountHighlight");
}

TEST_F(ViewCopyTest, OutputCopyIsThePreparedRecord)
{
    frEngine().DocMode = 1;
    auto from = Source();
    TfrMemoView copy(nullptr);
    copy.AssignView(from.get());
    // In output mode the copy's Memo holds the prepared text from Memo1, not the design
    // expression.
    EXPECT_EQ(copy.Memo.List().Text(), "42\r\n");
    EXPECT_FALSE(copy.GetFlag(TfrMemoView::flWordWrap));
    EXPECT_TRUE(copy.Visible);
    EXPECT_EQ(copy.Format, "");
    EXPECT_FALSE(copy.GetHighlight.Assigned());
}

TEST_F(ViewCopyTest, DesignCopyOfABandKeepsWhatOnlyTheRecordCarries)
{
    frEngine().DocMode = 0;
    TfrMasterDataBandView from(nullptr);
    from.SetName("Master");
    from.SetFlag(flBandNewPageAfter, true);
    from.ChildBand = "Child1";
    from.Memo.List().Add("CUSTOMERS");
    TfrMasterDataBandView copy(nullptr);
    copy.AssignView(&from);
    // Flag, child band name and memo text must all survive a design copy of a master data band.
    EXPECT_TRUE(copy.GetFlag(flBandNewPageAfter));
    EXPECT_EQ(copy.ChildBand, "Child1");
    EXPECT_EQ(copy.Memo.List().Text(), "CUSTOMERS\r\n");
    EXPECT_EQ(copy.BandType(), btMasterData);
}

} // namespace orv::reports::test

namespace orv::reports::test {

TEST_F(ViewCopyTest, BandAlignInTheDesignerFollowsTheBandUnderTheView)
{
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    TfrBandView* band = AddBand(p, btMasterData, "Data", 50, 40);
    band->x = 0;
    band->dx = 700;
    TfrBandView* cross = AddBand(p, btCrossData, "Cross", 0, 0);
    cross->SetBounds(300, 0, 80, 1000);
    // Band Data spans y 50 to 90 over x 0 to 700, and Cross spans x 300 to 380; memos are 50 wide
    // and 10 high. Top moves y 60 to 50; bottom moves it to 90-10=80; y 200 lies under no band and
    // stays put. Width at x 30 misses the cross band and takes the page margins; at x 310 it takes
    // the cross band, giving x 300 and width 80.
    struct Case
    {
        const char* name;
        TfrBandAlign align;
        int x, y;
        int wantX, wantY, wantW;
    } cases[] = {
        {"top", baTop, 30, 60, 30, 50, 50},
        {"bottom", baBottom, 30, 60, 30, 80, 50},
        {"no band under it", baBottom, 30, 200, 30, 200, 50},
        {"width of the page", baWidth, 30, 60, p->LeftMargin(), 60, p->RightMargin() - p->LeftMargin()},
        {"width of a cross band", baWidth, 310, 60, 300, 60, 80},
    };
    frEngine().DocMode = 0;
    frEngine().CurPage = p;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // First letter of the case name plus x and y gives each case a different memo name.
        TfrMemoView* m = AddMemo(p, std::string("M") + c.name[0] + std::to_string(c.x) + std::to_string(c.y),
                                 c.x, c.y, 50, 10, "1");
        m->BandAlign = c.align;
        m->PrepareDraw();
        EXPECT_EQ(m->x, c.wantX);
        EXPECT_EQ(m->y, c.wantY);
        EXPECT_EQ(m->dx, c.wantW);
        delete m;
    }
    // Resets CurPage so later tests do not see this page.
    frEngine().CurPage = nullptr;
}

} // namespace orv::reports::test

#include "platform/data/tests/MemoryDataSet.h"

namespace orv::reports::test {

TEST_F(ViewCopyTest, ViewsTakeTheirContentFromDatabaseFields)
{
    using namespace platform::data;
    testing::Table table{{TVariant(1), TVariant("one\r\ntwo"), TVariant(std::string("\xFF\xD8jpeg"))},
                         {TVariant(2), TVariant::Null(), TVariant::Null()}};
    testing::TMemoryDataSet ds(
        {{"ID", TFieldType::ftInteger}, {"NOTE", TFieldType::ftMemo}, {"IMG", TFieldType::ftBlob}}, &table);
    ds.Open();
    TfrMemoView memo(nullptr);
    memo.LoadFromField(&ds.FieldByName("NOTE"));
    // Lines of the memo field land in Memo1, each ending in CRLF.
    EXPECT_EQ(memo.Memo1.List().Text(), "one\r\ntwo\r\n");
    TfrPictureView picture(nullptr);
    picture.BlobType = TfrPictureView::btJPG;
    picture.LoadFromField(&ds.FieldByName("IMG"));
    EXPECT_EQ(picture.Picture.ImageKind, TfrPicture::pkJpeg);
    EXPECT_EQ(picture.Picture.Data, "\xFF\xD8jpeg");
    // The second row's IMG is null, so loading it must leave the picture empty and with no kind.
    ds.Next();
    picture.LoadFromField(&ds.FieldByName("IMG"));
    EXPECT_TRUE(picture.Picture.Empty());
    EXPECT_EQ(picture.Picture.ImageKind, TfrPicture::pkNone);
}

} // namespace orv::reports::test

namespace orv::reports::test {

TEST_F(ViewCopyTest, CopyLeavesTheStreamVersionAtTheCurrentOne)
{
    // Whatever version is set before the copy, it must be back at frCurrentVersion afterwards, and
    // the copy must still carry its fields.
    for (uint8_t before : {uint8_t(22), uint8_t(23), frCurrentVersion}) {
        SCOPED_TRACE(int(before));
        frVersion() = before;
        auto from = Source();
        TfrMemoView copy(nullptr);
        copy.AssignView(from.get());
        EXPECT_EQ(frVersion(), frCurrentVersion);
        EXPECT_EQ(copy.FieldText, "AMOUNT");
    }
}

TEST_F(ViewCopyTest, UnknownAddInClassIsAClassNotFoundError)
{
    auto& e = frEngine();
    e.ErrorFlag = false;
    e.ErrorText = "earlier\n";
    try {
        CreateViewByKind(gtAddIn, "TfrChartView", nullptr);
        ADD_FAILURE() << "made a view";
    } catch (const EClassNotFound& error) {
        // The unknown class name is appended to the text already in ErrorText, followed by a
        // newline.
        EXPECT_EQ(error.Message(), "earlier\nTfrChartView\n");
    }
    EXPECT_TRUE(e.ErrorFlag);
    e.ErrorFlag = false;
    e.ErrorText.clear();
    // Kinds 6 to 9 make no view and raise nothing.
    for (uint8_t kind = 6; kind <= 9; ++kind)
        EXPECT_EQ(CreateViewByKind(kind, "", nullptr), nullptr);
}

} // namespace orv::reports::test
