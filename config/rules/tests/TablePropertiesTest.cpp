// Table properties written without the dialog: only the dialog's own flag
// bits change, roles name the table's columns, and a refused trigger
// rebuild takes the properties back with it.

#include "config/rules/TableProperties.h"
#include "config/rules/tests/RulesFixture.h"

#include "platform/base/Exception.h"

#include <gtest/gtest.h>

namespace orv::config::rules::test {
namespace {

class TablePropertiesTest : public RulesTest
{
protected:
    std::string SaveError(const TTableProperties& p, bool rebuild)
    {
        try {
            SaveTableProperties(*session, p, rebuild);
        } catch (const platform::base::Exception& e) {
            return e.Message();
        }
        return "";
    }
    std::string Stored(const std::string& table)
    {
        return Value("select FLAGS || '|' || coalesce(FIELD_ID, '') || '|' || coalesce(FIELD_DATE, '') || '|' || "
                     "coalesce(NOTES, '<null>') from KSN$TABLE where TableName = '" + table + "'");
    }
};

TEST_F(TablePropertiesTest, LoadedWithinAndOutsideTheMaster)
{
    struct Case
    {
        const char* table;
        const char* master;
        bool treeRow;
        const char* refObj;
        bool offersRebuild;
    };
    ExecSQL("create view V_DOC as select ID, DDATE from DOC");
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ID) values ('V_DOC', 'ID')");
    ExecSQL("insert into KSN$TableTree (TableName, ParentName, FIELD_REFOBJ) values ('V_DOC', 'DOC', 'ID')");
    const Case cases[] = {
        {"DOC", "SALES", false, "", true},
        {"DOCLINE", "SALES", true, "DOCID", true},
        {"DOCLINE", "", false, "", false},
        {"V_DOC", "SALES", true, "ID", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " in '" + c.master + "'");
        const TTableProperties p = LoadTableProperties(*session, c.table, c.master);
        EXPECT_EQ(p.HasTreeRow, c.treeRow);
        EXPECT_EQ(p.FieldRefObj, c.refObj);
        EXPECT_EQ(OffersTriggerRebuild(p), c.offersRebuild);
    }
    const TTableProperties doc = LoadTableProperties(*session, "DOC", "");
    EXPECT_EQ(doc.Columns, (std::vector<std::string>{"ID", "GID", "FLAGS", "DDATE", "NUM", "AMOUNT"}));
    EXPECT_EQ(doc.FieldDate, "DDATE");
    EXPECT_TRUE(doc.SourceTable.empty());
}

TEST_F(TablePropertiesTest, OnlyTheDialogsOwnBitsChange)
{
    ExecSQL("update KSN$TABLE set FLAGS = 6 where TableName = 'DOCLINE'");
    ExecSQL("update KSN$TableTree set FLAGS = 6 where TableName = 'DOCLINE'");
    TTableProperties p = LoadTableProperties(*session, "DOCLINE", "SALES");
    p.Recursive = true;
    p.DoNotExport = true;
    p.FieldRefObj = "GOOD";
    p.Notes = "lines";
    SaveTableProperties(*session, p, false);
    EXPECT_EQ(Value("select FLAGS from KSN$TABLE where TableName = 'DOCLINE'"), "7");
    EXPECT_EQ(Value("select FLAGS || FIELD_REFOBJ from KSN$TableTree where TableName = 'DOCLINE'"), "7GOOD");
    p = LoadTableProperties(*session, "DOCLINE", "SALES");
    EXPECT_TRUE(p.Recursive);
    EXPECT_TRUE(p.DoNotExport);
    p.Recursive = false;
    p.DoNotExport = false;
    p.Notes = "";
    SaveTableProperties(*session, p, false);
    EXPECT_EQ(Value("select FLAGS || coalesce(NOTES, '<null>') from KSN$TABLE where TableName = 'DOCLINE'"),
              "6<null>");
    EXPECT_EQ(Value("select FLAGS from KSN$TableTree where TableName = 'DOCLINE'"), "6");
}

TEST_F(TablePropertiesTest, RefusalsLeaveThePropertiesAsTheyWere)
{
    ExecSQL("create view V_DOC as select ID, DDATE from DOC");
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ID) values ('V_DOC', 'ID')");
    struct Case
    {
        const char* name;
        const char* table;
        std::function<void(TTableProperties&)> change;
        bool rebuild;
        const char* error; // "" when saved
    };
    const Case cases[] = {
        {"typed role", "DOC", [](TTableProperties& p) { p.FieldDate = "WHEN"; }, false,
         "Date: \"WHEN\" is no column of DOC."},
        {"view rebuilt", "V_DOC", [](TTableProperties& p) { p.Notes = "view"; }, true,
         "Automated triggers for a views are not allowed."},
        {"rule that does not compile", "DOC", [](TTableProperties& p) { p.FieldNumber = "AMOUNT"; p.Notes = "n"; },
         true, "*"},
        {"rebuilt", "DOC", [](TTableProperties& p) { p.Notes = "ok"; }, true, ""},
    };
    ExecSQL("insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, ID_DR, ID_CR) values (" +
            N("F") + ", 'DOC', 1, 0, '%DDATE', '%AMOUNT', " + N("CASH") + ", " + N("REV") + ")");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "rule that does not compile")
            ExecSQL("update KSN$TableRule set xSum = '%NOSUCH'");
        if (std::string(c.name) == "rebuilt")
            ExecSQL("update KSN$TableRule set xSum = '%AMOUNT'");
        const std::string before = Stored(c.table);
        TTableProperties p = LoadTableProperties(*session, c.table, "SALES");
        c.change(p);
        const std::string error = SaveError(p, c.rebuild);
        if (std::string(c.error) == "*")
            EXPECT_NE(error, "");
        else
            EXPECT_EQ(error, c.error);
        if (error.empty())
            EXPECT_NE(Stored(c.table), before);
        else
            EXPECT_EQ(Stored(c.table), before);
    }
    EXPECT_EQ(IntValue("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'KSN$DOC$'"), 5);
}

} // namespace
} // namespace orv::config::rules::test
