/*
 * Collects tables, selected fields, conditions and order terms in owned lists and renders them
 * into statement texts on demand. Each Get...SQL method first clears m_usedWheres. The from list
 * records there each condition it puts into a join's on part, and the where list skips those, so
 * within one statement the from list has to be built before the where list. Key columns come from
 * GetKeyFields.
 */
#include "core/TGenSQL.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <algorithm>

using namespace orv::platform::base;

namespace orv::core {

namespace {

const char* const CrLf = "\r\n";

// Working lists of names compare without regard to case.
bool Contains(const std::vector<std::string>& list, const std::string& s)
{
    return std::any_of(list.begin(), list.end(), [&](const std::string& x) { return SameText(x, s); });
}

bool HasKey(const TGenKeys& keys, const std::string& name)
{
    return std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return SameText(k.first, name); });
}

// The first condition starts a new line with five blanks, each later one a new line with " and ":
// "a=1" then "b=2" give "\r\n     a=1\r\n and b=2". Since first is shared, a caller can continue a
// list begun elsewhere.
void Separator(bool& first, std::string& text)
{
    text += first ? "\r\n     " : "\r\n and ";
    first = false;
}

} // namespace

// Also resets Distinct and AllKeys to their defaults.
void TGenSQL::Clear()
{
    m_tables.clear();
    m_wheres.clear();
    m_fields.clear();
    m_orderBy.clear();
    m_usedWheres.clear();
    Distinct = false;
    AllKeys = false;
}

void TGenSQL::AddTable(const std::string& source, const std::string& alias, uint8_t joinKind)
{
    // An empty alias makes the source its own alias. Adding an alias already present replaces its
    // source and join kind in place and keeps its position in the from list.
    const std::string a = alias.empty() ? source : alias;
    for (auto& t : m_tables)
        if (t->Alias == a) {
            t->Source = source;
            t->JoinKind = joinKind;
            return;
        }
    m_tables.push_back(std::make_unique<TGenTable>(TGenTable{source, a, joinKind}));
}

TGenField* TGenSQL::FindField(const std::string& expr, const std::string& tableAlias, const std::string& asAlias)
{
    for (auto& f : m_fields)
        if (f->Expr == expr && f->TableAlias == tableAlias && f->AsAlias == asAlias)
            return f.get();
    return nullptr;
}

TGenField* TGenSQL::AddField(const std::string& expr, const std::string& tableAlias, const std::string& asAlias,
                             uint8_t flag)
{
    // The same expression, table alias and output name, matched exactly, is one field: only its
    // flag is replaced, so a repeated call never selects a column twice.
    if (TGenField* f = FindField(expr, tableAlias, asAlias)) {
        f->Flag = flag;
        return f;
    }
    m_fields.push_back(std::make_unique<TGenField>(TGenField{flag, expr, tableAlias, asAlias}));
    return m_fields.back().get();
}

void TGenSQL::AddTableFields(const std::string& tableName, const std::string& alias)
{
    AddTable(tableName, alias, 0);
    // The table is registered even when the dictionary does not know it; it then just gets no
    // fields.
    TDicTable* table = Dictionary ? Dictionary->FindTable(tableName) : nullptr;
    if (!table)
        return;
    const std::string a = alias.empty() ? tableName : alias;
    for (int i = 0; i < table->FieldCount(); ++i) {
        const std::string name = table->Field(i)->Name;
        AddField(name, a, name, 0);
    }
}

void TGenSQL::AddWhere(const std::string& condition, const std::string& alias)
{
    for (const auto& w : m_wheres)
        if (w->Alias == alias && w->Condition == condition)
            return;
    m_wheres.push_back(std::make_unique<TGenWhere>(TGenWhere{alias, condition}));
}

void TGenSQL::AddOrderBy(const std::string& expr)
{
    if (!Contains(m_orderBy, expr))
        m_orderBy.push_back(expr);
}

std::vector<std::string> TGenSQL::UsedAliases() const
{
    // Aliases in the order their fields first appear, compared without case; fields without a
    // table alias add none. Only these tables reach the from part.
    std::vector<std::string> used;
    for (const auto& f : m_fields)
        if (!f->TableAlias.empty() && !Contains(used, f->TableAlias))
            used.push_back(f->TableAlias);
    return used;
}

std::vector<std::string> TGenSQL::AliasesOf(const std::string& tableName) const
{
    std::vector<std::string> aliases;
    for (const auto& t : m_tables)
        if (t->Source == tableName)
            aliases.push_back(t->Alias);
    return aliases;
}

// Empty for an alias not declared as a table, so key lookups match only fields of declared tables.
std::string TGenSQL::StrictSource(const std::string& alias) const
{
    for (const auto& t : m_tables)
        if (t->Alias == alias)
            return t->Source;
    return {};
}

// Falls back to the alias itself, treating an undeclared alias as a table name.
std::string TGenSQL::LenientSource(const std::string& alias) const
{
    for (const auto& t : m_tables)
        if (t->Alias == alias)
            return t->Source;
    return alias;
}

// Only the generator's own dictionary is asked, and nothing is loaded.
bool TGenSQL::IsComputed(const std::string& tableName, const std::string& column) const
{
    if (!Dictionary)
        return false;
    const TDicTable* table = Dictionary->OwnTable(tableName);
    if (!table)
        return false;
    int i = table->IndexOfField(column);
    return i >= 0 && table->Field(i)->Computed;
}

void TGenSQL::GetFieldList(std::string& text)
{
    // One field per line, indented by two blanks, with a comma after all but the last: ID of alias
    // t named KeyID gives "  t.ID as KeyID,".
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const TGenField& f = *m_fields[i];
        text += "  ";
        if (!f.TableAlias.empty())
            text += f.TableAlias + ".";
        text += f.Expr;
        if (!f.AsAlias.empty())
            text += " as " + f.AsAlias;
        if (i + 1 < m_fields.size())
            text += ",";
        text += CrLf;
    }
}

void TGenSQL::GetOrderBy(std::string& text)
{
    std::string items;
    // Terms are joined by a bare comma; with no terms even the keyword is left out.
    for (size_t i = 0; i < m_orderBy.size(); ++i) {
        if (i)
            items += ",";
        items += m_orderBy[i];
    }
    if (!items.empty())
        text += std::string(CrLf) + "order by" + CrLf + items;
}

void TGenSQL::GetFromList(const std::vector<std::string>& usedAliases, std::string& text)
{
    std::vector<const TGenTable*> kept;
    std::vector<std::string> found;
    for (const auto& t : m_tables)
        if (Contains(usedAliases, t->Alias)) {
            kept.push_back(t.get());
            found.push_back(t->Alias);
        }
    bool written = false;
    auto plain = [&](const std::string& source, const std::string& alias) {
        text += written ? ",\r\n" : "\r\n";
        text += " " + source + " " + alias;
        written = true;
    };
    // Used aliases with no declared table come first, each written as "name name", then the
    // declared ones in the order they were added.
    for (const auto& alias : usedAliases)
        if (!Contains(found, alias))
            plain(alias, alias);
    for (const TGenTable* t : kept) {
        // Kind 0 is a comma-separated entry, and a plain entry after a join still gets its comma.
        // Kinds above 4 keep the empty keyword and render as "join".
        if (t->JoinKind == 0) {
            plain(t->Source, t->Alias);
            continue;
        }
        const char* keyword = "";
        switch (t->JoinKind) {
        case 1: keyword = "left "; break;
        case 2: keyword = "left outer "; break;
        case 3: keyword = "right "; break;
        case 4: keyword = "right outer "; break;
        default: break;
        }
        text += std::string(CrLf) + " " + keyword + "join " + t->Source + " " + t->Alias + " on";
        bool first = true;
        // Each condition of the joined alias goes into its on part and is recorded so GetWhereList
        // skips it; a join with none gets "1=1" so the on part is never empty.
        for (const auto& w : m_wheres)
            if (w->Alias == t->Alias) {
                Separator(first, text);
                text += w->Condition;
                m_usedWheres.push_back(w.get());
            }
        if (first) {
            Separator(first, text);
            text += "1=1";
        }
        written = true;
    }
}

void TGenSQL::GetWhereList(const std::vector<std::string>& aliases, bool& first, std::string& text,
                           bool withFreeConditions)
{
    for (const auto& w : m_wheres) {
        if (std::find(m_usedWheres.begin(), m_usedWheres.end(), w.get()) != m_usedWheres.end())
            continue;
        // Free conditions, those without an alias, are taken only when the caller asks for them.
        bool take = Contains(aliases, w->Alias) || (withFreeConditions && w->Alias.empty());
        if (!take)
            continue;
        Separator(first, text);
        text += w->Condition;
    }
}

void TGenSQL::GetKeyFields(const std::string& tableName, TGenKeys& keys)
{
    // Only an empty list is filled; a non-empty one comes back unchanged.
    if (!keys.empty())
        return;
    TDicTable* table = Dictionary ? Dictionary->FindTable(tableName) : nullptr;
    // With AllKeys, the keys are this table's selected columns that the dictionary marks not null;
    // nothing else is tried, even if none qualify.
    if (AllKeys && table) {
        for (const auto& f : m_fields) {
            if (StrictSource(f->TableAlias) != tableName)
                continue;
            int i = table->IndexOfField(f->Expr);
            if (i >= 0 && table->Field(i)->NotNull && !HasKey(keys, f->Expr))
                keys.emplace_back(f->Expr, nullptr);
        }
        return;
    }
    // Otherwise the flagged fields of declared aliases of this table are used, and failing those,
    // the dictionary key fields already loaded.
    for (const auto& f : m_fields)
        if (f->Flag != 0 && StrictSource(f->TableAlias) == tableName && !HasKey(keys, f->Expr))
            keys.emplace_back(f->Expr, f.get());
    if (keys.empty() && table)
        for (int i = 0; i < table->LoadedFieldCount(); ++i)
            if (table->Field(i)->IsKey && !HasKey(keys, table->Field(i)->Name))
                keys.emplace_back(table->Field(i)->Name, nullptr);
}

void TGenSQL::KeyConditions(const TGenKeys& keys, bool qualified, bool& first, std::string& text) const
{
    // Qualified (refresh) gives "t.ID=:ID"; unqualified (update, delete) gives "ID=:OLD_ID". A
    // field named KeyID in the output makes the parameter KeyID: "ID=:OLD_KeyID".
    for (const auto& [name, field] : keys) {
        Separator(first, text);
        std::string param = name;
        if (field) {
            if (qualified && !field->TableAlias.empty())
                text += field->TableAlias + ".";
            if (!field->AsAlias.empty())
                param = field->AsAlias;
        }
        text += name + (qualified ? "=:" : "=:OLD_") + param;
    }
}

void TGenSQL::RequireKeys(const std::string& tableName, const TGenKeys& keys) const
{
    if (keys.empty())
        throw Exception("Table \"" + tableName + "\" has no key field: update and delete statements are not built");
}

void TGenSQL::GetSelectSQL(std::string& sql)
{
    m_usedWheres.clear();
    const std::vector<std::string> used = UsedAliases();
    std::string from;
    GetFromList(used, from);
    from += CrLf;
    std::string where;
    bool first = true;
    // Free conditions go into the where part; the word "where" is added only when some condition
    // was written.
    GetWhereList(used, first, where, true);
    if (!where.empty())
        where = "where" + where;
    std::string fields, order;
    GetFieldList(fields);
    GetOrderBy(order);
    sql = "select";
    if (Distinct)
        sql += " DISTINCT";
    sql += CrLf + fields + "from" + from + where + order;
}

void TGenSQL::GetRefreshSQL(std::string& sql)
{
    m_usedWheres.clear();
    const std::vector<std::string> used = UsedAliases();
    bool first = true;
    std::string keys;
    // Key conditions for each used table come first, found through the lenient source; the where
    // list then continues them with " and " through the shared first flag.
    for (const auto& alias : used) {
        TGenKeys k;
        GetKeyFields(LenientSource(alias), k);
        KeyConditions(k, true, first, keys);
    }
    std::string fields, from;
    GetFieldList(fields);
    GetFromList(used, from);
    std::string where;
    GetWhereList(used, first, where, true);
    sql = "select" + std::string(CrLf) + fields + "from" + from + CrLf + "where" + keys + where;
}

void TGenSQL::GetInsertSQL(const std::string& tableName, std::string& sql)
{
    m_usedWheres.clear();
    std::vector<std::string> taken;
    std::string columns, params;
    for (const auto& f : m_fields) {
        // Only the table's own columns are listed, each once regardless of case and with computed
        // ones left out. The output name, if any, is the parameter: ID named KeyID gives column ID
        // and ":KeyID".
        if (LenientSource(f->TableAlias) != tableName || Contains(taken, f->Expr) || IsComputed(tableName, f->Expr))
            continue;
        if (!taken.empty()) {
            columns += ",";
            params += ",";
        }
        taken.push_back(f->Expr);
        columns += std::string(CrLf) + "  " + f->Expr;
        params += std::string(CrLf) + "  :" + (f->AsAlias.empty() ? f->Expr : f->AsAlias);
    }
    sql = "insert into " + tableName + " ( " + columns + " )" + CrLf + "values ( " + params + " ) ";
}

void TGenSQL::GetUpdateSQL(const std::string& tableName, std::string& sql)
{
    m_usedWheres.clear();
    TGenKeys keys;
    // AllKeys is off while the set list's keys are found, so set leaves out flagged or dictionary
    // keys rather than every not-null column. The setting is restored even when GetKeyFields
    // throws.
    const bool allKeys = AllKeys;
    AllKeys = false;
    try {
        GetKeyFields(tableName, keys);
    } catch (...) {
        AllKeys = allKeys;
        throw;
    }
    AllKeys = allKeys;

    std::vector<std::string> taken;
    std::string set;
    auto setList = [&](bool withKeys) {
        for (const auto& f : m_fields) {
            if (LenientSource(f->TableAlias) != tableName || (!withKeys && HasKey(keys, f->Expr)) ||
                Contains(taken, f->Expr) || IsComputed(tableName, f->Expr))
                continue;
            if (!taken.empty())
                set += ",";
            taken.push_back(f->Expr);
            // Column Name without an output name gives "Name=:NEW_Name".
            set += std::string(CrLf) + "  " + f->Expr + "=:" + (f->AsAlias.empty() ? "NEW_" + f->Expr : f->AsAlias);
        }
    };
    setList(false);
    // A table whose every column is a key would get an empty set list, which
    // the server refuses: an edit of such a row can only change its keys.
    if (taken.empty())
        setList(true);

    TGenKeys whereKeys;
    // Gathered again with AllKeys as set, so under AllKeys these may differ from the columns left
    // out of set.
    GetKeyFields(tableName, whereKeys);
    RequireKeys(tableName, whereKeys);
    bool first = true;
    std::string where;
    KeyConditions(whereKeys, false, first, where);
    GetWhereList(AliasesOf(tableName), first, where, false);
    sql = "update " + tableName + " set " + set + CrLf + "where " + where;
}

bool TGenSQL::HasKeyFields(const std::string& tableName)
{
    TGenKeys keys;
    GetKeyFields(tableName, keys);
    return !keys.empty();
}

void TGenSQL::GetDeleteSQL(const std::string& tableName, std::string& sql)
{
    m_usedWheres.clear();
    TGenKeys keys;
    GetKeyFields(tableName, keys);
    RequireKeys(tableName, keys);
    bool first = true;
    std::string where;
    KeyConditions(keys, false, first, where);
    GetWhereList(AliasesOf(tableName), first, where, false);
    // The where text begins with its own line break: "delete from T where\r\n     ID=:OLD_ID".
    sql = "delete from " + tableName + " where" + where;
}

} // namespace orv::core
