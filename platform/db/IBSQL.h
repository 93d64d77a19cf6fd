#pragma once

#include "platform/db/IBXSQLVar.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {

class TIBDatabase;
class TIBTransaction;

enum class TIBSQLTypes {
    Unknown,
    Select,
    Insert,
    Update,
    Delete,
    DDL,
    GetSegment,
    PutSegment,
    ExecProcedure,
    StartTransaction,
    Commit,
    Rollback,
    SelectForUpdate,
    SetGenerator,
    SavePoint,
};

// One SQL statement. Its text may hold named parameters ":NAME" (matched
// without regard to case; a name may occur several times and is one
// parameter) and '?' markers; text in quotes and comments is left alone.
// With ParamCheck off the text goes to the server as written, so procedure
// and trigger bodies keep their ":variable" references.
class TIBSQL
{
public:
    explicit TIBSQL(TIBDatabase* database = nullptr, TIBTransaction* transaction = nullptr);
    ~TIBSQL();
    TIBSQL(const TIBSQL&) = delete;
    TIBSQL& operator=(const TIBSQL&) = delete;

    const std::string& Name() const;
    void SetName(std::string name);

    TIBDatabase* Database() const;
    void SetDatabase(TIBDatabase* database);
    // The statement's transaction, else its database's default transaction.
    TIBTransaction* Transaction() const;
    void SetTransaction(TIBTransaction* transaction);

    const std::string& SQL() const;
    // New text unprepares the statement and resets the parameters.
    void SetSQL(std::string sql);
    std::function<void()> OnSQLChanging;

    bool ParamCheck() const;
    void SetParamCheck(bool check);

    // Needs a connection and an active transaction.
    void Prepare();
    bool Prepared() const;
    void Unprepare();
    TIBSQLTypes SQLType();
    // The server's plan of a prepared statement.
    std::string Plan();

    // Runs the statement (preparing it when needed). A select opens its
    // result and stands on the first row; EXECUTE PROCEDURE fills Fields.
    void ExecQuery();
    // Moves to the next row; false (and Eof) when there is none.
    bool Next();
    // No current row: before the first execution, after the last row, closed.
    bool Eof() const;
    // On the first row of the result (or nothing fetched yet).
    bool Bof() const;
    // A select result is open.
    bool Open() const;
    // Closes the result; the statement stays prepared.
    void Close();
    // Rows inserted, updated or deleted by the last execution; -1 when not prepared.
    int RowsAffected();

    // Columns are known after Prepare; their values are NULL without a current row.
    int FieldCount();
    TIBXSQLVAR& Fields(int index);
    // -1 when there is no such column.
    int FieldIndex(const std::string& name);
    TIBXSQLVAR& FieldByName(const std::string& name);

    // With ParamCheck on, parameters are known from the text without preparing
    // and their names are upper-cased; with it off they come from the server
    // at Prepare and have no names. New SQL text makes earlier references invalid.
    int ParamCount();
    TIBXSQLVAR& Params(int index);
    int ParamIndex(const std::string& name);
    TIBXSQLVAR& ParamByName(const std::string& name);
    std::vector<std::string> ParamNames();

    struct Impl;

private:
    friend class TIBDatabase;
    friend class TIBTransaction;
    friend class TIBXSQLVAR;
    std::string ReadBlob(const std::uint32_t id[2]);
    void DecodeRow();
    std::unique_ptr<Impl> m_impl;
};

} // namespace orv::platform::db
