// A job that runs past half a second shows "Please wait": the explorer it
// disabled takes no close while the job runs (its X brings the wait window
// forward), the wait window's X asks the job to stop, and when the job ends
// every window takes clicks again.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/WindowFrame.h"

#include "app/tests/OvmTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>

#include <string>
#include <vector>

namespace orv::app::journeys {

bool TDriver::CtrlClick(QWidget* target, QPoint at)
{
    Doing("Ctrl+click " + (target ? target->objectName().toStdString() : std::string("nothing")));
    constexpr int left = 1;
    const unsigned long ctrl = TXInput::KeySymOf(Qt::Key_Control);
    return target && Gesture(
                         target, at, left, "the Ctrl+click",
                         [&](QPoint) {
                             m_input.Key(ctrl, true);
                             m_input.Button(left, true);
                             m_input.Button(left, false);
                             m_input.Key(ctrl, false);
                         },
                         2);
}

namespace {

constexpr int Parts = 10;

// A folder "Spare parts" under Goods over a table of its own, whose rows
// each take a while to store: a recalculation of them all runs for
// seconds. Each store counts itself in the row.
void ConfigureSlowParts(const std::string& path)
{
    const int last = std::stoi(test::DatabaseValue(
        path, "select gen_id(gen_obj, " + std::to_string(Parts + 1) + ") from RDB$DATABASE"));
    const std::string folder = std::to_string(last - Parts);
    std::vector<std::string> sql = {
        "create table SPARE (ID integer not null primary key, GID integer, CODE varchar(20), STORED integer)",
        "create trigger SPARE_SLOW for SPARE before update as declare i integer = 0; begin "
        "while (i < 1500000) do i = i + 1; new.STORED = coalesce(old.STORED, 0) + 1; end",
        "insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('SPARE', 'ID', 'GID')",
        "insert into KSN$TableMaster (NAME, TITLE, TableName) values ('SPARES', 'Spares', 'SPARE')",
        "insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID) values (901, 0, 'SPARES', "
        "'SPARE', '{6D2E8081-3C5B-4D66-AF8F-1B3C8D2EAF02}')",
        "insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + folder +
            ", 1, 0, (select OBJID from KSN$OBJNAME where NAME = 'ITEM'))",
        "execute procedure KSN$UPDATE_TRANSLATE " + folder + ", 0, 'Spare parts'",
        "update KSN$GROUP set ViewID = 901 where ID = " + folder,
    };
    for (int i = 1; i <= Parts; ++i) {
        const std::string part = std::to_string(last - Parts + i);
        sql.push_back("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + part + ", 0, 0, " + folder + ")");
        sql.push_back("execute procedure KSN$UPDATE_TRANSLATE " + part + ", 0, 'Part " + std::to_string(i) + "'");
        sql.push_back("insert into SPARE (ID, GID, CODE) values (" + part + ", " + folder + ", 'P-" +
                      std::to_string(i) + "')");
    }
    test::DatabaseExec(path, sql);
}

} // namespace

TEST_F(JourneyTest, TheWaitWindowsCloseStopsTheJobAndGivesTheWindowsBack)
{
    TDriver& d = Driver();
    InstallDatabase();
    ConfigureSlowParts(DatabasePath());
    QWidget* main = StartOvm();
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* explorer = d.WaitForWindow("Explorer");
    ASSERT_NE(nullptr, explorer);
    auto* tree = explorer->findChild<QTreeWidget*>();
    ASSERT_NE(nullptr, tree);
    QTreeWidgetItem* goods = tree->findItems("Goods", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(nullptr, goods);
    ASSERT_TRUE(d.Click(tree->viewport(), tree->visualItemRect(goods).center()));
    ASSERT_TRUE(d.Key(tree, Qt::Key_Right));
    ASSERT_TRUE(d.WaitUntil([&] { return goods->isExpanded(); }, "Goods to open"));
    QTreeWidgetItem* folder = nullptr;
    for (int i = 0; i < goods->childCount(); ++i)
        if (goods->child(i)->text(0) == "Spare parts")
            folder = goods->child(i);
    ASSERT_NE(nullptr, folder);
    ASSERT_TRUE(d.Click(tree->viewport(), tree->visualItemRect(folder).center()));
    ASSERT_TRUE(d.WaitUntil([&] { return explorer->windowTitle().startsWith("Explorer - Spare parts"); },
                            "the folder to open"));
    QTableView* grid = TDriver::Grid(explorer);
    ASSERT_NE(nullptr, grid);
    ASSERT_TRUE(d.WaitUntil([&] { return grid->model()->rowCount() == Parts; }, "the parts' rows"));

    // Every row picked with Ctrl held.
    for (int i = 1; i <= Parts; ++i) {
        const QString code = "P-" + QString::number(i);
        const QPoint at = TDriver::CellOf(grid, code);
        ASSERT_GE(at.x(), 0) << code.toStdString();
        grid->scrollTo(grid->indexAt(at));
        ASSERT_TRUE(d.CtrlClick(grid->viewport(), TDriver::CellOf(grid, code)));
    }
    d.Shot(explorer, "rows_picked");

    // While the job runs: the explorer's X brings the wait window forward
    // and closes nothing; the wait window's X asks the job to stop.
    bool waitShown = false;
    bool explorerStayed = false;
    bool waitInFront = false;
    bool waitStayed = false;
    d.WhenShown("Please wait", [&](QWidget& wait) {
        waitShown = true;
        d.Shot(&wait, "please_wait");
        d.Shot(nullptr, "please_wait_screen");
        if (!ClickCloseOfWaitingWindow(d, explorer, &wait))
            return;
        explorerStayed = explorer->isVisible();
        waitInFront = d.WaitUntil([&] { return wait.isActiveWindow(); }, "the wait window to come forward");
        d.Shot(nullptr, "explorer_x_during_job");
        if (!ClickFrameButton(d, &wait, TFrameButton::Close))
            return;
        waitStayed = wait.isVisible();
        d.Shot(&wait, "wait_x_clicked");
    });
    // The menu of the current row (the last picked): a click on another
    // row would leave only that one picked.
    QMenu* menu = d.OpenContextMenu(grid->viewport(), TDriver::CellOf(grid, "P-" + QString::number(Parts)));
    ASSERT_NE(nullptr, menu);
    ASSERT_TRUE(d.ChooseItem(menu, "Tools"));
    QMenu* tools = nullptr;
    ASSERT_TRUE(d.WaitUntil(
        [&] {
            tools = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return tools && tools != menu && tools->isVisible();
        },
        "the Tools menu"));
    ASSERT_TRUE(d.ChooseItem(tools, "Recalc"));
    ASSERT_TRUE(d.WaitUntil([&] { return waitShown && !TDriver::Window("Please wait"); }, "the job to end"));
    EXPECT_EQ(0, d.PendingAnswers());
    EXPECT_TRUE(explorerStayed) << "the explorer's X closed it under the job";
    EXPECT_TRUE(waitInFront);
    EXPECT_TRUE(waitStayed) << "the wait window's X hid it while the job ran";

    // The job stopped short of the last row; every window takes clicks.
    const int stored = std::stoi(Value("select count(*) from SPARE where STORED is not null"));
    EXPECT_GE(stored, 1);
    EXPECT_LT(stored, Parts) << "the X did not stop the job";
    EXPECT_TRUE(explorer->isEnabled());
    EXPECT_TRUE(main->isEnabled());
    ASSERT_TRUE(d.Click(grid->viewport(), TDriver::CellOf(grid, "P-2")));
    ASSERT_TRUE(d.Activate(main));
    d.Shot(nullptr, "windows_back");
    ASSERT_TRUE(d.CloseWindow(explorer));
    ASSERT_TRUE(d.WaitUntilClosed(explorer, "the explorer"));
}

} // namespace orv::app::journeys
