/*
 * Keeps per-user settings in the database. Keys form a tree of KSN$RegTree rows, and
 * TUserVar::OwnerID is the current key that each value read, write, delete and listing refers to.
 * OpenKey moves that key along a path. Listings are fetched whole, then stepped with one cursor
 * shared by key names and values, so starting one resets the other.
 */
#include "core/TKsRegistry.h"

#include "core/CloseGuard.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

using namespace orv::platform::base;
using namespace orv::platform::db;

namespace orv::core {

// Reads with type 'C' and drops the returned object id.
std::string TAbsRegistry::ReadString(const std::string& name)
{
    std::string data;
    ReadValue(name, 'C', data);
    return data;
}

void TAbsRegistry::WriteString(const std::string& name, const std::string& value) { WriteValue(name, 'C', value); }

// ----------------------------------------------------------------- TUserVar

int TUserVar::GetValue(const std::string& name, int keyId, std::string& data, char typeCode)
{
    // The first row gives the object id and stored type, and every row's data is appended in the
    // order returned, so data must start empty, as ReadValue ensures. With no rows it returns 0,
    // and the type is not checked.
    TIBSQL& q = *m_session.qeRead;
    CloseGuard guard{q};
    q.SetSQL("select ObjID, xData, xType from KSN$GetVar(:OwnerID,:KeyID,:VarName,:DefOwner)");
    q.ParamByName("OWNERID").SetAsInteger(OwnerID);
    q.ParamByName("KEYID").SetAsInteger(keyId);
    q.ParamByName("VARNAME").SetAsString(name);
    q.ParamByName("DEFOWNER").SetAsInteger(DefOwner);
    q.ExecQuery();
    int obj = 0;
    std::string type;
    bool first = true;
    for (; !q.Eof(); q.Next()) {
        if (first) {
            obj = q.FieldByName("OBJID").AsInteger();
            type = q.FieldByName("XTYPE").AsString();
            first = false;
        }
        data += q.FieldByName("XDATA").AsString();
    }
    // Throws only when the requested and the stored type are both set and differ; a blank on
    // either side accepts anything.
    if (!type.empty() && typeCode != ' ' && type[0] != ' ' && type[0] != typeCode)
        throw Exception("Data in registry not supported for request.");
    q.Close();
    return obj;
}

void TUserVar::SetValue(const std::string& name, int keyId, int objId, const std::string& data, char typeCode)
{
    // OwnerID 0 is the root, where values cannot be written.
    if (OwnerID == 0)
        throw Exception("Key not open");
    TIBSQL& q = *Query;
    InWriteTransaction(*q.Transaction(), [&] {
        q.SetSQL("execute procedure KSN$SetVar(:OwnerID,:KeyID,:VarName,:ObjID,:xType,:xData,:Number)");
        // An empty text is one empty piece; a length that is a multiple of
        // the piece ends with an empty piece.
        for (size_t p = 0; p <= data.size(); p += PieceLength) {
            // Pieces are numbered by offset: 85 characters go as 40, 40 and 5, numbered 0, 1 and
            // 2; 80 characters go as 40, 40 and an empty piece 2.
            q.ParamByName("OWNERID").SetAsInteger(OwnerID);
            q.ParamByName("KEYID").SetAsInteger(keyId);
            q.ParamByName("VARNAME").SetAsString(name);
            q.ParamByName("OBJID").SetAsInteger(objId);
            q.ParamByName("XTYPE").SetAsString(std::string(1, typeCode));
            q.ParamByName("XDATA").SetAsString(data.substr(p, PieceLength));
            q.ParamByName("NUMBER").SetAsInteger(static_cast<int>(p / PieceLength));
            q.ExecQuery();
        }
    });
}

// -------------------------------------------------------------- TKsRegistry

TKsRegistry::TKsRegistry(Tdm& session) : m_session(session), m_userVar(session, session.qeWrite.get()) {}

int TKsRegistry::ReadValue(const std::string& name, char typeCode, std::string& data)
{
    data.clear();
    return m_userVar.GetValue(name, m_userId, data, typeCode);
}

void TKsRegistry::WriteValue(const std::string& name, char typeCode, const std::string& data)
{
    // Written with object id 0, the only rows OpenValues lists when objects are not requested.
    m_userVar.SetValue(name, m_userId, 0, data, typeCode);
}

// Each call advances the generator, so an id is used up even if the insert that follows fails.
int TKsRegistry::NewKeyId()
{
    TIBSQL& q = *m_session.qeRead;
    CloseGuard guard{q};
    q.SetSQL("select gen_id( KSN$GEN_SYSTEM, 1) NEW_ID from RDB$DATABASE");
    q.ExecQuery();
    const int id = static_cast<int>(q.FieldByName("NEW_ID").AsInt64());
    q.Close();
    return id;
}

// Only the id is kept.
void TKsRegistry::SetUser(const std::string& userName, int userId) { m_userId = userId; }

bool TKsRegistry::OpenKey(const std::string& path, bool canCreate)
{
    std::string rest = path;
    // A leading backslash starts from the root; otherwise the path is relative to the current key.
    if (!rest.empty() && rest[0] == '\\') {
        m_userVar.OwnerID = 0;
        rest.erase(0, 1);
    }
    bool found = false;
    TIBSQL& q = *m_session.qeRead;
    size_t pos = 0;
    while (pos < rest.size()) {
        size_t next = rest.find('\\', pos);
        std::string component = rest.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        pos = next == std::string::npos ? rest.size() : next + 1;
        CloseGuard guard{q};
        // ".." moves to the parent key, or to the root when the key has no row.
        if (component == "..") {
            q.SetSQL("select GID from KSN$RegTree where ID=:ID");
            q.ParamByName("ID").SetAsInteger(m_userVar.OwnerID);
            q.ExecQuery();
            found = !q.Eof();
            m_userVar.OwnerID = found ? q.Fields(0).AsInteger() : 0;
            q.Close();
            continue;
        }
        q.SetSQL("select ID from KSN$RegTree where GID=:GID and UpName=UPPER(:NAME)");
        q.ParamByName("GID").SetAsInteger(m_userVar.OwnerID);
        q.ParamByName("NAME").SetAsString(component);
        q.ExecQuery();
        found = !q.Eof();
        if (found) {
            m_userVar.OwnerID = q.Fields(0).AsInteger();
            q.Close();
            continue;
        }
        q.Close();
        // Without canCreate, a missing component is passed over and the walk goes on from the same
        // key.
        if (!canCreate)
            continue;
        // A created key becomes current but leaves found false, so the result reflects only the
        // last component.
        const int id = NewKeyId();
        TIBSQL& w = *m_session.qeWrite;
        InWriteTransaction(*m_session.trWrite, [&] {
            w.SetSQL("insert into KSN$RegTree (ID, GID, NAME) values (:ID, :GID, :NAME)");
            w.ParamByName("ID").SetAsInteger(id);
            w.ParamByName("GID").SetAsInteger(m_userVar.OwnerID);
            w.ParamByName("NAME").SetAsString(component);
            w.ExecQuery();
        });
        m_userVar.OwnerID = id;
    }
    return found;
}

bool TKsRegistry::NextKeyName(bool& first, std::string& name)
{
    // The first call loads the trimmed child names of the current key and rewinds the cursor. Each
    // call then hands out one name, and false with an empty name once they run out.
    if (first) {
        first = false;
        m_keyNames.clear();
        TIBSQL& q = *m_session.qeRead;
        CloseGuard guard{q};
        q.SetSQL("select NAME from KSN$RegTree where GID=" + std::to_string(m_userVar.OwnerID));
        for (q.ExecQuery(); !q.Eof(); q.Next())
            m_keyNames.push_back(Trim(q.Fields(0).AsString()));
        q.Close();
        m_cursor = 0;
    }
    const bool ok = m_cursor < m_keyNames.size();
    name = ok ? m_keyNames[m_cursor] : std::string();
    ++m_cursor;
    return ok;
}

// The values are the key's variables; each stored piece is one record.
void TKsRegistry::OpenValues(bool allUsers, bool withObjects, const std::string* name)
{
    m_values.clear();
    TIBSQL& q = *m_session.qeRead;
    CloseGuard guard{q};
    std::string sql = "select xData, Number, xType";
    // A given name filters without case and replaces the NAME column. Without withObjects only
    // object id 0 is read, and without allUsers only the session user's rows.
    if (!name)
        sql += ", VarName NAME";
    if (withObjects)
        sql += ", ObjID OBJ";
    if (allUsers)
        sql += ", KeyID USID";
    sql += "\r\n from KSN$VAR where OwnerID=" + std::to_string(m_userVar.OwnerID);
    if (name)
        sql += " and UpVarName=UPPER(:Name)";
    if (!withObjects)
        sql += " and ObjID=0";
    if (!allUsers)
        sql += " and KeyID=:USID";
    // Sorting by name, user and piece number keeps each value's pieces together and in order.
    sql += " order by UpVarName, KeyID, Number";
    q.SetSQL(sql);
    if (name)
        q.ParamByName("NAME").SetAsString(*name);
    if (!allUsers)
        q.ParamByName("USID").SetAsInteger(m_session.UserID());
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TIterateValueRec rec;
        rec.Name = name ? *name : q.FieldByName("NAME").AsString();
        if (withObjects)
            rec.Obj = q.FieldByName("OBJ").AsInteger();
        rec.Data = q.FieldByName("XDATA").AsString();
        const std::string type = q.FieldByName("XTYPE").AsString();
        rec.Type = type.empty() ? ' ' : type[0];
        m_values.push_back(std::move(rec));
    }
    q.Close();
    m_cursor = 0;
}

bool TKsRegistry::NextValue(TIterateValueRec& rec)
{
    if (m_cursor >= m_values.size())
        return false;
    rec = m_values[m_cursor++];
    return true;
}

void TKsRegistry::DeleteValue(const std::string& name)
{
    if (m_userVar.OwnerID == 0)
        throw Exception("Key not open");
    TIBSQL& w = *m_session.qeWrite;
    InWriteTransaction(*m_session.trWrite, [&] {
        // Deletes every piece of the name for the registry user, whatever its object id.
        w.SetSQL("delete from KSN$VAR where OwnerID=:OWNERID and KeyID=:KEYID and UpVarName=UPPER(:NAME)");
        w.ParamByName("OWNERID").SetAsInteger(m_userVar.OwnerID);
        w.ParamByName("KEYID").SetAsInteger(m_userId);
        w.ParamByName("NAME").SetAsString(name);
        w.ExecQuery();
    });
}

bool TKsRegistry::ValueExists(const std::string& name)
{
    TIBSQL& q = *m_session.qeRead;
    CloseGuard guard{q};
    q.SetSQL("select OwnerID from KSN$VAR where OwnerID=:GID and KeyID=:USID and UpVarName=:NAME");
    q.ParamByName("GID").SetAsInteger(m_userVar.OwnerID);
    q.ParamByName("USID").SetAsInteger(m_userId);
    // Upper-cased here because UpVarName is compared directly; a row with any object id counts.
    q.ParamByName("NAME").SetAsString(UpperCase(name));
    q.ExecQuery();
    const bool exists = !q.Eof();
    q.Close();
    return exists;
}

// Adds one entry: the session's own user.
void TKestrinUsers::AddUsers(TNameIdList& list) { list.emplace_back(m_session.UserName(), m_session.UserID()); }

} // namespace orv::core
