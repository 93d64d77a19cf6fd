/*
 * Tests the shared find-line window and SearchDataSet, which look for a text in a grid's data set.
 * The search moves field by field and then record by record. It never matches hidden or Boolean
 * fields, and it leaves the cursor where it is when nothing matches. The window keeps the last
 * text, the search direction and a history of texts between searches. The fixture frees that
 * window and resets the dialog service before and after each test, so no text, history or queued
 * answer carries over. Modal answers and message answers are queued before each search.
 */
#include "objects/TfmFindLine.h"

#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lists.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace orv::platform;
using namespace orv::objects;

namespace {

class FindLineTest : public db::test::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The rows are built for the searches. "apple" appears in NAME of record 1, in the
        // upper-case CODE of record 2 and in CODE of record 4. "findme" is only in NOTE, which is
        // hidden below, and only record 3 is ripe.
        ExecSQL("create table FRUIT (ID integer not null primary key, NAME varchar(20), CODE varchar(20), "
                "NOTE varchar(20), RIPE boolean)");
        ExecSQL("insert into FRUIT values (1, 'Apple', 'x1', 'findme', false)");
        ExecSQL("insert into FRUIT values (2, 'Banana', 'APPLE-2', null, false)");
        ExecSQL("insert into FRUIT values (3, 'Cherry', 'c3', null, true)");
        ExecSQL("insert into FRUIT values (4, 'Date', 'apple', null, false)");
        ui::TDialogService::Reset();
        // Freeing the shared window before the data set is built means the first search here
        // always has an empty text.
        FreeFindLine();
        ds = std::make_unique<data::TIBDataSet>();
        ds->SetDatabase(&Db());
        ds->SetTransaction(&Tr());
        ds->SelectSQL().SetText("select ID, NAME, CODE, NOTE, RIPE from FRUIT order by ID");
        source = std::make_unique<data::TDataSource>();
        source->SetDataSet(ds.get());
        grid = std::make_unique<grid::TDBGrid>(nullptr);
        grid->SetDataSource(source.get());
        ds->Open();
        ds->FieldByName("NOTE").SetVisible(false);
    }
    void TearDown() override
    {
        // The window goes first, then the grid, the source and the data set, in the reverse order
        // of the links between them.
        FreeFindLine();
        grid.reset();
        source.reset();
        ds.reset();
        ui::TDialogService::Reset();
        DatabaseTest::TearDown();
    }

    // Gives the cursor as record number and selected field name, with "-" when no field is
    // selected.
    std::string Where()
    {
        data::TField* f = grid->SelectedField();
        return std::to_string(ds->RecNo()) + ":" + (f ? f->FieldName() : "-");
    }

    std::unique_ptr<data::TIBDataSet> ds;
    std::unique_ptr<data::TDataSource> source;
    std::unique_ptr<grid::TDBGrid> grid;
};

} // namespace

TEST_F(FindLineTest, SearchWalksFieldsThenRecordsAndStaysPutWhenNothingMatches)
{
    struct Step
    {
        const char* what;
        const char* dialogText; // answered in the dialog; nullptr: no dialog expected
        bool showDialog;
        // Direction 0 is used for find next and 2 for find previous, as the step texts say.
        std::uint8_t direction;
        const char* where;
        bool notFound;
        // Chosen in the dialog before it is accepted.
        bool entireScope = false;
        bool backward = false;
    };
    // Traced on the fixture's rows: "apple" is found at NAME of 1, then CODE of 2, then CODE of 4.
    // Nothing follows 4, so the cursor stays there, and a backward search returns to 2. "findme"
    // is only in the hidden NOTE and TRUE only in the Boolean RIPE, so neither moves the cursor.
    const Step steps[] = {
        {"the first search shows the dialog even as find next", "apple", false, 0, "1:NAME", false},
        {"find next goes on with the next field, then records", nullptr, false, 0, "2:CODE", false},
        {"case does not matter", nullptr, false, 0, "4:CODE", false},
        {"no further match leaves the cursor", nullptr, false, 0, "4:CODE", true},
        {"find previous walks back", nullptr, false, 2, "2:CODE", false},
        {"hidden fields never match", "findme", true, 1, "2:CODE", true},
        {"Boolean fields never match", "TRUE", true, 1, "2:CODE", true},
        // From the cursor (record 2) the next "apple" is the record's own code.
        {"an entire-scope search starts at the first record", "apple", true, 0, "1:NAME", false, true},
        // From the cursor (record 1) backward the first "apple" is that record's name.
        {"an entire-scope backward search starts at the last record", "apple", true, 0, "4:CODE", false, true, true},
        // Hiding the window put it back to forward from the cursor.
        {"the next dialog starts from the cursor again", "apple", true, 0, "4:CODE", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const size_t shownBefore = ui::TDialogService::Shown().size();
        bool dialogShown = false;
        if (s.dialogText) {
            // The queued handler runs when the window is shown modally. It sets the text and
            // options as a person would, then accepts.
            ui::TCustomForm::AnswerModal([&](ui::TCustomForm&) {
                dialogShown = true;
                FindLine()->SetText(s.dialogText);
                if (s.entireScope)
                    FindLine()->SetEntireScope(true);
                if (s.backward)
                    FindLine()->SetDirection(2);
                FindLine()->Accept();
            });
        }
        // A search that finds nothing shows one message, and an OK is queued for it.
        if (s.notFound)
            ui::TDialogService::AnswerMessage(ui::mrOk);
        SearchDataSet(s.showDialog, *ds, grid.get(), s.direction);
        EXPECT_EQ(s.dialogText != nullptr, dialogShown);
        EXPECT_EQ(s.where, Where());
        const auto& shown = ui::TDialogService::Shown();
        // Exactly one message is shown for each failed search and none for a successful one.
        EXPECT_EQ(s.notFound ? shownBefore + 1 : shownBefore, shown.size());
        if (s.notFound && !shown.empty()) {
            // The message puts the searched text after a carriage return.
            EXPECT_EQ("String not found\r" + FindLine()->Text(), shown.back().text);
        }
    }
}

TEST_F(FindLineTest, HistoryKeepsSixteenTextsMostRecentFirst)
{
    ui::TCustomForm::AnswerModal([](ui::TCustomForm&) {
        FindLine()->SetText("  t0 ");
        FindLine()->Accept();
    });
    SearchDataSet(true, *ds, grid.get(), 0);
    ui::TDialogService::Reset();
    TfmFindLine& f = *FindLine();
    EXPECT_EQ(std::vector<std::string>{"t0"}, f.History());
    EXPECT_EQ("t0", f.Text()) << "the text is kept trimmed";

    // After t1 to t16 the history holds 16 texts with t16 first. Adding the 16 texts pushes t0
    // out.
    for (int i = 1; i <= 16; ++i) {
        f.SetText("t" + std::to_string(i));
        f.Accept();
    }
    std::vector<std::string> history = f.History();
    ASSERT_EQ(16u, history.size());
    EXPECT_EQ("t16", history.front());
    EXPECT_EQ("t1", history.back()) << "the 17th text pushed the oldest out";

    // T5 matches t5 in another letter case, so the old entry is moved to the front as T5 and
    // nothing is dropped. t1 stays last.
    f.SetText("T5");
    f.Accept();
    history = f.History();
    ASSERT_EQ(16u, history.size()) << "a known text drops nothing";
    EXPECT_EQ("T5", history.front());
    EXPECT_EQ("t1", history.back());

    const size_t before = f.History().size();
    f.SetText("   ");
    f.Accept();
    EXPECT_EQ(before, f.History().size()) << "an empty text changes nothing";
}

// A cancelled window neither moves the cursor from record 3 nor shows a message.
TEST_F(FindLineTest, CancelledDialogLeavesEverything)
{
    ds->SetRecNo(3);
    ui::TCustomForm::AnswerModal([](ui::TCustomForm& f) { f.SetModalResult(ui::mrCancel); });
    SearchDataSet(false, *ds, grid.get(), 1);
    EXPECT_EQ(3, ds->RecNo());
    EXPECT_TRUE(ui::TDialogService::Shown().empty());
}

// The window comes up with the last text selected, so that typing replaces
// it instead of adding to it.
TEST_F(FindLineTest, TheDialogComesUpWithTheLastTextSelected)
{
    ui::TCustomForm::AnswerModal([](ui::TCustomForm&) {
        FindLine()->SetText("apple");
        FindLine()->Accept();
    });
    SearchDataSet(true, *ds, grid.get(), 0);
    std::string selected = "<not shown>";
    ui::TCustomForm::AnswerModal([&](ui::TCustomForm&) {
        // The find field's widget is taken as a combo box, whose line edit holds the selection.
        QLineEdit* edit = static_cast<QComboBox*>(FindLine()->cbFind->Widget())->lineEdit();
        selected = edit ? edit->selectedText().toStdString() : "<no text field>";
        FindLine()->Accept();
    });
    SearchDataSet(true, *ds, grid.get(), 0);
    EXPECT_EQ("apple", selected);
}
