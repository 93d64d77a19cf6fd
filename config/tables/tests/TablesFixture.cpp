/*
 * Builds a test database with a few document tables and registers some of them, then connects the
 * session; tests use its helpers to add configuration rows straight into the KSN$ tables. SetUp
 * must finish before any helper runs, because each helper reads the session's language to store
 * titles. BuildMaster chains AddView and extra rows into one master configuration. AddView and
 * AddFilter draw ids from the KSN$GEN_SYSTEM generator, so ids rise across calls within one
 * database.
 */
#include "config/tables/tests/TablesFixture.h"

#include "platform/db/IBDatabase.h"

namespace orv::config::tables::test {

void TablesTest::SetUp()
{
    SessionTest::SetUp();
    // LOOSE gets no KSN$TABLE row below, so it stays an unregistered table.
    for (const char* sql :
         {"create table DOCS (ID integer not null primary key, GID integer, FLAGS integer, XDATE date, NUM integer)",
          "create table DOCLINE (ID integer not null, ITEMID integer not null, QTY integer, "
          "primary key (ID, ITEMID))",
          "create table DOCSERV (ID integer not null, ITEMID integer not null, primary key (ID, ITEMID))",
          "create view VDOCS (ID, NUM) as select ID, NUM from DOCS", "create table LOOSE (ID integer)"})
        Exec(sql);
    for (const char* t : {"DOCS", "DOCLINE", "DOCSERV", "VDOCS"})
        Exec(std::string("insert into KSN$TABLE (TABLENAME, HIDE_TABLE) values ('") + t + "', 0)");
    // Connects only after the schema and registration rows exist.
    session->Connect();
}

void TablesTest::TearDown()
{
    // Disconnects only if connected, since a test may already have disconnected.
    if (session && session->DB->Connected())
        session->Disconnect();
    SessionTest::TearDown();
}

int TablesTest::BuildMaster()
{
    Exec("insert into KSN$TABLEMASTER (NAME, TITLE, TABLENAME, FLAGS) values ('DOC', 'Documents', 'DOCS', 0)");
    const int root = AddView("DOC", 0, 0, "Documents");
    // AddView leaves TABLENAME and VIEWNAME unset, so the root view gets them here.
    Exec("update KSN$TABLEVIEW set TABLENAME='DOCS', VIEWNAME='DOC' where VIEWID=" + std::to_string(root));
    // DOCLINE becomes a child of DOCS, joined through the ID field.
    Exec("insert into KSN$TABLETREE (TABLENAME, PARENTNAME, FIELD_REFOBJ) values ('DOCLINE', 'DOCS', 'ID')");
    Exec("update KSN$TABLE set SOURCE_TABLE='DOCS' where TABLENAME='VDOCS'");
    return root;
}

int TablesTest::AddView(const std::string& master, int parent, int pos, const std::string& title, int linkTo)
{
    const int id = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
    const std::string n = std::to_string(id);
    // The GUID is the id in braces, so id 12 gives '{12}'.
    Exec("insert into KSN$TABLEVIEW (VIEWID, PARENTVIEW, MASTERNAME, LINKTOVIEW, VIEWPOS, VIEWGUID) values (" + n +
         ", " + std::to_string(parent) + ", '" + master + "', " + std::to_string(linkTo) + ", " +
         std::to_string(pos) + ", '{" + n + "}')");
    // Stores the title under the session's current language, keyed by the new id.
    Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) values ('KSN$TABLEVIEW', " + n + ", " +
         std::to_string(session->Lang().ID()) + ", '" + title + "')");
    return id;
}

int TablesTest::AddFilter(const std::string& table, const std::string& title)
{
    const int id = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
    const std::string n = std::to_string(id);
    Exec("insert into KSN$FILTER (ID, TABLENAME, FILTERGUID) values (" + n + ", " +
         (table.empty() ? "NULL" : "'" + table + "'") + ", '{" + n + "}')");
    Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) values ('KSN$FILTER', " + n + ", " +
         std::to_string(session->Lang().ID()) + ", '" + title + "')");
    return id;
}

} // namespace orv::config::tables::test
