/*
 * Checks, for both SQL dialects, how the schema's triggers and procedures keep table configuration
 * consistent. Each test writes plain SQL through ExecSQL and then reads derived rows back. It
 * covers KSN$TableList built from masters and the table tree, class positions within a view, and
 * the cascade when a root view is deleted. It also covers the flags and messages of KSN$TableTest
 * and the side rows created when fields and filter items are edited through their VL views. The
 * fixture takes the dialect as its parameter, and the instantiation at the end runs every test for
 * 3 and 1.
 */
#include "schema/testing/SchemaFixture.h"

#include "platform/base/Guid.h"

namespace orv::schema::test {
namespace {

class TableConfigTest : public SchemaTest, public ::testing::WithParamInterface<int>
{
protected:
    // Hands the test parameter, 3 or 1, to the fixture as its dialect.
    int Dialect() const override { return GetParam(); }
    // Registers a table in KSN$TABLE. extra and values are pasted in raw after TableName and the
    // quoted table name, so each must start with a comma: Register("T", ", FIELD_ID", ", 'ID'")
    // sends insert into KSN$TABLE (TableName, FIELD_ID) values ('T', 'ID').
    void Register(const std::string& table, const std::string& extra = "", const std::string& values = "")
    {
        ExecSQL("insert into KSN$TABLE (TableName" + extra + ") values ('" + table + "'" + values + ")");
    }
    // Reads KSN$TableList as master:table pairs for masters starting with M, which keeps seeded
    // masters such as USER out; order by 1 sorts on the joined string.
    std::vector<std::string> List()
    {
        return Rows("select MasterName || ':' || TableName from KSN$TableList where MasterName starting with 'M' "
                    "order by 1");
    }
};

TEST_P(TableConfigTest, MastersListTheirDetailTablesTransitively)
{
    for (const char* t : {"TA", "TB", "TC", "TX"})
        Register(t);
    // Names go in as m1 and ta but come back as M1 and TA, so neither the lookup nor the list
    // depends on the case used here.
    ExecSQL("insert into KSN$TableMaster (NAME, TableName) values ('m1', 'ta')");
    ExecSQL("insert into KSN$TableTree (TableName, ParentName) values ('tb', 'ta')");
    ExecSQL("insert into KSN$TableTree (TableName, ParentName) values ('tc', 'tb')");
    // The list follows the tree transitively: TC is a child of TB, which is a child of TA, so m1
    // on TA lists all three.
    EXPECT_EQ((std::vector<std::string>{"M1:TA", "M1:TB", "M1:TC"}), List());
    // A second master of the same table gets the whole tree at once.
    ExecSQL("insert into KSN$TableMaster (NAME, TableName) values ('M2', 'TA')");
    EXPECT_EQ((std::vector<std::string>{"M1:TA", "M1:TB", "M1:TC", "M2:TA", "M2:TB", "M2:TC"}), List());
    // Cutting the TB-TA edge removes TB and, through it, TC from both masters, leaving each with
    // only TA.
    ExecSQL("delete from KSN$TableTree where TableName = 'TB' and ParentName = 'TA'");
    EXPECT_EQ((std::vector<std::string>{"M1:TA", "M2:TA"}), List());
    ExecSQL("insert into KSN$TableTree (TableName, ParentName) values ('TB', 'TA')");
    // Moving M1 to TX, which has no children, drops M1's old subtree. M2 keeps its full tree
    // because the edge was restored first.
    ExecSQL("update KSN$TableMaster set TableName = 'TX' where NAME = 'M1'");
    EXPECT_EQ((std::vector<std::string>{"M1:TX", "M2:TA", "M2:TB", "M2:TC"}), List());
    // A cycle in the tree does not recurse forever.
    ExecSQL("insert into KSN$TableTree (TableName, ParentName) values ('TA', 'TC')");
    // Making TC the parent of TA closes the loop TA, TB, TC, TA, yet the list stays exactly as
    // before.
    EXPECT_EQ((std::vector<std::string>{"M1:TX", "M2:TA", "M2:TB", "M2:TC"}), List());
}

TEST_P(TableConfigTest, ViewClassesTakeTheNextFreePosition)
{
    // A root view (ParentView 0) to hold the classes inserted below.
    ExecSQL("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (500, 0, 'ACCOUNT', 'g')");
    // Asks for positions 1, 1, null and 2 in that order and gets 1, 2, 3 and 4. The repeated 1
    // moves to the next free slot 2, null takes 3, and the now-taken 2 moves on to 4. Each row
    // gets a fresh ClassGUID from NewGuidString.
    for (const char* pos : {"1", "1", "null", "2"})
        ExecSQL(std::string("insert into KSN$TABLEVIEW_CLASS (ViewID, ItemPos, ClassMode, ClassGUID) values (500, ")
            + pos + ", 'G', '" + platform::base::NewGuidString() + "')");
    // A class of mode E at position 1 keeps that position beside G1, so positions are kept
    // separately for each ClassMode.
    ExecSQL("insert into KSN$TABLEVIEW_CLASS (ViewID, ItemPos, ClassMode, ClassGUID) values (500, 1, 'E', 'e1')");
    EXPECT_EQ((std::vector<std::string>{"E1", "G1", "G2", "G3", "G4"}),
        Rows("select ClassMode || ItemPos from KSN$TABLEVIEW_CLASS where ViewID = 500 order by 1"));
}

TEST_P(TableConfigTest, DeletingARootViewTakesItsTreeAlong)
{
    ExecSQL("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (600, 0, 'ACCOUNT', 'r')");
    // Creates a folder through the obj view. The ID 0 passed in is replaced, and max(ID) reads
    // back the new one.
    ExecSQL("insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, 0, 'F')");
    const int folder = IntValue("select max(ID) from KSN$OBJ");
    // Ties the new folder to root view 600, which produces the folder rows in KSN$TableLink
    // checked below.
    ExecSQL("update KSN$GROUP set ViewID = 600 where ID = " + std::to_string(folder));
    ExecSQL("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (601, 600, 'ACCOUNT', 's')");
    // Inserting through the VL view with a null ID creates both the KSN$TABLEVIEW_CLASS row and
    // its KSN$TRANSLATE_SYS row, which holds the title and keeps xClass in Extra1.
    ExecSQL("insert into KSN$VL_TABLEVIEW_CLASS (ID, TITLE, ViewID, ItemPos, ClassMode, Name, xClass, ClassGUID, "
            "LangID) values (null, 'Grid', 601, 1, 'G', 'SysFrameObject', 'TGrid', 'c', 0)");
    const int cls = IntValue("select ID from KSN$TABLEVIEW_CLASS where ClassGUID = 'c'");
    EXPECT_EQ("Grid|TGrid|KSN$TABLEVIEW_CLASS", Value("select Title || '|' || Extra1 || '|' || TABLE_NAME from "
                                                       "KSN$TRANSLATE_SYS where ID = " + std::to_string(cls)));
    // Template and folder rows for the root, the sub-view and its class.
    EXPECT_EQ((std::vector<std::string>{"0|600|0", "0|601|0", "0|601|C", "F|600|0", "F|601|0", "F|601|C"}),
        Rows("select iif(ObjGroupID = 0, '0', 'F') || '|' || ViewID || '|' || iif(ViewClassID = 0, '0', 'C') "
             "from KSN$TableLink where RootViewID = 600 order by 1"));
    // KSN$SRT rows pointing at the sub-view and at the class, so the delete below must also clear
    // entries that belong to descendants.
    ExecSQL("insert into KSN$SRT (SRT$ID, OBJECT_TYPE, SRT$GROUP, KSN$USER, KSN$GRANTOR) values (601, 4, 0, 'U', 0)");
    ExecSQL("insert into KSN$SRT (SRT$ID, OBJECT_TYPE, SRT$GROUP, KSN$USER, KSN$GRANTOR) values ("
        + std::to_string(cls) + ", 5, 0, 'U', 0)");

    // With the folder detached, deleting only view 600 must remove sub-view 601, every TableLink
    // row of the tree, the class translation and both KSN$SRT rows.
    ExecSQL("update KSN$GROUP set ViewID = null where ID = " + std::to_string(folder));
    ExecSQL("delete from KSN$TABLEVIEW where ViewID = 600");
    EXPECT_EQ(0, IntValue("select count(*) from KSN$TABLEVIEW where ViewID in (600, 601)"));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$TableLink where RootViewID = 600 or ViewID in (600, 601)"));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$TRANSLATE_SYS where ID = " + std::to_string(cls)));
    // Counts the whole table, so this also relies on a fresh database holding no KSN$SRT rows of
    // its own.
    EXPECT_EQ(0, IntValue("select count(*) from KSN$SRT"));
}

TEST_P(TableConfigTest, TableTestReportsMissingRoleColumns)
{
    // DOCVIEW below is a view and DOCITEM becomes a detail of DOCOK, while GHOST is registered
    // with no relation behind it.
    ExecSQL("create table DOCOK (ID integer, GID integer, DDATE date)");
    ExecSQL("create table DOCBAD (ID integer, GID integer)");
    ExecSQL("create table PLAIN (ID integer)");
    ExecSQL("create table DOCITEM (ID integer, ITEMID integer)");
    ExecSQL("create view DOCVIEW (ID, GID) as select ID, GID from DOCOK");
    for (const char* sql : {
             "insert into KSN$TABLE (TableName) values ('GHOST')",
             "insert into KSN$TABLE (TableName) values ('PLAIN')",
             "insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, FIELD_DATE) values ('DOCOK', 'id', 'GID', 'DDATE')",
             "insert into KSN$TABLE (TableName, FIELD_ID, FIELD_NUMBER) values ('DOCBAD', '', 'NUM')",
             "insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, FIELD_FLAGS) values ('DOCVIEW', 'ID', 'GID', 'F')",
             "insert into KSN$TABLE (TableName, FIELD_ITEMID) values ('DOCITEM', 'NOPE')",
             "insert into KSN$TableMaster (NAME, TableName) values ('MOK', 'DOCOK')",
             "insert into KSN$TableMaster (NAME, TableName) values ('MBAD', 'DOCBAD')",
             "insert into KSN$TableMaster (NAME, TableName) values ('MVIEW', 'DOCVIEW')",
             "insert into KSN$TableTree (TableName, ParentName) values ('DOCITEM', 'DOCOK')",
         })
        ExecSQL(sql);
    // Each case maps the argument of KSN$TableTest to its expected Flags|TESTRESULT, and each
    // message ends in '#'. NOTHERE was never registered, 'ghost' is found despite its lower case,
    // DOCOK's 'id' matches its ID column, and DOCBAD's empty FIELD_ID is reported as not assigned.
    const std::pair<const char*, const char*> cases[] = {
        {"NOTHERE", "2|Table not registered#"},
        {"ghost", "1|Table not found#"},
        {"PLAIN", "0|"},
        {"DOCOK", "16|"},
        {"DOCBAD", "17|ID not assigned#ID not fount#GID not fount#NUMBER not fount#"},
        {"DOCVIEW", "21|FLAGS not fount#"},
        {"DOCITEM", "9|ITEMID not fount#"},
    };
    for (const auto& [table, expected] : cases) {
        // Labels any failure with the table under test.
        SCOPED_TRACE(table);
        EXPECT_EQ(expected, Value("select Flags || '|' || TESTRESULT from KSN$TableTest('" + std::string(table)
                                  + "')"));
    }
}

TEST_P(TableConfigTest, FieldsAndFilterItemsThroughTheirViews)
{
    ExecSQL("insert into KSN$TABLE (TableName) values ('DOC')");
    // Writing through KSN$VL_FIELDS with a null ID creates the KSN$FIELDS row plus a
    // KSN$TRANSLATE_SYS row whose TABLE_NAME names the view.
    ExecSQL("insert into KSN$VL_FIELDS (ID, TITLE, TableName, FieldName, FieldMode, LangID) "
            "values (null, 'Amount', 'DOC', 'AMOUNT', 'F', 0)");
    const int field = IntValue("select ID from KSN$FIELDS where FieldName = 'AMOUNT'");
    ASSERT_NE(0, field);
    EXPECT_EQ("Amount|KSN$VL_FIELDS", Value("select Title || '|' || TABLE_NAME from KSN$TRANSLATE_SYS where ID = "
                                            + std::to_string(field)));
    // An update through the view changes both the translated title and FieldLen, and afterwards
    // TABLE_NAME reads KSN$FIELDS.
    ExecSQL("update KSN$VL_FIELDS set TITLE = 'Sum', FieldLen = 12 where ID = " + std::to_string(field)
        + " and LangID = 0");
    EXPECT_EQ("Sum|KSN$FIELDS|12", Value("select t.Title || '|' || t.TABLE_NAME || '|' || f.FieldLen from "
                                         "KSN$TRANSLATE_SYS t join KSN$FIELDS f on f.ID = t.ID where t.ID = "
                                         + std::to_string(field)));
    // Deleting through the view also removes the translation.
    ExecSQL("delete from KSN$VL_FIELDS where ID = " + std::to_string(field) + " and LangID = 0");
    EXPECT_EQ(0, IntValue("select count(*) from KSN$TRANSLATE_SYS where ID = " + std::to_string(field)));

    ExecSQL("insert into KSN$FILTER (ID, TableName, FilterGUID) values (700, 'DOC', 'f')");
    // SourceName dFrom is stored upper-cased in UpSourceName, as the next check shows.
    ExecSQL("insert into KSN$VL_FILTER_ITEM (ID, Title, FilterID, SourceName, FieldName, LangID) "
            "values (null, 'From', 700, 'dFrom', 'XDATE', 0)");
    const int item = IntValue("select ID from KSN$FILTER_ITEM where FilterID = 700");
    EXPECT_EQ("DFROM|From", Value("select i.UpSourceName || '|' || t.Title from KSN$FILTER_ITEM i join "
                                  "KSN$TRANSLATE_SYS t on t.ID = i.ID where i.ID = " + std::to_string(item)));
    // Two variables owned by filter 700: one named like the item's source, in another case, and
    // one unrelated.
    ExecSQL("execute procedure KSN$SetVar 700, 0, 'dfrom', 0, 'D', '2020', 0");
    ExecSQL("execute procedure KSN$SetVar 700, 0, 'other', 0, 'D', '2020', 0");
    // Deleting the item removes only the variable whose name matches its source, DFROM, and keeps
    // OTHER.
    ExecSQL("delete from KSN$VL_FILTER_ITEM where ID = " + std::to_string(item) + " and LangID = 0");
    EXPECT_EQ((std::vector<std::string>{"OTHER"}), Rows("select UpVarName from KSN$VAR where OwnerID = 700"));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$TRANSLATE_SYS where ID = " + std::to_string(item)));
}

// Runs every test of the suite for dialects 3 and 1, naming the runs Dialect3 and Dialect1.
INSTANTIATE_TEST_SUITE_P(Dialects, TableConfigTest, ::testing::Values(3, 1),
    [](const ::testing::TestParamInfo<int>& info) { return "Dialect" + std::to_string(info.param); });

} // namespace
} // namespace orv::schema::test
