/*
 * Drives the object properties window over a small tree made in SetUp: a folder named Parts
 * holding the object Bolt, and an empty folder. Open shows the window for an id through
 * ShowObjectProperties and picks it out of the open windows by object id, and TearDown deletes any
 * left open before the fixture's own teardown. Tests read and change the window's controls and
 * pages or send keys to them, then check the database with scalar queries. PropertiesTypedTest
 * adds a German language and the folder's variable space for tests that type into several pages
 * and then leave the window in different ways.
 */
#include "objects/explorer/tests/ExplorerFixture.h"
#include "objects/explorer/tests/TestFrames.h"

#include "objects/GroupCache.h"
#include "objects/KsEdits.h"
#include "objects/TExplTabContainer.h"
#include "objects/explorer/Explorer.h"
#include "objects/explorer/TfmObjectProperty.h"
#include "objects/explorer/TranslateScroll.h"

#include "core/Tdm.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Control.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Lists.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"
#include "testsupport/WidgetShot.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace orv;
using namespace orv::objects;
using platform::ui::TDialogService;

namespace {

// folder, empty and bolt hold the ids of the rows made in SetUp. folder starts with the flags
// value 8 + 4096, which several tests read back.
class PropertiesTest : public test::ExplorerTest
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        Exec("insert into KSN$TableMaster (NAME, TableName) values ('PARTS', '')");
        folder = NewObject(0, true, "Parts");
        empty = NewObject(0, true, "Empty");
        bolt = NewObject(folder, false, "Bolt");
        // A bit the dialog has no box for, to see that it stays.
        Exec("update KSN$GROUP set Flags = 8 + 4096 where ID = " + std::to_string(folder));
    }
    void TearDown() override
    {
        // A copy of the open windows is walked, so deleting one does not disturb the loop.
        for (TfmObjectProperty* w : std::vector<TfmObjectProperty*>(OpenPropertyWindows()))
            delete w;
        ExplorerTest::TearDown();
    }
    TfmObjectProperty* Open(int id)
    {
        // A second call for the same id brings up the window already open, so Open returns that
        // same window. It returns null when no window for the id is open afterwards.
        ShowObjectProperties(id);
        for (TfmObjectProperty* w : OpenPropertyWindows())
            if (w->ObjectID() == id)
                return w;
        return nullptr;
    }
    // Reads the group's Flags column straight from the table, not from the window or the group
    // cache.
    int Flags(int id) { return ScalarInt("select Flags from KSN$GROUP where ID=" + std::to_string(id)); }
    // The window of the folder with the master chosen on its Tables page;
    // null, and a failure, when the master is not offered.
    TfmObjectProperty* OpenWithMaster(int id, const std::string& master)
    {
        TfmObjectProperty* w = Open(id);
        // index is -1 when the window did not open or the master is not in the list. EXPECT_GE
        // records the failure without stopping the test.
        const int index = w ? w->cbMaster->Items()->List().IndexOf(master) : -1;
        EXPECT_GE(index, 0) << master;
        if (index < 0)
            return nullptr;
        w->cbMaster->SetItemIndex(index);
        // MasterChanged is run after the index is set, so the window's pages follow the new
        // master.
        w->MasterChanged();
        return w;
    }

    int folder = 0, empty = 0, bolt = 0;
};

TEST_F(PropertiesTest, OpeningTwiceBringsTheOpenWindowForward)
{
    Start();
    TfmObjectProperty* w = Open(folder);
    ASSERT_NE(nullptr, w);
    // The same window comes back, and the list of open windows still counts one.
    EXPECT_EQ(w, Open(folder));
    EXPECT_EQ(1u, OpenPropertyWindows().size());
    EXPECT_EQ("Parts", w->edCaption->Text());
    EXPECT_EQ(std::to_string(folder), w->edHardCode->Text());
    EXPECT_EQ("Parts - Object properties", w->Caption());
    EXPECT_TRUE(w->cbShowDate->Checked());
    EXPECT_FALSE(w->btApply->Enabled());
    // An id with no object throws and leaves no new window behind.
    EXPECT_THROW(ShowObjectProperties(999999), platform::base::Exception);
    EXPECT_EQ(1u, OpenPropertyWindows().size());
}

TEST_F(PropertiesTest, EscClosesTheWindowFromItsFields)
{
    Start();
    TfmObjectProperty* w = Open(folder);
    ASSERT_NE(nullptr, w);
    w->edCaption->SetFocus();
    // The key goes to the caption field's widget rather than to the window, so Esc must reach the
    // window from its fields.
    QTest::keyClick(w->edCaption->Widget(), Qt::Key_Escape);
    EXPECT_FALSE(w->Visible());
}

TEST_F(PropertiesTest, MasterStaysFixedOnceAFolderHoldsObjects)
{
    Start();
    // folder holds bolt, so its master is locked; empty holds nothing and may still choose one.
    EXPECT_FALSE(Open(folder)->cbMaster->Enabled());
    TfmObjectProperty* w = Open(empty);
    EXPECT_TRUE(w->cbMaster->Enabled());
    EXPECT_TRUE(w->tsTables->TabVisible());
    EXPECT_FALSE(Open(bolt)->tsTables->TabVisible()) << "objects have no tables page";
    EXPECT_FALSE(Open(bolt)->tsSecurity->TabVisible());
}

TEST_F(PropertiesTest, ApplyWritesOnlyWhatChanged)
{
    Start();
    TfmObjectProperty* w = Open(folder);
    // The window reads 8 | 4096 = 4104 from the row.
    ASSERT_EQ(8 | 4096, w->GroupFlags());
    // Nothing changed: nothing is written, even over a change made meanwhile.
    Exec("update KSN$GROUP set Flags = 4096 where ID = " + std::to_string(folder));
    // Nothing was changed in the window, so Apply leaves in place the 4096 written meanwhile.
    w->Apply();
    EXPECT_EQ(4096, Flags(folder));
    Exec("update KSN$GROUP set Flags = 8 + 4096 where ID = " + std::to_string(folder));

    // The cached group info is read before Apply, so the refresh can be checked against it: cached
    // | 512 afterwards.
    const int32_t cached = GetGroupInfo(folder)->Flags;
    w->cbTranslate->SetChecked(true);
    w->Apply();
    // 4104 | 512 = 4616 is written.
    EXPECT_EQ(8 | 4096 | 512, Flags(folder)) << "only the translate bit is added";
    EXPECT_EQ(cached | 512, GetGroupInfo(folder)->Flags) << "the group cache is refreshed";
    EXPECT_FALSE(w->btApply->Enabled());

    // Unchecking show date clears bit 8, so 4096 | 512 = 4608 is written along with the new title.
    w->cbShowDate->SetChecked(false);
    w->edCaption->SetText("Spare parts");
    EXPECT_TRUE(w->btApply->Enabled());
    w->Apply();
    EXPECT_EQ(4096 | 512, Flags(folder));
    EXPECT_EQ("Spare parts", Scalar("select TITLE from obj where ID=" + std::to_string(folder)));

    // The caption takes no more than the title column holds.
    w->edCaption->SetText(std::string(101, 'P'));
    w->Apply();
    EXPECT_EQ(std::string(100, 'P'), Scalar("select TITLE from obj where ID=" + std::to_string(folder)));
}

// What is stored is the window's state even when telling the open
// explorers about the new title fails after the commit: Apply then has
// nothing left to write.
TEST_F(PropertiesTest, WhatIsStoredStaysTheWindowsWhenTellingTheExplorersFails)
{
    // The folder gets a view with one grid class whose EXTRA1 names TestGrid. With the test frames
    // registered, the explorer opened on the folder shows that frame.
    const int view = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
    Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (" + std::to_string(view) +
         ", 0, 'PARTS', '{' || uuid_to_char(gen_uuid()) || '}')");
    Exec("update KSN$GROUP set ViewID = " + std::to_string(view) + " where ID = " + std::to_string(folder));
    Exec("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, ClassGUID) values (" +
         std::to_string(view + 1) + ", " + std::to_string(view) + ", 1, 'G', '{' || uuid_to_char(gen_uuid()) || '}')");
    Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE, EXTRA1) values ('KSN$TABLEVIEW_CLASS', " +
         std::to_string(view + 1) + ", 0, 'Parts', 'TestGrid')");
    Start();
    test::RegisterTestFrames();
    TfmExplorer* x = OpenObjectInExplorer(folder, nullptr);
    auto* shown = dynamic_cast<test::TfrTestGrid*>(x->MainContainer->CurrentFrame);
    ASSERT_NE(nullptr, shown);
    // Every notice to the frame throws, so Apply fails at the point where it tells the explorers.
    shown->OnObjectChanged = [](int) { throw platform::base::Exception("The list cannot be read."); };
    TfmObjectProperty* w = Open(folder);
    ASSERT_NE(nullptr, w);
    w->edCaption->SetText("Spare parts");
    w->cbTranslate->SetChecked(true);
    // Apply throws, yet the title and 8 | 4096 | 512 = 4616 are stored, and the window holds the
    // same flags.
    EXPECT_THROW(w->Apply(), platform::base::Exception);
    EXPECT_EQ("Spare parts", Scalar("select TITLE from obj where ID=" + std::to_string(folder)));
    EXPECT_EQ(8 | 4096 | 512, Flags(folder));
    EXPECT_EQ(8 | 4096 | 512, w->GroupFlags());
    EXPECT_FALSE(w->btApply->Enabled()) << "what is stored is offered to be applied again";
    EXPECT_FALSE(w->HasUnsavedWork());

    // Nothing is written again over a change made meanwhile.
    shown->OnObjectChanged = nullptr;
    Exec("update KSN$GROUP set Flags = 4096 where ID = " + std::to_string(folder));
    Exec("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(folder) + ", " +
         std::to_string(core::dm->Lang().ID()) + ", 'Parts'");
    w->Apply();
    EXPECT_EQ(4096, Flags(folder));
    EXPECT_EQ("Parts", Scalar("select TITLE from obj where ID=" + std::to_string(folder)));
}

// The name space is a change of its own: picked with nothing else changed,
// it is written, and picked back, in a window opened afresh, it is written
// again: "Local Group Name" stands for the group's own name space even
// while the group uses a top-level one.
TEST_F(PropertiesTest, ANameSpaceChangeAloneIsSaved)
{
    // 256 is added to the folder's flags before Start; with it set, the name space box is expected
    // to be enabled.
    Exec("update KSN$GROUP set Flags = 8 + 256 + 4096 where ID = " + std::to_string(folder));
    const int local = ScalarInt("select NameSpace from KSN$GROUP where ID = " + std::to_string(folder));
    const int sys = ScalarInt("select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS'");
    // SetUp's new folder is its own name space, so local equals the folder's id.
    ASSERT_EQ(folder, local) << "a new group uses its own name space";
    ASSERT_NE(local, sys);
    Start();
    const struct
    {
        const char* item;
        int stored;
    } picks[] = {{"SYS", sys}, {"Local Group Name", local}};
    // Each pick uses a fresh window, deleted at the end. The second pick, back to the folder's own
    // name space, must be written over the SYS stored by the first.
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.item);
        TfmObjectProperty* w = Open(folder);
        ASSERT_NE(nullptr, w);
        ASSERT_TRUE(w->cbNameSpace->Enabled()) << "names are shown, so the name space can be picked";
        const int at = w->cbNameSpace->Items()->List().IndexOf(pick.item);
        ASSERT_GE(at, 0);
        w->cbNameSpace->SetItemIndex(at);
        w->Apply();
        EXPECT_EQ(pick.stored, ScalarInt("select NameSpace from KSN$GROUP where ID = " + std::to_string(folder)));
        EXPECT_EQ(8 | 256 | 4096, Flags(folder)) << "the flags stay as they were";
        delete w;
    }
}

TEST_F(PropertiesTest, TablesPageListsTheMastersViewsAndTree)
{
    // A view of the PARTS master titled Parts list in language 0, so the Kind box lists an empty
    // entry and this view.
    const int v = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
    Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (" + std::to_string(v) +
         ", 0, 'PARTS', '{' || uuid_to_char(gen_uuid()) || '}')");
    Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) values ('KSN$TABLEVIEW', " +
         std::to_string(v) + ", 0, 'Parts list')");
    Start();
    // empty holds no objects, so its master can still be chosen.
    TfmObjectProperty* w = OpenWithMaster(empty, "PARTS");
    ASSERT_NE(nullptr, w);
    ASSERT_EQ(2, w->cbKind->Items()->Count());
    EXPECT_EQ("(Empty)", w->cbKind->Items()->List()[0]);
    EXPECT_EQ("Parts list", w->cbKind->Items()->List()[1]);
    EXPECT_EQ(1, w->cbKind->ItemIndex()) << "the first real view";
    // Apply stores the view that was chosen by default.
    w->Apply();
    EXPECT_EQ(v, ScalarInt("select ViewID from KSN$GROUP where ID=" + std::to_string(empty)));
}

// A shortcut's Kind and Style lists are those of its target's object class;
// its own folder may show another class. OK with nothing changed keeps that
// folder's view and style.
TEST_F(PropertiesTest, OkOnAShortcutKeepsItsFoldersViewOfAnotherClass)
{
    // TOOLS gets a view and a style. folder shows PARTS, empty shows TOOLS with that style, and
    // the shortcut placed in empty points at bolt, which sits in the PARTS folder.
    Exec("insert into KSN$TableMaster (NAME, TableName) values ('TOOLS', '')");
    auto newView = [&](const char* master) {
        const int v = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (" + std::to_string(v) +
             ", 0, '" + master + "', '{' || uuid_to_char(gen_uuid()) || '}')");
        return v;
    };
    const int parts = newView("PARTS"), tools = newView("TOOLS");
    const int style = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
    Exec("insert into KSN$TABLESTYLE (MASTERNAME, ID, STYLENAME) values ('TOOLS', " + std::to_string(style) +
         ", 'Compact')");
    Exec("update KSN$GROUP set ViewID = " + std::to_string(parts) + " where ID = " + std::to_string(folder));
    Exec("update KSN$GROUP set ViewID = " + std::to_string(tools) + ", StyleID = " + std::to_string(style) +
         " where ID = " + std::to_string(empty));
    const int link = NewObject(empty, false, "Bolt link", bolt);
    Start();
    TfmObjectProperty* w = Open(link);
    ASSERT_NE(nullptr, w);
    w->Show();
    w->btOK->Click();
    // processEvents runs the window's close before the open windows are checked.
    QApplication::processEvents();
    EXPECT_TRUE(OpenPropertyWindows().empty());
    // empty still holds the TOOLS view and its style, not the PARTS lists shown for the target.
    EXPECT_EQ(tools, ScalarInt("select coalesce(ViewID, 0) from KSN$GROUP where ID=" + std::to_string(empty)));
    EXPECT_EQ(style, ScalarInt("select coalesce(StyleID, 0) from KSN$GROUP where ID=" + std::to_string(empty)));
}

// Each table of the tree shows the session's image for its test flags: a
// master's table that is missing, a detail table and a detail view, both
// with the error of an item column not named.
TEST_F(PropertiesTest, TablesPageShowsTheImageOfEachTablesTestFlags)
{
    // GOODS_PRICE is a real table and GOODS_V a view over it, while GOODS_T is only registered and
    // never created. The master GOODS uses GOODS_T, and the other two are its details in the table
    // tree.
    Exec("create table GOODS_PRICE (ID integer)");
    Exec("create view GOODS_V as select ID from GOODS_PRICE");
    for (const char* t : {"GOODS_T", "GOODS_PRICE", "GOODS_V"})
        Exec(std::string("insert into KSN$TABLE (TABLENAME) values ('") + t + "')");
    Exec("insert into KSN$TableMaster (NAME, TableName) values ('GOODS', 'GOODS_T')");
    Exec("insert into KSN$TableTree (TableName, ParentName) values ('GOODS_PRICE', 'GOODS_T')");
    Exec("insert into KSN$TableTree (TableName, ParentName) values ('GOODS_V', 'GOODS_T')");
    Start();
    TfmObjectProperty* w = OpenWithMaster(empty, "GOODS");
    ASSERT_NE(nullptr, w);
    ASSERT_NE(nullptr, core::dm->ilMain.get());
    // The tree uses the session's main image list, so the image indexes below refer to that list.
    EXPECT_EQ(static_cast<platform::ui::TCustomImageList*>(core::dm->ilMain.get()), w->tvTables->Images());
    const struct
    {
        const char* table;
        int flags, image;
    } cases[] = {{"GOODS_T", 16 | 1, 4}, {"GOODS_PRICE", 8 | 1, 2}, {"GOODS_V", 8 | 4 | 1, 36}};
    std::vector<platform::ui::TTreeNode*> nodes = w->tvTables->Items().AllNodes();
    // Exactly the three tables are listed.
    ASSERT_EQ(3u, nodes.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.flags,
                  ScalarInt(std::string("select FLAGS from KSN$TABLETEST('") + c.table + "')"));
        auto n = std::find_if(nodes.begin(), nodes.end(), [&](auto* node) { return node->Text() == c.table; });
        ASSERT_NE(nodes.end(), n);
        EXPECT_EQ(c.image, (*n)->ImageIndex());
        EXPECT_EQ(c.image, (*n)->SelectedIndex());
    }
    w->pcMain->SetActivePage(w->tsTables);
    EXPECT_TRUE(orv::testing::SaveShot(w->Widget(), "object-properties-tables.png"));
}

TEST_F(PropertiesTest, NotesOfAShortcutBelongToItsTarget)
{
    // The note is written through the shortcut's window; it must land on bolt, and none may be
    // stored under the link.
    const int link = NewObject(empty, false, "Bolt link", bolt);
    Start();
    TfmObjectProperty* w = Open(link);
    // The page is made active and ShowPage is then called, the pair the tests use to bring a page
    // up.
    w->pcMain->SetActivePage(w->Notes.Sheet);
    w->ShowPage(w->Notes.Sheet);
    platform::data::TIBDataSet& d = *w->Notes.Data;
    d.Insert();
    d.FieldByName("NOTETEXT").SetAsString("Check the thread");
    d.Post();
    EXPECT_EQ(1, ScalarInt("select count(*) from KSN$OBJNOTE where ObjID=" + std::to_string(bolt)));
    EXPECT_EQ(0, ScalarInt("select count(*) from KSN$OBJNOTE where ObjID=" + std::to_string(link)));
}

TEST_F(PropertiesTest, NotesAreWrittenBelowTheGridAndKeptWhenThePageIsLeft)
{
    Start();
    TfmObjectProperty* w = Open(bolt);
    ASSERT_NE(nullptr, w);
    // Joins all of bolt's notes with '|', so a single note reads as its own text.
    auto stored = [&] {
        return Scalar("select list(NoteText, '|') from KSN$OBJNOTE where ObjID=" + std::to_string(bolt));
    };
    w->pcMain->SetActivePage(w->Notes.Sheet);
    w->ShowPage(w->Notes.Sheet);
    // Insert on the notes grid starts a note and moves the focus to the memo, where its text is
    // typed.
    ASSERT_TRUE(w->Notes.Grid->GridKey(platform::ui::VK_INSERT, 0));
    EXPECT_EQ(static_cast<platform::ui::TWinControl*>(w->mmNote), w->ActiveControl()) << "a new note is typed in the memo";
    w->mmNote->SetText("Check the thread");
    // Leaving for the names page stores the note typed in the memo.
    w->pcMain->SetActivePage(w->Names.Sheet);
    w->ShowPage(w->Names.Sheet);
    EXPECT_EQ("Check the thread", stored()) << "leaving the page keeps the note";

    // The memo shows the current note; what is typed there changes it.
    w->pcMain->SetActivePage(w->Notes.Sheet);
    w->ShowPage(w->Notes.Sheet);
    EXPECT_EQ("Check the thread", w->mmNote->Text());
    // The grid's one column names the author and, on a second line, the date.
    const std::string author = w->Notes.Data->FieldByName("USNAME").DisplayText();
    // The author's display text is the user name, a newline and the date; its first line must
    // equal the stored name.
    EXPECT_EQ(w->Notes.Data->FieldByName("USNAME").AsString(), author.substr(0, author.find('\n')));
    EXPECT_NE(std::string::npos, author.find('\n')) << author;
    EXPECT_EQ(3, w->Notes.Grid->RowLines());
    // A change typed in the memo is also stored by OK.
    w->mmNote->SetText("Check the thread twice");
    w->btOK->Click();
    EXPECT_EQ("Check the thread twice", stored()) << "OK keeps it too";
}

// The names page lists the object's names per name space; a typed name is
// kept upper-cased, an emptied one goes. The local row is the folder's own
// name space, also while the folder uses a top-level one.
TEST_F(PropertiesTest, NamesAreTypedUpperCasedAndClearedOnTheirPage)
{
    const int sys = ScalarInt("select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS'");
    Start();
    // Runs twice, once with the folder on its own name space and once on SYS, and the names page
    // must show the same rows either way.
    for (const int used : {folder, sys}) {
        SCOPED_TRACE(used == sys ? "the folder uses SYS" : "the folder uses its own name space");
        Exec("update KSN$GROUP set NameSpace = " + std::to_string(used) + " where ID = " + std::to_string(folder));
        TfmObjectProperty* w = Open(bolt);
        ASSERT_NE(nullptr, w);
        w->pcMain->SetActivePage(w->Names.Sheet);
        w->ShowPage(w->Names.Sheet);
        w->Show();
        if (used == folder) {
            EXPECT_TRUE(orv::testing::SaveShot(w->Widget(), "object-properties-names.png"));
        }
        platform::data::TIBDataSet& d = *w->Names.Data;
        const auto names = [&](int space) {
            return Scalar("select coalesce(list(Name), '-') from KSN$ObjName where ObjID=" + std::to_string(bolt) +
                          " and GroupID=" + std::to_string(space));
        };
        // Counts the rows whose NAMESPACE is SYS; there must be one even when the folder itself
        // uses SYS.
        int sysRows = 0;
        for (d.First(); !d.Eof(); d.Next())
            sysRows += d.FieldByName("NAMESPACE").AsInteger() == sys ? 1 : 0;
        EXPECT_EQ(1, sysRows) << "SYS is listed once";
        ASSERT_TRUE(d.Locate("GROUPNAME", platform::base::TVariant(std::string("Local Group Name"))));
        EXPECT_EQ(folder, d.FieldByName("NAMESPACE").AsInteger());
        d.Edit();
        // The name is typed lower-case and stored upper-case: b-12 becomes B-12 under the folder's
        // own name space, and SYS gets nothing.
        d.FieldByName("OBJNAME").SetAsString("b-12");
        d.Post();
        EXPECT_EQ("B-12", names(folder));
        EXPECT_EQ("-", names(sys));
        ASSERT_TRUE(d.Locate("GROUPNAME", platform::base::TVariant(std::string("Local Group Name"))));
        d.Edit();
        // An emptied name removes the row, so the list query falls back to '-'.
        d.FieldByName("OBJNAME").SetAsString("");
        d.Post();
        EXPECT_EQ("-", names(folder));
        // The window is deleted on each pass, so the next Open builds it afresh.
        delete w;
    }
}

TEST_F(PropertiesTest, AReplicationLinkIsDeletedAsAsked)
{
    // A linked database, one of its generators numbered 7, and a link of bolt through that
    // generator, so the DBLink page has one row.
    Exec("insert into KSN$RPL_DATABASE (ID, GID, Title, DBGUID) values (0, 0, 'Branch', "
         "'{00000000-0000-0000-0000-000000000001}')");
    const int db = ScalarInt("select max(ID) from KSN$RPL_DATABASE");
    Exec("insert into KSN$RPL_GENERATOR (DB, ID, NAME) values (" + std::to_string(db) + ", 7, 'GEN_OBJ')");
    Exec("insert into KSN$RPL_OBJ (DBGEN, OBJID, OBJGROUP, DBOBJID) values (7, " + std::to_string(bolt) + ", " +
         std::to_string(folder) + ", 55)");
    Start();
    TfmObjectProperty* w = Open(bolt);
    w->ShowPage(w->DBLink.Sheet);
    platform::data::TIBDataSet& d = *w->DBLink.Data;
    ASSERT_FALSE(d.IsEmpty());
    EXPECT_EQ(5, w->DBLink.Grid->VisibleColumnCount()) << "the generator column stays hidden";
    EXPECT_EQ(1, ScalarInt("select count(*) from KSN$RPL_OBJ where OBJID=" + std::to_string(bolt)));
    // Deleting the row removes the link at once, with no question shown.
    d.Delete();
    EXPECT_EQ(0, ScalarInt("select count(*) from KSN$RPL_OBJ where OBJID=" + std::to_string(bolt)));
    EXPECT_TRUE(TDialogService::Shown().empty());
}

TEST_F(PropertiesTest, TranslationEditorSavesTheChangedLanguages)
{
    Exec("insert into KSN$LANGUAGE (ID, GID) values (0, 0)");
    // A second language is made and titled German, and its id is read back with max(ID).
    const int de = ScalarInt("select max(ID) from KSN$LANGUAGE");
    Exec("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(de) + ", 0, 'German'");
    Start();
    TfmObjectProperty* w = Open(folder);
    w->ShowPage(w->tsTranslate);
    TObjTranslateScroll& t = *w->Translate;
    ASSERT_TRUE(t.Loaded_());
    int row = -1;
    // The row for the new language is found by its id; the last match wins.
    for (int i = 0; i < t.RowCount(); ++i)
        if (t.Row(i).LangID == de)
            row = i;
    ASSERT_GE(row, 0);
    ASSERT_NE(nullptr, t.SaveButton());
    EXPECT_FALSE(t.SaveButton()->Enabled());
    // Typed back unchanged still counts as an edit.
    const std::string before = t.Row(row).Title->Text();
    t.Row(row).Title->SetText(before + "x");
    t.Row(row).Title->SetText(before);
    EXPECT_TRUE(t.Row(row).Modified);
    t.Row(row).Title->SetText("Teile");
    EXPECT_TRUE(t.SaveButton()->Enabled());
    // Save stores the changed row and disables the button again.
    t.Save();
    EXPECT_FALSE(t.SaveButton()->Enabled());
    EXPECT_EQ("Teile", Scalar("select TITLE from KSN$TRANSLATE where ObjID=" + std::to_string(folder) +
                              " and LangID=" + std::to_string(de)));
    w->Hide();
    EXPECT_FALSE(t.Loaded_()) << "hiding the dialog empties the editor";
}

TEST_F(PropertiesTest, SystemTitlesLabelTheDefaultLanguageAndSkipTheCurrentOne)
{
    Start();
    // The scroll is built without a parent. Every row loaded must belong to a language other than
    // the session's and must carry its Extra control.
    TSysTranslateScroll t(nullptr);
    t.LoadTranslations(0, true, "Class");
    const int current = session->Lang().ID();
    for (int i = 0; i < t.RowCount(); ++i) {
        EXPECT_NE(current, t.Row(i).LangID);
        EXPECT_NE(nullptr, t.Row(i).Extra);
    }
    // Clear leaves no rows and marks the scroll as not loaded.
    t.Clear();
    EXPECT_EQ(0, t.RowCount());
    EXPECT_FALSE(t.Loaded_());
}

} // namespace

namespace {

// Dates are added and dropped as the user says, with no question of the
// window's own (the grid's delete asks as every grid does).
TEST_F(PropertiesTest, AnAccountsDateRangeTakesAndDropsSnapshotDates)
{
    // An account needs a ledger, and the ledger needs a currency. The chart folder holds the
    // account, and both take ACCOUNT as their group master.
    const int currency = NewObject(0, false, "Currency");
    Exec("insert into KSN$CURRENCY (ID, GID) values (" + std::to_string(currency) + ", 0)");
    const int ledger = NewObject(0, false, "Ledger");
    Exec("insert into KSN$REFLECTION (ID, GID, Currency) values (" + std::to_string(ledger) + ", 0, " +
         std::to_string(currency) + ")");
    const int chart = NewObject(0, true, "Chart");
    // The account's id comes from gen_obj and its RID is the ledger, which LedgerID must report.
    const int account = ScalarInt("select gen_id(gen_obj, 1) from rdb$database");
    Exec("insert into ACCOUNT (ID, Name, RID, GID, GID1, GID2, GID3, Flags, LevelFields) values (" +
         std::to_string(account) + ", '10', " + std::to_string(ledger) + ", " + std::to_string(chart) +
         ", 0, 0, 0, 0, 0)");
    Exec("update KSN$GROUP set GROUP_MASTER='ACCOUNT' where ID in (" + std::to_string(chart) + ", " +
         std::to_string(account) + ")");
    Start();
    TfmObjectProperty* w = Open(account);
    EXPECT_EQ(ledger, w->LedgerID());
    ASSERT_TRUE(w->DateRange.Sheet->TabVisible());
    EXPECT_FALSE(w->cbMaster->Enabled());
    EXPECT_FALSE(w->cbTranslate->Enabled());
    w->ShowPage(w->DateRange.Sheet);
    platform::data::TIBDataSet& d = *w->DateRange.Data;
    // The ledger's dates are counted first, so the insert and the delete each show as a change of
    // one row.
    const std::string count = "select count(*) from DateRange where RID=" + std::to_string(ledger);
    const int before = ScalarInt(count);
    d.Insert();
    d.FieldByName("XDATE").SetAsDateTime(platform::base::EncodeDate(2026, 1, 1));
    d.Post();
    EXPECT_EQ(before + 1, ScalarInt(count));
    // The date is read back unchanged after Post.
    ASSERT_EQ(platform::base::EncodeDate(2026, 1, 1), d.FieldByName("XDATE").AsDateTime());
    d.Delete();
    EXPECT_EQ(before, ScalarInt(count));
    EXPECT_TRUE(TDialogService::Shown().empty());
}

} // namespace

namespace {

// An object without notes: what is typed into the note text becomes its
// first note, and the page's own button adds another.
TEST_F(PropertiesTest, TypingIntoTheNoteTextOfAnObjectWithoutNotesWritesOne)
{
    Start();
    TfmObjectProperty* w = Open(bolt);
    ASSERT_NE(nullptr, w);
    auto stored = [&] {
        return Scalar("select list(NoteText, '|') from KSN$OBJNOTE where ObjID=" + std::to_string(bolt));
    };
    w->Show();
    w->pcMain->SetActivePage(w->Notes.Sheet);
    w->ShowPage(w->Notes.Sheet);
    // bolt starts with no notes, so the grid is empty and the memo is where a user types.
    ASSERT_TRUE(w->Notes.Data->IsEmpty());
    w->mmNote->SetFocus();
    // Keys go to the widget holding the focus, or to the memo's own widget when the application
    // reports no focus widget.
    QWidget* memo = QApplication::focusWidget() ? QApplication::focusWidget() : w->mmNote->Widget();
    QTest::keyClicks(memo, "Oil it");
    QApplication::processEvents();
    EXPECT_EQ("Oil it", w->mmNote->Text()) << "the typing had no effect";
    // Leaving the page stores the typed text as the first note.
    w->pcMain->SetActivePage(w->Names.Sheet);
    w->ShowPage(w->Names.Sheet);
    EXPECT_EQ("Oil it", stored());

    w->pcMain->SetActivePage(w->Notes.Sheet);
    w->ShowPage(w->Notes.Sheet);
    ASSERT_NE(nullptr, w->btNewNote);
    EXPECT_TRUE(w->btNewNote->Visible());
    // The page's button starts another note, and OK then stores it beside the first, two in all.
    w->btNewNote->Click();
    EXPECT_EQ(static_cast<platform::ui::TWinControl*>(w->mmNote), w->ActiveControl());
    w->mmNote->SetText("Check the thread");
    w->btOK->Click();
    EXPECT_EQ(2, ScalarInt("select count(*) from KSN$OBJNOTE where ObjID=" + std::to_string(bolt)));
}

} // namespace

namespace {

// Types text into the page's cell of the current row's column without
// confirming it, as a person leaves a cell editor open.
void TypeIntoCell(TfmObjectProperty::TGridPage& page, const char* field, const char* text)
{
    QTableView* view = page.Grid->View();
    // The column is the last visible one bound to field; -1 makes the assert fail with the field
    // named.
    int column = -1;
    for (int i = 0; i < page.Grid->VisibleColumnCount(); ++i)
        if (page.Grid->VisibleColumn(i)->FieldName() == field)
            column = i;
    ASSERT_LE(0, column) << field;
    // Row and column come from the data set's current row and the visible column index.
    const QModelIndex cell = view->model()->index(page.Data->CurrentIndex(), column);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    ASSERT_NE(nullptr, editor) << "no cell editor for " << field;
    // The editor is left open with the text in it, uncommitted.
    editor->setText(text);
}

// Adds a German language, used for titles typed on the Translate page, and the variable space of
// folder, under which bolt's variables are read.
class PropertiesTypedTest : public PropertiesTest
{
protected:
    void SetUp() override
    {
        PropertiesTest::SetUp();
        Exec("insert into KSN$LANGUAGE (ID, GID) values (0, 0)");
        de = ScalarInt("select max(ID) from KSN$LANGUAGE");
        Exec("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(de) + ", 0, 'German'");
        varSpace = ScalarInt("select VarSpace from KSN$GROUP where ID = " + std::to_string(folder));
    }
    // The page's tab clicked: the page left keeps its typed row or stays.
    static void ClickTab(TfmObjectProperty& w, platform::ui::TTabSheet* page)
    {
        // The page is changed through the QTabWidget itself, so the window's handling of a page
        // change runs; a refused row can keep the old page.
        static_cast<QTabWidget*>(w.pcMain->Widget())->setCurrentWidget(page->Widget());
    }
    void ShowPage(TfmObjectProperty& w, platform::ui::TTabSheet* page)
    {
        ClickTab(w, page);
        // ShowPage fails the test when the page did not change, so ClickTab is used alone where a
        // page is expected to stay.
        ASSERT_EQ(page, w.pcMain->ActivePage());
    }
    // The German title typed on the Translate page, not saved there.
    void TypeGermanTitle(TfmObjectProperty& w, const char* title)
    {
        ShowPage(w, w.tsTranslate);
        TObjTranslateScroll& t = *w.Translate;
        for (int i = 0; i < t.RowCount(); ++i)
            if (t.Row(i).LangID == de)
                t.Row(i).Title->SetText(title);
        // AnyModified confirms that the title counts as typed and not saved.
        ASSERT_TRUE(t.AnyModified());
    }
    // A new variable with its name given and its value still in the editor.
    void TypeVariable(TfmObjectProperty& w, const char* name, const char* value)
    {
        ShowPage(w, w.Variables.Sheet);
        ASSERT_TRUE(w.Variables.Data->Active());
        // Insert adds a row. The name is set in its field, and the value is left typed in the
        // XDATA cell editor.
        ASSERT_TRUE(w.Variables.Grid->GridKey(platform::ui::VK_INSERT, 0));
        w.Variables.Data->FieldByName("VARNAME").SetAsString(name);
        TypeIntoCell(w.Variables, "XDATA", value);
    }
    std::string GermanTitle(int id)
    {
        // Takes max over the rows, or '-' when there are none, so a missing translation reads as
        // '-'.
        return Scalar("select coalesce(max(TITLE), '-') from KSN$TRANSLATE where ObjID=" + std::to_string(id) +
                      " and LangID=" + std::to_string(de));
    }
    std::string Variable(const char* name)
    {
        // Variables of bolt are keyed by the folder's variable space as owner, bolt's id as key
        // and number 0. The name is matched upper-cased, so Colour and colour are the same
        // variable.
        return Scalar("select coalesce(max(xData), '-') from KSN$VAR where OwnerID=" + std::to_string(varSpace) +
                      " and KeyID=" + std::to_string(bolt) + " and Number=0 and UpVarName=upper('" + name + "')");
    }
    std::string Notes() { return NotesOf(bolt); }
    std::string NotesOf(int id)
    {
        return Scalar("select coalesce(list(NoteText, '|'), '-') from KSN$OBJNOTE where ObjID=" +
                      std::to_string(id));
    }

    int de = 0, varSpace = 0;
};

// OK stores what every page holds typed: the caption, the translation
// typed on its page, the variable whose value is still in its cell editor
// and the note being written; Cancel stores none of it. Esc and the title
// bar's X ask: Save does what OK does, Discard what Cancel does, and Cancel
// keeps the window with everything typed.
TEST_F(PropertiesTypedTest, OkStoresWhatEveryPageHoldsTypedCancelNothingAndEscOrXAsk)
{
    // The folder must have a variable space for the variables page to keep rows.
    ASSERT_NE(0, varSpace);
    Start();
    using platform::ui::mrCancel;
    using platform::ui::mrNo;
    using platform::ui::mrNone;
    using platform::ui::mrYes;
    // Esc is sent to the page control, a widget inside the window.
    const std::function<void(TfmObjectProperty&)> esc = [](TfmObjectProperty& w) {
        QTest::keyClick(w.pcMain->Widget(), Qt::Key_Escape);
    };
    const std::function<void(TfmObjectProperty&)> x = [](TfmObjectProperty& w) { w.Close(); };
    // An answer of mrNone means no question is expected. Any other answer is queued, and exactly
    // one question must then be shown.
    const struct
    {
        const char* way;
        std::function<void(TfmObjectProperty&)> leave;
        platform::ui::TModalResult answer;
        bool stored;
        bool closes;
    } ways[] = {
        {"OK", [](TfmObjectProperty& w) { w.btOK->Click(); }, mrNone, true, true},
        {"Cancel", [](TfmObjectProperty& w) { w.btCancel->Click(); }, mrNone, false, true},
        // a click moves the focus onto the button before it presses it
        {"Cancel with the focus on it",
         [](TfmObjectProperty& w) {
             w.btCancel->SetFocus();
             QApplication::processEvents();
             w.btCancel->Click();
         },
         mrNone, false, true},
        {"Esc, Save", esc, mrYes, true, true},
        {"Esc, Discard", esc, mrNo, false, true},
        {"Esc, Cancel", esc, mrCancel, false, false},
        {"the title bar's X, Save", x, mrYes, true, true},
        {"the title bar's X, Discard", x, mrNo, false, true},
        {"the title bar's X, Cancel", x, mrCancel, false, false},
    };
    // Each way runs twice, once ending with a variable typed and once with a note typed, 18 cases
    // in all, each with the German title typed first.
    for (const bool onNotes : {false, true}) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(way.way) + (onNotes ? ", a note typed last" : ", a variable typed last"));
            TDialogService::Reset();
            // Each case starts with no variables, no notes and the German title Bolzen, so reading
            // back Schraube means this case stored it.
            Exec("delete from KSN$VAR where KeyID=" + std::to_string(bolt));
            Exec("delete from KSN$OBJNOTE where ObjID=" + std::to_string(bolt));
            Exec("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(bolt) + ", " + std::to_string(de) +
                 ", 'Bolzen'");
            TfmObjectProperty* w = Open(bolt);
            ASSERT_NE(nullptr, w);
            w->Show();
            TypeGermanTitle(*w, "Schraube");
            if (onNotes) {
                ShowPage(*w, w->Notes.Sheet);
                w->btNewNote->Click();
                w->mmNote->SetFocus();
                QApplication::processEvents();
                w->mmNote->SetText("Oil it");
            } else {
                TypeVariable(*w, "Colour", "red");
            }
            if (way.answer != mrNone)
                TDialogService::AnswerMessage(way.answer);
            way.leave(*w);
            QApplication::processEvents();
            EXPECT_EQ(0, TDialogService::PendingAnswers());
            EXPECT_EQ(way.answer != mrNone ? 1u : 0u, TDialogService::Shown().size());
            EXPECT_EQ(way.closes, OpenPropertyWindows().empty());
            EXPECT_EQ(way.stored ? "Schraube" : "Bolzen", GermanTitle(bolt));
            if (onNotes)
                EXPECT_EQ(way.stored ? "Oil it" : "-", Notes());
            else
                EXPECT_EQ(way.stored ? "red" : "-", Variable("Colour"));
            // A window that stays open still holds its typing.
            if (!way.closes) {
                EXPECT_TRUE(w->HasUnsavedWork()) << "the typing stays in the window";
            }
            // Every window left open is deleted, so the next case opens a fresh one.
            for (TfmObjectProperty* open : std::vector<TfmObjectProperty*>(OpenPropertyWindows()))
                delete open;
        }
    }
}

// OK stores all or nothing. A note written and a translation too long for
// its column: OK shows the refusal and keeps the window with the note still
// typed; Cancel then stores nothing, and OK with a translation that fits
// stores both.
TEST_F(PropertiesTypedTest, AfterARefusedOkCancelStoresNothingAndOkEverything)
{
    Start();
    // 101 characters are too long for the translation's title column, so storing it is refused.
    const std::string tooLong(101, 'S');
    const struct
    {
        const char* then;
        bool ok;
        const char* title;
        const char* notes;
    } endings[] = {
        {"Cancel", false, "Bolzen", "-"},
        {"OK with a title that fits", true, "Schraube", "Oil it"},
    };
    for (const auto& end : endings) {
        SCOPED_TRACE(end.then);
        TDialogService::Reset();
        Exec("delete from KSN$OBJNOTE where ObjID=" + std::to_string(bolt));
        Exec("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(bolt) + ", " + std::to_string(de) +
             ", 'Bolzen'");
        TfmObjectProperty* w = Open(bolt);
        ASSERT_NE(nullptr, w);
        w->Show();
        TypeGermanTitle(*w, tooLong.c_str());
        ShowPage(*w, w->Notes.Sheet);
        w->btNewNote->Click();
        w->mmNote->SetFocus();
        QApplication::processEvents();
        w->mmNote->SetText("Oil it");

        // Guarded is expected to return false, since the click failed, and the refusal is counted
        // as the single dialog shown.
        EXPECT_FALSE(platform::ui::Guarded([&] { w->btOK->Click(); })) << "the too long title is stored";
        QApplication::processEvents();
        EXPECT_EQ(1u, TDialogService::Shown().size()) << "the refusal is not shown";
        ASSERT_FALSE(OpenPropertyWindows().empty()) << "a refused OK closed the window";
        // Nothing of the OK is stored: no note, and the German title is still Bolzen, while the
        // window keeps both typed.
        EXPECT_EQ("-", Notes()) << "a refused OK stored the note";
        EXPECT_EQ("Bolzen", GermanTitle(bolt));
        EXPECT_EQ("Oil it", w->mmNote->Text()) << "the note is no longer typed";
        EXPECT_TRUE(w->HasUnsavedWork());

        // OK with a title that fits stores the note and Schraube together; Cancel stores neither.
        if (end.ok) {
            TypeGermanTitle(*w, "Schraube");
            w->btOK->Click();
        } else {
            w->btCancel->Click();
        }
        QApplication::processEvents();
        EXPECT_TRUE(OpenPropertyWindows().empty());
        EXPECT_EQ(end.title, GermanTitle(bolt));
        EXPECT_EQ(end.notes, Notes());
        for (TfmObjectProperty* open : std::vector<TfmObjectProperty*>(OpenPropertyWindows()))
            delete open;
    }
}

// The translations and the common page are stored with the grid rows or
// not at all. A name space picked and then dropped by someone else refuses
// the common page after the note and the German title were written: Cancel
// then stores none of them, and OK with the group's own name space stores
// everything, the check box changed on the common page included.
TEST_F(PropertiesTypedTest, ARefusedCommonPageTakesTheTranslationsAndRowsBackWithIt)
{
    // 256 is added to the folder's flags beside 8 and 4096. The OK ending adds 16 through the show
    // number box, giving 8 | 16 | 256 | 4096.
    Exec("update KSN$GROUP set Flags = 8 + 256 + 4096 where ID = " + std::to_string(folder));
    Start();
    const struct
    {
        const char* then;
        bool ok;
        const char* title;
        const char* notes;
        int flags;
    } endings[] = {
        {"Cancel", false, "Teile", "-", 8 | 256 | 4096},
        {"OK with the group's own name space", true, "Bauteile", "Count them", 8 | 16 | 256 | 4096},
    };
    for (const auto& end : endings) {
        SCOPED_TRACE(end.then);
        TDialogService::Reset();
        Exec("delete from KSN$OBJNOTE where ObjID=" + std::to_string(folder));
        Exec("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(folder) + ", " + std::to_string(de) +
             ", 'Teile'");
        // DRAWING is made afresh each pass, picked in the window, then deleted behind it, so the
        // common page's write is refused.
        Exec("insert into KSN$ObjNameGroup (GID, Name) values (0, 'DRAWING')");
        TfmObjectProperty* w = Open(folder);
        ASSERT_NE(nullptr, w);
        w->Show();
        const int at = w->cbNameSpace->Items()->List().IndexOf("DRAWING");
        ASSERT_GE(at, 0);
        w->cbNameSpace->SetItemIndex(at);
        w->cbShowNumber->SetChecked(true);
        Exec("delete from KSN$ObjNameGroup where GID = 0 and Name = 'DRAWING'");
        TypeGermanTitle(*w, "Bauteile");
        ShowPage(*w, w->Notes.Sheet);
        w->btNewNote->Click();
        w->mmNote->SetFocus();
        QApplication::processEvents();
        w->mmNote->SetText("Count them");

        EXPECT_FALSE(platform::ui::Guarded([&] { w->btOK->Click(); })) << "a name space gone is stored";
        QApplication::processEvents();
        ASSERT_FALSE(OpenPropertyWindows().empty()) << "a refused OK closed the window";
        // After the refusal the database holds what it held before: Teile, no note, and the flags
        // unchanged, while the window still holds all three changes.
        EXPECT_EQ("Teile", GermanTitle(folder)) << "a refused OK stored the translation";
        EXPECT_EQ("-", NotesOf(folder)) << "a refused OK stored the note";
        EXPECT_EQ(8 | 256 | 4096, Flags(folder));
        EXPECT_TRUE(w->Translate->AnyModified()) << "the translation is no longer typed";
        EXPECT_EQ("Count them", w->mmNote->Text()) << "the note is no longer typed";
        EXPECT_TRUE(w->cbShowNumber->Checked());
        EXPECT_TRUE(w->HasUnsavedWork());

        if (end.ok) {
            // Item 0 of the name space box is picked for the OK ending, and the stored name space
            // must then be the folder's own.
            w->cbNameSpace->SetItemIndex(0);
            w->btOK->Click();
        } else {
            w->btCancel->Click();
        }
        QApplication::processEvents();
        EXPECT_TRUE(OpenPropertyWindows().empty());
        EXPECT_EQ(end.title, GermanTitle(folder));
        EXPECT_EQ(end.notes, NotesOf(folder));
        EXPECT_EQ(end.flags, Flags(folder));
        // Either ending leaves the folder on its own name space.
        EXPECT_EQ(folder, ScalarInt("select NameSpace from KSN$GROUP where ID = " + std::to_string(folder)));
        for (TfmObjectProperty* open : std::vector<TfmObjectProperty*>(OpenPropertyWindows()))
            delete open;
    }
}

// A refused OK whose typed rows cannot be taken back (their list cannot be
// read again) still says the refusal, and the failure after it.
TEST_F(PropertiesTypedTest, ARefusalStaysTheErrorWhenItsRowsCannotBeTakenBack)
{
    Start();
    Exec("insert into KSN$ObjNameGroup (GID, Name) values (0, 'DRAWING')");
    TfmObjectProperty* w = Open(folder);
    ASSERT_NE(nullptr, w);
    w->Show();
    const int at = w->cbNameSpace->Items()->List().IndexOf("DRAWING");
    ASSERT_GE(at, 0);
    w->cbNameSpace->SetItemIndex(at);
    Exec("delete from KSN$ObjNameGroup where GID = 0 and Name = 'DRAWING'");
    ShowPage(*w, w->Notes.Sheet);
    w->btNewNote->Click();
    w->mmNote->SetFocus();
    QApplication::processEvents();
    w->mmNote->SetText("Count them");
    // Returns the message of an exception thrown by OK, or an empty string when the click went
    // through.
    const auto ok = [w] {
        try {
            w->btOK->Click();
        } catch (const std::exception& ex) {
            return std::string(ex.what());
        }
        return std::string();
    };
    const std::string refusal = ok();
    ASSERT_FALSE(refusal.empty()) << "a name space gone is stored";
    ASSERT_EQ("Count them", w->mmNote->Text()) << "the note is not taken back";
    // The notes data set now throws when opened, so taking the typed rows back fails. The message
    // must be the refusal, a CR LF, and then the reopening failure.
    w->Notes.Data->BeforeOpen = [](platform::data::TDataSet*) {
        throw platform::base::Exception("The notes cannot be read.");
    };
    EXPECT_EQ(refusal + "\r\nThe rows typed cannot be shown again: The notes cannot be read.", ok());
    // Cleared so that later reads of the notes work. Neither OK stored a note.
    w->Notes.Data->BeforeOpen = nullptr;
    EXPECT_EQ("-", NotesOf(folder));
}

// The names exist for every name space and are only changed; replication
// links are only deleted: neither page offers a new row by Ins or Down.
TEST_F(PropertiesTypedTest, NamesAndLinksOfferNoNewRow)
{
    Start();
    TfmObjectProperty* w = Open(bolt);
    ASSERT_NE(nullptr, w);
    w->Show();
    for (TfmObjectProperty::TGridPage* page : {&w->Names, &w->DBLink}) {
        SCOPED_TRACE(page->Sheet->Caption());
        TDialogService::Reset();
        ShowPage(*w, page->Sheet);
        ASSERT_TRUE(page->Data->Active());
        page->Grid->View()->setFocus();
        // Insert, then Down on the last row: the two keys by which a grid can offer a new row.
        QTest::keyClick(page->Grid->View(), Qt::Key_Insert);
        if (!page->Data->IsEmpty()) {
            page->Data->Last();
            QTest::keyClick(page->Grid->View(), Qt::Key_Down);
        }
        QApplication::processEvents();
        EXPECT_NE(platform::data::TDataSetState::dsInsert, page->Data->State());
        // The message is streamed only when the check fails, that is when a dialog was shown, so
        // front() then has an element.
        EXPECT_EQ(0u, TDialogService::Shown().size()) << TDialogService::Shown().front().text;
    }
    delete w;
}

// With nothing changed Esc and X close at once; a check box changed alone
// is asked about.
TEST_F(PropertiesTypedTest, EscAndXAskOnlyWhenSomethingChanged)
{
    Start();
    // Four cases: Esc or X, with nothing changed or with the translate box flipped. A changed
    // window gets Cancel queued and stays open, to be deleted at the end.
    for (const bool changed : {false, true}) {
        for (const bool byEsc : {false, true}) {
            SCOPED_TRACE(std::string(changed ? "a check box changed" : "nothing changed") + (byEsc ? ", Esc" : ", X"));
            TDialogService::Reset();
            TfmObjectProperty* w = Open(folder);
            ASSERT_NE(nullptr, w);
            w->Show();
            if (changed) {
                w->cbTranslate->SetChecked(!w->cbTranslate->Checked());
                TDialogService::AnswerMessage(platform::ui::mrCancel);
            }
            if (byEsc)
                QTest::keyClick(w->pcMain->Widget(), Qt::Key_Escape);
            else
                w->Close();
            QApplication::processEvents();
            // There is one question only when something changed; otherwise the window closes at
            // once.
            EXPECT_EQ(changed ? 1u : 0u, TDialogService::Shown().size());
            EXPECT_EQ(!changed, OpenPropertyWindows().empty());
            for (TfmObjectProperty* open : std::vector<TfmObjectProperty*>(OpenPropertyWindows()))
                delete open;
        }
    }
}

// Another page keeps the value typed into a cell of the page left, and a
// row its server refuses keeps its page, with the error shown.
TEST_F(PropertiesTypedTest, APageSwitchKeepsTheTypedCell)
{
    Start();
    TfmObjectProperty* w = Open(bolt);
    ASSERT_NE(nullptr, w);
    w->Show();
    ShowPage(*w, w->Names.Sheet);
    platform::data::TIBDataSet& names = *w->Names.Data;
    ASSERT_TRUE(names.Locate("GROUPNAME", platform::base::TVariant(std::string("Local Group Name"))));
    // b-7 is typed and left in the cell editor, and switching to the common page stores it
    // upper-cased.
    TypeIntoCell(w->Names, "OBJNAME", "b-7");
    ShowPage(*w, w->tsCommon);
    EXPECT_EQ("B-7", Scalar("select coalesce(max(Name), '-') from KSN$ObjName where ObjID=" + std::to_string(bolt) +
                            " and GroupID=" + std::to_string(folder)));

    // A variable typed on its page is stored when the names page is shown.
    TypeVariable(*w, "Colour", "red");
    ShowPage(*w, w->Names.Sheet);
    EXPECT_EQ("red", Variable("Colour"));

    // The same name again: the key is taken, the page stays to mend it.
    TypeVariable(*w, "colour", "blue");
    // ClickTab is used, not ShowPage, because the page must stay, which ShowPage would count as a
    // failure.
    ClickTab(*w, w->Names.Sheet);
    EXPECT_EQ(w->Variables.Sheet, w->pcMain->ActivePage()) << "the refused row's page is left";
    EXPECT_EQ(1u, TDialogService::Shown().size()) << "the refusal is not shown";
    // The refused row stays in edit with the error shown once, and the stored value is still red.
    EXPECT_TRUE(platform::data::IsEditing(w->Variables.Data->State()));
    EXPECT_EQ("red", Variable("Colour"));
    // Cancel drops the refused row and leaves red as stored.
    w->btCancel->Click();
    EXPECT_EQ("red", Variable("Colour"));
}

// A new variable takes the owner and key of the variables shown, and is
// kept as a person confirms it; an object whose folder has no variable
// space says that no variable can be kept for it.
TEST_F(PropertiesTypedTest, ANewVariableTakesTheOwnerAndKeyShown)
{
    // loose is made under parent 0, not under folder; its window is the one that must show no
    // variables.
    const int loose = NewObject(0, false, "Loose");
    Start();
    TfmObjectProperty* w = Open(bolt);
    ASSERT_NE(nullptr, w);
    w->Show();
    // bolt's folder has a variable space, so the no-variables label is hidden.
    EXPECT_FALSE(w->lbNoVariables->Visible());
    ShowPage(*w, w->Variables.Sheet);
    ASSERT_TRUE(w->Variables.Grid->GridKey(platform::ui::VK_INSERT, 0));
    platform::data::TIBDataSet& d = *w->Variables.Data;
    d.FieldByName("VARNAME").SetAsString("Colour");
    d.FieldByName("XTYPE").SetAsString("S");
    d.FieldByName("XDATA").SetAsString("red");
    // Return in the grid posts the row with the fields set, and no dialog is shown.
    ASSERT_TRUE(w->Variables.Grid->GridKey(platform::ui::VK_RETURN, 0));
    EXPECT_FALSE(platform::data::IsEditing(w->Variables.Data->State()));
    EXPECT_EQ("red", Variable("Colour"));
    EXPECT_TRUE(TDialogService::Shown().empty());
    delete w;

    // A folder's own variables are kept under key 0.
    w = Open(folder);
    ASSERT_NE(nullptr, w);
    w->Show();
    TypeVariable(*w, "Size", "M8");
    w->btOK->Click();
    EXPECT_EQ("M8", Scalar("select coalesce(max(xData), '-') from KSN$VAR where OwnerID=" + std::to_string(varSpace) +
                           " and KeyID=0 and UpVarName='SIZE' and Number=0"));

    w = Open(loose);
    ASSERT_NE(nullptr, w);
    w->Show();
    ShowPage(*w, w->Variables.Sheet);
    // For loose the label shows, the data set stays closed and the grid is read-only.
    EXPECT_TRUE(w->lbNoVariables->Visible());
    EXPECT_FALSE(w->Variables.Data->Active());
    EXPECT_TRUE(w->Variables.Grid->ReadOnly());
    EXPECT_TRUE(orv::testing::SaveShot(w->Widget(), "object-properties-no-variables.png"));
}

// Closing the program asks about what the window holds typed: Yes stores
// it, No drops it, Cancel keeps the program and the typing; with nothing
// typed it asks nothing.
TEST_F(PropertiesTypedTest, ClosingTheProgramAsksAboutWhatWasTyped)
{
    Start();
    // Each case opens a fresh window and asks it as the program's close does; the number of
    // dialogs shown must equal the answers queued.
    const struct
    {
        const char* what;
        bool typed;
        std::vector<platform::ui::TModalResult> answers;
        bool goesOn;
        const char* stored;
    } cases[] = {
        {"nothing typed", false, {}, true, "-"},
        {"Cancel", true, {platform::ui::mrCancel}, false, "-"},
        {"No", true, {platform::ui::mrNo}, true, "-"},
        {"Yes", true, {platform::ui::mrYes}, true, "red"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDialogService::Reset();
        TfmObjectProperty* w = Open(bolt);
        ASSERT_NE(nullptr, w);
        w->Show();
        if (c.typed)
            TypeVariable(*w, "Colour", "red");
        for (platform::ui::TModalResult answer : c.answers)
            TDialogService::AnswerMessage(answer);
        // The window is bound as the unsaved-work interface, which the program's close calls.
        core::IUnsavedWork& holder = *w;
        EXPECT_EQ(c.goesOn, holder.SaveOrDropUnsavedWork());
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        EXPECT_EQ(c.answers.size(), TDialogService::Shown().size());
        EXPECT_EQ(c.stored, Variable("Colour"));
        // Only Cancel with a row typed leaves the variable row in edit.
        EXPECT_EQ(!c.goesOn && c.typed, platform::data::IsEditing(w->Variables.Data->State()))
            << "Cancel keeps the typed row";
        delete w;
    }
}

} // namespace
