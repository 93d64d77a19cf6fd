// Array functions called from script text, ASORT in most detail.
#include "script/tests/SysLibTest.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <random>

namespace orv::script::test {

// Builds the expected text of an argument error, marked with a leading '!' like the other error
// cases here.
#define ARGS(f) "!Error in function arguments \"" f "\"\n"
// The index in the message counts arguments from 0: ACOPY({}, 5) names index 1.
#define MISMATCH(f, found, i) ARGS(f) "Expected \"Array\", but is found \"" found "\".\nindex \"" i "\""

TEST_F(SysLibTest, ArrayCreationAndShape)
{
    // Dimensions run from 0 to 65535: 65536 fails the range check and 65535 by 65535 runs out of
    // memory. Each row is its own array, so a[1] == a[2] is .F. AADD returns the value it added.
    // ADEL and AINS shift the elements and put NULL at the freed end, while an index outside
    // 1..length leaves the array and gives NULL. ASIZE with 0, a negative size or none does the
    // same.
    Check({
        {"ARRAY(2, 3)", "{{NULL, NULL, NULL}, {NULL, NULL, NULL}}"},
        {"ARRAY(0)", "{}"},
        {"ARRAY()", "{}"},
        {"ARRAY(2, 0)", "{{}, {}}"},
        {"ARRAY(-1)", ARGS("ARRAY") "Exit of array range \"-1\""},
        {"ARRAY(2, -3)", ARGS("ARRAY") "Exit of array range \"-3\""},
        {"ARRAY(65536)", ARGS("ARRAY") "Exit of array range \"65536\""},
        {"ARRAY(65535, 65535)", ARGS("ARRAY") "Out of memory"},
        {"ARRAY(5000000000)", ARGS("ARRAY") "Integer out of range \"5000000000\""},
        {"ARRAY('2')", ARGS("ARRAY") "Expected \"Double\", but is found \"String\".\nindex \"0\""},
        {"a := ARRAY(2, 2), a[1] == a[2]", ".F."},
        {"a := {1}, AADD(a, 2), a", "{1, 2}"},
        {"a := {1}, AADD(a, 'x')", "'x'"},
        {"a := {1}, AADD(a), a", "{1, NULL}"},
        {"a := {1}, AADD(a)", "NULL"},
        {"AADD(5, 1)", MISMATCH("AADD", "Double", "0")},
        {"AADD()", MISMATCH("AADD", "UNKNOWN", "0")},
        {"a := {1, 2, 3}, ADEL(a, 1)", "{2, 3, NULL}"},
        {"a := {1, 2, 3}, ADEL(a, 3)", "{1, 2, NULL}"},
        {"a := {1, 2, 3}, ADEL(a, 0), a", "{1, 2, 3}"},
        {"a := {1, 2, 3}, ADEL(a, 4)", "NULL"},
        {"ADEL({}, 1)", "NULL"},
        {"ADEL('abc', 1)", MISMATCH("ADEL", "String", "0")},
        {"a := {1, 2, 3}, AINS(a, 1)", "{NULL, 1, 2}"},
        {"a := {1, 2, 3}, AINS(a, 3)", "{1, 2, NULL}"},
        {"a := {1, 2, 3}, AINS(a)", "NULL"},
        {"a := {1, 2, 3}, AINS(a, 4), a", "{1, 2, 3}"},
        {"AINS(5, 1)", MISMATCH("AINS", "Double", "0")},
        {"a := {1, 2, 3}, ASIZE(a, 1)", "{1}"},
        {"a := {1}, ASIZE(a, 3)", "{1, NULL, NULL}"},
        {"a := {1, 2}, ASIZE(a, 0), a", "{1, 2}"},
        {"a := {1, 2}, ASIZE(a)", "NULL"},
        {"a := {1, 2}, ASIZE(a, -1)", "NULL"},
        {"ASIZE({}, 100000000)", ARGS("ASIZE") "Out of memory"},
        {"ASIZE(5, 1)", MISMATCH("ASIZE", "Double", "0")},
        {"ATAIL({1, 2})", "2"},
        {"ATAIL({})", "NULL"},
        {"ATAIL(5)", MISMATCH("ATAIL", "Double", "0")},
    });
}

TEST_F(SysLibTest, ArrayCopies)
{
    // ACLONE copies nested arrays, and == compares identity, not contents. A self-contained array
    // maps to its own copy. A shared inner array is copied once per place, so forty doublings ask
    // for 2^40 places and run out of memory. ACOPY(s, d, start, count, target): ACOPY(s, d, 1, 2,
    // 3) puts s[1] and s[2] at d[3] and d[4]. A count of -1 copies all and 0 copies nothing. A
    // start or target past the end falls back to the last element, so only one value moves.
    Check({
        {"a := {1, {2, 3}}, b := ACLONE(a), b[2][1] := 9, a", "{1, {2, 3}}"},
        {"a := {1, {2, 3}}, b := ACLONE(a), b[2][1] := 9, b", "{1, {9, 3}}"},
        {"a := {1, 2}, ACLONE(a) == a", ".F."},
        {"ACLONE(5)", "{}"},
        {"ACLONE()", "{}"},
        // An array that contains itself is copied as one that contains its copy.
        {"a := {1}, AADD(a, a), b := ACLONE(a), b[2] == b", ".T."},
        {"a := {1}, AADD(a, a), b := ACLONE(a), b[2] == a", ".F."},
        // A shared inner array is copied once per place, as the nesting says.
        {"x := {1}, a := {x, x}, b := ACLONE(a), b[1] == b[2]", ".F."},
        {"x := {}\nFOR i := 1 STEP i := i + 1 WHILE i <= 40\n x := {x, x}\nENDFOR\nACLONE(x)", ARGS("ACLONE") "Out of memory"},
        {"s := {1, 2, 3}, d := {0, 0, 0, 0}, ACOPY(s, d), d", "{1, 2, 3, 0}"},
        {"s := {1, 2, 3}, d := {0, 0, 0, 0}, ACOPY(s, d, 2), d", "{2, 3, 0, 0}"},
        {"s := {1, 2, 3}, d := {0, 0, 0, 0}, ACOPY(s, d, 1, 2, 3), d", "{0, 0, 1, 2}"},
        {"s := {1, 2, 3}, d := {0, 0, 0, 0}, ACOPY(s, d, 1, -1), d", "{1, 2, 3, 0}"},
        {"s := {1, 2, 3}, d := {0, 0, 0, 0}, ACOPY(s, d, 1, 0), d", "{0, 0, 0, 0}"},
        {"s := {1, 2, 3}, d := {0, 0, 0, 0}, ACOPY(s, d, 10), d", "{3, 0, 0, 0}"},
        {"s := {1, 2, 3}, d := {0, 0}, ACOPY(s, d, 1, 3, 9), d", "{0, 1}"},
        {"s := {1, 2, 3}, d := {0, 0, 0, 0}, ACOPY(s, d)", "NULL"},
        {"s := {{1}}, d := {0}, ACOPY(s, d), d[1][1] := 5, s", "{{1}}"},
        {"s := {}, d := {0}, ACOPY(s, d), d", "{0}"},
        {"s := {1, 2, 3}, ACOPY(s, s, 2, NIL, 1), s", "{2, 3, 3}"},
        {"ACOPY(5, {})", MISMATCH("ACOPY", "Double", "0")},
        {"ACOPY({}, 5)", MISMATCH("ACOPY", "Double", "1")},
        {"ACOPY({1}, {1}, 'x')", ARGS("ACOPY") "Expected \"Double\", but is found \"String\".\nindex \"2\""},
    });
}

TEST_F(SysLibTest, ScanEvalAndFill)
{
    // A string is compared trimmed and without case, and a number matches the string of its
    // digits, so {1, '1'} finds 1 first. A start outside the array falls back to its first or last
    // element, and a count of 0 finds nothing. NIL and arrays never match. A block's result counts
    // only when it is true, and an error inside the block is prefixed ASCAN(1). In AEVAL, t = (10
    // + 5) + (20 + 6) = 41, and start 2 with count 2 adds 2 + 3 = 5. AFILL returns the array it
    // filled, holding x itself, or NULL when nothing is filled.
    Check({
        {"ASCAN({1, 2, 3}, 2)", "2"},
        {"ASCAN({1, 2, 3}, 4)", "0"},
        {"ASCAN({'  Abc ', 'x'}, 'abc')", "1"},
        {"ASCAN({'abcd'}, 'abc')", "0"},
        {"ASCAN({1, '2'}, '2')", "2"},
        {"ASCAN({1, '1'}, 1)", "1"},
        {"ASCAN({.F., .T.}, .T.)", "2"},
        {"ASCAN({CTOD('01.01.2020'), CTOD('02.01.2020')}, CTOD('02.01.2020'))", "2"},
        {"ASCAN({1, 2, 3, 2}, 2, 3)", "4"},
        {"ASCAN({1, 2, 3}, 1, 2)", "0"},
        {"ASCAN({1, 2, 3}, 3, 1, 2)", "0"},
        {"ASCAN({1, 2, 3}, 3, -5)", "3"},
        {"ASCAN({1, 2, 3}, 3, 9)", "3"},
        {"ASCAN({1, 2, 3}, 1, 1, 0)", "0"},
        {"ASCAN({}, 1)", "0"},
        {"ASCAN({NIL}, NIL)", "0"},
        {"ASCAN({{}}, {})", "0"},
        {"ASCAN({1})", "0"},
        {"ASCAN(5, 1)", ARGS("ASCAN") "Error in function arguments \"ASCAN\"\n"},
        // A block receives the position counted from 0.
        {"ASCAN({5, 6, 7}, {|x, i| i = 1})", "2"},
        {"ASCAN({5, 6, 7}, {|x| x > 5})", "2"},
        {"ASCAN({5, 6}, {|x| 1})", "0"},
        {"ASCAN({5, 6}, {|x| NOSUCH(x)})", "!ASCAN(1)\nUnknown function \"NOSUCH\""},
        // AEVAL counts from 1 and returns the array.
        {"t := 0, AEVAL({5, 6}, {|x, i| t := t + i * 10 + x}), t", "41"},
        {"AEVAL({5, 6}, {|x| x})", "{5, 6}"},
        {"t := 0, AEVAL({1, 2, 3, 4}, {|x| t := t + x}, 2, 2), t", "5"},
        {"AEVAL({1}, 5)", "0"},
        {"AEVAL({1})", "0"},
        {"AEVAL({}, {|x| x})", "0"},
        {"AEVAL({1, 2}, {|x| x}, 1, 0)", "0"},
        {"AEVAL(5, {|x| x})", ARGS("AEVAL") "Error in function arguments \"AEVAL\"\n"},
        {"AFILL(ARRAY(3), 7)", "{7, 7, 7}"},
        {"AFILL({1, 2, 3, 4}, 0, 2, 2)", "{1, 0, 0, 4}"},
        {"AFILL({1, 2, 3, 4}, 0, 3)", "{1, 2, 0, 0}"},
        {"AFILL({1, 2}, 0, 1, 0)", "NULL"},
        {"AFILL({1, 2})", "NULL"},
        {"AFILL({}, 1)", "NULL"},
        {"x := {1}, a := AFILL(ARRAY(2), x), a[1] == x", ".T."},
        {"AFILL(5, 1)", ARGS("AFILL") "Error in function arguments \"AFILL\"\n"},
    });
}

TEST_F(SysLibTest, SizeReleasesRemovedElements)
{
    // x is held by the PUBLIC and twice by a, and ASIZE(a, 1) drops both places in a.
    Run("PUBLIC x := {7}, a := {1, x, x}");
    std::shared_ptr<TEvalArray> x = Run("x").ArrayPtr();
    // The count also includes this local shared_ptr, so it is compared against before rather than
    // a fixed number.
    long before = x.use_count();
    Run("ASIZE(a, 1)");
    EXPECT_EQ(x.use_count(), before - 2);
    Run("ADEL(a, 1)");
    EXPECT_EQ(Show("a"), "{NULL}");
}

TEST_F(SysLibTest, SortWithoutBlock)
{
    // ASORT(a, start, count) sorts only that stretch: {5, 4, 3, 2, 1}, 2, 3 sorts positions 2 to 4
    // into {5, 2, 3, 4, 1}. A start of -3 falls back to 1, and a count past the end stops at the
    // last element. A start past the end leaves the array, while a count of 0 or an empty array
    // gives NULL. Mixed types, NIL and logicals cannot be ordered by '<', and a fourth argument
    // that is not a block is an argument error.
    Check({
        {"ASORT({3, 1, 2})", "{1, 2, 3}"},
        {"ASORT({2, 1, 2, 1, 2})", "{1, 1, 2, 2, 2}"},
        {"ASORT({'b', 'a', 'c'})", "{'a', 'b', 'c'}"},
        // Prefix-equal strings are equal by '=' ('abc' = 'ab'), so the sort
        // keeps no particular order among them; this is the quicksort's.
        {"ASORT({'b', 'abc', 'ab', 'a', 'abc'})", "{'a', 'abc', 'ab', 'abc', 'b'}"},
        {"ASORT({'ab', 'abc'})", "{'abc', 'ab'}"},
        {"ASORT({'abc', 'ab'})", "{'ab', 'abc'}"},
        {"ASORT({'', 'b', ''})", "{'', '', 'b'}"},
        {"ASORT({CTOD('02.01.2020'), CTOD('01.01.2020')})", "{01.01.2020, 02.01.2020}"},
        {"ASORT({5, 4, 3, 2, 1}, 2, 3)", "{5, 2, 3, 4, 1}"},
        {"ASORT({5, 4, 3, 2, 1}, 4)", "{5, 4, 3, 1, 2}"},
        {"ASORT({5, 4, 3, 2, 1}, 4, 10)", "{5, 4, 3, 1, 2}"},
        {"ASORT({5, 4, 3, 2, 1}, -3, 2)", "{4, 5, 3, 2, 1}"},
        {"ASORT({5, 4, 3, 2, 1}, 9)", "{5, 4, 3, 2, 1}"},
        {"ASORT({5, 4}, 1, 0)", "NULL"},
        {"ASORT({})", "NULL"},
        {"ASORT({1})", "{1}"},
        {"ASORT({1, 'a'})", ARGS("ASORT") "Unsupported types \"String\" and \"Double\""},
        {"ASORT({NIL, NIL})", ARGS("ASORT") "Unsupport type \"UNKNOWN\" and operations \"<\""},
        {"ASORT({.T., .F.})", ARGS("ASORT") "Unsupport type \"Boolean\" and operations \"<\""},
        {"ASORT(5)", ARGS("ASORT") "Error in function arguments \"ASORT\"\n"},
        {"ASORT({2, 1}, 1, 2, 5)", ARGS("ASORT") "Error in function arguments \"ASORT\"\n"},
    });
}

// ASORT without a block, MAX and MIN order strings in the users' alphabet,
// as '<' compares them.
TEST_F(SysLibTest, SortMaxMinFollowTheAlphabet)
{
    // Lower case comes before upper case of the same letter, and Ё falls between Е and Ж.
    const SysCase cases[] = {
        {"ASORT({'Борис', 'Ёлка', 'Анна'})", "{'Анна', 'Борис', 'Ёлка'}"},
        {"ASORT({'Жук', 'ёж', 'Ель', 'ель'})", "{'ель', 'Ель', 'ёж', 'Жук'}"},
        {"ASORT({'b', 'B', 'a', 'Z', 'A'})", "{'a', 'A', 'b', 'B', 'Z'}"},
        {"ASORT({'я', 'z', 'Б'})", "{'z', 'Б', 'я'}"},
        {"MAX('Z', 'a')", "'Z'"},
        {"MIN('b', 'B', 'C')", "'b'"},
        {"MAX('Ёлка', 'Ель')", "'Ёлка'"},
        {"MIN('Жук', 'ёж')", "'ёж'"},
    };
    for (const SysCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Both the texts and the expected results go through FromUtf8 before they are compared.
        EXPECT_EQ(Show(platform::base::FromUtf8(c.text)), platform::base::FromUtf8(c.expected));
    }
}

TEST_F(SysLibTest, SortWithBlock)
{
    // The block decides each exchange: .F. swaps the pair and any other result leaves it, so {|x,
    // y| 1} never moves anything. A block that shrinks the array ends the sort with what is left;
    // an error inside it is prefixed ASORT(1).
    Check({
        {"ASORT({3, 1, 2}, NIL, NIL, {|x, y| x < y})", "{1, 2, 3}"},
        {"ASORT({3, 1, 2}, 1, 3, {|x, y| x > y})", "{3, 2, 1}"},
        {"ASORT({'b', 'abc', 'ab', 'a'}, NIL, NIL, {|x, y| x < y})", "{'a', 'ab', 'abc', 'b'}"},
        // False exchanges, anything else leaves the pair.
        {"ASORT({3, 1, 2}, NIL, NIL, {|x, y| 1})", "{3, 1, 2}"},
        {"ASORT({3, 1, 2}, NIL, NIL, {|x, y| .F.})", "{2, 1, 3}"},
        {"ASORT({3, 2, 1, 0}, 2, 2, {|x, y| x < y})", "{3, 1, 2, 0}"},
        {"ASORT({1, 'a', NIL}, NIL, NIL, {|x, y| .T.})", "{1, 'a', NULL}"},
        // A block that shrinks the array ends the sort early.
        {"a := {4, 3, 2, 1}, ASORT(a, NIL, NIL, {|x, y| ASIZE(a, 2), .F.}), a", "{3, 4}"},
        {"a := {4, 3, 2, 1}, ASORT(a, NIL, NIL, {|x, y| ASIZE(a, 1), .F.}), a", "{4}"},
        {"ASORT({2, 1}, NIL, NIL, {|x, y| NOSUCH()})", "!ASORT(1)\nUnknown function \"NOSUCH\""},
    });
}

// Many equal and prefix-equal strings, through the evaluator: the result
// holds the same strings, ordered by their first character (strings that
// differ there are never equal), and numbers come out fully sorted.
TEST_F(SysLibTest, SortNeverCrashesOnEqualAndPrefixStrings)
{
    // A fixed seed makes every run of the test use the same random arrays.
    std::mt19937 rng(12345);
    Run("PUBLIC a := {}");
    for (int round = 0; round < 200; ++round) {
        // Words of one to three letters from 'a' and 'b', so many are equal or prefixes of each
        // other.
        int n = 1 + int(rng() % 40);
        std::vector<std::string> words;
        std::string text = "a := {";
        for (int i = 0; i < n; ++i) {
            std::string w;
            int len = 1 + int(rng() % 3);
            for (int k = 0; k < len; ++k)
                w += char('a' + rng() % 2);
            words.push_back(w);
            text += (i ? ", '" : "'") + w + "'";
        }
        Run(text + "}");
        Run("ASORT(a)");
        std::shared_ptr<TEvalArray> a = Run("a").ArrayPtr();
        std::vector<std::string> got;
        for (int i = 0; i < a->Count(); ++i)
            got.push_back(a->Raw(i).Text);
        // Only the first letters must be in order, since prefix-equal strings compare equal and
        // can sit in either order.
        for (size_t i = 1; i < got.size(); ++i)
            ASSERT_LE(got[i - 1][0], got[i][0]) << text;
        // Sorting both lists compares them as multisets: nothing was lost or duplicated.
        std::sort(words.begin(), words.end());
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, words) << text;
    }
    for (int round = 0; round < 50; ++round) {
        std::string text = "a := {";
        // Numbers from 0 to 4 are never equal to each other unless they are the same, so they must
        // come out fully sorted.
        int n = 1 + int(rng() % 60);
        for (int i = 0; i < n; ++i)
            text += (i ? ", " : "") + std::to_string(rng() % 5);
        Run(text + "}");
        std::shared_ptr<TEvalArray> a = Run("ASORT(a)").ArrayPtr();
        for (int i = 1; i < a->Count(); ++i)
            ASSERT_LE(a->Raw(i - 1).Number, a->Raw(i).Number) << text;
    }
}

// Values that compare unequal even to themselves (not-a-number) must not
// lead the partition out of the array.
TEST_F(SysLibTest, SortSurvivesValuesUnequalToThemselves)
{
    Run("PUBLIC a := {}");
    std::shared_ptr<TEvalArray> a = Run("a").ArrayPtr();
    for (int i = 0; i < 50; ++i)
        a->AddValue() = TEvalValue::FromNumber(i % 3 == 0 ? std::nan("") : double(i));
    // The sort must finish and return the array with all 50 elements still in it.
    EXPECT_EQ(Run("ASORT(a)").Type, evArray);
    EXPECT_EQ(Number("LEN(a)"), 50);
}

} // namespace orv::script::test
