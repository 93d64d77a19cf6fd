// Metafiles written record by record, played onto a sink that records
// what it is asked to draw.
#include "platform/graphics/Metafile.h"
#include "platform/graphics/tests/MetafileBuilder.h"

#include "platform/base/Exception.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orv::platform::graphics::test {

namespace {

// Stands in for a drawing target. It keeps each path as its bounding box, together with the
// colours, pen width and raster operation it came with. It keeps texts as they arrive and ignores
// images and clips.
struct TRecordingSink : TMetafileSink
{
    struct TShape
    {
        // Starts inverted so that the first point replaces every edge; a path with no points keeps
        // these values.
        TRectF Box{1e9, 1e9, -1e9, -1e9};
        bool Filled = false, Stroked = false;
        int32_t Fill = -1, Stroke = -1;
        double PenWidth = 0;
        TMfRaster Raster = mrCopy;
    };
    std::vector<TShape> Shapes;
    std::vector<TMfText> Texts;
    void DrawPath(const TMfPath& path, const TMfPen* pen, const TMfBrush* brush, bool, TMfRaster raster) override
    {
        TShape s;
        for (const auto& step : path.Steps)
            for (int k = 0; k < (step.Kind == TMfPath::Cubic ? 3 : step.Kind == TMfPath::Close ? 0 : 1); ++k) {
                s.Box.Left = std::min(s.Box.Left, step.P[k].X);
                s.Box.Top = std::min(s.Box.Top, step.P[k].Y);
                s.Box.Right = std::max(s.Box.Right, step.P[k].X);
                s.Box.Bottom = std::max(s.Box.Bottom, step.P[k].Y);
            }
        // A null pointer means no fill or no outline; the colour is then recorded as -1 and the
        // width as 0.
        s.Filled = brush;
        s.Stroked = pen;
        s.Fill = brush ? brush->Color : -1;
        s.Stroke = pen ? pen->Color : -1;
        s.PenWidth = pen ? pen->Width : 0;
        s.Raster = raster;
        Shapes.push_back(s);
    }
    void DrawText(const TMfText& text) override { Texts.push_back(text); }
    void DrawImage(const TRgbImage&, const TRectF&, TMfRaster) override {}
    void SetClip(const TRectF*) override {}
};

} // namespace

// Each case is the same scene in one format. Played into a 200 by 100 box at (10, 20), every
// format must put its parts at the same places. For the 16-bit cases the box is twice their
// natural 100 by 50 each way.
TEST(MetafileTest, EachFormatMapsItsPictureOntoTheTarget)
{
    struct
    {
        const char* name;
        std::string bytes;
        TMetafileKind kind;
        int width, height; // natural size in screen pixels
    } cases[] = {
        {"placeable 16-bit", SceneWmf(true), TMetafileKind::PlaceableWmf, 100, 50},
        {"plain 16-bit with a window", SceneWmf(false), TMetafileKind::Wmf, 100, 50},
        {"enhanced, metric mapping", SceneEmf(), TMetafileKind::Emf, 378, 189},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMetafileInfo info = ReadMetafileInfo(c.bytes);
        EXPECT_EQ(info.Kind, c.kind);
        EXPECT_EQ(info.Width, c.width);
        EXPECT_EQ(info.Height, c.height);
        EXPECT_FALSE(info.NeedsPixels);
        TRecordingSink sink;
        PlayMetafile(c.bytes, sink, {10, 20, 210, 120});
        // The scene is two shapes in this order: a blue filled rectangle, then a red line.
        ASSERT_EQ(sink.Shapes.size(), 2u);
        const auto& rect = sink.Shapes[0];
        EXPECT_TRUE(rect.Filled);
        EXPECT_FALSE(rect.Stroked);
        EXPECT_EQ(rect.Fill, kBlue);
        // The rectangle spans the left half of the box from top to bottom: 10 to 110 across and 20
        // to 120 down.
        EXPECT_NEAR(rect.Box.Left, 10, 0.5);
        EXPECT_NEAR(rect.Box.Top, 20, 0.5);
        EXPECT_NEAR(rect.Box.Right, 110, 0.5);
        EXPECT_NEAR(rect.Box.Bottom, 120, 0.5);
        const auto& line = sink.Shapes[1];
        EXPECT_TRUE(line.Stroked);
        EXPECT_FALSE(line.Filled);
        EXPECT_EQ(line.Stroke, kRed);
        // The line reaches the box's right edge at 210, at height 70. Its width is compared after
        // scaling.
        EXPECT_NEAR(line.Box.Left, 130, 0.5);
        EXPECT_NEAR(line.Box.Right, 210, 0.5);
        EXPECT_NEAR(line.Box.Top, 70, 0.5);
        EXPECT_NEAR(line.PenWidth, 8, 0.5);
    }
}

TEST(MetafileTest, PlainFileWithoutWindowIsTheSizeOfWhatItDraws)
{
    // Without a window record the size comes from what is drawn, counted inclusively: 60 - 20 + 1
    // = 41 by 30 - 10 + 1 = 21.
    std::string bytes = TWmfBuilder().Brush(0, kBlue).Select(0).Rectangle(20, 10, 60, 30).Bytes();
    TMetafileInfo info = ReadMetafileInfo(bytes);
    EXPECT_EQ(info.Width, 41);
    EXPECT_EQ(info.Height, 21);
    TRecordingSink sink;
    // Played at natural size into a box at the origin, the drawing's left edge at 20 lands on 0
    // and its right edge at 60 lands on 40.
    PlayMetafile(bytes, sink, {0, 0, 41, 21});
    ASSERT_EQ(sink.Shapes.size(), 1u);
    EXPECT_NEAR(sink.Shapes[0].Box.Left, 0, 0.01);
    EXPECT_NEAR(sink.Shapes[0].Box.Right, 40, 0.01);
}

TEST(MetafileTest, TextKeepsItsFontCharsetAndAlignment)
{
    // "Итог" in code page 1251, Russian character set, centred on its baseline.
    std::string face = "Arial";
    // The face field is a fixed 32 bytes, padded with zeros.
    face.resize(32, '\0');
    std::string font;
    // These are five 16-bit font fields: a height of -20, three zeros and a weight of 700. The
    // negative height is why CellHeight is expected false below.
    for (int v : {-20, 0, 0, 0, 700})
        PutLe(font, uint32_t(v), 2);
    // Eight single bytes follow, the fourth being the character set 0xCC, then the 32-byte face.
    font += std::string("\0\0\0\xCC\0\0\0\0", 8) + face;
    std::string text;
    // The text body is a character count of 4, the four bytes, then 40 and 30, which the
    // expectations below read as y then x.
    PutLe(text, 4, 2);
    text += "\xC8\xF2\xEE\xE3";
    PutLe(text, 40, 2), PutLe(text, 30, 2);
    // The window is 100 by 100 and the target 200 by 200, so every length doubles. Origin (30, 40)
    // becomes (60, 80), and height 20 becomes 40.
    std::string bytes =
        TWmfBuilder(0, 0, 100, 100).RawRecord(0x02FB, font).Select(0).Record(0x012E, {24 | 6}).RawRecord(0x0521, text).Bytes();
    TRecordingSink sink;
    PlayMetafile(bytes, sink, {0, 0, 200, 200});
    ASSERT_EQ(sink.Texts.size(), 1u);
    const TMfText& t = sink.Texts[0];
    // The player turns the code-page bytes into UTF-8 according to the font's character set.
    EXPECT_EQ(t.Utf8, "\xD0\x98\xD1\x82\xD0\xBE\xD0\xB3");
    EXPECT_NEAR(t.Origin.X, 60, 0.01);
    EXPECT_NEAR(t.Origin.Y, 80, 0.01);
    EXPECT_NEAR(t.Height, 40, 0.01);
    EXPECT_FALSE(t.CellHeight);
    EXPECT_EQ(t.Weight, 700);
    // The alignment flags reach the sink unchanged: 24 | 6 = 30.
    EXPECT_EQ(t.Align, 30u);
}

// An extended text record carries a rectangle when it clips or fills: the
// characters follow the rectangle, whichever of the two it is for, and only
// a filled one is drawn.
TEST(MetafileTest, ExtendedTextDrawsItsCharactersWithOrWithoutARectangle)
{
    const struct
    {
        const char* name;
        uint16_t options; // 2 fills the rectangle, 4 clips to it
        const char* text;
        bool filled;
    } cases[] = {
        {"no rectangle", 0, "Total", false},
        {"clipped", 4, "Total", false},
        {"clipped, odd length", 4, "Sum", false},
        {"filled", 2, "Total", true},
        {"filled and clipped", 6, "Sum", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string chars = c.text;
        std::string params;
        // The body is written in 16-bit words: y 20, x 10, the character count, then the options.
        // Four more rectangle words follow only when option 2 or 4 is set.
        for (int w : {20, 10, int(chars.size()), int(c.options)})
            PutLe(params, uint16_t(w), 2);
        if (c.options & 6)
            for (int w : {5, 8, 60, 30})
                PutLe(params, uint16_t(w), 2);
        params += chars;
        // Record bodies are whole words. Every text here has an odd length, so each body gets a
        // zero byte, and the player must take the text's end from the count word, not from the
        // body size.
        if (params.size() % 2)
            params += '\0';
        std::string bytes = TWmfBuilder(0, 0, 100, 100).RawRecord(0x0A32, params).Bytes();
        TRecordingSink sink;
        PlayMetafile(bytes, sink, {0, 0, 200, 200});
        ASSERT_EQ(sink.Texts.size(), 1u);
        EXPECT_EQ(sink.Texts[0].Utf8, c.text);
        // The origin doubles from (10, 20) whatever the options. The rectangle (5, 8, 60, 30)
        // appears, doubled, only when it is filled.
        EXPECT_NEAR(sink.Texts[0].Origin.X, 20, 0.01);
        EXPECT_NEAR(sink.Texts[0].Origin.Y, 40, 0.01);
        ASSERT_EQ(sink.Shapes.size(), c.filled ? 1u : 0u);
        if (c.filled) {
            EXPECT_TRUE(sink.Shapes[0].Filled);
            EXPECT_NEAR(sink.Shapes[0].Box.Left, 10, 0.5);
            EXPECT_NEAR(sink.Shapes[0].Box.Top, 16, 0.5);
            EXPECT_NEAR(sink.Shapes[0].Box.Right, 120, 0.5);
            EXPECT_NEAR(sink.Shapes[0].Box.Bottom, 60, 0.5);
        }
    }
}

// A 16-bit file names no slot when it makes an object: the object takes the
// lowest slot free, one a deleted object left included, and the records
// after it select it by that number. Shapes drawn after a pen, brush or font
// was deleted and another made in its place look as the new one says.
TEST(MetafileTest, AnObjectMadeAfterADeleteTakesTheFreedSlot)
{
    constexpr int32_t kGreen = 0x00FF00, kYellow = 0x00FFFF;
    // The expected outline colour, fill colour and scaled pen width of one drawn shape.
    struct TLook
    {
        int32_t stroke, fill;
        double width;
    };
    // The expected face, scaled height and weight of one drawn text.
    struct TFontLook
    {
        std::string face;
        double height;
        int weight;
    };
    // Pen 0 red and 2 units wide, brush 1 blue, both selected, then a square.
    auto picture = [] {
        return TWmfBuilder(0, 0, 100, 100).Pen(0, 2, kRed).Brush(0, kBlue).Select(0).Select(1).Rectangle(0, 0, 10, 10);
    };
    const struct
    {
        const char* name;
        std::string bytes;
        std::vector<TLook> shapes;
        std::vector<TFontLook> texts;
    } cases[] = {
        {"a pen in a deleted pen's slot",
         picture().Delete(0).Pen(0, 1, kGreen).Select(0).Rectangle(20, 20, 30, 30).Bytes(),
         {{kRed, kBlue, 4}, {kGreen, kBlue, 2}},
         {}},
        {"a brush in a deleted brush's slot",
         picture().Delete(1).Brush(0, kGreen).Select(1).Rectangle(20, 20, 30, 30).Bytes(),
         {{kRed, kBlue, 4}, {kRed, kGreen, 4}},
         {}},
        {"a pen in a deleted brush's slot",
         picture().Delete(1).Pen(0, 3, kYellow).Select(1).Rectangle(20, 20, 30, 30).Bytes(),
         {{kRed, kBlue, 4}, {kYellow, kBlue, 6}},
         {}},
        {"a font in a deleted font's slot",
         TWmfBuilder(0, 0, 100, 100)
             .Font(-10, 700, "Arial")
             .Select(0)
             .TextOut(5, 5, "A")
             .Delete(0)
             .Font(-20, 400, "Courier New")
             .Select(0)
             .TextOut(5, 50, "B")
             .Bytes(),
         {},
         {{"Arial", 20, 700}, {"Courier New", 40, 400}}},
        {"two freed slots: the lower one first",
         picture().Pen(0, 1, kYellow).Delete(2).Delete(0).Pen(0, 1, kGreen).Pen(0, 3, kYellow)
             .Select(0).Rectangle(20, 20, 30, 30).Select(2).Rectangle(40, 40, 50, 50).Bytes(),
         {{kRed, kBlue, 4}, {kGreen, kBlue, 2}, {kYellow, kBlue, 6}},
         {}},
        // A palette takes the freed slot like any object; the pen after it
        // goes to the end of the table.
        {"a palette in the freed slot",
         picture().Delete(0).Record(0x00F7, {0x0300, 0}).Pen(0, 1, kGreen).Select(2).Rectangle(20, 20, 30, 30)
             .Bytes(),
         {{kRed, kBlue, 4}, {kGreen, kBlue, 2}},
         {}},
        // The enhanced format names its slots: a deleted one is made again.
        {"enhanced, a pen made again in its slot",
         TEmfBuilder(0, 0, 2646, 2646)
             .Pen(1, 0, 2, kRed)
             .Select(1)
             .Rectangle(0, 0, 10, 10)
             .Delete(1)
             .Pen(1, 0, 1, kGreen)
             .Select(1)
             .Rectangle(20, 20, 30, 30)
             .Bytes(),
         {{kRed, 0xFFFFFF, 4}, {kGreen, 0xFFFFFF, 2}},
         {}},
    };
    // A 100 by 100 window is played into 200 by 200, so each expected pen width is twice the one
    // made: width 2 becomes 4, and width 1 becomes 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingSink sink;
        PlayMetafile(c.bytes, sink, {0, 0, 200, 200});
        ASSERT_EQ(sink.Shapes.size(), c.shapes.size());
        for (size_t i = 0; i < c.shapes.size(); ++i) {
            SCOPED_TRACE("shape " + std::to_string(i));
            EXPECT_EQ(sink.Shapes[i].Stroke, c.shapes[i].stroke);
            EXPECT_EQ(sink.Shapes[i].Fill, c.shapes[i].fill);
            EXPECT_NEAR(sink.Shapes[i].PenWidth, c.shapes[i].width, 0.05);
        }
        ASSERT_EQ(sink.Texts.size(), c.texts.size());
        // Font heights double too, so -10 gives 20 and -20 gives 40. Face, height and weight
        // together show which font each text was drawn with.
        for (size_t i = 0; i < c.texts.size(); ++i) {
            SCOPED_TRACE("text " + std::to_string(i));
            EXPECT_EQ(sink.Texts[i].Face, c.texts[i].face);
            EXPECT_NEAR(sink.Texts[i].Height, c.texts[i].height, 0.01);
            EXPECT_EQ(sink.Texts[i].Weight, c.texts[i].weight);
        }
    }
}

TEST(MetafileTest, RasterOperationsAskForPixels)
{
    // Record 0x0104 with the value 7 is enough for ReadMetafileInfo to report that the target's
    // pixels are needed. The line drawn after it carries mrXor to the sink.
    std::string bytes = TWmfBuilder(0, 0, 10, 10).Record(0x0104, {7}).MoveTo(0, 0).LineTo(10, 10).Bytes();
    EXPECT_TRUE(ReadMetafileInfo(bytes).NeedsPixels);
    TRecordingSink sink;
    PlayMetafile(bytes, sink, {0, 0, 10, 10});
    ASSERT_EQ(sink.Shapes.size(), 1u);
    EXPECT_EQ(sink.Shapes[0].Raster, mrXor);
}

TEST(MetafileTest, DamagedFilesRaiseAClearError)
{
    std::string good = SceneWmf(true);
    std::string emf = SceneEmf();
    std::string recordPastEnd = good;
    recordPastEnd[40] = char(0xFF); // the first record's size
    // A polygon record claims 30000 points but holds only two words after the count.
    std::string hugePoly = TWmfBuilder(0, 0, 10, 10).Record(0x0324, {30000, 1, 2}).Bytes();
    // An enhanced polygon claims 1000000 points after its bounds, with two words behind the count.
    std::string emfPoints = TEmfBuilder(0, 0, 100, 100).Record(3, {0, 0, 0, 0, 1000000, 1, 2}).Bytes();
    // A pen is made in slot 5000000.
    std::string emfObjects = TEmfBuilder(0, 0, 100, 100).Pen(5000000, 0, 1, 0).Bytes();
    // With its type and size this record is 18 words plus 8 bytes, which is 80 bytes. A bitmap
    // header at offset 80 and bits at 120 therefore lie wholly outside it.
    std::string emfBitmap = TEmfBuilder(0, 0, 100, 100)
                                .Record(81, {0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 80, 40, 120, 64, 0, 0xCC0020, 4, 4})
                                .Bytes();
    struct
    {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"cut inside the header", good.substr(0, 30), "Metafile is damaged: truncated"},
        {"cut before the end record", good.substr(0, good.size() - 6), "Metafile is damaged: records end"},
        {"record larger than the file", recordPastEnd, "Metafile is damaged: record size"},
        {"polygon with more points than its record", hugePoly, "Metafile is damaged: more points"},
        {"enhanced polygon with more points than its record", emfPoints, "Metafile is damaged: more points"},
        {"enhanced, cut in a record", emf.substr(0, 100), "Metafile is damaged"},
        {"object number out of all reason", emfObjects, "Metafile is damaged: object 5000000"},
        {"bitmap record pointing outside itself", emfBitmap, "Metafile is damaged: record too short"},
        {"no header at all", "not a picture", "Metafile is damaged: no metafile header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Reading the info alone must raise each of these errors, so no sink is needed.
            ReadMetafileInfo(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const base::Exception& e) {
            // rfind from position 0 can only match at the start, so the message must begin with
            // the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

} // namespace orv::platform::graphics::test
