// The table tree's dialogs in a database of two languages: every tab opened
// ("&Translate" loads a row per other language), nothing typed, and the
// dialog closed by Esc or by its frame's X goes without a question and
// stores nothing.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/WindowFrame.h"

#include "app/tests/OvmTestSupport.h"

#include <QApplication>
#include <QTreeView>
#include <QWidget>

#include <string>
#include <vector>

namespace orv::app::journeys {

TEST_F(JourneyTest, TableTreeDialogsOpenedAndLeftUntypedAskNothing)
{
    TDriver& d = Driver();
    InstallDatabase();
    // A second language is added only when the installed database has just one, so "&Translate"
    // has at least one other language to load a row for.
    if (Value("select count(*) from KSN$LANGUAGE") == "1")
        test::DatabaseExec(DatabasePath(),
                           "insert into VL_LANGUAGE (GID, LANG_CODE, LANGID, TITLE) values (0, 'QQ', 0, 'Other')");
    ASSERT_NE("1", Value("select count(*) from KSN$LANGUAGE"));
    // A view of the user master titled in every language.
    const std::string view = Value("select gen_id(KSN$GEN_SYSTEM, 1) from RDB$DATABASE");
    // The insert-select writes one translation per row of KSN$LANGUAGE, all titled "Archive", so
    // the view's node reads "Archive" whatever language the program shows.
    test::DatabaseExec(DatabasePath(), std::vector<std::string>{
        "insert into KSN$TABLEVIEW (VIEWID, PARENTVIEW, MASTERNAME, TABLENAME, VIEWGUID) values (" + view +
            ", 0, 'USER', 'KSN$USER', '{" + view + "}')",
        "insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) select 'KSN$TABLEVIEW', " + view +
            ", ID, 'Archive' from KSN$LANGUAGE"});
    QWidget* main = StartOvm();
    ASSERT_NE(nullptr, main);
    QTreeView* classes = OpenClassTree(main);
    ASSERT_NE(nullptr, classes);
    QWidget* designer = classes->window();
    ASSERT_TRUE(d.ClickTab(designer, "Table Tree"));
    QTreeView* tables = TDriver::TreeWithRoot(designer, "Shared Filters");
    ASSERT_NE(nullptr, tables);
    // Counts and lists from four tables are joined with '|' into one string, so a single
    // comparison catches a new view, a changed translation, a new style or an edited master.
    const std::string stored = "select (select count(*) from KSN$TABLEVIEW) || '|' || (select list(TITLE, ',') "
                               "from KSN$TRANSLATE_SYS) || '|' || (select count(*) from KSN$TABLESTYLE) || '|' || "
                               "(select list(NAME || coalesce(TITLE, '') || coalesce(NOTES, ''), ',') from "
                               "KSN$TABLEMASTER) from RDB$DATABASE";
    const std::string before = Value(stored);

    const struct
    {
        const char* name;
        std::vector<QString> node;
        const char* command;
        const char* title;
        std::vector<QString> tabs;
        bool esc; // else the frame's X
    } cases[] = {
        {"view_esc", {"USER", "Archive"}, "Properties", "View Properties", {"General", "Translate"}, true},
        {"view_x", {"USER", "Archive"}, "Properties", "View Properties", {"Translate", "General"}, false},
        {"new_view_esc", {"USER"}, "Add View", "Insert View", {"Translate"}, true},
        {"new_view_x", {"USER"}, "Add View", "Insert View", {"Translate", "General"}, false},
        {"master_esc", {"USER"}, "Properties", "Master properties", {"Style", "Notes"}, true},
        {"master_x", {"USER"}, "Properties", "Master properties", {"Style", "Notes", "General"}, false},
    };
    // SCOPED_TRACE puts the case's name on every failure inside the loop, since all six cases
    // share the same assertions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex node = d.OpenPath(tables, c.node);
        ASSERT_TRUE(node.isValid());
        bool left = false;
        // The handler is set before the menu command at the next step, so it is waiting when the
        // dialog appears; if a tab cannot be clicked it returns with left still false, and the
        // wait below fails.
        d.WhenShown(c.title, [&](QWidget& box) {
            for (const QString& tab : c.tabs)
                if (!d.ClickTab(&box, tab))
                    return;
            d.Shot(&box, std::string(c.name) + "_pages_opened");
            // Esc goes to whatever widget holds the focus, as a key pressed by a person would.
            left = c.esc ? d.Key(QApplication::focusWidget(), Qt::Key_Escape)
                         : ClickFrameButton(d, &box, TFrameButton::Close);
        });
        ASSERT_TRUE(d.ChooseContextMenu(tables->viewport(), tables->visualRect(node).center(), c.command));
        // The window lookup by title gives null once the dialog is gone.
        ASSERT_TRUE(d.WaitUntil([&] { return !TDriver::Window(c.title); }, "the dialog to close"));
        EXPECT_TRUE(left);
        EXPECT_EQ(0, d.PendingAnswers());
        EXPECT_EQ(before, Value(stored));
    }
    d.Shot(designer, "nothing_asked");
}

} // namespace orv::app::journeys
