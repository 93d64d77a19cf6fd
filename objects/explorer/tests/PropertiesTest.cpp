#include "objects/explorer/tests/ExplorerFixture.h"

#include "objects/GroupCache.h"
#include "objects/KsEdits.h"
#include "objects/explorer/TfmObjectProperty.h"
#include "objects/explorer/TranslateScroll.h"

#include "core/Tdm.h"
#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Control.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Lists.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"
#include "testsupport/WidgetShot.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QTest>

using namespace orv;
using namespace orv::objects;
using platform::ui::TDialogService;

namespace {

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
        for (TfmObjectProperty* w : std::vector<TfmObjectProperty*>(OpenPropertyWindows()))
            delete w;
        ExplorerTest::TearDown();
    }
    TfmObjectProperty* Open(int id)
    {
        ShowObjectProperties(id);
        for (TfmObjectProperty* w : OpenPropertyWindows())
            if (w->ObjectID() == id)
                return w;
        return nullptr;
    }
    int Flags(int id) { return ScalarInt("select Flags from KSN$GROUP where ID=" + std::to_string(id)); }
    // The window of the folder with the master chosen on its Tables page;
    // null, and a failure, when the master is not offered.
    TfmObjectProperty* OpenWithMaster(int id, const std::string& master)
    {
        TfmObjectProperty* w = Open(id);
        const int index = w ? w->cbMaster->Items()->List().IndexOf(master) : -1;
        EXPECT_GE(index, 0) << master;
        if (index < 0)
            return nullptr;
        w->cbMaster->SetItemIndex(index);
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
    EXPECT_EQ(w, Open(folder));
    EXPECT_EQ(1u, OpenPropertyWindows().size());
    EXPECT_EQ("Parts", w->edCaption->Text());
    EXPECT_EQ(std::to_string(folder), w->edHardCode->Text());
    EXPECT_EQ("Parts - Object properties", w->Caption());
    EXPECT_TRUE(w->cbShowDate->Checked());
    EXPECT_FALSE(w->btApply->Enabled());
    EXPECT_THROW(ShowObjectProperties(999999), platform::base::Exception);
    EXPECT_EQ(1u, OpenPropertyWindows().size());
}

TEST_F(PropertiesTest, EscClosesTheWindowFromItsFields)
{
    Start();
    TfmObjectProperty* w = Open(folder);
    ASSERT_NE(nullptr, w);
    w->edCaption->SetFocus();
    QTest::keyClick(w->edCaption->Widget(), Qt::Key_Escape);
    EXPECT_FALSE(w->Visible());
}

TEST_F(PropertiesTest, MasterStaysFixedOnceAFolderHoldsObjects)
{
    Start();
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
    ASSERT_EQ(8 | 4096, w->GroupFlags());
    // Nothing changed: nothing is written, even over a change made meanwhile.
    Exec("update KSN$GROUP set Flags = 4096 where ID = " + std::to_string(folder));
    w->Apply();
    EXPECT_EQ(4096, Flags(folder));
    Exec("update KSN$GROUP set Flags = 8 + 4096 where ID = " + std::to_string(folder));

    const int32_t cached = GetGroupInfo(folder)->Flags;
    w->cbTranslate->SetChecked(true);
    w->Apply();
    EXPECT_EQ(8 | 4096 | 512, Flags(folder)) << "only the translate bit is added";
    EXPECT_EQ(cached | 512, GetGroupInfo(folder)->Flags) << "the group cache is refreshed";
    EXPECT_FALSE(w->btApply->Enabled());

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

// The name space is a change of its own: picked with nothing else changed,
// it is written, and picked back, in a window opened afresh, it is written
// again: "Local Group Name" stands for the group's own name space even
// while the group uses a top-level one.
TEST_F(PropertiesTest, ANameSpaceChangeAloneIsSaved)
{
    Exec("update KSN$GROUP set Flags = 8 + 256 + 4096 where ID = " + std::to_string(folder));
    const int local = ScalarInt("select NameSpace from KSN$GROUP where ID = " + std::to_string(folder));
    const int sys = ScalarInt("select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS'");
    ASSERT_EQ(folder, local) << "a new group uses its own name space";
    ASSERT_NE(local, sys);
    Start();
    const struct
    {
        const char* item;
        int stored;
    } picks[] = {{"SYS", sys}, {"Local Group Name", local}};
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
    const int v = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
    Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (" + std::to_string(v) +
         ", 0, 'PARTS', '{' || uuid_to_char(gen_uuid()) || '}')");
    Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) values ('KSN$TABLEVIEW', " +
         std::to_string(v) + ", 0, 'Parts list')");
    Start();
    TfmObjectProperty* w = OpenWithMaster(empty, "PARTS");
    ASSERT_NE(nullptr, w);
    ASSERT_EQ(2, w->cbKind->Items()->Count());
    EXPECT_EQ("(Empty)", w->cbKind->Items()->List()[0]);
    EXPECT_EQ("Parts list", w->cbKind->Items()->List()[1]);
    EXPECT_EQ(1, w->cbKind->ItemIndex()) << "the first real view";
    w->Apply();
    EXPECT_EQ(v, ScalarInt("select ViewID from KSN$GROUP where ID=" + std::to_string(empty)));
}

// Each table of the tree shows the session's image for its test flags: a
// master's table that is missing, a detail table and a detail view, both
// with the error of an item column not named.
TEST_F(PropertiesTest, TablesPageShowsTheImageOfEachTablesTestFlags)
{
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
    EXPECT_EQ(static_cast<platform::ui::TCustomImageList*>(core::dm->ilMain.get()), w->tvTables->Images());
    const struct
    {
        const char* table;
        int flags, image;
    } cases[] = {{"GOODS_T", 16 | 1, 4}, {"GOODS_PRICE", 8 | 1, 2}, {"GOODS_V", 8 | 4 | 1, 36}};
    std::vector<platform::ui::TTreeNode*> nodes = w->tvTables->Items().AllNodes();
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
    const int link = NewObject(empty, false, "Bolt link", bolt);
    Start();
    TfmObjectProperty* w = Open(link);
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
    auto stored = [&] {
        return Scalar("select list(NoteText, '|') from KSN$OBJNOTE where ObjID=" + std::to_string(bolt));
    };
    w->pcMain->SetActivePage(w->Notes.Sheet);
    w->ShowPage(w->Notes.Sheet);
    ASSERT_TRUE(w->Notes.Grid->GridKey(platform::ui::VK_INSERT, 0));
    EXPECT_EQ(static_cast<platform::ui::TWinControl*>(w->mmNote), w->ActiveControl()) << "a new note is typed in the memo";
    w->mmNote->SetText("Check the thread");
    w->pcMain->SetActivePage(w->Names.Sheet);
    w->ShowPage(w->Names.Sheet);
    EXPECT_EQ("Check the thread", stored()) << "leaving the page keeps the note";

    // The memo shows the current note; what is typed there changes it.
    w->pcMain->SetActivePage(w->Notes.Sheet);
    w->ShowPage(w->Notes.Sheet);
    EXPECT_EQ("Check the thread", w->mmNote->Text());
    // The grid's one column names the author and, on a second line, the date.
    const std::string author = w->Notes.Data->FieldByName("USNAME").DisplayText();
    EXPECT_EQ(w->Notes.Data->FieldByName("USNAME").AsString(), author.substr(0, author.find('\n')));
    EXPECT_NE(std::string::npos, author.find('\n')) << author;
    EXPECT_EQ(3, w->Notes.Grid->RowLines());
    w->mmNote->SetText("Check the thread twice");
    w->Hide();
    EXPECT_EQ("Check the thread twice", stored()) << "hiding the window keeps it too";
}

// The names page lists the object's names per name space; a typed name is
// kept upper-cased, an emptied one goes. The local row is the folder's own
// name space, also while the folder uses a top-level one.
TEST_F(PropertiesTest, NamesAreTypedUpperCasedAndClearedOnTheirPage)
{
    const int sys = ScalarInt("select ID from KSN$ObjNameGroup where GID = 0 and Name = 'SYS'");
    Start();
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
        int sysRows = 0;
        for (d.First(); !d.Eof(); d.Next())
            sysRows += d.FieldByName("NAMESPACE").AsInteger() == sys ? 1 : 0;
        EXPECT_EQ(1, sysRows) << "SYS is listed once";
        ASSERT_TRUE(d.Locate("GROUPNAME", platform::base::TVariant(std::string("Local Group Name"))));
        EXPECT_EQ(folder, d.FieldByName("NAMESPACE").AsInteger());
        d.Edit();
        d.FieldByName("OBJNAME").SetAsString("b-12");
        d.Post();
        EXPECT_EQ("B-12", names(folder));
        EXPECT_EQ("-", names(sys));
        ASSERT_TRUE(d.Locate("GROUPNAME", platform::base::TVariant(std::string("Local Group Name"))));
        d.Edit();
        d.FieldByName("OBJNAME").SetAsString("");
        d.Post();
        EXPECT_EQ("-", names(folder));
        delete w;
    }
}

TEST_F(PropertiesTest, AReplicationLinkIsDeletedAsAsked)
{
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
    d.Delete();
    EXPECT_EQ(0, ScalarInt("select count(*) from KSN$RPL_OBJ where OBJID=" + std::to_string(bolt)));
    EXPECT_TRUE(TDialogService::Shown().empty());
}

TEST_F(PropertiesTest, TranslationEditorSavesTheChangedLanguages)
{
    Exec("insert into KSN$LANGUAGE (ID, GID) values (0, 0)");
    const int de = ScalarInt("select max(ID) from KSN$LANGUAGE");
    Exec("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(de) + ", 0, 'German'");
    Start();
    TfmObjectProperty* w = Open(folder);
    w->ShowPage(w->tsTranslate);
    TObjTranslateScroll& t = *w->Translate;
    ASSERT_TRUE(t.Loaded_());
    int row = -1;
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
    TSysTranslateScroll t(nullptr);
    t.LoadTranslations(0, true, "Class");
    const int current = session->Lang().ID();
    for (int i = 0; i < t.RowCount(); ++i) {
        EXPECT_NE(current, t.Row(i).LangID);
        EXPECT_NE(nullptr, t.Row(i).Extra);
    }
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
    const int currency = NewObject(0, false, "Currency");
    Exec("insert into KSN$CURRENCY (ID, GID) values (" + std::to_string(currency) + ", 0)");
    const int ledger = NewObject(0, false, "Ledger");
    Exec("insert into KSN$REFLECTION (ID, GID, Currency) values (" + std::to_string(ledger) + ", 0, " +
         std::to_string(currency) + ")");
    const int chart = NewObject(0, true, "Chart");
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
    const std::string count = "select count(*) from DateRange where RID=" + std::to_string(ledger);
    const int before = ScalarInt(count);
    d.Insert();
    d.FieldByName("XDATE").SetAsDateTime(platform::base::EncodeDate(2026, 1, 1));
    d.Post();
    EXPECT_EQ(before + 1, ScalarInt(count));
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
    ASSERT_TRUE(w->Notes.Data->IsEmpty());
    w->mmNote->SetFocus();
    QWidget* memo = QApplication::focusWidget() ? QApplication::focusWidget() : w->mmNote->Widget();
    QTest::keyClicks(memo, "Oil it");
    QApplication::processEvents();
    EXPECT_EQ("Oil it", w->mmNote->Text()) << "the typing had no effect";
    w->pcMain->SetActivePage(w->Names.Sheet);
    w->ShowPage(w->Names.Sheet);
    EXPECT_EQ("Oil it", stored());

    w->pcMain->SetActivePage(w->Notes.Sheet);
    w->ShowPage(w->Notes.Sheet);
    ASSERT_NE(nullptr, w->btNewNote);
    EXPECT_TRUE(w->btNewNote->Visible());
    w->btNewNote->Click();
    EXPECT_EQ(static_cast<platform::ui::TWinControl*>(w->mmNote), w->ActiveControl());
    w->mmNote->SetText("Check the thread");
    w->Hide();
    EXPECT_EQ(2, ScalarInt("select count(*) from KSN$OBJNOTE where ObjID=" + std::to_string(bolt)));
}

} // namespace
