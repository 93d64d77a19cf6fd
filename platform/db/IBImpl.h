#pragma once

// Internal to platform/db: the private state the three classes share.

#include "platform/db/FbClient.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <string>
#include <vector>

namespace orv::platform::db {

struct TIBDatabase::Impl
{
    std::string name;
    std::string path;
    base::TStringList params;
    int sqlDialect = 3;
    int dbDialect = 0;
    TTraceFlags traceFlags = 0;
    TIBTransaction* defaultTransaction = nullptr;
    fb::AttachmentHandle attachment;
    std::vector<TIBTransaction*> transactions; // know this database
    std::vector<TIBSQL*> statements;           // name this database as theirs

    void Trace(TTraceFlag flag, const std::string& text) const { ReportSQLEvent(traceFlags, flag, name, text); }
    // Reports warnings to the monitor; on failure reports the error and throws it.
    void Check(fb::Status& st, const std::string& what) const
    {
        if (st.Failed()) {
            Trace(TTraceFlag::Error, what + " failed: " + fb::StatusText(st.Raw()));
            st.Check();
        }
        if (st.HasWarnings())
            Trace(TTraceFlag::Misc, what + " warning: " + st.WarningText());
    }
    // Opens (or creates) the database file at path.
    void Attach(bool create, fb::XpbBuilder& dpb, const std::string& what);
    // Frees the statements and rolls back the transactions before the attachment goes.
    void EndWork();
};

struct TIBTransaction::Impl
{
    std::string name;
    TIBDatabase* database = nullptr;
    base::TStringList params;
    fb::TransactionHandle transaction;
    std::vector<TIBSQL*> statements; // name this transaction as theirs
    std::vector<TIBSQL*> cursors;    // have a result open on it

    void Trace(TTraceFlag flag, const std::string& text) const
    {
        if (database)
            ReportSQLEvent(database->m_impl->traceFlags, flag, name, text);
    }
    void Check(fb::Status& st, const std::string& what) const
    {
        if (database)
            database->m_impl->Check(st, what);
        st.Check();
    }
};

// Registration helpers keep the back-pointers honest when either side dies.
template <class T>
void AddOnce(std::vector<T*>& list, T* item)
{
    for (T* p : list)
        if (p == item)
            return;
    list.push_back(item);
}

template <class T>
void RemoveItem(std::vector<T*>& list, T* item)
{
    std::erase(list, item);
}

struct TIBSQL::Impl
{
    std::string name;
    std::string sql;
    bool paramCheck = true;
    TIBDatabase* database = nullptr;
    TIBTransaction* transaction = nullptr;

    // Parameters: one entry per distinct name; markers are the '?' places in
    // the text sent to the server, each pointing at its parameter.
    std::string serverSQL;
    std::vector<TIBXSQLVAR> params;
    std::vector<int> markerParam;

    fb::StatementHandle statement;
    TIBSQLTypes type = TIBSQLTypes::Unknown;
    fb::MetadataHandle inMeta;
    fb::MetadataHandle outMeta;
    std::vector<TIBXSQLVAR> fields;
    std::vector<unsigned char> outBuffer;

    fb::ResultSetHandle cursor;
    TIBTransaction* cursorTransaction = nullptr;
    bool eof = true;
    bool bof = true;
    int dialect = 3;
};

} // namespace orv::platform::db
