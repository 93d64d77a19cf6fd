#pragma once

#include "core/Tdm.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {
class TIBSQL;
}

namespace orv::core {

struct TIterateValueRec
{
    std::string Name;
    std::string Data;
    char Type = ' ';
    int Obj = 0;
};

// A registry-like store of per-user settings: keys in a tree, values under
// the current key.
class TAbsRegistry
{
public:
    virtual ~TAbsRegistry() = default;

    virtual int ReadValue(const std::string& name, char typeCode, std::string& data) = 0;
    virtual void WriteValue(const std::string& name, char typeCode, const std::string& data) = 0;
    virtual int NewKeyId() = 0;
    virtual void SetUser(const std::string& userName, int userId) = 0;
    virtual void OpenValues(bool allUsers, bool withObjects, const std::string* name) = 0;
    virtual bool NextValue(TIterateValueRec& rec) = 0;
    virtual bool NextKeyName(bool& first, std::string& name) = 0;
    virtual void DeleteValue(const std::string& name) = 0;
    virtual bool OpenKey(const std::string& path, bool canCreate) = 0;
    virtual bool ValueExists(const std::string& name) = 0;

    std::string ReadString(const std::string& name);
    void WriteString(const std::string& name, const std::string& value);
};

// Reads and writes the variables of one owner in pieces of 40 characters.
class TUserVar
{
public:
    TUserVar(Tdm& session, platform::db::TIBSQL* query) : Query(query), m_session(session) {}

    static constexpr size_t PieceLength = 40;

    platform::db::TIBSQL* Query;
    int OwnerID = 0;
    int DefOwner = 0;

    // Returns the object id; data gets the pieces joined.
    int GetValue(const std::string& name, int keyId, std::string& data, char typeCode);
    void SetValue(const std::string& name, int keyId, int objId, const std::string& data, char typeCode);

private:
    Tdm& m_session;
};

// The settings registry kept in the database: keys are KSN$RegTree rows,
// values KSN$VAR rows owned by the key and keyed by the user.
class TKsRegistry : public TAbsRegistry
{
public:
    explicit TKsRegistry(Tdm& session);

    int ReadValue(const std::string& name, char typeCode, std::string& data) override;
    void WriteValue(const std::string& name, char typeCode, const std::string& data) override;
    int NewKeyId() override;
    void SetUser(const std::string& userName, int userId) override;
    void OpenValues(bool allUsers, bool withObjects, const std::string* name) override;
    bool NextValue(TIterateValueRec& rec) override;
    bool NextKeyName(bool& first, std::string& name) override;
    // Removes the value of the current key for the current user.
    void DeleteValue(const std::string& name) override;
    bool OpenKey(const std::string& path, bool canCreate) override;
    bool ValueExists(const std::string& name) override;

    int CurrentKey() const { return m_userVar.OwnerID; }
    int UserId() const { return m_userId; }

private:
    Tdm& m_session;
    TUserVar m_userVar;
    int m_userId = 0;
    size_t m_cursor = 0;
    std::vector<std::string> m_keyNames;
    std::vector<TIterateValueRec> m_values;
};

class TSystemUsers
{
public:
    virtual ~TSystemUsers() = default;
    virtual int First() { return 0; }
    virtual void AddUsers(TNameIdList& list) = 0;
};

// The session's user list.
class TKestrinUsers : public TSystemUsers
{
public:
    explicit TKestrinUsers(Tdm& session) : m_session(session) {}
    void AddUsers(TNameIdList& list) override;

private:
    Tdm& m_session;
};

} // namespace orv::core
