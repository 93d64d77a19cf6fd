// Values: conversions, comparison rules, arithmetic and display.
#include "script/tests/ScriptTestSupport.h"

#include "platform/base/DateTime.h"
#include "platform/base/Text.h"

namespace orv::script::test {

class ValueTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // A date and a code block to compare with, as a host would declare them.
        TVariable* d = eval->Variables.AddVariable("D");
        // D sits just before a leap day, which the arithmetic cases rely on (D + 1, D + 2).
        d->Cell() = TEvalValue::FromDate(platform::base::EncodeDate(2024, 2, 28));
        TVariable* b = eval->Variables.AddVariable("B");
        // The block text omits the opening "{|", as the display cases show it after "$CODE:".
        b->Cell() = TEvalValue::FromBlock("x| x");
    }
};

TEST_F(ValueTest, StringComparisonFollowsXBaseRules)
{
    // '=' asks whether the left text starts with the right, so an empty right side matches
    // anything. '==' needs identical texts. '>' treats 'abc' and 'ab' as equal under the prefix
    // rule, so it is false while '>=' is true.
    const TextCase cases[] = {
        {"'abc' = 'ab'", ".T."},
        {"'ab' = 'abc'", ".F."},
        {"'abc' == 'ab'", ".F."},
        {"'abc' == 'abc'", ".T."},
        {"'' = 'x'", ".F."},
        {"'x' = ''", ".T."},
        {"'' == ''", ".T."},
        {"'' == 'x'", ".F."},
        {"'ab' <> 'abc'", ".T."},
        {"'abc' # 'ab'", ".F."},
        {"'abc' >< 'x'", ".T."},
        {"'a' < 'b'", ".T."},
        {"'b' <= 'a'", ".F."},
        {"'abc' >= 'ab'", ".T."},
        {"'abc' > 'ab'", ".F."},
    };
    CheckCases(cases);
}

// Ordering and '=' follow the users' alphabet, case-sensitive: both cases of
// a letter sit together, Ё beside Е, Latin before Cyrillic; the prefix rule
// and the exact '==' stay as they were.
TEST_F(ValueTest, StringOrderIsTheUsersAlphabet)
{
    const TextCase cases[] = {
        {"'a' < 'B'", ".T."},
        {"'Z' < 'a'", ".F."},
        {"'B' > 'a'", ".T."},
        {"'a' < 'A'", ".T."},
        {"'a' = 'A'", ".F."},
        {"'A' == 'a'", ".F."},
        {"'Aa' < 'ab'", ".T."},
        {"'ab' < 'AC'", ".T."},
        {"'Abc' = 'Ab'", ".T."},
        {"'abc' = 'AB'", ".F."},
        {"'abc' == 'abc'", ".T."},
        {"'z' < 'а'", ".T."},
        {"'е' < 'Ж'", ".T."},
        {"'Ель' < 'Ёлка'", ".T."},
        {"'ёж' < 'Жук'", ".T."},
        {"'Ёлка' < 'Анна'", ".F."},
        {"'Ё' == 'Е'", ".F."},
        {"'Ёлка' = 'Ёл'", ".T."},
        {"'ёлка' = 'Ёл'", ".F."},
        {"'Ёлка' >= 'Ель'", ".T."},
    };
    // The cases hold Cyrillic text, so each is converted with FromUtf8 before it runs instead of
    // going through CheckCases.
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Outcome(platform::base::FromUtf8(c.text)), c.expected);
    }
}

TEST_F(ValueTest, EqualityNeedsEqualKindsExceptNull)
{
    // NIL equals NIL and NULL but not 0. Comparing a number with a string throws. Logical and
    // block values cannot be ordered, and blocks cannot even be compared with '=' or '=='. Each
    // message ends with Line and Col.
    const TextCase cases[] = {
        {"x := NIL = NIL", ".T."},
        {"x := NIL == NULL", ".T."},
        {"x := NIL = 0", ".F."},
        {"x := NIL # 0", ".T."},
        {"1 = 1", ".T."},
        {".T. = .Y.", ".T."},
        {"1 = '1'", "Unsupported types \"Double\" and \"String\"\rLine 1\rCol  8"},
        {"x := NIL < NIL", "Unsupport type \"UNKNOWN\" and operations \"<\"\rLine 1\rCol  15"},
        {".T. < .F.", "Unsupport type \"Boolean\" and operations \"<\"\rLine 1\rCol  10"},
        {"B = B", "Unsupport type \"CodeBlock\" and operations \"=\"\rLine 1\rCol  6"},
        {"B == B", "Unsupport type \"CodeBlock\" and operations \"==\"\rLine 1\rCol  7"},
        {"1 >= 'a'", "Unsupported types \"Double\" and \"String\"\rLine 1\rCol  9"},
        {"D = D", ".T."},
        {"D < D + 1", ".T."},
    };
    CheckCases(cases);
}

TEST_F(ValueTest, ArithmeticByKind)
{
    // Dividing by zero gives 0. Date plus number gives a date, and a date minus a date gives days
    // (10). Number plus date is refused, so operand order matters. '' $ 'abc' is false. 1 / 3
    // shows 15 significant digits.
    const TextCase cases[] = {
        {"10 / 0", "0"},
        {"10 / 4", "2.5"},
        {"10 / 'a'", "Unsupported types \"Double\" and \"String\"\rLine 1\rCol  9"},
        {"'ab' + 'cd'", "abcd"},
        {"'' + ''", ""},
        {"'a' + 1", "Unsupported types \"String\" and \"Double\"\rLine 1\rCol  8"},
        {"'a' * 'b'", "Unsupport type \"String\" and operations \"*\"\rLine 1\rCol  10"},
        {"D + 1", "29.02.2024"},
        {"D + 2", "01.03.2024"},
        {"D - 28", "31.01.2024"},
        {"(D + 10) - D", "10"},
        {"1 + D", "Unsupported types \"Double\" and \"Date\"\rLine 1\rCol  6"},
        {"D + D", "Unsupported types \"Date\" and \"Date\"\rLine 1\rCol  6"},
        {"D * 2", "Unsupported types \"Date\" and \"Double\"\rLine 1\rCol  6"},
        {"'abc' $ 'xabcx'", ".T."},
        {"'' $ 'abc'", ".F."},
        {"'abd' $ 'xabcx'", ".F."},
        {"1 $ 2", "Unsupport type \"Double\" and operations \"$\"\rLine 1\rCol  6"},
        {".T. XOR .T.", ".F."},
        {".T. .XOR. .F.", ".T."},
        {"5 AND .T.", "Unsupport type \"Double\" and operations \"AND\"\rLine 1\rCol  10"},
        {"-'x'", "Unsupport type \"String\" and operations \"-\"\rLine 1\rCol  5"},
        {"!1", "Unsupport type \"Double\" and operations \"N\"\rLine 1\rCol  3"},
        {"-D", "Unsupport type \"Date\" and operations \"-\"\rLine 1\rCol  3"},
        {"+'x'", "x"},
        {"*3", "Unknown monadic operation \"*\"\rLine 1\rCol  3"},
        {"0.1 + 0.2", "0.3"},
        {"1 / 3", "0.333333333333333"},
    };
    CheckCases(cases);
}

TEST_F(ValueTest, DisplayTexts)
{
    // Arrays show as $ARRAY and their count, and blocks as $CODE: and the text after "{|" without
    // the closing brace. 12345678901234567 switches to exponent form at 15 significant digits, and
    // -0 shows as 0.
    const TextCase cases[] = {
        {"NIL", "NULL"}, {".T.", ".T."}, {"FALSE", ".F."}, {"{1, 2, 3}", "$ARRAY(3)"}, {"{}", "$ARRAY(0)"},
        {"{|a, b| a + b}", "$CODE:a, b| a + b"}, {"{| a | a }", "$CODE:a | a "}, {"'txt'", "txt"},
        {"12345678901234567", "1.23456789012346e+16"}, {"-0", "0"},
    };
    CheckCases(cases);
}

TEST_F(ValueTest, DecimalSeparatorIsAnEngineSetting)
{
    // These are engine settings, not the platform's format settings: the comma and the date
    // pattern change only what the engine displays.
    EvalSettings().DecimalSeparator = ',';
    EXPECT_EQ(Display("1.5 + 1"), "2,5");
    EvalSettings().ShortDateFormat = "yyyy-mm-dd";
    EXPECT_EQ(Display("D"), "2024-02-28");
}

TEST_F(ValueTest, EmptyTest)
{
    // Calls EvalIsEmpty directly, with the same rule as script EMPTY: a string of spaces is empty,
    // but " \t " is not.
    struct
    {
        TEvalValue value;
        bool empty;
    } cases[] = {
        {TEvalValue(), true},
        {TEvalValue::FromNumber(0), true},
        {TEvalValue::FromNumber(1), false},
        {TEvalValue::FromDate(0), true},
        {TEvalValue::FromBool(false), true},
        {TEvalValue::FromString("   "), true},
        {TEvalValue::FromString(" \t "), false},
        {TEvalValue::FromString(""), true},
        {TEvalValue::FromArray(std::make_shared<TEvalArray>()), false},
        {TEvalValue::FromBlock("|"), false},
    };
    for (auto& c : cases) {
        // The trace shows type name and display text, so a failing row can be identified.
        SCOPED_TRACE(EvalTypeName(c.value.Type) + ":" + EvalToDisplay(c.value));
        EXPECT_EQ(EvalIsEmpty(c.value), c.empty);
    }
}

TEST_F(ValueTest, TypeNamesAndLetters)
{
    // evByRef combines with a type code and prefixes its name; unknown codes such as 77 give
    // "UNKNOWN".
    EXPECT_EQ(EvalTypeName(evByRef | evString), "varByRef:String");
    EXPECT_EQ(EvalTypeName(evByRef), "varByRef:UNKNOWN");
    EXPECT_EQ(EvalTypeName(77), "UNKNOWN");
    EXPECT_EQ(EvalTypeName(evObjectRef), "Object ref");
    EXPECT_EQ(EvalTypeLetter(TEvalValue::FromBlock("|")), "B");
    EXPECT_EQ(EvalTypeLetter(TEvalValue()), "U");
    EXPECT_EQ(EvalTypeLetter(TEvalValue::FromDate(1)), "D");
}

TEST_F(ValueTest, CopiesShareArraysAndDuplicateStrings)
{
    TEvalValue a = TEvalValue::FromArray(std::make_shared<TEvalArray>());
    TEvalValue b;
    // EvalCopy shares the array, so a value added through b shows in a and they compare equal.
    // Strings are duplicated, so appending to t leaves s as "x". Clearing a leaves b's array
    // intact.
    EvalCopy(a, b);
    b.Array()->AddValue() = TEvalValue::FromNumber(1);
    EXPECT_EQ(a.Array()->Count(), 1);
    EXPECT_TRUE(EvalCompare(a, '=', b));
    TEvalValue s = TEvalValue::FromString("x"), t;
    EvalCopy(s, t);
    t.Text += "y";
    EXPECT_EQ(s.Text, "x");
    EvalClear(a);
    EXPECT_EQ(a.Type, evNull);
    EXPECT_EQ(b.Array()->Count(), 1);
}

TEST_F(ValueTest, VariantConversions)
{
    using platform::base::TVarType;
    TVariant v;
    TEvalValue d = TEvalValue::FromDate(0);
    // A date of 0 becomes a null variant. With true as the second argument the source is cleared
    // to evNull, as n shows, and an array is cleared even though the conversion throws.
    EvalToVariant(d, false, v);
    EXPECT_TRUE(v.IsNull());
    TEvalValue n = TEvalValue::FromNumber(2.5);
    EvalToVariant(n, true, v);
    EXPECT_EQ(v.Type(), TVarType::Double);
    EXPECT_EQ(n.Type, evNull);
    TEvalValue b = TEvalValue::FromBool(true);
    EvalToVariant(b, false, v);
    EXPECT_TRUE(v.AsBoolean());
    TEvalValue a = TEvalValue::FromArray(std::make_shared<TEvalArray>());
    try {
        EvalToVariant(a, true, v);
        FAIL();
    } catch (const platform::base::Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot transform the type \"Array\"");
    }
    EXPECT_EQ(a.Type, evNull);

    TEvalValue r;
    // A date of 0 comes back as evNull, and an empty string as an empty evString. A variant that
    // cannot be converted throws and leaves r unchanged, still holding 1.
    VariantToEval(TVariant::Date(0), r);
    EXPECT_EQ(r.Type, evNull);
    VariantToEval(TVariant(true), r);
    EXPECT_EQ(r.Type, evLogical);
    EXPECT_EQ(r.Logical, 1);
    VariantToEval(TVariant(std::string()), r);
    EXPECT_EQ(r.Type, evString);
    EXPECT_TRUE(r.Text.empty());
    VariantToEval(TVariant::Smallint(3), r);
    EXPECT_EQ(r.Number, 3);
    r = TEvalValue::FromNumber(1);
    EXPECT_THROW(VariantToEval(TVariant::Bytes("x"), r), platform::base::Exception);
    EXPECT_EQ(r.Number, 1);
    EXPECT_EQ(VariantTypeName(17), "Byte");
    EXPECT_EQ(VariantTypeName(0x2011), "Array");
    EXPECT_EQ(VariantTypeName(0x4000 | 3), "ByRef");
    EXPECT_EQ(VariantTypeName(99), "UNKNOWN");
}

} // namespace orv::script::test
