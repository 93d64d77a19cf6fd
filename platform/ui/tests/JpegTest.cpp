/*
 * Exercises TJPEGImage. A bitmap is encoded into a memory stream and decoded back. Bad or
 * cut-short input must throw without losing the loaded image. Saving pictures onto a failing disk
 * must leave the old file in place.
 */
#include "platform/base/Exception.h"
#include "platform/os/tests/FaultyDisk.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Jpeg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace orv::platform::ui;
using orv::platform::base::Exception;
using orv::platform::base::TMemoryStream;

TEST(JpegTest, CompressesAndDecodesBitmap)
{
    // Only x 0 to 19 is filled red. Sampling at x 5 and x 35 lands well inside each half, so even
    // after lossy compression at quality 95 the left keeps red above 200 and green below 60, and
    // the right keeps green above 200.
    TBitmap bmp(40, 30);
    bmp.Canvas().Brush().SetColor(clRed);
    bmp.Canvas().FillRect(Rect(0, 0, 20, 30));
    TJPEGImage jpg;
    jpg.SetCompressionQuality(95);
    jpg.Assign(bmp);
    TMemoryStream m;
    jpg.SaveToStream(m);
    ASSERT_GT(m.Size(), 2);
    EXPECT_EQ("\xFF\xD8", m.Data().substr(0, 2));
    m.SetPosition(0);
    TJPEGImage back;
    back.LoadFromStream(m);
    EXPECT_EQ(40, back.Width());
    EXPECT_EQ(30, back.Height());
    TColor left = back.Bitmap().Pixels() ? const_cast<TBitmap&>(back.Bitmap()).Canvas().Pixel(5, 15) : 0;
    TColor right = const_cast<TBitmap&>(back.Bitmap()).Canvas().Pixel(35, 15);
    EXPECT_GT(GetRValue(left), 200);
    EXPECT_LT(GetGValue(left), 60);
    EXPECT_GT(GetGValue(right), 200);
}

TEST(JpegTest, MalformedDataRaisesAndKeepsImage)
{
    TBitmap bmp(8, 8);
    TJPEGImage jpg;
    jpg.Assign(bmp);
    const char* bad[] = {"", "plain text", "\xFF\xD8\xFF\xE0\x00\x10JFIF"};
    // After every rejected load the image is still the 8 by 8 one assigned before it, so a failed
    // decode leaves the old picture.
    for (const char* b : bad) {
        SCOPED_TRACE(b);
        TMemoryStream m(b);
        EXPECT_THROW(jpg.LoadFromStream(m), Exception);
        EXPECT_EQ(8, jpg.Width());
    }
    // A good stream cut in half.
    TMemoryStream good;
    TBitmap big(64, 64);
    TJPEGImage src;
    src.Assign(big);
    src.SaveToStream(good);
    // Keeping only the first 20 bytes of a valid 64 by 64 encoding gives a stream that starts
    // right but ends early.
    TMemoryStream half(good.Data().substr(0, 20));
    EXPECT_THROW(jpg.LoadFromStream(half), Exception);
}

// A picture saved onto a full or read-only disk fails and keeps the file it
// was to replace, in each format it writes.
TEST(JpegTest, FailedPictureSavesKeepTheOldFile)
{
    // Each run gets its own folder under the test temp directory, named by process id, and removes
    // it at the end.
    const std::string folder =
        (std::filesystem::path(::testing::TempDir()) / ("orv_picture_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    TBitmap bmp(40, 30);
    bmp.Canvas().Brush().SetColor(clRed);
    bmp.Canvas().FillRect(Rect(0, 0, 20, 30));
    TJPEGImage jpg;
    jpg.Assign(bmp);
    TPicture picture;
    picture.Bitmap()->Assign(bmp);
    const struct
    {
        const char* file;
        std::function<void(const std::string&)> save;
    } savers[] = {
        {"bitmap.png", [&](const std::string& f) { bmp.SaveToFile(f); }},
        {"bitmap.bmp", [&](const std::string& f) { bmp.SaveToFile(f); }},
        {"photo.jpg", [&](const std::string& f) { jpg.SaveToFile(f); }},
        {"picture.bmp", [&](const std::string& f) { picture.SaveToFile(f); }},
    };
    // The shared helper runs each saver against a failing disk and checks that the earlier file
    // survives. The bitmap is saved under two names, and the TPicture is saved through its own
    // SaveToFile.
    for (const auto& s : savers) {
        SCOPED_TRACE(s.file);
        orv::platform::os::test::ExpectFailedSavesKeepTheOldFile(folder, s.save, s.file);
    }
    std::filesystem::remove_all(folder);
}
