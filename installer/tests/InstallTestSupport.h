/*
 * Gives each test a temporary folder of its own and points the registry file into it, so that
 * settings written by the code under test stay inside that folder. SetUp makes the folder before
 * the registry name is set, and TearDown clears the name before the folder goes. WriteFile,
 * WriteScriptFiles and CreateEmptyDatabase fill that folder from text or from the source tree, and
 * Query reads a database back through its own connection.
 */
#pragma once

#include "platform/base/Stream.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace orv::installer::test {

// A working folder of the installer with a registry of its own.
class InstallFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<platform::db::test::TTempFolder>();
        // The registry file lives inside the folder, so the folder has to exist before its name
        // can be given.
        platform::os::SetRegistryFileName(m_folder->File("registry"));
    }
    void TearDown() override
    {
        // Cleared before the folder is dropped, so the registry no longer names a file inside a
        // removed folder.
        platform::os::SetRegistryFileName("");
        m_folder.reset();
    }
    const platform::db::test::TTempFolder& Folder() const { return *m_folder; }

    void WriteFile(const std::string& relative, const std::string& text)
    {
        const std::string path = m_folder->File(relative);
        // Parent folders are made first, so nested paths such as "ib_sql/domain.sql" can be
        // written into a fresh folder.
        platform::os::ForceDirectories(platform::os::ExtractFilePath(path));
        platform::base::WriteStringToFile(path, text);
    }

    static std::string SourceFile(const std::string& relative)
    {
        // ORV_SOURCE_DIR wins when set; otherwise the root is this header's own path cut before
        // "installer/tests/", e.g. "/src/orv/installer/tests/InstallTestSupport.h" gives
        // "/src/orv/" + relative.
        if (const char* dir = std::getenv("ORV_SOURCE_DIR"))
            return std::string(dir) + "/" + relative;
        const std::string self = __FILE__;
        return self.substr(0, self.rfind("installer/tests/")) + relative;
    }

    // The schema's script files under "ib_sql"; with mainScript given, the
    // list names that one script instead of the main schema's files.
    void WriteScriptFiles(const std::string& mainScript)
    {
        WriteFile("ib_sql/domain.sql", platform::base::ReadFileToString(SourceFile("schema/rps/01_domains.sql")));
        WriteFile("ib_sql/rps.sql", platform::base::ReadFileToString(SourceFile("schema/rps/02_repository.sql")));
        if (!mainScript.empty()) {
            WriteFile("ib_sql/fixture.sql", mainScript);
            // The list has a comment line and then names only fixture.sql.
            WriteFile("ib_sql/sql.lnk", "; fixture\r\nfixture.sql\r\n");
            return;
        }
        const std::string list = platform::base::ReadFileToString(SourceFile("schema/main/sql.lnk"));
        WriteFile("ib_sql/sql.lnk", list);
        platform::base::TStringList lines;
        lines.SetText(list);
        // Empty lines, and lines starting with ';' or '!', name no file; every other line is
        // copied from schema/main under the same name.
        for (const std::string& line : lines.Items())
            if (!line.empty() && line[0] != ';' && line[0] != '!')
                WriteFile("ib_sql/" + line, platform::base::ReadFileToString(SourceFile("schema/main/" + line)));
    }

    static void CreateEmptyDatabase(const std::string& path)
    {
        platform::db::TIBDatabase db;
        platform::db::test::CreateTestDatabase(db, path);
        // Closed so that the window under test can open the file on its own.
        db.Close();
    }

    // The first column of every row, comma-joined.
    static std::string Query(const std::string& path, const std::string& sql)
    {
        // A database name of the program's texts, as the installer's settings hold it.
        platform::db::TIBDatabase db;
        db.SetDatabaseName(platform::os::DatabaseFileName(path));
        db.SetUserName("SYSDBA");
        db.Open();
        platform::db::TIBTransaction tr(&db);
        platform::db::TIBSQL q(&db, &tr);
        tr.StartTransaction();
        q.SetSQL(sql);
        q.ExecQuery();
        std::string out;
        // For rows "A" and "B" this gives "A,B"; with no rows it gives "".
        for (bool first = true; !q.Eof(); q.Next(), first = false)
            out += (first ? "" : ",") + q.Fields(0).AsString();
        q.Close();
        // Commit ends the read transaction before the connection closes.
        tr.Commit();
        db.Close();
        return out;
    }

private:
    std::unique_ptr<platform::db::test::TTempFolder> m_folder;
};

} // namespace orv::installer::test
