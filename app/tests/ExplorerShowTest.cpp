/*
 * Drives the object explorer and its companion windows the way a person would, against a test
 * database that each test seeds through SQL with the fixture's AddObject, Exec and Int. A test
 * starts the program with StartAndShow, then opens an explorer, expands and selects tree nodes by
 * object ID, and acts through buttons, menus, key presses and property windows. The outcome is
 * checked on both sides: in what the windows show, and with queries against the tables they write
 * to. Answers to confirmations and input boxes are queued through TDialogService before the click
 * that asks for them, and several steps save a screenshot through Shot.
 */
#include "app/tests/OvmTestSupport.h"

#include "objects/GroupCache.h"
#include "objects/TExplTabContainer.h"
#include "objects/TSysFrameEdit.h"
#include "objects/TfrGridDefault.h"
#include "objects/TfrGridObject.h"
#include "platform/grid/DBGrid.h"
#include "objects/ViewConfiguration.h"
#include "objects/explorer/Explorer.h"
#include "objects/explorer/TfmExplorer.h"
#include "objects/explorer/TfmObjectProperty.h"
#include "objects/explorer/TranslateScroll.h"

#include "accounting/TfmTransactions.h"
#include "config/datamanager/DataManagerScript.h"
#include "config/datamanager/TfmDataMan.h"

#include "core/TFormsControl.h"
#include "core/TKsRegistry.h"
#include "core/Tdm.h"
#include "core/TfmMain.h"
#include "platform/data/DataSet.h"
#include "platform/data/IBDataSet.h"
#include "platform/data/Field.h"
#include "platform/os/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QTableView>
#include <QAbstractItemModel>
#include <map>

#include <cstdlib>
#include <string>
#include "testsupport/WidgetShot.h"

using namespace orv;
using namespace orv::app::test;
using namespace orv::objects;
using platform::ui::TDialogService;
using platform::ui::TTreeNode;

namespace {

class ExplorerShowTest : public OvmTest
{
protected:
    // Pending messages run first, so the picture shows the layout and repaints that the preceding
    // steps queued; the widget is then saved under the given file name.
    static void Shot(platform::ui::TControl* window, const std::string& name)
    {
        platform::ui::Application().ProcessMessages();
        // A failed save records a non-fatal failure, so the test goes on with its remaining
        // checks.
        EXPECT_TRUE(orv::testing::SaveShot(window->Widget(), name));
    }
};

// One run covers the whole life of an object in a folder with a two-tab view: browse, switch tabs,
// insert, edit, translate, change a folder flag and delete.
TEST_F(ExplorerShowTest, BrowsesEditsTranslatesAndDeletesAnObject)
{
    // Folders are the calls with true; their IDs serve as parents and later as tree nodes to
    // expand and select.
    const int catalogue = AddObject(0, true, "Catalogue");
    const int parts = AddObject(catalogue, true, "Parts");
    AddObject(parts, false, "Bolt");
    AddObject(parts, false, "Nut");
    // A second main tab on the folder's view.
    Exec("insert into KSN$TableMaster (NAME, TableName) values ('PARTS', '')");
    // Each gen_id call advances the system generator by one, so this and the two calls in the loop
    // below yield distinct IDs.
    const int view = Int("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
    Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (" + std::to_string(view) +
         ", 0, 'PARTS', '{' || uuid_to_char(gen_uuid()) || '}')");
    // Pointing the Parts folder at this view is what makes its selection show the view's tabs
    // below.
    Exec("update KSN$GROUP set ViewID = " + std::to_string(view) + " where ID = " + std::to_string(parts));
    // pos numbers the class entries in order, so the two rows get ItemPos 1 and 2.
    int pos = 0;
    // Two class entries, each titled in language 0 with SysFrameObject in EXTRA1, give the view
    // the two tabs that the Ctrl+Tab checks step between.
    for (const char* title : {"Objects", "Objects again"}) {
        const int c = Int("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, ClassGUID) values (" +
             std::to_string(c) + ", " + std::to_string(view) + ", " + std::to_string(++pos) +
             ", 'G', '{' || uuid_to_char(gen_uuid()) || '}')");
        Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE, EXTRA1) values ('KSN$TABLEVIEW_CLASS', " +
             std::to_string(c) + ", 0, '" + title + "', 'SysFrameObject')");
    }
    // A second language for the titles.
    Exec("insert into KSN$LANGUAGE (ID, GID) values (0, 0)");
    // The new language is taken to be the one with the largest ID; the translation page later must
    // show a row for it.
    const int second = Int("select max(ID) from KSN$LANGUAGE");
    Exec("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(second) + ", 0, 'Second language'");

    StartAndShow();
    // The group cache is emptied after start-up, before the explorer is opened, so the folder
    // details seeded above are looked up afresh.
    ClearGroupCache();
    TfmExplorer* e = OpenExplorer();
    ASSERT_NE(nullptr, e);
    ASSERT_NE(nullptr, Node(e, catalogue));
    Node(e, catalogue)->Expand();
    ASSERT_NE(nullptr, Node(e, parts));
    Select(e, Node(e, parts));
    // The caption is "Explorer - " followed by the selected folder's title.
    EXPECT_EQ("Explorer - Parts", e->Caption());
    // The date label is checked only when a ledger is current, that is when ReflectionId is not 0.
    if (core::dm->ReflectionId() != 0) {
        EXPECT_GT(e->lbDATE->Caption().find("\r\n"), 0u) << "the date label names the ledger";
    }
    // Parts shows the default grid frame, and the tab bar is visible because of the two-entry view
    // attached to it.
    ASSERT_NE(nullptr, dynamic_cast<TfrGridDefault*>(e->MainContainer->CurrentFrame));
    ASSERT_TRUE(e->tbcView->Visible());
    EXPECT_TRUE(e->btInsert->Visible());

    // Views switch by their tabs and by Ctrl+Tab.
    e->tvMain->SetFocus();
    // Forward from tab 0 reaches 1 and backward returns to 0; both calls report true here.
    EXPECT_TRUE(e->CycleTabs(true));
    EXPECT_EQ(1, e->tbcView->TabIndex());
    EXPECT_TRUE(e->CycleTabs(false));
    EXPECT_EQ(0, e->tbcView->TabIndex());
    ASSERT_NE(nullptr, e->SharedConf->MainDataSet);
    Shot(e, "explorer-view.png");

    // Insert through an editing explorer with the object edit frame.
    e->btInsert->Click();
    // The insert opens a second explorer in editing mode, and FindExplorer(true) finds it; its
    // left frame is the object edit frame.
    TfmExplorer* editor = FindExplorer(true);
    ASSERT_NE(nullptr, editor);
    EXPECT_NE(nullptr, dynamic_cast<TSysFrameEdit*>(editor->LeftContainer()->CurrentFrame));
    // A negative index means the field is missing, which the assert turns into an early stop.
    const int title = editor->FindFieldIndex("TITLE");
    ASSERT_GE(title, 0);
    editor->SetFieldValue(title, platform::base::TVariant(std::string("Washer")));
    editor->PostEdit();
    // coalesce turns "no such row" into 0, which the next assert catches; the GID filter ties the
    // row to Parts.
    const int washer = Int("select coalesce(max(ID), 0) from obj where TITLE='Washer' and GID=" + std::to_string(parts));
    ASSERT_NE(0, washer);

    // Edit it in the edit frame.
    platform::data::TDataSet* ds = e->SharedConf->MainDataSet;
    // The list is refreshed so that it holds the inserted row before Locate makes it current; the
    // edit button then edits the current row.
    ds->Refresh();
    ASSERT_TRUE(ds->Locate("ID", platform::base::TVariant(washer)));
    e->btEdit->Click();
    // The edit opens an editing explorer of its own, so it is looked up again rather than reused
    // from the insert.
    editor = FindExplorer(true);
    ASSERT_NE(nullptr, editor);
    editor->SetFieldValue(editor->FindFieldIndex("TITLE"), platform::base::TVariant(std::string("Spring washer")));
    editor->PostEdit();
    EXPECT_EQ("Spring washer", Value("select TITLE from obj where ID=" + std::to_string(washer)));

    // Its title in the second language, and a changed property.
    ShowObjectProperties(washer);
    TfmObjectProperty* props = nullptr;
    // The loop keeps the last open property window whose object is the washer.
    for (TfmObjectProperty* w : OpenPropertyWindows())
        if (w->ObjectID() == washer)
            props = w;
    ASSERT_NE(nullptr, props);
    props->pcMain->SetActivePage(props->tsTranslate);
    props->ShowPage(props->tsTranslate);
    // Translate holds one row per language; the loop keeps the index of the row for the second
    // language, or -1 when none is listed.
    TObjTranslateScroll& t = *props->Translate;
    int row = -1;
    for (int i = 0; i < t.RowCount(); ++i)
        if (t.Row(i).LangID == second)
            row = i;
    ASSERT_GE(row, 0);
    t.Row(row).Title->SetText("Federring");
    // Save writes the title to KSN$TRANSLATE under the object and the language, which the query
    // reads back.
    t.Save();
    EXPECT_EQ("Federring", Value("select TITLE from KSN$TRANSLATE where ObjID=" + std::to_string(washer) +
                                 " and LangID=" + std::to_string(second)));
    Shot(props, "object-properties-translate.png");
    props->Close();

    ShowObjectProperties(parts);
    for (TfmObjectProperty* w : OpenPropertyWindows())
        if (w->ObjectID() == parts)
            props = w;
    // Toggling the box and applying must flip only gf::TranslateItems: if that bit was clear,
    // Flags gains it, if it was set, Flags loses it, and every other bit stays unchanged.
    const int before = Int("select Flags from KSN$GROUP where ID=" + std::to_string(parts));
    props->cbTranslate->SetChecked(!props->cbTranslate->Checked());
    props->Apply();
    EXPECT_EQ(before ^ gf::TranslateItems, Int("select Flags from KSN$GROUP where ID=" + std::to_string(parts)));
    // The cached group info must agree without a cache reset; gfCacheBits are masked off because
    // the database row does not hold them.
    EXPECT_EQ(before ^ gf::TranslateItems, GetGroupInfo(parts)->Flags & ~gfCacheBits);
    Shot(props, "object-properties.png");
    props->Close();

    // And delete it.
    ds = e->SharedConf->MainDataSet;
    ASSERT_TRUE(ds->Locate("ID", platform::base::TVariant(washer)));
    // The queued yes answers the confirmation that the delete button asks before the object goes.
    TDialogService::AnswerMessage(platform::ui::mrYes);
    e->btDelete->Click();
    EXPECT_EQ("0", Value("select count(*) from KSN$OBJ where ID=" + std::to_string(washer)));
    e->Close();
}

TEST_F(ExplorerShowTest, ATitleChangedInThePropertiesShowsInTheListAndTheTree)
{
    const int catalogue = AddObject(0, true, "Catalogue");
    const int parts = AddObject(catalogue, true, "Parts");
    const int bolt = AddObject(parts, false, "Bolt");
    const int nut = AddObject(parts, false, "Nut");
    StartAndShow();
    ClearGroupCache();
    TfmExplorer* e = OpenExplorer();
    ASSERT_NE(nullptr, e);
    ASSERT_NE(nullptr, Node(e, catalogue));
    Node(e, catalogue)->Expand();
    ASSERT_NE(nullptr, Node(e, parts));
    Select(e, Node(e, parts));
    platform::data::TDataSet* ds = e->SharedConf->MainDataSet;
    ASSERT_NE(nullptr, ds);
    ASSERT_TRUE(ds->Locate("ID", platform::base::TVariant(nut)));

    // Returns false when no open property window shows the object, so the ASSERT around each call
    // stops the test instead of checking stale titles.
    auto rename = [](int id, const std::string& title) {
        ShowObjectProperties(id);
        for (TfmObjectProperty* w : OpenPropertyWindows())
            if (w->ObjectID() == id) {
                w->edCaption->SetText(title);
                w->btOK->Click();
                return true;
            }
        return false;
    };
    auto listed = [&](int id) {
        ds = e->SharedConf->MainDataSet;
        return ds->Locate("ID", platform::base::TVariant(id)) ? ds->FieldByName("TITLE").AsString() : "<none>";
    };
    // An object of the list: its row shows the new title, and the list
    // stays on the row that was current.
    ASSERT_TRUE(rename(bolt, "Hex bolt"));
    ds = e->SharedConf->MainDataSet;
    // The current row is checked before listed() is called, because every call to listed() moves
    // it.
    EXPECT_EQ(nut, ds->FieldByName("ID").AsInteger());
    EXPECT_EQ("Hex bolt", listed(bolt));
    EXPECT_EQ("Nut", listed(nut));
    // A folder of the tree: its node shows the new title, and so does the
    // caption while the folder is open.
    ASSERT_TRUE(rename(parts, "Spare parts"));
    ASSERT_NE(nullptr, Node(e, parts));
    EXPECT_EQ("Spare parts", Node(e, parts)->Text());
    EXPECT_EQ("Catalogue", Node(e, catalogue)->Text());
    EXPECT_EQ("Explorer - Spare parts", e->Caption());
    // Renamed from the folder menu: the same.
    e->tvMain->SetSelected(Node(e, parts));
    // The queued answer acts as the text typed into the input box that EditSubClick opens.
    TDialogService::AnswerInput(true, "Parts and pieces");
    e->EditSubClick();
    EXPECT_EQ("Parts and pieces", Node(e, parts)->Text());
    EXPECT_EQ("Explorer - Parts and pieces", e->Caption());
    e->Close();
}

// Each column of a folder's grid is as wide as its own field asks: the
// Language folder's short code does not crowd out the other columns.
TEST_F(ExplorerShowTest, GridColumnsTakeTheirWidthsFromTheirOwnFields)
{
    // The Language folder is found by its system name (group SYS under GID 0); its parent is the
    // tree node that must be expanded first.
    const int languages = Int("select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
                              "where g.GID = 0 and g.Name = 'SYS' and n.Name = 'LANGUAGE'");
    const int books = Int("select GID from KSN$OBJ where ID = " + std::to_string(languages));
    StartAndShow();
    ClearGroupCache();
    TfmExplorer* e = OpenExplorer();
    ASSERT_NE(nullptr, e);
    ASSERT_NE(nullptr, Node(e, books));
    Node(e, books)->Expand();
    ASSERT_NE(nullptr, Node(e, languages));
    Select(e, Node(e, languages));
    auto* frame = dynamic_cast<TfrGridObject*>(e->MainContainer->CurrentFrame);
    ASSERT_NE(nullptr, frame);
    platform::ui::Application().ProcessMessages();
    QTableView* view = frame->Grid->View();
    std::map<std::string, int> widths;
    // Columns are keyed by header text, so the counts below fail if a header is renamed or
    // missing.
    for (int i = 0; i < view->model()->columnCount(); ++i)
        widths[view->model()->headerData(i, Qt::Horizontal).toString().toStdString()] = view->columnWidth(i);
    ASSERT_EQ(1u, widths.count("Code"));
    ASSERT_EQ(1u, widths.count("Title"));
    ASSERT_EQ(1u, widths.count("Character set"));
    // A 31-character code beside a 100-character title.
    const int digit = view->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    EXPECT_LT(widths["Code"], 40 * digit);
    EXPECT_LT(widths["Code"], widths["Title"]);
    Shot(e, "explorer-languages.png");
    e->Close();
}

// After a data-manager import, open explorers show what the database now
// holds at once, and so does one opened afterwards.
TEST_F(ExplorerShowTest, AnImportShowsInOpenExplorersWithoutReopening)
{
    // The ITEM system object is found the same way as the Language folder in the previous test; it
    // is both the tree node and the folder whose list is checked.
    const int goods = Int("select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
                          "where g.GID = 0 and g.Name = 'SYS' and n.Name = 'ITEM'");
    StartAndShow();
    ClearGroupCache();
    TfmExplorer* e = OpenExplorer();
    ASSERT_NE(nullptr, e);
    ASSERT_NE(nullptr, Node(e, goods));
    Node(e, goods)->Expand();
    Select(e, Node(e, goods));
    ASSERT_NE(nullptr, e->SharedConf->MainDataSet);

    // What an import writes, committed on a connection of its own; then an
    // import through the data manager window.
    AddObject(goods, false, "Imported nut");
    const int shelf = AddObject(goods, true, "Imported shelf");
    AddObject(shelf, false, "Imported bolt");
    // The file has an empty DATABASE section, so the import itself adds nothing; what the open
    // explorer must show afterwards are the rows written just above.
    WriteFile("empty.xml", R"(<xml><DATA_SECTION NAME="DATABASE" /></xml>)");
    config::TfmDataMan& manager = config::DataManagerForm();
    manager.OpenFile(FolderName() + "/empty.xml");
    manager.Import({}, false);
    // The open folder stays open and lists the new object; the tree offers
    // the new folder.
    EXPECT_EQ("Explorer - Goods", e->Caption());
    ASSERT_NE(nullptr, e->SharedConf->MainDataSet);
    EXPECT_TRUE(e->SharedConf->MainDataSet->Locate("TITLE", platform::base::TVariant(std::string("Imported nut"))));
    ASSERT_NE(nullptr, Node(e, goods));
    // The node is expanded again, because the tree must now offer the folder created during the
    // import.
    Node(e, goods)->Expand();
    ASSERT_NE(nullptr, Node(e, shelf));
    Select(e, Node(e, shelf));
    EXPECT_EQ("Explorer - Imported shelf", e->Caption());
    platform::data::TDataSet* ds = e->SharedConf->MainDataSet;
    ASSERT_NE(nullptr, ds);
    EXPECT_TRUE(ds->Locate("TITLE", platform::base::TVariant(std::string("Imported bolt"))));
    e->Close();

    // Opened again: the folder opens with its content.
    e = OpenExplorer();
    ASSERT_NE(nullptr, e);
    ASSERT_NE(nullptr, Node(e, goods));
    Node(e, goods)->Expand();
    ASSERT_NE(nullptr, Node(e, shelf));
    Select(e, Node(e, shelf));
    EXPECT_EQ("Explorer - Imported shelf", e->Caption());
    ds = e->SharedConf->MainDataSet;
    ASSERT_NE(nullptr, ds);
    EXPECT_TRUE(ds->Locate("TITLE", platform::base::TVariant(std::string("Imported bolt"))));
    e->Close();
}

// A note kept on the Notes page shows who wrote it and when at once, not
// only after the page was left.
TEST_F(ExplorerShowTest, ANewNoteShowsItsAuthorAtOnce)
{
    const int bolt = AddObject(0, false, "Bolt");
    StartAndShow();
    ShowObjectProperties(bolt);
    TfmObjectProperty* props = nullptr;
    for (TfmObjectProperty* w : OpenPropertyWindows())
        if (w->ObjectID() == bolt)
            props = w;
    ASSERT_NE(nullptr, props);
    // The Notes page is made active and shown before its data set is used; the author and date
    // fields are checked right after Post, without leaving the page.
    props->pcMain->SetActivePage(props->Notes.Sheet);
    props->ShowPage(props->Notes.Sheet);
    platform::data::TDataSet& notes = *props->Notes.Data;
    notes.Append();
    notes.FieldByName("NOTETEXT").SetAsString("Check the thread");
    notes.Post();
    EXPECT_EQ(core::dm->UserName(), notes.FieldByName("USNAME").AsString());
    EXPECT_FALSE(notes.FieldByName("USDATE").IsNull());
    Shot(props, "object-properties-note.png");
    props->Close();
}

// "Home folder": one window on the user's home folder, kept between uses,
// with the tree alone and a layout of its own; Enter opens a folder of it.
TEST_F(ExplorerShowTest, HomeFolderIsOneWindowWithItsOwnLayoutWhereEnterOpensAFolder)
{
    const int home = AddObject(0, true, "My home");
    const int docs = AddObject(home, true, "Docs");
    AddObject(docs, false, "Letter");
    // The home folder is set on the SYSDBA user row; miHome must be enabled for the command below
    // to run.
    Exec("update KSN$USER set USER_HOME = " + std::to_string(home) + " where Name = 'SYSDBA'");
    StartAndShow();
    ClearGroupCache();
    // Two different layouts are written, DEFAULT at 555 wide and HOME at 333 wide, so the width
    // check tells which key the window used.
    core::dm->WindowSizeRegistry().WriteString("DEFAULT", "10\\10\\555\\444\\0");
    core::dm->WindowSizeRegistry().WriteString("HOME", "20\\30\\333\\222\\0");
    ASSERT_TRUE(core::fmMain->miHome->Enabled());
    // The form count taken here is compared at the end with the two windows this test opens.
    const size_t windows = core::FormsControl()->Forms().size();

    core::fmMain->miHome->Click();
    TfmExplorer* e = UserHome();
    ASSERT_NE(nullptr, e);
    EXPECT_TRUE(e->Visible());
    EXPECT_FALSE(e->MadeByRegistry()) << "the registry never hands it out for another use";
    EXPECT_EQ("User Home", e->Caption());
    EXPECT_EQ("HOME", e->LayoutKey);
    EXPECT_EQ(333, e->Width()) << "its own layout, not the explorers' default";
    EXPECT_FALSE(e->pnMain->Visible()) << "the left pane only";
    EXPECT_FALSE(e->ToolsScroll->Visible());
    EXPECT_TRUE(e->tvMain->Visible());
    ASSERT_EQ(1, e->tvMain->Items().RootCount());
    EXPECT_EQ(home, TfmExplorer::NodeID(e->tvMain->Items().Root(0)));
    EXPECT_EQ("Enter", platform::ui::ShortCutToText(e->imOpen->ShortCut()));
    Shot(e, "explorer-user-home.png");

    // Enter on a folder of the tree opens it in an explorer of its own,
    // which the home window waits for.
    TTreeNode* folder = Node(e, docs);
    ASSERT_NE(nullptr, folder);
    e->tvMain->SetSelected(folder);
    e->tvMain->SetFocus();
    // A real key press on the tree widget goes through the Enter shortcut of imOpen, not through a
    // direct call.
    QTest::keyClick(e->tvMain->Widget(), Qt::Key_Return);
    TfmExplorer* opened = nullptr;
    // Keeps the last visible explorer that is not the home window.
    for (core::TfmT2Def* f : core::FormsControl()->Forms())
        if (auto* x = dynamic_cast<TfmExplorer*>(f); x && x != e && x->Visible())
            opened = x;
    ASSERT_NE(nullptr, opened);
    EXPECT_EQ("Explorer - Docs", opened->Caption());
    // The home window stays disabled while the explorer it opened is up, and is enabled again when
    // that explorer closes.
    EXPECT_FALSE(e->Enabled());
    opened->Close();
    EXPECT_TRUE(e->Enabled());

    // A moved window keeps its place under its own key.
    e->SetBounds(25, 35, 345, 234);
    e->NotePlacementChanged();
    e->Close();
    EXPECT_FALSE(e->Visible());
    const std::string layout = core::dm->WindowSizeRegistry().ReadString("HOME");
    EXPECT_EQ(0u, layout.find("25\\35\\345\\234\\0")) << layout;

    // The command again shows the same window, restored when minimized.
    core::fmMain->miHome->Click();
    // A second click returns the same window object; a further click on it while minimized brings
    // it back to normal.
    EXPECT_EQ(e, UserHome());
    EXPECT_TRUE(e->Visible());
    e->SetWindowState(platform::ui::wsMinimized);
    core::fmMain->miHome->Click();
    EXPECT_EQ(platform::ui::wsNormal, e->WindowState());
    EXPECT_EQ(windows + 2, core::FormsControl()->Forms().size()) << "the home window and the one Enter opened";
}

// The folder menu's account items reach the transaction lists through what
// ovm plugs into the explorer at start-up.
TEST_F(ExplorerShowTest, FolderMenuOpensTheDebitAndTheCreditListOfAnAccount)
{
    const int ledger = AddLedger();
    // The root of the accounts is the top-level folder (GID 0) whose group master is ACCOUNT.
    const int root = Int("select o.ID from KSN$GROUP g join KSN$OBJ o on o.ID = g.ID where g.GROUP_MASTER = "
                         "'ACCOUNT' and o.GID = 0");
    const int account = Int("select gen_id(gen_obj, 1) from RDB$DATABASE");
    // The account CASH is tied to the new ledger through RID, and the start-up check below asserts
    // that this ledger becomes current.
    Exec("insert into ACCOUNT (ID, Name, RID, GID, CNG, GID1, GID2, GID3, Flags, LevelFields) values (" +
         std::to_string(account) + ", 'CASH', " + std::to_string(ledger) + ", " + std::to_string(root) +
         ", null, 0, 0, 0, 0, 0)");

    StartAndShow();
    ASSERT_EQ(ledger, core::dm->ReflectionId());
    ClearGroupCache();
    TfmExplorer* e = OpenExplorer();
    ASSERT_NE(nullptr, e);
    ASSERT_NE(nullptr, Node(e, root));
    Node(e, root)->Expand();
    ASSERT_NE(nullptr, Node(e, account));
    Select(e, Node(e, account));
    // The popup handler is called as opening the menu would call it, before the items are looked
    // up and their state is checked.
    e->ppGroup->OnPopup(e->ppGroup);

    // The items as their keys name them.
    auto byKey = [e](const char* key) -> platform::ui::TMenuItem* {
        platform::ui::TMenuItem* items = e->ppGroup->Items();
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->ShortCut() == platform::ui::TextToShortCut(key))
                return items->Items(i);
        return nullptr;
    };
    // Ctrl+2 opens the list with the account as debit and 0 as credit, Ctrl+3 the reverse; the
    // caption then reads Dr or Cr followed by the account name.
    const struct
    {
        const char* key;
        int debit, credit;
        const char* caption;
    } cases[] = {{"Ctrl+2", account, 0, "Transactions of Dr CASH"}, {"Ctrl+3", 0, account, "Transactions of Cr CASH"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        platform::ui::TMenuItem* item = byKey(c.key);
        ASSERT_NE(nullptr, item);
        EXPECT_TRUE(item->Visible());
        EXPECT_TRUE(item->Enabled());
        item->Click();
        accounting::TfmTransactions* list = nullptr;
        // Keeps the last visible transaction list; each list is closed and messages are processed,
        // so the next case does not find this one still up.
        for (core::TfmT2Def* f : core::FormsControl()->Forms())
            if (auto* t = dynamic_cast<accounting::TfmTransactions*>(f); t && t->Visible())
                list = t;
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(c.debit, list->DebitAccount);
        EXPECT_EQ(c.credit, list->CreditAccount);
        EXPECT_EQ(c.caption, list->Caption());
        list->Close();
        platform::ui::Application().ProcessMessages();
    }
    e->Close();
}

} // namespace
