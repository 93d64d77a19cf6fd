/*
 * Tests the value holder on its own, with no database. Each test stores a value through one setter
 * and reads it back through others, expecting either the converted value or a client error when
 * the value does not fit or cannot be parsed. The tests cover scaled integers, parsing of text and
 * reading null.
 */
#include "platform/db/IBXSQLVar.h"

#include "platform/base/DateTime.h"
#include "platform/db/IBError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace orv::platform;
using namespace orv::platform::db;

TEST(XSQLVarTest, ScaledIntegersStayExactAndConvert)
{
    // asInt expects rounding half away from zero: -0.05 and ±0.25 give 0, -1.50 gives -2, 1.50
    // gives 2, and 999999999999999.999 gives 10^15.
    const struct
    {
        std::int64_t value;
        int scale;
        const char* text;
        std::int64_t asInt;
    } cases[] = {
        {12345, -2, "123.45", 123},
        {-5, -2, "-0.05", 0},
        {25, -2, "0.25", 0},
        {-25, -2, "-0.25", 0},
        {-150, -2, "-1.50", -2},
        {150, -2, "1.50", 2},
        {7, 0, "7", 7},
        {std::numeric_limits<std::int64_t>::min(), 0, "-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {999999999999999999LL, -3, "999999999999999.999", 1000000000000000LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TIBXSQLVAR v;
        v.SetAsScaled(c.value, c.scale);
        EXPECT_EQ(v.AsString(), c.text);
        EXPECT_EQ(v.AsInt64(), c.asInt);
        EXPECT_EQ(v.AsScaled(c.scale), c.value);
    }
    TIBXSQLVAR big;
    big.SetAsInt64(std::numeric_limits<std::int64_t>::max());
    // Multiplying the largest int64 by 100 overflows, and the value also does not fit 32 bits, so
    // both reads throw instead of wrapping.
    EXPECT_THROW(big.AsScaled(-2), EIBClientError);
    EXPECT_THROW(big.AsInteger(), EIBClientError);
}

TEST(XSQLVarTest, TextConvertsOrFailsClearly)
{
    TIBXSQLVAR v;
    // Surrounding spaces are ignored, and a comma is accepted as the decimal separator.
    v.SetAsString(" 12,50 ");
    EXPECT_EQ(v.AsScaled(-2), 1250);
    EXPECT_DOUBLE_EQ(v.AsDouble(), 12.5);
    // Exponent notation is accepted, so 1e3 reads as 1000.
    v.SetAsString("1e3");
    EXPECT_EQ(v.AsInteger(), 1000);
    v.SetAsString("2021-03-04 05:06:07.8");
    EXPECT_DOUBLE_EQ(v.AsDateTime(), base::EncodeDate(2021, 3, 4) + base::EncodeTime(5, 6, 7, 800));
    // Day.month.year text is accepted as well as ISO order.
    v.SetAsString("04.03.2021");
    EXPECT_DOUBLE_EQ(v.AsDateTime(), base::EncodeDate(2021, 3, 4));
    v.SetAsString("yes");
    EXPECT_TRUE(v.AsBoolean());

    // Text bound to a numeric parameter goes through AsScaled.
    const char* bad[] = {"abc", "12abc", "", "1.2.3", "1,2.3"};
    // Trailing letters, empty text and more than one separator all throw rather than giving a
    // partial value.
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        v.SetAsString(text);
        EXPECT_THROW(v.AsDouble(), EIBClientError);
        EXPECT_THROW(v.AsScaled(-2), EIBClientError);
    }
    // February 30 does not exist and is refused rather than rolled over.
    v.SetAsString("2021-02-30");
    EXPECT_THROW(v.AsDateTime(), EIBClientError);
}

TEST(XSQLVarTest, NullReadsAsEmptyValues)
{
    TIBXSQLVAR v;
    v.SetAsInteger(5);
    v.Clear();
    EXPECT_TRUE(v.IsNull());
    EXPECT_EQ(v.AsString(), "");
    EXPECT_EQ(v.AsInteger(), 0);
    EXPECT_EQ(v.AsDouble(), 0);
    EXPECT_FALSE(v.AsBoolean());
}
