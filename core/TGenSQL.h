#pragma once

#include "core/TGenDictionary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Builds the select, refresh, insert, update and delete texts that a data
// view needs from a description of tables, fields, conditions and order. The
// texts are shown to users and compared, so every blank and line break counts.

namespace orv::core {

struct TGenField
{
    uint8_t Flag = 0; // non-zero: a key column
    std::string Expr;
    std::string TableAlias;
    std::string AsAlias;
};

struct TGenTable
{
    std::string Source;
    std::string Alias;
    uint8_t JoinKind = 0; // 0 none, 1 left, 2 left outer, 3 right, 4 right outer, other: plain join
};

struct TGenWhere
{
    std::string Alias; // empty: the statement's where part
    std::string Condition;
};

// A key column: its name and, when it came from a selected field, that field.
using TGenKeys = std::vector<std::pair<std::string, const TGenField*>>;

class TGenSQL
{
public:
    explicit TGenSQL(TGenDictionary* dictionary) : Dictionary(dictionary) {}
    virtual ~TGenSQL() = default;

    TGenDictionary* Dictionary;
    bool Distinct = false;
    bool AllKeys = false;

    void Clear();
    void AddTable(const std::string& source, const std::string& alias, uint8_t joinKind);
    TGenField* AddField(const std::string& expr, const std::string& tableAlias, const std::string& asAlias,
                        uint8_t flag);
    TGenField* FindField(const std::string& expr, const std::string& tableAlias, const std::string& asAlias);
    void AddTableFields(const std::string& tableName, const std::string& alias);
    void AddWhere(const std::string& condition, const std::string& alias);
    void AddOrderBy(const std::string& expr);

    const std::vector<std::unique_ptr<TGenTable>>& Tables() const { return m_tables; }
    const std::vector<std::unique_ptr<TGenField>>& Fields() const { return m_fields; }
    const std::vector<std::unique_ptr<TGenWhere>>& Wheres() const { return m_wheres; }
    const std::vector<std::string>& OrderBy() const { return m_orderBy; }

    void GetSelectSQL(std::string& sql);
    void GetRefreshSQL(std::string& sql);
    void GetInsertSQL(const std::string& tableName, std::string& sql);
    // Both refuse a table without key columns: the statement would touch
    // every row.
    void GetUpdateSQL(const std::string& tableName, std::string& sql);
    void GetDeleteSQL(const std::string& tableName, std::string& sql);
    // Whether the table has key columns, so that the two above can be built.
    bool HasKeyFields(const std::string& tableName);

protected:
    virtual void GetFieldList(std::string& text);
    virtual void GetOrderBy(std::string& text);
    virtual void GetFromList(const std::vector<std::string>& usedAliases, std::string& text);
    virtual void GetWhereList(const std::vector<std::string>& aliases, bool& first, std::string& text,
                              bool withFreeConditions);
    virtual void GetKeyFields(const std::string& tableName, TGenKeys& keys);

private:
    std::vector<std::string> UsedAliases() const;
    std::vector<std::string> AliasesOf(const std::string& tableName) const;
    std::string StrictSource(const std::string& alias) const;
    std::string LenientSource(const std::string& alias) const;
    bool IsComputed(const std::string& tableName, const std::string& column) const;
    void KeyConditions(const TGenKeys& keys, bool qualified, bool& first, std::string& text) const;
    void RequireKeys(const std::string& tableName, const TGenKeys& keys) const;

    std::vector<const TGenWhere*> m_usedWheres;
    std::vector<std::unique_ptr<TGenWhere>> m_wheres;
    std::vector<std::unique_ptr<TGenTable>> m_tables;
    std::vector<std::unique_ptr<TGenField>> m_fields;
    std::vector<std::string> m_orderBy;
};

} // namespace orv::core
