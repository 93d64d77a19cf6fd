#pragma once

#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/testing/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orv::schema::test {

// A full database (both schema scripts, default settings, owner SYSDBA)
// built once per test executable and dialect; tests copy the file.
const std::string& SchemaTemplate(int dialect);

// Each test gets its own copy of the full database, connected as SYSDBA as
// Db(), with Tr() a read-write transaction not yet started.
class SchemaTest : public ::testing::Test
{
protected:
    virtual int Dialect() const { return 3; }
    void SetUp() override;
    void TearDown() override;

    platform::db::TIBDatabase& Db() { return *m_db; }
    platform::db::TIBTransaction& Tr() { return *m_tr; }
    const std::string& DatabasePath() const { return m_path; }

    // Runs one statement in a transaction of its own and commits it.
    void ExecSQL(const std::string& sql);
    // Runs one statement in a transaction of its own and rolls it back;
    // returns the error's message, or "" when the statement succeeded.
    std::string ExecError(const std::string& sql);
    // The first column of the first row as text ("" for none or NULL).
    std::string Value(const std::string& sql);
    int IntValue(const std::string& sql);
    // Every row, columns joined with '|'.
    std::vector<std::string> Rows(const std::string& sql);

    // A second connection to this test's database as another user; the
    // embedded engine trusts the name, roles need granting first.
    std::unique_ptr<platform::db::TIBDatabase> Connect(const std::string& user, const std::string& role);

private:
    std::unique_ptr<platform::db::test::TTempFolder> m_folder;
    std::string m_path;
    std::unique_ptr<platform::db::TIBDatabase> m_db;
    std::unique_ptr<platform::db::TIBTransaction> m_tr;
};

class SchemaDialect1Test : public SchemaTest
{
protected:
    int Dialect() const override { return 1; }
};

// Runs one statement on db in a transaction of its own; returns the error
// message or "" on success (committed).
std::string TryExec(platform::db::TIBDatabase& db, const std::string& sql);
// Every row of a select on db, columns joined with '|' ("<null>" for NULL).
std::vector<std::string> RowsOf(platform::db::TIBDatabase& db, const std::string& sql);

} // namespace orv::schema::test
