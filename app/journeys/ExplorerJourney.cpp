// The explorer on a fresh database: every folder of its tree opens without
// an error and with titled columns; an object is added, edited and deleted;
// its title, translation and notes are set in its properties; the folder's
// print command answers.
#include "app/journeys/JourneyTest.h"

#include "platform/base/Text.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>

#include <deque>
#include <set>
#include <string>

namespace orv::app::journeys {

namespace {

// Collects the grid's header texts in column order; a null grid gives an empty list, because the
// loop condition tests the grid before it asks its model.
std::vector<std::string> Titles(QTableView* grid)
{
    std::vector<std::string> titles;
    for (int c = 0; grid && c < grid->model()->columnCount(); ++c)
        titles.push_back(grid->model()->headerData(c, Qt::Horizontal).toString().toStdString());
    return titles;
}

} // namespace

TEST_F(JourneyTest, Explorer)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);

    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* explorer = d.WaitForWindow("Explorer");
    ASSERT_NE(nullptr, explorer);
    auto* tree = explorer->findChild<QTreeWidget*>();
    ASSERT_TRUE(tree && tree->isVisible());
    // The tree has a single top-level item, already expanded when the explorer opens, so its
    // children can be queued without pressing a key.
    ASSERT_EQ(1, tree->topLevelItemCount());
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_TRUE(root->isExpanded());
    d.Shot(explorer, "root");

    // Every folder, opened with a click and its branch with the tree's key.
    auto open = [&](QTreeWidgetItem* item) {
        // The item is scrolled into view first, so that the centre of its visual rect lies inside
        // the viewport and the click lands on the item.
        tree->scrollToItem(item);
        const QString title = item->text(0);
        // A folder counts as open once the explorer's title starts with "Explorer - " and the
        // folder's title; startsWith lets the title carry more text after it.
        return d.Click(tree->viewport(), tree->visualItemRect(item).center()) &&
               d.WaitUntil([&] { return explorer->windowTitle().startsWith("Explorer - " + title); },
                           "the folder \"" + title.toStdString() + "\" to open");
    };
    // Matches a header made only of capitals, digits, underscores and dollars, such as "TITLE" or
    // "KSN$OBJ", which marks a column left under its stored name; "Home folder" does not match.
    const QRegularExpression rawName("^[A-Z0-9_$]+$");
    // Breadth-first walk: pending holds items not yet opened, and opened holds the titles already
    // visited.
    std::deque<QTreeWidgetItem*> pending;
    std::set<std::string> opened;
    for (int i = 0; i < root->childCount(); ++i)
        pending.push_back(root->child(i));
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.front();
        pending.pop_front();
        const std::string title = item->text(0).toStdString();
        // Every failure inside this iteration is reported with the folder's title attached.
        SCOPED_TRACE(title);
        ASSERT_FALSE(title.empty()) << "a folder without a title";
        // insert reports false when the title is already in the set, so two folders with the same
        // title anywhere in the tree fail here.
        ASSERT_TRUE(opened.insert(title).second) << "a folder listed twice";
        ASSERT_TRUE(open(item));
        // The accounts root shows no account page; every other folder lists
        // its objects under titled columns.
        QTableView* grid = TDriver::Grid(explorer);
        if (title != "Accounts") {
            ASSERT_NE(nullptr, grid) << "the folder shows nothing";
            for (const std::string& t : Titles(grid))
                EXPECT_FALSE(rawName.match(QString::fromStdString(t)).hasMatch()) << "a column titled " << t;
        }
        if (title == "System Users") {
            // Columns that hold objects show the objects' titles.
            const int row = TDriver::RowShowing(grid, "SYSDBA");
            ASSERT_GE(row, 0);
            EXPECT_EQ("Start Menu", TDriver::Cell(grid, row, "Menu"));
            EXPECT_EQ("SYSDBA", TDriver::Cell(grid, row, "Home folder"));
        }
        if (title == "System Users" || title == "Language")
            d.Shot(explorer, platform::base::LowerCase(title == "Language" ? title : "users"));
        // A branch whose children load only on expanding shows the indicator with no children yet.
        // Key_Right expands the current item, which the click in open made current, and the
        // children are read only after isExpanded turns true.
        if (item->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator || item->childCount() > 0) {
            ASSERT_TRUE(d.Key(tree, Qt::Key_Right));
            ASSERT_TRUE(d.WaitUntil([&] { return item->isExpanded(); }, "the branch to open"));
            // Children go to the back of the queue, so they are visited after the rest of the
            // current level.
            for (int i = 0; i < item->childCount(); ++i)
                pending.push_back(item->child(i));
        }
    }
    // These folders are reached only through expanded branches, so each must have been opened
    // exactly once.
    for (const char* deep : {"Language", "Link Databases", "Start Menu", "SYSDBA"})
        EXPECT_EQ(1u, opened.count(deep)) << deep << " was not reached";
    d.Shot(explorer, "all_folders");

    // A new object in Goods, typed into the editing window.
    QTreeWidgetItem* goods = tree->findItems("Goods", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    // findItems searches the whole tree, and value(0) gives null when no item matches.
    ASSERT_NE(nullptr, goods);
    ASSERT_TRUE(open(goods));
    // Looks up, by its system name, the value that objects of the Goods folder carry in obj.GID;
    // the new object is found through it below.
    const std::string goodsId = Value("select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
                                      "where g.GID = 0 and g.Name = 'SYS' and n.Name = 'ITEM'");
    ASSERT_TRUE(d.Click(d.HintedButton(explorer, "Insert object")));
    QWidget* editor = nullptr;
    // The assignment inside the lambda keeps the window that was found in editor once the wait
    // succeeds.
    ASSERT_TRUE(d.WaitUntil([&] { return (editor = TDriver::OtherWindow("Explorer", explorer)) != nullptr; }, "the editing window"));
    ASSERT_TRUE(d.Type(d.Field(editor, "Title"), "Washer"));
    d.Shot(editor, "new_object");
    ASSERT_TRUE(d.ClickButton(editor, "OK"));
    ASSERT_TRUE(d.WaitUntilClosed(editor, "the editing window"));
    // The ID of the stored object, or an empty string when no row matched; later queries select by
    // it.
    const std::string washer = Value("select ID from obj where GID=" + goodsId + " and TITLE='Washer'");
    ASSERT_NE("", washer) << "the new object was not stored";
    QTableView* grid = TDriver::Grid(explorer);
    ASSERT_NE(nullptr, grid);
    // The list can refresh after the window has closed, so it is waited for and not checked at
    // once.
    ASSERT_TRUE(d.WaitUntil([&] { return TDriver::RowShowing(grid, "Washer") >= 0; }, "the new object in the list"));
    d.Shot(explorer, "inserted");

    // Edited in the same way.
    auto cell = [&](const QString& text) { return TDriver::CellOf(grid, text); };
    ASSERT_TRUE(d.ChooseRow(grid, "Washer"));
    ASSERT_TRUE(d.Click(d.HintedButton(explorer, "Modify object")));
    ASSERT_TRUE(d.WaitUntil([&] { return (editor = TDriver::OtherWindow("Explorer", explorer)) != nullptr; }, "the editing window"));
    QWidget* title = d.Field(editor, "Title");
    EXPECT_EQ("Washer", TDriver::Text(title).toStdString());
    ASSERT_TRUE(d.Type(title, "Spring washer"));
    ASSERT_TRUE(d.ClickButton(editor, "OK"));
    ASSERT_TRUE(d.WaitUntilClosed(editor, "the editing window"));
    // The edit is read back from the database, not from the list, which is checked next.
    EXPECT_EQ("Spring washer", Value("select TITLE from obj where ID=" + washer));
    ASSERT_TRUE(d.WaitUntil([&] { return TDriver::RowShowing(grid, "Spring washer") >= 0; }, "the edited title in the list"));
    d.Shot(explorer, "edited");

    // Its properties: the title, its English translation and a note.
    ASSERT_TRUE(d.ChooseContextMenu(grid->viewport(), cell("Spring washer"), "Properties"));
    QWidget* props = d.WaitForWindow("Spring washer - Object properties");
    ASSERT_NE(nullptr, props);
    QWidget* caption = d.Field(props, "Caption");
    EXPECT_EQ("Spring washer", TDriver::Text(caption).toStdString());
    ASSERT_TRUE(d.Type(caption, "Disc spring"));
    // Apply stores the title without closing the window, so the database is checked straight away.
    ASSERT_TRUE(d.ClickButton(props, "Apply"));
    EXPECT_EQ("Disc spring", Value("select TITLE from obj where ID=" + washer));
    d.Shot(props, "properties_title");

    ASSERT_TRUE(d.ClickTab(props, "Translate"));
    // The language row for English, used as LANGID in KSN$TRANSLATE.
    const std::string english = Value("select ID from VL_LANGUAGE where LANG_CODE='ENG' and LANGID=0");
    ASSERT_NE("", english);
    ASSERT_TRUE(d.Type(d.Field(props, "English"), "Belleville washer"));
    ASSERT_TRUE(d.ClickButton(props, "Save"));
    EXPECT_EQ("Belleville washer",
              Value("select TITLE from KSN$TRANSLATE where OBJID=" + washer + " and LANGID=" + english));
    d.Shot(props, "properties_translation");

    // A note: a new row in the notes list, its text typed under it.
    ASSERT_TRUE(d.ClickTab(props, "Notes"));
    QTableView* notes = TDriver::Grid(props);
    ASSERT_NE(nullptr, notes);
    // The click gives the notes grid focus, so that Insert adds a row to it.
    ASSERT_TRUE(d.Click(notes->viewport()));
    ASSERT_TRUE(d.Key(notes, Qt::Key_Insert));
    auto* memo = props->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(memo && memo->isVisible());
    ASSERT_TRUE(d.Type(memo, "Sold in packs of 100"));
    // A single row is expected, because the new object had no notes before.
    EXPECT_EQ(1, notes->model()->rowCount()) << "a new note in the list";
    EXPECT_EQ("Sold in packs of 100", TDriver::Text(memo).toStdString());
    d.Shot(props, "properties_notes");
    // Another page keeps the note; a translation typed and not saved on
    // its page is stored by OK with the rest.
    ASSERT_TRUE(d.ClickTab(props, "Translate"));
    // The note is already stored once the page changes, before OK is pressed.
    EXPECT_EQ("Sold in packs of 100", Value("select NOTETEXT from KSN$OBJNOTE where OBJID=" + washer));
    ASSERT_TRUE(d.Type(d.Field(props, "English"), "Cup spring"));
    d.Shot(props, "properties_translation_typed");
    // Esc asks about what was typed; its Cancel keeps the window as it was.
    std::string question;
    // The handler answers the next "Confirm" box. The wait on PendingAnswers below holds until
    // this answer has been used.
    d.WhenShown("Confirm", [&](QWidget& box) {
        question = TDriver::Text(&box).toStdString();
        d.Shot(&box, "properties_esc_asks");
        d.ClickButton(&box, "Cancel");
    });
    ASSERT_TRUE(d.Key(d.Field(props, "English"), Qt::Key_Escape));
    ASSERT_TRUE(d.WaitUntil([&] { return d.PendingAnswers() == 0; }, "the question about the typed input"));
    EXPECT_NE(std::string::npos, question.find("Save the changes")) << question;
    EXPECT_TRUE(props->isVisible()) << "Cancel closed the properties";
    EXPECT_EQ("Cup spring", TDriver::Text(d.Field(props, "English")).toStdString());
    ASSERT_TRUE(d.ClickButton(props, "OK"));
    ASSERT_TRUE(d.WaitUntilClosed(props, "the properties"));
    EXPECT_EQ("Sold in packs of 100", Value("select NOTETEXT from KSN$OBJNOTE where OBJID=" + washer));
    EXPECT_EQ("Cup spring", Value("select TITLE from KSN$TRANSLATE where OBJID=" + washer + " and LANGID=" + english));

    // The list shows the new title without being read again by hand.
    EXPECT_EQ(-1, TDriver::RowShowing(grid, "Spring washer"));
    ASSERT_LE(0, TDriver::RowShowing(grid, "Disc spring")) << "the new title in the list";
    d.Shot(explorer, "renamed");
    // With the properties closed, the explorer is brought forward so that the toolbar click below
    // reaches it.
    ASSERT_TRUE(d.Activate(explorer));

    // The folder's print command: a fresh database has no print forms, and
    // the command says so.
    std::string said;
    d.WhenShown("Information", [&](QWidget& box) {
        said = TDriver::Text(&box).toStdString();
        d.Shot(&box, "print");
        d.ClickButton(&box, "OK");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(explorer, "Print document (Ctrl+P)")));
    // A position of 0 means the message begins with this sentence.
    EXPECT_EQ(0u, said.find("The view has no print forms.")) << said;
    EXPECT_NE(std::string::npos, said.find("Tools > Designer, page \"Table Tree\"")) << said;

    // And deleted, after the question.
    ASSERT_TRUE(d.ChooseRow(grid, "Disc spring"));
    std::string asked;
    d.WhenShown("Confirm", [&](QWidget& box) {
        asked = TDriver::Text(&box).toStdString();
        d.Shot(&box, "delete_question");
        d.ClickButton(&box, "Yes");
    });
    ASSERT_TRUE(d.Click(d.HintedButton(explorer, "Delete object")));
    // The question is answered during the click, so asked is already set when the click returns.
    EXPECT_EQ("Delete current record", asked);
    // The object's row is gone from KSN$OBJ itself, not only from the list.
    EXPECT_EQ("0", Value("select count(*) from KSN$OBJ where ID=" + washer));
    ASSERT_TRUE(d.WaitUntil([&] { return TDriver::RowShowing(grid, "Disc spring") < 0; }, "the object to leave the list"));
    d.Shot(explorer, "deleted");
    // Every answer registered with WhenShown has been used, so no expected box failed to appear.
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_TRUE(d.CloseWindow(explorer));
    ASSERT_TRUE(d.WaitUntilClosed(explorer, "the explorer"));
}

} // namespace orv::app::journeys
