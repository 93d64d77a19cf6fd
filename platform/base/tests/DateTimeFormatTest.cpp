/*
 * Checks FormatDateTime against a table of pictures and fixed instants, then checks that month and
 * day names and the nested date and time pictures come from TFormatSettings. It also checks that
 * ReadLocaleFormats fills those settings from the "C" locale. Morning has nonzero milliseconds so
 * that zzz and z print something, while Midnight and Noon pin the edges of the 12-hour clock.
 */
#include "platform/base/DateTimeFormat.h"

#include <gtest/gtest.h>

using namespace orv::platform::base;

namespace {

// Wednesday, 15 March 2023.
const TDateTime Morning = EncodeDate(2023, 3, 15) + EncodeTime(9, 5, 7, 42);
const TDateTime Evening = EncodeDate(2023, 3, 15) + EncodeTime(21, 40, 0, 0);
// Midnight has a zero time part, which is why the "c" picture prints only its date.
const TDateTime Midnight = EncodeDate(2023, 3, 15);
const TDateTime Noon = EncodeDate(2023, 3, 15) + EncodeTime(12, 0, 0, 0);

} // namespace

// In these cases m and mm mean minutes only right after an hour: "mm hh" gives month then hour,
// and "hh mmmm" still gives the month name. Text in quotes is copied as it stands, and an unclosed
// quote runs to the end ("'open" gives "open"). Midnight and noon both show 12 on the 12-hour
// clock.
TEST(DateTimeFormat, PicturesOfDatesAndTimes)
{
    TFormatSettings settings;
    struct Case
    {
        const char* picture;
        TDateTime value;
        const char* text;
    } cases[] = {
        {"dd.mm.yyyy", Morning, "15.03.2023"},
        {"dd.mm.yy", Morning, "15.03.23"},
        {"d.m.y", EncodeDate(2005, 1, 2), "2.1.05"},
        {"DD.MM.YYYY", Morning, "15.03.2023"},
        // Names of months and days.
        {"dd mmmm yyyy", Morning, "15 March 2023"},
        {"mmmm yyyy", Morning, "March 2023"},
        {"d mmm", Morning, "15 Mar"},
        {"dddd, d mmmm", Morning, "Wednesday, 15 March"},
        {"ddd", Morning, "Wed"},
        {"ddd", EncodeDate(2023, 3, 19), "Sun"},
        {"ddddd", Morning, "15.03.2023"},
        {"dddddd", Morning, "15 March 2023"},
        // Minutes: nn, or m and mm right after an hour.
        {"hh:nn", Morning, "09:05"},
        {"hh:mm", Morning, "09:05"},
        {"h:m", Morning, "9:5"},
        {"hh:mm:ss", Evening, "21:40:00"},
        {"hh \"h\" mm", Morning, "09 h 05"},
        {"mm hh", Morning, "03 09"},
        {"hh mmmm", Morning, "09 March"},
        {"hh:nn:ss.zzz", Morning, "09:05:07.042"},
        {"s z", Morning, "7 42"},
        // The 12-hour clock.
        {"h:nn am/pm", Morning, "9:05 am"},
        {"h:nn AM/PM", Evening, "9:40 PM"},
        {"hh:nn a/p", Evening, "09:40 p"},
        {"h ampm", Midnight, "12 AM"},
        {"h ampm", Noon, "12 PM"},
        {"hh", Evening, "21"},
        // Pictures of the settings.
        {"t", Evening, "21:40"},
        {"tt", Evening, "21:40:00"},
        {"c", Morning, "15.03.2023 09:05:07"},
        {"c", Midnight, "15.03.2023"},
        // Quoted and other text as it stands.
        {"'dd' dd", Morning, "dd 15"},
        {"yyyy/mm/dd", Morning, "2023/03/15"},
        {"\"Date:\" dd-mm", Morning, "Date: 15-03"},
        {"'open", Morning, "open"},
        {"", Morning, ""},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels a failing case with its picture.
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(FormatDateTime(c.picture, c.value, settings), c.text);
    }
}

TEST(DateTimeFormat, NamesAndPicturesComeFromTheSettings)
{
    TFormatSettings settings;
    // Name arrays are zero-based: month 3 is index 2, and Wednesday is index 3 counting from
    // Sunday at 0.
    settings.LongMonthNames[2] = "marta";
    settings.LongDayNames[3] = "sreda";
    settings.ShortDateFormat = "yyyy-mm-dd";
    settings.TimeAMString = "do";
    EXPECT_EQ(FormatDateTime("dddd d mmmm", Morning, settings), "sreda 15 marta");
    EXPECT_EQ(FormatDateTime("ddddd", Morning, settings), "2023-03-15");
    EXPECT_EQ(FormatDateTime("h ampm", Morning, settings), "9 do");
    // A settings picture that names itself stops instead of recursing.
    settings.ShortDateFormat = "c";
    // The picture "c" expands back into ddddd, so formatting stops and yields empty text instead
    // of recursing without end.
    EXPECT_EQ(FormatDateTime("ddddd", Midnight, settings), "");
}

TEST(DateTimeFormat, LocaleGivesNamesAndTimePictures)
{
    TFormatSettings c;
    // ASSERT stops the test if the locale cannot be read, so the checks below never run on
    // unfilled settings.
    ASSERT_TRUE(ReadLocaleFormats(c, "C"));
    EXPECT_EQ(c.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(c.ShortTimeFormat, "hh:nn");
    EXPECT_EQ(c.LongMonthNames[0], "January");
    EXPECT_EQ(c.ShortDayNames[0], "Sun");
    EXPECT_EQ(c.TimePMString, "PM");
    // In the "C" locale the short date picture gives month/day/two-digit year.
    EXPECT_EQ(FormatDateTime("ddddd dddd", Morning, c), "03/15/23 Wednesday");
}
