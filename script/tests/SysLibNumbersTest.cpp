// Number functions called from script text.
#include "script/tests/SysLibTest.h"

namespace orv::script::test {

#define ARGS(f) "!Error in function arguments \"" f "\"\n"

// ROUND rounds halves away from zero. This also holds for decimal halves such as 1.005 and 2.675,
// which a double holds just below the half. A negative count rounds to tens or hundreds, so 1250
// becomes 1300. A huge positive count leaves the value as it is, and a huge negative one gives 0.
TEST_F(SysLibTest, NumberFunctions)
{
    // MOD truncates both operands to integers, so 7.6 acts as 7 and a divisor of 0.4 as zero. It
    // keeps the dividend's sign and rejects values outside the 32-bit integer range. MIN and MAX
    // compare strings by their characters, accept dates, give NULL with no arguments and reject
    // mixed types or NIL.
    Check({
        {"ROUND(2.5)", "3"},
        {"ROUND(-2.5)", "-3"},
        {"ROUND(2.4)", "2"},
        {"ROUND(1234.5, -2)", "1200"},
        {"ROUND(1250, -2)", "1300"},
        {"ROUND(1.005, 2)", "1.01"},
        {"ROUND(-1.005, 2)", "-1.01"},
        {"ROUND(2.675, 2)", "2.68"},
        {"ROUND(1.23456, 3)", "1.235"},
        {"ROUND(1.5, NIL)", "2"},
        {"ROUND(1.5, 400)", "1.5"},
        {"ROUND(123, -400)", "0"},
        {"ROUND(1.5, 99999999)", "1.5"},
        {"ROUND('1')", ARGS("ROUND") "Expected \"Double\", but is found \"String\".\nindex \"0\""},
        {"INT(2.7)", "2"},
        {"INT(-2.7)", "-2"},
        {"INT(100000000000.5)", "100000000000"},
        {"ABS(-3)", "3"},
        {"ABS(3)", "3"},
        {"MOD(7, 3)", "1"},
        {"MOD(-7, 3)", "-1"},
        {"MOD(7, -3)", "1"},
        {"MOD(7.6, 3)", "2"},
        {"MOD(-2147483648, -1)", "0"},
        {"MOD(7, 0)", ARGS("MOD") "Division by zero"},
        {"MOD(7, 0.4)", ARGS("MOD") "Division by zero"},
        {"MOD(5000000000, 3)", ARGS("MOD") "Integer out of range \"5000000000\""},
        {"MOD(7)", ARGS("MOD") "Expected \"Double\", but is found \"UNKNOWN\".\nindex \"1\""},
        {"LOG(1)", "0"},
        {"ROUND(LOG(100), 6)", "4.60517"},
        {"LOG(0)", ARGS("LOG") "Invalid floating point operation"},
        {"LOG(-1)", ARGS("LOG") "Invalid floating point operation"},
        {"SQRT(16)", "4"},
        {"SQRT(0)", "0"},
        {"SQRT(-1)", ARGS("SQRT") "Invalid floating point operation"},
        {"MAX(1, 5, 3)", "5"},
        {"MIN(4, 2, 8)", "2"},
        {"MAX('b', 'abc')", "'b'"},
        {"MIN('ab', 'abc')", "'ab'"},
        // 'abc' = 'ab': the first of equal ones stays.
        {"MAX('abc', 'ab')", "'abc'"},
        {"MAX(CTOD('01.02.2020'), CTOD('01.03.2020'))", "01.03.2020"},
        {"MAX(7)", "7"},
        {"MAX()", "NULL"},
        {"MIN()", "NULL"},
        {"MAX(1, 'a')", ARGS("MAX") "Unsupported types \"String\" and \"Double\""},
        {"MAX(1, NIL)", ARGS("MAX") "Unsupported types \"UNKNOWN\" and \"Double\""},
    });
}

} // namespace orv::script::test
