/*
 * Exercises TBcd scaled decimals, TVariant conversions and comparisons, FormatFloat display
 * patterns, format settings read from locales, and date parsing. Several tests loop over
 * DisplaySeparators, hold a TDisplaySeparator for each pass, and build the expected text through
 * Shown with the same separator, so one expectation covers every separator. Tests that assign to
 * the shared FormatSettings() copy it first and assign the copy back at the end, because later
 * tests read the same object.
 */
#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/Variant.h"

#include "testsupport/CommaLocale.h"
#include "testsupport/DisplaySeparator.h"

#include <gtest/gtest.h>

#include <utility>

using namespace orv::platform::base;
using orv::testing::DisplaySeparators;
using orv::testing::Shown;
using orv::testing::TDisplaySeparator;

TEST(Variant, ScaledNumbersStayExact)
{
    // A TBcd keeps an integer Value and a decimal Scale, and the number is Value divided by ten to
    // the Scale: "-1234.5" gives -12345 at scale 1.
    TBcd b;
    ASSERT_TRUE(TBcd::TryParse("-1234.5", b));
    EXPECT_EQ(b.Value, -12345);
    EXPECT_EQ(b.Scale, 1);
    EXPECT_EQ(b.Rescaled(3).ToString(), "-1234.500");
    // 1.25 rescaled to one decimal lies exactly halfway, and it rounds away from zero: to 1.3 here
    // and to -1.3 on the next line.
    EXPECT_EQ((TBcd{125, 2}).Rescaled(1).ToString(), "1.3");   // half away from zero
    EXPECT_EQ((TBcd{-125, 2}).Rescaled(1).ToString(), "-1.3");
    // When there are fewer digits than the scale, leading zeros are added: 5 at scale 4 is 0.0005.
    EXPECT_EQ((TBcd{5, 4}).ToString(), "0.0005");
    // In double arithmetic 0.1 + 0.2 lands just above 0.3, yet FromDouble at scale 2 still yields
    // 30, that is 0.30.
    EXPECT_EQ(TBcd::FromDouble(0.1 + 0.2, 2).Value, 30);
    // Rescaling INT64_MAX by two places multiplies it by 100, which is beyond int64, so it throws
    // instead of wrapping.
    EXPECT_THROW((TBcd{INT64_MAX, 0}).Rescaled(2), Exception);
    EXPECT_FALSE(TBcd::TryParse("1.2.3", b));
    EXPECT_FALSE(TBcd::TryParse("", b));
    // Twenty digits exceed the 19 that an int64 can hold, so parsing fails.
    EXPECT_FALSE(TBcd::TryParse("99999999999999999999", b));
    // 1.00 and 1 compare equal even though their scales differ.
    EXPECT_EQ((TBcd{100, 2}).Compare(TBcd{1, 0}), 0);
    // Shown, the exact text takes the separator of the windows, and reads back.
    for (char separator : DisplaySeparators) {
        const TDisplaySeparator shown(separator);
        // 12.3450 at scale 4 shows as "12.345", because the trailing zero is dropped.
        const std::string text = TVariant(TBcd{123450, 4}).AsString();
        EXPECT_EQ(Shown("12.345", separator), text);
        ASSERT_TRUE(TBcd::TryParse(text, b));
        EXPECT_EQ(12345, b.Value);
        ASSERT_TRUE(TBcd::TryParse("12.345", b)) << "a point is always read";
        EXPECT_EQ(12345, b.Value);
    }
}

TEST(Variant, ConversionsAndErrors)
{
    EXPECT_TRUE(TVariant::Null().IsNull());
    EXPECT_EQ(TVariant::Null().AsString(), "");
    // A null converts to empty text but not to an integer.
    EXPECT_THROW(TVariant::Null().AsInteger(), Exception);
    EXPECT_EQ(TVariant("42").AsInteger(), 42);
    // AsInteger refuses text with a fraction rather than truncating it.
    EXPECT_THROW(TVariant("4.5").AsInteger(), Exception);
    EXPECT_THROW(TVariant("abc").AsDouble(), Exception);
    EXPECT_EQ(TVariant(std::int64_t(1) << 40).AsDouble(), 1099511627776.0);
    // 2^40, that is 1099511627776, converts exactly to double, yet AsInteger refuses it.
    EXPECT_THROW(TVariant(std::int64_t(1) << 40).AsInteger(), Exception);
    EXPECT_DOUBLE_EQ(TVariant(TBcd{-250, 2}).AsDouble(), -2.5);
    for (char separator : DisplaySeparators) {
        const TDisplaySeparator shown(separator);
        EXPECT_EQ(Shown("2.5", separator), TVariant(2.5).AsString());
        EXPECT_DOUBLE_EQ(2.5, TVariant(TVariant(2.5).AsString()).AsDouble());
    }
    EXPECT_TRUE(TVariant("true").AsBoolean());
    // Dates show day first, separated by dots, with seconds added.
    EXPECT_EQ(TVariant::Date(EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 0, 0)).AsString(),
              "29.02.2024 13:05:00");
    // Bytes that contain a zero byte keep their full length of 2 through AsString.
    EXPECT_EQ(TVariant::Bytes(std::string("\0\1", 2)).AsString().size(), 2u);
    // Currency rescales 1.5 to four decimals, giving Value 15000.
    EXPECT_EQ(TVariant::Currency(TBcd{15, 1}).AsBcd().Value, 15000);
}

TEST(Variant, CompareAcrossKinds)
{
    EXPECT_EQ(VarCompare(TVariant(5), TVariant(std::int64_t(5))), 0);
    // Values of different kinds are compared by value: 5.00 as TBcd equals the integer 5, and 4.99
    // as a double sorts below it.
    EXPECT_EQ(VarCompare(TVariant(TBcd{500, 2}), TVariant(5)), 0);
    EXPECT_LT(VarCompare(TVariant(4.99), TVariant(TBcd{500, 2})), 0);
    // Null sorts before any number, even zero.
    EXPECT_LT(VarCompare(TVariant::Null(), TVariant(0)), 0);
    // The third argument selects case-insensitive comparison.
    EXPECT_EQ(VarCompare(TVariant("abc"), TVariant("ABC"), true), 0);
    EXPECT_NE(VarCompare(TVariant("abc"), TVariant("ABC"), false), 0);
}

TEST(FormatText, DisplayFormats)
{
    // Each case pairs a pattern and a value with the expected text written with a point, which
    // Shown adapts to the separator under test. -0.001 rounded to 0.00 loses its sign, and "0."
    // rounds to a whole number (12.6 gives 13). Sections split by ';' cover positive, negative and
    // zero values, '#' drops a leading zero, a quoted part is copied literally, and an empty
    // pattern gives the general form.
    struct Case
    {
        const char* format;
        double value;
        const char* text;
    } cases[] = {
        {"0.00", 1234.5, "1234.50"},
        {"0.00", -0.001, "0.00"},
        {"0.000", 2.0 / 3, "0.667"},
        {"0.", 12.6, "13"},
        {"0.00.;-0.00.", 1234.5, "1234.50"},
        {"0.00.;-0.00.", -1234.5, "-1234.50"},
        {"#.##", 0.5, ".5"},
        {"#,##0.00", 1234567.891, "1 234 567.89"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0.00 'rub'", 3, "3.00 rub"},
        {"", 0.25, "0.25"},
    };
    for (char separator : DisplaySeparators) {
        const TDisplaySeparator shown(separator);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.format) + " with " + separator);
            EXPECT_EQ(Shown(c.text, separator), FormatFloat(c.format, c.value));
        }
    }
}

TEST(FormatText, LocaleGivesSeparatorsAndDateFormat)
{
    // The C locale: a point, no thousands grouping, month first.
    TFormatSettings c;
    // ReadLocaleFormats fills the settings from the named locale and reports whether the locale
    // exists.
    ASSERT_TRUE(ReadLocaleFormats(c, "C"));
    EXPECT_EQ(c.DecimalSeparator, '.');
    EXPECT_EQ(c.ThousandSeparator, "");
    EXPECT_EQ(c.ShortDateFormat, "mm/dd/yy");
    // With an empty thousands separator, the grouping in the pattern adds nothing.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, c), "1234567.89");

    // A locale the system lacks changes nothing.
    TFormatSettings kept{"'", ',', "yyyy-mm-dd"};
    EXPECT_FALSE(ReadLocaleFormats(kept, "xx_NOWHERE.UTF-8"));
    EXPECT_EQ(kept.ThousandSeparator, "'");
    EXPECT_EQ(kept.DecimalSeparator, ',');
    EXPECT_EQ(kept.ShortDateFormat, "yyyy-mm-dd");
    // The sign goes before the grouped digits, and both separators come from the settings.
    EXPECT_EQ(FormatFloat("#,##0.00", -1234567.891, kept), "-1'234'567,89");
    EXPECT_EQ(FormatFloat("", 0.25, kept), "0,25");
}

// The C library's locale (a comma on a Russian machine) changes nothing:
// the separators are the settings' alone, so an empty amount shows "0,00"
// with Russian settings, never "0 ,00", and with an English user's point the
// windows show a point whatever the C library says.
TEST(FormatText, SeparatorsAreTheSettingsWhateverTheLocale)
{
    // Switches the C library's numeric locale to a comma for the rest of the test.
    ORV_IN_COMMA_LOCALE(locale);
    TFormatSettings russian{" ", ',', "dd.mm.yyyy"};
    EXPECT_EQ(FormatFloat("#,##0.00", 0, russian), "0,00");
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.56, russian), "1 234,56");
    EXPECT_EQ(FormatFloat("0.00", 12, russian), "12,00");
    EXPECT_EQ(FloatToStr(1.5, russian), "1,5");
    // From here on, calls that take no settings argument show a point while this TDisplaySeparator
    // is held.
    const TDisplaySeparator english('.');
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.56), "1 234.56");
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    double v = 0;
    // Spaces around the number are ignored when reading.
    ASSERT_TRUE(TryStrToFloat(" 2.5 ", v));
    EXPECT_EQ(v, 2.5);
}

// What the windows show follows the user's formats: a Russian user's comma
// in every number shown, a point for an English user, as read from the
// locale; typed numbers read back to the value.
TEST(FormatText, ShownNumbersTakeTheUsersDecimalSeparator)
{
    TFormatSettings& user = FormatSettings();
    // The shared settings are copied so the loop can overwrite them and restore them afterwards.
    const TFormatSettings kept = user;
    const struct
    {
        const char* locale;
        const char* floatText;
        const char* formatted;
    } cases[] = {{"C", "1234.5", "1 234.50"}, {"ru_RU.UTF-8", "1234,5", "1 234,50"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Starting from default settings each time means a case sees only what its own locale
        // provides.
        user = TFormatSettings();
        if (!ReadLocaleFormats(user, c.locale)) {
            // A missing locale counts as a failure, but the remaining cases still run.
            ADD_FAILURE() << "no locale " << c.locale << " (scripts/setup.sh generates it)";
            continue;
        }
        EXPECT_EQ(c.floatText, FloatToStr(1234.5));
        EXPECT_EQ(c.floatText, TVariant(1234.5).AsString());
        // The thousands separator is a space under both locales.
        EXPECT_EQ(c.formatted, FormatFloat("#,##0.00", 1234.5));
        double v = 0;
        // Text produced with the current settings reads back to the same value.
        ASSERT_TRUE(TryStrToFloat(FloatToStr(1234.5), v));
        EXPECT_EQ(1234.5, v);
    }
    user = kept;
}

// What a person types is read with the separator the program shows them too:
// "1234,56" on a machine whose numbers show a decimal comma.
TEST(FormatText, TypedNumbersTakeTheUsersDecimalSeparator)
{
    TFormatSettings& user = FormatSettings();
    const TFormatSettings kept = user;
    struct Case {
        char decimal;
        const char* thousands;
        const char* typed;
        bool read;
        double value;
    };
    // When a comma is the decimal separator, a point is accepted too. A comma is refused when it
    // is not the decimal separator, or when it is also the thousands separator.
    const Case cases[] = {
        {',', " ", "1234,56", true, 1234.56},
        {',', " ", "1234.56", true, 1234.56},
        {'.', ",", "1234,56", false, 0},
        {',', ",", "1234,56", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.decimal) + " " + c.typed);
        user.DecimalSeparator = c.decimal;
        user.ThousandSeparator = c.thousands;
        double v = 0;
        EXPECT_EQ(c.read, TryStrToFloat(c.typed, v));
        if (c.read) {
            EXPECT_DOUBLE_EQ(c.value, v);
        }
    }
    user = kept;
}

TEST(FormatText, DatesReadBack)
{
    TDateTime d = 0;
    // A single-digit day and month are accepted and shown zero-padded, with seconds added.
    ASSERT_TRUE(TryStrToDateTime("1.2.2023 10:20", d));
    EXPECT_EQ(DateTimeToStr(d), "01.02.2023 10:20:00");
    // Two-digit years: 00 to 49 are this century, 50 to 99 the last.
    const std::pair<const char*, const char*> years[] = {
        {"31.12.99", "31.12.1999"}, {"1.1.50", "01.01.1950"}, {"31.12.49", "31.12.2049"}, {"1.1.00", "01.01.2000"}};
    for (const auto& [text, date] : years) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(TryStrToDateTime(text, d));
        EXPECT_EQ(DateToStr(d), date);
    }
    // A day past the end of its month, hour 25 and text that is not a date are all refused.
    EXPECT_FALSE(TryStrToDateTime("31.02.2023", d));
    EXPECT_FALSE(TryStrToDateTime("1.1.2023 25:00", d));
    EXPECT_FALSE(TryStrToDateTime("x", d));
}
