/*
 * Supplies the pieces each database test builds on. It has a temporary folder made with mkdtemp
 * and removed recursively, helpers that create or open an embedded database as SYSDBA with forced
 * writes off, and the DatabaseTest fixture. SetUp creates the folder, then the database (new or
 * copied from a template), then the transaction it makes the default. TearDown releases them in
 * the reverse order.
 */
#include "platform/db/testing/DatabaseFixture.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orv::platform::db::test {

TTempFolder::TTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used only when set and non-empty. mkdtemp replaces XXXXXX in place, so pattern
    // then holds the created folder's path.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orv-db-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw base::Exception("Cannot create a temporary folder under " + pattern);
    m_path = pattern;
}

std::string TTempFolder::ProgramFile(const std::string& name) const
{
    return base::FromUtf8(File(name));
}

std::string TTempFolder::ProgramPath() const
{
    return base::FromUtf8(m_path);
}

TTempFolder::~TTempFolder()
{
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

void CreateTestDatabase(TIBDatabase& db, const std::string& path, int dialect)
{
    db.SetDatabaseName(path);
    if (db.UserName().empty())
        db.SetUserName("SYSDBA");
    db.SetCharacterSet("WIN1251");
    // force_write=0 is added only for the creation and then deleted by its index, so the caller's
    // parameter list ends as it began.
    db.Params().Add("force_write=0");
    db.CreateDatabase(8192, dialect, "WIN1251");
    db.Params().Delete(db.Params().IndexOfName("force_write"));
}

void DisableForcedWrites(const std::string& path)
{
    TIBDatabase db;
    db.SetDatabaseName(path);
    db.SetUserName("SYSDBA");
    db.Params().Add("force_write=0");
    db.Open();
    db.Close();
}

void DatabaseTest::SetUp()
{
    m_folder = std::make_unique<TTempFolder>();
    m_path = m_folder->File("test.fdb");
    m_db = std::make_unique<TIBDatabase>();
    m_db->SetName("DB");
    std::string from = TemplateDatabase();
    if (from.empty()) {
        CreateTestDatabase(*m_db, m_path, Dialect());
    } else {
        // Each test has a fresh folder, so the copy never meets an existing test.fdb.
        std::filesystem::copy_file(from, m_path);
        m_db->SetDatabaseName(m_path);
        m_db->SetUserName("SYSDBA");
        m_db->SetCharacterSet("WIN1251");
        m_db->Open();
    }
    m_tr = std::make_unique<TIBTransaction>(m_db.get());
    m_tr->SetName("trTest");
    m_db->SetDefaultTransaction(m_tr.get());
}

void DatabaseTest::TearDown()
{
    // The transaction goes before the database is dropped, so no transaction is left on a
    // connection that no longer exists.
    m_tr.reset();
    if (m_db && m_db->Connected()) {
        try {
            m_db->DropDatabase();
        } catch (const std::exception&) {
            // The folder goes below either way.
        }
    }
    m_db.reset();
    m_folder.reset();
}

void DatabaseTest::ExecSQL(const std::string& sql)
{
    // A separate transaction leaves the fixture's Tr() in whatever state the test put it.
    TIBTransaction tr(m_db.get());
    TIBSQL q(m_db.get(), &tr);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    tr.StartTransaction();
    q.ExecQuery();
    tr.Commit();
}

} // namespace orv::platform::db::test
