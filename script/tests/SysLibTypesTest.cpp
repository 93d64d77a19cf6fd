// EMPTY, VALTYPE and TYPE called from script text.
#include "script/tests/SysLibTest.h"

#include "platform/base/Text.h"

namespace orv::script::test {

// Builds the start of an argument error for function f from adjacent string literals; each case
// appends the detail lines after it.
#define ARGS(f) "!Error in function arguments \"" f "\"\n"

TEST_F(SysLibTest, EmptyAndValType)
{
    // Only blanks count as empty text, so CHR(9) is not empty. An empty array and a block are not
    // empty, but CTOD('') is. @x tests the value the reference points at.
    Check({
        {"EMPTY(NIL)", ".T."},
        {"EMPTY()", ".T."},
        {"EMPTY(0)", ".T."},
        {"EMPTY(0.001)", ".F."},
        {"EMPTY('')", ".T."},
        {"EMPTY('   ')", ".T."},
        {"EMPTY(CHR(9))", ".F."},
        {"EMPTY(' x ')", ".F."},
        {"EMPTY(.F.)", ".T."},
        {"EMPTY(.T.)", ".F."},
        {"EMPTY(CTOD(''))", ".T."},
        {"EMPTY({})", ".F."},
        {"EMPTY({|| 0})", ".F."},
        {"x := 0, EMPTY(@x)", ".T."},
        {"VALTYPE('a')", "'C'"},
        {"VALTYPE(1)", "'N'"},
        {"VALTYPE(.T.)", "'L'"},
        {"VALTYPE(DATE())", "'D'"},
        {"VALTYPE({})", "'A'"},
        {"VALTYPE({|| 1})", "'B'"},
        {"VALTYPE(SYSTEM)", "'V'"},
        {"VALTYPE(CREATE('Object'))", "'O'"},
        {"VALTYPE(NIL)", "'U'"},
        {"VALTYPE()", "'U'"},
        {"x := 'a', VALTYPE(@x)", "'C'"},
    });
}

TEST_F(SysLibTest, TypeOfNamedValues)
{
    // Public variables are visible to TYPE, which finds them by the text it is given. 'S' and '
    // arr' show that case is ignored and leading blanks are skipped.
    Run("PUBLIC n := 5, s := 'a', arr := {}");
    // 'U' marks text that names nothing. 'UE' marks text TYPE refuses: a leading digit, empty
    // text, a string literal, NIL, or a parenthesised name. An expression over a known name gives
    // its result's type, and 'n(' still gives the type of n.
    Check({
        {"TYPE('n')", "'N'"},
        {"TYPE('S')", "'C'"},
        {"TYPE('  arr')", "'A'"},
        {"TYPE('n + 1')", "'N'"},
        {"TYPE('n(')", "'N'"},
        {"TYPE('SYSTEM')", "'V'"},
        {"p := .T., TYPE('p')", "'L'"},
        {"TYPE('nosuch')", "'U'"},
        {"TYPE('1abc')", "'UE'"},
        {"TYPE('')", "'UE'"},
        {"TYPE(\"'abc'\")", "'UE'"},
        {"TYPE('NIL')", "'UE'"},
        {"TYPE('(n)')", "'UE'"},
        {"TYPE(5)", ARGS("TYPE") "Expected \"String\", but is found \"Double\".\nindex \"0\""},
    });
}

// Inside a method the calling object's variables and members count, and
// '.NAME' steps follow object values.
TEST_F(SysLibTest, TypeOfTheCallingObjectsMembers)
{
    // Installing the memory loader as the engine's class loader lets CREATE('Item') find the class
    // defined below.
    auto loader = std::make_shared<TMemoryClassLoader>();
    EvalClassLoader() = loader;
    loader->AddClass("Item", "Object");
    loader->AddObjectVariable("Item", "Qty", 3);
    loader->AddObjectVariable("Item", "Other");
    // Create stores the object in its own Other member, so 'Other.Other.Qty' walks back through
    // the same object to Qty.
    loader->AddProcedure("Item", "Create", "", "Other := SELF");
    // Probe calls TYPE from inside a method, so its local l, its parameter text and the members
    // all resolve. The last case calls TYPE at top level, where Qty is unknown and gives 'U'.
    loader->AddProcedure("Item", "Probe", "text", "LOCAL l := {}\nRETURN TYPE(text)");
    Run("PUBLIC o := CREATE('Item')");
    Check({
        {"o.Probe('Qty')", "'N'"},
        {"o.Probe('l')", "'A'"},
        {"o.Probe('text')", "'C'"},
        {"o.Probe('Other')", "'O'"},
        {"o.Probe('Other.Qty')", "'N'"},
        {"o.Probe('Other.Other.Qty')", "'N'"},
        {"o.Probe('Other.Nothing')", "'U'"},
        {"o.Probe('Qty.Other')", "'N'"},
        {"o.Probe('Nothing')", "'U'"},
        {"TYPE('Qty')", "'U'"},
    });
}

} // namespace orv::script::test

namespace orv::script::test {

// Every name of the library is a function of the evaluator's class, and of
// evaluator classes made after the library was registered.
TEST_F(SysLibTest, TheWholeVocabularyIsRegistered)
{
    // Several names are mixed case; lookups below uppercase each one before searching.
    const char* names[] = {
        "LOWER", "RAT", "ISALPHA", "ISLOWER", "ISUPPER", "LOG", "SQRT", "STRTRAN", "CREATE", "LEN", "UPPER",
        "ISDIGIT", "EMPTY", "VAL", "CHR", "ASC", "STR", "STRZERO", "ROUND", "SUBSTR", "ALLTRIM", "RTRIM", "LTRIM",
        "LEFT", "RIGHT", "PADR", "PADL", "PADC", "SPACE", "AT", "DATE", "SECONDS", "SECTOTIME", "TIME", "DTOS",
        "DTOC", "CTOD", "YEAR", "MONTH", "DAY", "EVAL", "ARRAY", "AADD", "ADEL", "AINS", "ASIZE", "ACLONE", "ACOPY",
        "ASCAN", "ASORT", "AEVAL", "AFILL", "ATAIL", "TYPE", "VALTYPE", "MAX", "MIN", "FILE", "FERASE",
        "REPLICATE", "ALTD", "MOD", "INT", "ABS", "MSGBOX", "PARAMSTR", "FileExists", "FileDir", "FileDrive",
        "FileExt", "FileName", "FilePath", "RalativePath", "ShortPathName", "ExtractShortPathName",
        "ExtractFileDir", "ExtractFileDrive", "ExtractFileExt", "ExtractFileName", "ExtractFilePath",
        "ExtractRalativePath",
    };
    // This class is created after RegisterSysLib ran in SetUp, so finding the names here shows
    // that later evaluator classes also receive the library.
    TEvalObjVMT* later = TEvalObjVMT::Create<TSystemEvalVMT>("AppEval");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string key = platform::base::UpperCase(name);
        EXPECT_NE(SystemEvalVMT()->FindMember(key), nullptr);
        EXPECT_NE(later->FindMember(key), nullptr);
    }
    TSystemEval appEval(later);
    TEvalSource source;
    source.Text = "LEN(PADL('x', 3))";
    TEvalValue result;
    // PADL('x', 3) pads to "  x", so LEN gives 3. This shows the functions also run through an
    // evaluator built on the later class.
    appEval.Execute(source, nullptr, result);
    EXPECT_EQ(result.Number, 3);
}

} // namespace orv::script::test
