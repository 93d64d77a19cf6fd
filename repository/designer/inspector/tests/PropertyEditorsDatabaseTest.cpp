/*
 * Exercises the inspector editors whose choices or display come from the database that the session
 * fixture provides. Each test creates or inserts rows with Exec, then calls session->Connect()
 * before it asks for an editor. Editors are found by listing the properties of a single test thing
 * and picking one row by name. The choices are collected in the order GetValues gives them, so the
 * tests check the content, the exclusions and the sort order of the lists.
 */
#include "repository/designer/inspector/PropertyEditors.h"

#include "core/tests/SessionFixture.h"
#include "platform/component/PropAccess.h"
#include "repository/designer/inspector/tests/InspectorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::repository::designer {
namespace {

using namespace platform::component;

class PropertyEditorsDatabaseTest : public core::test::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        test::RegisterInspectorTestClasses();
        // Replaced service hooks would otherwise remain in effect, and the ObjectID case must
        // reach the real title lookup.
        ResetPropertyEditorServices();
        thing = designer.AddThing("Thing1");
    }

    // Returns an empty pointer when no listed row has the name, so callers ASSERT on it before
    // use; if two rows shared a name, the last one would win.
    TEditorPtr Editor(const std::string& name)
    {
        TEditorPtr found;
        ListProperties({thing}, TPropKindSet::Properties, &designer, [&](TEditorPtr e) {
            if (e->GetName() == name)
                found = std::move(e);
        });
        return found;
    }
    // Keeps the callback order, so is_sorted below tests the editor's own ordering rather than a
    // sort done here.
    static std::vector<std::string> Values(TKsPropertyEditor& e)
    {
        std::vector<std::string> out;
        e.GetValues([&](const std::string& v) { out.push_back(v); });
        return out;
    }
    static bool Has(const std::vector<std::string>& v, const std::string& s)
    {
        return std::find(v.begin(), v.end(), s) != v.end();
    }

    test::TTestDesigner designer;
    test::TTestThing* thing = nullptr;
};

TEST_F(PropertyEditorsDatabaseTest, TableNamesAreUserTablesThatAreNeitherViewsNorHidden)
{
    Exec("create table GOODS (ID integer)");
    Exec("create table SECRETS (ID integer)");
    Exec("create view VGOODS as select ID from GOODS");
    // The HIDE_TABLE flag on SECRETS is what must remove it from the choices, since it is
    // otherwise an ordinary user table like GOODS.
    Exec("insert into KSN$TABLE (TABLENAME, HIDE_TABLE) values ('SECRETS', 1)");
    session->Connect();
    TEditorPtr e = Editor("TableName");
    ASSERT_TRUE(e);
    const auto names = Values(*e);
    EXPECT_TRUE(Has(names, "GOODS"));
    EXPECT_FALSE(Has(names, "SECRETS"));
    EXPECT_FALSE(Has(names, "VGOODS"));
    // System relations must be filtered out even though they are real tables.
    EXPECT_FALSE(Has(names, "RDB$RELATIONS"));
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // Trimmed: the system table names are fixed-width.
    for (const std::string& n : names)
        EXPECT_EQ(std::string::npos, n.find(' ')) << n;
}

TEST_F(PropertyEditorsDatabaseTest, NameSpacesAreTheTopLevelGroups)
{
    Exec("insert into KSN$OBJNAMEGROUP (ID, NAME, GID) values (9001, 'GOODS_NS', 0)");
    session->Connect();
    TEditorPtr e = Editor("NameSpace");
    ASSERT_TRUE(e);
    const auto names = Values(*e);
    EXPECT_TRUE(Has(names, "GOODS_NS"));
    EXPECT_TRUE(Has(names, "SYS"));
    // Comparing against the count of GID=0 rows shows that every top-level group is offered and
    // that no group below the top level is.
    EXPECT_EQ(ScalarInt("select count(*) from KSN$OBJNAMEGROUP where GID=0"), static_cast<int>(names.size()));
}

TEST_F(PropertyEditorsDatabaseTest, ObjectIdShowsTheObjectsTitle)
{
    // A fresh id from the generator keeps the inserted row from clashing with existing objects.
    const int id = ScalarInt("select gen_id(gen_obj, 1) from rdb$database");
    Exec("insert into obj (ID, FG, LINKTO, GID, TITLE) values (" + std::to_string(id) + ", 0, 0, 0, 'Invoice 7')");
    session->Connect();
    thing->SetObjectID(id);
    TEditorPtr e = Editor("ObjectID");
    ASSERT_TRUE(e);
    // The row shows the TITLE of the obj row, not the number that was stored.
    EXPECT_EQ("Invoice 7", e->GetValue());
}

} // namespace
} // namespace orv::repository::designer
