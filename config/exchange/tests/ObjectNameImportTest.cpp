// Objects' names between two databases: a name follows its object's
// version rule (a name given or changed here is a change of its object,
// and a conflicting object keeps its names); a name whose name group is
// missing here lands in the common group; an account folder changed there
// brings its definition; an object without its folder's definition in the
// file stops the import.

#include "config/exchange/ConfigImport.h"
#include "config/exchange/tests/TwoDatabaseFixture.h"

#include <algorithm>

namespace orv::config::test {
namespace {

// When both databases last exchanged the objects.
const char* const Exchanged = "'2026-01-01 10:00:00'";
// A change there after every change here.
const char* const LaterThere = "dateadd(1 day to current_timestamp)";

class ObjectNameImportTest : public TwoDatabaseTest
{
protected:
    void SetUp() override
    {
        TwoDatabaseTest::SetUp();
        RegisterDataSections(m_registry);
        RegisterConfigSections(m_registry);
        ExecSQL("update KSN$DATABASE set DBGUID = '{A}', TITLE = 'A'");
        m_folderA = Prepare();
        UseDatabase(&OpenTarget("b.fdb"));
        ExecSQL("update KSN$DATABASE set DBGUID = '{B}', TITLE = 'B'");
        // Other ids here than in A.
        for (int i = 0; i < 5; ++i)
            NewObject(0, false);
        m_folderB = Prepare();
        UseDatabase(nullptr);
    }

    // A folder F found in both databases by its name in the name group TEST.
    int Prepare()
    {
        const int folder = NewObject(0, true);
        ExecSQL("insert into KSN$OBJNAMEGROUP (ID, NAME, GID) values (gen_id(gen_obj, 1), 'TEST', 0)");
        ExecSQL("insert into KSN$OBJNAME (ObjID, NAME, GROUPID) select " + std::to_string(folder) +
                ", 'F', ID from KSN$OBJNAMEGROUP where NAME = 'TEST'");
        return folder;
    }
    // An object of F in A with a title, stamped as exchanged.
    int NewItem(const std::string& title)
    {
        const int id = NewObject(m_folderA, false);
        ExecSQL("insert into KSN$TRANSLATE (ObjID, LangID, Title) values (" + std::to_string(id) + ", 0, '" + title +
                "')");
        return id;
    }
    void Stamp(int id, const std::string& when)
    {
        ExecSQL("update KSN$OBJ set USDATE = " + when + " where ID = " + std::to_string(id));
    }
    // The object's local id in the current database, by its title.
    int Here(const std::string& title)
    {
        return IntValue("select coalesce(max(ObjID), 0) from KSN$TRANSLATE where LangID = 0 and Title = '" + title +
                        "'");
    }
    // Its names as "NAME@GROUP", the group by its name or "folder" for the
    // folder's own group.
    std::vector<std::string> Names(int id)
    {
        return Rows("select N.NAME || '@' || iif(G.GID <> 0, 'folder', G.NAME) from KSN$OBJNAME N join "
                    "KSN$OBJNAMEGROUP G on G.ID = N.GROUPID where N.ObjID = " + std::to_string(id) + " order by 1");
    }
    // Names the object in its folder's own name group, as the Names page does.
    void Rename(int id, int folder, const std::string& name)
    {
        ExecSQL("execute procedure KSN$UPDATE_OBJNAME " + std::to_string(id) + ", '" + name + "', " +
                std::to_string(folder));
    }

    std::vector<std::string> Import(const std::string& text, const TImportOptions& options = {})
    {
        return TwoDatabaseTest::Import(*m_target, text, options);
    }
    static int Conflicts(const std::vector<std::string>& log)
    {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [](const std::string& l) {
            return l.find("Object Version conflict in ID:") != l.npos;
        }));
    }

    int m_folderA = 0, m_folderB = 0;
};

// After a first exchange A to B, each row changes the object's name here,
// there or on both sides, and a later version comes from A: the name goes
// with the object's version, a conflict keeping the names of here.
TEST_P(ObjectNameImportTest, NamesFollowTheirObjectsVersion)
{
    struct TCase
    {
        const char* Title;
        const char* NameThere;  // given in A before the first exchange, "" for none
        const char* RenameHere; // in B after it, "" for none
        const char* RenameThere;
        bool Conflict;
        std::vector<std::string> Expected;
    };
    const TCase cases[] = {
        {"named here, changed there", "", "HERE1", nullptr, true, {"HERE1@folder"}},
        {"renamed on both sides", "ONE2", "TWO2", "THREE2", true, {"TWO2@folder"}},
        {"renamed there only", "ONE3", nullptr, "FOUR3", false, {"FOUR3@folder"}},
        {"cleared there only", "ONE4", nullptr, "", false, {}},
        {"named here, unchanged there", "", "HERE5", nullptr, false, {"HERE5@folder"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        UseDatabase(nullptr);
        const int id = NewItem(c.Title);
        if (*c.NameThere)
            ExecSQL("insert into KSN$OBJNAME (ObjID, NAME, GROUPID, USDATE) values (" + std::to_string(id) + ", '" +
                    c.NameThere + "', " + std::to_string(m_folderA) + ", " + Exchanged + ")");
        Stamp(id, Exchanged);
        Import(Export(Db(), {id}));

        UseDatabase(m_target.get());
        const int here = Here(c.Title);
        ASSERT_NE(0, here);
        if (c.RenameHere) {
            // Dated between the exchange and now: a name changed here is a
            // change of its object whatever the date of the name.
            ExecSQL("delete from KSN$OBJNAME where ObjID = " + std::to_string(here));
            ExecSQL("insert into KSN$OBJNAME (ObjID, NAME, GROUPID, USDATE) values (" + std::to_string(here) +
                    ", '" + c.RenameHere + "', " + std::to_string(m_folderB) + ", '2026-06-01 10:00:00')");
        }
        UseDatabase(nullptr);
        if (c.RenameThere)
            Rename(id, m_folderA, c.RenameThere);
        if (c.RenameThere || c.Conflict) {
            ExecSQL("update KSN$TRANSLATE set Title = '" + std::string(c.Title) + "' where ObjID = " +
                    std::to_string(id));
            Stamp(id, LaterThere);
        }
        const auto log = Import(Export(Db(), {id}));

        UseDatabase(m_target.get());
        EXPECT_EQ(c.Conflict ? 1 : 0, Conflicts(log));
        EXPECT_EQ(c.Expected, Names(here));
    }
}

// A name renamed twice there arrives in each version, also when both
// files are imported here after the second rename was made.
TEST_P(ObjectNameImportTest, ANameRenamedTwiceThereArrivesInEachVersion)
{
    const int id = NewItem("Twice");
    const auto named = [&](const char* name, const char* when) {
        ExecSQL("delete from KSN$OBJNAME where ObjID = " + std::to_string(id) + " and GROUPID = " +
                std::to_string(m_folderA));
        ExecSQL("insert into KSN$OBJNAME (ObjID, NAME, GROUPID, USDATE) values (" + std::to_string(id) + ", '" +
                name + "', " + std::to_string(m_folderA) + ", " + when + ")");
        Stamp(id, when);
    };
    named("ONE", Exchanged);
    Import(Export(Db(), {id}));
    named("TWO", "'2026-02-01 10:00:00'");
    const std::string second = Export(Db(), {id});
    named("THREE", "'2026-03-01 10:00:00'");
    const std::string third = Export(Db(), {id});
    Import(second);
    UseDatabase(m_target.get());
    EXPECT_EQ((std::vector<std::string>{"TWO@folder"}), Names(Here("Twice")));
    UseDatabase(nullptr);
    const auto log = Import(third);
    UseDatabase(m_target.get());
    EXPECT_EQ((std::vector<std::string>{"THREE@folder"}), Names(Here("Twice"))) << ::testing::PrintToString(log);
}

// A name whose name group this database does not have lands in the common
// group 0; names in groups both have land in theirs.
TEST_P(ObjectNameImportTest, ANameOfAGroupMissingHereLandsInTheCommonGroup)
{
    const int id = NewItem("O");
    ExecSQL("insert into KSN$OBJNAMEGROUP (ID, NAME, GID) values (gen_id(gen_obj, 1), 'ONLYA', 0)");
    for (const char* name : {"X1@ONLYA", "T1@TEST"}) {
        const std::string text = name;
        const auto at = text.find('@');
        ExecSQL("insert into KSN$OBJNAME (ObjID, NAME, GROUPID) select " + std::to_string(id) + ", '" +
                text.substr(0, at) + "', ID from KSN$OBJNAMEGROUP where NAME = '" + text.substr(at + 1) + "'");
    }
    Rename(id, m_folderA, "L1");
    Import(Export(Db(), {id}));
    UseDatabase(m_target.get());
    EXPECT_EQ((std::vector<std::string>{"L1@folder", "T1@TEST", "X1@"}), Names(Here("O")));
    EXPECT_EQ(0, IntValue("select GROUPID from KSN$OBJNAME where NAME = 'X1'"));
}

// A folder of accounts changed there takes its definition here, as any
// folder without plain objects here does.
TEST_P(ObjectNameImportTest, AnAccountFolderChangedThereTakesItsDefinition)
{
    int folders[2] = {};
    for (int side = 0; side < 2; ++side) {
        UseDatabase(side ? m_target.get() : nullptr);
        const int root = IntValue("select O.ID from KSN$GROUP G join KSN$OBJ O on O.ID = G.ID where "
                                  "G.GROUP_MASTER = 'ACCOUNT' and O.GID = 0");
        folders[side] = NewObject(root, true);
        ASSERT_EQ("ACCOUNT", Value("select GROUP_MASTER from KSN$GROUP where ID = " + std::to_string(folders[side])));
        ExecSQL("insert into KSN$OBJNAME (ObjID, NAME, GROUPID) select " + std::to_string(folders[side]) +
                ", 'AF', ID from KSN$OBJNAMEGROUP where NAME = 'TEST'");
        Stamp(folders[side], Exchanged);
    }
    UseDatabase(nullptr);
    ExecSQL("update KSN$GROUP set ObjText = '''Acc '' || %NUM', CalcText = '/* there */' where ID = " +
            std::to_string(folders[0]));
    Stamp(folders[0], LaterThere);
    TImportOptions trusted;
    trusted.TrustConfiguration = true;
    const auto log = Import(Export(Db(), {folders[0]}), trusted);
    UseDatabase(m_target.get());
    EXPECT_EQ("'Acc ' || %NUM|/* there */",
              Value("select ObjText || '|' || CalcText from KSN$GROUP where ID = " + std::to_string(folders[1])));
    EXPECT_EQ(0, Conflicts(log));
}

// An object whose folder's definition is not in the file: the import stops
// with the folder-not-found error and nothing of it stays.
TEST_P(ObjectNameImportTest, AnObjectWithoutItsFolderDefinitionStopsTheImport)
{
    const int id = NewItem("Orphan");
    std::string text = Export(Db(), {id});
    const auto from = text.find("<OBJECT_GROUP");
    ASSERT_NE(std::string::npos, from) << text;
    const auto tagEnd = text.find('>', from);
    ASSERT_NE(std::string::npos, tagEnd);
    const std::string closing = "</OBJECT_GROUP>";
    const auto stop = text[tagEnd - 1] == '/' ? tagEnd + 1 : text.find(closing, from) + closing.size();
    text.erase(from, stop - from);
    ASSERT_EQ(std::string::npos, text.find("<OBJECT_GROUP")) << text;
    try {
        Import(text);
        ADD_FAILURE() << "imported";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("Group not found")) << e.what();
    }
    UseDatabase(m_target.get());
    EXPECT_EQ(0, Here("Orphan"));
}

INSTANTIATE_TEST_SUITE_P(Dialects, ObjectNameImportTest, ::testing::Values(3), DialectName);

} // namespace
} // namespace orv::config::test
