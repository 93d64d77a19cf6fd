#pragma once

#include "platform/base/StringList.h"
#include "platform/db/IBSQLMonitor.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {

class TIBTransaction;
class TIBSQL;

// A connection to one database. A path without a host opens the embedded
// engine in-process; "host:/path" or "host/port:/path" reaches a server.
// Connection parameters live in Params() as name=value lines ("user_name",
// "password", "sql_role_name", "lc_ctype"); the setters below edit them.
class TIBDatabase
{
public:
    TIBDatabase();
    ~TIBDatabase();
    TIBDatabase(const TIBDatabase&) = delete;
    TIBDatabase& operator=(const TIBDatabase&) = delete;

    // Name shown in monitor events.
    const std::string& Name() const;
    void SetName(std::string name);

    // The database as the server takes it: a file name in UTF-8, as the file
    // system has it ("host:/path" for a server). Program texts convert with
    // platform::os::DatabaseFileName.
    const std::string& DatabaseName() const;
    void SetDatabaseName(std::string path);

    base::TStringList& Params();
    const base::TStringList& Params() const;
    std::string UserName() const;
    void SetUserName(const std::string& user);
    std::string Password() const;
    void SetPassword(const std::string& password);
    std::string RoleName() const;
    void SetRoleName(const std::string& role);
    // Connection character set; "WIN1251" unless set.
    std::string CharacterSet() const;
    void SetCharacterSet(const std::string& charset);

    // Dialect used to prepare statements; Open sets it to the database's own.
    int SQLDialect() const;
    void SetSQLDialect(int dialect);

    TTraceFlags TraceFlags() const;
    void SetTraceFlags(TTraceFlags flags);

    // The transaction of statements that name none.
    TIBTransaction* DefaultTransaction() const;
    void SetDefaultTransaction(TIBTransaction* transaction);

    bool Connected() const;
    void SetConnected(bool connected);
    void Open();
    // Ends the connection: open results close, active transactions roll back.
    void Close();
    void Reconnect();

    // Creates the database file (which must not exist) and stays connected.
    void CreateDatabase(int pageSize = 8192, int dialect = 3, const std::string& charset = "WIN1251");
    // Deletes the database file; this must be its only connection.
    void DropDatabase();

    // Database information; each needs a connection.
    int DBSQLDialect() const;
    int PageSize() const;
    int AttachmentCount() const;
    // One entry per attachment, including this one.
    std::vector<std::string> UserNames() const;

    // Throws when not connected.
    void CheckActive() const;

    struct Impl;

private:
    friend class TIBTransaction;
    friend class TIBSQL;
    std::unique_ptr<Impl> m_impl;
};

// The client library answers SIGINT and SIGTERM by shutting its engine down
// beneath the program: every connection then fails while the program runs
// on. A program that ends itself on these signals, closing its connections
// as it goes, calls this once so that the engine waits for it.
void LeaveEndSignalsToProgram();

} // namespace orv::platform::db
