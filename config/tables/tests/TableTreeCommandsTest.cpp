/*
 * Tests TTableTreeCommands on BuildMaster's master DOC. It covers adding tables under a parent,
 * linking views, and deleting tables, filters, views and masters. After each call a SQL probe
 * checks the effect, along with the rule that trWrite ends out of a transaction whether the call
 * succeeds or is refused. Cases run in order and see what earlier cases wrote.
 */
#include "config/tables/tests/TablesFixture.h"

#include "config/tables/TableTreeCommands.h"
#include "platform/base/Exception.h"

namespace orv::config::tables::test {
namespace {

using TableTreeCommandsTest = TablesTest;

TEST_F(TableTreeCommandsTest, AddTableMakesDetailOrViewTablesAndRefusesOtherNames)
{
    BuildMaster();
    // Clearing VDOCS's source lets the second case check that adding it sets DOCS as its source.
    Exec("update KSN$TABLE set SOURCE_TABLE='' where TABLENAME='VDOCS'");
    TTableTreeCommands commands(*session);
    struct Case
    {
        const char* name;
        const char* table;
        const char* parent;
        const char* error;
        const char* check;
        const char* expected;
    } cases[] = {
        {"base table becomes a detail table", "docserv", "DOCLINE", "",
         "select PARENTNAME || '|' || FIELD_REFOBJ || '|' || coalesce(replace(NOTES, ascii_char(13) || ascii_char(10), ' '), '-') from KSN$TABLETREE where "
         "TABLENAME='DOCSERV'",
         "DOCLINE|ID|two lines"},
        {"a registered view becomes a view table", "VDOCS", "DOCS", "",
         "select SOURCE_TABLE from KSN$TABLE where TABLENAME='VDOCS'", "DOCS"},
        {"an unregistered name is refused", "NOSUCH", "DOCS",
         "Table NOSUCH is no base table and no registered view: register the view in the table list first.",
         "select count(*) from KSN$TABLE where SOURCE_TABLE='DOCS' and TABLENAME<>'VDOCS'", "0"},
        {"an unregistered base table is refused by the database", "LOOSE", "DOCS", "*",
         "select count(*) from KSN$TABLETREE where TABLENAME='LOOSE'", "0"},
        {"an empty name", "  ", "DOCS", "The table needs a name.", "select count(*) from KSN$TABLETREE", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Every case passes owner field "id"; only the case whose name holds "detail" passes
            // the CR LF notes. The probe joins the lines with a space, which gives "two lines".
            commands.AddTable(c.table, c.parent, "id", std::string(c.name).find("detail") != std::string::npos
                                                           ? "two\r\nlines" : "");
            EXPECT_STREQ("", c.error);
        } catch (const platform::base::Exception& e) {
            EXPECT_STRNE("", c.error);
            if (std::string(c.error) != "*") {
                EXPECT_STREQ(c.error, e.what());
            }
        }
        EXPECT_FALSE(session->trWrite->InTransaction());
        // The probe runs after each case, whether it succeeded or was refused, so later counts
        // include rows added by earlier cases.
        EXPECT_EQ(c.expected, Scalar(c.check));
    }
}

TEST_F(TableTreeCommandsTest, LinkViewCopiesTitlesAndRefusesLinkedTargets)
{
    const int root = BuildMaster();
    const int other = AddView("DOC", root, 0, "Other");
    // The root view gets a title in every other language, so the link below has translations to
    // copy.
    Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) select 'KSN$TABLEVIEW', " +
         std::to_string(root) + ", ID, 'In ' || ID from KSN$LANGUAGE where ID<>" +
         std::to_string(session->Lang().ID()));
    const int languages = Count("select count(*) from KSN$TRANSLATE_SYS where ID=" + std::to_string(root));
    TTableTreeCommands commands(*session);
    // The new view sits under other and links to root. It takes root's title in the session
    // language, "Documents".
    const TLinkedView linked = commands.LinkView(other, "DOC", root);
    EXPECT_EQ("Documents", linked.Title);
    EXPECT_EQ(std::to_string(other) + "|DOC|" + std::to_string(root),
              Scalar("select PARENTVIEW || '|' || MASTERNAME || '|' || LINKTOVIEW from KSN$TABLEVIEW where VIEWID=" +
                     std::to_string(linked.ViewID)));
    // The linked view gets as many translation rows as root has.
    EXPECT_EQ(languages, Count("select count(*) from KSN$TRANSLATE_SYS where ID=" + std::to_string(linked.ViewID)));
    try {
        // Linking to the linked view is refused, and only one linking row remains.
        commands.LinkView(other, "DOC", linked.ViewID);
        ADD_FAILURE();
    } catch (const platform::base::Exception& e) {
        EXPECT_STREQ("A linked view cannot be linked to.", e.what());
    }
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLEVIEW where LINKTOVIEW<>0"));
}

TEST_F(TableTreeCommandsTest, DeletingNodes)
{
    const int root = BuildMaster();
    // DOCSERV under two parents of the master, and under the table of
    // another master.
    Exec("insert into KSN$TABLETREE (TABLENAME, PARENTNAME) values ('DOCSERV', 'DOCS')");
    Exec("insert into KSN$TABLETREE (TABLENAME, PARENTNAME) values ('DOCSERV', 'DOCLINE')");
    // STORES and its master STORE give DOCSERV a parent outside DOC.
    Exec("create table STORES (ID integer not null primary key, GID integer)");
    Exec("insert into KSN$TABLE (TABLENAME, HIDE_TABLE) values ('STORES', 0)");
    Exec("insert into KSN$TABLEMASTER (NAME, TITLE, TABLENAME, FLAGS) values ('STORE', 'Stores', 'STORES', 0)");
    Exec("insert into KSN$TABLETREE (TABLENAME, PARENTNAME) values ('DOCSERV', 'STORES')");
    const int sub = AddView("DOC", root, 1, "Sub");
    AddView("DOC", sub, 0, "SubSub");
    const int filter = AddFilter("DOCS", "Open");
    TTableTreeCommands commands(*session);

    // DOCS is DOC's main table and VDOCS has a source table; DOCSERV is neither, so it counts as a
    // detail table.
    EXPECT_EQ(TTableDeleteKind::MainTable, commands.TableDeleteKind(true, "DOCS"));
    EXPECT_EQ(TTableDeleteKind::ViewTable, commands.TableDeleteKind(false, "VDOCS"));
    EXPECT_EQ(TTableDeleteKind::DetailTable, commands.TableDeleteKind(false, "DOCSERV"));

    // A detail table leaves every place in its master's tree, the other
    // master keeps it.
    commands.DeleteTable(TTableDeleteKind::DetailTable, "docserv", "DOCLINE", "DOC");
    // Both of DOC's tree rows for DOCSERV are gone, though only DOCLINE was named; only the STORES
    // row is left. "docserv" matched despite its case.
    EXPECT_EQ((std::vector<std::string>{"DOCSERV|STORES"}),
              Rows("select TABLENAME, PARENTNAME from KSN$TABLETREE where TABLENAME='DOCSERV'"));
    // Deleting a view table clears its SOURCE_TABLE and keeps its registration.
    commands.DeleteTable(TTableDeleteKind::ViewTable, "VDOCS", "DOCS", "");
    EXPECT_EQ("", Scalar("select SOURCE_TABLE from KSN$TABLE where TABLENAME='VDOCS'"));
    // Deleting the main table clears only the master's table name.
    commands.DeleteTable(TTableDeleteKind::MainTable, "DOCS", "DOC", "");
    EXPECT_EQ("", Scalar("select TABLENAME from KSN$TABLEMASTER where NAME='DOC'"));
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLE where TABLENAME='DOCS'"));
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLETREE where PARENTNAME='DOCS'"));

    // Deleting the filter by id empties KSN$FILTER.
    commands.DeleteFilter(filter);
    EXPECT_EQ(0, Count("select count(*) from KSN$FILTER"));
    // A view goes with its sub-views.
    commands.DeleteView(sub);
    // Only the root view is left once Sub and SubSub are gone.
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLEVIEW where MASTERNAME='DOC'"));
    // The master's root view still names it: refused, nothing changed.
    EXPECT_THROW(commands.DeleteMaster("doc"), platform::base::Exception);
    // The refusal leaves trWrite out of a transaction.
    EXPECT_FALSE(session->trWrite->InTransaction());
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLEMASTER where NAME='DOC'"));
    // With the root view gone, "doc" is deleted despite its case.
    commands.DeleteView(root);
    commands.DeleteMaster("doc");
    EXPECT_EQ(0, Count("select count(*) from KSN$TABLEMASTER where NAME='DOC'"));
    // The question quotes the table name exactly.
    EXPECT_EQ("Delete table \"DOCS\" from master?", TTableTreeCommands::TableQuestion("DOCS"));
}

} // namespace
} // namespace orv::config::tables::test
