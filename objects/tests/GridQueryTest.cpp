/*
 * Checks the select text that BuildGridQuery produces from a grid's shared configuration, and the
 * action items that PrepareActions derives from the table dictionary. SetUp creates a document
 * table and a detail line table. It registers their key, folder, date, number and item-id columns
 * in KSN$TABLE, then adds dictionary rows for a reference column and a hidden column before Start.
 * The Select helper wraps the configure, prepare and build steps, so each test compares only the
 * SQL text or the AllKeys flag.
 */
#include "objects/GridQuery.h"
#include "objects/GroupCache.h"
#include "objects/ViewConfiguration.h"
#include "objects/tests/ObjectsFixture.h"

#include "objects/KsContainers.h"

#include "core/TGenSQL.h"
#include "core/TTableSet.h"
#include "core/Tdm.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::objects;

namespace {

class GridQueryTest : public test::ObjectsTest
{
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        // PARTS_DOC has one column for each KSN$TABLE role, plus a reference (SUPPLIER), a plain
        // value (PRICE) and a column the dictionary hides.
        Exec("create table PARTS_DOC (ID integer not null primary key, GID integer, XDATE date, NUMBER integer, "
             "SUPPLIER integer, PRICE numeric(18,2), HIDDEN_NOTE varchar(40))");
        // PARTS_LINE has a two-column key, but only POS is registered, as its item id; DOC is
        // later passed as the link field to the owning document.
        Exec("create table PARTS_LINE (DOC integer not null, POS integer not null, QTY integer, "
             "constraint PK_PARTS_LINE primary key (DOC, POS))");
        Exec("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, FIELD_DATE, FIELD_NUMBER) values "
             "('PARTS_DOC', 'ID', 'GID', 'XDATE', 'NUMBER')");
        Exec("insert into KSN$TABLE (TableName, FIELD_ITEMID) values ('PARTS_LINE', 'POS')");
        // The id of the new Suppliers object becomes the GID of SUPPLIER's dictionary row, and the
        // actions test expects it back as LimitGroup.
        suppliers = NewObject(0, true, "Suppliers");
        Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, GID) values "
             "(gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'SUPPLIER', 'F', 1, " +
             std::to_string(suppliers) + ")");
        // Number -1 is set only on HIDDEN_NOTE, and the columns test expects that column to be
        // absent from the select.
        Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number) values "
             "(gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'HIDDEN_NOTE', 'F', -1)");
        Start();
    }
    // The select the grid's shared query gives for a table and folder flags.
    std::string Select(const std::string& table, int32_t flags, const std::string& refObj = {},
                       int defaultGroup = 0, bool* allKeys = nullptr)
    {
        TSharedConf conf;
        conf.ShownTableName = table;
        // An empty table name selects the default object view VL_OBJ, which the flag test relies
        // on.
        conf.TableConf = session->TableSet().FindTable(table.empty() ? "VL_OBJ" : table);
        conf.RefObjField = refObj;
        conf.DefaultGroup = defaultGroup;
        conf.PrepareActions();
        TGroupInfo info;
        info.Flags = flags;
        // Flags are the only folder setting the helper varies; every other TGroupInfo member keeps
        // its default.
        BuildGridQuery(conf, info, {});
        std::string sql;
        conf.Query->GetSelectSQL(sql);
        // allKeys is optional, and AllKeys is copied out only when a pointer is given.
        if (allKeys)
            *allKeys = conf.Query->AllKeys;
        return sql;
    }
    int suppliers = 0;
};

TEST_F(GridQueryTest, DefaultObjectViewFollowsTheFolderFlags)
{
    const struct
    {
        const char* what;
        int32_t flags;
        const char* sql;
    } cases[] = {
        {"titles only", 0,
         "select\r\n  M.TITLE,\r\n  M.LANGID,\r\n  M.ID,\r\n  M.GID\r\n"
         "from\r\n VL_OBJ M\r\nwhere\r\n     M.FG=0\r\n and M.LANGID=:LANGID\r\n and M.GID=:GID\r\n"
         "order by\r\nM.GID,M.FG,M.TITLE"},
        {"date, number, name and a date range", gfShowDate | gfShowNumber | gfShowName | gfDateRange,
         "select\r\n  M.XDATE,\r\n  M.NUMBER,\r\n  M.OBJ_NAME,\r\n"
         "  M.TITLE,\r\n  M.LANGID,\r\n  M.ID,\r\n  M.GID\r\n"
         "from\r\n VL_OBJ M\r\nwhere\r\n     M.FG=0\r\n and M.xDate>=:FROM_DATE\r\n and M.xDate<=:TO_DATE\r\n"
         " and M.LANGID=:LANGID\r\n and M.GID=:GID\r\norder by\r\nM.GID,M.FG,M.XDATE,M.NUMBER,M.TITLE"},
    };
    // Each case pairs folder flags with the full expected text. Date, number and name add leading
    // columns, the date range adds FROM_DATE and TO_DATE bounds, and date and number also join the
    // order by before TITLE.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.sql, Select("", c.flags));
    }
}

TEST_F(GridQueryTest, NamedTablesListTheirColumnsAndReferenceTitles)
{
    // The reference title is a V_OBJ subselect aliased KSN$TITLE$FIELD plus a suffix, the same
    // form the actions test checks for TitleField.
    const std::string title = "(select TITLE from V_OBJ where ID=M.SUPPLIER and LangID=0) KSN$TITLE$FIELD";
    const std::string doc = Select("PARTS_DOC", gfDateRange);
    // Hidden dictionary columns stay out; the reference brings its title.
    EXPECT_EQ(std::string::npos, doc.find("HIDDEN_NOTE"));
    EXPECT_NE(std::string::npos, doc.find("  M.SUPPLIER,\r\n  " + title + "6,\r\n"));
    // For a named table the date range uses the registered XDATE column, and the rows are ordered
    // by the folder, date and number roles.
    EXPECT_NE(std::string::npos, doc.find("where\r\n     M.XDATE>=:FROM_DATE\r\n and M.XDATE<=:TO_DATE\r\n"
                                          " and M.GID=:GID\r\norder by\r\nM.GID,M.XDATE,M.NUMBER"))
        << doc;

    // Rows of an object's detail table: the link column instead of the folder.
    bool allKeys = true;
    // With DOC as the link field, M.DOC=:DOC replaces the folder filter and DOC ends the order by
    // after POS. allKeys starts true, so a false result shows the helper wrote it.
    const std::string lines = Select("PARTS_LINE", 0, "DOC", 0, &allKeys);
    EXPECT_EQ("select\r\n  M.POS,\r\n  M.QTY,\r\n  M.DOC\r\nfrom\r\n PARTS_LINE M\r\n"
              "where\r\n     M.DOC=:DOC\r\norder by\r\nM.POS,M.DOC",
              lines);
    EXPECT_FALSE(allKeys) << "the item id is the key";
    Select("PARTS_LINE", 0, "", 0, &allKeys);
    EXPECT_FALSE(allKeys);
}

TEST_F(GridQueryTest, ActionsTakeTheDictionaryAndFixTheLinkField)
{
    TSharedConf conf;
    conf.ShownTableName = "PARTS_DOC";
    conf.TableConf = session->TableSet().FindTable("PARTS_DOC");
    conf.RefObjField = "NUMBER";
    // A second round checks that calling PrepareActions again rebuilds the same items rather than
    // adding to them.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        conf.PrepareActions();
        EXPECT_EQ(conf.TableConf->FieldCount(), conf.Actions->ActionCount()) << "one item per field";
        TActionsCollectionItem* supplier = conf.Actions->ActionByName("SUPPLIER");
        // LimitGroup comes from the GID of SUPPLIER's KSN$FIELDS row.
        EXPECT_EQ(suppliers, supplier->LimitGroup);
        EXPECT_EQ("KSN$TITLE$FIELD" + std::to_string(supplier->Index()), supplier->TitleField);
        EXPECT_EQ(conf.TableConf->FindField("SUPPLIER"), supplier->DicField);
        // NUMBER is read-only here because it is the RefObjField set above, while PRICE stays
        // editable.
        EXPECT_TRUE(conf.Actions->ActionByName("NUMBER")->ReadOnly) << "the folder fixes it";
        EXPECT_FALSE(conf.Actions->ActionByName("PRICE")->ReadOnly);
        EXPECT_EQ("", conf.Actions->ActionByName("PRICE")->TitleField);
    }
}

} // namespace
