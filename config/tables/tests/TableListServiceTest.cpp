/*
 * Tests TTableListService on TablesTest fixture data: the relation list and its flag bits,
 * registering and unregistering tables, and the rule that these calls leave the session's write
 * transaction as they found it. Cases run in order on shared data. An expected error of "*"
 * accepts any database refusal.
 */
#include "config/tables/tests/TablesFixture.h"

#include "config/tables/TableListService.h"
#include "platform/base/Exception.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <algorithm>

namespace orv::config::tables::test {
namespace {

using TableListServiceTest = TablesTest;

TEST_F(TableListServiceTest, RelationsShowTheirRegistration)
{
    TTableListService service(*session);
    const std::vector<TRelationRow> rows = service.Relations();
    // -1 marks a name the list does not contain.
    auto flagsOf = [&](const std::string& name) {
        for (const TRelationRow& r : rows)
            if (r.Name == name)
                return r.Flags;
        return -1;
    };
    // Bit 2 is set for LOOSE, which the next test registers, and clear for the registered DOCS.
    // Bit 4 is set for VDOCS.
    EXPECT_NE(0, flagsOf("LOOSE") & 2);
    EXPECT_EQ(0, flagsOf("DOCS") & 2);
    EXPECT_NE(0, flagsOf("VDOCS") & 4);
    // Hidden registered tables are not listed.
    EXPECT_EQ(-1, flagsOf("KSN$TABLELIST"));
}

TEST_F(TableListServiceTest, RegisterAndUnregister)
{
    const int root = BuildMaster();
    // DOCSERV gets a field, a tree row, a filter and a view, so unregistering it has configuration
    // to remove.
    Exec("insert into KSN$FIELDS (TABLENAME, FIELDNAME, FIELDMODE) values ('DOCSERV', 'ID', 'F')");
    Exec("insert into KSN$TABLETREE (TABLENAME, PARENTNAME) values ('DOCSERV', 'DOCS')");
    AddFilter("DOCSERV", "Services");
    const int serviceView = AddView("DOC", root, 0, "Services");
    Exec("update KSN$TABLEVIEW set TABLENAME='DOCSERV' where VIEWID=" + std::to_string(serviceView));
    TTableListService service(*session);
    struct Case
    {
        const char* name;
        bool reg;
        const char* table;
        const char* error; // "" succeeds, "*" any database refusal
    } cases[] = {
        {"register a relation", true, "LOOSE", ""},
        {"register twice", true, "LOOSE", "*"},
        {"unregister a table a master names", false, "DOCS", "*"},
        {"unregister with its configuration", false, "DOCSERV", ""},
        {"unregister what is not registered", false, "DOCSERV", "Table DOCSERV is not registered."},
    };
    // Cases depend on earlier ones. The second registration of LOOSE is refused because the first
    // succeeded, and the last case fails because the fourth already removed DOCSERV.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            if (c.reg)
                service.Register(c.table);
            else
                service.Unregister(c.table);
            EXPECT_STREQ("", c.error);
        } catch (const platform::base::Exception& e) {
            EXPECT_STRNE("", c.error);
            if (std::string(c.error) != "*") {
                EXPECT_STREQ(c.error, e.what());
            }
        }
        // Whether a case succeeds or is refused, trWrite must not be left in a transaction.
        EXPECT_FALSE(session->trWrite->InTransaction());
    }
    // LOOSE is registered once despite the second try, and DOCS stays because a master names it.
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLE where TABLENAME='LOOSE'"));
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLE where TABLENAME='DOCS'"));
    // The registration took its fields, tree rows, filters and views along.
    for (const char* sql : {"select count(*) from KSN$FIELDS where TABLENAME='DOCSERV'",
                            "select count(*) from KSN$TABLETREE where TABLENAME='DOCSERV'",
                            "select count(*) from KSN$FILTER where TABLENAME='DOCSERV'",
                            "select count(*) from KSN$TABLEVIEW where TABLENAME='DOCSERV'"})
        EXPECT_EQ(0, Count(sql)) << sql;
    EXPECT_NE(std::string::npos, TTableListService::UnregisterQuestion("DOCSERV").find("DOCSERV"));
}

TEST_F(TableListServiceTest, RegisterCommitsOnlyItsOwnWork)
{
    TTableListService service(*session);
    // Work of another writer pending on the session's write transaction.
    session->trWrite->StartTransaction();
    session->qeWrite->SetSQL("update KSN$TABLE set HIDE_TABLE=1 where TABLENAME='DOCSERV'");
    session->qeWrite->ExecQuery();
    // DOCS is already registered, so this call is refused.
    EXPECT_THROW(service.Register("DOCS"), platform::base::Exception);
    service.Register("LOOSE");
    // Neither the refusal nor the registration committed the other work.
    EXPECT_EQ("0", Scalar("select HIDE_TABLE from KSN$TABLE where TABLENAME='DOCSERV'"));
    session->trWrite->Commit();
    EXPECT_EQ("1", Scalar("select HIDE_TABLE from KSN$TABLE where TABLENAME='DOCSERV'"));
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLE where TABLENAME='LOOSE'"));
}

} // namespace
} // namespace orv::config::tables::test
