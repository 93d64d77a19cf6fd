#pragma once

#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orv::platform::db::test {

// A temporary folder removed with everything in it when the object dies.
class TTempFolder
{
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const std::string& Path() const { return m_path; }
    // A path for a file inside the folder, as the file system names it (UTF-8).
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // The same as the program's texts hold names (single-byte), for what
    // takes the program's own names: ini files, the installer's settings,
    // scripts, the data folder.
    std::string ProgramFile(const std::string& name) const;
    std::string ProgramPath() const;

private:
    std::string m_path;
};

// Creates an empty WIN1251 database with page size 8192 at path and leaves
// db connected to it. The embedded engine needs a user name but no password.
void CreateTestDatabase(TIBDatabase& db, const std::string& path, int dialect = 3);
// Test databases are thrown away, so they need not wait for the disk on every
// commit; copies of a file keep its setting.
void DisableForcedWrites(const std::string& path);

// Each test gets a fresh embedded database file in its own temporary folder,
// connected as Db(), with Tr() a read-write transaction not yet started.
class DatabaseTest : public ::testing::Test
{
protected:
    // Dialect of the database created for each test.
    virtual int Dialect() const { return 3; }
    // A database file to copy for each test instead of creating an empty one
    // (a schema built once per test executable); "" creates an empty database.
    virtual std::string TemplateDatabase() const { return {}; }

    void SetUp() override;
    void TearDown() override;

    TIBDatabase& Db() { return *m_db; }
    TIBTransaction& Tr() { return *m_tr; }
    const std::string& DatabasePath() const { return m_path; }
    const TTempFolder& Folder() const { return *m_folder; }

    // Runs statements each in a transaction of its own and commits it;
    // ParamCheck is off, so DDL bodies go as written.
    void ExecSQL(const std::string& sql);

private:
    std::unique_ptr<TTempFolder> m_folder;
    std::string m_path;
    std::unique_ptr<TIBDatabase> m_db;
    std::unique_ptr<TIBTransaction> m_tr;
};

// The same with a dialect 1 database (DATE holds a time, NUMERIC is double).
class Dialect1DatabaseTest : public DatabaseTest
{
protected:
    int Dialect() const override { return 1; }
};

} // namespace orv::platform::db::test
