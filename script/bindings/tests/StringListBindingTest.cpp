// "Strings" and "StringList" from scripts: positions, values per line and
// the list as a small dictionary.
#include "script/bindings/tests/BindingsTestSupport.h"

#include "platform/ui/Edits.h"

namespace orv::script::test {

using StringListBindingTest = BindingsTest;

TEST_F(StringListBindingTest, AddCountsFromOneAndDeleteFromZero)
{
    const TextCase cases[] = {
        {"L := CREATE('StringList'), L.ADD('x')", "1"},
        {"L := CREATE('StringList'), L.ADD('x'), L.Delete(0), L.Count", "0"},
        {"L := CREATE('StringList'), L.ADD('a'), L.ADD('b'), L.Delete(1), L.Text", "a\r\n"},
        {"L := CREATE('StringList'), L.Delete(0)", "Error in object function \"DELETE\"\nList index out of bounds (0)"},
        {"L := CREATE('StringList'), L.ADD(1)", "Error in object function \"ADD\"\nExpected \"String\", but is found \"Double\".\nindex \"0\""},
        {"L := CREATE('StringList'), L.Delete('1')",
         "Error in object function \"DELETE\"\nExpected \"Double\", but is found \"String\".\nindex \"0\""},
        // a sorted list inserts in order and keeps one line per text
        {"L := CREATE('StringList'), L.Sorted := .T., L.ADD('a'), L.ADD('c'), L.ADD('b')", "2"},
        {"L := CREATE('StringList'), L.Sorted := .T., L.ADD('a', 1), L.ADD('b'), L.ADD('A', 5), "
         "STR(L.Count) + STR(L->a)",
         "                   2                   5"},
        {"L := CREATE('StringList'), L.ADD('a'), L.ADD('a'), L.Count", "2"},
        {"L := CREATE('StringList'), L.ADD('c'), L.ADD('a'), L.Sorted := .T., L.Text", "a\r\nc\r\n"},
        {"L := CREATE('StringList'), L.Sorted", ".F."},
    };
    Check(cases);
}

TEST_F(StringListBindingTest, LinesAreADictionary)
{
    const TextCase cases[] = {
        {"L := CREATE('StringList'), L.ADD('TOTAL', 0), L->TOTAL := L->total + 5, L->Total", "5"},
        // a line added through Text has no value until one is assigned
        {"L := CREATE('StringList'), L.Text := 'A' + CHR(13) + CHR(10) + 'B', L->B", "NULL"},
        {"L := CREATE('StringList'), L.Text := 'A', L->A := {1, 2}, LEN(L->A)", "2"},
        {"L := CREATE('StringList'), L.ADD('K', 'v'), L.Clear(), L.Count", "0"},
        // the value is a copy: changing the variable later leaves the line's
        {"L := CREATE('StringList'), S := 'one', L.ADD('K', S), S := 'two', L->K", "one"},
        // a text that no line has is no member
        {"L := CREATE('StringList'), L->NONE", "Field not found \"NONE\""},
        {"L := CREATE('StringList'), L.ADD('K', 1), L.Sorted := .T., L.ADD('A', 2), L->K + L->A", "3"},
    };
    Check(cases);
}

TEST_F(StringListBindingTest, LinesOfAControlAreStrings)
{
    platform::ui::TMemo memo(nullptr);
    eval->DeclareObject("M", &memo);
    const TextCase cases[] = {
        {"M.Lines.ClassName()", "Strings"},
        {"M.Lines.ADD('first')", "1"},
        {"M.Lines.ADD('second', 7)", "2"},
        {"M.Lines.Count", "2"},
        {"M.Lines.Delete(0), M.Lines.Text", "second\r\n"},
        {"M.Lines.Count := 3", "Cannot replace types variable"},
    };
    Check(cases);
    EXPECT_EQ(memo.Lines()->Count(), 1);
}

TEST_F(StringListBindingTest, FreedListsAndLeftOnesGo)
{
    Script("L := CREATE('StringList'), L.ADD('a', {1}), L.Free()");
    // one the script forgets is freed when the engine stops (checked by the
    // leak checkers; here it must simply not fail)
    Script("K := CREATE('StringList'), K.ADD('kept', 'v')");
}

} // namespace orv::script::test
