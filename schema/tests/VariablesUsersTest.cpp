/*
 * Checks the variable store reached through KSN$SetVar and KSN$GetVar, registry keys in
 * KSN$RegTree, and the rows that inserting or renaming a KSN$USER row creates. VariablesTest wraps
 * the two procedures in helpers that build the SQL text, and it supplies the dialect parameter so
 * each test runs for dialects 3 and 1.
 */
#include "schema/testing/SchemaFixture.h"

namespace orv::schema::test {
namespace {

class VariablesTest : public SchemaTest, public ::testing::WithParamInterface<int>
{
protected:
    int Dialect() const override { return GetParam(); }
    // owner, key and data are pasted in unquoted, so a caller can pass null or a quoted literal
    // such as 'a'. name is quoted here, and the type is fixed to 'C'.
    void SetVar(const std::string& owner, const std::string& key, const std::string& name, int obj,
        const std::string& data, int number)
    {
        ExecSQL("execute procedure KSN$SetVar " + owner + ", " + key + ", '" + name + "', " + std::to_string(obj)
            + ", 'C', " + data + ", " + std::to_string(number));
    }
    // Returns the KSN$GetVar rows as joined strings. defOwner is the owner searched when owner
    // itself has no matching row, as the fallback test traces.
    std::vector<std::string> GetVar(const std::string& owner, const std::string& key, const std::string& name,
        const std::string& defOwner)
    {
        return Rows("select OutKeyID, ObjID, xType, xData, Number from KSN$GetVar(" + owner + ", " + key + ", '"
            + name + "', " + defOwner + ")");
    }
    // Looks a user up by stored name, which is upper case, as the lookup of ALICE after inserting
    // alice shows.
    int UserId(const std::string& name)
    {
        return IntValue("select ID from KSN$USER where Name = '" + name + "'");
    }
};

TEST_P(VariablesTest, SetVarWritesArraysAndDeletesOnEmptyValue)
{
    // Three writes with differently cased names land in one variable: UpVarName is ARR for all of
    // them, Number indexes the elements, and VarName keeps each write's own spelling.
    SetVar("100", "0", "Arr", 0, "'a'", 0);
    SetVar("100", "0", "ARR", 0, "'b'", 1);
    SetVar("100", "0", "arr", 0, "'c'", 2);
    EXPECT_EQ((std::vector<std::string>{"0|a|ARR|Arr", "1|b|ARR|ARR", "2|c|ARR|arr"}),
        Rows("select Number, xData, UpVarName, VarName from KSN$VAR where OwnerID = 100 order by Number"));
    // Updating element 1 keeps the others, element 0 drops them.
    SetVar("100", "0", "arr", 0, "'B'", 1);
    EXPECT_EQ(3, IntValue("select count(*) from KSN$VAR where OwnerID = 100"));
    SetVar("100", "0", "arr", 0, "'A'", 0);
    EXPECT_EQ((std::vector<std::string>{"0|A"}), Rows("select Number, xData from KSN$VAR where OwnerID = 100"));
    // An empty value on an existing variable deletes every element.
    SetVar("100", "0", "arr", 0, "'x'", 1);
    SetVar("100", "0", "arr", 0, "null", 1);
    EXPECT_EQ(0, IntValue("select count(*) from KSN$VAR where OwnerID = 100"));
    // On a missing variable it inserts an empty row.
    SetVar("100", "0", "empty", 0, "''", 0);
    EXPECT_EQ((std::vector<std::string>{"|0"}), Rows("select xData, ObjID from KSN$VAR where OwnerID = 100"));
}

TEST_P(VariablesTest, GetVarFallsBackToEveryUserThenToTheDefaultOwner)
{
    // The fallback order of GetVar is traced below with owner 200 and default owner 300.
    const std::string me = std::to_string(UserId("SYSDBA"));
    const std::string guest = std::to_string(UserId("GUEST"));
    // With nothing stored and no default owner, GetVar still yields one row: key 0, blank type and
    // null data.
    EXPECT_EQ((std::vector<std::string>{"0|0| |<null>|0"}), GetVar("200", "null", "v", "0"));

    SetVar("300", "0", "v", 0, "'default-all'", 0);
    // Only the default owner's all-users row (key 0) exists, so it is returned with OutKeyID 0.
    // With default owner 0 there is no fallback at all.
    EXPECT_EQ((std::vector<std::string>{"0|0|C|default-all|0"}), GetVar("200", me, "v", "300"));
    EXPECT_EQ((std::vector<std::string>{"0|0| |<null>|0"}), GetVar("200", me, "v", "0"));
    SetVar("300", me, "v", 0, "'default-mine'", 0);
    // A per-user row under the default owner wins over that owner's all-users row, and OutKeyID
    // reports the user.
    EXPECT_EQ((std::vector<std::string>{me + "|0|C|default-mine|0"}), GetVar("200", me, "v", "300"));
    SetVar("200", "0", "v", 0, "'all'", 0);
    // Once owner 200 has its own all-users row, that row beats anything under the default owner,
    // and the name V still matches v.
    EXPECT_EQ((std::vector<std::string>{"0|0|C|all|0"}), GetVar("200", me, "V", "300"));
    // A missing key means the current user.
    SetVar("200", "null", "v", 0, "'mine'", 0);
    SetVar("200", "null", "v", 0, "'mine2'", 1);
    // Both elements of the current user's array come back keyed by SYSDBA's ID, matching what the
    // null key stored.
    EXPECT_EQ((std::vector<std::string>{me + "|0|C|mine|0", me + "|0|C|mine2|1"}), GetVar("200", "null", "v", "0"));
    // GUEST has no row of its own and so gets owner 200's all-users value.
    EXPECT_EQ((std::vector<std::string>{"0|0|C|all|0"}), GetVar("200", guest, "v", "0"));
}

TEST_P(VariablesTest, DeletingARegistryKeyKeepsItsSubKeys)
{
    ExecSQL("insert into KSN$RegTree (ID, GID, Name) values (1000, 0, 'Top')");
    ExecSQL("insert into KSN$RegTree (ID, GID, Name) values (1001, 1000, 'Sub')");
    // Sibling names must differ regardless of case, so SUB under the same parent as Sub is
    // rejected.
    EXPECT_NE("", ExecError("insert into KSN$RegTree (ID, GID, Name) values (1002, 1000, 'SUB')"));
    SetVar("1000", "0", "a", 0, "'1'", 0);
    SetVar("1001", "0", "b", 0, "'2'", 0);
    // Deleting key 1000 removes its own variables but leaves sub-key 1001 and its variable in
    // place.
    ExecSQL("delete from KSN$RegTree where ID = 1000");
    EXPECT_EQ(0, IntValue("select count(*) from KSN$VAR where OwnerID = 1000"));
    EXPECT_EQ(1, IntValue("select count(*) from KSN$VAR where OwnerID = 1001"));
    EXPECT_EQ("SUB", Value("select UpName from KSN$RegTree where ID = 1001"));
}

TEST_P(VariablesTest, NewUsersGetHomeFolderMenuAndObject)
{
    // GUEST's group is reused as the group for the new users.
    const int users = IntValue("select GID from KSN$USER where Name = 'GUEST'");
    const int homeRoot = IntValue("select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
                                  "where g.GID = 0 and g.Name = 'SYS' and n.Name = 'USER_HOME'");
    // The ID 0 passed in is replaced with an assigned ID. The name is stored as ALICE and gets a
    // KSN$OBJ row in that group titled with the name.
    ExecSQL("insert into KSN$USER (ID, GID, Name) values (0, " + std::to_string(users) + ", 'alice')");
    const int alice = UserId("ALICE");
    ASSERT_NE(0, alice);
    EXPECT_EQ(std::to_string(users) + "|ALICE",
        Value("select o.GID || '|' || t.Title from KSN$OBJ o join KSN$TRANSLATE t on t.OBJID = o.ID "
              "and t.LANGID = 0 where o.ID = " + std::to_string(alice)));
    // The home folder sits under USER_HOME and is titled with the user name, and the menu is the
    // same one GUEST has.
    const int home = IntValue("select User_Home from KSN$USER where ID = " + std::to_string(alice));
    EXPECT_EQ(homeRoot, IntValue("select GID from KSN$OBJ where ID = " + std::to_string(home)));
    EXPECT_EQ("ALICE", Value("select Title from KSN$TRANSLATE where LANGID = 0 and OBJID = " + std::to_string(home)));
    EXPECT_EQ(IntValue("select User_Menu from KSN$USER where Name = 'GUEST'"),
        IntValue("select User_Menu from KSN$USER where ID = " + std::to_string(alice)));

    // A second user whose home (by title) exists already is given that folder.
    ExecSQL("insert into obj (ID, FG, LINKTO, GID, TITLE) values (0, 1, 0, " + std::to_string(homeRoot)
        + ", 'BOB')");
    // The BOB folder made beforehand under USER_HOME is matched by title and reused as Bob's home
    // rather than a new one being created.
    const int bobHome = IntValue("select max(ID) from KSN$OBJ");
    ExecSQL("insert into KSN$USER (ID, GID, Name) values (0, " + std::to_string(users) + ", 'Bob')");
    EXPECT_EQ(bobHome, IntValue("select User_Home from KSN$USER where Name = 'BOB'"));

    // Renaming renames the home folder's titles that carried the old name.
    ExecSQL("update KSN$USER set Name = 'carol' where Name = 'ALICE'");
    EXPECT_EQ("CAROL", Value("select Title from KSN$TRANSLATE where LANGID = 0 and OBJID = " + std::to_string(home)));
}

// Same two-dialect instantiation as the table configuration suite.
INSTANTIATE_TEST_SUITE_P(Dialects, VariablesTest, ::testing::Values(3, 1),
    [](const ::testing::TestParamInfo<int>& info) { return "Dialect" + std::to_string(info.param); });

} // namespace
} // namespace orv::schema::test
