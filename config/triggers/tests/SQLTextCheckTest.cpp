/*
 * Tests the guards that configuration texts pass before they are pasted into trigger source:
 * per-dialect quoting of identifiers, and checks that a rule text is one expression, that a
 * calculation text is statements without dynamic SQL or DDL, and that type texts and variable
 * names are plain. A catalogue that resolves names against the live database is tested too. The
 * table-driven tests send each case through the function under test. They compare the returned
 * text, or a piece of the thrown Exception's message that Refusal collects. The catalogue test
 * needs the schema fixture and a transaction that is started before TSQLCatalogue is built and
 * rolled back after.
 */
#include "config/triggers/SQLTextCheck.h"

#include "schema/testing/SchemaFixture.h"

#include "platform/base/Exception.h"
#include "platform/db/IBTransaction.h"

#include <gtest/gtest.h>

using orv::platform::base::Exception;

namespace orv::config::test {
namespace {

// Turns a check's outcome into a string: the Exception's message when it throws one, otherwise an
// empty string, so "" means accepted. Any exception of another type escapes and fails the test.
template <class F>
std::string Refusal(F check)
{
    try {
        check();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

TEST(SQLTextCheck, QuotesOnlyWhatIsNotAPlainUpperCaseName)
{
    // A plain upper-case name stays bare in either dialect, and '$' counts as plain. Mixed case or
    // a leading digit forces quotes, and an embedded double quote is doubled ("my \"doc\"" becomes
    // "\"my \"\"doc\"\"\""). Dialect 1 cannot quote, so a name that needs quotes is refused there,
    // as is an empty name.
    const struct
    {
        const char* name;
        int dialect;
        const char* quoted; // nullptr: refused
    } cases[] = {
        {"DOC", 3, "DOC"},
        {"KSN$DOC$BI", 1, "KSN$DOC$BI"},
        {"Doc", 3, "\"Doc\""},
        {"my \"doc\"", 3, "\"my \"\"doc\"\"\""},
        {"1DOC", 3, "\"1DOC\""},
        {"Doc", 1, nullptr},
        {"", 3, nullptr},
    };
    for (const auto& c : cases) {
        // The loop shares one assertion site, so the trace adds name and dialect to a failure.
        SCOPED_TRACE(c.name + std::string(" dialect ") + std::to_string(c.dialect));
        if (c.quoted)
            EXPECT_EQ(c.quoted, QuoteIdentifier(c.name, c.dialect));
        else
            EXPECT_THROW(QuoteIdentifier(c.name, c.dialect), Exception);
    }
}

TEST(SQLTextCheck, ExpressionsAreOneExpression)
{
    const struct
    {
        const char* text;
        const char* refusal; // a piece of the message; nullptr: accepted
    } cases[] = {
        {"", nullptr},
        {"%AMOUNT*(1+%RATE)", nullptr},
        {"'a;b /* -- '' x' || %NUM", nullptr},
        {"DOC.DDATE", nullptr},
        {"(select max(X) from T where T.ID=%ID)", nullptr},
        {"%CREATED + 1", nullptr},
        {"%AMOUNT; delete from TRN", "without ';'"},
        {"%AMOUNT /* x */", "comment"},
        {"%AMOUNT -- x", "comment"},
        {"(%AMOUNT", "parentheses"},
        {"%AMOUNT)) or ((1=1", "parentheses"},
        {"'abc", "quote"},
        {"\"abc", "quote"},
        {"execute  statement 'x'", "EXECUTE STATEMENT"},
        {"1 in autonomous transaction", "AUTONOMOUS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The second argument is the label the check puts in its message.
        const std::string message = Refusal([&] { CheckExpressionText(c.text, "Rule text"); });
        if (!c.refusal)
            EXPECT_EQ("", message);
        else
            EXPECT_NE(std::string::npos, message.find(c.refusal)) << message;
    }
}

TEST(SQLTextCheck, CalculationTextsAreStatementsWithoutDynamicSQLOrDDL)
{
    // Statement texts may hold ';', line comments and closed block comments. DROPPED and ALTERED
    // are accepted as column names, so DDL keywords are matched as whole words only. EXECUTE
    // STATEMENT is caught even across a CRLF, while EXECUTE PROCEDURE is allowed.
    const struct
    {
        const char* text;
        const char* refusal;
    } cases[] = {
        {"V = %A * 2;\r\nif (%B > 0) then V = 0; -- note", nullptr},
        {"V = %A; /* two */ W = 1;", nullptr},
        {"new.DROPPED = %ALTERED;", nullptr},
        {"execute procedure P(%A);", nullptr},
        {"EXECUTE\r\nSTATEMENT 'drop table T';", "EXECUTE STATEMENT"},
        {"in autonomous transaction do V = 1;", "AUTONOMOUS"},
        {"drop table T;", "DROP"},
        {"recreate table T (A integer);", "RECREATE"},
        {"grant all on T to public;", "GRANT"},
        {"comment on table T is 'x';", "COMMENT ON"},
        {"V = 'x;", "quote"},
        {"V = 1; /* open", "comment"},
        {"V = (1;", "parentheses"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string message = Refusal([&] { CheckStatementText(c.text, "Calculation text"); });
        if (!c.refusal)
            EXPECT_EQ("", message);
        else
            EXPECT_NE(std::string::npos, message.find(c.refusal)) << message;
    }
}

TEST(SQLTextCheck, TypesAndVariableNames)
{
    // A type may be plain, parameterised or "type of column". Empty text, an appended statement, a
    // default, a stray parenthesis and a comment are refused.
    for (const char* type : {"integer", "numeric(15,2)", "VARCHAR", "double precision", "type of column DOC.DDATE"})
        EXPECT_EQ("", Refusal([&] { CheckTypeText(type, "Type"); })) << type;
    for (const char* type : {"", "integer; begin end", "varchar(10) = 'x'", "integer)", "blob /* x */"})
        EXPECT_NE("", Refusal([&] { CheckTypeText(type, "Type"); })) << type;
    // Letters, digits, '$' and '_' form a name. Empty, leading-digit, spaced and punctuated names
    // are refused.
    EXPECT_EQ("", Refusal([] { CheckVariableName("V_BONUS$1", "Variable"); }));
    for (const char* name : {"", "1V", "V X", "V;", "V\"X"})
        EXPECT_NE("", Refusal([&] { CheckVariableName(name, "Variable"); })) << name;
}

// Empty subclass that gives the catalogue tests their own suite over the schema fixture.
class SQLCatalogueTest : public schema::test::SchemaTest
{
};

TEST_F(SQLCatalogueTest, NamesAreFoundAsStoredOrAsUnquotedNames)
{
    ExecSQL("create table DOC (ID integer, \"Mixed\" integer)");
    ExecSQL("create view DOCV (ID) as select ID from DOC");
    ExecSQL("create generator GEN_X");
    // The catalogue reads through this transaction, so it is started first. It is rolled back at
    // the end because nothing is written.
    Tr().StartTransaction();
    TSQLCatalogue catalogue(Tr());
    // Lookups try the name as stored, then its upper-case unquoted form: "doc" finds DOC and "id"
    // finds ID. "Mixed" was created quoted, so only that exact spelling finds it, and "MIXED"
    // throws.
    EXPECT_EQ("DOC", catalogue.Relation("doc"));
    EXPECT_TRUE(catalogue.IsBaseTable("DOC"));
    EXPECT_FALSE(catalogue.IsBaseTable("DOCV"));
    EXPECT_EQ("DOCV", catalogue.Relation("DocV"));
    EXPECT_EQ("ID", catalogue.Column("DOC", "id"));
    EXPECT_EQ("Mixed", catalogue.Column("DOC", "Mixed"));
    EXPECT_EQ("\"Mixed\"", catalogue.Quote(catalogue.Column("DOC", "Mixed")));
    EXPECT_EQ("GEN_X", catalogue.Generator("gen_x"));
    EXPECT_EQ(100, catalogue.CharacterLength("KSN$TRANSLATE", "TITLE"));
    // FindRelation answers "" for an unknown name or injected text, where Column and Generator
    // throw.
    EXPECT_EQ("", catalogue.FindRelation("NOPE"));
    EXPECT_EQ("", catalogue.FindRelation("DOC; drop table DOC"));
    EXPECT_THROW(catalogue.Column("DOC", "MIXED"), Exception);
    EXPECT_THROW(catalogue.Column("DOC", "ID)"), Exception);
    EXPECT_THROW(catalogue.Generator("GEN_Y"), Exception);
    Tr().Rollback();
}

} // namespace
} // namespace orv::config::test
