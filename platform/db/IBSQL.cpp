/*
 * Runs one SQL statement through the Firebird object API. SetSQL turns the text into server text
 * plus a marker-to-parameter map. Prepare gets a server statement and describes the parameters and
 * result columns. ExecQuery builds an input message from the parameter values, then either opens a
 * cursor or executes once. Next and DecodeRow unpack each fetched row into the fields, and Close
 * and Unprepare release what was acquired. The statement puts itself on its database's and
 * transaction's lists (and on the transaction's cursor list while a result is open), so those
 * objects can reach it.
 */
#include "platform/db/IBImpl.h"

#include "platform/base/Text.h"
#include "platform/db/SQLParams.h"

#include <ibase.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace orv::platform::db {

using base::TDateTime;

namespace {

// Days from the server's date origin (1858-11-17) to ours (1899-12-30).
constexpr int DateOffset = 15018;
// 86400 seconds a day times 10000 units a second gives 864000000 units a day.
constexpr double TimeUnitsPerDay = 864000000.0; // 1/10000 s

// Splits a day count with a fraction into whole days from the server's origin and units past
// midnight. For 1.5 this gives date 15019 and time 432000000. For -1.25 the day is -1 and the
// fraction 0.25 counts forward from it, so date 15017 and time 216000000.
void EncodeTimestamp(TDateTime v, ISC_DATE& date, ISC_TIME& time)
{
    double days = std::trunc(v);
    double frac = std::fabs(v - days);
    // Rounding can reach a whole day: a fraction of 0.99999999999 rounds to 864000000 units.
    long long units = std::llround(frac * TimeUnitsPerDay);
    // That case carries the full day into the date, away from zero, so the time stays below one
    // day.
    if (units >= static_cast<long long>(TimeUnitsPerDay)) {
        units -= static_cast<long long>(TimeUnitsPerDay);
        days += v < 0 ? -1 : 1;
    }
    date = static_cast<ISC_DATE>(days) + DateOffset;
    time = static_cast<ISC_TIME>(units);
}

// Undoes EncodeTimestamp. For negative days the fraction is subtracted: date 15017 with time
// 216000000 gives -1 - 0.25 = -1.25.
TDateTime DecodeTimestamp(ISC_DATE date, ISC_TIME time)
{
    double days = static_cast<double>(date - DateOffset);
    double frac = static_cast<double>(time) / TimeUnitsPerDay;
    return days < 0 ? days - frac : days + frac;
}

// Maps the server's statement type code to the enum. Any code not listed gives Unknown.
TIBSQLTypes TypeFromServer(unsigned t)
{
    switch (t) {
    case isc_info_sql_stmt_select: return TIBSQLTypes::Select;
    case isc_info_sql_stmt_insert: return TIBSQLTypes::Insert;
    case isc_info_sql_stmt_update: return TIBSQLTypes::Update;
    case isc_info_sql_stmt_delete: return TIBSQLTypes::Delete;
    case isc_info_sql_stmt_ddl: return TIBSQLTypes::DDL;
    case isc_info_sql_stmt_get_segment: return TIBSQLTypes::GetSegment;
    case isc_info_sql_stmt_put_segment: return TIBSQLTypes::PutSegment;
    case isc_info_sql_stmt_exec_procedure: return TIBSQLTypes::ExecProcedure;
    case isc_info_sql_stmt_start_trans: return TIBSQLTypes::StartTransaction;
    case isc_info_sql_stmt_commit: return TIBSQLTypes::Commit;
    case isc_info_sql_stmt_rollback: return TIBSQLTypes::Rollback;
    case isc_info_sql_stmt_select_for_upd: return TIBSQLTypes::SelectForUpdate;
    case isc_info_sql_stmt_set_generator: return TIBSQLTypes::SetGenerator;
    case isc_info_sql_stmt_savepoint: return TIBSQLTypes::SavePoint;
    default: return TIBSQLTypes::Unknown;
    }
}

// Only fixed and varying character columns count as text. ExecQuery keeps a column's character set
// only for these.
bool IsTextType(unsigned t) { return t == SQL_TEXT || t == SQL_VARYING; }

} // namespace

// Goes through the setters, not plain assignment, so that the database and transaction each list
// this statement from the start.
TIBSQL::TIBSQL(TIBDatabase* database, TIBTransaction* transaction) : m_impl(std::make_unique<Impl>())
{
    SetDatabase(database);
    SetTransaction(transaction);
}

// Unprepare closes the result and frees the server statement while both links still exist. The two
// setters then take the statement off their lists, so neither side keeps a pointer to it.
TIBSQL::~TIBSQL()
{
    Unprepare();
    SetTransaction(nullptr);
    SetDatabase(nullptr);
}

const std::string& TIBSQL::Name() const { return m_impl->name; }
void TIBSQL::SetName(std::string name) { m_impl->name = std::move(name); }

// The explicit database wins, else the transaction's default database, else null.
TIBDatabase* TIBSQL::Database() const
{
    if (m_impl->database)
        return m_impl->database;
    return m_impl->transaction ? m_impl->transaction->DefaultDatabase() : nullptr;
}

// Setting the same database again does nothing. A change unprepares first, because the prepared
// handle belongs to the old attachment.
void TIBSQL::SetDatabase(TIBDatabase* database)
{
    if (database == m_impl->database)
        return;
    Unprepare();
    if (m_impl->database)
        RemoveItem(m_impl->database->m_impl->statements, this);
    m_impl->database = database;
    if (database)
        AddOnce(database->m_impl->statements, this);
}

TIBTransaction* TIBSQL::Transaction() const
{
    if (m_impl->transaction)
        return m_impl->transaction;
    return m_impl->database ? m_impl->database->DefaultTransaction() : nullptr;
}

// A change only closes the open result. The prepared statement stays, since it was prepared on the
// database's attachment.
void TIBSQL::SetTransaction(TIBTransaction* transaction)
{
    if (transaction == m_impl->transaction)
        return;
    Close();
    if (m_impl->transaction)
        RemoveItem(m_impl->transaction->m_impl->statements, this);
    m_impl->transaction = transaction;
    if (transaction)
        AddOnce(transaction->m_impl->statements, this);
}

const std::string& TIBSQL::SQL() const { return m_impl->sql; }

// OnSQLChanging runs while the old text and the prepared state still exist. Parameter values set
// before are lost.
void TIBSQL::SetSQL(std::string sql)
{
    if (OnSQLChanging)
        OnSQLChanging();
    Unprepare();
    m_impl->sql = std::move(sql);
    m_impl->params.clear();
    m_impl->markerParam.clear();
    // Without ParamCheck the server text equals the given text, and the parameters stay empty
    // until Prepare learns them from the server.
    if (!m_impl->paramCheck) {
        m_impl->serverSQL = m_impl->sql;
        return;
    }
    // Each named marker reuses the parameter with the same name (compared without case). An
    // unnamed '?' always gets a new one. For markers "X", "X", "" this gives two parameters and
    // markerParam [0, 0, 1].
    TParsedSQL parsed = ParseSQLParams(m_impl->sql);
    m_impl->serverSQL = std::move(parsed.Text);
    for (const std::string& name : parsed.Markers) {
        int index = -1;
        if (!name.empty()) {
            for (size_t i = 0; i < m_impl->params.size(); ++i)
                if (base::SameText(m_impl->params[i].m_name, name))
                    index = static_cast<int>(i);
        }
        if (index < 0) {
            TIBXSQLVAR p;
            p.m_name = name;
            m_impl->params.push_back(std::move(p));
            index = static_cast<int>(m_impl->params.size()) - 1;
        }
        m_impl->markerParam.push_back(index);
    }
}

bool TIBSQL::ParamCheck() const { return m_impl->paramCheck; }

// Re-parses the current text in the new mode. Through SetSQL this also unprepares and drops the
// parameters.
void TIBSQL::SetParamCheck(bool check)
{
    if (check == m_impl->paramCheck)
        return;
    m_impl->paramCheck = check;
    std::string sql = m_impl->sql;
    SetSQL(std::move(sql));
}

bool TIBSQL::Prepared() const { return static_cast<bool>(m_impl->statement); }

void TIBSQL::Prepare()
{
    // A prepared statement is returned as is. Nothing checks whether the text or links changed
    // since, because the setters unprepare on change.
    if (Prepared())
        return;
    TIBDatabase* db = Database();
    if (!db)
        IBClientError("Statement has no database");
    db->CheckActive();
    TIBTransaction* tr = Transaction();
    if (!tr)
        IBClientError("Statement has no transaction");
    tr->CheckInTransaction();
    if (base::Trim(m_impl->serverSQL).empty())
        IBClientError("Empty SQL statement");
    // From here the database knows the statement, so it can free it on Close.
    SetDatabase(db);
    Impl& d = *m_impl;
    TIBDatabase::Impl& dbi = *db->m_impl;
    dbi.Trace(TTraceFlag::Prepare, "Prepare: " + MonitorSQLText(d.sql));
    fb::Status st;
    // The statement is prepared inside the statement's transaction, with the database's SQL
    // dialect, and metadata is fetched at once.
    Firebird::IStatement* stmt = dbi.attachment->prepare(st.W(), tr->m_impl->transaction.Get(), 0, d.serverSQL.c_str(),
                                                          static_cast<unsigned>(dbi.sqlDialect),
                                                          Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    dbi.Check(st, "Prepare");
    // The handle owns the statement from here, so any throw below releases it. It is stored in
    // d.statement only at the end, so Prepared() stays false after a failure.
    fb::StatementHandle handle(stmt);
    // Kept for ExecQuery, which sends integers as double below dialect 3.
    d.dialect = dbi.sqlDialect;
    d.type = TypeFromServer(stmt->getType(st.W()));
    st.Check();
    fb::MetadataHandle in(stmt->getInputMetadata(st.W()));
    st.Check();
    fb::MetadataHandle out(stmt->getOutputMetadata(st.W()));
    st.Check();

    unsigned inCount = in->getCount(st.W());
    st.Check();
    // Without ParamCheck each server input becomes one unnamed parameter, and marker i maps to
    // parameter i.
    if (!d.paramCheck) {
        d.params.assign(inCount, TIBXSQLVAR());
        d.markerParam.clear();
        for (unsigned i = 0; i < inCount; ++i)
            d.markerParam.push_back(static_cast<int>(i));
    } else if (inCount != d.markerParam.size()) {
        IBClientError("The server sees " + std::to_string(inCount) + " parameters, the text has "
                      + std::to_string(d.markerParam.size()));
    }
    auto describe = [&](TIBXSQLVAR& v, Firebird::IMessageMetadata* meta, unsigned i) {
        // Clearing the low bit drops the nullable flag, leaving the plain type code.
        v.m_sqlType = static_cast<int>(meta->getType(st.W(), i) & ~1u);
        v.m_subType = meta->getSubType(st.W(), i);
        v.m_scale = meta->getScale(st.W(), i);
        v.m_size = static_cast<int>(meta->getLength(st.W(), i));
        v.m_charSet = static_cast<int>(meta->getCharSet(st.W(), i));
        v.m_nullable = meta->isNullable(st.W(), i);
        st.Check();
    };
    // With markerParam [0, 0, 1], input 0 describes parameter 0, input 1 is skipped, and input 2
    // describes parameter 1.
    for (unsigned i = 0; i < inCount; ++i) {
        // A repeated name takes the description of its first place.
        int p = d.markerParam[i];
        bool first = true;
        for (unsigned j = 0; j < i; ++j)
            if (d.markerParam[j] == p)
                first = false;
        if (first)
            describe(d.params[p], in.Get(), i);
    }
    unsigned outCount = out->getCount(st.W());
    st.Check();
    d.fields.assign(outCount, TIBXSQLVAR());
    for (unsigned i = 0; i < outCount; ++i) {
        TIBXSQLVAR& f = d.fields[i];
        describe(f, out.Get(), i);
        const char* alias = out->getAlias(st.W(), i);
        const char* relation = out->getRelation(st.W(), i);
        const char* field = out->getField(st.W(), i);
        st.Check();
        f.m_name = alias ? alias : "";
        f.m_relation = relation ? relation : "";
        f.m_sqlName = field ? field : "";
        // Lets each field reach the statement that produced it.
        f.m_owner = this;
    }
    // Sized and zeroed to the server's output message. fetchNext and execute write rows into it
    // and DecodeRow reads from it.
    d.outBuffer.assign(out->getMessageLength(st.W()), 0);
    st.Check();
    d.statement = std::move(handle);
    d.inMeta = std::move(in);
    d.outMeta = std::move(out);
    d.eof = true;
    d.bof = true;
}

// Closes the result before dropping the statement and its metadata. With ParamCheck on, the
// parameters come from the text and keep their values; with it off they came from the server and
// are cleared.
void TIBSQL::Unprepare()
{
    Close();
    m_impl->statement.Reset();
    m_impl->inMeta.Reset();
    m_impl->outMeta.Reset();
    m_impl->fields.clear();
    m_impl->outBuffer.clear();
    m_impl->type = TIBSQLTypes::Unknown;
    if (!m_impl->paramCheck) {
        m_impl->params.clear();
        m_impl->markerParam.clear();
    }
}

// Prepares on demand, so it needs a connected database and an active transaction.
TIBSQLTypes TIBSQL::SQLType()
{
    Prepare();
    return m_impl->type;
}

// Prepares on demand. A null plan gives an empty string.
std::string TIBSQL::Plan()
{
    Prepare();
    fb::Status st;
    const char* plan = m_impl->statement->getPlan(st.W(), false);
    st.Check();
    return plan ? base::Trim(plan) : std::string();
}

namespace {

// Writes bytes into a new BLOB of the transaction and returns its id.
ISC_QUAD WriteBlob(Firebird::IAttachment* att, Firebird::ITransaction* tra, const std::string& bytes)
{
    ISC_QUAD id{};
    fb::Status st;
    // Creates the blob in the given transaction, so it is written before the statement that refers
    // to it runs.
    fb::BlobHandle blob(att->createBlob(st.W(), tra, &id, 0, nullptr));
    st.Check();
    constexpr size_t Segment = 32768;
    // Writes segments of at most 32768 bytes; empty text writes none and leaves an empty blob.
    for (size_t pos = 0; pos < bytes.size(); pos += Segment) {
        size_t n = std::min(Segment, bytes.size() - pos);
        blob->putSegment(st.W(), static_cast<unsigned>(n), bytes.data() + pos);
        st.Check();
    }
    blob->close(st.W());
    st.Check();
    // After a successful close the handle gives up the interface instead of releasing it. If close
    // fails, Check throws first and the handle still releases it.
    blob.Forget();
    return id;
}

} // namespace

std::string TIBSQL::ReadBlob(const std::uint32_t idParts[2])
{
    Impl& d = *m_impl;
    // The transaction that opened the current result comes first, since the blob id came from a
    // row fetched under it.
    TIBTransaction* tr = d.cursorTransaction ? d.cursorTransaction : Transaction();
    if (!tr || !tr->InTransaction())
        IBClientError("BLOB value cannot be read: transaction is not active");
    TIBDatabase* db = Database();
    db->CheckActive();
    ISC_QUAD id{};
    // Copies the two 32-bit parts into the server's blob id layout.
    std::memcpy(&id, idParts, sizeof id);
    fb::Status st;
    fb::BlobHandle blob(db->m_impl->attachment->openBlob(st.W(), tr->m_impl->transaction.Get(), &id, 0, nullptr));
    st.Check();
    std::string result;
    char buffer[32768];
    for (;;) {
        unsigned got = 0;
        int rc = blob->getSegment(st.W(), sizeof buffer, buffer, &got);
        st.Check();
        // RESULT_SEGMENT means the segment was longer than the buffer and the rest comes on the
        // next call, so both results append. Any other result, such as no more data, ends the
        // loop.
        if (rc == Firebird::IStatus::RESULT_OK || rc == Firebird::IStatus::RESULT_SEGMENT)
            result.append(buffer, got);
        else
            break;
    }
    blob->close(st.W());
    st.Check();
    blob.Forget();
    db->m_impl->Trace(TTraceFlag::Blob, "Read BLOB of " + std::to_string(result.size()) + " bytes");
    return result;
}

void TIBSQL::ExecQuery()
{
    Impl& d = *m_impl;
    TIBTransaction* tr = Transaction();
    if (!tr)
        IBClientError("Statement has no transaction");
    tr->CheckInTransaction();
    // A prior result is closed before preparing, so a re-run always starts on a fresh cursor.
    Close();
    Prepare();
    // Ending the transaction behind its object would leave a dead handle.
    if (d.type == TIBSQLTypes::StartTransaction || d.type == TIBSQLTypes::Commit || d.type == TIBSQLTypes::Rollback)
        IBClientError("Transactions are started and ended through the transaction object, not by SQL");
    TIBDatabase::Impl& dbi = *Database()->m_impl;
    Firebird::IAttachment* att = dbi.attachment.Get();
    Firebird::ITransaction* tra = tr->m_impl->transaction.Get();
    fb::Status st;

    // Input message: each marker takes the type of the value set, so the
    // server converts to the column's type with its own rules.
    unsigned inCount = static_cast<unsigned>(d.markerParam.size());
    fb::MetadataHandle inMeta;
    std::vector<unsigned char> inBuffer;
    if (inCount > 0) {
        // The builder starts from the described metadata. Each input below gets its type, length,
        // scale, subtype and character set set again, based on the value's kind.
        Firebird::IMetadataBuilder* builder = d.inMeta->getBuilder(st.W());
        st.Check();
        // Releases the builder on every exit, including IBClientError and failed checks.
        struct BuilderGuard
        {
            Firebird::IMetadataBuilder* b;
            ~BuilderGuard() { b->release(); }
        } guard{builder};
        // Texts are kept per marker, because the second pass writes them into the buffer or a
        // blob.
        std::vector<std::string> texts(inCount);
        for (unsigned i = 0; i < inCount; ++i) {
            const TIBXSQLVAR& p = d.params[d.markerParam[i]];
            unsigned described = static_cast<unsigned>(d.inMeta->getType(st.W(), i)) & ~1u;
            st.Check();
            unsigned type = described;
            unsigned length = d.inMeta->getLength(st.W(), i);
            int scale = d.inMeta->getScale(st.W(), i);
            unsigned charSet = d.inMeta->getCharSet(st.W(), i);
            int subType = d.inMeta->getSubType(st.W(), i);
            st.Check();
            using K = TIBXSQLVAR::Kind;
            K kind = p.m_kind;
            // Any non-null value for a blob column goes as text. A Boolean for a non-Boolean
            // column goes as integer 0 or 1. A blob id value goes as text through AsString.
            if (described == SQL_BLOB && kind != K::Null) {
                kind = K::Text; // written into a BLOB below
            } else if (kind == K::Boolean && described != SQL_BOOLEAN) {
                kind = K::Integer;
            } else if (kind == K::BlobId) {
                kind = K::Text;
            }
            switch (kind) {
            case K::Null: break;
            case K::Integer:
                if (d.dialect < 3) {
                    type = SQL_DOUBLE;
                    length = sizeof(double);
                    scale = 0;
                } else {
                    type = SQL_INT64;
                    length = sizeof(ISC_INT64);
                    // With INT64 the value's own scale goes along, so m_int 12345 with scale -2
                    // reaches the server as 123.45. A Boolean is always unscaled.
                    scale = p.m_kind == K::Boolean ? 0 : p.m_valueScale;
                }
                break;
            case K::Double:
                type = SQL_DOUBLE;
                length = sizeof(double);
                scale = 0;
                break;
            case K::DateTime:
                type = SQL_TIMESTAMP;
                length = sizeof(ISC_TIMESTAMP);
                scale = 0;
                break;
            case K::Boolean:
                type = SQL_BOOLEAN;
                length = 1;
                scale = 0;
                break;
            case K::Text:
            case K::BlobId:
                texts[i] = p.AsString();
                if (described == SQL_BLOB) {
                    type = SQL_BLOB;
                    length = sizeof(ISC_QUAD);
                } else {
                    // Longer text is refused here, before anything is sent to the server.
                    if (texts[i].size() > 32765)
                        IBClientError("Value of parameter \"" + p.m_name + "\" is too long");
                    type = SQL_VARYING;
                    // The declared length is the text's length, but at least 1, so an empty string
                    // still gets a valid field. Its stored length is 0.
                    length = static_cast<unsigned>(std::max<size_t>(texts[i].size(), 1));
                    // For a non-text column the character set is cleared, so the server converts
                    // the text to the column's type.
                    if (!IsTextType(described))
                        charSet = 0;
                    subType = 0;
                }
                scale = 0;
                break;
            }
            // Every input is marked nullable, so the null flag written below is always read.
            builder->setType(st.W(), i, type | 1);
            builder->setLength(st.W(), i, length);
            builder->setScale(st.W(), i, scale);
            builder->setSubType(st.W(), i, subType);
            builder->setCharSet(st.W(), i, charSet);
            st.Check();
        }
        inMeta.Reset(builder->getMetadata(st.W()));
        st.Check();
        inBuffer.assign(inMeta->getMessageLength(st.W()), 0);
        st.Check();
        // Offsets come from the rebuilt metadata, because the new types change the message layout.
        for (unsigned i = 0; i < inCount; ++i) {
            const TIBXSQLVAR& p = d.params[d.markerParam[i]];
            unsigned type = inMeta->getType(st.W(), i) & ~1u;
            unsigned char* data = inBuffer.data() + inMeta->getOffset(st.W(), i);
            auto* nullFlag = reinterpret_cast<short*>(inBuffer.data() + inMeta->getNullOffset(st.W(), i));
            st.Check();
            // A null flag of -1 means NULL and 0 means a value follows.
            if (p.IsNull()) {
                *nullFlag = -1;
                continue;
            }
            *nullFlag = 0;
            switch (type) {
            case SQL_INT64: {
                ISC_INT64 v = p.m_int; // Integer scaled as described, or Boolean 0/1
                std::memcpy(data, &v, sizeof v);
                break;
            }
            case SQL_DOUBLE: {
                double v = p.AsDouble();
                std::memcpy(data, &v, sizeof v);
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP v;
                EncodeTimestamp(p.m_double, v.timestamp_date, v.timestamp_time);
                std::memcpy(data, &v, sizeof v);
                break;
            }
            case SQL_BOOLEAN: *data = p.m_int ? 1 : 0; break;
            case SQL_BLOB: {
                ISC_QUAD id = WriteBlob(att, tra, texts[i]);
                std::memcpy(data, &id, sizeof id);
                break;
            }
            case SQL_VARYING: {
                // A varying value is a 2-byte length followed by that many bytes.
                auto n = static_cast<unsigned short>(texts[i].size());
                std::memcpy(data, &n, sizeof n);
                std::memcpy(data + sizeof n, texts[i].data(), n);
                break;
            }
            default: IBClientError("Parameter type is not supported");
            }
        }
    }

    // With no result columns no output message is passed, and none is decoded after execute.
    Firebird::IMessageMetadata* outMeta = d.fields.empty() ? nullptr : d.outMeta.Get();
    dbi.Trace(TTraceFlag::Execute, "Execute: " + MonitorSQLText(d.sql));
    if (d.type == TIBSQLTypes::Select || d.type == TIBSQLTypes::SelectForUpdate) {
        Firebird::IResultSet* rs = d.statement->openCursor(st.W(), tra, inMeta.Get(), inBuffer.empty() ? nullptr : inBuffer.data(),
                                                           outMeta, 0);
        dbi.Check(st, "Execute");
        d.cursor.Reset(rs);
        d.cursorTransaction = tr;
        AddOnce(tr->m_impl->cursors, this);
        // Eof must be cleared first, or Next would return at once without fetching.
        d.eof = false;
        d.bof = true;
        // Fetches the first row. Bof is set back afterwards because Next clears it.
        Next();
        d.bof = true;
        return;
    }
    // A non-select runs once. The output buffer is passed only when there are result columns.
    d.statement->execute(st.W(), tra, inMeta.Get(), inBuffer.empty() ? nullptr : inBuffer.data(), outMeta,
                         outMeta ? d.outBuffer.data() : nullptr);
    dbi.Check(st, "Execute");
    if (outMeta) {
        // EXECUTE PROCEDURE and RETURNING give one row into the fields.
        DecodeRow();
        d.eof = false;
    }
}

// Each field is cleared first, so a NULL column or an unhandled type leaves it NULL.
void TIBSQL::DecodeRow()
{
    Impl& d = *m_impl;
    fb::Status st;
    Firebird::IMessageMetadata* meta = d.outMeta.Get();
    const unsigned char* buffer = d.outBuffer.data();
    using K = TIBXSQLVAR::Kind;
    for (unsigned i = 0; i < d.fields.size(); ++i) {
        TIBXSQLVAR& f = d.fields[i];
        f.Clear();
        const unsigned char* data = buffer + meta->getOffset(st.W(), i);
        short nullFlag;
        std::memcpy(&nullFlag, buffer + meta->getNullOffset(st.W(), i), sizeof nullFlag);
        st.Check();
        if (nullFlag)
            continue;
        switch (f.m_sqlType) {
        case SQL_TEXT:
            f.m_kind = K::Text;
            // A fixed-length text value keeps its full declared size, including trailing padding.
            f.m_text.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(f.m_size));
            break;
        case SQL_VARYING: {
            unsigned short n;
            std::memcpy(&n, data, sizeof n);
            f.m_kind = K::Text;
            f.m_text.assign(reinterpret_cast<const char*>(data + sizeof n), n);
            break;
        }
        case SQL_SHORT: {
            ISC_SHORT v;
            std::memcpy(&v, data, sizeof v);
            // The integer types keep the column's scale along with the raw value.
            f.SetAsScaled(v, f.m_scale);
            break;
        }
        case SQL_LONG: {
            ISC_LONG v;
            std::memcpy(&v, data, sizeof v);
            f.SetAsScaled(v, f.m_scale);
            break;
        }
        case SQL_INT64: {
            ISC_INT64 v;
            std::memcpy(&v, data, sizeof v);
            f.SetAsScaled(v, f.m_scale);
            break;
        }
        case SQL_FLOAT: {
            float v;
            std::memcpy(&v, data, sizeof v);
            f.m_kind = K::Double;
            f.m_double = v;
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double v;
            std::memcpy(&v, data, sizeof v);
            f.m_kind = K::Double;
            f.m_double = v;
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP v;
            std::memcpy(&v, data, sizeof v);
            f.m_kind = K::DateTime;
            f.m_double = DecodeTimestamp(v.timestamp_date, v.timestamp_time);
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE v;
            std::memcpy(&v, data, sizeof v);
            f.m_kind = K::DateTime;
            // A date has no time of day, so it decodes with time 0.
            f.m_double = DecodeTimestamp(v, 0);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME v;
            std::memcpy(&v, data, sizeof v);
            f.m_kind = K::DateTime;
            // A time has no date, so it becomes a day fraction only: 432000000 units gives 0.5.
            f.m_double = static_cast<double>(v) / TimeUnitsPerDay;
            break;
        }
        case SQL_BOOLEAN:
            f.m_kind = K::Boolean;
            f.m_int = *data ? 1 : 0;
            break;
        case SQL_BLOB:
        case SQL_QUAD:
            // Only the blob id is kept. The contents are read later through ReadBlob.
            f.m_kind = K::BlobId;
            std::memcpy(f.m_blobId, data, sizeof f.m_blobId);
            break;
        default:
            // Arrays and other kinds the system does not use read as NULL.
            break;
        }
    }
}

bool TIBSQL::Next()
{
    Impl& d = *m_impl;
    if (!d.cursor)
        IBClientError("Statement is not open: execute it before fetching");
    // After the end of the data nothing more is asked of the server.
    if (d.eof)
        return false;
    fb::Status st;
    int rc = d.cursor->fetchNext(st.W(), d.outBuffer.data());
    Database()->m_impl->Check(st, "Fetch");
    d.bof = false;
    // At the end of the data the fields read as NULL and Eof becomes true.
    if (rc == Firebird::IStatus::RESULT_NO_DATA) {
        d.eof = true;
        for (TIBXSQLVAR& f : d.fields)
            f.Clear();
        Database()->m_impl->Trace(TTraceFlag::Fetch, "Fetch: end of data");
        return false;
    }
    DecodeRow();
    Database()->m_impl->Trace(TTraceFlag::Fetch, "Fetch");
    return true;
}

bool TIBSQL::Eof() const { return m_impl->eof; }
bool TIBSQL::Bof() const { return m_impl->bof; }
bool TIBSQL::Open() const { return static_cast<bool>(m_impl->cursor); }

// Takes the statement off the cursor list of the transaction the result was opened under, which
// can differ from the current Transaction(). Calling it with nothing open only resets the flags
// and fields.
void TIBSQL::Close()
{
    Impl& d = *m_impl;
    if (d.cursorTransaction) {
        RemoveItem(d.cursorTransaction->m_impl->cursors, this);
        d.cursorTransaction = nullptr;
    }
    d.cursor.Reset();
    d.eof = true;
    d.bof = true;
    for (TIBXSQLVAR& f : d.fields)
        f.Clear();
}

int TIBSQL::RowsAffected()
{
    // An unprepared statement reports -1 without asking the server.
    if (!Prepared())
        return -1;
    fb::Status st;
    ISC_UINT64 n = m_impl->statement->getAffectedRecords(st.W());
    st.Check();
    // Counts above the int range are clamped to its maximum.
    return n > static_cast<ISC_UINT64>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : static_cast<int>(n);
}

int TIBSQL::FieldCount()
{
    return static_cast<int>(m_impl->fields.size());
}

TIBXSQLVAR& TIBSQL::Fields(int index)
{
    if (index < 0 || index >= FieldCount())
        IBClientError("Field index " + std::to_string(index) + " out of range");
    return m_impl->fields[index];
}

// Returns the first column whose alias matches without regard to case.
int TIBSQL::FieldIndex(const std::string& name)
{
    for (size_t i = 0; i < m_impl->fields.size(); ++i)
        if (base::SameText(m_impl->fields[i].m_name, name))
            return static_cast<int>(i);
    return -1;
}

TIBXSQLVAR& TIBSQL::FieldByName(const std::string& name)
{
    int i = FieldIndex(name);
    if (i < 0)
        IBClientError("Field \"" + name + "\" not found");
    return m_impl->fields[i];
}

int TIBSQL::ParamCount()
{
    return static_cast<int>(m_impl->params.size());
}

TIBXSQLVAR& TIBSQL::Params(int index)
{
    if (index < 0 || index >= ParamCount())
        IBClientError("Parameter index " + std::to_string(index) + " out of range");
    return m_impl->params[index];
}

// Unnamed parameters are skipped, so a '?' marker can only be reached by index.
int TIBSQL::ParamIndex(const std::string& name)
{
    for (size_t i = 0; i < m_impl->params.size(); ++i)
        if (!m_impl->params[i].m_name.empty() && base::SameText(m_impl->params[i].m_name, name))
            return static_cast<int>(i);
    return -1;
}

TIBXSQLVAR& TIBSQL::ParamByName(const std::string& name)
{
    int i = ParamIndex(name);
    if (i < 0)
        IBClientError("Parameter \"" + name + "\" not found");
    return m_impl->params[i];
}

// Names come in order of first occurrence; unnamed parameters give empty strings.
std::vector<std::string> TIBSQL::ParamNames()
{
    std::vector<std::string> names;
    for (const TIBXSQLVAR& p : m_impl->params)
        names.push_back(p.m_name);
    return names;
}

} // namespace orv::platform::db
