/*
 * Checks, once for each of the parameter values 3 and 1, what the schema does around its object
 * tree. The checks cover where new objects land, folder child counts, name spaces and names, view
 * trees inherited by folders, deletion and its log, and user and date stamps. Helpers create
 * objects through the view obj with ids from generator gen_obj, then read parents from KSN$OBJ,
 * child counts from KSN$GROUP and system folders by name. Each test builds objects, changes rows
 * through tables, views or procedures, and checks the rows the schema derived from them.
 */
#include "schema/testing/SchemaFixture.h"

namespace orv::schema::test {
namespace {

class ObjectCoreTest : public SchemaTest, public ::testing::WithParamInterface<int>
{
protected:
    int Dialect() const override { return GetParam(); }
    // Gives the next value of generator gen_obj. It is used alone where a test inserts through
    // another view or straight into KSN$OBJ.
    int NewId() { return IntValue("select gen_id(gen_obj, 1) from rdb$database"); }

    // An object through the view obj with a base title; returns its id.
    int NewObject(int parent, bool folder, const std::string& title, int linkTo = 0)
    {
        const int id = NewId();
        // FG 1 makes a folder, and a nonzero linkTo makes the object a shortcut to that id.
        ExecSQL("insert into obj (ID, FG, LINKTO, GID, TITLE) values (" + std::to_string(id) + ", "
            + (folder ? "1" : "0") + ", " + std::to_string(linkTo) + ", " + std::to_string(parent) + ", '" + title
            + "')");
        return id;
    }
    int ChildCount(int folder)
    {
        // Folders keep their child count in their KSN$GROUP row.
        return IntValue("select ChildCount from KSN$GROUP where ID = " + std::to_string(folder));
    }
    int Parent(int id) { return IntValue("select GID from KSN$OBJ where ID = " + std::to_string(id)); }
    int SysFolder(const std::string& name)
    {
        // Finds a system folder by its name in the name group called SYS that sits at the root.
        return IntValue("select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
                        "where g.GID = 0 and g.Name = 'SYS' and n.Name = '" + name + "'");
    }
    int NewRootView(const std::string& master, const std::string& guid)
    {
        // ViewID is passed as 0 and the stored id is read back by its GUID, since later rows must
        // reference the stored id.
        ExecSQL("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (0, 0, '" + master
            + "', '" + guid + "')");
        return IntValue("select ViewID from KSN$TABLEVIEW where ViewGUID = '" + guid + "'");
    }
};

TEST_P(ObjectCoreTest, FolderInShortcutLandsInRealFolder)
{
    const int real = NewObject(0, true, "Real");
    const int shortcut = NewObject(0, true, "Shortcut", real);
    // A folder created inside the shortcut is expected under real, the shortcut's target, and only
    // real's count grows.
    const int child = NewObject(shortcut, true, "Child");
    EXPECT_EQ(real, Parent(child));
    EXPECT_EQ(1, ChildCount(real));
    EXPECT_EQ(0, ChildCount(shortcut));
    // A folder gets its own name space, and the root counts its new children.
    EXPECT_EQ(1, IntValue("select count(*) from KSN$ObjNameGroup where ID = " + std::to_string(child)
                          + " and GID = ID and Name = ''"));
    EXPECT_EQ(child, IntValue("select NameSpace from KSN$GROUP where ID = " + std::to_string(child)));
}

TEST_P(ObjectCoreTest, NewFolderInheritsFromOrdinaryParentOnly)
{
    // A root view of master ACCOUNT with one class row gives a tree of two rows.
    const int view = NewRootView("ACCOUNT", "{V1}");
    ExecSQL("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, Name, ClassGUID) values (null, "
        + std::to_string(view) + ", 1, 'G', 'SysFrameObject', '{C1}')");
    const int parent = NewObject(0, true, "Parent");
    // A fresh folder has no view.
    EXPECT_EQ("<null>", Rows("select ViewID from KSN$GROUP where ID = " + std::to_string(parent))[0]);
    ExecSQL("update KSN$GROUP set ViewID = " + std::to_string(view)
        + ", CalcText = 'calc', ObjText = 'obj', GROUP_MASTER = 'ACCOUNT' where ID = " + std::to_string(parent));
    // The folder got its copy of the view's tree: the view row and the class row.
    EXPECT_EQ(2, IntValue("select count(*) from KSN$TableLink where ObjGroupID = " + std::to_string(parent)));

    // The child copies ViewID, CalcText, ObjText and GROUP_MASTER from its parent, along with the
    // two-row tree.
    const int child = NewObject(parent, true, "Child");
    EXPECT_EQ(std::to_string(view) + "|calc|obj|ACCOUNT",
        Value("select ViewID || '|' || CalcText || '|' || ObjText || '|' || GROUP_MASTER from KSN$GROUP where ID = "
            + std::to_string(child)));
    EXPECT_EQ(2, IntValue("select count(*) from KSN$TableLink where ObjGroupID = " + std::to_string(child)));

    // A shortcut folder gets a bare group but follows the view of its target.
    const int shortcut = NewObject(0, true, "Shortcut", parent);
    // The shortcut's own group row stays without a view, yet it still gets the target's two tree
    // rows.
    EXPECT_EQ("<null>", Rows("select ViewID from KSN$GROUP where ID = " + std::to_string(shortcut))[0]);
    EXPECT_EQ(2, IntValue("select count(*) from KSN$TableLink where ObjGroupID = " + std::to_string(shortcut)));

    // Changing the target's view moves the tree of the folder and of its shortcut.
    const int other = NewRootView("ACCOUNT", "{V2}");
    ExecSQL("update KSN$GROUP set ViewID = " + std::to_string(other) + " where ID = " + std::to_string(parent));
    // Both the target folder and its shortcut must now hold rows of the new root view only, so
    // nothing of the old tree is left.
    for (int folder : {parent, shortcut}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ((std::vector<std::string>{std::to_string(other)}),
            Rows("select distinct RootViewID from KSN$TableLink where ObjGroupID = " + std::to_string(folder)));
    }

    // Under a folder whose view belongs to 'PLUG' nothing is inherited.
    ExecSQL("insert into KSN$TableMaster (NAME, TableName) values ('plug', '')");
    const int plugView = NewRootView("PLUG", "{V3}");
    const int plug = NewObject(0, true, "Plug");
    ExecSQL("update KSN$GROUP set ViewID = " + std::to_string(plugView) + ", CalcText = 'x' where ID = "
        + std::to_string(plug));
    // Both ViewID and CalcText stay null on the child even though they are set on its parent.
    const int plugChild = NewObject(plug, true, "PlugChild");
    EXPECT_EQ("<null>|<null>", Rows("select ViewID, CalcText from KSN$GROUP where ID = "
                                    + std::to_string(plugChild))[0]);
}

TEST_P(ObjectCoreTest, DeletingAnObjectRemovesShortcutsItemsAndLogsIt)
{
    const int folder = NewObject(0, true, "Folder");
    const int doc = NewObject(folder, false, "Document");
    // This is a non-folder shortcut to doc at the root, which the delete below must remove.
    const int shortcut = NewObject(0, false, "Link", doc);
    ExecSQL("insert into KSN$RPS_PROJ (RpsID, ID, Name, GID) values (1, 1, 'P', 0)");
    // Two items refer to doc, one with style O and one with style C.
    ExecSQL("insert into KSN$RPS_ITEM (ProjID, ObjName, ObjStyle, ItemPos, ObjID) values (1, 'x', 'O', 0, "
        + std::to_string(doc) + ")");
    ExecSQL("insert into KSN$RPS_ITEM (ProjID, ObjName, ObjStyle, ItemPos, ObjID) values (1, 'y', 'C', 0, "
        + std::to_string(doc) + ")");

    // Deleting doc also removes its shortcut and the style O item, while the style C item stays,
    // now with ItemPos 2.
    ExecSQL("delete from KSN$OBJ where ID = " + std::to_string(doc));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$OBJ where ID = " + std::to_string(shortcut)));
    EXPECT_EQ((std::vector<std::string>{"y|2"}), Rows("select ObjName, ItemPos from KSN$RPS_ITEM"));
    // The log row keeps the id, folder flag, parent and base title of the deleted object.
    EXPECT_EQ(std::to_string(doc) + "|0|" + std::to_string(folder) + "|Document",
        Value("select ID || '|' || FG || '|' || GID || '|' || Title from KSN$ObjDeleted where ID = "
            + std::to_string(doc)));

    // Without a base title there is nothing to log.
    const int untitled = NewId();
    // Inserting straight into KSN$OBJ instead of through obj leaves the object without a base
    // title.
    ExecSQL("insert into KSN$OBJ (ID, FG, GID) values (" + std::to_string(untitled) + ", 0, 0)");
    ExecSQL("delete from KSN$OBJ where ID = " + std::to_string(untitled));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$ObjDeleted where ID = " + std::to_string(untitled)));

    // A deleted folder takes its name space and variables along, and the parent counts it out.
    const int sub = NewObject(folder, true, "Sub");
    // This is the folder's variable space, which gets one variable next so the delete has
    // something to remove.
    const int space = IntValue("select VarSpace from KSN$GROUP where ID = " + std::to_string(sub));
    ExecSQL("execute procedure KSN$SetVar " + std::to_string(space) + ", 0, 'v', 0, 'C', 'x', 0");
    ASSERT_EQ(1, ChildCount(folder));
    // Deleting the sub-folder must lower its parent's count from 1 to 0, remove the variable and
    // drop the name groups under it.
    ExecSQL("delete from KSN$OBJ where ID = " + std::to_string(sub));
    EXPECT_EQ(0, ChildCount(folder));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$VAR where OwnerID = " + std::to_string(space)));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$ObjNameGroup where GID = " + std::to_string(sub)));
}

TEST_P(ObjectCoreTest, ReadOnlyFolderCannotBeDeleted)
{
    const int folder = NewObject(0, true, "Locked");
    // With Flags set to 2, the delete is expected to fail with a message containing Read Only.
    ExecSQL("update KSN$GROUP set Flags = 2 where ID = " + std::to_string(folder));
    const std::string error = ExecError("delete from KSN$OBJ where ID = " + std::to_string(folder));
    EXPECT_NE(std::string::npos, error.find("Read Only.")) << error;
    // Both the object row and its group row remain, so the failed delete leaves no partial change.
    EXPECT_EQ(1, IntValue("select count(*) from KSN$OBJ where ID = " + std::to_string(folder)));
    EXPECT_EQ(1, IntValue("select count(*) from KSN$GROUP where ID = " + std::to_string(folder)));
}

TEST_P(ObjectCoreTest, NamesLiveInNameSpacesAndMoveWithTheObject)
{
    const int f1 = NewObject(0, true, "F1");
    const int f2 = NewObject(0, true, "F2");
    const int a = NewId();
    // Inserting through vl_obj sets the title and the name in one step; the name is stored
    // uppercase, with the parent folder as its group.
    ExecSQL("insert into vl_obj (ID, FG, LINKTO, GID, TITLE, OBJ_NAME, LANGID) values (" + std::to_string(a)
        + ", 0, 0, " + std::to_string(f1) + ", 'A', 'abc', 0)");
    EXPECT_EQ("ABC|" + std::to_string(f1), Value("select Name || '|' || GroupID from KSN$ObjName where ObjID = "
                                                 + std::to_string(a)));
    // The same name in the same space is refused; in another space it is fine.
    EXPECT_NE("", ExecError("insert into vl_obj (ID, FG, LINKTO, GID, TITLE, OBJ_NAME, LANGID) values (0, 0, 0, "
                            + std::to_string(f1) + ", 'B', 'ABC', 0)"));
    EXPECT_EQ("", ExecError("insert into vl_obj (ID, FG, LINKTO, GID, TITLE, OBJ_NAME, LANGID) values (0, 0, 0, "
                            + std::to_string(f2) + ", 'B', 'Abc', 0)"));

    const int c = NewObject(f1, false, "C");
    // This names c in f1 through the procedure, and the move that follows must carry the name's
    // group along to f2.
    ExecSQL("execute procedure KSN$UPDATE_OBJNAME " + std::to_string(c) + ", 'cname', " + std::to_string(f1));
    ExecSQL("update KSN$OBJ set GID = " + std::to_string(f2) + " where ID = " + std::to_string(c));
    EXPECT_EQ("CNAME|" + std::to_string(f2), Value("select Name || '|' || GroupID from KSN$ObjName where ObjID = "
                                                   + std::to_string(c)));

    // Renaming through the view, and the upsert procedure's delete.
    ExecSQL("update vl_obj set OBJ_NAME = 'renamed', TITLE = 'A2' where ID = " + std::to_string(a)
        + " and LANGID = 0");
    EXPECT_EQ("RENAMED|A2", Value("select n.Name || '|' || t.Title from KSN$ObjName n join KSN$TRANSLATE t on "
                                  "t.OBJID = n.ObjID and t.LANGID = 0 where n.ObjID = " + std::to_string(a)));
    // An empty name removes the object's name row.
    ExecSQL("execute procedure KSN$UPDATE_OBJNAME " + std::to_string(a) + ", '', " + std::to_string(f1));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$ObjName where ObjID = " + std::to_string(a)));
    // With a null group the name is still stored, and KSN$NAME shows it with nothing after the
    // separator.
    ExecSQL("execute procedure KSN$UPDATE_OBJNAME " + std::to_string(a) + ", 'top', null");
    EXPECT_EQ("TOP|", Rows("select NAME, NAMEGROUP from KSN$NAME where ID = " + std::to_string(a))[0]);
}

TEST_P(ObjectCoreTest, MovingAFolderMovesTheChildCounts)
{
    const int f1 = NewObject(0, true, "F1");
    const int f2 = NewObject(0, true, "F2");
    const int sub = NewObject(f1, true, "Sub");
    ASSERT_EQ(1, ChildCount(f1));
    // Moving sub from f1 to f2 takes 1 from f1's count and adds 1 to f2's.
    ExecSQL("update KSN$OBJ set GID = " + std::to_string(f2) + " where ID = " + std::to_string(sub));
    EXPECT_EQ(0, ChildCount(f1));
    EXPECT_EQ(1, ChildCount(f2));
}

TEST_P(ObjectCoreTest, UpdatesStampUserAndTimeUnlessGiven)
{
    const int doc = NewObject(0, false, "Doc");
    // UsName and UsDate set in the update itself are kept as given.
    ExecSQL("update KSN$OBJ set UsName = 'SOMEONE', UsDate = '2001-02-03' where ID = " + std::to_string(doc));
    EXPECT_EQ("SOMEONE|2001", Value("select UsName || '|' || extract(year from UsDate) from KSN$OBJ where ID = "
                                    + std::to_string(doc)));
    // An update that leaves them out is expected to stamp SYSDBA and a date after 2020-01-01 in
    // place of the earlier values.
    ExecSQL("update KSN$OBJ set Number = '7' where ID = " + std::to_string(doc));
    EXPECT_EQ("SYSDBA|1", Value("select UsName || '|' || iif(UsDate > '2020-01-01', 1, 0) from KSN$OBJ where ID = "
                                + std::to_string(doc)));
}

// The schema's object tables keep their object row as generated triggers
// do: a changed row moves and dates its object, which is how an export
// knows it changed.
TEST_P(ObjectCoreTest, AChangedRowOfAnObjectTableMovesAndDatesItsObject)
{
    const int langFolder = SysFolder("LANGUAGE");
    const int other = NewObject(0, true, "Other");
    // The language and replica database rows start in the LANGUAGE system folder, so moving them
    // to other is a real change.
    ExecSQL("insert into vl_language (ID, GID, LANG_CODE, TITLE, IB_CP_NAME, WIN_CP_NAME, LANGID) values (0, " +
            std::to_string(langFolder) + ", 'deu', 'Deutsch', 'WIN1252', 'CP1252', 0)");
    ExecSQL("insert into KSN$RPL_DATABASE (ID, DBGUID, TITLE, GID) values (0, '{far}', 'Far', " +
            std::to_string(langFolder) + ")");
    // Each entry pairs a table with a query for the id of one of its rows, which the loop also
    // uses as the id of its object.
    const std::string rows[][2] = {
        {"KSN$LANGUAGE", "select ObjID from KSN$ObjName where Name = 'DEU'"},
        {"KSN$RPL_DATABASE", "select ID from KSN$RPL_DATABASE where DBGUID = '{far}'"},
        {"KSN$USER", "select min(ID) from KSN$USER"},
    };
    for (const auto& [table, idQuery] : rows) {
        SCOPED_TRACE(table);
        const std::string id = std::to_string(IntValue(idQuery));
        // Backdating the object first lets the date check below show that the table update itself
        // set a new date.
        ExecSQL("update KSN$OBJ set UsDate = '2001-02-03' where ID = " + id);
        // Changing GID in the table must also move the object in KSN$OBJ to other.
        ExecSQL("update " + table + " set GID = " + std::to_string(other) + " where ID = " + id);
        EXPECT_EQ(other, Parent(std::stoi(id)));
        EXPECT_EQ("1", Value("select iif(UsDate > '2020-01-01', 1, 0) from KSN$OBJ where ID = " + id));
        // No KSN$objFlag row may remain for the object after the update.
        EXPECT_EQ("0", Value("select count(*) from KSN$objFlag where ID = " + id));
    }
}

TEST_P(ObjectCoreTest, DocumentsShowTheBaseTitleUnlessTheFolderAsks)
{
    const int langFolder = SysFolder("LANGUAGE");
    ExecSQL("insert into vl_language (ID, GID, LANG_CODE, TITLE, IB_CP_NAME, WIN_CP_NAME, LANGID) values (0, "
        + std::to_string(langFolder) + ", 'eng', 'English', 'WIN1252', 'CP1252', 0)");
    // The language's object is found by its name, which is the code stored uppercase.
    const int eng = IntValue("select ObjID from KSN$ObjName where Name = 'ENG'");
    ASSERT_NE(0, eng);
    EXPECT_EQ("English|WIN1252", Value("select TITLE || '|' || IB_CP_NAME from vl_language where ID = "
                                       + std::to_string(eng) + " and LANGID = 0"));

    const int folder = NewObject(0, true, "Folder");
    const int doc = NewObject(folder, false, "Base");
    // These add translations into eng for both the document and its folder.
    ExecSQL("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(doc) + ", " + std::to_string(eng)
        + ", 'Translated'");
    ExecSQL("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(folder) + ", " + std::to_string(eng)
        + ", 'FolderEng'");
    // Reads the title that v_obj shows for an object in language eng.
    auto titleOf = [&](int id) {
        return Value("select TITLE from v_obj where ID = " + std::to_string(id) + " and LANGID = "
            + std::to_string(eng));
    };
    // A document shows its base title even when it has a translation, while the folder itself
    // shows its translation.
    EXPECT_EQ("Base", titleOf(doc));
    EXPECT_EQ("FolderEng", titleOf(folder));
    // With Flags 512 on its folder, the document shows its translation instead.
    ExecSQL("update KSN$GROUP set Flags = 512 where ID = " + std::to_string(folder));
    EXPECT_EQ("Translated", titleOf(doc));

    // Changing the code through the view renames the language.
    ExecSQL("update vl_language set LANG_CODE = 'EN' where ID = " + std::to_string(eng) + " and LANGID = 0");
    EXPECT_EQ("EN", Value("select LANG_CODE from vl_language where ID = " + std::to_string(eng)
                          + " and LANGID = 0"));
}

// Each test runs with parameter 3 and then 1, named Dialect3 and Dialect1.
INSTANTIATE_TEST_SUITE_P(Dialects, ObjectCoreTest, ::testing::Values(3, 1),
    [](const ::testing::TestParamInfo<int>& info) { return "Dialect" + std::to_string(info.param); });

} // namespace
} // namespace orv::schema::test
