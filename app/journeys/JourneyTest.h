#pragma once

#include "app/journeys/JourneyDriver.h"

#include "platform/db/testing/DatabaseFixture.h"

#include <QModelIndex>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;
class QTreeView;
class QWidget;

namespace orv::app::journeys {

// One journey: a fresh data folder laid out as the run command lays it
// (the repository's "DataBase" files and help pages), named by
// ORV_DATA_DIR and made the current folder, a settings registry of its own,
// and the driver that works the windows. A journey that needs a database
// but not its making takes InstallDatabase(); StartOvm() then logs in
// through the login window and waits for the main window's start-up.
//
// To add a journey: a TEST_F(JourneyTest, ...) in a file of its own in this
// folder, steps through Driver() (menus, buttons, fields, WhenShown for the
// windows a step opens modally), a picture per step with Driver().Shot, and
// assertions on what the windows show and what the database holds (Value).
// What to type into the file dialog for path: the name relative to the
// folder the dialog shows, when it lies there (the test keyboard has no keys
// for the Cyrillic letters a temporary folder above may hold).
std::string TypedFileName(const QWidget& dialog, const std::string& path);

class JourneyTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TDriver& Driver() { return *m_driver; }
    const std::string& DataFolder() const { return m_data->Path(); }
    // "orvenda.fdb" in the data folder, where the installer proposes it.
    std::string DatabasePath() const;
    // A database the installer's flow made, copied into the data folder.
    void InstallDatabase();
    // A second database beside it, made the same way under another file
    // name with an identity of its own, as a separate installation has; the
    // login offers it from then on. Its path.
    std::string InstallSecondDatabase(const std::string& fileName = "second.fdb");

    // Starts ovm in this process as its program block does; the login is
    // answered through its window (checking that it offers the data
    // folder's database) and the main window is on screen with its
    // start-up finished. Null when that failed.
    QWidget* StartOvm();
    // A database the installer made, logged in: the main window, null when
    // a step failed.
    QWidget* StartOnInstalledDatabase();
    // Info > Explorer from the main window of a database the installer made:
    // the explorer placed on screen, null when a step failed; the main
    // window in main when asked.
    QWidget* OpenExplorerOnInstalledDatabase(QWidget** main = nullptr);
    // The main window's start-up has run to its end (the splash is gone).
    static bool OvmStarted();
    // Ends ovm as its program block does after the main window closed, so
    // that StartOvm can log in again (to another database).
    void StopOvm();

    // One value of the journey's database, read on a connection of its own.
    std::string Value(const std::string& sql);

    // Tools > Designer from the main window: the System Designer's class
    // tree (its window is the tree's window) with the path of class names
    // opened and its last node current; null when a step failed.
    QTreeView* OpenClassTree(QWidget* main, const std::vector<QString>& path = {});
    // The path to the class frames derive from, six levels down.
    static const std::vector<QString>& FrameClasses();

    // Tools > Command window: the window, its text and its list of results;
    // Window is null when a step failed.
    struct TCommandWindow
    {
        QWidget* Window = nullptr;
        QPlainTextEdit* Text = nullptr;
        QListWidget* Results = nullptr;
    };
    TCommandWindow OpenCommandWindow(QWidget* main);
    // In the System Designer's class tree: Insert Class on the current node,
    // the one at path, named name through its dialog (pictured as dialogShot unless
    // empty). The new class is the user's working copy in the database; its
    // menu (pictured as menuShot) offers Commit, not Edit, as it is checked
    // out already, and its Open is chosen. The new class's node; invalid
    // when a step failed.
    QModelIndex InsertAndOpenClass(QTreeView* classes, const std::vector<QString>& path, const QString& name,
                                   const std::string& dialogShot, const std::string& menuShot);
    // Tools > Designer, Insert Class under Report named name (its menu
    // pictured as menuShot) and opened: the report designer's window,
    // captioned with the name; null when a step failed.
    QWidget* OpenNewReport(QWidget* main, const QString& name, const std::string& menuShot);

private:
    void OfferAtLogin(const std::string& path);

    std::unique_ptr<platform::db::test::TTempFolder> m_data;
    std::unique_ptr<platform::db::test::TTempFolder> m_settings;
    std::unique_ptr<TDriver> m_driver;
    // The database the login is expected to offer; the data folder's when
    // empty (the installer made it).
    std::string m_offered;
    std::filesystem::path m_previousFolder;
    bool m_started = false;
};

} // namespace orv::app::journeys
