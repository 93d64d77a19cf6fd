/*
 * Checks that number text is written and read independently of the process locale.
 * ORV_IN_COMMA_LOCALE puts each test under a comma-separator locale, and writing must still
 * produce '.' text. NumberText gives text that reads back bit for bit, while the fixed and general
 * forms match the C locale's printf. ParseNumber accepts only a whole string holding one number
 * and leaves its output untouched on refusal, whereas ParseNumberPrefix reads a leading number and
 * reports how many characters it used.
 */
#include "platform/base/NumberText.h"

#include "testsupport/CommaLocale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace orv::platform::base;

namespace {

// Every double a file holds reads back bit for bit, under a comma locale too.
TEST(NumberText, RoundTripsExactlyUnderACommaLocale)
{
    ORV_IN_COMMA_LOCALE(locale);
    // -0.0 and the smallest subnormal 5e-324 are the edge cases: the sign of zero must survive,
    // and so must a value with almost no precision left.
    const double values[] = {0.0, -0.0, 0.1, 0.3, 2.5, -1234.56, 1.0 / 3, 1e20, 1e-300, 5e-324,
                             std::numeric_limits<double>::max(), 123456789012345678.0};
    for (double v : values) {
        SCOPED_TRACE(v);
        const std::string text = NumberText(v);
        EXPECT_EQ(text.find(','), std::string::npos);
        double back = 42;
        ASSERT_TRUE(ParseNumber(text, back)) << text;
        // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign is checked separately.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
        EXPECT_EQ(back, v);
    }
    EXPECT_EQ(NumberText(2.5), "2.5");
    EXPECT_EQ(NumberText(0.1), "0.1");
}

TEST(NumberText, WritesAsTheCLocalesPrintfWhateverTheLocale)
{
    ORV_IN_COMMA_LOCALE(locale);
    struct Case
    {
        const char* name;
        std::string got, expected;
    } cases[] = {
        {"fixed 2", NumberTextFixed(12, 2), "12.00"},
        {"fixed rounds", NumberTextFixed(1.005, 2), "1.00"},
        {"fixed negative", NumberTextFixed(-0.5, 1), "-0.5"},
        {"fixed 0", NumberTextFixed(2.5, 0), "2"},
        {"fixed huge", NumberTextFixed(1e300, 2).substr(0, 5), "10000"},
        {"general 15", NumberTextGeneral(5.41421356237309505, 15), "5.41421356237309"},
        {"general 15 whole", NumberTextGeneral(100, 15), "100"},
        {"general drops zeros", NumberTextGeneral(1.5, 15), "1.5"},
        {"general 17", NumberTextGeneral(0.1, 17), "0.10000000000000001"},
        {"general exponent", NumberTextGeneral(1e20, 15), "1e+20"},
        {"infinity", NumberText(std::numeric_limits<double>::infinity()), "inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

// What writers of this program ever wrote reads back: printf's forms with a
// '+', exponents, infinities and magnitudes beyond the range.
TEST(NumberText, ReadsWhatEarlierWritersWrote)
{
    ORV_IN_COMMA_LOCALE(locale);
    struct Case
    {
        const char* text;
        double expected;
    } cases[] = {
        {"2.5", 2.5},
        {"+2.5", 2.5},
        {"-0.10000000000000001", -0.1},
        {"1e+20", 1e20},
        {"1E-3", 0.001},
        {"12.", 12},
        {".5", 0.5},
        {"1e9999", std::numeric_limits<double>::infinity()},
        {"-1e9999", -std::numeric_limits<double>::infinity()},
        {"1e-9999", 0},
        {"-inf", -std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 42;
        ASSERT_TRUE(ParseNumber(c.text, v));
        EXPECT_EQ(v, c.expected);
    }
    double nan = 0;
    // NaN never equals itself, so it is checked with isnan instead of through the table.
    EXPECT_TRUE(ParseNumber("nan", nan));
    EXPECT_TRUE(std::isnan(nan));
}

TEST(NumberText, RefusesWhatIsNotOneWholeNumber)
{
    ORV_IN_COMMA_LOCALE(locale);
    // Blanks, commas, hex and a lone sign are all refused. Each check also shows that v keeps its
    // old 42 on failure.
    for (const char* text : {"", " 1", "1 ", "2,5", "1.2.3", "abc", "+", "-", "+-1", "1e", "0x10", "1,000"}) {
        SCOPED_TRACE(text);
        double v = 42;
        EXPECT_FALSE(ParseNumber(text, v));
        EXPECT_EQ(v, 42);
    }
}

TEST(NumberText, PrefixReadsTheLeadingNumberOnly)
{
    ORV_IN_COMMA_LOCALE(locale);
    double v = 0;
    // The return value is the count of characters consumed: "10.5)" stops at ')' after 4. "3,5"
    // stops after 1, because a comma is never a decimal separator. 0 means no number, and v is
    // left alone.
    EXPECT_EQ(ParseNumberPrefix("10.5)", v), 4u);
    EXPECT_EQ(v, 10.5);
    EXPECT_EQ(ParseNumberPrefix("3,5", v), 1u);
    EXPECT_EQ(v, 3);
    v = 42;
    EXPECT_EQ(ParseNumberPrefix("x1", v), 0u);
    EXPECT_EQ(v, 42);
    long double l = 0;
    // The long double overload keeps 1e400 finite, beyond the reach of double.
    ASSERT_TRUE(ParseNumber("1e400", l));
    EXPECT_GT(l, 1e300L);
}

} // namespace
