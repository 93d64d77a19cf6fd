/*
 * Tests TMasterService on the TablesTest database. Each test gets its own transaction tr on the
 * session's database and hands it to CreateMaster and EditMaster. The tests then check that tr is
 * no longer in a transaction and that the master, its root view, title and styles are written
 * together, or not at all. Styles builds a TStyleWriter that inserts style rows on whatever
 * transaction it is given, so style writing joins the service's unit of work.
 */
#include "config/tables/tests/TablesFixture.h"

#include "config/tables/MasterService.h"
#include "platform/base/Exception.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <algorithm>

namespace orv::config::tables::test {
namespace {

using platform::db::TIBSQL;
using platform::db::TIBTransaction;

class MasterServiceTest : public TablesTest
{
protected:
    void SetUp() override
    {
        TablesTest::SetUp();
        // tr needs the session from the base SetUp. It is reset before the base TearDown, so the
        // transaction is gone before the session.
        tr = std::make_unique<TIBTransaction>(session->DB.get());
    }
    void TearDown() override
    {
        tr.reset();
        TablesTest::TearDown();
    }
    TStyleWriter Styles(std::vector<std::string> names, std::string master = "DOC")
    {
        // Names and master are captured by value; the session is reached through this, so the
        // writer lives only as long as the fixture.
        return [this, names, master](TIBTransaction& t) {
            TIBSQL q(session->DB.get(), &t);
            for (const std::string& n : names) {
                // Each style gets a new system id. The "refused style" case counts on the database
                // refusing a second "Same" row for one master.
                q.SetSQL("insert into KSN$TABLESTYLE (MASTERNAME, ID, STYLENAME) values (:M, :ID, :N)");
                q.ParamByName("M").SetAsString(master);
                q.ParamByName("ID").SetAsInteger(session->NewSystemId());
                q.ParamByName("N").SetAsString(n);
                q.ExecQuery();
            }
        };
    }
    std::unique_ptr<TIBTransaction> tr;
};

TEST_F(MasterServiceTest, CreateMasterWritesMasterRootViewTitleAndStyles)
{
    TMasterService service(*session);
    // Lower-case "doc" and "docs" are read back as DOC and DOCS, and the empty notes as <null>.
    const int view = service.CreateMaster(*tr, {"doc", "Documents", "docs", 0, ""}, Styles({"Red", "Blue"}));
    EXPECT_FALSE(tr->InTransaction());
    EXPECT_EQ((std::vector<std::string>{"DOC|Documents|DOCS|0|<null>"}),
              Rows("select NAME, TITLE, TABLENAME, FLAGS, NOTES from KSN$TABLEMASTER where NAME in ('DOC', 'DOCS2', 'IMP', 'NEW1', 'NEW2')"));
    EXPECT_EQ((std::vector<std::string>{"0|0|DOC|DOC|DOCS|0"}),
              Rows("select PARENTVIEW, VIEWPOS, VIEWNAME, MASTERNAME, TABLENAME, LINKTOVIEW from KSN$TABLEVIEW "
                   "where VIEWID=" +
                   std::to_string(view)));
    // 38 is the length of a braced GUID string: 36 characters plus two braces.
    EXPECT_EQ(38u, Scalar("select VIEWGUID from KSN$TABLEVIEW where VIEWID=" + std::to_string(view)).size());
    EXPECT_EQ("Documents", Scalar("select TITLE from KSN$TRANSLATE_SYS where ID=" + std::to_string(view) +
                                  " and LANGID=" + std::to_string(session->Lang().ID())));
    // Rows are ordered by style name, so Blue comes before Red.
    EXPECT_EQ((std::vector<std::string>{"DOC|Blue", "DOC|Red"}),
              Rows("select MASTERNAME, STYLENAME from KSN$TABLESTYLE order by 2"));
}

TEST_F(MasterServiceTest, CreateMasterRefusalsLeaveNothingHalfWritten)
{
    TMasterService service(*session);
    // DOC exists before the cases run, so the lower-case "doc" case hits the existing-name check.
    service.CreateMaster(*tr, {"DOC", "Documents", "DOCS", 0, ""});
    struct Case
    {
        const char* name;
        TMasterRec rec;
        TStyleWriter styles;
        const char* message; // "" for any database refusal
    } cases[] = {
        {"existing name", {"doc", "Other", "DOCLINE", 1, ""}, {}, "Master DOC already exists."},
        {"empty name", {" ", "Other", "DOCS", 0, ""}, {}, "The master needs a name."},
        {"unknown table", {"NEW1", "New", "NOSUCH", 0, ""}, {}, ""},
        {"refused style", {"NEW2", "New", "DOCS", 0, ""}, Styles({"Same", "Same"}, "NEW2"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            service.CreateMaster(*tr, c.rec, c.styles);
            ADD_FAILURE() << "not refused";
        } catch (const platform::base::Exception& e) {
            // An empty message accepts any refusal; only named messages are compared.
            if (*c.message) {
                EXPECT_EQ(c.message, std::string(e.what()));
            }
        }
        // After each refusal the transaction is closed and the tables hold only DOC, its root view
        // and no styles.
        EXPECT_FALSE(tr->InTransaction());
        EXPECT_EQ((std::vector<std::string>{"DOC|Documents|DOCS"}),
                  Rows("select NAME, TITLE, TABLENAME from KSN$TABLEMASTER where NAME in ('DOC', 'DOCS2', 'IMP', 'NEW1', 'NEW2')"));
        EXPECT_EQ(1, Count("select count(*) from KSN$TABLEVIEW where MASTERNAME starting 'N' or MASTERNAME='DOC'"));
        EXPECT_EQ(0, Count("select count(*) from KSN$TABLESTYLE"));
    }
}

TEST_F(MasterServiceTest, EditMasterRenamesByTheOldNameAndKeepsOtherFlagBits)
{
    TMasterService service(*session);
    // FLAGS 6 and notes "n" let the edit below show which bits and fields survive.
    service.CreateMaster(*tr, {"DOC", "Documents", "DOCS", 6, "n"});
    TMasterRec rec = service.ReadMaster("DOC");
    EXPECT_EQ(6, rec.FLAGS);
    EXPECT_EQ("DOCS", rec.TABLENAME);
    rec.NAME = "DOCS2";
    rec.TITLE = "Papers";
    // With 6 read back, adding the permissions bit gives the 7 checked below.
    rec.FLAGS |= MasterFlagPermissions;
    rec.NOTES.clear();
    // The row is found by the old name "DOC" while rec.NAME is already DOCS2. The cleared notes
    // read back as <null>.
    service.EditMaster(*tr, "DOC", rec, Styles({"Green"}, "DOCS2"));
    EXPECT_EQ((std::vector<std::string>{"DOCS2|Papers|7|<null>"}),
              Rows("select NAME, TITLE, FLAGS, NOTES from KSN$TABLEMASTER where NAME in ('DOC', 'DOCS2', 'IMP', 'NEW1', 'NEW2')"));
    // The root view and the styles follow the new name.
    EXPECT_EQ("DOCS2", Scalar("select MASTERNAME from KSN$TABLEVIEW where VIEWNAME='DOC'"));
    EXPECT_EQ("DOCS2", Scalar("select MASTERNAME from KSN$TABLESTYLE"));
    // An unknown old name throws in both EditMaster and ReadMaster.
    EXPECT_THROW(service.EditMaster(*tr, "NOSUCH", rec), platform::base::Exception);
    EXPECT_THROW(service.ReadMaster("NOSUCH"), platform::base::Exception);
}

TEST_F(MasterServiceTest, SaveMasterInsertsOrUpdatesByName)
{
    TIBSQL q(session->DB.get(), tr.get());
    // A second SaveMaster on the same name, given in another case, updates the row rather than
    // adding one. The empty table name reads back as empty.
    TMasterService::SaveMaster(q, {"imp", "Imported", "DOCS", 0, ""});
    TMasterService::SaveMaster(q, {"IMP", "Again", "", 1, "notes"});
    EXPECT_EQ((std::vector<std::string>{"IMP|Again||1|notes"}),
              Rows("select NAME, TITLE, TABLENAME, FLAGS, NOTES from KSN$TABLEMASTER where NAME in ('DOC', 'DOCS2', 'IMP', 'NEW1', 'NEW2')"));
}

TEST_F(MasterServiceTest, ListsAndOwnerFieldRule)
{
    BuildMaster();
    TMasterService service(*session);
    // Registered visible tables that are no view tables.
    const std::vector<std::string> choices = service.TableChoices();
    for (const char* table : {"DOCLINE", "DOCS", "DOCSERV"})
        EXPECT_NE(choices.end(), std::find(choices.begin(), choices.end(), table)) << table;
    // VDOCS is a view table and is left out of the choices. The check on "docline" shows
    // IsBaseTable ignores case.
    EXPECT_EQ(choices.end(), std::find(choices.begin(), choices.end(), "VDOCS"));
    EXPECT_TRUE(service.IsBaseTable("docline"));
    EXPECT_FALSE(service.IsBaseTable("VDOCS"));
    EXPECT_EQ((std::vector<std::string>{"ID", "ITEMID", "QTY"}), service.FieldNames("DOCLINE"));
    // A blank table name gives an empty field list.
    EXPECT_TRUE(service.FieldNames("  ").empty());
}

} // namespace
} // namespace orv::config::tables::test
