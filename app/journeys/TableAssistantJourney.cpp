// The table assistant on a fresh database: it lists the visible tables, the
// chosen table's fields in the dictionary's order, refreshes, stays on top,
// opens the table's repository window, and keeps its place and its "Stay on
// Top" across a restart of ovm.
#include "app/journeys/JourneyTest.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

namespace orv::app::journeys {

namespace {

std::vector<std::string> Items(const QListWidget* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i)
        items.push_back(list->item(i)->text().toStdString());
    return items;
}

std::vector<std::string> Items(const QComboBox* combo)
{
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i)
        items.push_back(combo->itemText(i).toStdString());
    return items;
}

bool OnTop(const QWidget* window)
{
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace

TEST_F(JourneyTest, TableAssistant)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);

    // Tools > Table Assistant: the visible registered tables, none chosen.
    ASSERT_TRUE(d.ChooseMenu(main, {"Tools", "Table Assistant"}));
    QWidget* assistant = d.WaitForWindow("Table Assistant");
    ASSERT_NE(nullptr, assistant);
    auto* tables = assistant->findChild<QComboBox*>();
    auto* fields = assistant->findChild<QListWidget*>();
    ASSERT_TRUE(tables && fields);
    EXPECT_EQ((std::vector<std::string>{"KSN$RPL_DATABASE", "KSN$USER", "VL_CURRENCY", "VL_LANGUAGE", "VL_REFLECTION"}), Items(tables));
    EXPECT_EQ(0, fields->count());
    // Beside the main window, whose menu and window tabs stay in reach.
    EXPECT_FALSE(assistant->frameGeometry().intersects(main->frameGeometry()));
    d.Shot(nullptr, "opened");
    // The gaps the lists keep to the window's edges when it is resized.
    const QSize gaps(assistant->width() - tables->width(), assistant->height() - fields->height());

    // A table chosen with the keys: its fields, in the dictionary's order
    // (the role columns first).
    ASSERT_TRUE(d.Click(tables));
    ASSERT_TRUE(d.WaitUntil([&] { return tables->view()->isVisible(); }, "the list of tables to drop down"));
    d.Shot(tables->view()->window(), "tables_dropped_down");
    ASSERT_TRUE(d.Key(tables->view(), Qt::Key_Escape));
    ASSERT_TRUE(d.WaitUntil([&] { return !tables->view()->isVisible(); }, "the list of tables to close"));
    ASSERT_TRUE(d.Key(tables, Qt::Key_Down));
    EXPECT_EQ((std::vector<std::string>{"ID", "GID", "TITLE", "DBGUID"}), Items(fields));
    ASSERT_TRUE(d.Key(tables, Qt::Key_Down));
    EXPECT_EQ("KSN$USER", tables->currentText().toStdString());
    const std::vector<std::string> userFields{"ID",        "GID",       "NAME",      "USER_MENU",
                                              "USER_ROOT", "USER_HOME", "USER_LANG", "KSN$RPS"};
    EXPECT_EQ(userFields, Items(fields));
    d.Shot(assistant, "user_fields");

    // The popup's Refresh keeps the chosen table and its fields; F5 too.
    ASSERT_TRUE(d.ChooseContextMenu(fields->viewport(), QPoint(-1, -1), "Refresh"));
    EXPECT_EQ("KSN$USER", tables->currentText().toStdString());
    EXPECT_EQ(userFields, Items(fields));
    ASSERT_TRUE(d.Key(fields, Qt::Key_F5));
    EXPECT_EQ(userFields, Items(fields));

    // "Stay on Top" keeps the window on the screen, now above the others.
    ASSERT_TRUE(d.ChooseContextMenu(fields->viewport(), QPoint(-1, -1), "Stay on Top"));
    ASSERT_TRUE(d.WaitUntil([&] { return assistant->isVisible() && OnTop(assistant); }, "the assistant on top"));
    d.Shot(assistant, "stay_on_top");

    // What the window manager does when the window is dragged by its frame:
    // the lists follow the new size.
    assistant->windowHandle()->setGeometry(QRect(300, 200, 300, 500));
    ASSERT_TRUE(d.WaitUntil([&] { return assistant->width() == 300 && assistant->height() == 500; },
                            "the assistant moved and resized"));
    EXPECT_EQ(gaps, QSize(assistant->width() - tables->width(), assistant->height() - fields->height()));
    // Where the window manager put it, frame and all: what a restart restores.
    const QRect placed = assistant->geometry();
    d.Shot(assistant, "resized");

    // Shift+Enter opens the chosen table's repository window.
    ASSERT_TRUE(d.Click(fields->viewport(), fields->visualItemRect(fields->item(2)).center()));
    ASSERT_TRUE(d.Key(fields, Qt::Key_Return, Qt::ShiftModifier));
    QWidget* repository = d.WaitForWindow("Table repository: KSN$USER");
    ASSERT_NE(nullptr, repository);
    d.Shot(repository, "repository");
    ASSERT_TRUE(d.CloseWindow(repository));
    ASSERT_TRUE(d.WaitUntilClosed(repository, "the repository window"));

    // The popup's "Open Editor" does the same.
    ASSERT_TRUE(d.ChooseContextMenu(fields->viewport(), QPoint(-1, -1), "Open Editor"));
    repository = d.WaitForWindow("Table repository: KSN$USER");
    ASSERT_NE(nullptr, repository);
    ASSERT_TRUE(d.CloseWindow(repository));
    ASSERT_TRUE(d.WaitUntilClosed(repository, "the repository window"));
    ASSERT_TRUE(d.CloseWindow(assistant));
    ASSERT_TRUE(d.WaitUntilClosed(assistant, "the assistant"));

    // After a restart F9 brings it back where it was, still on top.
    StopOvm();
    main = StartOvm();
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(d.Key(main, Qt::Key_F9));
    assistant = d.WaitForWindow("Table Assistant");
    ASSERT_NE(nullptr, assistant);
    EXPECT_EQ(placed, assistant->geometry());
    EXPECT_TRUE(OnTop(assistant));
    tables = assistant->findChild<QComboBox*>();
    fields = assistant->findChild<QListWidget*>();
    ASSERT_TRUE(tables && fields);
    EXPECT_EQ(5, tables->count());
    EXPECT_EQ(-1, tables->currentIndex()) << "the window of the session before";
    EXPECT_EQ(gaps, QSize(assistant->width() - tables->width(), assistant->height() - fields->height()));
    d.Shot(nullptr, "after_restart");
    ASSERT_TRUE(d.Key(tables, Qt::Key_Down));
    EXPECT_EQ((std::vector<std::string>{"ID", "GID", "TITLE", "DBGUID"}), Items(fields));
    d.Shot(assistant, "first_table_after_restart");
    ASSERT_TRUE(d.CloseWindow(assistant));
    ASSERT_TRUE(d.WaitUntilClosed(assistant, "the assistant"));
}

} // namespace orv::app::journeys
