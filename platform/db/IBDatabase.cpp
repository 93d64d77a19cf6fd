/*
 * Implements the connection object on top of its Impl, which holds the path, the name=value
 * parameters, both dialects, the trace flags, the attachment handle, and the statements and
 * transactions bound to this database. Open and CreateDatabase build a DPB from Params and attach
 * through the dispatcher. Close and DropDatabase first unprepare every statement and roll back
 * every active transaction. Database information comes from getInfo clumplets, which DatabaseInfo
 * re-requests with a larger buffer until nothing is truncated.
 */
#include "platform/db/IBImpl.h"

#include "platform/base/Text.h"

#include <ibase.h>

namespace orv::platform::db {

using base::TStringList;

TIBDatabase::TIBDatabase() : m_impl(std::make_unique<Impl>())
{
}

TIBDatabase::~TIBDatabase()
{
    // Close may throw, and an exception must not leave a destructor, so any error is swallowed
    // here.
    try {
        Close();
    } catch (...) {
        // The handles below end the attachment quietly.
    }
    for (TIBTransaction* t : m_impl->transactions)
        t->m_impl->database = nullptr;
    // Loops over a copy, so the loop still holds if SetDatabase changes the statements list.
    for (TIBSQL* s : std::vector<TIBSQL*>(m_impl->statements))
        s->SetDatabase(nullptr);
}

const std::string& TIBDatabase::Name() const { return m_impl->name; }
void TIBDatabase::SetName(std::string name) { m_impl->name = std::move(name); }

const std::string& TIBDatabase::DatabaseName() const { return m_impl->path; }

void TIBDatabase::SetDatabaseName(std::string path)
{
    // Setting the same path while connected is allowed; only a different path is refused.
    if (Connected() && path != m_impl->path)
        IBClientError("Cannot change the database name of an open connection");
    m_impl->path = std::move(path);
}

TStringList& TIBDatabase::Params() { return m_impl->params; }
const TStringList& TIBDatabase::Params() const { return m_impl->params; }

namespace {

// Parameter names may carry the "isc_dpb_" prefix; both spellings are one name.
std::string ParamName(std::string_view line)
{
    std::string name = base::LowerCase(base::Trim(line));
    // Trims, lowercases, then drops the 8-character prefix, so " ISC_DPB_User_Name " becomes
    // "user_name".
    return name.starts_with("isc_dpb_") ? name.substr(8) : name;
}

int FindParam(const TStringList& params, std::string_view name)
{
    // Compares normalized names and returns the first match, so "isc_dpb_password=x" is found
    // under "password".
    for (int i = 0; i < params.Count(); ++i)
        if (ParamName(params.Name(i)) == name)
            return i;
    return -1;
}

std::string GetParam(const TStringList& params, std::string_view name)
{
    int i = FindParam(params, name);
    // A missing parameter reads as an empty string, the same as an empty value.
    return i < 0 ? std::string() : params.ValueFromIndex(i);
}

void SetParam(TStringList& params, std::string_view name, const std::string& value)
{
    // Removes only the first matching line. An empty value removes without adding, so a setter
    // given "" clears the parameter. New lines are written under the short name.
    int i = FindParam(params, name);
    if (i >= 0)
        params.Delete(i);
    if (!value.empty())
        params.Add(std::string(name) + "=" + value);
}

} // namespace

std::string TIBDatabase::UserName() const { return GetParam(m_impl->params, "user_name"); }
void TIBDatabase::SetUserName(const std::string& user) { SetParam(m_impl->params, "user_name", user); }
std::string TIBDatabase::Password() const { return GetParam(m_impl->params, "password"); }
void TIBDatabase::SetPassword(const std::string& password) { SetParam(m_impl->params, "password", password); }
std::string TIBDatabase::RoleName() const { return GetParam(m_impl->params, "sql_role_name"); }
void TIBDatabase::SetRoleName(const std::string& role) { SetParam(m_impl->params, "sql_role_name", role); }

std::string TIBDatabase::CharacterSet() const
{
    std::string cs = GetParam(m_impl->params, "lc_ctype");
    // The default applies on reading only; Params gains no lc_ctype line.
    return cs.empty() ? std::string("WIN1251") : cs;
}

void TIBDatabase::SetCharacterSet(const std::string& charset) { SetParam(m_impl->params, "lc_ctype", charset); }

int TIBDatabase::SQLDialect() const { return m_impl->sqlDialect; }

void TIBDatabase::SetSQLDialect(int dialect)
{
    if (dialect != 1 && dialect != 3)
        IBClientError("SQL dialect must be 1 or 3");
    m_impl->sqlDialect = dialect;
}

TTraceFlags TIBDatabase::TraceFlags() const { return m_impl->traceFlags; }
void TIBDatabase::SetTraceFlags(TTraceFlags flags) { m_impl->traceFlags = flags; }

TIBTransaction* TIBDatabase::DefaultTransaction() const { return m_impl->defaultTransaction; }

void TIBDatabase::SetDefaultTransaction(TIBTransaction* transaction)
{
    m_impl->defaultTransaction = transaction;
    // The back link is set only when the transaction has no default database yet, so an existing
    // one is never overwritten.
    if (transaction && !transaction->DefaultDatabase())
        transaction->SetDefaultDatabase(this);
}

bool TIBDatabase::Connected() const { return static_cast<bool>(m_impl->attachment); }

void TIBDatabase::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

namespace {

// The connection parameters block: user, password, role, character set, and
// whatever else Params() holds that we know by name. Unknown names are an
// error rather than silently ignored.
void FillDpb(fb::XpbBuilder& dpb, const TStringList& params, const std::string& charset)
{
    for (int i = 0; i < params.Count(); ++i) {
        std::string name = ParamName(params.Name(i));
        std::string value = params.ValueFromIndex(i);
        // Skips lines with no name, such as blank lines.
        if (name.empty())
            continue;
        if (name == "user_name" || name == "user")
            dpb.String(isc_dpb_user_name, value);
        else if (name == "password")
            dpb.String(isc_dpb_password, value);
        else if (name == "sql_role_name")
            dpb.String(isc_dpb_sql_role_name, value);
        else if (name == "lc_ctype")
            continue; // below
        else if (name == "force_write")
            dpb.Int(isc_dpb_force_write, value == "0" ? 0 : 1);
        else
            IBClientError("Unknown connection parameter \"" + params.Name(i) + "\"");
    }
    dpb.String(isc_dpb_lc_ctype, charset);
    // The file name is UTF-8 as the file system has it; without this the
    // server reads it in the connection's character set, and a Cyrillic
    // folder fails to transliterate.
    dpb.Tag(isc_dpb_utf8_filename);
}

std::string AttachmentText(const TIBDatabase& db)
{
    std::string text = db.DatabaseName();
    if (!db.UserName().empty())
        text += " as " + db.UserName();
    return text;
}

} // namespace

void TIBDatabase::Open()
{
    if (Connected())
        return;
    if (m_impl->path.empty())
        IBClientError("Database name is missing");
    fb::XpbBuilder dpb(Firebird::IXpbBuilder::DPB);
    FillDpb(dpb, m_impl->params, CharacterSet());
    m_impl->Attach(false, dpb, "Connect to " + AttachmentText(*this));
    try {
        // When the dialect cannot be read, the new attachment is ended before rethrowing, so the
        // object is not left half connected.
        m_impl->dbDialect = DBSQLDialect();
    } catch (...) {
        m_impl->attachment.Reset();
        throw;
    }
    // Overwrites any SetSQLDialect made before Open with the database's own dialect.
    m_impl->sqlDialect = m_impl->dbDialect;
    m_impl->Trace(TTraceFlag::Connect, "Connect to " + AttachmentText(*this));
}

void TIBDatabase::Impl::Attach(bool create, fb::XpbBuilder& dpb, const std::string& what)
{
    fb::Status st;
    Firebird::IProvider* provider = fb::Master()->getDispatcher();
    // The dispatcher picks the embedded engine or a server from the path. The provider is released
    // right after the call, before the status is checked, so it is released on failure as well.
    Firebird::IAttachment* att = create ? provider->createDatabase(st.W(), path.c_str(), dpb.Length(), dpb.Buffer())
                                        : provider->attachDatabase(st.W(), path.c_str(), dpb.Length(), dpb.Buffer());
    provider->release();
    Check(st, what);
    // Reset ends any attachment the handle held. Open and CreateDatabase reach this only when not
    // connected.
    attachment.Reset(att);
}

void TIBDatabase::Impl::EndWork()
{
    // Statements go first, then open transactions roll back, so the detach that follows finds no
    // work left.
    for (TIBSQL* s : std::vector<TIBSQL*>(statements))
        s->Unprepare();
    for (TIBTransaction* t : transactions)
        if (t->InTransaction())
            t->Rollback();
}

void TIBDatabase::Close()
{
    if (!Connected())
        return;
    m_impl->EndWork();
    fb::Status st;
    // A successful detach releases the interface, which is why Forget drops the pointer below
    // without a second release.
    m_impl->attachment->detach(st.W());
    if (st.Failed()) {
        // The engine refused; drop our end anyway so the object is reusable.
        m_impl->attachment.Reset();
        m_impl->Check(st, "Disconnect");
    }
    m_impl->attachment.Forget();
    // A dialect of 0 marks that no database is attached; SQLDialect keeps its last value.
    m_impl->dbDialect = 0;
    m_impl->Trace(TTraceFlag::Connect, "Disconnect from " + m_impl->path);
}

void TIBDatabase::Reconnect()
{
    // If Close throws, Reconnect stops before Open.
    Close();
    Open();
}

void TIBDatabase::CreateDatabase(int pageSize, int dialect, const std::string& charset)
{
    if (Connected())
        IBClientError("Cannot create a database on an open connection");
    if (m_impl->path.empty())
        IBClientError("Database name is missing");
    if (dialect != 1 && dialect != 3)
        IBClientError("SQL dialect must be 1 or 3");
    // The engine would quietly make a database without a character set.
    if (base::Trim(charset).empty())
        IBClientError("Character set of the new database is missing");
    fb::XpbBuilder dpb(Firebird::IXpbBuilder::DPB);
    FillDpb(dpb, m_impl->params, charset);
    // The page size is passed unchecked; the engine accepts or rejects it.
    dpb.Int(isc_dpb_page_size, pageSize);
    dpb.Int(isc_dpb_sql_dialect, dialect);
    dpb.String(isc_dpb_set_db_charset, charset);
    m_impl->Attach(true, dpb, "Create database " + AttachmentText(*this));
    // The database was just made with this dialect, so no information query is needed.
    m_impl->dbDialect = dialect;
    m_impl->sqlDialect = dialect;
    m_impl->Trace(TTraceFlag::Connect, "Create database " + AttachmentText(*this));
}

void TIBDatabase::DropDatabase()
{
    CheckActive();
    m_impl->EndWork();
    fb::Status st;
    m_impl->attachment->dropDatabase(st.W());
    m_impl->Check(st, "Drop database");
    // A successful dropDatabase releases the interface, so the handle only forgets it.
    m_impl->attachment.Forget();
    m_impl->dbDialect = 0;
    m_impl->Trace(TTraceFlag::Connect, "Drop database " + m_impl->path);
}

void TIBDatabase::CheckActive() const
{
    if (!Connected())
        IBClientError("Database is not connected");
}

namespace {

// Reads one database information item into raw clumplets.
std::vector<unsigned char> DatabaseInfo(Firebird::IAttachment* att, unsigned char item, unsigned size = 1024)
{
    for (;;) {
        // A fresh buffer each round, growing fourfold: 1024, 4096, 16384 and so on.
        std::vector<unsigned char> buffer(size);
        fb::Status st;
        att->getInfo(st.W(), 1, &item, static_cast<unsigned>(buffer.size()), buffer.data());
        st.Check();
        // A first byte of isc_info_truncated means the answer did not fit.
        if (buffer[0] != isc_info_truncated)
            return buffer;
        size *= 4;
    }
}

int InfoInt(Firebird::IAttachment* att, unsigned char item)
{
    std::vector<unsigned char> b = DatabaseInfo(att, item);
    // The first byte must echo the requested item; any other tag means no value came back.
    if (b[0] != item)
        IBClientError("Database information is not available");
    // Clumplet layout: the item byte, a 2-byte little-endian length, then the value. For example,
    // bytes item,4,0 give a 4-byte integer starting at offset 3.
    int len = isc_portable_integer(b.data() + 1, 2);
    return static_cast<int>(isc_portable_integer(b.data() + 3, static_cast<short>(len)));
}

} // namespace

int TIBDatabase::DBSQLDialect() const
{
    CheckActive();
    return InfoInt(m_impl->attachment.Get(), isc_info_db_sql_dialect);
}

int TIBDatabase::PageSize() const
{
    CheckActive();
    return InfoInt(m_impl->attachment.Get(), isc_info_page_size);
}

std::vector<std::string> TIBDatabase::UserNames() const
{
    CheckActive();
    // Starts at 4096 because the answer holds one entry per attachment.
    std::vector<unsigned char> b = DatabaseInfo(m_impl->attachment.Get(), isc_info_user_names, 4096);
    std::vector<std::string> names;
    size_t pos = 0;
    // Stops at the first clumplet that is not a user name, such as the end marker, or when fewer
    // than 3 bytes remain.
    while (pos + 3 <= b.size() && b[pos] == isc_info_user_names) {
        int len = isc_portable_integer(b.data() + pos + 1, 2);
        size_t start = pos + 3;
        if (len > 0 && start + len <= b.size()) {
            // Each entry is a counted string inside the clumplet.
            int nameLen = b[start];
            names.emplace_back(reinterpret_cast<const char*>(b.data() + start + 1),
                               std::min<size_t>(nameLen, len - 1));
        }
        // Advances by the declared length even when the entry was skipped.
        pos = start + len;
    }
    return names;
}

int TIBDatabase::AttachmentCount() const
{
    // Counts the entries of the user names list, which has one per attachment, this one included.
    return static_cast<int>(UserNames().size());
}

} // namespace orv::platform::db
