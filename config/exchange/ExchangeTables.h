#pragma once

// Internal to the data exchange: the tables of objects' rows as export and
// import see them, read from the catalogue, and the text of a column value.

#include "config/exchange/ExchangeQuery.h"
#include "config/triggers/SQLTextCheck.h"

#include "core/XMLTree.h"
#include "platform/base/Exception.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::config {

using core::TXMLNode;
using platform::base::Exception;
using platform::db::TIBSQL;
using platform::db::TIBTransaction;
using platform::db::TIBXSQLVAR;

constexpr int TypeDate = 12, TypeTime = 13, TypeTimestamp = 35;
constexpr int TypeFloat = 10, TypeDouble = 27;
constexpr int TypeSmallint = 7, TypeInteger = 8, TypeBigint = 16;
constexpr int TypeChar = 14, TypeVarchar = 37, TypeBlob = 261;

inline bool IsDateType(int t) { return t == TypeDate || t == TypeTime || t == TypeTimestamp; }
inline bool IsIntegerType(int t) { return t == TypeSmallint || t == TypeInteger || t == TypeBigint; }

std::string Trimmed(std::string s);

// A table of objects' rows as the catalogue and the configuration describe it.
struct TTableInfo
{
    struct TColumn
    {
        std::string Name;
        int Type = 0;
        int Scale = 0;
        int Length = 0; // characters of a CHAR or VARCHAR column
        bool NotNull = false;
        bool ObjectRef = false; // refers to objects of a group
        bool Filter = false;    // a filter id that travels as its GUID
        bool ClassName = false; // names a script class, which travels too
    };
    std::string Name, IdColumn, GroupColumn, ItemIdColumn;
    std::vector<TColumn> Columns;
    const TColumn* Find(const std::string& name) const
    {
        for (const TColumn& c : Columns)
            if (c.Name == name)
                return &c;
        return nullptr;
    }
};

// Tables are read once per export or import; their names and columns come
// from the catalogue, so nothing from a file reaches SQL text.
class TTableCache
{
public:
    explicit TTableCache(TIBTransaction& tr) : m_tr(tr), m_catalogue(tr) {}
    TSQLCatalogue& Catalogue() { return m_catalogue; }

    const TTableInfo* Find(const std::string& name);

private:
    TIBTransaction& m_tr;
    TSQLCatalogue m_catalogue;
    std::map<std::string, std::unique_ptr<TTableInfo>> m_tables;
};

// The text of a column value; false for NULL.
bool ColumnText(const TIBXSQLVAR& v, const TTableInfo::TColumn* c, std::string& text);

std::string MasterTableOf(TIBTransaction& tr, const std::string& master);

// Refuses a text longer than its column with a message that names the
// column (the server's names neither): "column TITLE of KSN$TABLEMASTER ...".
void CheckFits(TIBTransaction& tr, const std::string& table, const std::string& column, const std::string& value);

// The master of the view that shows folder or object id.
std::string MasterOfObject(TIBTransaction& tr, int id);

} // namespace orv::config
