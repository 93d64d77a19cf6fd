#pragma once

#include "platform/db/SQLIdentifier.h"

#include "platform/base/Stream.h"
#include "platform/base/StringList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orv::platform::db {
class TIBDatabase;
class TIBTransaction;
class TIBSQL;
}

namespace orv::installer {

// Runs an installation script against an open connection. A script is one
// byte stream of statements ended by the terminator (';' unless changed by
// SET TERM) or a NUL byte, with the directives !commit, !connect and !exit
// and "%%NAME%" placeholders expanded from the installation settings.
// Statements marked with the ROLE or ADMIN placeholder go once per role.
class TSQLInstaller
{
public:
    TSQLInstaller();
    ~TSQLInstaller();
    TSQLInstaller(const TSQLInstaller&) = delete;
    TSQLInstaller& operator=(const TSQLInstaller&) = delete;

    // Not owned. The statement object should have parameter parsing off.
    void SetConnection(platform::db::TIBDatabase* database, platform::db::TIBTransaction* transaction,
        platform::db::TIBSQL* sql);

    // Takes the stream as the source, freeing the previous one; null just frees it.
    void SetStream(std::unique_ptr<platform::base::TStream> stream);
    // A ".sql" file is copied whole; any other file is a list of script files.
    void Load(const std::string& fileName);

    // Comma- or blank-separated role names; each must be a plain identifier.
    void SetApplicationRoles(const std::string& text);
    void SetAdministrationRoles(const std::string& text);
    const platform::base::TStringList& ApplicationRoles() const { return m_applicationRoles; }
    const platform::base::TStringList& AdministrationRoles() const { return m_administrationRoles; }

    int Dialect() const { return m_dialect; }
    void SetDialect(int dialect);
    const std::string& Collation() const { return m_collation; }
    // Empty for none, else an identifier.
    void SetCollation(const std::string& collation);
    // Column types go into the schema's DDL as they stand, so only a data
    // type is taken (IsColumnDataType); anything else raises.
    const std::string& AmountType() const { return m_amountType; }
    void SetAmountType(std::string type);
    const std::string& QuantityType() const { return m_quantityType; }
    void SetQuantityType(std::string type);

    // Runs from the current position to the end or to !exit. A refused
    // statement leaves it and the server's message in errorText and the
    // error propagates; nothing is committed or rolled back for it.
    void Run(std::string& errorText);

    // The next statement ready to execute; empty at the end of the script.
    std::string ReadStatement(std::string& errorText);

    // Told after each statement of a run how far the source was read: the
    // bytes read and the source's size (0 when a stream cannot tell it).
    std::function<void(int64_t done, int64_t total)> OnProgress;

private:
    // One statement's raw bytes up to the terminator or a NUL.
    std::string ReadRaw();
    std::string Expand(const std::string& statement, std::string& errorText);
    std::string SelectValue(const std::string& query, std::string& errorText);
    bool ReadByte(char& c);
    void StartTransaction();

    platform::db::TIBDatabase* m_database = nullptr;
    platform::db::TIBTransaction* m_transaction = nullptr;
    platform::db::TIBSQL* m_sql = nullptr;

    std::unique_ptr<platform::base::TStream> m_source;
    std::string m_buffer;
    size_t m_bufferPos = 0;
    int64_t m_read = 0;  // bytes taken from the source into the buffer
    int64_t m_total = 0; // the source's size when it can tell it
    bool m_ended = true;

    char m_terminator = ';';
    platform::base::TStringList m_applicationRoles;
    platform::base::TStringList m_administrationRoles;
    int m_dialect = 3;
    std::string m_collation;
    std::string m_amountType;
    std::string m_quantityType;

    std::string m_lastStatement;
    int m_applicationCount = 0;
    int m_administrationCount = 0;
    bool m_metRole = false;
    bool m_metAdmin = false;
};

// A numeric data type as a domain takes it: SMALLINT, INTEGER, BIGINT, FLOAT,
// DOUBLE PRECISION, or NUMERIC / DECIMAL with an optional (precision) or
// (precision, scale), precision 1 to 18 and scale up to the precision;
// any letter case and blanks between the parts.
bool IsColumnDataType(const std::string& type);

// A new GUID in registry form, e.g. "{0F1E...}".
std::string NewGUIDText();

using platform::db::IsPlainIdentifier;

} // namespace orv::installer
