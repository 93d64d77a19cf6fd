/*
 * Tests the repository's project tree and the class-tree queries. Projects hold sub-projects and
 * items. GetProjectContents returns them as rows, which ReadRows joins over the kContents columns,
 * sub-projects first and then items. The second test checks the KSN$ClassTree and KSN$CLASSROOT
 * procedures, GetChildClasses and GetLockList against the parents stored by CreateClass and the
 * working copies left checked out.
 */
#include "repository/tests/RepositoryTestSupport.h"

namespace orv::repository::test {
namespace {

using RepositoryProjectTest = RepositoryTestBase;

// These are the columns of a contents row; ReadRows joins them with '|' in the order listed here.
const std::vector<std::string> kContents = {"OBJORDER", "ID", "NAME", "OBJSTYLE", "ROOTCLASS", "USNAME"};

TEST_F(RepositoryProjectTest, ProjectsListSubProjectsThenItemsInOrder)
{
    rps->CreateClass("Base", "");
    rps->CheckIn("Base", "", 0);
    rps->CreateClass("Child", "Base");
    const int top = rps->NewProject("Top", 0);
    const int sub2 = rps->NewProject("Zeta", top);
    const int sub1 = rps->NewProject("Alpha", top);
    rps->AddProjectItem("Child", top, 'C', 0);
    rps->AddProjectItem("Invoice", top, 'O', 77);
    rps->AddProjectItem("Base", top, 'C', 0);
    // Alpha comes before Zeta although it was created later, and OBJORDER is 1 for sub-projects
    // and 2 for items. Child, still a working copy, shows root BASE and user SYSDBA, while the
    // checked-in Base shows no user.
    EXPECT_EQ((std::vector<std::string>{
                  "1|" + std::to_string(sub1) + "|Alpha|P||",
                  "1|" + std::to_string(sub2) + "|Zeta|P||",
                  "2|0|Child|C|BASE|SYSDBA",
                  "2|77|Invoice|O||",
                  "2|0|Base|C|Base|",
              }),
              ReadRows(rps->GetProjectContents(top), kContents));
    EXPECT_EQ((std::vector<std::string>{"Top"}), ReadRows(rps->GetProjectContents(0), {"NAME"}));

    rps->RenameProject(sub1, "Beta");
    // The object item is removed by its number 77, and the class item by its name with -1.
    rps->DeleteProjectItem(top, "", 'O', 77);
    rps->DeleteProjectItem(top, "Base", 'C', -1);
    EXPECT_EQ((std::vector<std::string>{"Beta", "Zeta", "Child"}), ReadRows(rps->GetProjectContents(top), {"NAME"}));
    // A second project of the same name under the same parent is refused.
    EXPECT_ANY_THROW(rps->NewProject("zeta", top));

    // Deleting a project takes its items and its sub-projects with theirs.
    rps->DeleteProjectItem(top, "", 'P', 0);
    EXPECT_TRUE(ReadRows(rps->GetProjectContents(0), {"NAME"}).empty());
    store->Commit();
    // Both tables are empty after the commit, so the nested rows were removed rather than only
    // hidden from the listing.
    EXPECT_EQ(0, IntValue("select count(*) from KSN$RPS_ITEM"));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$RPS_PROJ"));
}

TEST_F(RepositoryProjectTest, ClassTreeProceduresFollowTheStoredParents)
{
    for (const auto& [name, parent] : std::vector<std::pair<std::string, std::string>>{
             {"Root", "Object"}, {"Leaf2", "Root"}, {"Leaf1", "Root"}, {"Deep", "Leaf1"}}) {
        rps->CreateClass(name, parent);
        rps->CheckIn(name, "", 0);
    }
    // Leaf2 is left checked out by SYSDBA, which shows in the USNAME of GetChildClasses and in
    // GetLockList.
    rps->CheckOut("Leaf2", "", 0);
    store->Commit();
    // The tree is asked for from the lower-cased name object and comes back depth-first with
    // siblings by name, so Leaf1 and its child Deep come before Leaf2.
    EXPECT_EQ((std::vector<std::string>{"Root", "Leaf1", "Deep", "Leaf2"}),
              Rows("select xClassName from KSN$ClassTree('object', 1)"));
    // Deep's root is reached through Leaf1 and Root up to Object, reported upper-cased.
    EXPECT_EQ("OBJECT", Value("select RootClass from KSN$CLASSROOT('deep', 1)"));
    EXPECT_EQ((std::vector<std::string>{"Leaf1|", "Leaf2|SYSDBA"}),
              ReadRows(rps->GetChildClasses("root"), {"NAME", "USNAME"}));
    EXPECT_EQ((std::vector<std::string>{"Leaf2|OBJECT"}), ReadRows(rps->GetLockList("SYSDBA"), {"NAME", "ROOTCLASS"}));
}

} // namespace
} // namespace orv::repository::test
