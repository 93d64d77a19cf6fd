#pragma once

#include "platform/base/StringList.h"
#include "platform/data/DataSet.h"
#include "platform/data/Params.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {
class TIBDatabase;
class TIBTransaction;
class TIBSQL;
class TIBXSQLVAR;
} // namespace orv::platform::db

namespace orv::platform::data {

// One statement of a data set as an error report shows it.
struct TStatementState
{
    std::string text;
    bool prepared = false;
};
// Select, refresh, insert, modify and delete, in this order.
using TStatementStates = std::array<TStatementState, 5>;

// The data set over the database: rows come from the select statement as the
// cursor needs them (a Firebird cursor only moves forward, so every row read
// stays in the buffer), and changes go through the insert, modify and delete
// statements. In those, a parameter ":COL" or ":NEW_COL" takes the row's
// new value of the column COL and ":OLD_COL" the value read from the
// database; a name that is no column takes the select parameter of that name.
// After an insert or a modify the refresh statement, when given, reads the
// row back (triggers may have changed it); Refresh uses it for the current row.
//
// Without a transaction of its own choosing the data set makes one (read
// committed, record versions, no wait), starts it on open and commits it on
// close. A given transaction is started when needed and left as it is:
// committing it ends the cursor, committing it with retaining keeps it.
class TIBDataSet : public TDataSet
{
    ORV_CLASS(TIBDataSet, TDataSet)

public:
    explicit TIBDataSet(component::TComponent* owner = nullptr);
    ~TIBDataSet() override;

    db::TIBDatabase* Database() const { return m_database; }
    void SetDatabase(db::TIBDatabase* database);
    db::TIBTransaction* Transaction() const { return m_transaction; }
    void SetTransaction(db::TIBTransaction* transaction);

    base::TStringList& SelectSQL() { return m_sql[kSelect]; }
    base::TStringList& RefreshSQL() { return m_sql[kRefresh]; }
    base::TStringList& InsertSQL() { return m_sql[kInsert]; }
    base::TStringList& ModifySQL() { return m_sql[kModify]; }
    base::TStringList& DeleteSQL() { return m_sql[kDelete]; }

    // Values of the select statement's parameters; set before Open.
    TParams& Params();
    TParam& ParamByName(const std::string& name) { return Params().ParamByName(name); }
    // The parameter names of the current select text, in order of appearance.
    std::vector<std::string> ParamNames();

    bool CanModify() const override;

    // Rows that no statement can change (a table without a key) are still
    // edited and deleted in the data set, and the change is refused when it
    // is posted or applied, with this plain message. Empty: such a data set
    // refuses the edit or delete at once.
    void SetRowChangeRefusal(std::string message) { m_rowChangeRefusal = std::move(message); }

    // The five statements' texts and whether each is prepared. A database
    // error of any of them leaves the data set as EDataSetError
    // (DataSetError.h), which carries these as they stood.
    TStatementStates Statements() const;
    // The index in TStatementStates of the statement that ran last (-1 none).
    int RunningStatement() const { return m_running; }

protected:
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFetch(std::vector<TVariant>& values) override;
    void InternalApply(TUpdateKind kind, std::vector<TVariant>& values,
                       const std::vector<TVariant>& oldValues) override;
    bool InternalRefreshRow(std::vector<TVariant>& values) override;
    void InternalApplyBegin() override;
    void InternalApplyEnd(bool success) override;
    bool CanInsertRows() const override { return HasSQL(kInsert); }
    bool CanEditRows() const override { return HasSQL(kModify) || !m_rowChangeRefusal.empty(); }
    bool CanDeleteRows() const override { return HasSQL(kDelete) || !m_rowChangeRefusal.empty(); }

private:
    enum { kSelect, kRefresh, kInsert, kModify, kDelete, kStatementCount };
    struct Column
    {
        TFieldType type;
        int scale;
    };

    bool HasSQL(int which) const;
    void InitFieldDefsFromSelect();
    void ExecuteSelect();
    void ApplyChange(TUpdateKind kind, std::vector<TVariant>& values, const std::vector<TVariant>& oldValues);
    db::TIBTransaction& UsedTransaction();
    void StartTransaction();
    db::TIBSQL& Statement(int which);
    void SetParams(db::TIBSQL& statement, const std::vector<TVariant>& values,
                   const std::vector<TVariant>& oldValues);
    bool ReadBack(db::TIBSQL& statement, std::vector<TVariant>& values);
    TVariant ColumnValue(db::TIBXSQLVAR& var, const Column& column) const;
    void Savepoint(const char* sql);

    db::TIBDatabase* m_database = nullptr;
    db::TIBTransaction* m_transaction = nullptr;
    std::unique_ptr<db::TIBTransaction> m_ownTransaction;
    base::TStringList m_sql[kStatementCount];
    std::unique_ptr<db::TIBSQL> m_statements[kStatementCount];
    std::unique_ptr<db::TIBSQL> m_savepoint;
    std::unique_ptr<db::TIBSQL> m_paramNames;
    std::vector<Column> m_columns;
    TParams m_params;
    bool m_fetchNext = false;
    int m_running = -1;
    std::string m_rowChangeRefusal;
};

// Converts a value into a statement parameter (NULL included).
void SetParamValue(db::TIBXSQLVAR& param, const TVariant& value);

} // namespace orv::platform::data
