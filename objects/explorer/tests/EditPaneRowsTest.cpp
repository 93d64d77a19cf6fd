// The explorer's edit pane over the system's grid, whose post of the object
// commits and ends the edit mode, with a card holding a grid of its own
// rows (the object's notes): what a refused row keeps, what the ways out of
// the folder and the tab do with the card's rows, and what Post keeps.
#include "objects/explorer/tests/ExplorerFixture.h"
#include "objects/explorer/tests/TestFrames.h"

#include "objects/KsContainers.h"
#include "objects/KsControls.h"
#include "objects/TExplTabContainer.h"
#include "objects/TfrGridObject.h"
#include "objects/ViewConfiguration.h"

#include "core/TGenSQL.h"
#include "core/TTableSet.h"
#include "core/Tdm.h"
#include "core/UnsavedWork.h"
#include "script/bindings/KsDbComponents.h"
#include "platform/base/Exception.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBTransaction.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/os/Timer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/TreeView.h"
#include "testsupport/WidgetShot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <QTest>

using namespace orv;
using namespace orv::objects;
using platform::base::TVariant;
using platform::data::IsEditing;
using platform::ui::TDialogService;

namespace {

class EditPaneRowsTest : public test::ExplorerTest
{
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        Exec("insert into KSN$TableMaster (NAME, TableName) values ('PARTS', '')");
        view = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, ViewGUID) values (" + std::to_string(view) +
             ", 0, 'PARTS', '{' || uuid_to_char(gen_uuid()) || '}')");
        folder = NewObject(0, true, "Parts");
        Exec("update KSN$GROUP set ViewID = " + std::to_string(view) + " where ID = " + std::to_string(folder));
        bolt = NewObject(folder, false, "Bolt");
        bare = NewObject(0, true, "Bare");
    }
    void AddClass(char mode, const std::string& title, const std::string& className)
    {
        const int id = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
        Exec("insert into KSN$TABLEVIEW_CLASS (ID, ViewID, ItemPos, ClassMode, ClassGUID) values (" +
             std::to_string(id) + ", " + std::to_string(view) + ", " + std::to_string(id) + ", '" +
             std::string(1, mode) + "', '{' || uuid_to_char(gen_uuid()) || '}')");
        Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE, EXTRA1) values "
             "('KSN$TABLEVIEW_CLASS', " +
             std::to_string(id) + ", 0, '" + title + "', '" + className + "')");
    }
    // The folder in the explorer, the system's grid on each of its tabs and
    // the test card beside it with a grid of the edited object's notes; a
    // note is refused while refuse is set.
    void Open(int gridTabs = 1)
    {
        for (int i = 0; i < gridTabs; ++i)
            AddClass('G', "Parts " + std::to_string(i), "RealGrid");
        AddClass('E', "Card", "TestEdit");
        Start();
        test::RegisterTestFrames();
        loader->AddClass("RealGrid", "SysFrameGrid");
        e = OpenObjectInExplorer(folder, nullptr);
        ASSERT_NE(nullptr, Main()) << "not the system's grid";
        card = e->LeftContainer()->CurrentFrame;
        ASSERT_NE(nullptr, card);
        notes = new platform::data::TIBDataSet(card);
        notes->SetDatabase(core::dm->DB.get());
        notes->SetTransaction(e->SharedConf->Transaction.get());
        notes->SelectSQL().SetText("select OBJID, NOTETITLE, FILENAME from KSN$OBJNOTE where 1 = 0");
        notes->InsertSQL().SetText("insert into KSN$OBJNOTE (ObjID, NoteID, NoteTitle, FileName) values (:OBJID, "
                                   "gen_id(KSN$gen_ObjNOTE, 1), :NOTETITLE, :FILENAME)");
        // As a card's script does: the note belongs to the object edited.
        notes->BeforePost = [this](platform::data::TDataSet* d) {
            if (refuse)
                throw platform::base::Exception("The note is refused.");
            d->FieldByName("OBJID").SetAsInteger(e->SharedConf->MainDataSet->FieldByName("ID").AsInteger());
        };
        notes->AfterPost = [this](platform::data::TDataSet*) { e->SharedConf->Transaction->CommitRetaining(); };
        auto* source = new platform::data::TDataSource(card);
        source->SetDataSet(notes);
        grid = new platform::grid::TDBGrid(card);
        grid->SetParent(card);
        grid->SetBounds(0, 40, 200, 120);
        grid->SetDataSource(source);
        notes->Open();
        // The note's link to its object is the script's, set as the note
        // posts: the card does not show it.
        notes->FieldByName("OBJID").SetVisible(false);
        e->ShowLeftPane(true);
    }
    TfrGridObject* Main() const { return dynamic_cast<TfrGridObject*>(e->MainContainer->CurrentFrame); }
    // A new note typed into the card's grid, its title still in the cell.
    void TypeNote(const char* text)
    {
        QApplication::setActiveWindow(e->Widget());
        QTableView* view = grid->View();
        ASSERT_TRUE(view->isVisible()) << "the card is not shown";
        view->setFocus();
        ASSERT_TRUE(grid->GridKey(platform::ui::VK_INSERT, 0));
        int column = -1;
        for (int i = 0; i < grid->VisibleColumnCount(); ++i)
            if (grid->VisibleColumn(i)->FieldName() == "NOTETITLE")
                column = i;
        ASSERT_LE(0, column);
        view->setCurrentIndex(view->model()->index(notes->CurrentIndex(), column));
        for (const char* k = text; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        QWidget* cell = QApplication::focusWidget();
        ASSERT_TRUE(cell && view->isAncestorOf(cell)) << "the note is not in its cell editor";
    }
    // The object edited (bolt) or inserted with its title typed.
    void EditObject(bool insert, const char* title)
    {
        ASSERT_TRUE(Main()->tb->Locate("ID", TVariant(bolt)));
        ASSERT_EQ(e, insert ? e->OpenInsertRecord() : e->OpenEditRecord()) << "not edited in place";
        ASSERT_TRUE(e->EditMode());
        e->SetFieldValue(e->FindFieldIndex("TITLE"), TVariant(std::string(title)));
    }
    std::string Title(int id) { return Scalar("select TITLE from obj where ID=" + std::to_string(id)); }
    int Objects(const char* title)
    {
        return ScalarInt("select count(*) from obj where GID=" + std::to_string(folder) + " and TITLE='" + title +
                         "'");
    }
    std::string StoredNotes()
    {
        return Scalar("select coalesce(list(n.NoteTitle, '|'), '-') from KSN$OBJNOTE n join obj o on o.ID = n.ObjID "
                      "where o.GID=" +
                      std::to_string(folder));
    }
    std::string TypedNote() { return notes->FieldByName("NOTETITLE").AsString(); }
    // The pane's OK refused: its error; empty when it stored.
    std::string PostEditError()
    {
        try {
            e->PostEdit();
        } catch (const platform::base::Exception& x) {
            return x.Message();
        }
        return {};
    }
    int AllNotes() { return ScalarInt("select count(*) from KSN$OBJNOTE"); }
    // Notes stored on an object of the folder other than bolt: a new one.
    int NewObjectsNotes()
    {
        return ScalarInt("select count(*) from KSN$OBJNOTE n join obj o on o.ID = n.ObjID where o.GID=" +
                         std::to_string(folder) + " and o.ID <> " + std::to_string(bolt));
    }
    void DropNewObjects()
    {
        Exec("delete from KSN$OBJNOTE");
        Exec("delete from KSN$OBJ where ID in (select ID from obj where GID=" + std::to_string(folder) +
             " and ID <> " + std::to_string(bolt) + ")");
        Main()->RefreshData();
    }

    int view = 0, folder = 0, bolt = 0, bare = 0;
    TfmExplorer* e = nullptr;
    TfrGroupFrame* card = nullptr;
    platform::data::TIBDataSet* notes = nullptr;
    platform::grid::TDBGrid* grid = nullptr;
    bool refuse = false;
};

// OK with the card's note refused. The object, which the note refers to, is
// stored first (OK posts the main data set), and the pane stays in edit
// with the note typed. Then OK stores the note, Cancel drops only it.
TEST_F(EditPaneRowsTest, ACardsRowRefusedOnOKKeepsThePaneInEditWithWhatIsTyped)
{
    Open();
    const struct
    {
        const char* what;
        bool insert;
        const char* title;
        bool okAgain;
        const char* storedTitle; // bolt's, or of the new object
        const char* storedNote;
    } cases[] = {
        {"a stored object, then OK", false, "Spring", true, "Spring", "Greased"},
        {"a stored object, then Cancel", false, "Spring", false, "Spring", "-"},
        {"a new object, then OK", true, "Washer", true, "Washer", "Greased"},
        {"a new object, then Cancel", true, "Washer", false, "Washer", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from KSN$OBJNOTE");
        Exec("delete from KSN$OBJ where ID in (select ID from obj where TITLE='Washer')");
        Exec("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(bolt) + ", " +
             std::to_string(core::dm->Lang().ID()) + ", 'Bolt'");
        Main()->RefreshData();
        TDialogService::Reset();
        EditObject(c.insert, c.title);
        TypeNote("Greased");
        refuse = true;
        EXPECT_EQ("The object is saved, but a row of its card in \"" + e->Caption() +
                      "\" cannot be saved.\r\nThe note is refused.",
                  PostEditError());
        EXPECT_TRUE(e->EditMode()) << "the OK and Cancel panel is gone";
        EXPECT_TRUE(IsEditing(notes->State()));
        EXPECT_EQ("Greased", TypedNote());
        EXPECT_EQ("-", StoredNotes());
        if (&c == &cases[2]) {
            EXPECT_TRUE(orv::testing::SaveShot(e->Widget(), "explorer-card-row-refused.png"));
        }
        EXPECT_FALSE(IsEditing(Main()->tb->State()));
        if (c.insert) {
            EXPECT_EQ(1, Objects(c.title)) << "the new object is not stored";
        } else {
            EXPECT_EQ(c.title, Title(bolt)) << "the object is not stored";
        }
        refuse = false;
        if (c.okAgain)
            e->PostEdit();
        else
            e->CancelEdit();
        EXPECT_FALSE(e->EditMode());
        EXPECT_FALSE(IsEditing(notes->State()));
        EXPECT_FALSE(IsEditing(Main()->tb->State()));
        EXPECT_EQ(c.storedNote, StoredNotes());
        if (c.insert) {
            EXPECT_EQ(1, Objects(c.storedTitle));
        } else {
            EXPECT_EQ(c.storedTitle, Title(bolt));
        }
    }
}

// OK with a card's row refused. What the row refuses of itself (a value a
// field's check refuses, a required value left empty where it is typed)
// refuses before anything is stored: the pane stays with the object's
// change and the row typed, and Cancel stores nothing. What the server
// refuses as the row is stored comes after the object: the error says the
// object is saved, and Cancel drops only the row.
TEST_F(EditPaneRowsTest, OKChecksTheCardsRowsBeforeTheObjectAndSaysWhenOnlyTheObjectIsStored)
{
    // Before the session connects, so that no statement of it holds the table.
    Exec("alter table KSN$OBJNOTE add constraint CHK_NOTE_NOT_RUSTY check (NoteTitle is distinct from 'Rusty')");
    Open();
    notes->FieldByName("NOTETITLE").OnValidate = [](platform::data::TField* f) {
        if (f->AsString() == "Bent")
            throw platform::base::Exception("A bent note is refused.");
    };
    enum class TRefusal { None, FieldCheck, RequiredEmpty, Server };
    const struct
    {
        const char* what;
        bool insert;
        TRefusal refusal;
        const char* note;
        bool pressOK;
        bool objectStored; // by OK, and kept after Cancel
        const char* error; // the start of OK's error
    } cases[] = {
        {"a field check", false, TRefusal::FieldCheck, "Bent", true, false, "A bent note is refused."},
        {"a field check, a new object", true, TRefusal::FieldCheck, "Bent", true, false, "A bent note is refused."},
        {"a required value left empty", false, TRefusal::RequiredEmpty, "Greased", true, false,
         "Field 'FILENAME' must have a value"},
        {"a required value left empty, a new object", true, TRefusal::RequiredEmpty, "Greased", true, false,
         "Field 'FILENAME' must have a value"},
        {"the server", false, TRefusal::Server, "Rusty", true, true, "The object is saved, but a row of its card"},
        {"the server, a new object", true, TRefusal::Server, "Rusty", true, true,
         "The object is saved, but a row of its card"},
        {"nothing refused", false, TRefusal::None, "Greased", true, true, ""},
        {"nothing refused, a new object", true, TRefusal::None, "Greased", true, true, ""},
        {"Cancel with nothing refused", false, TRefusal::None, "Greased", false, false, ""},
        {"Cancel with nothing refused, a new object", true, TRefusal::None, "Greased", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DropNewObjects();
        Exec("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(bolt) + ", " +
             std::to_string(core::dm->Lang().ID()) + ", 'Bolt'");
        Main()->RefreshData();
        notes->FieldByName("FILENAME").SetRequired(c.refusal == TRefusal::RequiredEmpty);
        EditObject(c.insert, "Spring");
        TypeNote(c.note);
        const auto objectStored = [&] {
            return c.insert ? Objects("Spring") == 1 : Title(bolt) == "Spring";
        };
        if (c.refusal != TRefusal::None) {
            const std::string error = PostEditError();
            EXPECT_NE("", error) << "OK stored the refused row";
            EXPECT_EQ(c.error, error.substr(0, std::string(c.error).size())) << error;
            if (c.refusal == TRefusal::Server) {
                EXPECT_EQ("The object is saved, but a row of its card in \"" + e->Caption() + "\" cannot be saved.\r\n",
                          error.substr(0, error.find('\n') + 1));
                EXPECT_NE(std::string::npos, error.find("CHK_NOTE_NOT_RUSTY")) << "the server's words are lost";
            }
            if (c.refusal == TRefusal::RequiredEmpty && !c.insert) {
                EXPECT_TRUE(orv::testing::SaveShot(e->Widget(), "explorer-card-row-required-empty.png"));
            }
            EXPECT_TRUE(e->EditMode()) << "the OK and Cancel panel is gone";
            EXPECT_TRUE(IsEditing(notes->State()));
            EXPECT_EQ(c.objectStored, objectStored());
            EXPECT_EQ(!c.objectStored, IsEditing(Main()->tb->State())) << "the object's change is not kept typed";
            if (!c.objectStored) {
                EXPECT_EQ("Spring", Main()->tb->FieldByName("TITLE").AsString());
            }
            EXPECT_EQ(0, AllNotes());
            e->CancelEdit();
            EXPECT_EQ(0, AllNotes());
        } else if (c.pressOK) {
            e->PostEdit();
            EXPECT_EQ(1, c.insert ? NewObjectsNotes() : AllNotes()) << "the note is not on the object";
        } else {
            e->CancelEdit();
            EXPECT_EQ(0, AllNotes());
        }
        EXPECT_FALSE(e->EditMode());
        EXPECT_FALSE(IsEditing(notes->State()));
        EXPECT_FALSE(IsEditing(Main()->tb->State()));
        EXPECT_EQ(c.objectStored, objectStored());
        if (!c.objectStored && !c.insert) {
            EXPECT_EQ("Bolt", Title(bolt));
        }
    }
}

// A card's lines pick a product, which their table needs (not null): the
// grid of the lines shows the product's title, its id column hidden; a
// designed card picks it with an object combo. Left empty, OK refuses by
// the name the person sees before anything is stored: the object's change
// and the line stay typed, Cancel stores nothing. Picked, OK stores both.
TEST_F(EditPaneRowsTest, AnEmptyRequiredReferenceOfACardsRowRefusesBeforeTheObjectIsStored)
{
    const int products = NewObject(0, true, "Products");
    const int nut = NewObject(products, false, "Nut");
    Exec("create table PARTS_LINE (DOC integer, PRODUCT integer not null, QTY integer)");
    Exec("insert into KSN$TABLE (TableName) values ('PARTS_LINE')");
    const int product = ScalarInt("select gen_id(KSN$GEN_SYSTEM, 1) from rdb$database");
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, GID, FLAGS) values (" +
         std::to_string(product) + ", 'PARTS_LINE', 'PRODUCT', 'F', 1, " + std::to_string(products) + ", 1)");
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number) values "
         "(gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_LINE', 'QTY', 'F', 2)");
    Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) values ('KSN$FIELDS', " +
         std::to_string(product) + ", 0, 'Product')");
    Open();
    // The line belongs to the object edited, as a card's script sets it.
    const auto ownedByObject = [this](platform::data::TDataSetNotifyEvent own) {
        return [this, own](platform::data::TDataSet* row) {
            if (own)
                own(row);
            row->FieldByName("DOC").SetAsInteger(e->SharedConf->MainDataSet->FieldByName("ID").AsInteger());
        };
    };

    // The lines as a grid frame of their own view inside the card.
    auto lines = std::make_unique<TSharedConf>();
    lines->TableConf = core::dm->TableSet().FindTable("PARTS_LINE");
    ASSERT_NE(nullptr, lines->TableConf);
    lines->ShownTableName = "PARTS_LINE";
    lines->Query->Clear();
    lines->Query->AddTable("PARTS_LINE", "M", 0);
    lines->PrepareActions();
    struct TLinesGrid
    {
        TfrGridObject* frame;
        ~TLinesGrid()
        {
            frame->Deactivate();
            delete frame;
        }
    } linesGrid{new TfrGridObject(card)};
    TfrGridObject& g = *linesGrid.frame;
    g.SharedConf = lines.get();
    g.FieldsAutoCreation = true; // a grid class with no design of its own
    g.SetParent(card);
    g.SetBounds(0, 170, 300, 120);
    g.PrepareFields();
    g.PrepareData();
    g.Activate();
    ASSERT_TRUE(g.tb->Active());
    g.tb->BeforePost = ownedByObject(g.tb->BeforePost);
    TActionsCollectionItem* item = lines->Actions->FindAction("PRODUCT");
    ASSERT_NE(nullptr, item);
    ASSERT_FALSE(g.tb->FieldByName("PRODUCT").Visible());
    ASSERT_TRUE(g.tb->FieldByName(item->TitleField).Visible());

    // The same lines on the designed card: an object combo shows the
    // product's title over their own data set.
    auto* picked = new platform::data::TIBDataSet(card);
    picked->SetDatabase(core::dm->DB.get());
    picked->SetTransaction(e->SharedConf->Transaction.get());
    picked->SelectSQL().SetText("select L.DOC, L.PRODUCT, L.QTY, (select TITLE from obj where ID = L.PRODUCT) "
                                "PRODUCT_TITLE from PARTS_LINE L where 1 = 0");
    picked->InsertSQL().SetText("insert into PARTS_LINE (DOC, PRODUCT, QTY) values (:DOC, :PRODUCT, :QTY)");
    picked->BeforePost = ownedByObject({});
    picked->AfterPost = [this](platform::data::TDataSet*) { e->SharedConf->Transaction->CommitRetaining(); };
    auto* pickedSource = new platform::data::TDataSource(card);
    pickedSource->SetDataSet(picked);
    auto* combo = new TKsComboEdit(card);
    combo->SetParent(card);
    combo->SetBounds(0, 300, 200, 23);
    combo->SetFieldName("PRODUCT");
    combo->SetLimitGroup(products);
    combo->SetDataSource(pickedSource);
    combo->SetDisplayField("PRODUCT_TITLE");
    picked->Open();
    picked->FieldByName("PRODUCT_TITLE").SetDisplayLabel("Product");

    enum class TCard { Grid, Combo };
    const auto lineOf = [&](TCard c) -> platform::data::TDataSet& { return c == TCard::Grid ? *g.tb : *picked; };
    const auto storedLines = [&] {
        return Scalar("select coalesce(list(coalesce(PRODUCT, 0) || '|' || QTY, ','), '-') from PARTS_LINE");
    };
    for (const TCard cardKind : {TCard::Grid, TCard::Combo})
        for (const bool insert : {false, true}) {
            SCOPED_TRACE(std::string(cardKind == TCard::Grid ? "the lines' grid" : "an object combo") +
                         (insert ? ", a new object" : ", a stored object"));
            DropNewObjects();
            Exec("delete from PARTS_LINE");
            Exec("execute procedure KSN$UPDATE_TRANSLATE " + std::to_string(bolt) + ", " +
                 std::to_string(core::dm->Lang().ID()) + ", 'Bolt'");
            Main()->RefreshData();
            EditObject(insert, "Spring");
            platform::data::TDataSet& line = lineOf(cardKind);
            line.Insert();
            line.FieldByName("QTY").SetAsInteger(5);

            EXPECT_EQ("Field 'Product' must have a value", PostEditError());
            EXPECT_TRUE(e->EditMode()) << "the OK and Cancel panel is gone";
            EXPECT_TRUE(IsEditing(Main()->tb->State())) << "the object's change is not kept typed";
            EXPECT_EQ("Spring", Main()->tb->FieldByName("TITLE").AsString());
            EXPECT_EQ("Bolt", Title(bolt)) << "the object's change is stored";
            EXPECT_EQ(0, Objects("Spring")) << "the new object is stored";
            EXPECT_TRUE(IsEditing(line.State())) << "the typed line is gone";
            EXPECT_EQ(5, line.FieldByName("QTY").AsInteger());
            EXPECT_EQ("-", storedLines());
            if (cardKind == TCard::Grid && !insert) {
                EXPECT_TRUE(orv::testing::SaveShot(e->Widget(), "explorer-card-reference-empty.png"));
            }

            // The product picked, OK stores the object and its line.
            if (cardKind == TCard::Grid)
                g.SetReferenceValue(item, nut);
            else
                picked->FieldByName("PRODUCT").SetAsInteger(nut);
            EXPECT_EQ("", PostEditError());
            EXPECT_FALSE(e->EditMode());
            EXPECT_FALSE(IsEditing(line.State()));
            EXPECT_EQ(std::to_string(nut) + "|5", storedLines());
            if (insert) {
                EXPECT_EQ(1, Objects("Spring"));
                EXPECT_EQ(1, ScalarInt("select count(*) from PARTS_LINE l join obj o on o.ID = l.DOC where "
                                       "o.TITLE = 'Spring'"))
                    << "the line is not on the new object";
            } else {
                EXPECT_EQ("Spring", Title(bolt));
            }
        }
}

// The program closing while a new object's card row is refused: the object
// is stored, and the question says so. No keeps the pane in edit with the
// note typed; Yes goes on without the note.
TEST_F(EditPaneRowsTest, TheCloseQuestionSaysANewObjectIsStoredWhenOnlyItsCardsRowIsNot)
{
    Open();
    auto* holder = dynamic_cast<core::IUnsavedWork*>(static_cast<platform::ui::TCustomForm*>(e));
    ASSERT_NE(nullptr, holder);
    EditObject(true, "Washer");
    TypeNote("Greased");
    refuse = true;
    for (const platform::ui::TModalResult answer : {platform::ui::mrNo, platform::ui::mrYes}) {
        SCOPED_TRACE(answer == platform::ui::mrNo ? "No" : "Yes");
        TDialogService::Reset();
        TDialogService::AnswerMessage(platform::ui::mrOk); // the refusal
        TDialogService::AnswerMessage(answer);
        EXPECT_EQ(answer == platform::ui::mrYes, holder->SaveOrDropUnsavedWork());
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        ASSERT_EQ(2u, TDialogService::Shown().size());
        if (answer == platform::ui::mrNo) {
            EXPECT_EQ("The object is saved, but a row of its card in \"" + e->Caption() +
                          "\" cannot be saved.\r\nClose the program without it?",
                      TDialogService::Shown()[1].text);
        }
        EXPECT_EQ(1, Objects("Washer"));
        EXPECT_EQ("-", StoredNotes());
        EXPECT_EQ(answer == platform::ui::mrNo, e->EditMode());
        EXPECT_EQ(answer == platform::ui::mrNo, IsEditing(notes->State()));
    }
}

// The program's close and another main tab take the cards' rows as OK
// does: a required value left empty refuses before the object is stored,
// so the close's question speaks of the row being edited; No and the tab
// keep everything typed, and nothing is stored.
TEST_F(EditPaneRowsTest, AWayOutACardsRowRefusesOfItselfStoresNothing)
{
    Open(2);
    auto* holder = dynamic_cast<core::IUnsavedWork*>(static_cast<platform::ui::TCustomForm*>(e));
    ASSERT_NE(nullptr, holder);
    notes->FieldByName("FILENAME").SetRequired(true);
    enum class TWay { Close, Tab };
    for (const TWay way : {TWay::Close, TWay::Tab})
        for (const bool insert : {false, true}) {
            SCOPED_TRACE(std::string(way == TWay::Close ? "the program's close" : "another tab") +
                         (insert ? ", a new object" : ", a stored object"));
            DropNewObjects();
            TDialogService::Reset();
            EditObject(insert, "Spring");
            TypeNote("Greased");
            TDialogService::AnswerMessage(platform::ui::mrOk); // the refusal
            if (way == TWay::Close)
                TDialogService::AnswerMessage(platform::ui::mrNo);
            EXPECT_FALSE(way == TWay::Close ? holder->SaveOrDropUnsavedWork()
                                            : e->TabChanging(e->MainContainer.get()));
            EXPECT_EQ(0, TDialogService::PendingAnswers());
            ASSERT_EQ(way == TWay::Close ? 2u : 1u, TDialogService::Shown().size());
            EXPECT_EQ("Field 'FILENAME' must have a value", TDialogService::Shown()[0].text);
            if (way == TWay::Close) {
                EXPECT_EQ("The row being edited in \"" + e->Caption() +
                              "\" cannot be saved.\r\nClose the program without it?",
                          TDialogService::Shown()[1].text);
            }
            EXPECT_TRUE(e->EditMode());
            EXPECT_TRUE(IsEditing(Main()->tb->State()));
            EXPECT_EQ("Spring", Main()->tb->FieldByName("TITLE").AsString());
            EXPECT_TRUE(IsEditing(notes->State()));
            EXPECT_EQ("Greased", TypedNote());
            EXPECT_EQ("Bolt", Title(bolt));
            EXPECT_EQ(0, Objects("Spring"));
            EXPECT_EQ(0, AllNotes());
            e->CancelEdit();
        }
}

// Another folder or another main tab takes the card with it: its typed
// note is posted after the object's row. Refused, the error is shown and
// the folder or tab stays with the object stored and the note typed;
// accepted, both are stored and the way out goes on.
TEST_F(EditPaneRowsTest, AnotherFolderOrTabPostsTheCardsRowsOrStaysWithThemTyped)
{
    Open(2);
    enum class TWay { Folder, Tab };
    for (const TWay way : {TWay::Tab, TWay::Folder}) {
        SCOPED_TRACE(way == TWay::Folder ? "another folder" : "another tab");
        Exec("delete from KSN$OBJNOTE");
        if (way == TWay::Folder) {
            // The folder tree beside the object's folder, the folder left
            // open; another folder is then a click away.
            e->ShowRoot(true);
            e->timer->SetEnabled(false);
        }
        const char* const typed = way == TWay::Folder ? "Spring" : "Hex";
        EditObject(false, typed);
        TypeNote("Greased");
        platform::ui::TTreeNode* other = nullptr;
        for (platform::ui::TTreeNode* n : e->tvMain->Items().AllNodes())
            if (TfmExplorer::NodeID(n) == bare)
                other = n;
        const auto leave = [&] {
            if (way == TWay::Tab)
                return e->TabChanging(e->MainContainer.get());
            EXPECT_NE(nullptr, other) << "the tree has no other folder";
            if (!other)
                return false;
            e->tvMain->SetSelected(other);
            e->timer->Expire();
            return e->SharedConf->OpenedObjectID == bare;
        };
        for (const bool refused : {true, false}) {
            SCOPED_TRACE(refused ? "refused" : "accepted");
            TDialogService::Reset();
            refuse = refused;
            if (refused)
                TDialogService::AnswerMessage(platform::ui::mrOk);
            EXPECT_EQ(!refused, leave());
            EXPECT_EQ(0, TDialogService::PendingAnswers());
            EXPECT_EQ(refused ? 1u : 0u, TDialogService::Shown().size());
            EXPECT_EQ(refused ? "-" : "Greased", StoredNotes());
            EXPECT_EQ(typed, Title(bolt)) << "the object is not stored before its card's row";
            if (refused) {
                EXPECT_TRUE(e->EditMode());
                EXPECT_TRUE(IsEditing(notes->State()));
                EXPECT_EQ("Greased", TypedNote());
                EXPECT_EQ(folder, e->SharedConf->OpenedObjectID);
            }
        }
        if (way == TWay::Tab) {
            // Back on the first tab for the next way.
            e->tbcView->SetTabIndex(1);
            e->TabChanged(e->MainContainer.get());
        }
    }
}

// The object's own post refused after a card's note was typed: no note is
// stored (the card's post commits), and the pane's Cancel leaves none.
TEST_F(EditPaneRowsTest, ARefusedObjectStoresNoneOfItsCardsRows)
{
    Open();
    const auto systems = Main()->tb->BeforePost;
    bool refuseObject = false;
    Main()->tb->BeforePost = [&](platform::data::TDataSet* d) {
        if (refuseObject)
            throw platform::base::Exception("The object is refused.");
        if (systems)
            systems(d);
    };
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "a new object" : "a stored object");
        DropNewObjects();
        EditObject(insert, "Spring");
        TypeNote("Greased");
        refuseObject = true;
        EXPECT_EQ("The object is refused.", PostEditError());
        EXPECT_TRUE(e->EditMode());
        EXPECT_EQ(0, AllNotes()) << "a card's row is stored without its object";
        EXPECT_EQ("Greased", TypedNote());
        refuseObject = false;
        e->CancelEdit();
        EXPECT_FALSE(e->EditMode());
        EXPECT_EQ(0, AllNotes());
        EXPECT_EQ("Bolt", Title(bolt));
        EXPECT_EQ(0, Objects("Spring"));
    }
}

// The side tab strip only hides the card: its typed note is neither stored
// (for a new object it would go on no object at all) nor lost, and the
// pane's Cancel drops it.
TEST_F(EditPaneRowsTest, ASideTabChangeLeavesTheCardsRowsTyped)
{
    Open();
    for (const bool insert : {true, false}) {
        SCOPED_TRACE(insert ? "a new object" : "a stored object");
        DropNewObjects();
        EditObject(insert, "Spring");
        TypeNote("Greased");
        EXPECT_TRUE(e->TabChanging(e->LeftContainer()));
        EXPECT_EQ(0, AllNotes()) << "the side tab stored the card's row";
        EXPECT_TRUE(e->EditMode());
        EXPECT_TRUE(IsEditing(notes->State()));
        EXPECT_EQ("Greased", TypedNote());
        e->CancelEdit();
        EXPECT_EQ(0, AllNotes());
        EXPECT_EQ(0, Objects("Spring"));
        EXPECT_EQ("Bolt", Title(bolt));
        card->ShowFrame();
    }
}

// A new object with nothing typed in its own fields but a note typed in its
// card: the program's close or another main tab stores the object as OK
// does, with the note on it, not on the row the cursor lands on.
TEST_F(EditPaneRowsTest, ACardsRowTypedMakesAnUntouchedNewObjectStored)
{
    Open(2);
    auto* holder = dynamic_cast<core::IUnsavedWork*>(static_cast<platform::ui::TCustomForm*>(e));
    ASSERT_NE(nullptr, holder);
    enum class TWay { Close, Tab };
    for (const TWay way : {TWay::Close, TWay::Tab}) {
        SCOPED_TRACE(way == TWay::Close ? "the program's close" : "another tab");
        DropNewObjects();
        TDialogService::Reset();
        ASSERT_TRUE(Main()->tb->Locate("ID", TVariant(bolt)));
        ASSERT_EQ(e, e->OpenInsertRecord());
        TypeNote("Greased");
        EXPECT_TRUE(way == TWay::Close ? holder->SaveOrDropUnsavedWork() : e->TabChanging(e->MainContainer.get()));
        EXPECT_EQ(0u, TDialogService::Shown().size());
        EXPECT_EQ(1, NewObjectsNotes()) << "the note is not on the new object";
        EXPECT_EQ(1, AllNotes());
        EXPECT_FALSE(e->EditMode());
        EXPECT_FALSE(IsEditing(notes->State()));
    }
}

// A new object stored and its card's note refused keeps the pane in edit;
// the note mended, another main tab stores it and ends the edit, so the
// next folder's row is not opened for editing.
TEST_F(EditPaneRowsTest, ACardsRowStoredLaterEndsTheEditOfTheStoredNewObject)
{
    Open(2);
    EditObject(true, "Washer");
    TypeNote("Greased");
    refuse = true;
    EXPECT_THROW(e->PostEdit(), platform::base::Exception);
    ASSERT_TRUE(e->EditMode());
    ASSERT_FALSE(IsEditing(Main()->tb->State()));
    refuse = false;
    EXPECT_TRUE(e->TabChanging(e->MainContainer.get()));
    EXPECT_EQ("Greased", StoredNotes());
    EXPECT_FALSE(e->EditMode()) << "the pane stays in edit over no row being edited";
}

// The explorer's Post posts a row a script inserted into a card's data set
// even with nothing typed into it; a new row the card's grid opened by
// itself and nobody typed into is dropped, as the grid drops it.
TEST_F(EditPaneRowsTest, PostKeepsAScriptsNewRowAndDropsTheGridsUntouchedOne)
{
    Open();
    const struct
    {
        const char* what;
        bool byScript;
        int stored;
    } cases[] = {
        {"a script's insert", true, 1},
        {"the grid's own new row", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from KSN$OBJNOTE");
        EditObject(false, "Spring");
        if (c.byScript) {
            notes->Insert();
        } else {
            ASSERT_TRUE(grid->GridKey(platform::ui::VK_INSERT, 0));
        }
        ASSERT_EQ(platform::data::TDataSetState::dsInsert, notes->State());
        e->PostEdit();
        EXPECT_FALSE(IsEditing(notes->State()));
        EXPECT_EQ(c.stored, ScalarInt("select count(*) from KSN$OBJNOTE where ObjID=" + std::to_string(bolt)));
        EXPECT_EQ("Spring", Title(bolt));
    }
}

} // namespace
