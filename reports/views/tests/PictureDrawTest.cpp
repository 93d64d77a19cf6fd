// Metafiles and icons drawn by picture views: on prepared pages as the
// preview draws them, in the designer, and from database fields.
#include "reports/tests/ReportTestSupport.h"
#include "reports/views/FrReportViews.h"
#include "reports/views/FrViewDraw.h"

#include "platform/data/tests/MemoryDataSet.h"
#include "platform/graphics/tests/MetafileBuilder.h"
#include "platform/print/PrintCanvas.h"

#include <memory>

namespace orv::reports::test {

using namespace platform::graphics::test;
using platform::print::TPrintCanvas;
using platform::print::TPrintImage;

// Each test starts from a new report whose one page holds a report title band 300 high, so a
// picture view can be added with AddPicture and drawn.
class PictureDrawTest : public ReportTest
{
protected:
    void SetUp() override
    {
        // The base fixture's set-up comes first, since NewReport and AddPage rely on it.
        ReportTest::SetUp();
        report = NewReport();
        page = AddPage(*report);
        AddBand(page, btReportTitle, "Title", 0, 300);
    }
    void TearDown() override
    {
        // The report goes before the base tear-down, while whatever it uses is still set up.
        report.reset();
        ReportTest::TearDown();
    }
    TfrPictureView* AddPicture(int x, int y, int w, int h, const std::string& bytes)
    {
        // The cast holds only because gtPicture is asked for; the report is the view's owner.
        auto* v = static_cast<TfrPictureView*>(CreateViewByKind(gtPicture, "", report.get()));
        // The name takes the page's object count, which grows as views are parented, so each
        // picture on a page gets its own name.
        v->SetName("Pic" + std::to_string(page->Objects.size()));
        v->SetBounds(x, y, w, h);
        // Parenting puts the view in page->Objects, where Preview and the test that reuses the
        // fixture find it.
        v->SetParentComponent(page);
        // An empty string leaves the picture empty, which the designer, field and damaged-picture
        // tests need.
        if (!bytes.empty())
            v->Picture.LoadFromBytes(bytes);
        return v;
    }
    // The first prepared page as the preview draws it, one report pixel to
    // a device pixel; `at` is where the picture view landed.
    TPrintImage Preview(TfrView*& at)
    {
        // ObjectsToPage gives the first prepared page with its objects unpacked, so the picture
        // view found there carries its prepared position.
        TfrPage* p = report->EMFPages.ObjectsToPage(0);
        at = nullptr;
        // Keeps the last picture view on the page; each test has just one.
        for (TfrView* v : p->Objects)
            if (ObjectAs<TfrPictureView>(v))
                at = v;
        // The image is the prepared page's size, and DrawPreparedPage is given scale 1 and no
        // offset, so view coordinates are image coordinates.
        TPrintImage img(p->PrnInfo.Pgw, p->PrnInfo.Pgh);
        TPrintCanvas c(img);
        DrawPreparedPage(*p, c, 1, 0, 0);
        return img;
    }

    std::unique_ptr<TfrReport> report;
    TfrPage* page = nullptr;
};

TEST_F(PictureDrawTest, PreviewDrawsMetafilesIntoTheViewsRectangle)
{
    struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {{"placeable", SceneWmf(true)}, {"plain", SceneWmf(false)}, {"enhanced", SceneEmf()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Iterates a copy, since deleting a view can change page->Objects; the previous case's
        // picture goes so that only this one is drawn.
        for (auto* v : std::vector<TfrView*>(page->Objects))
            if (ObjectAs<TfrPictureView>(v))
                delete v;
        AddPicture(40, 40, 200, 100, c.bytes);
        ASSERT_TRUE(Prepare(*report, page)) << UI().LastError;
        TfrView* v = nullptr;
        TPrintImage img = Preview(v);
        ASSERT_TRUE(v);
        // Reads the image relative to the view's top-left corner; the view is 200 x 100, so (50,
        // 102) lies just below it.
        auto at = [&](int x, int y) { return img.Pixel(v->x + x, v->y + y); };
        EXPECT_EQ(at(50, 50), kBlue);
        // Near the view's bottom-left corner: the drawing fills the view down to its last rows
        // rather than keeping the metafile's own size.
        EXPECT_EQ(at(1, 98), kBlue);
        EXPECT_EQ(at(160, 50), kRed);
        EXPECT_EQ(at(160, 20), kWhite);
        EXPECT_EQ(at(110, 50), kWhite);
        // Nothing is drawn outside the view.
        EXPECT_EQ(at(50, 102), kWhite);
    }
}

TEST_F(PictureDrawTest, KeepingTheRatioAndCentringApplyToMetafiles)
{
    // A 100 x 50 picture in a 200 x 200 view: full width, 100 high, and
    // with centring 50 pixels down.
    TfrPictureView* v = AddPicture(0, 0, 200, 200, SceneEmf());
    v->SetFlag(TfrPictureView::flPictCenter, true);
    // The canvas is larger than the 200 x 200 view, so anything drawn outside it would show.
    TPrintImage img(220, 220);
    {
        TPrintCanvas c(img);
        DrawView(*v, c);
    }
    // Keep aspect ratio is on for a new picture view, as the menu test shows, and centring places
    // the scaled 200 x 100 drawing from y 50 to 150.
    EXPECT_EQ(img.Pixel(50, 100), kBlue);
    EXPECT_EQ(img.Pixel(50, 40), kWhite);
    EXPECT_EQ(img.Pixel(50, 160), kWhite);
    EXPECT_EQ(img.Pixel(160, 100), kRed);
}

TEST_F(PictureDrawTest, IconsAreDrawnOnWhiteLikeOtherBitmaps)
{
    AddPicture(40, 40, 64, 64, RedIcon());
    ASSERT_TRUE(Prepare(*report, page)) << UI().LastError;
    TfrView* v = nullptr;
    TPrintImage img = Preview(v);
    ASSERT_TRUE(v);
    // Drawn at 64 x 64, the icon is red at (48, 48) and its clear part is white at (10, 10).
    EXPECT_EQ(img.Pixel(v->x + 48, v->y + 48), kRed);
    EXPECT_EQ(img.Pixel(v->x + 10, v->y + 10), kWhite);
    // On a grey background the clear part stays white, as on a new bitmap.
    TPrintImage grey(100, 100, 0x808080);
    {
        TPrintCanvas c(grey);
        TfrPictureView* icon = AddPicture(0, 0, 64, 64, RedIcon());
        DrawView(*icon, c);
    }
    EXPECT_EQ(grey.Pixel(10, 10), kWhite);
}

TEST_F(PictureDrawTest, DesignerShowsTheMetafileNotTheEmptyMark)
{
    // DocMode 0 draws as the designer does; it is set back to 1 at the end, and EXPECT failures do
    // not stop the test before that.
    frEngine().DocMode = 0;
    TfrPictureView* shown = AddPicture(0, 0, 200, 100, SceneWmf(true));
    TfrPictureView* empty = AddPicture(0, 0, 200, 100, "");
    TPrintImage a(220, 120), b(220, 120);
    {
        TPrintCanvas c(a);
        DrawView(*shown, c);
    }
    {
        TPrintCanvas c(b);
        DrawView(*empty, c);
    }
    EXPECT_EQ(a.Pixel(50, 50), kBlue);
    EXPECT_EQ(b.Pixel(50, 50), kWhite);
    EXPECT_EQ(b.Pixel(1, 9), 0x808080); // the empty-picture mark
    frEngine().DocMode = 1;
}

TEST_F(PictureDrawTest, FieldsHoldingMetafilesAndIconsAreShown)
{
    using namespace platform::data;
    testing::Table table = {{1, SceneWmf(true)}, {2, RedIcon()}, {3, TVariant::Null()}};
    testing::TMemoryDataSet ds({{"ID", TFieldType::ftInteger}, {"IMG", TFieldType::ftBlob}}, &table);
    ds.Open();
    TfrPictureView* v = AddPicture(0, 0, 64, 32, "");
    // With the ratio off the picture fills the whole 64 x 32 view, so pixel (10, 20) falls inside
    // it for every row.
    v->SetFlag(TfrPictureView::flPictRatio, false);
    struct
    {
        TfrPictureView::TfrPictureType blob;
        uint8_t kind;
        int32_t at10x20;
    } rows[] = {{TfrPictureView::btWMF, TfrPicture::pkMetafile, kBlue},
                {TfrPictureView::btICO, TfrPicture::pkIcon, kRed},
                {TfrPictureView::btWMF, TfrPicture::pkNone, kWhite}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.blob));
        // BlobType says how the blob of the current row is read; the row with a null field gives
        // an empty picture whatever the type.
        v->BlobType = row.blob;
        v->LoadFromField(&ds.FieldByName("IMG"));
        // An empty picture counts as pkNone, whatever ImageKind it holds.
        EXPECT_EQ(v->Picture.Empty() ? uint8_t(TfrPicture::pkNone) : v->Picture.ImageKind, row.kind);
        TPrintImage img(64, 32);
        {
            TPrintCanvas c(img);
            DrawView(*v, c);
        }
        EXPECT_EQ(img.Pixel(10, 20), row.at10x20);
        // Moves to the next of the three rows for the next case.
        ds.Next();
    }
    // A damaged blob is refused naming the view.
    table.push_back({4, std::string("\x01\x00\x09\x00", 4)});
    // Closing and opening again makes the dataset see the row pushed onto the table; Last moves to
    // it.
    ds.Close();
    ds.Open();
    ds.Last();
    try {
        v->LoadFromField(&ds.FieldByName("IMG"));
        ADD_FAILURE() << "no error";
    } catch (const platform::base::Exception& e) {
        // rfind from position 0 returning 0 checks the message starts with the view's name.
        EXPECT_EQ(e.Message().rfind(v->Name() + ": Metafile is damaged", 0), 0u) << e.Message();
    }
}

TEST_F(PictureDrawTest, DamagedPictureDrawsEmptyInsteadOfFailing)
{
    TfrPictureView* v = AddPicture(0, 0, 100, 50, "");
    // Setting the kind and data by hand skips LoadFromBytes, so the cut-off metafile reaches
    // drawing without being checked on load.
    v->Picture.ImageKind = TfrPicture::pkMetafile;
    // Only the first 60 bytes of a valid metafile are kept.
    v->Picture.Data = SceneWmf(true).substr(0, 60);
    TPrintImage img(120, 60);
    {
        TPrintCanvas c(img);
        DrawView(*v, c);
    }
    EXPECT_EQ(img.Pixel(20, 20), kWhite);
}

TEST_F(PictureDrawTest, RasterOperationsAreDrawnIntoPixelsForPdf)
{
    // Inverting white with blue gives yellow.
    TfrPicture xorred;
    xorred.LoadFromBytes(
        TWmfBuilder(0, 0, 10, 10).Brush(0, kBlue).Select(0).Record(0x0104, {7}).Rectangle(0, 0, 10, 10).Bytes());
    platform::graphics::TRgbImage out;
    // The picture is drawn into a 40 x 40 image and read back at its centre.
    ASSERT_TRUE(RasterizePicture(xorred, 40, 40, out));
    ASSERT_EQ(out.Width, 40);
    EXPECT_EQ(out.Pixel(20, 20), 0x00FFFF);
}

} // namespace orv::reports::test
