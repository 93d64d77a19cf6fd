/*
 * Checks the repository tables' triggers and procedures in both dialects. Class names must stay
 * unique across repositories regardless of case. KSN$GETCLASSID chooses between a class's public
 * row and its working copy. The class tree and root procedures are walked, and item positions and
 * member names are filled in. Each test writes rows through ExecSQL and reads them back through
 * Value, IntValue and Rows.
 */
#include "schema/testing/SchemaFixture.h"

namespace orv::schema::test {
namespace {

class RepositoryTest : public SchemaTest, public ::testing::WithParamInterface<int>
{
protected:
    int Dialect() const override { return GetParam(); }
    // A class row of repository 1.
    void AddClass(int id, const std::string& name, const std::string& parent, int isLock = 0, int history = 0,
        const std::string& user = "SYSDBA")
    {
        // Values are placed into the SQL as given, so a name containing a quote would break the
        // statement.
        ExecSQL("insert into KSN$RPS_OBJ (RpsID, ID, History, Name, ParentName, IsLock, UsName, UsDate) values (1, "
            + std::to_string(id) + ", " + std::to_string(history) + ", '" + name + "', '" + parent + "', "
            + std::to_string(isLock) + ", '" + user + "', '2020-05-06')");
    }
};

TEST_P(RepositoryTest, DuplicateClassNamesAreRefusedAcrossRepositories)
{
    AddClass(1, "Alpha", "object");
    // The trigger stores ParentName upper-cased.
    EXPECT_EQ("OBJECT", Value("select ParentName from KSN$RPS_OBJ where ID = 1"));
    // The working copy of the same class passes, an older version too.
    AddClass(1, "ALPHA", "OBJECT", 1);
    // The same id with IsLock 1 (the working copy) or with another History (an older version) is
    // not a duplicate.
    AddClass(1, "Alpha", "OBJECT", 0, 1);
    ExecSQL("insert into KSN$RPS (ID, Name) values (0, 'second')");
    // A repository inserted with ID 0 gets the next id, 2, an upper-cased name, and ObjGen 1.
    EXPECT_EQ("SECOND|1", Value("select UpName || '|' || ObjGen from KSN$RPS where ID = 2"));
    // Class ids count per repository: the same id in another repository is
    // another class, refused as any other.
    for (const char* sql : {
             "insert into KSN$RPS_OBJ (RpsID, ID, History, Name, IsLock) values (1, 2, 0, 'alpha', 0)",
             "insert into KSN$RPS_OBJ (RpsID, ID, History, Name, IsLock) values (2, 3, 0, 'Alpha', 0)",
             "insert into KSN$RPS_OBJ (RpsID, ID, History, Name, IsLock) values (2, 1, 0, 'Alpha', 0)",
             "insert into KSN$RPS_OBJ (RpsID, ID, History, Name, IsLock) values (2, 1, 0, 'ALPHA', 1)",
         }) {
        SCOPED_TRACE(sql);
        // The match is case-insensitive and spans repositories; only the same id, same repository
        // and another History or lock state passes.
        EXPECT_NE(std::string::npos, ExecError(sql).find("Duplicate Class Name"));
    }
    AddClass(4, "Beta", "");
    ExecSQL("insert into KSN$RPS_OBJ (RpsID, ID, History, Name, IsLock) values (2, 4, 0, 'Gamma', 0)");
    ExecSQL("insert into KSN$RPS_OBJ (RpsID, ID, History, Name, IsLock) values (2, 4, 0, 'GAMMA', 1)");
    for (const char* sql : {
             "update KSN$RPS_OBJ set Name = 'alpha' where RpsID = 1 and ID = 4",
             "update KSN$RPS_OBJ set Name = 'beta' where RpsID = 2 and ID = 4 and IsLock = 0",
         }) {
        SCOPED_TRACE(sql);
        EXPECT_NE(std::string::npos, ExecError(sql).find("Duplicate Class Name"));
    }
    // The working copy of the other repository's class still renames with it.
    ExecSQL("update KSN$RPS_OBJ set Name = 'Delta' where RpsID = 2 and ID = 4");
    EXPECT_EQ(2, IntValue("select count(*) from KSN$RPS_OBJ where RpsID = 2 and Name = 'Delta'"));
    EXPECT_NE("", ExecError("insert into KSN$RPS (ID, Name) values (0, 'Main')"));
}

TEST_P(RepositoryTest, GetClassIdChoosesTheRowTheCallerSees)
{
    AddClass(1, "Alpha", "OBJECT");
    AddClass(1, "Alpha", "OBJECT", 1, 0, "SYSDBA");
    // Each result reads OBJID|IsLock|user|year, or "none" when no row comes back.
    auto call = [&](int publicText) {
        const auto rows = Rows("select OBJID || '|' || IsLock || '|' || coalesce(UsName, '-') || '|' || "
                               "coalesce(extract(year from UsDate), 0) from KSN$GETCLASSID(1, 'alpha', "
            + std::to_string(publicText) + ")");
        return rows.empty() ? std::string("none") : rows[0];
    };
    // Modes 0 and 2 return the caller's working copy, mode 1 the public row.
    EXPECT_EQ("1|1|SYSDBA|2020", call(0));
    EXPECT_EQ("1|0|SYSDBA|2020", call(1));
    EXPECT_EQ("1|1|SYSDBA|2020", call(2));
    // Held by someone else: the public row, naming the holder.
    ExecSQL("update KSN$RPS_OBJ set UsName = 'OTHER' where IsLock = 1");
    EXPECT_EQ("1|0|OTHER|2020", call(0));
    ExecSQL("delete from KSN$RPS_OBJ where IsLock = 1");
    // Once the working copy is gone, mode 0 reports no holder (user null, year 0), while mode 2
    // still shows the public row's own user and date.
    EXPECT_EQ("1|0|-|0", call(0));
    EXPECT_EQ("1|0|SYSDBA|2020", call(2));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$GETCLASSID(1, 'nosuch', 0)"));
}

TEST_P(RepositoryTest, ClassTreeAndRoot)
{
    AddClass(1, "Base", "");
    AddClass(2, "Mid", "Base");
    AddClass(3, "Leaf2", "Mid");
    AddClass(4, "Leaf1", "Mid");
    AddClass(5, "Side", "Base");
    AddClass(6, "Orphan", "Missing");
    AddClass(2, "Mid", "Base", 1);
    // Descendants are listed depth first, children in name order. The working copy of Mid adds no
    // second entry.
    EXPECT_EQ((std::vector<std::string>{"Mid", "Leaf1", "Leaf2", "Side"}),
        Rows("select xClassName from KSN$ClassTree('base', 1)"));
    // A root reached through parents comes back upper-cased. A class that is its own root keeps
    // its stored case, and an unknown name is returned as given.
    EXPECT_EQ("BASE", Value("select RootClass from KSN$CLASSROOT('leaf1', 1)"));
    EXPECT_EQ("Base", Value("select RootClass from KSN$CLASSROOT('Base', 1)"));
    EXPECT_EQ("MISSING", Value("select RootClass from KSN$CLASSROOT('orphan', 1)"));
    EXPECT_EQ("nosuch", Value("select RootClass from KSN$CLASSROOT('nosuch', 1)"));
    // A parent cycle ends instead of hanging the server.
    ExecSQL("update KSN$RPS_OBJ set ParentName = 'LEAF1' where ID = 1");
    EXPECT_NE("", Value("select RootClass from KSN$CLASSROOT('leaf1', 1)"));
}

TEST_P(RepositoryTest, ItemsAndMembersAreNumberedAndUpperCased)
{
    ExecSQL("insert into KSN$RPS_PROJ (RpsID, ID, Name, GID) values (1, 10, 'Proj', 0)");
    // Project names are unique per repository regardless of case.
    EXPECT_NE("", ExecError("insert into KSN$RPS_PROJ (RpsID, ID, Name, GID) values (1, 11, 'PROJ', 0)"));
    for (int i = 0; i < 3; ++i)
        ExecSQL("insert into KSN$RPS_ITEM (ProjID, ObjName, ObjStyle, ItemPos) values (10, 'c', 'C', null)");
    ExecSQL("insert into KSN$RPS_ITEM (ProjID, ObjName, ObjStyle, ItemPos) values (10, 'c', 'C', 9)");
    // Null positions take the next numbers, 1 to 3; an explicit position is kept.
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "9"}),
        Rows("select ItemPos from KSN$RPS_ITEM where ProjID = 10 order by ItemPos"));

    AddClass(1, "Alpha", "");
    ExecSQL("insert into KSN$RPS_FUNC (RpsID, ObjID, History, IsProp, VarName, UpVarName, Name, UPName, IsLock) "
            "values (1, 1, 0, 0, 'vName', '', 'Proc', '', 0)");
    // Empty upper-case name columns are filled from VarName and Name.
    EXPECT_EQ("VNAME|PROC", Value("select UpVarName || '|' || UPName from KSN$RPS_FUNC"));
    // Members follow their class version.
    ExecSQL("update KSN$RPS_OBJ set History = 4 where ID = 1");
    // A class's History change is copied to its member rows, and deleting the class deletes them.
    EXPECT_EQ(4, IntValue("select History from KSN$RPS_FUNC"));
    ExecSQL("delete from KSN$RPS_OBJ where ID = 1");
    EXPECT_EQ(0, IntValue("select count(*) from KSN$RPS_FUNC"));
}

// Test names end in Dialect3 and Dialect1.
INSTANTIATE_TEST_SUITE_P(Dialects, RepositoryTest, ::testing::Values(3, 1),
    [](const ::testing::TestParamInfo<int>& info) { return "Dialect" + std::to_string(info.param); });

} // namespace
} // namespace orv::schema::test
