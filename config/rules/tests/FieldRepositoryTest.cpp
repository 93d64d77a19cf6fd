// The field repository kept in step with the table's columns, its rows
// edited, and the groups that show a master or a table.

#include "config/rules/FieldRepository.h"
#include "config/rules/tests/RulesFixture.h"

#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"

#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::config::rules::test {
namespace {

using platform::data::TIBDataSet;

// Tests TFieldRepository against the RulesTest fixture's database, checking its results with the
// fixture's raw SQL helpers (Rows, Value, IntValue). The tests cover keeping the 'F' rows of
// KSN$FIELDS in step with a table's columns, editing the Fields() dataset through to KSN$FIELDS
// and KSN$VL_FIELDS, syncing inside an open write transaction or with a commit the database
// refuses, and loading groups by master or by table. Each test builds a repository on the
// fixture's session and calls SyncRepository before it reads Fields(). Names walks any dataset
// from First to Eof and collects one field as strings.
class FieldRepositoryTest : public RulesTest
{
protected:
    // Leaves the cursor at Eof, so a caller that edits afterwards must Locate a row first; an
    // empty dataset gives an empty vector, and the rows come back in dataset order.
    std::vector<std::string> Names(TIBDataSet& d, const char* field)
    {
        std::vector<std::string> out;
        for (d.First(); !d.Eof(); d.Next())
            out.push_back(d.FieldByName(field).AsString());
        return out;
    }
};

TEST_F(FieldRepositoryTest, RepositoryFollowsTheColumns)
{
    // All cases run in order on one database and one repository, so each builds on the DDL of the
    // ones before it: PRICE stays dropped and NOTE stays added.
    struct Case
    {
        const char* name;
        const char* ddl; // run before the sync, "" for none
        const char* table;
        bool registered;
        // Kept sorted to match the query below, which orders by FieldName.
        std::vector<std::string> fields; // sorted
    };
    const Case cases[] = {
        {"first sync", "", "DOCLINE", true, {"DOCID", "GOOD", "ITEMID", "PRICE", "QTY"}},
        {"dropped column", "alter table DOCLINE drop PRICE", "DOCLINE", true, {"DOCID", "GOOD", "ITEMID", "QTY"}},
        {"added column", "alter table DOCLINE add NOTE varchar(20)", "DOCLINE", true,
         {"DOCID", "GOOD", "ITEMID", "NOTE", "QTY"}},
        {"column named like a variable",
         "insert into KSN$FIELDS (ID, TableName, FieldName, FieldMode) values (null, 'DOCLINE', 'EXTRA', 'V')",
         "DOCLINE", true, {"DOCID", "GOOD", "ITEMID", "NOTE", "QTY"}},
        {"unregistered", "create table LOOSE (A integer)", "LOOSE", false, {}},
    };
    // A single repository is reused so that every sync after the first runs again on the same
    // object.
    TFieldRepository repo(*session);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case whose ddl is empty runs no statement before its sync.
        if (*c.ddl)
            ExecSQL(c.ddl);
        // The 'V' row EXTRA is inserted first and the real EXTRA column only now, yet the expected
        // list has no EXTRA, so a column whose name a variable row already holds gets no 'F' row
        // from the sync.
        if (std::string(c.name) == "column named like a variable")
            ExecSQL("alter table DOCLINE add EXTRA integer");
        // LOOSE is not registered, so the sync returns false, Fields() stays inactive and
        // KSN$FIELDS gains no rows for it.
        EXPECT_EQ(repo.SyncRepository(c.table), c.registered);
        EXPECT_EQ(repo.Fields().Active(), c.registered);
        EXPECT_EQ(Rows("select FieldName from KSN$FIELDS where FieldMode = 'F' and TableName = '" +
                       std::string(c.table) + "' order by FieldName"),
                  c.fields);
        // Only the count is compared, because Fields() is not read in name order here.
        if (c.registered) {
            EXPECT_EQ(Names(repo.Fields(), "FIELDNAME").size(), c.fields.size());
        }
    }
}

TEST_F(FieldRepositoryTest, FieldRowsAreEditedAndCommitted)
{
    TFieldRepository repo(*session);
    ASSERT_TRUE(repo.SyncRepository("DOC"));
    // FLAGS is changed beneath the repository, and the second sync must reload it into Fields().
    ExecSQL("update KSN$FIELDS set FLAGS = 4 where TableName = 'DOC' and FieldName = 'GID'");
    repo.SyncRepository("DOC");
    TIBDataSet& f = repo.Fields();
    ASSERT_TRUE(f.Locate("FIELDNAME", platform::base::TVariant(std::string("GID"))));
    // The stored FLAGS of 4 shows as not a dropdown, so 4 lacks the dropdown bit.
    EXPECT_EQ(f.FieldByName("IS_DROPDOWN").DisplayText(), "No");
    f.Edit();
    f.FieldByName("TITLE").SetAsString("Folder");
    // SetText accepts a lower-case "y"; after the post it displays "Yes".
    f.FieldByName("IS_DROPDOWN").SetText("y");
    // Picking group F sets the group and fills GROUPTITLE before the post, with no reload needed.
    repo.PickFieldGroup(Id("F"));
    EXPECT_EQ(f.FieldByName("GROUPTITLE").AsString(), "Invoices");
    f.Post();
    EXPECT_EQ(f.FieldByName("IS_DROPDOWN").DisplayText(), "Yes");
    // The worked flags: the stored 4 with the dropdown bit set becomes 5, so the bits already
    // there are kept; GID is group F's value and the title is in language 0.
    EXPECT_EQ(Value("select FLAGS || '|' || GID || '|' || TITLE from KSN$VL_FIELDS where TableName = 'DOC' and "
                    "FieldName = 'GID' and FieldMode = 'F' and LangID = 0"),
              "5|" + N("F") + "|Folder");
    f.Edit();
    f.FieldByName("IS_DROPDOWN").SetText("no");
    // Clearing the group by typing an empty name; setting "no" clears the dropdown bit again, so 5
    // goes back to 4.
    repo.TypeFieldGroup("");
    f.Post();
    // An emptied group is stored as 0, not as no value.
    EXPECT_EQ(Value("select FLAGS || '|' || GID from KSN$FIELDS where TableName = 'DOC' and "
                    "FieldName = 'GID' and FieldMode = 'F'"),
              "4|0");
    // The group title is emptied along with the group.
    EXPECT_EQ(f.FieldByName("GROUPTITLE").AsString(), "");
    EXPECT_FALSE(repo.NameSpaces().empty());
}

// The sync commits its rows even when the session's write transaction was
// open already: the fields, read on another transaction, show them, and the
// session's transaction goes on.
TEST_F(FieldRepositoryTest, SyncInsideAnOpenWriteTransactionShowsTheNewRows)
{
    TFieldRepository repo(*session);
    // The session's write transaction is already open when the sync runs.
    session->trWrite->StartTransaction();
    ASSERT_TRUE(repo.SyncRepository("DOCLINE"));
    EXPECT_TRUE(session->trWrite->InTransaction());
    std::vector<std::string> names = Names(repo.Fields(), "FIELDNAME");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DOCID", "GOOD", "ITEMID", "PRICE", "QTY"}));
    // Rolling back the session's transaction still leaves five rows, so the sync's inserts were
    // not held in that open transaction.
    session->trWrite->Rollback();
    EXPECT_EQ(IntValue("select count(*) from KSN$FIELDS where TableName = 'DOCLINE' and FieldMode = 'F'"), 5);
}

// A quoted column whose name starts with a blank keeps its repository row,
// and what was set there, from one sync to the next.
TEST_F(FieldRepositoryTest, ColumnNamedWithALeadingBlankKeepsItsRow)
{
    // A quoted identifier keeps its leading blank, and Locate below must match " A" exactly.
    ExecSQL("alter table DOCLINE add \" A\" integer");
    TFieldRepository repo(*session);
    ASSERT_TRUE(repo.SyncRepository("DOCLINE"));
    TIBDataSet& f = repo.Fields();
    ASSERT_TRUE(f.Locate("FIELDNAME", platform::base::TVariant(std::string(" A"))));
    f.Edit();
    f.FieldByName("TITLE").SetAsString("Spaced");
    f.Post();
    // Two further syncs, so a row kept only on the first one would still fail.
    for (int sync = 1; sync <= 2; ++sync) {
        SCOPED_TRACE(sync);
        ASSERT_TRUE(repo.SyncRepository("DOCLINE"));
        // The brackets make the leading blank visible in the compared text; exactly one titled row
        // must remain, with no duplicate row for the column.
        EXPECT_EQ(Rows("select '[' || FieldName || ']' || Title from KSN$VL_FIELDS where TableName = 'DOCLINE' and "
                       "FieldMode = 'F' and LangID = 0 and Title is not null"),
                  std::vector<std::string>{"[ A]Spaced"});
    }
}

// The repository goes without a commit of its own: a posted row is stored
// already, and a commit the database refuses cannot end the program.
TEST_F(FieldRepositoryTest, RepositoryGoesWithoutCommitting)
{
    ExecSQL("create exception E_NO_COMMIT 'commit refused'");
    // The trigger refuses a commit only in a transaction whose context variable REFUSE is '1'.
    ExecSQL("create trigger NO_COMMIT on transaction commit as begin "
            "if (rdb$get_context('USER_TRANSACTION', 'REFUSE') = '1') then exception E_NO_COMMIT; end");
    // Reconnecting means the repository opens on a connection made after the trigger was created.
    session->Disconnect();
    session->Connect();
    {
        TFieldRepository repo(*session);
        ASSERT_TRUE(repo.SyncRepository("DOC"));
        TIBDataSet& f = repo.Fields();
        ASSERT_TRUE(f.Locate("FIELDNAME", platform::base::TVariant(std::string("NUM"))));
        f.Edit();
        f.FieldByName("TITLE").SetAsString("Number");
        f.Post();
        // The context is set on the repository's own transaction, so only its commit is refused.
        platform::db::TIBSQL q(session->DB.get(), &repo.Transaction());
        q.SetSQL("execute block as declare x integer; begin "
                 "x = rdb$set_context('USER_TRANSACTION', 'REFUSE', '1'); end");
        q.ExecQuery();
        q.Close();
        // The refused commit throws here; the repository must still be destroyed at the end of
        // this block without a second commit ending the program.
        EXPECT_ANY_THROW(repo.Transaction().Commit());
    }
    // The title was stored by Post, so it survives the refused commit.
    EXPECT_EQ(Value("select Title from KSN$VL_FIELDS where TableName = 'DOC' and FieldName = 'NUM' and "
                    "FieldMode = 'F' and LangID = 0"),
              "Number");
}

TEST_F(FieldRepositoryTest, GroupsOfAMasterOrATable)
{
    // The master EMPTY points at DOCLINE but has no groups.
    ExecSQL("insert into KSN$TableMaster (NAME, TableName) values ('EMPTY', 'DOCLINE')");
    TFieldRepository repo(*session);
    repo.LoadMasterGroups("SALES");
    EXPECT_EQ(Names(repo.Groups(), "TITLE"), std::vector<std::string>{"Invoices"});
    repo.LoadMasterGroups("EMPTY");
    EXPECT_TRUE(repo.Groups().IsEmpty());
    repo.LoadTableGroups("DOC");
    EXPECT_EQ(Names(repo.Groups(), "MASTERNAME"), std::vector<std::string>{"SALES"});
    // Close also ends the repository's transaction.
    repo.Close();
    EXPECT_FALSE(repo.Transaction().InTransaction());
    // DOCLINE has no object roles: the registration test's messages, one a line.
    const std::string errors = repo.LoadErrors("DOCLINE");
    // Each message ends with CRLF, including the last one.
    EXPECT_EQ(errors, "ID not fount\r\nGID not fount\r\n");
}

} // namespace
} // namespace orv::config::rules::test
