// Date and time functions called from script text.
#include "script/tests/SysLibTest.h"

#include "platform/base/DateTime.h"

#include <cmath>
#include <regex>

namespace orv::script::test {

// Prefix that every expected argument error below starts with, so each case spells out only the
// detail after the function's name.
#define ARGS(f) "!Error in function arguments \"" f "\"\n"

// CTOD of an empty or all-space string gives one blank date. DTOS shows it as eight spaces, DTOC
// shows only the separators, and YEAR gives 1899. Text that is not a real calendar date, has an
// extra part or character, or uses another separator is rejected.
TEST_F(SysLibTest, DateFunctions)
{
    // Adding a number moves a date by that many days. A shift of ten billion days leaves the range
    // that YEAR, DTOS and DTOC accept. SECTOTIME wraps past one day: 86400 + 59 seconds shows as
    // 00:00:59.
    Check({
        {"DTOS(CTOD('05.03.2021'))", "'20210305'"},
        {"DTOS(CTOD(''))", "'        '"},
        {"DTOC(CTOD('5.3.2021'))", "'05.03.2021'"},
        {"DTOC(CTOD('  '))", "'  .  .    '"},
        {"DTOC(CTOD(' 05 . 03 . 2021 '))", "'05.03.2021'"},
        {"CTOD('') = CTOD('  ')", ".T."},
        {"EMPTY(CTOD(''))", ".T."},
        {"VALTYPE(CTOD(''))", "'D'"},
        {"CTOD('31.12.1899') + 1 = CTOD('01.01.1900')", ".T."},
        {"CTOD('29.02.2021')", "!Error in function arguments \"CTOD\"\n'29.02.2021' is not a valid date"},
        {"CTOD('abc')", "!Error in function arguments \"CTOD\"\n'abc' is not a valid date"},
        {"CTOD('1.2.3.4')", "!Error in function arguments \"CTOD\"\n'1.2.3.4' is not a valid date"},
        {"CTOD('01/02/2020')", "!Error in function arguments \"CTOD\"\n'01/02/2020' is not a valid date"},
        {"CTOD('05.03.2021x')", "!Error in function arguments \"CTOD\"\n'05.03.2021x' is not a valid date"},
        {"CTOD('99999999999.1.2020')", "!Error in function arguments \"CTOD\"\n'99999999999.1.2020' is not a valid date"},
        {"CTOD(5)", ARGS("CTOD") "Expected \"String\", but is found \"Double\".\nindex \"0\""},
        {"YEAR(CTOD('05.03.2021'))", "2021"},
        {"MONTH(CTOD('05.03.2021'))", "3"},
        {"DAY(CTOD('05.03.2021'))", "5"},
        {"YEAR(CTOD(''))", "1899"},
        {"YEAR(CTOD('01.01.2000') + 10000000000)", ARGS("YEAR") "Date out of range"},
        {"DTOS(CTOD('01.01.2000') - 10000000000)", ARGS("DTOS") "Date out of range"},
        {"DTOC(CTOD('01.01.2000') + 10000000000)", ARGS("DTOC") "Date out of range"},
        {"YEAR('2021')", ARGS("YEAR") "Expected \"Date\", but is found \"String\".\nindex \"0\""},
        {"DTOS(20210305)", ARGS("DTOS") "Expected \"Date\", but is found \"Double\".\nindex \"0\""},
        {"SECTOTIME(3661)", "'01:01:01'"},
        {"SECTOTIME(86400 + 59)", "'00:00:59'"},
        {"SECTOTIME(0)", "'00:00:00'"},
        {"SECTOTIME('1')", ARGS("SECTOTIME") "Expected \"Double\", but is found \"String\".\nindex \"0\""},
    });
}

TEST_F(SysLibTest, TwoDigitAndMissingYears)
{
    // The expected years come from today's date, so the checks hold whatever year the clock gives.
    int year = platform::base::DecodeDate(platform::base::Today()).year;
    // A date without a year takes the current one.
    EXPECT_EQ(Number("YEAR(CTOD('05.03'))"), year);
    // A two-digit year is the one nearest to today within fifty years.
    int yy = (year + 10) % 100;
    // Worked case for 2025: yy is 35, and 2035 lies ten years ahead, nearer than 1935, so CTOD
    // gives year + 10.
    EXPECT_EQ(Number("YEAR(CTOD('01.01." + std::to_string(yy) + "'))"), year + 10);
    // This equals (year + 40) % 100. For 2025 it is 65, and 2065, forty years ahead, is nearer
    // than 1965, sixty years back, so CTOD gives year + 40.
    yy = (year - 60 + 100) % 100;
    EXPECT_EQ(Number("YEAR(CTOD('01.01." + std::to_string(yy) + "'))"), year + 40);
}

TEST_F(SysLibTest, DatesFollowTheShortDateFormat)
{
    // The short format sets the order in which CTOD reads and DTOC writes, while DTOS keeps year,
    // month, day. Under mm/dd/yyyy the day-first text '31/12/2020' would need month 31 and is
    // rejected.
    EvalSettings().ShortDateFormat = "mm/dd/yyyy";
    Check({
        {"DTOC(CTOD('12/31/2020'))", "'12/31/2020'"},
        {"DTOS(CTOD('12/31/2020'))", "'20201231'"},
        {"CTOD('31/12/2020')", "!Error in function arguments \"CTOD\"\n'31/12/2020' is not a valid date"},
    });
    EvalSettings().ShortDateFormat = "yyyy-mm-dd";
    EXPECT_EQ(Show("DTOS(CTOD('2020-12-31'))"), "'20201231'");
    // A short format with "yy" shows two-digit years, read back as this century's.
    EvalSettings().ShortDateFormat = "dd.mm.yy";
    Check({
        {"DTOC(CTOD('15.03.2023'))", "'15.03.23'"},
        {"CTOD('15.03.2023')", "15.03.23"},
        {"DTOC(CTOD(DTOC(CTOD('15.03.2023'))))", "'15.03.23'"},
    });
}

TEST_F(SysLibTest, ClockFunctions)
{
    // Taken before DATE() runs, so DATE() can only be equal or later.
    double before = platform::base::Today();
    TEvalValue d = Run("DATE()");
    EXPECT_EQ(d.Type, evDate);
    EXPECT_GE(d.Number, before);
    // DATE() carries no time of day: its day number is whole.
    EXPECT_EQ(d.Number, std::trunc(d.Number));
    std::string time = Run("TIME()").Text;
    EXPECT_TRUE(std::regex_match(time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << time;
    double seconds = Number("SECONDS()");
    EXPECT_GE(seconds, 0);
    EXPECT_LT(seconds, 86400);
    EXPECT_EQ(seconds, std::trunc(seconds));
}

} // namespace orv::script::test
