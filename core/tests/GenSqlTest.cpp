/*
 * Tests a SQL text generator that builds select, refresh, insert, update and delete statements
 * from tables, fields, conditions and order terms, using a table dictionary for keys, not-null
 * columns and computed columns. The fixture fills the dictionary with three tables, and each test
 * adds its own parts to a fresh generator. The expected strings show the rules: lines end in CRLF,
 * joins take the conditions of their alias, and update and delete match keys through OLD_
 * parameters. The last test checks that a dictionary field held by a caller stays readable after
 * its table's fields are cleared.
 */
#include "core/TGenSQL.h"

#include "platform/base/Exception.h"

#include <gtest/gtest.h>

using namespace orv::core;
using orv::platform::base::Exception;

namespace {

// DOC: ID and CODE not null, TOTAL computed, no key in the dictionary.
// KSN$OBJ: ID is the dictionary key. ACC: ID only.
class GenSqlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TDicTable* obj = dict.AddTable(std::make_unique<TDicTable>(&dict, "KSN$OBJ"));
        obj->AddField("ID", true, true);
        obj->AddField("TITLE");
        TDicTable* doc = dict.AddTable(std::make_unique<TDicTable>(&dict, "DOC"));
        doc->AddField("ID", false, true);
        doc->AddField("CODE", false, true);
        doc->AddField("NAME");
        // The fourth argument marks TOTAL as computed; the insert tests show it is left out only
        // when the generator's own dictionary holds DOC.
        doc->AddField("TOTAL", false, false, true);
        TDicTable* acc = dict.AddTable(std::make_unique<TDicTable>(&dict, "ACC"));
        acc->AddField("ID", false, true);
    }

    TGenDictionary dict;
    // Members initialize in declaration order, so dict is fully built before gen stores its
    // address.
    TGenSQL gen{&dict};
};

// Turns GetSelectSQL's out-parameter into a return value so expectations can compare it directly.
std::string Select(TGenSQL& g)
{
    std::string s;
    g.GetSelectSQL(s);
    return s;
}

} // namespace

TEST_F(GenSqlTest, SelectOfTableFieldsWithConditionAndOrder)
{
    // Adds every dictionary column of KSN$OBJ under alias O, each listed as "O.col as col".
    gen.AddTableFields("KSN$OBJ", "O");
    gen.AddWhere("O.GID=:GID", "O");
    gen.AddOrderBy("O.TITLE");
    EXPECT_EQ(Select(gen), "select\r\n"
                           "  O.ID as ID,\r\n"
                           "  O.TITLE as TITLE\r\n"
                           "from\r\n"
                           " KSN$OBJ O\r\n"
                           "where\r\n"
                           "     O.GID=:GID\r\n"
                           "order by\r\n"
                           "O.TITLE");
    std::string refresh;
    // Refresh drops the order by and puts the key match ID=:ID ahead of the user's conditions; the
    // key comes from the dictionary because no field is flagged.
    gen.GetRefreshSQL(refresh);
    EXPECT_EQ(refresh, "select\r\n"
                       "  O.ID as ID,\r\n"
                       "  O.TITLE as TITLE\r\n"
                       "from\r\n"
                       " KSN$OBJ O\r\n"
                       "where\r\n"
                       "     ID=:ID\r\n"
                       " and O.GID=:GID");
}

TEST_F(GenSqlTest, JoinsTakeTheirConditionsIntoTheOnPart)
{
    gen.Distinct = true;
    // The last argument picks the join: 0 puts the table in the from list, 2 gives "left outer
    // join" and 1 gives "left join".
    gen.AddTable("DOC", "D", 0);
    gen.AddTable("KSN$OBJ", "O", 2);
    gen.AddTable("ACC", "A", 1);
    // UNUSED gets no field, so it is left out of from, and its condition U.X=1 is dropped with it.
    gen.AddTable("UNUSED", "U", 0);
    // An empty alias lists the column bare ("D.ID") with no as part.
    gen.AddField("ID", "D", "", 1);
    gen.AddField("NAME", "D", "", 0);
    gen.AddField("TITLE", "O", "OBJ_TITLE", 0);
    gen.AddField("ID", "A", "ACC_ID", 0);
    // A field whose table was never added makes that name its own from entry ("FREE FREE"), placed
    // ahead of the declared tables.
    gen.AddField("X", "FREE", "", 0);
    gen.AddWhere("O.ID=D.ID", "O");
    gen.AddWhere("O.LANGID=0", "O");
    gen.AddWhere("D.CODE>0", "D");
    gen.AddWhere("1=1", "");
    gen.AddWhere("U.X=1", "U");
    gen.AddOrderBy("D.NAME");
    // Dropped as a repeat of D.NAME, so order-by terms compare without regard to case.
    gen.AddOrderBy("d.name");
    gen.AddOrderBy("O.TITLE");
    // Conditions of a joined alias move into its on part, and ACC, which has none, shows 1=1
    // there. The where keeps D's condition and the free one.
    EXPECT_EQ(Select(gen), "select DISTINCT\r\n"
                           "  D.ID,\r\n"
                           "  D.NAME,\r\n"
                           "  O.TITLE as OBJ_TITLE,\r\n"
                           "  A.ID as ACC_ID,\r\n"
                           "  FREE.X\r\n"
                           "from\r\n"
                           " FREE FREE,\r\n"
                           " DOC D\r\n"
                           " left outer join KSN$OBJ O on\r\n"
                           "     O.ID=D.ID\r\n"
                           " and O.LANGID=0\r\n"
                           " left join ACC A on\r\n"
                           "     1=1\r\n"
                           "where\r\n"
                           "     D.CODE>0\r\n"
                           " and 1=1\r\n"
                           "order by\r\n"
                           "D.NAME,O.TITLE");
}

TEST_F(GenSqlTest, NoConditionsMeansNoWhereLine)
{
    gen.AddTableFields("ACC", "");
    // An empty alias makes the table name its own alias, and with no conditions the text ends
    // after the from entry.
    EXPECT_EQ(Select(gen), "select\r\n  ACC.ID as ID\r\nfrom\r\n ACC ACC\r\n");
}

TEST_F(GenSqlTest, InsertUpdateDeleteWithFlaggedKeys)
{
    gen.AddTableFields("DOC", "D");
    // Re-adding ID with flag 1 marks it as the key that update and delete match against.
    gen.AddField("ID", "D", "ID", 1);
    gen.AddField("NAME", "D", "", 0);
    gen.AddWhere("D.CODE<>0", "D");
    gen.AddWhere("FREE=1", "");
    std::string sql;
    gen.GetInsertSQL("DOC", sql);
    // TOTAL is computed and DOC is in gen's own dictionary, so insert lists only ID, CODE and
    // NAME.
    EXPECT_EQ(sql, "insert into DOC ( \r\n"
                   "  ID,\r\n"
                   "  CODE,\r\n"
                   "  NAME )\r\n"
                   "values ( \r\n"
                   "  :ID,\r\n"
                   "  :CODE,\r\n"
                   "  :NAME ) ");
    gen.GetUpdateSQL("DOC", sql);
    // The flagged ID leaves the set list and is matched as ID=:OLD_ID. Only D's condition follows,
    // and the free FREE=1 is dropped.
    EXPECT_EQ(sql, "update DOC set \r\n"
                   "  CODE=:CODE,\r\n"
                   "  NAME=:NAME\r\n"
                   "where \r\n"
                   "     ID=:OLD_ID\r\n"
                   " and D.CODE<>0");
    gen.GetDeleteSQL("DOC", sql);
    EXPECT_EQ(sql, "delete from DOC where\r\n"
                   "     ID=:OLD_ID\r\n"
                   " and D.CODE<>0");
}

TEST_F(GenSqlTest, ColumnWithoutAsAliasGetsNewPrefixInUpdate)
{
    gen.AddTable("DOC", "D", 0);
    gen.AddField("ID", "D", "", 1);
    gen.AddField("NAME", "D", "", 0);
    std::string sql;
    gen.GetUpdateSQL("DOC", sql);
    // Fields added without an as alias get the NEW_ prefix in update parameters.
    EXPECT_EQ(sql, "update DOC set \r\n  NAME=:NEW_NAME\r\nwhere \r\n     ID=:OLD_ID");
    gen.GetRefreshSQL(sql);
    // Refresh names the key D.ID here because the field has no as alias, while a field listed "as
    // ID" gives plain ID=:ID.
    EXPECT_EQ(sql, "select\r\n  D.ID,\r\n  D.NAME\r\nfrom\r\n DOC D\r\nwhere\r\n     D.ID=:ID");
}

TEST_F(GenSqlTest, DictionaryKeysWhenNothingIsFlagged)
{
    gen.AddTableFields("KSN$OBJ", "O");
    std::string sql;
    // No field is flagged, so delete falls back to KSN$OBJ's dictionary key ID.
    gen.GetDeleteSQL("KSN$OBJ", sql);
    EXPECT_EQ(sql, "delete from KSN$OBJ where\r\n     ID=:OLD_ID");
}

TEST_F(GenSqlTest, AllKeysUsesEveryNotNullColumnForRefreshAndDelete)
{
    gen.AddTableFields("DOC", "D");
    gen.AddField("NAME", "D", "NAME", 1);
    // With AllKeys set, every not-null column (ID and CODE) becomes a key, and the flagged NAME is
    // not used in any match.
    gen.AllKeys = true;
    std::string sql;
    gen.GetDeleteSQL("DOC", sql);
    EXPECT_EQ(sql, "delete from DOC where\r\n     ID=:OLD_ID\r\n and CODE=:OLD_CODE");
    gen.GetRefreshSQL(sql);
    EXPECT_EQ(sql, "select\r\n  D.ID as ID,\r\n  D.CODE as CODE,\r\n  D.NAME as NAME,\r\n  D.TOTAL as TOTAL\r\n"
                   "from\r\n DOC D\r\nwhere\r\n     ID=:ID\r\n and CODE=:CODE");
    // Update keeps the flagged key out of the set list but matches all keys.
    gen.GetUpdateSQL("DOC", sql);
    // TOTAL stays out of the set list as computed, and NAME stays out as the flagged field.
    EXPECT_EQ(sql, "update DOC set \r\n  ID=:ID,\r\n  CODE=:CODE\r\nwhere \r\n     ID=:OLD_ID\r\n and CODE=:OLD_CODE");
    // Generating statements leaves the AllKeys setting as it was.
    EXPECT_TRUE(gen.AllKeys);
}

TEST_F(GenSqlTest, ComputedColumnsOnlyWhenTheOwnDictionaryHoldsTheTable)
{
    TGenDictionary child;
    // DOC is found only through the parent, so the child generator treats TOTAL as an ordinary
    // column.
    child.Parent = &dict;
    TGenSQL g(&child);
    g.AddTableFields("DOC", "D");
    g.AddField("ID", "D", "ID", 1);
    std::string sql;
    g.GetInsertSQL("DOC", sql);
    // The child includes TOTAL; gen, whose own dictionary holds DOC, leaves it out in the next
    // check.
    EXPECT_NE(sql.find("TOTAL"), std::string::npos);
    gen.AddTableFields("DOC", "D");
    gen.GetInsertSQL("DOC", sql);
    EXPECT_EQ(sql.find("TOTAL"), std::string::npos);
}

TEST_F(GenSqlTest, UpdateAndDeleteRefuseATableWithoutKey)
{
    gen.AddTableFields("DOC", "D");
    std::string sql = "unchanged";
    // DOC has no dictionary key and nothing is flagged, so both calls throw before touching the
    // out string.
    EXPECT_THROW(gen.GetUpdateSQL("DOC", sql), Exception);
    EXPECT_THROW(gen.GetDeleteSQL("DOC", sql), Exception);
    EXPECT_EQ(sql, "unchanged");
    // Insert needs no key and still succeeds.
    gen.GetInsertSQL("DOC", sql);
    EXPECT_EQ(sql.rfind("insert into DOC", 0), 0u);
}

TEST_F(GenSqlTest, AddingTwiceUpdatesInPlace)
{
    TGenField* f = gen.AddField("ID", "D", "X", 0);
    // The same name, table and alias return the existing field and overwrite its flag rather than
    // adding a second one.
    EXPECT_EQ(gen.AddField("ID", "D", "X", 5), f);
    EXPECT_EQ(f->Flag, 5);
    EXPECT_EQ(gen.Fields().size(), 1u);
    // Lookup by name is case-sensitive: "id" does not find ID.
    EXPECT_EQ(gen.FindField("id", "D", "X"), nullptr);
    gen.AddTable("DOC", "D", 0);
    // Reusing alias D replaces the source in place, keeping a single table entry.
    gen.AddTable("ACC", "D", 2);
    ASSERT_EQ(gen.Tables().size(), 1u);
    EXPECT_EQ(gen.Tables()[0]->Source, "ACC");
    // An empty alias takes the table name.
    gen.AddTable("DOC", "", 0);
    EXPECT_EQ(gen.Tables()[1]->Alias, "DOC");
    gen.AddWhere("A=1", "D");
    gen.AddWhere("A=1", "D");
    // The repeated D condition is dropped, but the same text with no alias counts as a separate
    // entry.
    gen.AddWhere("A=1", "");
    EXPECT_EQ(gen.Wheres().size(), 2u);
    gen.Distinct = gen.AllKeys = true;
    // Clear empties all four lists and resets both flags.
    gen.Clear();
    EXPECT_TRUE(gen.Fields().empty() && gen.Tables().empty() && gen.Wheres().empty() && gen.OrderBy().empty());
    EXPECT_FALSE(gen.Distinct || gen.AllKeys);
}

TEST_F(GenSqlTest, TableOfKeysOnlyUpdatesItsKeys)
{
    gen.AddTable("ACC", "A", 0);
    gen.AddField("ID", "A", "ID", 1);
    std::string sql;
    gen.GetUpdateSQL("ACC", sql);
    // ACC's only column is its key, so the set list keeps ID=:ID instead of being empty.
    EXPECT_EQ(sql, "update ACC set \r\n  ID=:ID\r\nwhere \r\n     ID=:OLD_ID");
}

// A grid's actions keep the dictionary field of their column; a reset of the
// table's configuration (edited in another window) must not free it under
// them, or the grid's next opening reads freed memory.
TEST_F(GenSqlTest, AFieldHeldByAScreenOutlivesAResetOfItsTable)
{
    TDicTable* doc = dict.OwnTable("DOC");
    // Index 1 is CODE, the second field added to DOC in SetUp.
    const TDicField* held = doc->Field(1);
    doc->ClearFields();
    EXPECT_EQ(doc->LoadedFieldCount(), 0);
    EXPECT_EQ(held->Name, "CODE");
    EXPECT_TRUE(held->NotNull);
    EXPECT_EQ(held->Table, doc);
}
