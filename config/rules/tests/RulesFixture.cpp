/*
 * Builds a fresh sales configuration for each test and gives tests a way to create objects. SetUp
 * creates the DOC and DOCLINE tables, a currency with a ledger, a chart folder holding the CASH
 * and REV accounts, and the folder F. It then registers DOC under the master SALES with DOCLINE as
 * its child, puts F into view 900, and connects the session last. The ids of CASH, REV and F are
 * kept in m_ids for Id and N.
 */
#include "config/rules/tests/RulesFixture.h"

#include "core/Tdm.h"

namespace orv::config::rules::test {

int RulesTest::NewObject(int gid, bool folder, const std::string& title)
{
    // Each call draws the next id from gen_obj, so ids never repeat within a database.
    const int id = IntValue("select gen_id(gen_obj, 1) from rdb$database");
    // LinkTo is 0, so the new row is a plain object or folder, never a link.
    ExecSQL("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + std::to_string(id) + ", " + (folder ? "1" : "0") +
            ", 0, " + std::to_string(gid) + ")");
    // An empty title skips the translation procedure entirely.
    if (!title.empty())
        ExecSQL("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(id) + ", 0, '" + title + "'");
    return id;
}

void RulesTest::SetUp()
{
    SessionTest::SetUp();
    ExecSQL("create table DOC (ID integer, GID integer, FLAGS integer default 0, DDATE date, NUM integer, "
            "AMOUNT numeric(15,2))");
    ExecSQL("create table DOCLINE (DOCID integer, ITEMID integer, GOOD integer, QTY numeric(15,3), "
            "PRICE numeric(15,2))");
    const int currency = NewObject(0, false);
    ExecSQL("insert into KSN$CURRENCY (ID, GID) values (" + std::to_string(currency) + ", 0)");
    m_ledger = NewObject(0, false, "Main ledger");
    ExecSQL("insert into KSN$REFLECTION (ID, GID, Currency) values (" + std::to_string(m_ledger) + ", 0, " +
            std::to_string(currency) + ")");
    const int chart = NewObject(0, true, "Chart");
    for (const char* name : {"CASH", "REV"}) {
        const int id = NewObject(chart, true, name);
        ExecSQL("insert into ACCOUNT (ID, Name, RID, GID, CNG, GID1, GID2, GID3, Flags, LevelFields) values (" +
                std::to_string(id) + ", '" + name + "', " + std::to_string(m_ledger) + ", " + std::to_string(chart) +
                ", null, 0, 0, 0, 0, 0)");
        // Keyed by the account's title, so Id("CASH") returns its object id.
        m_ids[name] = id;
    }
    m_ids["F"] = NewObject(0, true, "Invoices");
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, FIELD_FLAGS, FIELD_DATE, FIELD_NUMBER) "
            "values ('DOC', 'ID', 'GID', 'FLAGS', 'DDATE', 'NUM')");
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ITEMID) values ('DOCLINE', 'ITEMID')");
    ExecSQL("insert into KSN$TableMaster (NAME, TableName) values ('SALES', 'DOC')");
    ExecSQL("insert into KSN$TableTree (TableName, ParentName, FIELD_REFOBJ) values ('DOCLINE', 'DOC', 'DOCID')");
    ExecSQL("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID) values "
            "(900, 0, 'SALES', 'DOC', '{sales}')");
    // This relies on m_ids["F"] being set first.
    ExecSQL("update KSN$GROUP set ViewID = 900 where ID = " + N("F"));
    session->Connect();
}

void RulesTest::TearDown()
{
    SessionTest::TearDown();
}

} // namespace orv::config::rules::test
