#pragma once

#include "app/OvmProgram.h"

#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/testing/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orv::objects {
class TfmExplorer;
}
namespace orv::platform::ui {
class TTreeNode;
}
namespace orv::repository::designer {
class TMyObjText;
}

namespace orv::app::test {

// The repository's file, found from the test's source folder.
std::string SourceFile(const std::string& relative);

// One value of the database at path, read on a connection of its own.
std::string DatabaseValue(const std::string& path, const std::string& sql);
// Runs one statement on the database at path in a transaction of its own.
void DatabaseExec(const std::string& path, const std::string& sql);
// Runs the statements in order on one connection, each in a transaction of
// its own.
void DatabaseExec(const std::string& path, const std::vector<std::string>& statements);

// A database made by the installer's flow with the repository's data
// folder (languages, title, install queue), once per test executable.
const std::string& InstalledTemplate();

// Each test works in a data folder of its own (the current folder, with the
// shipped DataBase files and a copy of the installed database) and a
// registry of its own.
class OvmTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& Folder() const { return m_folder->Path(); }
    // The folder as the program's texts name it (single-byte): for scripts
    // and what takes the program's names.
    std::string FolderName() const { return m_folder->ProgramPath(); }
    const std::string& DatabasePath() const { return m_path; }
    void WriteFile(const std::string& relative, const std::string& text);
    // Runs one statement on the test's database in a transaction of its own.
    void Exec(const std::string& sql);
    std::string Value(const std::string& sql);
    int Int(const std::string& sql) { return std::stoi(Value(sql)); }
    // An object (a folder when folder is set) with its title, committed.
    int AddObject(int parent, bool folder, const std::string& title);
    // A ledger in a currency of its own; its id.
    int AddLedger();
    // The explorer's tree node of an object; nullptr when none is shown.
    static platform::ui::TTreeNode* Node(objects::TfmExplorer* explorer, int id);
    // The shown explorer that browses (or, with editing, picks in edit mode).
    static objects::TfmExplorer* FindExplorer(bool editing);
    // Opens the explorer from the main window's button.
    static objects::TfmExplorer* OpenExplorer();
    // Selects a node as the user does, the explorer's delayed reaction
    // included.
    static void Select(objects::TfmExplorer* explorer, platform::ui::TTreeNode* node);
    // Starts ovm as the program block does, the login answered with this
    // test's database; the main window is shown and its posted start-up
    // step handled.
    void StartAndShow();
    // Starts (unless started), and opens a new class of the repository under parent in the
    // class editor (the System Designer shown): the class editor's current
    // class.
    repository::designer::TMyObjText* OpenNewClass(const std::string& name, const std::string& parent);
    // Starts without the data manager (the installer's queue waits).
    bool WithoutDataManager = false;

private:
    std::unique_ptr<platform::db::test::TTempFolder> m_folder;
    std::string m_path;
    std::filesystem::path m_previous;
    bool m_started = false;
};

} // namespace orv::app::test
