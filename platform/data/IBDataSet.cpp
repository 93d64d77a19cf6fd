/*
 * Connects a data set to SQL statements run through a database connection. A select statement
 * delivers the columns and rows, and optional insert, modify, delete and refresh statements write
 * changes back. Each statement slot has its own TIBSQL, bound by Statement on use to the
 * transaction in use: either the assigned one or one the data set creates itself and commits on
 * close. Column definitions come from preparing the select, and each column's type and scale are
 * kept in m_columns so fetched and read-back values convert alike. Connection errors pass through
 * Reported, which adds the statements to the error as it is rethrown.
 */
#include "platform/data/IBDataSet.h"
#include "platform/data/DataSetError.h"

#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBError.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/IBXSQLVar.h"

namespace orv::platform::data {

using namespace orv::platform::db;
using base::TVarType;

ORV_IMPLEMENT_CLASS(TIBDataSet, TDataSet)

void TIBDataSet::DeclareProperties(component::TPropertyTable<TIBDataSet>&) {}

namespace {

// A guard, not a handler: the error goes on, with the statements attached.
template <class F>
auto Reported(const TIBDataSet& dataSet, int& running, F&& f) -> decltype(f())
{
    // Statement sets m_running to the slot it hands out, so after this reset it names only a
    // statement used inside f.
    running = -1;
    try {
        return f();
    } catch (const EDataSetError&) {
        throw;
    } catch (const EIBError& e) {
        throw EDataSetError(e, dataSet.Statements(), dataSet.RunningStatement());
    }
}

int BytesPerChar(int charSetId)
{
    switch (charSetId) {
    case 3: return 3; // UNICODE_FSS
    case 4: return 4; // UTF8
    default: return 1;
    }
}

TFieldDef DefOfColumn(const TIBXSQLVAR& v, std::string name)
{
    TFieldDef def;
    def.Name = std::move(name);
    // The column's NOT NULL state becomes Required.
    def.Required = !v.Nullable();
    switch (v.SQLType()) {
    case SQLShort:
    case SQLLong:
    case SQLInt64:
        // Integer columns with a negative scale are exact decimals: scale -2 gives a BCD field
        // with Size 2. Precision is the digit count the storage width always holds: 4, 9 or 18 for
        // short, long and int64.
        if (v.Scale() < 0) {
            def.DataType = TFieldType::ftBCD;
            def.Size = -v.Scale();
            def.Precision = v.SQLType() == SQLShort ? 4 : (v.SQLType() == SQLLong ? 9 : 18);
        } else {
            def.DataType = v.SQLType() == SQLShort
                               ? TFieldType::ftSmallint
                               : (v.SQLType() == SQLLong ? TFieldType::ftInteger : TFieldType::ftLargeint);
        }
        break;
    case SQLDouble:
    case SQLFloat:
    case SQLDFloat: def.DataType = TFieldType::ftFloat; break;
    case SQLTimestamp: def.DataType = TFieldType::ftDateTime; break;
    case SQLDate: def.DataType = TFieldType::ftDate; break;
    case SQLTime: def.DataType = TFieldType::ftTime; break;
    case SQLText:
    case SQLVarying:
        def.DataType = v.SQLType() == SQLText ? TFieldType::ftFixedChar : TFieldType::ftString;
        // The connection reports bytes; dividing by bytes per character gives characters, so a
        // 40-byte column in a 4-byte set is 10 characters.
        def.Size = v.Size() / BytesPerChar(v.CharSetId());
        break;
    // Sub-type 1 holds text and becomes a memo; every other sub-type is binary.
    case SQLBlob: def.DataType = v.SQLSubtype() == 1 ? TFieldType::ftMemo : TFieldType::ftBlob; break;
    case SQLBoolean: def.DataType = TFieldType::ftBoolean; break;
    default:
        DatabaseError("Column '" + def.Name + "' has a type that data sets do not support ("
                      + std::to_string(v.SQLType()) + ")");
    }
    return def;
}

} // namespace

// Picks the parameter setter for each variant type. Empty and NULL both clear the parameter, so an
// unassigned value is sent as NULL. Scaled values go as their integer digits with a negative
// scale: 12.34 as 1234 and -2.
void SetParamValue(TIBXSQLVAR& param, const TVariant& value)
{
    switch (value.Type()) {
    case TVarType::Empty:
    case TVarType::Null: param.Clear(); break;
    case TVarType::Smallint:
    case TVarType::Integer:
    case TVarType::Int64: param.SetAsInt64(value.AsInt64()); break;
    case TVarType::Boolean: param.SetAsBoolean(value.AsBoolean()); break;
    case TVarType::Double: param.SetAsDouble(value.AsDouble()); break;
    case TVarType::Currency:
    case TVarType::Bcd: {
        TBcd b = value.AsBcd();
        param.SetAsScaled(b.Value, -b.Scale);
        break;
    }
    case TVarType::Date: param.SetAsDateTime(value.AsDateTime()); break;
    case TVarType::String: param.SetAsString(value.AsString()); break;
    case TVarType::Bytes: param.SetAsBlob(value.AsString()); break;
    }
}

TIBDataSet::TIBDataSet(component::TComponent* owner) : TDataSet(owner)
{
    // One statement object per slot, made up front so Statement and Statements can index every
    // slot.
    for (auto& s : m_statements)
        s = std::make_unique<TIBSQL>();
}

TIBDataSet::~TIBDataSet()
{
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; the connection's own close cleans up.
    }
}

void TIBDataSet::SetDatabase(TIBDatabase* database)
{
    if (database == m_database)
        return;
    CheckInactive();
    m_database = database;
    for (auto& s : m_statements)
        s->SetDatabase(database);
    // The own transaction belongs to the old database, so it is dropped; UsedTransaction makes a
    // new one on demand.
    m_ownTransaction.reset();
}

void TIBDataSet::SetTransaction(TIBTransaction* transaction)
{
    if (transaction == m_transaction)
        return;
    CheckInactive();
    m_transaction = transaction;
    // The transaction's default database is taken only when none is set, so a chosen database is
    // not replaced.
    if (!m_database && transaction)
        SetDatabase(transaction->DefaultDatabase());
}

bool TIBDataSet::HasSQL(int which) const
{
    return !base::Trim(m_sql[which].Text()).empty();
}

bool TIBDataSet::CanModify() const
{
    return HasSQL(kInsert) || HasSQL(kModify) || HasSQL(kDelete);
}

TIBTransaction& TIBDataSet::UsedTransaction()
{
    if (m_transaction)
        return *m_transaction;
    // Made once and reused until the database changes.
    if (!m_ownTransaction) {
        if (!m_database)
            DatabaseError("Database not assigned");
        m_ownTransaction = std::make_unique<TIBTransaction>(m_database);
        m_ownTransaction->Params().SetText("read_committed\nrec_version\nnowait");
    }
    return *m_ownTransaction;
}

void TIBDataSet::StartTransaction()
{
    if (!m_database)
        DatabaseError("Database not assigned");
    // Opens the connection and begins the transaction on demand, so callers need not do either
    // first.
    if (!m_database->Connected())
        m_database->Open();
    TIBTransaction& tr = UsedTransaction();
    if (!tr.InTransaction())
        tr.StartTransaction();
}

TIBSQL& TIBDataSet::Statement(int which)
{
    // Statements are prepared when they first run, so "not prepared" does not
    // tell which one failed; the one handed out last is the one that ran.
    m_running = which;
    TIBSQL& s = *m_statements[which];
    TIBTransaction& tr = UsedTransaction();
    if (s.Transaction() != &tr)
        s.SetTransaction(&tr);
    // The text is reassigned only when it differs from what the statement holds.
    std::string text = m_sql[which].Text();
    if (s.SQL() != text)
        s.SetSQL(text);
    return s;
}

TParams& TIBDataSet::Params()
{
    // Every parameter the select names is ensured in the collection before it is returned, so
    // callers can set values by name before opening.
    for (const std::string& name : ParamNames())
        m_params.Ensure(name);
    return m_params;
}

std::vector<std::string> TIBDataSet::ParamNames()
{
    // A statement of its own reads the names, so an open cursor is left alone.
    if (!m_paramNames)
        m_paramNames = std::make_unique<TIBSQL>();
    std::string text = m_sql[kSelect].Text();
    if (m_paramNames->SQL() != text)
        m_paramNames->SetSQL(text);
    return m_paramNames->ParamNames();
}

TStatementStates TIBDataSet::Statements() const
{
    TStatementStates states;
    for (int i = 0; i < kStatementCount; ++i) {
        states[static_cast<size_t>(i)].text = m_sql[i].Text();
        // A slot without a statement object counts as not prepared.
        states[static_cast<size_t>(i)].prepared = m_statements[i] && m_statements[i]->Prepared();
    }
    return states;
}

void TIBDataSet::InternalInitFieldDefs()
{
    Reported(*this, m_running, [&] { InitFieldDefsFromSelect(); });
}

void TIBDataSet::InitFieldDefsFromSelect()
{
    if (!HasSQL(kSelect))
        DatabaseError("Select statement is empty");
    StartTransaction();
    TIBSQL& select = Statement(kSelect);
    select.Prepare();
    // Cleared here so that entry i of m_columns always matches field definition i.
    m_columns.clear();
    for (int i = 0; i < select.FieldCount(); ++i) {
        TIBXSQLVAR& v = select.Fields(i);
        // Columns of the same name (joins) keep apart by a number.
        std::string name = v.Name();
        // A second ID becomes ID_1 and a third ID_2; IndexOf ignores case.
        for (int n = 1; FieldDefs().IndexOf(name) >= 0; ++n)
            name = v.Name() + "_" + std::to_string(n);
        TFieldDef def = DefOfColumn(v, name);
        m_columns.push_back({def.DataType, v.Scale()});
        FieldDefs().Add(std::move(def));
    }
}

void TIBDataSet::InternalOpen()
{
    Reported(*this, m_running, [&] { ExecuteSelect(); });
}

void TIBDataSet::ExecuteSelect()
{
    StartTransaction();
    TIBSQL& select = Statement(kSelect);
    // Called for its effect: every parameter the select names exists in m_params afterwards, so
    // ParamByName below finds each one.
    Params();
    for (const std::string& name : select.ParamNames())
        SetParamValue(select.ParamByName(name), m_params.ParamByName(name).Value());
    select.ExecQuery();
    // Tells InternalFetch that the cursor already stands on its first row.
    m_fetchNext = false;
}

void TIBDataSet::InternalClose()
{
    // Only the cursor closes here; an assigned transaction is left running, while the data set's
    // own is committed.
    m_statements[kSelect]->Close();
    if (m_ownTransaction && m_ownTransaction->InTransaction())
        m_ownTransaction->Commit();
}

TVariant TIBDataSet::ColumnValue(TIBXSQLVAR& v, const Column& c) const
{
    if (v.IsNull())
        return TVariant::Null();
    switch (c.type) {
    case TFieldType::ftSmallint: return TVariant::Smallint(v.AsInteger());
    case TFieldType::ftInteger: return TVariant(v.AsInteger());
    case TFieldType::ftLargeint: return TVariant(v.AsInt64());
    // The stored scale turns the integer back into an exact decimal: 1234 with scale -2 becomes
    // value 1234 at scale 2.
    case TFieldType::ftBCD: return TVariant(TBcd{v.AsScaled(c.scale), -c.scale});
    case TFieldType::ftFloat: return TVariant(v.AsDouble());
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: return TVariant::Date(v.AsDateTime());
    case TFieldType::ftBoolean: return TVariant(v.AsBoolean());
    case TFieldType::ftBlob: return TVariant::Bytes(v.AsBlob());
    // Strings, fixed chars and memos all come back as text.
    default: return TVariant(v.AsString());
    }
}

bool TIBDataSet::InternalFetch(std::vector<TVariant>& values)
{
    TIBSQL& select = *m_statements[kSelect];
    // When the select is no longer open, for instance after its transaction ended, fetching raises
    // instead of reporting the end.
    if (!select.Open())
        DatabaseError("The data set's transaction has ended; reopen the data set");
    if (m_fetchNext) {
        if (!select.Next())
            return false;
    } else {
        // The executed statement stands on its first row already.
        m_fetchNext = true;
        if (select.Eof())
            return false;
    }
    // values must already hold one slot per column; it is indexed, not resized.
    for (size_t i = 0; i < m_columns.size(); ++i)
        values[i] = ColumnValue(select.Fields(static_cast<int>(i)), m_columns[i]);
    return true;
}

void TIBDataSet::SetParams(TIBSQL& statement, const std::vector<TVariant>& values,
                           const std::vector<TVariant>& oldValues)
{
    const TFieldDefs& defs = FieldDefs();
    for (const std::string& name : statement.ParamNames()) {
        std::string upper = base::UpperCase(name);
        const TVariant* value = nullptr;
        auto column = [&](const std::string& col) { return defs.IndexOf(col); };
        // OLD_X binds column X's value before the change, NEW_X or a plain X its current value,
        // and any other name a data-set parameter. A prefix counts only when the rest names a
        // column, so a column named OLD_ID binds as itself only while no column ID exists.
        if (upper.rfind("OLD_", 0) == 0 && column(upper.substr(4)) >= 0)
            value = &oldValues[column(upper.substr(4))];
        else if (upper.rfind("NEW_", 0) == 0 && column(upper.substr(4)) >= 0)
            value = &values[column(upper.substr(4))];
        else if (column(upper) >= 0)
            value = &values[column(upper)];
        else if (const TParam* p = m_params.FindParam(upper))
            value = &p->Value();
        if (!value)
            DatabaseError("Parameter '" + name + "' matches no column and no parameter of the data set");
        SetParamValue(statement.ParamByName(name), *value);
    }
}

bool TIBDataSet::ReadBack(TIBSQL& statement, std::vector<TVariant>& values)
{
    // Only the first row is read. Columns are matched by name, and names outside the definitions
    // are skipped. With no row, values stay as they were and the result is false.
    statement.ExecQuery();
    if (statement.Eof()) {
        statement.Close();
        return false;
    }
    for (int i = 0; i < statement.FieldCount(); ++i) {
        TIBXSQLVAR& v = statement.Fields(i);
        int index = FieldDefs().IndexOf(v.Name());
        if (index >= 0 && index < static_cast<int>(m_columns.size()))
            values[index] = ColumnValue(v, m_columns[index]);
    }
    statement.Close();
    return true;
}

void TIBDataSet::InternalApply(TUpdateKind kind, std::vector<TVariant>& values,
                               const std::vector<TVariant>& oldValues)
{
    Reported(*this, m_running, [&] { ApplyChange(kind, values, oldValues); });
}

void TIBDataSet::ApplyChange(TUpdateKind kind, std::vector<TVariant>& values, const std::vector<TVariant>& oldValues)
{
    // Any kind other than insert and modify runs the delete statement.
    int which = kind == TUpdateKind::ukInsert ? kInsert : (kind == TUpdateKind::ukModify ? kModify : kDelete);
    // The refusal text replaces the generic message for modify and delete only; a missing insert
    // statement always reports a read-only data set.
    if (!HasSQL(which))
        DatabaseError(which != kInsert && !m_rowChangeRefusal.empty() ? m_rowChangeRefusal
                                                                      : "Cannot modify a read-only dataset");
    StartTransaction();
    TIBSQL& statement = Statement(which);
    SetParams(statement, values, oldValues);
    statement.ExecQuery();
    // After an insert or modify the refresh statement reads the stored row back into values with
    // the same bindings; its result is ignored, so a missing row keeps the values that were sent.
    if (kind != TUpdateKind::ukDelete && HasSQL(kRefresh)) {
        TIBSQL& refresh = Statement(kRefresh);
        SetParams(refresh, values, oldValues);
        ReadBack(refresh, values);
    }
}

bool TIBDataSet::InternalRefreshRow(std::vector<TVariant>& values)
{
    // Without a refresh statement the row counts as current.
    if (!HasSQL(kRefresh))
        return true;
    return Reported(*this, m_running, [&] {
        StartTransaction();
        TIBSQL& refresh = Statement(kRefresh);
        // Old and new values are the same here, so OLD_ and NEW_ parameters both bind to the row
        // as it is.
        SetParams(refresh, values, values);
        return ReadBack(refresh, values);
    });
}

void TIBDataSet::Savepoint(const char* sql)
{
    if (!m_savepoint)
        m_savepoint = std::make_unique<TIBSQL>();
    // Bound again on each call, so it follows changes of database and transaction.
    m_savepoint->SetDatabase(m_database);
    m_savepoint->SetTransaction(&UsedTransaction());
    if (m_savepoint->SQL() != sql)
        m_savepoint->SetSQL(sql);
    m_savepoint->ExecQuery();
}

// The changes of one ApplyUpdates stand or fall together, also in a
// transaction that holds other work: a savepoint marks where they begin.
void TIBDataSet::InternalApplyBegin()
{
    // The transaction must be running before a savepoint can be set in it.
    StartTransaction();
    Savepoint("SAVEPOINT APPLY_UPDATES");
}

void TIBDataSet::InternalApplyEnd(bool success)
{
    // Success releases the savepoint and keeps the changes in the transaction; failure undoes only
    // this batch. In both cases the transaction stays open.
    Savepoint(success ? "RELEASE SAVEPOINT APPLY_UPDATES ONLY" : "ROLLBACK TO SAVEPOINT APPLY_UPDATES");
}

} // namespace orv::platform::data
