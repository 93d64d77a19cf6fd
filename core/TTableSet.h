#pragma once

#include "core/TGenDictionary.h"

#include <cstdint>
#include <functional>
#include <string>

namespace orv::platform::db {
class TIBSQL;
}

namespace orv::core {

// A field with the properties the table configuration gives it.
class TKsDicField : public TDicField
{
public:
    using TDicField::TDicField;

    int32_t Flags = 0;
    std::string Title;
    int32_t GID = 0;
    int16_t FieldLen = 0;
    int16_t FieldDec = 0;
    int32_t Number = 0;
    std::string NameSpace;
    std::string Domain;
    int16_t FieldType = 0;
    int32_t FieldLength = 0;

    bool HasFlag(int32_t mask) const { return (Flags & mask) != 0; }
    bool HasGID() const { return GID != 0; }
    // One of the table's id, group, flags, item-id or language-id columns.
    bool IsSystemField() const;
};

// A table the configuration registers, with its column roles.
class TTableConf : public TDicTable
{
public:
    using TDicTable::TDicTable;

    bool NotBaseTable = false;

    virtual void EnsureLoaded() {}
    int FieldCount() override;
    // Loads first; nullptr when absent.
    TKsDicField* FindField(const std::string& name);
    // Throws "Field "NAME" not found." when absent.
    TKsDicField* FieldByName(const std::string& name);
    TKsDicField* GetField(int index);

    virtual std::string IDField() = 0;
    virtual std::string GIDField() = 0;
    virtual std::string FlagsField() = 0;
    virtual std::string DateField() = 0;
    virtual std::string NumberField() = 0;
    virtual std::string ItemIDField() = 0;
    virtual std::string LangIDField() = 0;
    virtual std::string SourceTable() = 0;
    virtual std::string ItemGenerator() = 0;
};

class TTableSet;

// Roles and fields read from the configuration tables on first use.
class TTableConf_HARD : public TTableConf
{
public:
    using TTableConf::TTableConf;

    void EnsureLoaded() override;
    std::string IDField() override;
    std::string GIDField() override;
    std::string FlagsField() override;
    std::string DateField() override;
    std::string NumberField() override;
    std::string ItemIDField() override;
    std::string LangIDField() override;
    std::string SourceTable() override;
    std::string ItemGenerator() override;

protected:
    // The role values in the order of the configuration row.
    enum Role { rID, rGID, rFlags, rDate, rNumber, rItemID, rLangID, rSource, rGenerator, RoleCount };
    std::string m_roles[RoleCount];

private:
    std::string RoleValue(Role role);
    void Load();
};

// The object table's fixed configuration; never read from the database.
class TTableConf_OBJ : public TTableConf_HARD
{
public:
    TTableConf_OBJ(TGenDictionary* dictionary, std::string name);
    void EnsureLoaded() override {}
    // Nothing to reload: the fixed fields are made again.
    void ClearFields() override;

protected:
    virtual void AddFixedFields();
};

class TTableConf_VL_OBJ : public TTableConf_OBJ
{
public:
    TTableConf_VL_OBJ(TGenDictionary* dictionary, std::string name);

protected:
    void AddFixedFields() override;
};

// The session's dictionary: entries are made on first look-up and loaded on
// the session's read statement in the session's language.
class TTableSet : public TGenDictionary
{
public:
    // query: the shared read statement; langId: the session language now.
    TTableSet(platform::db::TIBSQL* query, std::function<int()> langId);

    bool NoCreate = false;

    TTableConf* FindTable(const std::string& name) override;
    TTableConf* FindLoadedTable(const std::string& name);

    platform::db::TIBSQL* Query() const { return m_query; }
    int LangId() const { return m_langId ? m_langId() : 0; }

protected:
    TDicTable* CreateTable(const std::string& name) override;

private:
    platform::db::TIBSQL* m_query;
    std::function<int()> m_langId;
};

} // namespace orv::core
