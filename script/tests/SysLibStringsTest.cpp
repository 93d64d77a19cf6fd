// String functions called from script text.
#include "script/tests/SysLibTest.h"

#include "platform/base/FormatText.h"
#include "platform/base/Text.h"
#include "testsupport/CommaLocale.h"

namespace orv::script::test {

#define ARGS(f) "!Error in function arguments \"" f "\"\n"

// LEN takes strings and arrays and fails plainly on anything else. ISDIGIT accepts a signed
// decimal with exponent after leading spaces, but not trailing ones. VAL reads digits after
// leading spaces up to the first character that cannot continue the number, and gives 0 when the
// text starts with a minus. CHR takes the code modulo 256 and rounds halves to even, so 65.5 and
// 66.5 both give 66. CHR(0) gives an empty string.
TEST_F(SysLibTest, StringFunctions)
{
    // SUBSTR counts a negative start from the end and clamps a start before the text; a zero or
    // negative length gives an empty string. SPACE, REPLICATE and PADR report Out of memory for a
    // huge result, and Integer out of range for a count past the integer range. PADC puts the odd
    // pad character on the left and uses only the first pad character. PADR falls back to spaces
    // for an empty or non-string pad.
    Check({
        {"LEN('abc')", "3"},
        {"LEN('')", "0"},
        {"LEN({1, 2})", "2"},
        {"LEN(5)", ARGS("LEN") "Error in function arguments \"LEN\"\n"},
        {"LEN()", ARGS("LEN") "Error in function arguments \"LEN\"\n"},
        {"UPPER('abc xyz')", "'ABC XYZ'"},
        {"LOWER('ABC')", "'abc'"},
        {"UPPER(5)", ARGS("UPPER") "Expected \"String\", but is found \"Double\".\nindex \"0\""},
        {"UPPER()", ARGS("UPPER") "Expected \"String\", but is found \"UNKNOWN\".\nindex \"0\""},
        {"ISUPPER('AB1')", ".T."},
        {"ISUPPER('Ab')", ".F."},
        {"ISLOWER('ab')", ".T."},
        {"ISUPPER('12') .AND. ISLOWER('12')", ".T."},
        {"ISALPHA('abc')", ".T."},
        {"ISALPHA('_x')", ".T."},
        {"ISALPHA('1a')", ".F."},
        {"ISALPHA('')", ".F."},
        {"ISDIGIT('123')", ".T."},
        {"ISDIGIT('  -1.5e3')", ".T."},
        {"ISDIGIT('1.2.3')", ".F."},
        {"ISDIGIT('12a')", ".F."},
        {"ISDIGIT('12 ')", ".F."},
        {"ISDIGIT('')", ".F."},
        {"ISDIGIT('.')", ".F."},
        {"VAL('  42')", "42"},
        {"VAL('-42')", "0"},
        {"VAL(' 12.5kg')", "12.5"},
        {"VAL('1.2.3')", "1.2"},
        {"VAL('')", "0"},
        {"VAL('.')", "0"},
        {"VAL('abc')", "0"},
        {"VAL(5)", ARGS("VAL") "Expected \"String\", but is found \"Double\".\nindex \"0\""},
        {"CHR(65)", "'A'"},
        {"CHR(321)", "'A'"},
        {"CHR(0)", "''"},
        {"CHR(-191)", "'A'"},
        {"CHR(65.5)", "'B'"},
        {"CHR(66.5)", "'B'"},
        {"ASC('A')", "65"},
        {"ASC('')", "0"},
        {"ASC(CHR(200))", "200"},
        {"SUBSTR('abcdef', -2)", "'ef'"},
        {"SUBSTR('abcdef', 0)", "''"},
        {"SUBSTR('abcdef', 2, 3)", "'bcd'"},
        {"SUBSTR('abcdef', 2)", "'bcdef'"},
        {"SUBSTR('abcdef', 2, NIL)", "'bcdef'"},
        {"SUBSTR('abcdef', 5, 10)", "'ef'"},
        {"SUBSTR('abcdef', 7)", "''"},
        {"SUBSTR('abcdef', 2, 0)", "''"},
        {"SUBSTR('abcdef', 2, -1)", "''"},
        {"SUBSTR('abcdef', -10, 2)", "'ab'"},
        {"SUBSTR('abc', 1, 5000000000)", "!Error in function arguments \"SUBSTR\"\nInteger out of range \"5000000000\""},
        {"SUBSTR('abc')", ARGS("SUBSTR") "Expected \"Double\", but is found \"UNKNOWN\".\nindex \"1\""},
        {"ALLTRIM('  a b  ')", "'a b'"},
        {"ALLTRIM(CHR(9) + 'x' + CHR(13) + CHR(10))", "'x'"},
        {"LTRIM('  a  ')", "'a  '"},
        {"RTRIM('  a  ')", "'  a'"},
        {"LEFT('abc', 2)", "'ab'"},
        {"LEFT('abc', 5)", "'abc'"},
        {"LEFT('abc', 0)", "''"},
        {"LEFT('abc', -1)", "''"},
        {"RIGHT('abcdef', 2)", "'ef'"},
        {"RIGHT('abc', 5)", "'abc'"},
        {"RIGHT('abc', 0)", "''"},
        {"RIGHT('abc', -2)", "''"},
        {"SPACE(3)", "'   '"},
        {"SPACE(0)", "''"},
        {"SPACE(-5)", "''"},
        {"SPACE(2000000000)", ARGS("SPACE") "Out of memory"},
        {"SPACE(1000000000000)", ARGS("SPACE") "Integer out of range \"1000000000000\""},
        {"REPLICATE('ab', 3)", "'ababab'"},
        {"REPLICATE('', 5)", "''"},
        {"REPLICATE('ab', 0)", "''"},
        {"REPLICATE('ab', -3)", "''"},
        {"REPLICATE('abcd', 1000000000)", ARGS("REPLICATE") "Out of memory"},
        {"PADR('ab', 5)", "'ab   '"},
        {"PADL('ab', 5, '*')", "'***ab'"},
        {"PADC('ab', 5, '*')", "'**ab*'"},
        {"PADC('ab', 6, '-+')", "'--ab--'"},
        {"PADL('abcdef', 3)", "'abc'"},
        {"PADR('abcdef', 3)", "'abc'"},
        {"PADC('abcdef', -1)", "''"},
        {"PADR('ab', 4, '')", "'ab  '"},
        {"PADR('ab', 4, 7)", "'ab  '"},
        {"PADR('ab', 2000000000)", ARGS("PADR") "Out of memory"},
        {"AT('cd', 'abcdcd')", "3"},
        {"AT('x', 'abc')", "0"},
        {"AT('', 'abc')", "0"},
        {"RAT('a', 'aba')", "NULL"},
        {"STRTRAN('a', 'b')", "NULL"},
    });
}

TEST_F(SysLibTest, CaseConversionCoversTheCodePage)
{
    // Cyrillic letters of the single-byte code page, not only A-Z.
    std::string lower = platform::base::FromUtf8("\xd0\xb0\xd0\xb1\xd0\xb2");  // "abv" in Cyrillic
    // The expected capitals come from the same platform conversion.
    std::string upper = platform::base::UpperCase(lower);
    // If the code page left these letters unchanged, the checks below would prove nothing.
    ASSERT_NE(lower, upper);
    // s is declared in script and then given the bytes directly, so the single-byte letters do not
    // pass through script text.
    Run("PUBLIC s := ''");
    TEvalValue v = TEvalValue::FromString(lower);
    eval->Variables.Find("S")->SetValue(nullptr, nullptr, v, false);
    EXPECT_EQ(Show("UPPER(s)"), "'" + upper + "'");
    EXPECT_EQ(Show("ISLOWER(s)"), ".T.");
    EXPECT_EQ(Show("ISUPPER(s)"), ".F.");
    // Lowering the capitals gives back the original letters.
    EXPECT_EQ(Show("LOWER(UPPER(s)) == s"), ".T.");
}

// STR's default width is 20, with five decimals for a non-whole number and none for a whole one. A
// number that does not fit fills the width with asterisks: STR(1, 3, 2) needs the four characters
// of 1.00. A zero or negative width gives an empty string, and negative decimals count as none.
// Negative zero prints without a sign. STRZERO puts its zeros after the minus.
TEST_F(SysLibTest, StrWidthsAndDecimals)
{
    Check({
        {"STR(5)", "'                   5'"},
        {"STR(5.5)", "'             5.50000'"},
        {"STR(-5.5)", "'            -5.50000'"},
        {"STR(123456, 3)", "'***'"},
        {"STR(5, 3)", "'  5'"},
        {"STR(5.7, 3)", "'  6'"},
        {"STR(3.14159, 6, 2)", "'  3.14'"},
        {"STR(2.675, 6, 1)", "'   2.7'"},
        {"STR(-1, 2)", "'-1'"},
        {"STR(-10, 2)", "'**'"},
        {"STR(1, 3, 2)", "'***'"},
        {"STR(1, 4, 2)", "'1.00'"},
        {"STR(5, 0)", "''"},
        {"STR(5, -3)", "''"},
        {"STR(5, 5, -2)", "'    5'"},
        {"STR(5, 5, 1000000)", "'*****'"},
        {"STR(1000000000000000000000, 10)", "'**********'"},
        {"STR(0 * -1, 3)", "'  0'"},
        {"STR(5, NIL, 2)", "'                5.00'"},
        {"STR('5')", ARGS("STR") "Expected \"Double\", but is found \"String\".\nindex \"0\""},
        {"STR(5, '3')", ARGS("STR") "Expected \"Double\", but is found \"String\".\nindex \"1\""},
        {"STRZERO(-5, 5)", "'-0005'"},
        {"STRZERO(5, 3)", "'005'"},
        // The lone number takes five decimals in the standard width of 20.
        {"STRZERO(5)", "'00000000000005.00000'"},
        {"STRZERO(-1.5, 8, 2)", "'-0001.50'"},
        {"STRZERO(123456, 3)", "'***'"},
        {"STRZERO(12, 2)", "'12'"},
        {"STRZERO(-12, 3)", "'-12'"},
    });
}

TEST_F(SysLibTest, StrUsesTheEngineDecimalSeparator)
{
    // Only the engine's separator is set here, and STR and STRZERO write it in place of the point.
    EvalSettings().DecimalSeparator = ',';
    EXPECT_EQ(Show("STR(5.25, 6, 2)"), "'  5,25'");
    EXPECT_EQ(Show("STRZERO(-5.25, 7, 2)"), "'-005,25'");
}

// A machine whose decimal separator is separator: the display formats and
// the engine both say so, as they do on a machine of that locale; the point
// comes back with the object.
class TSeparatorMachine
{
public:
    // Saves the display separator before changing it, so the destructor can put it back.
    explicit TSeparatorMachine(char separator) : m_display(platform::base::FormatSettings().DecimalSeparator)
    {
        platform::base::FormatSettings().DecimalSeparator = separator;
        EvalSettings().DecimalSeparator = separator;
    }
    ~TSeparatorMachine()
    {
        platform::base::FormatSettings().DecimalSeparator = m_display;
        // The engine returns to the point whatever it held before.
        EvalSettings().DecimalSeparator = '.';
    }
    // Not copyable, so the restore runs once per machine.
    TSeparatorMachine(const TSeparatorMachine&) = delete;
    TSeparatorMachine& operator=(const TSeparatorMachine&) = delete;

private:
    char m_display;
};

TEST_F(SysLibTest, ValReadsTheDecimalCommaOnACommaMachine)
{
    ORV_IN_COMMA_LOCALE(locale);
    const TSeparatorMachine machine(',');
    // On a comma machine VAL accepts a comma or a point as the separator. It reads one separator
    // only, so '1,2,3' and '1,2.3' stop at 1.2. A leading separator is allowed: ',75' is 0.75.
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"VAL('5,25')", 5.25},
        {"VAL('5.25')", 5.25},
        {"VAL('  0,5')", 0.5},
        {"VAL(' 12,5kg')", 12.5},
        {"VAL('1234,5678')", 1234.5678},
        {"VAL('1,2,3')", 1.2},
        {"VAL('1,2.3')", 1.2},
        {"VAL(',75')", 0.75},
    };
    for (const auto& c : cases) {
        // The failing case's script text appears in the failure message.
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(Number(c.text), c.value);
    }
}

// Whatever separator STR writes on either machine, VAL gives the number back.
TEST_F(SysLibTest, ValReadsBackWhatStrWrites)
{
    // Each STR call writes the number in its left column, and VAL of that output must give the
    // number back.
    const struct
    {
        const char* number;
        const char* str;
    } cases[] = {
        {"5.25", "STR(5.25, 6, 2)"},
        {"5.5", "STR(5.5, 10, 2)"},
        {"5.5", "STR(5.5)"},
        {"0.125", "STR(0.125, 8, 3)"},
        {"1234.5678", "STR(1234.5678, 12, 4)"},
        {"42", "STR(42, 5)"},
        {"7.05", "STRZERO(7.05, 9, 2)"},
    };
    auto check = [&](const char* machine) {
        for (const auto& c : cases) {
            // Show runs the STR call again, so a failure shows the exact text it wrote.
            SCOPED_TRACE(std::string(machine) + ": " + c.str + " gives " + Show(c.str));
            // The literal is also evaluated by the script, on the same machine as the VAL call.
            EXPECT_DOUBLE_EQ(Number(std::string("VAL(") + c.str + ")"), Number(c.number));
        }
    };
    {
        // The inner scope ends the point machine before the comma one is set up, since each
        // restores the separators on destruction.
        const TSeparatorMachine machine('.');
        check("point");
    }
    ORV_IN_COMMA_LOCALE(locale);
    const TSeparatorMachine machine(',');
    check("comma");
}

} // namespace orv::script::test
