/*
 * Builds a full database once per dialect and executable, and gives each test its own copy of it.
 * SchemaTemplate creates the template through the installer in a shared temporary folder and
 * caches its path by dialect. SchemaTest::SetUp copies that file into a fresh folder and connects
 * to it as SYSDBA. Every statement helper goes through RunStatement, which starts a transaction of
 * its own on each call, so none of them touch Tr(). The helpers differ only in committing or
 * rolling back, and in how rows become text.
 */
#include "schema/testing/SchemaFixture.h"

#include "installer/NewDatabase.h"
#include "platform/base/Exception.h"

#include <filesystem>
#include <map>
#include <optional>

namespace orv::schema::test {

using namespace orv::platform::base;
using namespace orv::platform::db;

namespace {

struct TTemplates
{
    platform::db::test::TTempFolder folder;
    std::map<int, std::string> paths;
};

TTemplates& Templates()
{
    // A function-local static is created on first use and shared by every test in the executable,
    // so each dialect's template is built once.
    static TTemplates templates;
    return templates;
}

} // namespace

const std::string& SchemaTemplate(int dialect)
{
    TTemplates& t = Templates();
    auto found = t.paths.find(dialect);
    // References into a std::map stay valid when other dialects are added later, so callers may
    // keep the returned reference.
    if (found != t.paths.end())
        return found->second;
    const std::string name = "template" + std::to_string(dialect) + ".fdb";
    const std::string path = t.folder.File(name);
    installer::TNewDatabaseSettings settings;
    // The installer takes the program's own (single-byte) names.
    settings.Path = t.folder.ProgramFile(name);
    settings.UserName = "SYSDBA";
    settings.Dialect = dialect;
    installer::CreateNewDatabase(settings);
    platform::db::test::DisableForcedWrites(path);
    // Returns a reference to the string stored in the map, not to the local path.
    return t.paths[dialect] = path;
}

void SchemaTest::SetUp()
{
    const std::string& source = SchemaTemplate(Dialect());
    m_folder = std::make_unique<platform::db::test::TTempFolder>();
    m_path = m_folder->File("test.fdb");
    // The folder is new for each test, so test.fdb does not exist yet; copy_file with default
    // options throws if the target already exists.
    std::filesystem::copy_file(source, m_path);
    m_db = std::make_unique<TIBDatabase>();
    m_db->SetDatabaseName(m_path);
    m_db->SetUserName("SYSDBA");
    m_db->SetCharacterSet("WIN1251");
    m_db->Open();
    m_tr = std::make_unique<TIBTransaction>(m_db.get());
    // The transaction only becomes the connection's default here; nothing starts it.
    m_db->SetDefaultTransaction(m_tr.get());
}

void SchemaTest::TearDown()
{
    // The transaction goes before the connection closes, and the folder holding the file goes
    // last.
    m_tr.reset();
    if (m_db && m_db->Connected())
        m_db->Close();
    m_db.reset();
    m_folder.reset();
}

namespace {

using TCells = std::vector<std::optional<std::string>>;

// Runs one statement in a transaction of its own, reads the rows of a
// select, and commits (or rolls back when asked to).
std::vector<TCells> RunStatement(TIBDatabase& db, const std::string& sql, bool commit = true)
{
    TIBTransaction tr(&db);
    TIBSQL q(&db, &tr);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    tr.StartTransaction();
    q.ExecQuery();
    std::vector<TCells> rows;
    const auto type = q.SQLType();
    // Only selects have rows to fetch; any other statement returns an empty vector.
    if (type == TIBSQLTypes::Select || type == TIBSQLTypes::SelectForUpdate) {
        for (; !q.Eof(); q.Next()) {
            TCells row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row.push_back(q.Fields(i).IsNull() ? std::nullopt : std::optional(q.Fields(i).AsString()));
            rows.push_back(std::move(row));
        }
    }
    q.Close();
    // Rows are read before the transaction ends, so ExecError's rollback still leaves the caller
    // the fetched data.
    if (commit)
        tr.Commit();
    else
        tr.Rollback();
    return rows;
}

std::string ErrorOf(TIBDatabase& db, const std::string& sql, bool commit)
{
    try {
        RunStatement(db, sql, commit);
    } catch (const Exception& e) {
        // An empty message is replaced with "error", so a failure can never look like the "" that
        // means success.
        return e.Message().empty() ? "error" : e.Message();
    }
    return {};
}

} // namespace

std::string TryExec(TIBDatabase& db, const std::string& sql)
{
    return ErrorOf(db, sql, true);
}

void SchemaTest::ExecSQL(const std::string& sql)
{
    RunStatement(*m_db, sql);
}

std::string SchemaTest::ExecError(const std::string& sql)
{
    return ErrorOf(*m_db, sql, false);
}

std::vector<std::string> SchemaTest::Rows(const std::string& sql)
{
    return RowsOf(*m_db, sql);
}

std::vector<std::string> RowsOf(TIBDatabase& db, const std::string& sql)
{
    std::vector<std::string> out;
    for (const TCells& row : RunStatement(db, sql)) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i)
            line += (i > 0 ? "|" : "") + row[i].value_or("<null>");
        out.push_back(line);
    }
    return out;
}

std::string SchemaTest::Value(const std::string& sql)
{
    const auto rows = RunStatement(*m_db, sql);
    // Both an empty result and a NULL first cell give "".
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0].value_or("");
}

int SchemaTest::IntValue(const std::string& sql)
{
    const std::string v = Value(sql);
    // An empty value gives 0; std::stoi reads only a leading integer, so "12.5" gives 12, and text
    // that does not start with a number throws.
    return v.empty() ? 0 : std::stoi(v);
}

std::unique_ptr<TIBDatabase> SchemaTest::Connect(const std::string& user, const std::string& role)
{
    auto db = std::make_unique<TIBDatabase>();
    db->SetDatabaseName(m_path);
    db->SetUserName(user);
    // An empty role leaves the role unset, so the connection gets no role.
    if (!role.empty())
        db->SetRoleName(role);
    db->SetCharacterSet("WIN1251");
    db->Open();
    return db;
}

} // namespace orv::schema::test
