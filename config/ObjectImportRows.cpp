// The data rows of imported objects and the rows of their detail tables,
// inserted or updated column by column as the local tables have them.
#include "config/ObjectImport.h"

#include "config/DataExchange.h"
#include "config/TdmImp.h"

#include <algorithm>
#include <cstdlib>

namespace orv::config {

// A folder whose master here is not the sender's: its rows still go into
// the local master's table, but the user should know, once per folder.
void TObjectImport::CheckFolderMaster(TXMLObject* o)
{
    // A folder object ("FG") is its own holder; any other object is checked against its parent
    // folder. A holder without an OBJECT_GROUP child, or with no local id yet, is not checked.
    const TXMLObject* holder = o->Bool("FG") ? o : o->ParentObject();
    TXMLNode* def = holder ? holder->FindChild("OBJECT_GROUP") : nullptr;
    if (!def || holder->LocalId == 0)
        return;
    // m_groups keeps, per local folder id, the local master and title, read once per run; the same
    // entry's Warned flag limits the warning to once per folder.
    auto found = m_groups.find(holder->LocalId);
    if (found == m_groups.end()) {
        TPooled q = m_pool.Get("select (select TITLE from V_OBJ where ID=O.ID and LangID=0) TITLE, V.MASTERNAME "
                               "from KSN$OBJ O left outer join KSN$GetObjView(O.ID) P on 1=1 "
                               "left outer join KSN$TableView V on P.ViewID=V.ViewID where O.ID=:ID");
        q->Int("ID", holder->LocalId);
        // No row for the local id means the folder is gone here, which is an error.
        if (!q->Open())
            throw Exception("Group not found (" + std::to_string(holder->LocalId) + ")");
        // The local master is trimmed before it is compared with the sender's MASTER attribute.
        found = m_groups.emplace(holder->LocalId, TGroup{Trimmed(q->S("MASTERNAME")), q->S("TITLE")}).first;
    }
    TGroup& g = found->second;
    const std::string sent = def->GetAttribute("MASTER");
    // Example: local master "A", sent "B" for folder 12 logs "(12)Title",A # B once; later rows of
    // that folder log nothing.
    if (g.Warned || sent == g.Master)
        return;
    g.Warned = true;
    m_run.LogWarning("warning: Group Master was changed \"(" + std::to_string(holder->LocalId) + ")" + g.Title +
                     "\"," + g.Master + " # " + sent);
}

// One pass over a list; true when a row was written.
bool TObjectImport::WriteRows(std::vector<TXMLNode*>& list, bool insert)
{
    // The list changes while it is walked: a written item is erased, so slot i then holds the next
    // item and i stays; an item that stays advances i. Detail rows appended at the end are tried
    // in this same pass. Example: [R1, R2], R1 written with detail D1 gives [R2, D1]; R2 fails, i
    // becomes 1 and D1 is tried. The result lets the caller repeat passes until one writes
    // nothing.
    bool progress = false;
    for (size_t i = 0; i < list.size();) {
        TXMLNode* item = list[i];
        // A DATA_TABLE node is a detail table; any other node is a data row.
        if (dynamic_cast<TXMLDATA_TABLE*>(item) ? WriteDetail(static_cast<TXMLDATA_TABLE*>(item))
                                                : WriteRow(item, insert)) {
            list.erase(list.begin() + static_cast<long>(i));
            // A written row brings its detail rows.
            if (!dynamic_cast<TXMLDATA_TABLE*>(item))
                for (TXMLNode* d : ChildrenTagged(item, "DATA_TABLE"))
                    list.push_back(d);
            progress = true;
        } else {
            ++i;
        }
    }
    return progress;
}

// Parameters are named V0, V1, ... in the order of values, the names the statement builders write.
void TObjectImport::Bind(TExchangeQuery& q, const TValues& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string p = "V" + std::to_string(i);
        const TTableInfo::TColumn& c = *values[i].first;
        const std::string& text = values[i].second;
        TIBXSQLVAR& param = q.Sql().ParamByName(p);
        // An object reference is translated to the local object id. A nonempty reference with no
        // local object throws; an empty one binds NULL, or 0 when the column is NOT NULL.
        if (c.ObjectRef) {
            const int id = m_run.Imp().LocalObjectId(text);
            if (!id && !text.empty())
                throw Exception("object " + text + " of the data file has no local object");
            if (!id && !c.NotNull)
                param.Clear();
            else
                param.SetAsInteger(id);
        } else if (c.Filter) {
            // A filter is found by its GUID; an unknown GUID binds 0.
            TPooled f = m_pool.Get("select ID from ksn$filter where FILTERGUID=:G");
            f->Str("G", text);
            param.SetAsInteger(f->Open() ? f->I("ID") : 0);
        } else if (IsDateType(c.Type)) {
            param.SetAsDateTime(DateTimeFromText(text));
        } else if (c.Type == TypeDouble || c.Type == TypeFloat) {
            // strtod must consume the whole text: "2.5" binds 2.5, while "" or "2.5x" throws.
            char* end = nullptr;
            const double d = std::strtod(text.c_str(), &end);
            if (text.empty() || *end)
                throw Exception("'" + text + "' is not a valid floating point value");
            param.SetAsDouble(d);
        } else {
            // Every other type is bound as its text.
            param.SetAsString(text);
        }
    }
}

// The row's attributes that name columns here, and for an insert the
// empty values of NOT NULL columns it lacks (a date has none).
TObjectImport::TValues TObjectImport::Values(core::TXMLAttrNode* attrs, const TTableInfo& table, bool insert,
                                             const std::set<std::string>& skip)
{
    // Attributes naming no local column, or a column in skip, are left out, so those columns keep
    // their values.
    TValues values;
    for (int i = 0; i < attrs->AttributeCount(); ++i) {
        const std::string& name = attrs->Attribute(i).Name();
        const TTableInfo::TColumn* c = table.Find(name);
        if (!c || skip.count(name))
            continue; // unknown here: the column is not touched
        values.emplace_back(c, attrs->Attribute(i).Value());
    }
    if (insert)
        for (const TTableInfo::TColumn& c : table.Columns) {
            // Columns are matched by pointer, so a column an attribute already supplies is not
            // added again.
            if (!c.NotNull || skip.count(c.Name) ||
                std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.first == &c; }))
                continue;
            // For an insert, a missing NOT NULL date throws, an integer gets "0", a char or
            // varchar gets "", and any other type is left out. Example: a row without a NOT NULL
            // integer QTY inserts QTY = 0.
            if (IsDateType(c.Type))
                throw Exception("column " + c.Name + " has no value");
            if (IsIntegerType(c.Type))
                values.emplace_back(&c, "0");
            else if (c.Type == TypeChar || c.Type == TypeVarchar)
                values.emplace_back(&c, "");
        }
    return values;
}

// Texts of a local detail row as an export writes them, without object
// references.
std::map<std::string, std::string> TObjectImport::LocalRow(TExchangeQuery& q, const TTableInfo& d,
                                                           const std::string& refobj)
{
    // Reference, filter, id, group, item id and refobj columns are left out, so the map holds only
    // columns compared with the incoming attributes as they stand; a field ColumnText gives no
    // text for is left out too.
    std::map<std::string, std::string> row;
    for (int i = 0; i < q.Sql().FieldCount(); ++i) {
        const TIBXSQLVAR& v = q.Sql().Fields(i);
        const std::string name = Trimmed(v.Name());
        const TTableInfo::TColumn* c = d.Find(name);
        if (!c || c->ObjectRef || c->Filter || name == d.IdColumn || name == d.GroupColumn ||
            name == d.ItemIdColumn || name == refobj)
            continue;
        std::string text;
        if (ColumnText(v, c, text))
            row[name] = text;
    }
    return row;
}

// The column by which detail table name refers to the object, at any
// level of the tree of table master (deeper tables refer to the object
// too); "" when the tree does not list it.
std::string TObjectImport::DetailRefColumn(const std::string& master, const std::string& name)
{
    const auto key = std::make_pair(master, name);
    // Results, "" included, are cached per (master, name) pair, so the tree is read once per pair.
    if (auto it = m_refColumns.find(key); it != m_refColumns.end())
        return it->second;
    std::string found;
    // Breadth-first over KSN$TableTree from master; seen keeps a table from being expanded twice.
    // The search stops after the level where name first appears, and within a level the first
    // match in parent and table-name order wins. Example: M to A to B; looking for B, level {M}
    // gives {A}, and level {A} finds B with its FIELD_REFOBJ.
    std::vector<std::string> level{master};
    std::set<std::string> seen{master};
    while (found.empty() && !level.empty()) {
        std::vector<std::string> next;
        for (const std::string& parent : level) {
            TPooled t = m_pool.Get("select TableName, FIELD_REFOBJ from KSN$TableTree where ParentName=:T "
                                   "order by TableName");
            t->Str("T", parent);
            for (bool r = t->Open(); r && !t->Eof(); t->Next()) {
                const std::string child = Trimmed(t->S("TABLENAME"));
                if (child == name && found.empty())
                    found = Trimmed(t->S("FIELD_REFOBJ"));
                if (seen.insert(child).second)
                    next.push_back(child);
            }
        }
        level = std::move(next);
    }
    return m_refColumns[key] = found;
}

bool TObjectImport::WriteDetail(TXMLDATA_TABLE* item)
{
    // A DATA_TABLE sits under a DATA row, which sits under its object; with no object above, the
    // item counts as done and leaves the list.
    auto* o = dynamic_cast<TXMLObject*>(item->Parent() ? item->Parent()->Parent() : nullptr);
    if (!o)
        return true;
    CheckFolderMaster(o);
    const TTableInfo* table = m_tables.Find(MasterTableOf(m_tr, MasterOfObject(m_tr, o->GroupLocalId())));
    const std::string name = item->Str("TABLENAME");
    const std::string refobj = table ? DetailRefColumn(table->Name, name) : std::string();
    const TTableInfo* d = m_tables.Find(name);
    // A table missing here, or one the folder's master tree does not reach, is noted in
    // m_droppedDetails and counts as done, so later passes do not retry it.
    if (!d || refobj.empty()) {
        m_droppedDetails.push_back(item);
        return true;
    }
    // True here removes the item without writing any of its rows.
    if (!d->IdColumn.empty())
        return true; // its rows are objects and travel as objects
    TSQLCatalogue& cat = m_tables.Catalogue();
    const std::string refColumn = cat.Column(d->Name, refobj);
    const std::vector<TXMLNode*> incoming = ChildrenTagged(item, "DATA");
    // LocalRowsRead pairs local rows with incoming ones only once per item, not again on each
    // pass. Each local row, last to first, claims the first unclaimed incoming row that agrees on
    // every column it has text for; a column the incoming row lacks does not count against it.
    // Claimed rows go into Handled and are never inserted. Example: local {QTY=1},{QTY=2} and
    // incoming QTY=2, QTY=1 pair fully and insert nothing.
    if (!item->LocalRowsRead) {
        // Rows already here pair with incoming ones and are not added again.
        TPooled q = m_pool.Get("select * from " + cat.Quote(d->Name) + " where " + cat.Quote(refColumn) +
                                   "=:OBJID");
        q->Int("OBJID", o->LocalId);
        std::vector<std::map<std::string, std::string>> local;
        for (bool r = q->Open(); r && !q->Eof(); q->Next())
            local.push_back(LocalRow(*q, *d, refColumn));
        for (size_t i = local.size(); i-- > 0;)
            for (TXMLNode* in : incoming) {
                if (std::find(item->Handled.begin(), item->Handled.end(), in) != item->Handled.end())
                    continue;
                bool same = true;
                for (const auto& [column, text] : local[i])
                    if (column != d->ItemIdColumn) {
                        auto* attrs = static_cast<core::TXMLAttrNode*>(in);
                        if (core::TXMLAttribute* a = attrs->FindAttribute(column); a && a->Value() != text)
                            same = false;
                    }
                if (same) {
                    item->Handled.push_back(in);
                    break;
                }
            }
        item->LocalRowsRead = true;
    }
    bool all = true;
    // Each unclaimed row is inserted alone with the object's local id as P0. A failure is recorded
    // for the row and for the table item, and false keeps the item for the next pass; a success
    // goes into Handled so that pass does not insert it twice.
    for (TXMLNode* in : incoming) {
        if (std::find(item->Handled.begin(), item->Handled.end(), in) != item->Handled.end())
            continue;
        try {
            auto* attrs = dynamic_cast<core::TXMLAttrNode*>(in);
            if (!attrs)
                continue;
            TValues values = Values(attrs, *d, true, {refColumn, d->ItemIdColumn, d->GroupColumn});
            std::string names = cat.Quote(refColumn), params = ":P0";
            for (size_t i = 0; i < values.size(); ++i) {
                names += ", " + cat.Quote(values[i].first->Name);
                params += ", :V" + std::to_string(i);
            }
            TPooled q = m_pool.Get("insert into " + cat.Quote(d->Name) + " (" + names + ") values (" + params +
                                       ")");
            q->Int("P0", o->LocalId);
            Bind(*q, values);
            q->Exec();
            item->Handled.push_back(in);
            m_stats[d->Name].Inserted++;
            m_errors.erase(in);
        } catch (const std::exception& e) {
            m_errors[in] = d->Name + ":" + e.what();
            m_errors[item] = m_errors[in];
            all = false;
        }
    }
    return all;
}

bool TObjectImport::WriteRow(TXMLNode* row, bool insert)
{
    // A row not directly under an object counts as done and leaves the list.
    auto* o = dynamic_cast<TXMLObject*>(row->Parent());
    auto* attrs = dynamic_cast<core::TXMLAttrNode*>(row);
    if (!o || !attrs)
        return true;
    CheckFolderMaster(o);
    const TTableInfo* table = m_tables.Find(MasterTableOf(m_tr, MasterOfObject(m_tr, o->GroupLocalId())));
    // With no local object table with an id column the row stays failed and is retried on later
    // passes.
    if (!table || table->IdColumn.empty()) {
        m_errors[row] = "no table of objects for the folder here";
        return false;
    }
    TSQLCatalogue& cat = m_tables.Catalogue();
    TValues values;
    try {
        // The id and group columns are never taken from attributes: P0 is the object's local id
        // and PG its folder's local id.
        values = Values(attrs, *table, insert, {table->IdColumn, table->GroupColumn});
        std::string sql;
        const std::string idCol = cat.Quote(table->IdColumn);
        if (insert) {
            std::string names = idCol, params = ":P0";
            if (!table->GroupColumn.empty()) {
                names += ", " + cat.Quote(table->GroupColumn);
                params += ", :PG";
            }
            for (size_t i = 0; i < values.size(); ++i) {
                names += ", " + cat.Quote(values[i].first->Name);
                params += ", :V" + std::to_string(i);
            }
            sql = "insert into " + cat.Quote(table->Name) + " (" + names + ") values (" + params + ")";
        } else {
            // An update also sets the group column to the object's folder. With no group column
            // and no known attribute there is nothing to set, so the row counts as written and no
            // statistic changes.
            std::string sets;
            if (!table->GroupColumn.empty())
                sets = cat.Quote(table->GroupColumn) + "=:PG";
            for (size_t i = 0; i < values.size(); ++i)
                sets += (sets.empty() ? "" : ", ") + cat.Quote(values[i].first->Name) + "=:V" + std::to_string(i);
            if (sets.empty())
                return true;
            sql = "update " + cat.Quote(table->Name) + " set " + sets + " where " + idCol + "=:P0";
        }
        TPooled q = m_pool.Get(sql);
        q->Int("P0", o->LocalId);
        if (!table->GroupColumn.empty())
            q->Int("PG", o->GroupLocalId());
        Bind(*q, values);
        q->Exec();
    } catch (const std::exception& e) {
        // The message is prefixed with the table name; false keeps the row for a later pass.
        m_errors[row] = table->Name + ":" + e.what();
        return false;
    }
    // A success clears any error an earlier pass recorded for the row.
    m_errors.erase(row);
    TStat& s = m_stats[table->Name];
    (insert ? s.Inserted : s.Updated)++;
    return true;
}

void TObjectImport::LogFailed(const std::string& headline, const std::string& prefix,
                              const std::vector<TXMLNode*>& rows)
{
    // Logs a headline with the count, then each row's recorded error after prefix and the row
    // rendered as text; a row with no recorded error logs the prefix alone.
    if (rows.empty())
        return;
    m_run.LogWarning(headline + " " + std::to_string(rows.size()) + " row(s)");
    for (TXMLNode* row : rows) {
        m_run.LogWarning(prefix + m_errors[row]);
        std::string text;
        row->Render(0, text);
        m_run.LogWarning(text);
    }
}

} // namespace orv::config
