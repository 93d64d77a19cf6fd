#pragma once

#include "platform/base/StringList.h"

#include <memory>
#include <string>

namespace orv::platform::db {
class TIBDatabase;
class TIBSQL;
class TIBTransaction;
}

namespace orv::repository {

// The table and field lists of the SQL editor read on a statement and a
// read-only transaction of their own, so the editor's worker thread never
// touches the session's shared statement. Made on the window's thread;
// its two readers then run on one thread at a time.
class TSQLEditCatalog
{
public:
    explicit TSQLEditCatalog(platform::db::TIBDatabase* database);
    ~TSQLEditCatalog();

    void GetTableNames(platform::base::TStringList& list, bool systemTables);
    void GetTableFieldNames(const std::string& tableName, platform::base::TStringList& list);

private:
    std::unique_ptr<platform::db::TIBTransaction> m_transaction;
    std::unique_ptr<platform::db::TIBSQL> m_sql;
};

// Edits SQL in the editor window, modally, with the table and field lists of
// database read on a catalog of its own (none without a database); on OK
// SQL takes the edited text.
bool EditSQL(std::string& sql, platform::db::TIBDatabase* database);

} // namespace orv::repository
