#include "schema/testing/SchemaFixture.h"

#include "installer/NewDatabase.h"
#include "platform/base/Exception.h"

#include <filesystem>
#include <map>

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
    static TTemplates templates;
    return templates;
}

} // namespace

const std::string& SchemaTemplate(int dialect)
{
    TTemplates& t = Templates();
    auto found = t.paths.find(dialect);
    if (found != t.paths.end())
        return found->second;
    installer::TNewDatabaseSettings settings;
    settings.Path = t.folder.File("template" + std::to_string(dialect) + ".fdb");
    settings.UserName = "SYSDBA";
    settings.Dialect = dialect;
    installer::CreateNewDatabase(settings);
    return t.paths[dialect] = settings.Path;
}

void SchemaTest::SetUp()
{
    const std::string& source = SchemaTemplate(Dialect());
    m_folder = std::make_unique<platform::db::test::TTempFolder>();
    m_path = m_folder->File("test.fdb");
    std::filesystem::copy_file(source, m_path);
    m_db = std::make_unique<TIBDatabase>();
    m_db->SetDatabaseName(m_path);
    m_db->SetUserName("SYSDBA");
    m_db->SetCharacterSet("WIN1251");
    m_db->Open();
    m_tr = std::make_unique<TIBTransaction>(m_db.get());
    m_db->SetDefaultTransaction(m_tr.get());
}

void SchemaTest::TearDown()
{
    m_tr.reset();
    if (m_db && m_db->Connected())
        m_db->Close();
    m_db.reset();
    m_folder.reset();
}

std::string TryExec(TIBDatabase& db, const std::string& sql)
{
    TIBTransaction tr(&db);
    TIBSQL q(&db, &tr);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    tr.StartTransaction();
    try {
        q.ExecQuery();
        q.Close();
        tr.Commit();
    } catch (const Exception& e) {
        tr.Rollback();
        return e.Message().empty() ? "error" : e.Message();
    }
    return {};
}

void SchemaTest::ExecSQL(const std::string& sql)
{
    TIBTransaction tr(m_db.get());
    TIBSQL q(m_db.get(), &tr);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    tr.StartTransaction();
    q.ExecQuery();
    q.Close();
    tr.Commit();
}

std::string SchemaTest::ExecError(const std::string& sql)
{
    TIBTransaction tr(m_db.get());
    TIBSQL q(m_db.get(), &tr);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    tr.StartTransaction();
    try {
        q.ExecQuery();
        q.Close();
    } catch (const Exception& e) {
        tr.Rollback();
        return e.Message().empty() ? "error" : e.Message();
    }
    tr.Rollback();
    return {};
}

std::vector<std::string> SchemaTest::Rows(const std::string& sql)
{
    TIBTransaction tr(m_db.get());
    TIBSQL q(m_db.get(), &tr);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    tr.StartTransaction();
    q.ExecQuery();
    std::vector<std::string> rows;
    while (!q.Eof()) {
        std::string row;
        for (int i = 0; i < q.FieldCount(); ++i) {
            if (i > 0)
                row += '|';
            row += q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString();
        }
        rows.push_back(row);
        q.Next();
    }
    q.Close();
    tr.Commit();
    return rows;
}

std::string SchemaTest::Value(const std::string& sql)
{
    TIBTransaction tr(m_db.get());
    TIBSQL q(m_db.get(), &tr);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    tr.StartTransaction();
    q.ExecQuery();
    std::string value = q.Eof() ? std::string() : q.Fields(0).AsString();
    q.Close();
    tr.Commit();
    return value;
}

int SchemaTest::IntValue(const std::string& sql)
{
    const std::string v = Value(sql);
    return v.empty() ? 0 : std::stoi(v);
}

std::unique_ptr<TIBDatabase> SchemaTest::Connect(const std::string& user, const std::string& role)
{
    auto db = std::make_unique<TIBDatabase>();
    db->SetDatabaseName(m_path);
    db->SetUserName(user);
    if (!role.empty())
        db->SetRoleName(role);
    db->SetCharacterSet("WIN1251");
    db->Open();
    return db;
}

} // namespace orv::schema::test
