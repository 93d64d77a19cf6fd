/*
 * Feeds ParseSQLParams a table of statements and compares both the rewritten text and the list of
 * marker names with what each case expects. The cases cover upper-casing, repeated names, existing
 * question marks, markers inside literals, quoted identifiers, comments and q literals, names with
 * digits and dollars, a colon not followed by a name, and an unterminated literal.
 */
#include "platform/db/SQLParams.h"

#include <gtest/gtest.h>

using namespace orv::platform::db;

namespace {

struct ParseCase
{
    const char* name;
    const char* sql;
    const char* text;
    // One entry per '?' in the expected text, in order; an empty string stands for a '?' that was
    // already in the statement.
    std::vector<std::string> markers;
};

const ParseCase parseCases[] = {
    {"named", "select * from T where A = :a and B = :Bee", "select * from T where A = ? and B = ?", {"A", "BEE"}},
    {"repeated", "update T set X = :v where Y = :V or Z = :v", "update T set X = ? where Y = ? or Z = ?", {"V", "V", "V"}},
    {"question marks kept", "insert into T values (?, :p)", "insert into T values (?, ?)", {"", "P"}},
    {"in string literal", "select ':no' from T where A = :yes", "select ':no' from T where A = ?", {"YES"}},
    {"doubled quote in literal", "select 'it''s :no' from T where A = :x", "select 'it''s :no' from T where A = ?", {"X"}},
    {"in quoted identifier", "select \":no\" from T where A = :x", "select \":no\" from T where A = ?", {"X"}},
    {"in line comment", "select 1 -- :no\nfrom T where A = :x", "select 1 -- :no\nfrom T where A = ?", {"X"}},
    {"in block comment", "select /* :no ? */ 1 from T where A = :x", "select /* :no ? */ 1 from T where A = ?", {"X"}},
    {"q literal", "select q'{:no'}' from T where A = :x", "select q'{:no'}' from T where A = ?", {"X"}},
    {"names with digits and dollar", "select :KSN$ID1 from T", "select ? from T", {"KSN$ID1"}},
    {"lone colon", "select a : b from T", "select a : b from T", {}},
    {"unterminated literal", "select ':x", "select ':x", {}},
};

} // namespace

TEST(SQLParamsTest, FindsMarkersOutsideLiteralsAndComments)
{
    for (const ParseCase& c : parseCases) {
        // The case name shows which row failed, since all rows share one loop.
        SCOPED_TRACE(c.name);
        TParsedSQL parsed = ParseSQLParams(c.sql);
        // Text and markers are checked separately, so a case whose marker count is right but whose
        // text is wrong still fails.
        EXPECT_EQ(parsed.Text, c.text);
        EXPECT_EQ(parsed.Markers, c.markers);
    }
}
