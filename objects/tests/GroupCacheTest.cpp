/*
 * Tests for the group cache, the grid tree loader and the group frame base. NewObject makes
 * folder, object and shortcut rows (parent, folder flag, title, optional target), Exec edits them,
 * and Start opens the session. After Start, each test either reads cached TGroupInfo records
 * through GetGroupInfo, PutGroupInfo and RefreshGroupInfo, or drives TGridTreeLoader queries and
 * dialogs. Dialog answers are queued on TDialogService before the call that shows them. The queue
 * is reset afterwards, so later tests start empty.
 */
#include "objects/ExplorerWindow.h"
#include "objects/GroupCache.h"
#include "objects/TGridTreeLoader.h"
#include "objects/TfrGroupFrame.h"
#include "objects/tests/ObjectsFixture.h"

#include "core/Tdm.h"
#include "platform/db/IBSQL.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "script/EvalVariables.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::objects;
using namespace orv::platform;

namespace {

class GroupCacheTest : public test::ObjectsTest
{
};

// A loader type of its own, so the account case can be told from the grid loader by address alone.
class TAccountLoaderStandIn : public TGridTreeLoader
{
};

TEST_F(GroupCacheTest, FlagsAndLoaderFollowTheRowItStandsFor)
{
    // Parts holds sub-folder Bolts, which holds object Bolt. Parts also holds a shortcut to Bolt.
    // At the top level sit a shortcut to Bolts and two folders whose GROUP_MASTER is set below.
    const int parts = NewObject(0, true, "Parts");
    const int sub = NewObject(parts, true, "Bolts");
    const int bolt = NewObject(sub, false, "Bolt");
    const int boltLink = NewObject(parts, false, "Bolt link", bolt);
    const int subLink = NewObject(0, true, "Bolts link", sub);
    const int accounts = NewObject(0, true, "Accounts");
    const int lower = NewObject(0, true, "lower");
    // Stored values of the cache's own bits are ignored.
    Exec("update KSN$GROUP set FLAGS = 0x1E1, ChildCount = 0 where ID = " + std::to_string(sub));
    // Parts gets ChildCount 2, so its cached flags gain gfHasChildren. Bolts gets ChildCount 0 and
    // gets no such bit even though Bolt is under it, so the bit follows the column, not the rows
    // beneath.
    Exec("update KSN$GROUP set FLAGS = 0x10, ChildCount = 2 where ID = " + std::to_string(parts));
    Exec("update KSN$GROUP set GROUP_MASTER = 'ACCOUNT' where ID = " + std::to_string(accounts));
    // A table-master row named ACCOUNTS exists, so the lower folder differs from the account case
    // only in its master name.
    Exec("insert into KSN$TableMaster (NAME, TableName) values ('ACCOUNTS', '')");
    Exec("update KSN$GROUP set GROUP_MASTER = 'ACCOUNTS' where ID = " + std::to_string(lower));
    TAccountLoaderStandIn accountLoader;
    // Registered here and set back to nullptr at the end of the test, so later tests see the grid
    // loader again.
    RegisterAccountTreeLoader(&accountLoader);
    Start();

    // For Bolts, the stored 0x1E1 comes back as 0x101 plus gfRealIsFolder, so the bits 0xE0 are
    // not taken from the row. The shortcut to Bolts carries the flags of Bolts plus gfShortcut,
    // while the shortcut to Bolt carries gfShortcut alone because Bolt's own flags are 0. Only the
    // exact master ACCOUNT maps to the registered loader.
    const struct
    {
        const char* what;
        int id;
        int32_t flags;
        const char* master;
        TTreeLoader* loader;
    } cases[] = {
        {"a folder with children", parts, 0x10 | gfHasChildren | gfRealIsFolder, "", GridTreeLoader()},
        {"stored cache bits are dropped", sub, 0x101 | gfRealIsFolder, "", GridTreeLoader()},
        {"an object is no folder", bolt, 0, "", GridTreeLoader()},
        {"a shortcut to an object", boltLink, gfShortcut, "", GridTreeLoader()},
        {"a shortcut is described by its folder", subLink, 0x101 | gfShortcut | gfRealIsFolder, "",
         GridTreeLoader()},
        {"the account master", accounts, gfRealIsFolder, "ACCOUNT", &accountLoader},
        {"another master is no account", lower, gfRealIsFolder, "ACCOUNTS", GridTreeLoader()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lookups are by row ID, and the record for a shortcut keeps the shortcut's own ID.
        const TGroupInfo* info = GetGroupInfo(c.id);
        EXPECT_EQ(c.id, info->ID);
        EXPECT_EQ(c.flags, info->Flags);
        EXPECT_EQ(c.master, info->GroupMaster);
        EXPECT_EQ(c.loader, info->LoaderClass);
    }
    // Lookups must leave the shared read statement closed, since the loader tests below reuse it.
    EXPECT_FALSE(session->qeRead->Open());
    RegisterAccountTreeLoader(nullptr);
}

TEST_F(GroupCacheTest, ReadsOncePutAndRefreshKeepTheRecord)
{
    const int parts = NewObject(0, true, "Parts");
    Start();
    // The first lookup reads the row and adds a record. Its address and the cache size are kept to
    // show that later calls neither reread nor grow the cache.
    TGroupInfo* first = GetGroupInfo(parts);
    const int size = GroupCacheSize();
    Exec("update KSN$GROUP set FLAGS = 1 where ID = " + std::to_string(parts));
    EXPECT_EQ(first, GetGroupInfo(parts)) << "a hit reads nothing";
    // Still only gfRealIsFolder: the FLAGS update is not seen until a refresh.
    EXPECT_EQ(gfRealIsFolder, first->Flags);
    EXPECT_EQ(size, GroupCacheSize());

    session->tmCommitTimer(); // a fresh snapshot
    // Refresh rewrites the same record, so the pointer taken earlier now shows FLAGS 1 together
    // with gfRealIsFolder.
    RefreshGroupInfo(parts);
    EXPECT_EQ(1 | gfRealIsFolder, first->Flags) << "refresh re-reads in place";

    // Putting values for a cached ID overwrites that record in place and returns it. The given 0x8
    // gains gfHasChildren and gfRealIsFolder on the way in.
    TGroupInfo* put = PutGroupInfo(parts, 0x8, 3, 1, "ACCOUNT", parts);
    EXPECT_EQ(first, put);
    EXPECT_EQ(0x8 | gfHasChildren | gfRealIsFolder, put->Flags);

    RefreshGroupInfo(987654); // not cached: nothing read, nothing added
    EXPECT_EQ(size, GroupCacheSize());
}

TEST_F(GroupCacheTest, MissingRowIsNotCachedAsShortcut)
{
    Start();
    const int size = GroupCacheSize();
    // An ID with no row still yields a record with that ID, no flags and the grid loader. The
    // unchanged size shows it is not cached, so it cannot hide a row made later.
    const TGroupInfo* info = GetGroupInfo(987654);
    EXPECT_EQ(987654, info->ID);
    EXPECT_EQ(0, info->Flags);
    EXPECT_EQ(GridTreeLoader(), info->LoaderClass);
    EXPECT_EQ(size, GroupCacheSize());

    // The row made later is seen at the next lookup.
    const int made = NewObject(0, true, "Late");
    session->tmCommitTimer(); // a fresh snapshot
    // Because the miss was not cached, this lookup reads the new row and sees a real folder.
    EXPECT_EQ(gfRealIsFolder, GetGroupInfo(made)->Flags);
}

TEST_F(GroupCacheTest, GridLoaderListsChildFoldersOfTheRealFolder)
{
    // Parts holds two sub-folders and one object; the link is a top-level shortcut to Parts.
    const int parts = NewObject(0, true, "Parts");
    NewObject(parts, true, "Nuts");
    NewObject(parts, true, "Bolts");
    NewObject(parts, false, "Washer");
    const int link = NewObject(0, true, "Parts link", parts);
    Start();
    // The folder and its shortcut must list the same children, since the shortcut's query goes to
    // the folder it stands for.
    for (int parent : {parts, link}) {
        db::TIBSQL& q = *session->qeRead;
        // Only sub-folders come back: the object Washer is left out. Bolts precedes Nuts although
        // it was made later.
        GridTreeLoader()->PrepareChildQuery(q, parent, 0, 0);
        q.ExecQuery();
        std::vector<std::string> titles;
        for (; !q.Eof(); q.Next()) {
            std::string text;
            GridTreeLoader()->GetNodeText(q, text, q.FieldByName("ID").AsInteger());
            titles.push_back(text);
            // Each listed row must carry CHILDCOUNT and GROUP_MASTER as well as ID and the title.
            EXPECT_GE(q.FieldIndex("CHILDCOUNT"), 0);
            EXPECT_GE(q.FieldIndex("GROUP_MASTER"), 0);
        }
        // Closed before the next pass reuses the same shared statement.
        q.Close();
        EXPECT_EQ((std::vector<std::string>{"Bolts", "Nuts"}), titles);
    }
}

TEST_F(GroupCacheTest, GridLoaderDeletesOnlyEmptyConfirmedFolders)
{
    // Parts holds the empty folder and an object, so Parts itself is not empty.
    const int parts = NewObject(0, true, "Parts");
    const int empty = NewObject(parts, true, "Empty");
    NewObject(parts, false, "Washer");
    Start();
    TGridTreeLoader loader;
    int parent = parts;
    try {
        // Deleting a folder that has contents throws with a fixed message.
        loader.DeleteNode(parent, parts);
        FAIL() << "a folder with objects is deleted";
    } catch (const base::Exception& e) {
        EXPECT_STREQ("Sub Groups or Objects Exists", e.what());
    }
    // Reset drops anything shown so far, so Shown below holds just the two confirmations.
    ui::TDialogService::Reset();
    ui::TDialogService::AnswerMessage(ui::mrNo);
    // Answering No makes DeleteNode return false. Answering Yes makes it return true and removes
    // the row from KSN$OBJ.
    EXPECT_FALSE(loader.DeleteNode(parent, empty));
    ui::TDialogService::AnswerMessage(ui::mrYes);
    EXPECT_TRUE(loader.DeleteNode(parent, empty));
    ASSERT_EQ(2u, ui::TDialogService::Shown().size());
    // The confirmation names the folder on a second line after the fixed heading.
    EXPECT_EQ("Delete Group\r\nEmpty", ui::TDialogService::Shown()[1].text);
    EXPECT_EQ(0, ScalarInt("select count(*) from KSN$OBJ where ID = " + std::to_string(empty)));
    ui::TDialogService::Reset();
}

TEST_F(GroupCacheTest, GridLoaderInsertsAndRenamesSubFolders)
{
    const int parts = NewObject(0, true, "Parts");
    Start();
    TGridTreeLoader loader;
    std::string text;
    ui::TDialogService::Reset();
    ui::TDialogService::AnswerInput(false);
    // A cancelled input box makes InsertNode return 0.
    EXPECT_EQ(0, loader.InsertNode(0, nullptr, 0, *GetGroupInfo(parts), text));
    ui::TDialogService::AnswerInput(true, "Screws");
    // An accepted title adds a row under the parent record's ID, returns the new ID and passes the
    // title back through text.
    const int id = loader.InsertNode(0, nullptr, 0, *GetGroupInfo(parts), text);
    ASSERT_NE(0, id);
    EXPECT_EQ("Screws", text);
    EXPECT_EQ("Screws", Scalar("select TITLE from obj where ID = " + std::to_string(id)));
    EXPECT_EQ(parts, ScalarInt("select GID from obj where ID = " + std::to_string(id)));
    ui::TDialogService::AnswerInput(true, "Wood screws");
    // EditNode takes the new title from the input box and writes it to the row's TITLE.
    EXPECT_TRUE(loader.EditNode(nullptr, *GetGroupInfo(id), nullptr, text));
    EXPECT_EQ("Wood screws", Scalar("select TITLE from obj where ID = " + std::to_string(id)));
    ui::TDialogService::Reset();
}

// A sub-folder added on a shortcut goes into the folder the shortcut stands
// for, where the shortcut's node (and the folder's own) list it again.
TEST_F(GroupCacheTest, GridLoaderInsertsUnderAShortcutIntoItsFolder)
{
    const int parts = NewObject(0, true, "Parts");
    const int link = NewObject(0, true, "Parts link", parts);
    Start();
    TGridTreeLoader loader;
    std::string text;
    ui::TDialogService::Reset();
    ui::TDialogService::AnswerInput(true, "Nails");
    // A copy of the shortcut's cached record is passed as the parent.
    TGroupInfo parent = *GetGroupInfo(link);
    const int id = loader.InsertNode(0, nullptr, 0, parent, text);
    ASSERT_NE(0, id);
    // The new row goes under Parts, not under the shortcut.
    EXPECT_EQ(parts, ScalarInt("select GID from obj where ID = " + std::to_string(id)));
    db::TIBSQL& q = *session->qeRead;
    // Parts has no other sub-folder, so the first row of the shortcut's listing must be the new
    // one.
    loader.PrepareChildQuery(q, link, 0, 0);
    q.ExecQuery();
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(id, q.Eof() ? 0 : q.FieldByName("ID").AsInteger());
    q.Close();
    ui::TDialogService::Reset();
}

// A frame with a settable current object, nothing else overridden.
class TTestFrame : public TfrGroupFrame
{
public:
    using TfrGroupFrame::TfrGroupFrame;
    // Returned by GetCurrentID; 0 means there is no current object.
    int CurrentID = 0;
    int GetCurrentID() override { return CurrentID; }
};

TEST(GroupFrameTest, BaseBehaviour)
{
    // Built without an owner, so it sits outside any explorer window.
    TTestFrame frame(nullptr);
    // The default action set leaves both filter bits clear.
    EXPECT_EQ(cmd::Default, frame.GetAllowedActions());
    EXPECT_FALSE(frame.GetAllowedActions() & cmd::FilterVisible);
    EXPECT_FALSE(frame.GetAllowedActions() & cmd::FilterEnabled);
    EXPECT_EQ(0, frame.GetCurrentDate()) << "outside an explorer";
    EXPECT_EQ(0, frame.GetCurrentLedger());
    EXPECT_EQ(0, frame.GetGroupID());
    EXPECT_EQ(-1, frame.FindFieldIndex("X"));

    // Deactivate must clear the activated flag, which is set directly here.
    frame.FrameFlags = TfrGroupFrame::ffActivated;
    frame.Deactivate();
    EXPECT_FALSE(frame.Activated());

    // CheckAutoFields throws unless FieldsAutoCreation is on.
    try {
        frame.CheckAutoFields();
        FAIL();
    } catch (const base::Exception& e) {
        EXPECT_STREQ("Fields list not autocreation mode.", e.what());
    }
    frame.FieldsAutoCreation = true;
    EXPECT_NO_THROW(frame.CheckAutoFields());
}

TEST(GroupFrameTest, SetVariablesDeclaresOnlyWhatIsKnown)
{
    TTestFrame frame(nullptr);
    script::TPrivateVariables vars;
    // With CurrentID 0 and no group, SetVariables declares nothing.
    frame.SetVariables(vars);
    EXPECT_EQ(0, vars.Count()) << "no current id, no group";

    // A variable declared beforehand is written in place rather than replaced.
    script::TVariable* id = vars.AddVariable("ID");
    frame.CurrentID = 42;
    frame.SetVariables(vars);
    EXPECT_EQ(id, vars.FindVar("ID")) << "an existing variable keeps its identity";
    EXPECT_EQ(42, id->Cell().Number);
    // GID stays undeclared while the frame has no group.
    EXPECT_EQ(nullptr, vars.Find("GID"));
}

} // namespace
