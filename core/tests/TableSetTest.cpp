/*
 * Tests the table set of a connected session. FindTable gives configurations for fixed object
 * tables, registered tables, views and unknown names. Their fields load from the dictionary on
 * first use and again after a reset. Statements that TGenSQL builds for every registered table
 * must prepare against the test database. Several tests end by checking that the shared read query
 * was left closed.
 */
#include "core/tests/SessionFixture.h"

#include "core/TGenSQL.h"
#include "core/TTableSet.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBError.h"

using namespace orv::core;
using namespace orv::core::test;
using namespace orv::platform::base;
using namespace orv::platform::db;

class TableSetTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Connected here because every test reads configuration through the session.
        session->Connect();
    }
    TTableSet& Set() { return session->TableSet(); }
};

TEST_F(TableSetTest, FixedObjectConfigurations)
{
    TTableConf* obj = Set().FindTable("obj");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->Name, "OBJ");
    EXPECT_EQ(Set().FindTable("OBJ"), obj);
    TTableConf* again = Set().FindTable("obj");
    EXPECT_NE(again, obj); // "obj" is not exactly "OBJ"
    EXPECT_EQ(obj->IDField(), "ID");
    EXPECT_EQ(obj->DateField(), "XDATE");
    // The object table has no language column; its VL_OBJ counterpart keys on LANGID and counts it
    // as a system field.
    EXPECT_EQ(obj->LangIDField(), "");
    EXPECT_EQ(obj->FieldCount(), 4);
    EXPECT_TRUE(obj->FieldByName("ID")->IsKey);

    TTableConf* vl = Set().FindTable("VL_OBJ");
    EXPECT_EQ(vl->SourceTable(), "KSN$OBJ");
    EXPECT_EQ(vl->LangIDField(), "LANGID");
    EXPECT_TRUE(vl->FieldByName("LANGID")->IsKey);
    EXPECT_TRUE(vl->FieldByName("LANGID")->IsSystemField());
    EXPECT_FALSE(vl->FieldByName("XDATE")->IsSystemField());
    EXPECT_FALSE(session->qeRead->Open());

    // An empty name gives no configuration, and KSN$VAR is neither loaded nor owned until
    // something asks for it.
    EXPECT_EQ(Set().FindTable(""), nullptr);
    EXPECT_EQ(Set().FindLoadedTable("KSN$VAR"), nullptr);
    EXPECT_EQ(Set().OwnTable("KSN$VAR"), nullptr);
}

// The object tables' fields are fixed, not read: a reset of their
// configuration (after its properties are edited or imported) keeps them,
// so grids and key lookups still see them.
TEST_F(TableSetTest, AResetKeepsTheFixedObjectFields)
{
    for (const char* name : {"OBJ", "VL_OBJ"}) {
        SCOPED_TRACE(name);
        TTableConf* table = Set().FindTable(name);
        const int count = table->FieldCount();
        // Resets the configuration; the fixed fields must survive, keeping both the count and the
        // ID key.
        session->ResetTableConf(name);
        EXPECT_EQ(table->LoadedFieldCount(), count);
        ASSERT_NE(table->FindField("ID"), nullptr);
        EXPECT_TRUE(table->FindField("ID")->IsKey);
        TGenSQL gen(&Set());
        gen.AddTableFields(name, "O");
        std::string sql;
        gen.GetDeleteSQL(name, sql);
        // The delete is keyed through the old value of ID, which needs ID to still be a key after
        // the reset.
        EXPECT_NE(sql.find("ID=:OLD_ID"), std::string::npos) << sql;
    }
}

TEST_F(TableSetTest, RegisteredTableLoadsRolesAndFields)
{
    // Changes the registration row, so the checks below show that the load takes the source table
    // and the ID and GID fields from it.
    Exec("update KSN$TABLE set FIELD_ID = 'ID', FIELD_GID = 'GID', SOURCE_TABLE = 'KSN$LANGUAGE' where TABLENAME = "
         "'KSN$REGTREE'");
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, FieldLEN, FieldDEC, Number, FLAGS, "
         "NAME_SPACE) values (0, 'KSN$REGTREE', 'NAME', 'F', 25, 0, 1, 4, 'NS')");
    // The ID is read back from the table to tie the translation row to the field row just
    // inserted.
    const int fieldId = ScalarInt("select ID from KSN$FIELDS where TABLENAME = 'KSN$REGTREE' and FIELDNAME = 'NAME'");
    // A title in language 0, which the connected session uses here, becomes the field's Title.
    Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) values ('KSN$FIELDS', " +
         std::to_string(fieldId) + ", 0, 'Key name')");

    TTableConf* t = Set().FindTable("KSN$REGTREE");
    EXPECT_EQ(t->SourceTable(), "KSN$LANGUAGE"); // the first use loads
    EXPECT_EQ(t->IDField(), "ID");
    EXPECT_EQ(t->GIDField(), "GID");
    EXPECT_EQ(t->FlagsField(), "");
    EXPECT_FALSE(t->NotBaseTable);
    // The relation has four columns; only NAME has a configuration row.
    ASSERT_EQ(t->FieldCount(), 4);
    TKsDicField* name = t->FieldByName("NAME");
    EXPECT_EQ(name->Title, "Key name");
    EXPECT_EQ(name->FieldLen, 25);
    EXPECT_EQ(name->Flags, 4);
    EXPECT_TRUE(name->HasFlag(4));
    EXPECT_EQ(name->NameSpace, "NS");
    EXPECT_TRUE(name->NotNull);
    EXPECT_EQ(name->FieldType, 37);
    EXPECT_FALSE(name->Domain.empty());
    TKsDicField* up = t->FieldByName("UPNAME");
    EXPECT_EQ(up->Title, "UPNAME"); // no configuration row: its own name
    EXPECT_EQ(up->GID, 0);
    EXPECT_TRUE(t->FieldByName("ID")->IsSystemField());
    EXPECT_EQ(t->Field(3)->Name, "NAME"); // by configured number: columns without one come first
    try {
        // Field lookup by name matches case exactly: "Id" does not find ID and throws with this
        // message.
        t->FieldByName("Id");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Field \"Id\" not found.");
    }
    // After the first use, the table counts as loaded.
    EXPECT_EQ(Set().FindLoadedTable("KSN$REGTREE"), t);

    // A title in another language only: the column name.
    session->ResetTableConf("KSN$REGTREE");
    // The reset drops the loaded fields; the next lookup below loads them again under the new
    // language.
    EXPECT_EQ(t->LoadedFieldCount(), 0);
    session->Lang().SetID(-5);
    // Language -5 has no translation row, so the title falls back to the column name.
    EXPECT_EQ(t->FieldByName("NAME")->Title, "NAME");
    EXPECT_FALSE(session->qeRead->Open());
}

TEST_F(TableSetTest, ViewsAndUnregisteredNames)
{
    TTableConf* view = Set().FindTable("VL_LANGUAGE");
    EXPECT_EQ(view->SourceTable(), "KSN$LANGUAGE");
    // A view counts as not a base table, and its source table comes from its registration.
    EXPECT_TRUE(view->NotBaseTable);
    EXPECT_GT(view->FieldCount(), 0);

    // An unknown name still yields a configuration object; the error comes only when its fields
    // are asked for.
    TTableConf* missing = Set().FindTable("NO_SUCH_TABLE");
    ASSERT_NE(missing, nullptr);
    // Asked twice, so the second ask must throw again rather than answer from the failed load.
    for (int round = 0; round < 2; ++round) {
        try {
            missing->FieldCount();
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Table not found");
        }
    }
    EXPECT_FALSE(session->qeRead->Open());
}

namespace {

// Reads a table's primary key columns, in key order, from the database's system tables; the names
// are trimmed because these columns are space-padded.
std::vector<std::string> PrimaryKey(TIBSQL& q, const std::string& table)
{
    std::vector<std::string> keys;
    q.SetSQL("select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS c join RDB$INDEX_SEGMENTS s on "
             "s.RDB$INDEX_NAME = c.RDB$INDEX_NAME where c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and "
             "c.RDB$RELATION_NAME = :T order by s.RDB$FIELD_POSITION");
    q.ParamByName("T").SetAsString(table);
    for (q.ExecQuery(); !q.Eof(); q.Next())
        keys.push_back(Trim(q.Fields(0).AsString()));
    q.Close();
    return keys;
}

} // namespace

TEST_F(TableSetTest, EveryGeneratedStatementPreparesForEveryRegisteredTable)
{
    std::vector<std::string> names;
    TIBSQL& q = *session->qeRead;
    q.SetSQL("select TABLENAME from KSN$TABLE order by 1");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        names.push_back(Trim(q.Fields(0).AsString()));
    q.Close();
    // A floor, so an empty dictionary cannot pass the loop below without checking anything.
    ASSERT_GT(names.size(), 30u);

    // A separate transaction, used only to prepare the statements and rolled back at the end.
    TIBTransaction tr(session->DB.get());
    tr.StartTransaction();
    TIBSQL check(session->DB.get(), &tr);
    int prepared = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TTableConf* conf = Set().FindTable(name);
        if (!conf) {
            // Only the empty name is allowed to lack a configuration.
            EXPECT_EQ(name, ""); // the placeholder row of masters without a table
            continue;
        }
        if (conf->FieldCount() == 0)
            continue; // registered, but the relation is not in this schema
        TGenSQL gen(&Set());
        gen.AddTableFields(name, "T");
        gen.AddWhere("1=1", "");
        gen.AddOrderBy("1");
        // Key columns give the update and delete statements something to match on; views are
        // skipped, as they get only a select and a refresh.
        const std::vector<std::string> keys = conf->NotBaseTable ? std::vector<std::string>() : PrimaryKey(q, name);
        for (const std::string& k : keys)
            gen.AddField(k, "T", k, 1);

        std::vector<std::string> texts;
        std::string sql;
        gen.GetSelectSQL(sql);
        texts.push_back(sql);
        gen.GetRefreshSQL(sql);
        texts.push_back(sql);
        if (!conf->NotBaseTable) {
            gen.GetInsertSQL(name, sql);
            texts.push_back(sql);
            bool dictionaryKey = false;
            for (int i = 0; i < conf->FieldCount(); ++i)
                dictionaryKey = dictionaryKey || conf->Field(i)->IsKey;
            // With no key from either the database or the dictionary, the generator must refuse to
            // build an update or a delete.
            if (keys.empty() && !dictionaryKey) {
                EXPECT_THROW(gen.GetUpdateSQL(name, sql), Exception);
                EXPECT_THROW(gen.GetDeleteSQL(name, sql), Exception);
            } else {
                gen.GetUpdateSQL(name, sql);
                texts.push_back(sql);
                gen.GetDeleteSQL(name, sql);
                texts.push_back(sql);
            }
        }
        for (const std::string& text : texts) {
            check.SetSQL(text);
            try {
                check.Prepare();
                ++prepared;
            } catch (const EIBError& e) {
                ADD_FAILURE() << text << "\n" << e.Message();
            }
        }
    }
    tr.Rollback();
    // A floor, so the test cannot pass having prepared only a handful of statements.
    EXPECT_GT(prepared, 100);
}
