#include "installer/SQLInstaller.h"

#include "installer/ScriptList.h"
#include "platform/base/Exception.h"
#include "platform/base/Guid.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

namespace orv::installer {

using namespace orv::platform::base;
using namespace orv::platform::db;

namespace {

const char* const CrLf = "\r\n";

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

void SetRoles(TStringList& roles, const std::string& text)
{
    TStringList parsed;
    parsed.SetCommaText(text);
    for (const std::string& role : parsed.Items())
        if (!IsPlainIdentifier(role))
            throw Exception("Invalid role name: " + role);
    roles = parsed;
}

} // namespace

std::string NewGUIDText()
{
    return NewGuidString();
}

TSQLInstaller::TSQLInstaller() = default;
TSQLInstaller::~TSQLInstaller() = default;

void TSQLInstaller::SetConnection(TIBDatabase* database, TIBTransaction* transaction, TIBSQL* sql)
{
    m_database = database;
    m_transaction = transaction;
    m_sql = sql;
}

void TSQLInstaller::SetStream(std::unique_ptr<TStream> stream)
{
    m_source = std::move(stream);
    m_buffer.clear();
    m_bufferPos = 0;
    m_ended = m_source == nullptr;
}

void TSQLInstaller::Load(const std::string& fileName)
{
    auto stream = std::make_unique<TMemoryStream>();
    TMemoryStream* memory = stream.get();
    SetStream(std::move(stream));
    const auto dot = fileName.find_last_of('.');
    const auto slash = fileName.find_last_of('/');
    const bool isSql = dot != std::string::npos && (slash == std::string::npos || dot > slash)
        && UpperCase(fileName.substr(dot)) == ".SQL";
    try {
        if (isSql) {
            TFileStream file(fileName, FileMode::OpenRead);
            memory->CopyFrom(file);
        } else {
            JoinListFile(fileName, *memory);
        }
    } catch (...) {
        memory->SetPosition(0);
        throw;
    }
    memory->SetPosition(0);
}

void TSQLInstaller::SetApplicationRoles(const std::string& text)
{
    SetRoles(m_applicationRoles, text);
}

void TSQLInstaller::SetAdministrationRoles(const std::string& text)
{
    SetRoles(m_administrationRoles, text);
}

void TSQLInstaller::SetDialect(int dialect)
{
    if (dialect != 1 && dialect != 3)
        throw Exception("SQL dialect must be 1 or 3");
    m_dialect = dialect;
}

void TSQLInstaller::SetCollation(const std::string& collation)
{
    if (!collation.empty() && !IsPlainIdentifier(collation))
        throw Exception("Invalid collation name: " + collation);
    m_collation = collation;
}

bool TSQLInstaller::ReadByte(char& c)
{
    if (m_bufferPos >= m_buffer.size()) {
        if (!m_source) {
            m_ended = true;
            return false;
        }
        m_buffer.resize(65536);
        const auto got = m_source->Read(m_buffer.data(), static_cast<int64_t>(m_buffer.size()));
        m_buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
        m_bufferPos = 0;
        if (m_buffer.empty()) {
            m_ended = true;
            return false;
        }
    }
    c = m_buffer[m_bufferPos++];
    return true;
}

std::string TSQLInstaller::ReadRaw()
{
    std::string statement;
    char c;
    while (ReadByte(c)) {
        if (c == m_terminator || c == 0)
            break;
        if (statement.empty() && (c == '\r' || c == '\n'))
            continue;
        statement += c;
    }
    return statement;
}

std::string TSQLInstaller::SelectValue(const std::string& query, std::string& errorText)
{
    try {
        StartTransaction();
        m_sql->SetSQL(query);
        m_sql->ExecQuery();
        std::string value = m_sql->Eof() ? std::string() : m_sql->Fields(0).AsString();
        m_sql->Close();
        return value;
    } catch (const Exception& e) {
        errorText = query + CrLf + e.Message();
        throw;
    }
}

std::string TSQLInstaller::Expand(const std::string& statement, std::string& errorText)
{
    std::string s = statement;
    for (auto at = s.find("%%"); at != std::string::npos; at = s.find("%%")) {
        std::string head = s.substr(0, at);
        const std::string rest = s.substr(at + 2);
        const auto close = rest.find('%');
        // Text from the name's end up to the closing '%'.
        auto argument = [&](size_t nameLength) {
            if (close == std::string::npos)
                return rest.size() > nameLength ? rest.substr(nameLength) : std::string();
            return close > nameLength ? rest.substr(nameLength, close - nameLength) : std::string();
        };
        if (StartsWith(rest, "D1") && m_dialect == 1)
            head += argument(2);
        if (StartsWith(rest, "SUM"))
            head += m_amountType;
        if (StartsWith(rest, "QTY"))
            head += m_quantityType;
        if (StartsWith(rest, "DATE"))
            head += "DATE";
        if (StartsWith(rest, "GUID"))
            head += "'" + NewGUIDText() + "'";
        if (StartsWith(rest, "COLLATE") && !m_collation.empty())
            head += "COLLATE " + m_collation;
        if (StartsWith(rest, "TIMESTAMP"))
            head += m_dialect == 1 ? "DATE" : "TIMESTAMP";
        if (StartsWith(rest, "ROLE")) {
            head += '%';
            m_metRole = true;
        }
        if (StartsWith(rest, "ADMIN")) {
            head += '%';
            m_metAdmin = true;
        }
        if (StartsWith(UpperCase(rest.substr(0, 6)), "SELECT")) {
            const std::string query = close == std::string::npos ? rest : rest.substr(0, close);
            head += SelectValue(query, errorText);
        }
        s = head + (close == std::string::npos ? rest : rest.substr(close + 1));
    }
    return s;
}

std::string TSQLInstaller::ReadStatement(std::string& errorText)
{
    if (m_applicationCount == 0 && m_administrationCount == 0) {
        for (;;) {
            std::string statement = ReadRaw();
            if (statement == CrLf || (statement.empty() && !m_ended))
                continue;
            const std::string upper = UpperCase(statement);
            const auto setTerm = upper.find("SET TERM");
            if (setTerm != std::string::npos) {
                const auto at = setTerm + 9;
                if (at < statement.size())
                    m_terminator = statement[at];
                continue;
            }
            m_metRole = m_metAdmin = false;
            statement = Expand(statement, errorText);
            if (statement.empty() && !m_ended)
                continue;
            m_lastStatement = statement;
            if (m_metRole)
                m_applicationCount = m_applicationRoles.Count();
            if (m_metAdmin)
                m_administrationCount = m_administrationRoles.Count();
            break;
        }
    }

    auto withRole = [this](const std::string& role) {
        std::string s = m_lastStatement;
        const auto marker = s.find('%');
        if (marker != std::string::npos)
            s.replace(marker, 1, role);
        return s;
    };
    if (m_applicationCount > 0) {
        --m_applicationCount;
        return withRole(m_applicationRoles[m_applicationCount]);
    }
    if (m_administrationCount > 0) {
        --m_administrationCount;
        return withRole(m_administrationRoles[m_administrationCount]);
    }
    return m_lastStatement;
}

void TSQLInstaller::StartTransaction()
{
    if (!m_transaction->InTransaction())
        m_transaction->StartTransaction();
}

void TSQLInstaller::Run(std::string& errorText)
{
    // A marked statement with no role to send it to would reach the server
    // with a bare marker; refuse the run before anything is executed.
    if (m_applicationRoles.Empty())
        throw Exception("No application role is set");
    if (m_administrationRoles.Empty())
        throw Exception("No administration role is set");

    m_terminator = ';';
    for (std::string statement = ReadStatement(errorText); !statement.empty();
         statement = ReadStatement(errorText)) {
        const std::string upper = UpperCase(statement);
        if (upper == "!COMMIT") {
            if (m_transaction->InTransaction())
                m_transaction->Commit();
        } else if (upper == "!CONNECT") {
            m_database->Close();
            m_database->Open();
        } else if (upper == "!EXIT") {
            break;
        } else {
            try {
                StartTransaction();
                m_sql->SetSQL(statement);
                m_sql->ExecQuery();
                if (m_sql->SQLType() == TIBSQLTypes::DDL)
                    m_transaction->Commit();
            } catch (const Exception& e) {
                errorText = statement + CrLf + e.Message();
                throw;
            }
        }
    }
}

} // namespace orv::installer
