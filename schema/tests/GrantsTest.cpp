/*
 * Checks what users other than the owner may do through the OVM_PUBLIC and OVM_ADMIN roles, and
 * what the stored functions return. The suite runs in both dialects through the test parameter.
 * The fixture's SetUp grants the roles as owner before any test connects as ALICE or BOB. Each
 * statement by such a user goes through TryExec, so it commits on its own and the test inspects
 * its error text. The owner's helpers then read back the effects.
 */
#include "schema/testing/SchemaFixture.h"

#include "platform/base/Exception.h"
#include "testsupport/CommaLocale.h"

namespace orv::schema::test {
namespace {

// Users who are not the owner, working through the application and the
// administration roles.
class GrantsTest : public SchemaTest, public ::testing::WithParamInterface<int>
{
protected:
    // SchemaTest::SetUp asks for Dialect(), so each parameter copies the template built for that
    // dialect.
    int Dialect() const override { return GetParam(); }
    void SetUp() override
    {
        SchemaTest::SetUp();
        // Committed at once by ExecSQL, so the connections the tests open later can use the roles.
        ExecSQL("grant OVM_PUBLIC to ALICE");
        ExecSQL("grant OVM_ADMIN to BOB");
    }
};

TEST_P(GrantsTest, ApplicationRoleWritesObjectsButNotTheConfiguration)
{
    auto alice = Connect("ALICE", "OVM_PUBLIC");
    // Objects, folders with their groups and name spaces, names, variables.
    EXPECT_EQ("", TryExec(*alice, "insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, 0, 'Mine')"));
    // Read as the owner after ALICE's commit: the newest object is the folder she just inserted.
    const int folder = IntValue("select max(ID) from KSN$OBJ");
    EXPECT_EQ("", TryExec(*alice, "insert into vl_obj (ID, FG, LINKTO, GID, TITLE, OBJ_NAME, LANGID) values "
                                  "(0, 0, 0, " + std::to_string(folder) + ", 'Doc', 'D1', 0)"));
    EXPECT_EQ("", TryExec(*alice, "execute procedure KSN$SetVar 1, 0, 'x', 0, 'C', 'y', 0"));
    EXPECT_EQ("", TryExec(*alice, "select count(*) from KSN$TABLE"));
    EXPECT_EQ("", TryExec(*alice, "insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) "
                                  "values (900, 0, 'ACCOUNT', 'v')"));
    // The rights row is inserted as the owner, because ALICE is refused direct writes to KSN$SRT
    // further down.
    ExecSQL("insert into KSN$SRT (SRT$ID, OBJECT_TYPE, SRT$GROUP, KSN$USER, KSN$GRANTOR) values (900, 4, 0, 'X', 0)");
    // Deleting a view removes its rights rows through the trigger's own grant.
    EXPECT_EQ("", TryExec(*alice, "delete from KSN$TABLEVIEW where ViewID = 900"));
    // Counts every row of KSN$SRT, so this also requires the template to hold no other rights
    // rows.
    EXPECT_EQ(0, IntValue("select count(*) from KSN$SRT"));

    // The flows that reach further through the schema's triggers.
    const std::string lang = "(select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
                             "where g.GID = 0 and g.Name = 'SYS' and n.Name = 'LANGUAGE')";
    for (const std::string& sql : std::vector<std::string>{
             "insert into vl_language (ID, GID, LANG_CODE, TITLE, LANGID) values (0, " + lang + ", 'DEU', 'Deutsch', 0)",
             "insert into KSN$RPL_DATABASE (ID, GID, Title, DBGUID) values (0, " + lang + ", 'Branch', '{B}')",
             "insert into KSN$VL_TABLEVIEW_CLASS (ID, TITLE, ViewID, ItemPos, ClassMode, ClassGUID, LangID) "
             "select null, 'c', ViewID, 1, 'G', 'c', 0 from KSN$TABLEVIEW where ViewGUID = "
             "'{43E99544-929D-11D5-A87F-C958BF76817B}'",
             "delete from KSN$OBJ where ID = (select max(ID) from KSN$OBJ where FG = 0 and GID = "
                 + std::to_string(folder) + ")",
             "delete from KSN$OBJ where ID = " + std::to_string(folder),
         }) {
        SCOPED_TRACE(sql);
        EXPECT_EQ("", TryExec(*alice, sql));
    }
    // The two deletes of KSN$OBJ in the list (the newest document in her folder, then the folder)
    // must leave two rows naming ALICE.
    EXPECT_EQ(2, IntValue("select count(*) from KSN$ObjDeleted where UsName = 'ALICE'"));

    // The schema's own errors reach her with their texts.
    ExecSQL("update KSN$GROUP set Flags = 2 where ID = " + std::to_string(IntValue("select max(ID) from KSN$GROUP")));
    EXPECT_NE(std::string::npos, TryExec(*alice, "delete from KSN$OBJ where ID = (select max(ID) from KSN$GROUP)")
                                     .find("Read Only."));
    EXPECT_EQ("", TryExec(*alice, "insert into KSN$RPS_OBJ (RpsID, ID, History, Name, IsLock) values (1, 1, 0, 'C', 0)"));
    // The name 'c' differs from the accepted 'C' only in case, yet it must be refused as a
    // duplicate.
    EXPECT_NE(std::string::npos, TryExec(*alice, "insert into KSN$RPS_OBJ (RpsID, ID, History, Name, IsLock) "
                                                 "values (1, 2, 0, 'c', 0)").find("Duplicate Class Name"));

    for (const char* sql : {
             "insert into KSN$TABLE (TableName) values ('X')",
             "insert into KSN$TableMaster (NAME, TableName) values ('X', '')",
             "update KSN$TABLE set HIDE_TABLE = 0",
             "insert into KSN$USER (ID, GID, Name) values (0, 0, 'EVE')",
             "insert into KSN$SRT$DATE (SRT$ID, SRT$CLASS) values (1, 1)",
             "delete from KSN$SRT",
         }) {
        SCOPED_TRACE(sql);
        const std::string error = TryExec(*alice, sql);
        // The full error is printed on failure, so an unexpected message shows what refused the
        // statement instead.
        EXPECT_NE(std::string::npos, error.find("no permission")) << error;
    }
    alice->Close();
}

TEST_P(GrantsTest, AdministrationRoleChangesTheConfiguration)
{
    auto bob = Connect("BOB", "OVM_ADMIN");
    for (const char* sql : {
             "insert into KSN$TABLE (TableName) values ('X')",
             "insert into KSN$TableMaster (NAME, TableName) values ('MX', 'X')",
             "insert into KSN$VL_FIELDS (ID, TITLE, TableName, FieldName, FieldMode, LangID) "
             "values (null, 't', 'X', 'F', 'F', 0)",
             "insert into KSN$SRT$DATE (SRT$ID, SRT$CLASS) values (1, 1)",
             "insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 0, 0, 0, 'Doc')",
         }) {
        SCOPED_TRACE(sql);
        EXPECT_EQ("", TryExec(*bob, sql));
    }
    // Read as the owner: BOB's master 'MX' over table 'X' must show up joined in KSN$TableList.
    EXPECT_EQ("MX:X", Value("select MasterName || ':' || TableName from KSN$TableList where MasterName = 'MX'"));
    bob->Close();
}

TEST_P(GrantsTest, FunctionsAreOpenToEveryone)
{
    // With an empty role no role is set, so this connection works without OVM_PUBLIC even though
    // ALICE was granted it.
    auto alice = Connect("ALICE", "");
    EXPECT_EQ("", TryExec(*alice, "select round(1.255, 2), IIF_INT(null, 1, 2), BIT_AND(6, 3), BIT_OR(null, 4), "
                                  "bit_NOT(0), NVLI(null), IIF_FLOAT(1, 2, 0), MONITOR('x') from rdb$database"));
    alice->Close();
}

struct FunctionCase
{
    const char* expr;
    const char* expected;
};

// Built on SchemaTest directly, so it runs only in the default dialect 3.
TEST_F(SchemaTest, StoredFunctionsTreatNullAsZero)
{
    // A NULL condition chooses the else value (IIF_INT(null, 7, 8) gives 8), a NULL result becomes
    // 0, and bit_NOT(null) acts on 0 and gives -1. BIT_AND(12, 10) is 1100 & 1010 = 1000, which is
    // 8.
    const FunctionCase cases[] = {
        {"round(2.345, 2)", "2.35"},
        {"round(-2.345, 2)", "-2.35"},
        {"round(1234.5, 0)", "1235"},
        {"round(null, 2)", "0"},
        {"IIF_INT(1, 7, 8)", "7"},
        {"IIF_INT(0, 7, 8)", "8"},
        {"IIF_INT(null, 7, 8)", "8"},
        {"IIF_INT(1, null, 8)", "0"},
        {"BIT_AND(12, 10)", "8"},
        {"BIT_AND(null, 10)", "0"},
        {"BIT_OR(12, 3)", "15"},
        {"BIT_OR(null, 3)", "3"},
        {"bit_NOT(0)", "-1"},
        {"bit_NOT(null)", "-1"},
        {"NVLI(null)", "0"},
        {"NVLI(5)", "5"},
    };
    for (const FunctionCase& c : cases) {
        SCOPED_TRACE(c.expr);
        // Both sides go through LeadingNumber, so numbers are compared rather than their exact
        // text.
        EXPECT_DOUBLE_EQ(orv::testing::LeadingNumber(c.expected), orv::testing::LeadingNumber(Value(std::string("select ") + c.expr + " from rdb$database")));
    }
    // The computed object column relies on them: a shortcut stands for its target.
    ExecSQL("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (500, 0, 1, 0)");
    EXPECT_EQ("1|1", Value("select (select RealID from KSN$OBJ where ID = 500) || '|' || RealID from KSN$OBJ "
                           "where ID = 1"));
}

// The name generator labels the instances "Dialect3" and "Dialect1".
INSTANTIATE_TEST_SUITE_P(Dialects, GrantsTest, ::testing::Values(3, 1),
    [](const ::testing::TestParamInfo<int>& info) { return "Dialect" + std::to_string(info.param); });

} // namespace
} // namespace orv::schema::test
