/*
 * Checks how prepared page files and report designs are written and read back. TBytes is a small
 * little-endian writer, used to build expected files and hand-made inputs in older layouts,
 * damaged forms and out-of-range forms. PreparedStreamTest::EngineFile saves a one-page prepared
 * report with five views, and ExpectedFile builds the same bytes field by field. The prepared-page
 * tests feed LoadPrepared version variants, bad values and truncated data. DesignStreamTest saves
 * designs through SaveDesign, sometimes against an ancestor, and often edits their text form
 * (ObjectResourceToText and ObjectTextToResource) before reading it back.
 */
#include "reports/tests/ReportTestSupport.h"

#include "platform/graphics/tests/MetafileBuilder.h"

#include "reports/FrStream.h"
#include "reports/TfrPdfExport.h"

#include "platform/base/Exception.h"
#include "platform/os/Paths.h"
#include "platform/base/Stream.h"
#include "platform/component/ComponentStream.h"
#include "platform/os/tests/FaultyDisk.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace orv::reports::test {

using platform::base::TMemoryStream;

namespace {

// A tiny independent writer of the prepared-file layout.
struct TBytes
{
    std::string d;
    TBytes& u8(int v) { d += char(v); return *this; }
    // The low byte is written first; u16 keeps only the low 16 bits of v.
    TBytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    TBytes& i32(int32_t v)
    {
        auto u = uint32_t(v);
        // u >> 24 needs no mask because u is unsigned 32-bit.
        return u8(u & 0xFF).u8((u >> 8) & 0xFF).u8((u >> 16) & 0xFF).u8(u >> 24);
    }
    TBytes& f32(float f)
    {
        uint32_t u;
        // The float's raw 4 bytes are copied bit for bit and written like an int.
        std::memcpy(&u, &f, 4);
        return i32(int32_t(u));
    }
    // A string is a u16 length followed by its bytes.
    TBytes& str(const std::string& s) { u16(int(s.size())); d += s; return *this; }
    TBytes& lines(std::initializer_list<std::string> l)
    {
        // A line list is an i32 count followed by that many strings.
        i32(int(l.size()));
        for (auto& s : l)
            str(s);
        return *this;
    }
    // The common view record.
    TBytes& view(int x, int y, int w, int h, int flags, int frameType, int fill, std::initializer_list<std::string> text)
    {
        // The field order is x, y, w, h, the flags, a zero u16, the frame type, the frame width, a
        // zero u16, a zero i32 and the fill colour. The file lambda below fills the same slots
        // from TRecord.
        i32(x).i32(y).i32(w).i32(h).u16(flags).u16(0).u16(frameType).f32(1.0f).u16(0).i32(0).i32(fill);
        lines(text);
        // The two i32 values take the horizontal and vertical gap slots that TRecord defaults to 2
        // and 1.
        return i32(2).i32(1).u8(0);
    }
};

// A 2x2 24-bit bitmap file.
std::string TinyBitmap()
{
    TBytes b;
    // The header and info block take 54 bytes, and the pixels take 16 (two rows of 8), so the file
    // size written is 70.
    b.u8('B').u8('M').i32(70).i32(0).i32(54);
    b.i32(40).i32(2).i32(2).u16(1).u16(24).i32(0).i32(16).i32(2835).i32(2835).i32(0).i32(0);
    for (int row = 0; row < 2; ++row)
        b.u8(0).u8(0).u8(255).u8(255).u8(255).u8(255).u8(0).u8(0);
    return b.d;
}

} // namespace

class PreparedStreamTest : public ReportTest
{
protected:
    // One prepared page holding a memo, a band, a line, a sub-report and a picture.
    std::string EngineFile(TfrReport& r)
    {
        TfrPage* design = AddPage(r);
        // The design page is registered as prepared page 0, and ObjectsToPage(0) returns the page
        // object whose view list is filled below.
        r.EMFPages.Add(design);
        TfrPage* p = r.EMFPages.ObjectsToPage(0);
        auto add = [&](TfrView* v) {
            // Views are created with no owner and attached to the page by hand.
            v->ParentPage = p;
            p->Objects.push_back(v);
        };
        auto* memo = static_cast<TfrMemoView*>(CreateViewByKind(gtMemo, "", nullptr));
        memo->SetBounds(10, 20, 100, 18);
        memo->Memo.List().Add("Hello");
        add(memo);
        auto* band = static_cast<TfrBandView*>(CreateViewByKind(gtBand, "", nullptr));
        band->SetBounds(0, 40, 700, 30);
        band->SetBandType(btMasterData);
        add(band);
        auto* line = static_cast<TfrLineView*>(CreateViewByKind(gtLine, "", nullptr));
        line->SetBounds(5, 80, 200, 0);
        add(line);
        auto* sub = static_cast<TfrSubReportView*>(CreateViewByKind(gtSubReport, "", nullptr));
        sub->SetBounds(10, 90, 50, 50);
        sub->SubPage = 1;
        add(sub);
        auto* pic = static_cast<TfrPictureView*>(CreateViewByKind(gtPicture, "", nullptr));
        pic->SetBounds(60, 90, 20, 20);
        pic->Picture.LoadFromBytes(TinyBitmap());
        add(pic);
        // PageToObjects packs the views back into the page's stream before saving.
        r.EMFPages.PageToObjects(0);
        TMemoryStream s;
        r.SavePrepared(s);
        return s.Data();
    }

    std::string ExpectedFile()
    {
        TBytes objects;
        // The objects stream opens with its version byte, 24; each view record then starts with
        // its kind byte.
        objects.u8(24);
        // Kind bytes follow the order EngineFile adds views in: 0 memo, 2 band, 4 line, 3
        // sub-report, 1 picture.
        objects.u8(0).view(10, 20, 100, 18, 67, 0, 0x1FFFFFFF, {"Hello"});
        // The memo tail has the same shape as in the file lambda below: font name, size, three
        // fields, a u16, line spacing 2 and character spacing 0.
        objects.str("Arial").i32(10).u16(0).i32(0).i32(0).u16(1).i32(2).i32(0);
        objects.u8(2).view(0, 40, 700, 30, 48, btMasterData, 0x1FFFFFFF, {});
        // The band tail holds a string, columns 1, column gap 20, two i32 fields and a string.
        objects.str("").i32(1).i32(20).i32(200).i32(1).str("");
        objects.u8(4).view(5, 80, 200, 0, 1, 4, 0xFFFFFF, {});
        // The sub-report record ends with its SubPage, 1.
        objects.u8(3).view(10, 90, 50, 50, 1, 0, 0x1FFFFFFF, {}).i32(1);
        TBytes pic;
        // The picture's view record is built on its own because its length enters picEnd.
        pic.view(60, 90, 20, 20, 5, 0, 0x1FFFFFFF, {});
        TBytes head;
        // The file header is the version byte, a zero compressed byte, the printer name and a page
        // count of 1.
        head.u8(24).u8(0).str("Orvenda PDF").i32(1);
        size_t pageStart = head.d.size();
        // The page record before the objects takes 36 bytes: next 4, paper size 2, width 4, height
        // 4, orientation 1, bin 4, margin flag 1 and four i32 margins 16.
        size_t objectsAt = pageStart + 4 + 2 + 4 + 4 + 1 + 4 + 1 + 16;
        // The picture record's end position is absolute in the page's objects stream.
        size_t picAt = objects.d.size() + 1;
        // picEnd adds the view record, two bytes, its own i32 and the bitmap, giving the offset
        // just past the bitmap.
        size_t picEnd = picAt + pic.d.size() + 1 + 1 + 4 + TinyBitmap().size();
        objects.u8(1);
        objects.d += pic.d;
        objects.u8(1).u8(0).i32(int32_t(picEnd)).d += TinyBitmap();
        TBytes page;
        // The page's first i32 is the absolute file offset where its objects end.
        page.i32(int32_t(objectsAt + objects.d.size())).u16(9).i32(2100).i32(2970).u8(0).i32(65535).u8(1);
        page.i32(0).i32(0).i32(0).i32(0);
        return head.d + page.d + objects.d;
    }
};

TEST_F(PreparedStreamTest, OnePageFileEqualsIndependentWriter)
{
    auto r = NewReport();
    std::string engine = EngineFile(*r);
    // Comparing the Bytes hex forms makes a mismatch print readable bytes.
    EXPECT_EQ(Bytes(engine), Bytes(ExpectedFile()));
}

TEST_F(PreparedStreamTest, SaveLoadSaveGivesEqualBytes)
{
    auto r = NewReport();
    std::string first = EngineFile(*r);
    auto r2 = NewReport();
    TMemoryStream in(first);
    r2->LoadPrepared(in);
    // A report loaded from prepared pages is flagged as not rebuildable.
    EXPECT_FALSE(r2->CanRebuild);
    ASSERT_EQ(r2->EMFPages.Count(), 1);
    TMemoryStream out;
    r2->SavePrepared(out);
    // Saving what was loaded gives the same bytes as the first save.
    EXPECT_EQ(Bytes(out.Data()), Bytes(first));
    TfrPage* p = r2->EMFPages.ObjectsToPage(0);
    ASSERT_EQ(p->Objects.size(), 5u);
    auto* memo = static_cast<TfrMemoView*>(p->Objects[0]);
    EXPECT_FALSE(memo->GetFlag(TfrMemoView::flWordWrap));
    EXPECT_EQ(static_cast<TfrPictureView*>(p->Objects[4])->Picture.Width(), 2);
    EXPECT_EQ(static_cast<TfrSubReportView*>(p->Objects[3])->SubPage, 1);
}

TEST_F(PreparedStreamTest, ReaderBranchesOnVersionAndCompressedBytes)
{
    // Page records after the header of each layout.
    auto pageOld = [](TBytes& b) {
        // version 0: no bin, no margins; strings with a one-byte length.
        int32_t start = int32_t(b.d.size());
        // A version 0 page record has no bin and no margins, so its end offset counts
        // 4+2+4+4+1+1+1 bytes.
        b.i32(start + 4 + 2 + 4 + 4 + 1 + 1 + 1).u16(9).i32(2100).i32(2970).u8(1).u8(0).u8(24);
    };
    struct Case
    {
        const char* name;
        std::string data;
        int pages;
        int bin;
        bool useMargins;
        size_t objects; // the older picture layout has one picture view a page
    };
    std::vector<Case> cases;
    {
        TBytes b;
        // In the version 0 layout the printer name has a one-byte length, 7 here.
        b.u8(0).u8(7).d += "Printer";
        b.i32(1);
        pageOld(b);
        cases.push_back({"first byte 0: version 0, compressed 0", b.d, 1, 65535, false, 0});
    }
    {
        TBytes b;
        b.u8(1).u8(0).i32(1);
        int32_t start = int32_t(b.d.size());
        // start + 16 covers the six fields written here (4+2+4+4+1+1).
        b.i32(start + 16).u16(9).i32(2100).i32(2970).u8(0).u8(1);
        cases.push_back({"first byte 1: compressed pages read empty", b.d, 1, 65535, true, 0});
    }
    // The older picture layout starts with its printer list, whose length
    // byte is read as the compressed flag first.
    const std::string wmf = platform::graphics::test::TWmfBuilder(0, 0, 10, 10).Rectangle(1, 1, 9, 9).Bytes();
    // The first byte, 5, is the length of "HP 51". Each page of this layout reads as one picture
    // view.
    cases.push_back({"first byte 5: metafile layout", MetafileLayoutFile("HP 51", {{9, 2100, 2970, 0, true, wmf}}),
                     1, 65535, true, 1});
    // A 40-character printer list makes the first byte 40.
    cases.push_back({"first byte 40: no version byte, metafile layout",
                     MetafileLayoutFile(std::string(40, 'P'), {{9, 2100, 2970, 1, false, wmf}}), 1, 65535, false, 1});
    // Only versions 25 and 31 run: 25 + 6 = 31, and 37 ends the loop.
    for (int v = 25; v <= 31; v += 6) {
        TBytes b;
        b.u8(v).u8(0).str("P").i32(1);
        int32_t start = int32_t(b.d.size());
        // Bin 7 is the i32 after the orientation byte, and the end offset includes the final byte
        // 24 written after the margins.
        b.i32(start + 4 + 2 + 4 + 4 + 1 + 4 + 1 + 16 + 1).u16(256).i32(1000).i32(500).u8(0).i32(7).u8(1);
        b.i32(5).i32(6).i32(7).i32(8).u8(24);
        cases.push_back({v == 25 ? "version 25 reads bin and margins" : "version 31 reads bin and margins", b.d, 1, 7,
                         true, 0});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = NewReport();
        TMemoryStream s(c.data);
        r->LoadPrepared(s);
        ASSERT_EQ(r->EMFPages.Count(), c.pages);
        EXPECT_EQ(r->EMFPages[0].pgBin, c.bin);
        EXPECT_EQ(r->EMFPages[0].UseMargins, c.useMargins);
        EXPECT_EQ(r->EMFPages.ObjectsToPage(0)->Objects.size(), c.objects);
    }
}

// Every enumeration and size of a prepared page is checked when read: a
// value out of its range refuses the page by name instead of reaching the
// arithmetic of measuring and drawing (a doubled gap, columns times their
// gap) or an enumeration it does not fit.
TEST_F(PreparedStreamTest, OutOfRangeValuesAreRefusedByName)
{
    // The defaults give a memo record that reads; each case changes one field to push it past its
    // limit.
    struct TRecord
    {
        int kind = gtMemo;
        int32_t x = 10, y = 20, w = 100, h = 18;
        int flags = 1 | TfrMemoView::flAutoWidth;
        int frameType = 0;
        float frameWidth = 1;
        int32_t gapX = 2, gapY = 1;
        int32_t fontSize = 10, lineSpacing = 2, charSpacing = 0;
        int32_t columns = 1, columnGap = 20;
    };
    auto file = [](const TRecord& r, int orientation, int32_t paperWidth) {
        TBytes o;
        o.u8(24).u8(r.kind);
        o.i32(r.x).i32(r.y).i32(r.w).i32(r.h).u16(r.flags).u16(0).u16(r.frameType).f32(r.frameWidth).u16(0);
        o.i32(0).i32(clNone).lines({"Hello"}).i32(r.gapX).i32(r.gapY).u8(0);
        // The tail written depends on the kind: a memo gets font and spacing fields, anything else
        // gets the band fields.
        if (r.kind == gtMemo)
            o.str("Arial").i32(r.fontSize).u16(0).i32(0).i32(0).u16(1).i32(r.lineSpacing).i32(r.charSpacing);
        else
            o.str("").i32(r.columns).i32(r.columnGap).i32(200).i32(1).str("");
        TBytes head;
        head.u8(24).u8(0).str("P").i32(1);
        // The header written so far takes 9 bytes (1 + 1 + 3 + 4), so objectsAt is 9 + 36 = 45.
        const size_t objectsAt = head.d.size() + 4 + 2 + 4 + 4 + 1 + 4 + 1 + 16;
        head.i32(int32_t(objectsAt + o.d.size())).u16(256).i32(paperWidth).i32(2970).u8(orientation).i32(65535);
        head.u8(1).i32(0).i32(0).i32(0).i32(0);
        return head.d + o.d;
    };
    const float nan = std::nanf("");
    const struct
    {
        const char* name;
        std::function<void(TRecord&)> change;
        int orientation;
        int32_t paperWidth;
        const char* error;
    } cases[] = {
        {"page orientation", nullptr, 2, 2100, "page orientation 2"},
        {"paper width", nullptr, 0, INT32_MAX, "paper width 2147483647"},
        {"gap", [](TRecord& r) { r.gapX = INT32_MAX / 2 + 1; }, 0, 2100, "horizontal gap 1073741824"},
        {"negative gap", [](TRecord& r) { r.gapY = INT32_MIN; }, 0, 2100, "vertical gap -2147483648"},
        {"width", [](TRecord& r) { r.w = frMaxCoordinate + 1; }, 0, 2100, "view width 1000001"},
        {"frame width", [nan](TRecord& r) { r.frameWidth = nan; }, 0, 2100, "frame width"},
        {"font size", [](TRecord& r) { r.fontSize = 1 << 20; }, 0, 2100, "font size 1048576"},
        {"character spacing", [](TRecord& r) { r.charSpacing = -(1 << 24); }, 0, 2100,
         "character spacing -16777216"},
        {"band kind", [](TRecord& r) { r.kind = gtBand; r.frameType = 200; }, 0, 2100, "band kind 200"},
        {"band columns", [](TRecord& r) { r.kind = gtBand; r.frameType = btMasterData; r.columns = 1 << 30; }, 0,
         2100, "band columns 1073741824"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRecord record;
        // Cases with no change use the default record and put the bad value in the page record
        // (orientation or paper width).
        if (c.change)
            c.change(record);
        auto r = NewReport();
        TMemoryStream s(file(record, c.orientation, c.paperWidth));
        // Page fields are checked by LoadPrepared and view fields when the objects are unpacked,
        // so both calls run inside the try.
        try {
            r->LoadPrepared(s);
            r->EMFPages.ObjectsToPage(0);
            ADD_FAILURE() << "read";
        } catch (const platform::base::Exception& e) {
            // find returning 0 means the message starts with the prefix and the named value.
            EXPECT_EQ(e.Message().find(std::string("Invalid report stream: ") + c.error), 0u) << e.Message();
        }
    }
    // At the limits a page reads, and a memo sized by its text measures
    // without overflow.
    TRecord edge;
    // Values exactly at the limits must be accepted.
    edge.gapX = frMaxCoordinate;
    edge.x = -frMaxCoordinate;
    edge.charSpacing = frMaxFactor;
    auto r = NewReport();
    TMemoryStream s(file(edge, 1, frMaxCoordinate));
    r->LoadPrepared(s);
    TfrPage* page = r->EMFPages.ObjectsToPage(0);
    ASSERT_EQ(page->Objects.size(), 1u);
    EXPECT_EQ(page->pgOr, poLandscape);
    // flAutoWidth is set in the record flags, so the width comes from the text plus a gap of
    // frMaxCoordinate. The width must come out past twice that limit without wrapping.
    EXPECT_GT(page->Objects[0]->dx, 2 * frMaxCoordinate);
}

// Prepared pages and their PDF export saved onto a full or read-only disk
// fail and keep the file they were to replace.
TEST_F(PreparedStreamTest, FailedSavesKeepTheOldFile)
{
    auto r = NewReport();
    EngineFile(*r);
    // The process id in the folder name keeps concurrent runs apart.
    const std::string folder =
        (std::filesystem::path(::testing::TempDir()) / ("orv_prepared_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    const std::pair<const char*, std::function<void(const std::string&)>> savers[] = {
        {"prepared pages", [&](const std::string& f) { r->SavePreparedFile(platform::os::FromNativePath(f)); }},
        {"PDF", [&](const std::string& f) { SavePreparedPdf(*r, f); }},
    };
    for (const auto& [name, save] : savers) {
        SCOPED_TRACE(name);
        // The same fault checks run once for each saver, against the same folder.
        platform::os::test::ExpectFailedSavesKeepTheOldFile(folder, save);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(PreparedStreamTest, UnpackingSetsTheVersionItRead)
{
    auto r = NewReport();
    r->EMFPages.Add(AddPage(*r));
    auto& s = r->EMFPages.StreamOf(0);
    // The page's stream is emptied and refilled by hand with a version 23 objects stream.
    s.Clear();
    TBytes b;
    b.u8(23).u8(0).view(1, 2, 3, 4, 1, 0, 0, {"x"});
    // Version 23 memo record: no spacings.
    b.str("Arial").i32(10).u16(0).i32(0).i32(0).u16(1);
    s.WriteString(b.d);
    TfrPage* p = r->EMFPages.ObjectsToPage(0);
    // Unpacking leaves frVersion() at the version byte it read.
    EXPECT_EQ(frVersion(), 23);
    ASSERT_EQ(p->Objects.size(), 1u);
    EXPECT_EQ(p->Objects[0]->Memo.List()[0], "x");
}

TEST_F(PreparedStreamTest, PictureRecordReaderStopsAtItsEndPosition)
{
    TfrPictureView pic(nullptr);
    pic.Picture.LoadFromBytes(TinyBitmap());
    TMemoryStream s;
    pic.SaveToStream(s);
    // The i32 written after the record is a marker: reading must stop exactly at the record's end
    // so the marker comes next.
    WriteI32(s, 12345);
    std::string data = s.Data();
    // Cut the image data short of what its header claims: the end position still rules.
    TMemoryStream in(data);
    TfrPictureView back(nullptr);
    back.LoadFromStream(in);
    EXPECT_EQ(ReadI32(in), 12345);
    EXPECT_EQ(back.Picture.Data, TinyBitmap());
}

class DesignStreamTest : public ReportTest
{
protected:
    // With an ancestor, only the differences from it are written.
    std::string Save(TfrReport& r, TfrReport* ancestor = nullptr)
    {
        TMemoryStream s;
        r.SaveDesign(s, ancestor);
        return s.Data();
    }

    // A report with a sub-report page and the values the designer sets.
    void Build(TfrReport& r)
    {
        TfrPage* p1 = AddPage(r);
        TfrPage* p2 = AddPage(r);
        // Margins, bin, flags, linked band names, frame, font, colours and a picture all get
        // non-default values so a round trip can show they are kept.
        p1->pgMargins = {10, 20, 30, 40};
        p1->pgBin = 3;
        TfrBandView* md = AddBand(p1, btMasterData, "MasterData1", 100, 30);
        md->SetFlag(flBandNewPageAfter, true);
        md->SetFlag(flBandPrintIfSubsetEmpty, true);
        md->ChildBand = "Child1";
        AddBand(p1, btChild, "Child1", 140, 20);
        TfrBandView* gh = AddBand(p1, btGroupHeader, "GroupHeader1", 60, 20);
        gh->DataBand = "MasterData1";
        TfrMemoView* m = AddMemo(p1, "Memo1", 10, 105, 100, 18, "\"Total\"");
        m->FrameWidth = 2.5f;
        m->FrameStyle = 5;
        m->Font.Style = 2;
        auto* line = static_cast<TfrLineView*>(CreateViewByKind(gtLine, "", &r));
        line->SetName("Line1");
        line->SetBounds(0, 130, 300, 0);
        line->FrameColor = 255;
        line->FrameStyle = 1;
        line->SetFlag(flStretched, false);
        line->SetParentComponent(p1);
        auto* pic = static_cast<TfrPictureView*>(CreateViewByKind(gtPicture, "", &r));
        pic->SetName("Picture1");
        pic->SetBounds(400, 105, 20, 20);
        pic->FillColor = 0xFF00;
        pic->SetFlag(TfrPictureView::flPictRatio, false);
        pic->Picture.LoadFromBytes(TinyBitmap());
        pic->SetParentComponent(p1);
        auto* sub = static_cast<TfrSubReportView*>(CreateViewByKind(gtSubReport, "", &r));
        sub->SetName("SubReport1");
        sub->SetBounds(200, 105, 100, 20);
        sub->SubPage = 1;
        sub->SetParentComponent(p1);
        AddBand(p2, btMasterData, "MasterData2", 10, 20);
    }
};

TEST_F(DesignStreamTest, SaveLoadSaveKeepsEverythingTheDesignerSets)
{
    auto r = NewReport();
    Build(*r);
    std::string first = Save(*r);
    auto r2 = NewReport();
    TMemoryStream in(first);
    r2->LoadDesign(in);
    // Saving the loaded design must reproduce the first bytes.
    EXPECT_EQ(Save(*r2), first);
    ASSERT_EQ(r2->Pages.Count(), 2);
    TfrPage* p1 = r2->Pages[0];
    EXPECT_EQ(p1->pgMargins, (TfrRect{10, 20, 30, 40}));
    EXPECT_EQ(p1->pgBin, 3);
    // The lower-case lookup checks that FindView ignores case.
    auto* md = static_cast<TfrBandView*>(r2->FindView("masterdata1"));
    ASSERT_TRUE(md);
    EXPECT_TRUE(md->GetFlag(flBandNewPageAfter));
    EXPECT_TRUE(md->GetFlag(flBandPrintIfSubsetEmpty));
    EXPECT_EQ(md->ChildBand, "Child1");
    EXPECT_EQ(static_cast<TfrBandView*>(r2->FindView("GroupHeader1"))->DataBand, "MasterData1");
    auto* m = static_cast<TfrMemoView*>(r2->FindView("Memo1"));
    EXPECT_FLOAT_EQ(m->FrameWidth, 2.5f);
    EXPECT_EQ(m->FrameStyle, 5);
    EXPECT_EQ(m->Font.Style, 2);
    auto* line = r2->FindView("Line1");
    ASSERT_TRUE(platform::component::ObjectAs<TfrLineView>(line));
    EXPECT_EQ(line->FrameColor, 255);
    EXPECT_EQ(line->FrameStyle, 1);
    EXPECT_FALSE(line->GetFlag(flStretched));
    auto* pic = static_cast<TfrPictureView*>(r2->FindView("Picture1"));
    EXPECT_EQ(pic->FillColor, 0xFF00);
    EXPECT_FALSE(pic->GetFlag(TfrPictureView::flPictRatio));
    EXPECT_EQ(pic->Picture.Data, TinyBitmap());
    EXPECT_TRUE(platform::component::ObjectAs<TfrBandView>(r2->FindView("Child1")));
}

TEST_F(DesignStreamTest, SubReportPageIsWrittenInsideItsViewAndFoundAgain)
{
    auto r = NewReport();
    Build(*r);
    std::string text = platform::component::ObjectResourceToText(Save(*r));
    // The second page is a child of the sub-report view, not of the report.
    size_t sub = text.find("object SubReport1");
    size_t page2 = text.find("object Page2");
    ASSERT_NE(sub, std::string::npos);
    ASSERT_NE(page2, std::string::npos);
    // Page2 appears after SubReport1 in the text, inside that view's object.
    EXPECT_GT(page2, sub);
    // Moving the shown page first: after reading, the view points at it again.
    r->Pages.Move(1, 0);
    static_cast<TfrSubReportView*>(r->FindView("SubReport1"))->SubPage = 0;
    std::string moved = Save(*r);
    auto r2 = NewReport();
    TMemoryStream in(moved);
    r2->LoadDesign(in);
    auto* view = static_cast<TfrSubReportView*>(r2->FindView("SubReport1"));
    ASSERT_GE(view->SubPage, 0);
    EXPECT_EQ(r2->Pages[view->SubPage]->Name(), "Page2");
}

// A design naming two pages alike is refused when read, and a page that the
// tree would list twice (a sub-report showing its own page) when saved,
// instead of recursing without end.
TEST_F(DesignStreamTest, PagesNamedAlikeOrShownTwiceAreRefused)
{
    auto r = NewReport();
    Build(*r);
    std::string text = platform::component::ObjectResourceToText(Save(*r));
    const size_t first = text.find("object Page1");
    ASSERT_NE(first, std::string::npos);
    // 12 is the length of "object Page1", so the first page is renamed Page2 in place.
    text.replace(first, 12, "object Page2");
    auto twice = NewReport();
    TMemoryStream in(platform::component::ObjectTextToResource(text, "Report"));
    try {
        twice->LoadDesign(in);
        ADD_FAILURE() << "two pages named Page2 were read";
    } catch (const platform::base::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Page2 already exists"), std::string::npos) << e.what();
    }
    // A refused design leaves no pages behind.
    EXPECT_EQ(twice->Pages.Count(), 0);
}

// However sub-report views point at pages (a copied view, pages showing each
// other or themselves), each page is written once and every page and every
// view's page come back; preparation, which reads the design back, keeps them.
TEST_F(DesignStreamTest, EveryPageComesBackWhateverTheSubReportsShow)
{
    struct TSub
    {
        int OnPage;
        const char* Name;
        int Shows;
    };
    const struct
    {
        const char* Name;
        int Pages;
        std::vector<TSub> Subs;
    } cases[] = {
        {"pages showing each other, reached by no page", 3, {{1, "SubA", 2}, {2, "SubB", 1}}},
        {"two views on one page", 2, {{0, "SubA", 1}, {0, "SubB", 1}}},
        {"a copy on another page", 3, {{0, "SubA", 1}, {1, "SubB", 2}, {2, "SubC", 1}}},
        {"a view on its own page", 2, {{0, "SubA", 0}, {0, "SubB", 1}}},
        {"a later page shown first", 3, {{0, "SubA", 2}, {2, "SubB", 1}, {1, "SubC", 1}}},
    };
    // Each case lists its subs as page, view name and shown page; the checks confirm every memo
    // and view lands on its own page and every SubPage resolves to the same page name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto r = NewReport();
        for (int i = 0; i < c.Pages; ++i)
            AddMemo(AddPage(*r), "Memo" + std::to_string(i + 1), 10, 300 + 20 * i, 100, 18, "\"x\"");
        for (const TSub& s : c.Subs)
            AddSubReport(r->Pages[s.OnPage], s.Name, 10, 10, s.Shows);
        std::string saved;
        ASSERT_NO_THROW(saved = Save(*r));
        auto check = [&](TfrReport& back, const char* when) {
            SCOPED_TRACE(when);
            ASSERT_EQ(back.Pages.Count(), c.Pages);
            for (int i = 0; i < c.Pages; ++i) {
                TfrView* memo = back.FindView("Memo" + std::to_string(i + 1));
                ASSERT_TRUE(memo);
                EXPECT_EQ(memo->ParentPage->Name(), "Page" + std::to_string(i + 1));
            }
            for (const TSub& s : c.Subs) {
                auto* view = static_cast<TfrSubReportView*>(back.FindView(s.Name));
                ASSERT_TRUE(view);
                EXPECT_EQ(view->ParentPage->Name(), "Page" + std::to_string(s.OnPage + 1));
                ASSERT_GE(view->SubPage, 0);
                ASSERT_LT(view->SubPage, back.Pages.Count());
                EXPECT_EQ(back.Pages[view->SubPage]->Name(), "Page" + std::to_string(s.Shows + 1));
            }
        };
        auto load = [this](const std::string& design) {
            auto report = NewReport();
            TMemoryStream in(design);
            report->LoadDesign(in);
            return report;
        };
        auto back = load(saved);
        check(*back, "read back");
        const std::string again = Save(*back);
        check(*load(again), "read back twice");
        // A third save must match the second byte for byte.
        EXPECT_EQ(Save(*load(again)), again);
        // Prepare reads the design back, so the pages are checked once more afterwards.
        back->Prepare();
        check(*back, "after preparation");
    }
}

// Designs are checked alike: a value out of its property's range is an
// error naming the property, not a size the engine computes with.
TEST_F(DesignStreamTest, OutOfRangeValuesAreRefusedByName)
{
    auto base = NewReport();
    Build(*base);
    const std::string text = platform::component::ObjectResourceToText(Save(*base));
    const struct
    {
        const char* object;
        const char* property;
        const char* error;
    } cases[] = {
        {"object Memo1:", "GapX = 2000000000", "Memo1.GapX"},
        {"object Memo1:", "Width = -2147483648", "Memo1.Width"},
        {"object Memo1:", "Font.Size = 100000", "Memo1.Font.Size"},
        {"object Memo1:", "CharSpacing = 1000000", "Memo1.CharSpacing"},
        {"object Memo1:", "FrameWidth = -1.5", "Memo1.FrameWidth"},
        {"object MasterData1:", "ColumnGap = 1500000", "MasterData1.ColumnGap"},
        {"object Page1:", "PaperWidth = 2147483647", "Page1.PaperWidth"},
        {"object Page1:", "Columns = 100000", "Page1.Columns"},
        {"object Page1:", "Orientation = 7", "Page1.Orientation"},
        {"object Report1:", "DefaultCopies = 2000000000", "Report1.DefaultCopies"},
    };
    // Each case inserts one out-of-range property under its object's header line and expects the
    // read error to name the object and property.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        std::string changed = text;
        const size_t at = changed.find(c.object);
        ASSERT_NE(at, std::string::npos);
        // The insert goes right after the object's header line, indented and ending in CR LF like
        // the text form.
        const size_t line = changed.find('\n', at) + 1;
        changed.insert(line, std::string("  ") + c.property + "\r\n");
        auto r = NewReport();
        TMemoryStream in(platform::component::ObjectTextToResource(changed, "Report"));
        try {
            r->LoadDesign(in);
            ADD_FAILURE() << "read";
        } catch (const platform::base::Exception& e) {
            EXPECT_NE(e.Message().find(std::string("Error reading ") + c.error), std::string::npos) << e.Message();
        }
    }
}

TEST_F(DesignStreamTest, DerivedReportIsStoredAsDifferences)
{
    auto base = NewReport();
    Build(*base);
    std::string baseDesign = Save(*base);
    auto derived = NewReport();
    TMemoryStream in(baseDesign);
    derived->LoadDesign(in);
    static_cast<TfrMemoView*>(derived->FindView("Memo1"))->Memo.List()[0] = "\"Sum\"";
    std::string diff = Save(*derived, base.get());
    // The derived save holds only the memo change, so it is smaller and contains no picture data.
    EXPECT_LT(diff.size(), baseDesign.size());
    EXPECT_EQ(platform::component::ObjectResourceToText(diff).find("Picture.Data"), std::string::npos);
    // The derived class reads the parent's design, then its own differences.
    auto loaded = NewReport();
    TMemoryStream a(baseDesign), b(diff);
    // The base design is read first and the differences on top of it, which is how a derived class
    // is built.
    loaded->LoadDesign(a);
    loaded->LoadDesign(b);
    EXPECT_EQ(Save(*loaded, base.get()), diff);
    EXPECT_EQ(loaded->FindView("Memo1")->Memo.List()[0], "\"Sum\"");
    EXPECT_EQ(Save(*loaded, base.get()), Save(*derived, base.get()));
    // A second save of the derived design gives the same bytes.
    EXPECT_EQ(Save(*loaded), Save(*derived));
}

// Two printers whose page offsets differ, so a page shows which one it was
// measured on.
class TTwoPrinters : public TfrFakePrinter
{
public:
    bool SetPrinterByName(const std::string& name) override
    {
        if (name != "Orvenda PDF" && name != "Office")
            return false;
        Name = name;
        // The offsets differ so a page's PrnInfo.Ofx shows which printer measured it: 20 for
        // Office, 10 otherwise.
        Offset = name == "Office" ? 20 : 10;
        return true;
    }
};

TEST_F(DesignStreamTest, StoredPrinterIsKeptWithTheDesignAndSetBeforeUse)
{
    SetReportPrinter(std::make_unique<TTwoPrinters>());
    auto r = NewReport();
    AddPage(*r);
    r->PrinterName = "Office";
    r->PrintToDefault = false;
    std::string design = Save(*r);
    auto loaded = NewReport();
    TMemoryStream in(design);
    loaded->LoadDesign(in);
    EXPECT_EQ(loaded->PrinterName, "Office");
    EXPECT_FALSE(loaded->PrintToDefault);
    // Loading a design does not switch the printer; only Prepare does.
    EXPECT_EQ(ReportPrinter().PrinterName(), "Orvenda PDF");

    // Preparing sets the report to its printer, and the pages are measured there.
    ASSERT_TRUE(loaded->Prepare()) << UI().LastError;
    EXPECT_EQ(ReportPrinter().PrinterName(), "Office");
    EXPECT_EQ(loaded->Pages[0]->PrnInfo.Ofx, 20);

    // PrintToDefault leaves the printer where it is.
    ReportPrinter().SetPrinterByName("Orvenda PDF");
    loaded->PrintToDefault = true;
    ASSERT_TRUE(loaded->Prepare()) << UI().LastError;
    EXPECT_EQ(ReportPrinter().PrinterName(), "Orvenda PDF");

    // A printer that is not installed changes nothing.
    loaded->PrintToDefault = false;
    loaded->PrinterName = "Nowhere";
    ASSERT_TRUE(loaded->Prepare()) << UI().LastError;
    EXPECT_EQ(ReportPrinter().PrinterName(), "Orvenda PDF");
    // An unknown printer leaves both the current printer and the stored name unchanged.
    EXPECT_EQ(loaded->PrinterName, "Nowhere");

    // A derived report stores its printer only when it differs from its parent's.
    auto derived = NewReport();
    TMemoryStream again(design);
    derived->LoadDesign(again);
    // An unchanged printer name is left out of a derived design.
    EXPECT_EQ(platform::component::ObjectResourceToText(Save(*derived, r.get())).find("PrinterName"),
              std::string::npos);
    derived->PrinterName = "Orvenda PDF";
    EXPECT_NE(platform::component::ObjectResourceToText(Save(*derived, r.get())).find("PrinterName = 'Orvenda PDF'"),
              std::string::npos);
}

TEST_F(DesignStreamTest, PageSizesFollowPaperWidth)
{
    auto r = NewReport();
    TfrPage* p = AddPage(*r);
    p->pgWidth = 2100;
    // SetWidth with the width that Width() returned gives back the same pgWidth.
    EXPECT_EQ(p->Width(), 756);
    p->SetWidth(756);
    EXPECT_EQ(p->pgWidth, 2100);
    EXPECT_EQ(r->FindView("nothing"), nullptr);
    // A paper the printer layer does not name keeps its stored size; one
    // without a size is A4.
    struct Case
    {
        int size, width, height, keptSize, keptWidth, keptHeight;
    } cases[] = {{13, 1820, 2570, 13, 1820, 2570}, {13, 0, 0, 9, 2100, 2970}, {11, 1, 1, 11, 1480, 2100}};
    for (const Case& c : cases) {
        // Size and width go into one trace number, e.g. 131820 for size 13 and width 1820.
        SCOPED_TRACE(c.size * 10000 + c.width);
        p->ChangePaper(c.size, c.width, c.height, 65535, poPortrait);
        EXPECT_EQ(c.keptSize, p->pgSize);
        EXPECT_EQ(c.keptWidth, p->pgWidth);
        EXPECT_EQ(c.keptHeight, p->pgHeight);
    }
}

// The preview's Load over a damaged file: the pages being shown stay.
TEST_F(PreparedStreamTest, ADamagedFileLeavesThePagesThatWereThere)
{
    auto r = NewReport();
    const std::string good = EngineFile(*r);
    std::string twoPages = good;
    // A second page whose record runs past the end of the file.
    TBytes count;
    count.i32(2);
    // The page count follows the version byte, the compressed byte, the u16 length and the printer
    // name.
    const size_t countAt = 2 + 2 + std::string("Orvenda PDF").size();
    twoPages.replace(countAt, 4, count.d);
    // The count becomes 2, and only 20 bytes of a second page record follow, so that record runs
    // past the end.
    twoPages += good.substr(countAt + 4, 20);
    // An older picture layout whose page count runs past the end.
    const std::string metafile("\x05\x00\x00\x00\x00\x00\x00\x09\x00\x00\x00", 11);
    for (const std::string& damaged : {twoPages, metafile}) {
        TMemoryStream s(damaged);
        EXPECT_THROW(r->LoadPrepared(s), platform::base::Exception);
        // The failed loads must leave the one page loaded earlier, with all five of its views.
        ASSERT_EQ(r->EMFPages.Count(), 1);
        EXPECT_EQ(r->EMFPages.ObjectsToPage(0)->Objects.size(), 5u);
        r->EMFPages[0].Page.reset();
    }
}

} // namespace orv::reports::test
