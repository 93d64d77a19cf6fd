// The data rows of imported objects and the rows of their detail tables,
// inserted or updated column by column as the local tables have them.
#include "config/exchange/ObjectImport.h"

#include "config/exchange/DataExchange.h"
#include "config/exchange/TdmImp.h"
#include "config/triggers/TTriggerGenerator.h"

#include "core/Tdm.h"
#include "platform/base/DateTime.h"
#include "platform/base/NumberText.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orv::config {

// A folder whose master here is not the sender's: its rows still go into
// the local master's table, but the user should know, once per folder.
void TObjectImport::CheckFolderMaster(TXMLObject* o)
{
    const TXMLObject* holder = o->Bool("FG") ? o : o->ParentObject();
    TXMLNode* def = holder ? holder->FindChild("OBJECT_GROUP") : nullptr;
    if (!def || holder->LocalId == 0)
        return;
    auto found = m_groups.find(holder->LocalId);
    if (found == m_groups.end()) {
        // The folder as the user knows it: its title in the session's
        // language, without a session in the database's default one.
        const TExchangeLanguages& languages = m_run.Imp().Languages();
        const auto language = languages.Ids.find(languages.DefaultCode);
        const std::string title =
            core::dm ? core::dm->ObjTitleSelect("O.ID", "TITLE")
                     : "(select TITLE from V_OBJ where ID=O.ID and LangID=" +
                           std::to_string(language != languages.Ids.end() ? language->second : 0) + ") TITLE";
        TPooled q = m_pool.Get("select " + title + ", V.MASTERNAME from KSN$OBJ O left outer join "
                               "KSN$GetObjView(O.ID) P on 1=1 left outer join KSN$TableView V on "
                               "P.ViewID=V.ViewID where O.ID=:ID");
        q->Int("ID", holder->LocalId);
        if (!q->Open())
            throw Exception("Group not found (" + std::to_string(holder->LocalId) + ")");
        found = m_groups.emplace(holder->LocalId, TGroup{Trimmed(q->S("MASTERNAME")), q->S("TITLE")}).first;
    }
    TGroup& g = found->second;
    const std::string sent = def->GetAttribute("MASTER");
    if (g.Warned || sent == g.Master)
        return;
    g.Warned = true;
    m_run.LogWarning("warning: Group Master was changed \"(" + std::to_string(holder->LocalId) + ")" + g.Title +
                     "\"," + g.Master + " # " + sent, true);
}

// One pass over a list; true when a row was written.
bool TObjectImport::WriteRows(std::vector<TXMLNode*>& list, bool insert)
{
    bool progress = false;
    for (size_t i = 0; i < list.size();) {
        TXMLNode* item = list[i];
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

namespace {

// Why text cannot be column c's value as it stands; "" when it can. Checked
// here so that a refusal names its column, which the server's does not.
std::string RefusalOf(const TTableInfo::TColumn& c, const std::string& text)
{
    if ((c.Type == TypeChar || c.Type == TypeVarchar) && c.Length > 0 && text.size() > static_cast<size_t>(c.Length))
        return "the value has " + std::to_string(text.size()) + " characters; the column holds " +
               std::to_string(c.Length);
    if (IsIntegerType(c.Type)) {
        size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
        const size_t digits = text.find_first_not_of("0123456789", i);
        bool number = digits != i;
        if (number && digits != std::string::npos) {
            number = text[digits] == '.' && digits + 1 < text.size() &&
                     text.find_first_not_of("0123456789", digits + 1) == std::string::npos;
        }
        if (!number)
            return "'" + text + "' is not a number";
        long double limit = c.Type == TypeSmallint ? 32767.0L : c.Type == TypeInteger ? 2147483647.0L
                                                                                      : 9223372036854775807.0L;
        for (int s = c.Scale; s < 0; ++s)
            limit /= 10;
        long double value = 0;
        platform::base::ParseNumber(text, value);
        if (std::fabs(value) > limit)
            return "the value " + text + " is too large for the column";
    }
    return {};
}

// A DOUBLE or FLOAT value of the data file. Files carry '.'; earlier builds
// on a decimal-comma machine wrote a comma in its place, which reads the same
// (the file never groups thousands, so a lone comma can only be the point).
double FileDouble(const std::string& text)
{
    double d = 0;
    if (platform::base::ParseNumber(text, d))
        return d;
    const size_t comma = text.find(',');
    if (comma != std::string::npos && text.find_first_of(",.", comma + 1) == std::string::npos &&
        text.find('.') == std::string::npos) {
        std::string dotted = text;
        dotted[comma] = '.';
        if (platform::base::ParseNumber(dotted, d))
            return d;
    }
    throw Exception("'" + text + "' is not a valid floating point value");
}

// A column without a value: NULL, or for a NOT NULL column the empty value
// of its type (a date column today's date).
void BindAbsent(TIBXSQLVAR& param, const TTableInfo::TColumn& c)
{
    if (!c.NotNull)
        param.Clear();
    else if (c.Type == TypeDate || c.Type == TypeTimestamp)
        param.SetAsDateTime(platform::base::Today());
    else if (c.Type == TypeTime)
        param.SetAsDateTime(0);
    else if (IsIntegerType(c.Type) || c.Type == TypeDouble || c.Type == TypeFloat || c.ObjectRef || c.Filter)
        param.SetAsInteger(0);
    else
        param.SetAsString(std::string());
}

} // namespace

void TObjectImport::Bind(TExchangeQuery& q, const TValues& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string p = "V" + std::to_string(i);
        const TTableInfo::TColumn& c = *values[i].first;
        const std::string& text = values[i].second;
        TIBXSQLVAR& param = q.Sql().ParamByName(p);
        try {
            if (values[i].Absent) {
                BindAbsent(param, c);
            } else if (c.ObjectRef) {
                const int id = m_run.Imp().LocalObjectId(text);
                if (!id && !text.empty())
                    throw Exception("object " + text + " of the data file has no local object");
                if (!id && !c.NotNull)
                    param.Clear();
                else
                    param.SetAsInteger(id);
            } else if (c.Filter) {
                TPooled f = m_pool.Get("select ID from ksn$filter where FILTERGUID=:G");
                f->Str("G", text);
                param.SetAsInteger(f->Open() ? f->I("ID") : 0);
            } else if (IsDateType(c.Type)) {
                const double date = DateTimeFromText(text);
                if (date == 0)
                    BindAbsent(param, c);
                else
                    param.SetAsDateTime(date);
            } else if (c.Type == TypeDouble || c.Type == TypeFloat) {
                param.SetAsDouble(FileDouble(text));
            } else if (const std::string why = RefusalOf(c, text); !why.empty()) {
                throw Exception(why);
            } else {
                param.SetAsString(text);
            }
        } catch (const std::exception& e) {
            throw TColumnRefused("column " + c.Name + ": " + e.what());
        }
    }
}

// The row's attributes that name columns here, and the columns it has no
// attribute for: an export leaves out a NULL value, so such a column is
// cleared here too, on insert as well: a column's default is not what the
// source held.
TObjectImport::TValues TObjectImport::Values(core::TXMLAttrNode* attrs, const TTableInfo& table,
                                             const std::set<std::string>& skip)
{
    TValues values;
    for (int i = 0; i < attrs->AttributeCount(); ++i) {
        const std::string& name = attrs->Attribute(i).Name();
        const TTableInfo::TColumn* c = table.Find(name);
        if (!c || skip.count(name))
            continue; // unknown here
        const std::string& text = attrs->Attribute(i).Value();
        // An empty text is no value but for a text column.
        const bool isText = c->Type == TypeChar || c->Type == TypeVarchar || c->Type == TypeBlob;
        values.push_back({c, text, text.empty() && !isText});
    }
    for (const TTableInfo::TColumn& c : table.Columns) {
        if (skip.count(c.Name) ||
            std::any_of(values.begin(), values.end(), [&](const TValue& v) { return v.first == &c; }))
            continue;
        values.push_back({&c, std::string(), true});
    }
    return values;
}

// Texts of a local detail row as an export writes them; object references
// as local ids in decimal, for the whole comparison only.
std::map<std::string, std::string> TObjectImport::LocalRow(TExchangeQuery& q, const TTableInfo& d,
                                                           const std::string& refobj, bool withRefs)
{
    std::map<std::string, std::string> row;
    for (int i = 0; i < q.Sql().FieldCount(); ++i) {
        const TIBXSQLVAR& v = q.Sql().Fields(i);
        const std::string name = Trimmed(v.Name());
        const TTableInfo::TColumn* c = d.Find(name);
        if (!c || (c->ObjectRef && !withRefs) || name == d.IdColumn || name == d.GroupColumn ||
            name == d.ItemIdColumn || name == refobj)
            continue;
        // An export writes a reference to no object, and no filter, as no
        // value, and a filter by its GUID.
        if ((c->ObjectRef || c->Filter) && (v.IsNull() || v.AsInteger() == 0))
            continue;
        std::string text;
        if (c->Filter) {
            TPooled f = m_pool.Get("select FILTERGUID from KSN$FILTER where ID=:ID");
            f->Int("ID", v.AsInteger());
            text = f->Open() ? Trimmed(f->S("FILTERGUID")) : std::string();
            if (!text.empty())
                row[name] = text;
        } else if (ColumnText(v, c, text)) {
            row[name] = text;
        }
    }
    return row;
}

// An incoming detail row as LocalRow gives a row here: references mapped
// to local ids, an empty text of a column that is not text no value.
std::map<std::string, std::string> TObjectImport::IncomingRow(core::TXMLAttrNode* attrs, const TTableInfo& d,
                                                              const std::string& refobj)
{
    std::map<std::string, std::string> row;
    for (int i = 0; i < attrs->AttributeCount(); ++i) {
        const std::string& name = attrs->Attribute(i).Name();
        const std::string& text = attrs->Attribute(i).Value();
        const TTableInfo::TColumn* c = d.Find(name);
        if (!c || name == d.IdColumn || name == d.GroupColumn || name == d.ItemIdColumn || name == refobj)
            continue;
        const bool isText = c->Type == TypeChar || c->Type == TypeVarchar || c->Type == TypeBlob;
        if (text.empty() && !isText)
            continue;
        if (c->ObjectRef) {
            int id = 0;
            try {
                id = m_run.Imp().LocalObjectId(text);
            } catch (const std::exception&) {
                id = -1; // pairs with nothing; the insert reports it
            }
            row[name] = std::to_string(id);
        } else {
            row[name] = text;
        }
    }
    return row;
}

// The columns a whole set of detail rows was sent with. A file without
// their list (an earlier build's) gives those its rows carry.
std::set<std::string> TObjectImport::SentColumns(TXMLDATA_TABLE* item, const std::vector<TXMLNode*>& incoming)
{
    std::set<std::string> columns;
    const std::string& list = item->Str("COLUMNS");
    for (size_t from = 0; from < list.size();) {
        const size_t comma = std::min(list.find(',', from), list.size());
        columns.insert(list.substr(from, comma - from));
        from = comma + 1;
    }
    if (list.empty())
        for (TXMLNode* in : incoming)
            if (auto* attrs = dynamic_cast<core::TXMLAttrNode*>(in))
                for (int i = 0; i < attrs->AttributeCount(); ++i)
                    columns.insert(attrs->Attribute(i).Name());
    return columns;
}

// The column by which detail table name refers to the object, at any
// level of the tree of table master (deeper tables refer to the object
// too); "" when the tree does not list it.
std::string TObjectImport::DetailRefColumn(const std::string& master, const std::string& name)
{
    const auto key = std::make_pair(master, name);
    if (auto it = m_refColumns.find(key); it != m_refColumns.end())
        return it->second;
    std::string found;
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

namespace {

using TRowTexts = std::map<std::string, std::string>;

// A row's own key here, as text: detail rows have no key column to name
// them by.
const char* const RowKey = "uuid_to_char(T.RDB$DB_KEY || x'0000000000000000')";

// Rows of a whole set left over on both sides after the equal ones paired:
// a row changed there pairs with the one here that agrees with it on at
// least as many of the sender's values as it differs in (and on one at
// least), the closest pairs first. Such a row is updated in place, so what
// only this database holds in it stays.
std::vector<std::pair<size_t, size_t>> PairChanged(const std::vector<TRowTexts>& local,
                                                   const std::vector<bool>& paired,
                                                   const std::vector<const TRowTexts*>& sent)
{
    struct TCandidate
    {
        int Same, Different;
        size_t Local, Sent;
    };
    std::vector<TCandidate> candidates;
    for (size_t i = 0; i < local.size(); ++i) {
        if (paired[i])
            continue;
        for (size_t j = 0; j < sent.size(); ++j) {
            if (!sent[j])
                continue;
            std::set<std::string> columns;
            for (const auto* row : {&local[i], sent[j]})
                for (const auto& value : *row)
                    columns.insert(value.first);
            int same = 0;
            for (const std::string& c : columns) {
                const auto a = local[i].find(c), b = sent[j]->find(c);
                same += a != local[i].end() && b != sent[j]->end() && a->second == b->second;
            }
            const int different = static_cast<int>(columns.size()) - same;
            if (same > 0 && same >= different)
                candidates.push_back({same, different, i, j});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
        return a.Same != b.Same ? a.Same > b.Same : a.Different < b.Different;
    });
    std::vector<std::pair<size_t, size_t>> pairs;
    std::set<size_t> usedLocal, usedSent;
    for (const TCandidate& c : candidates)
        if (!usedLocal.count(c.Local) && !usedSent.count(c.Sent)) {
            usedLocal.insert(c.Local);
            usedSent.insert(c.Sent);
            pairs.emplace_back(c.Local, c.Sent);
        }
    return pairs;
}

} // namespace

// Whether the generated triggers of d mark its object changed when a row
// changes. Without that the version rule cannot see a change made here.
bool TObjectImport::StampsItsObject(const TTableInfo& d)
{
    if (auto it = m_stamping.find(d.Name); it != m_stamping.end())
        return it->second;
    TPooled q = m_pool.Get("select count(*) from RDB$TRIGGERS where RDB$RELATION_NAME=:R and "
                           "coalesce(RDB$TRIGGER_INACTIVE, 0)=0 and "
                           "RDB$TRIGGER_SOURCE containing 'update KSN$OBJ set GID=GID'");
    q->Str("R", m_tables.Catalogue().FindRelation(d.Name));
    const bool stamps = q->Open() && q->Sql().Fields(0).AsInteger() > 0;
    return m_stamping[d.Name] = stamps;
}

// Rows already here pair with incoming ones and are not added again. Rows
// of a whole set pair with an equal row; a changed one pairs with its old
// version to be updated; the others are gone there and go here too. An
// object found only by its name is no version of the sender's: the rows
// it has here are its own, so its set is taken as a limited one. True
// when a row here paired with none of the file's.
bool TObjectImport::PairLocalRows(TXMLDATA_TABLE* item, const TXMLObject& o, const TTableInfo& d,
                                  const std::string& refColumn, const std::vector<TXMLNode*>& incoming)
{
    const int objectId = o.LocalId;
    bool whole = item->Bool("WHOLE") && !o.FoundByName;
    // A table whose triggers do not mark its object (set up by an earlier
    // build) may hold changes the version rule never saw: its rows are
    // taken as a limited set, which deletes and replaces nothing. The
    // triggers of such a table without posting rules are rebuilt with the
    // import, so that the next one can tell; those of a table with rules
    // are the rules window's to rebuild.
    const bool unmarked = whole && !StampsItsObject(d);
    std::string notRebuilt = "Rebuild its triggers.";
    if (unmarked) {
        whole = false;
        TPooled rules = m_pool.Get("select count(*) from KSN$TABLERULE where TABLENAME=:T");
        rules->Str("T", d.Name);
        if (rules->Open() && rules->Sql().Fields(0).AsInteger() == 0) {
            rules->Close();
            try {
                CheckTableTriggers(d.Name, m_tr);
                m_run.AddTouchedTable(d.Name);
                notRebuilt.clear();
            } catch (const std::exception& e) {
                notRebuilt = std::string("Its triggers cannot be rebuilt: ") + e.what();
            }
        }
    }
    const std::string objectRows = ObjectRows(d, refColumn);
    TPooled q = m_pool.Get("select " + std::string(RowKey) + " ORV$ROW, T.* from " + objectRows);
    q->Int("OBJID", objectId);
    std::vector<TRowTexts> local;
    std::vector<std::string> keys;
    for (bool r = q->Open(); r && !q->Eof(); q->Next()) {
        local.push_back(LocalRow(*q, d, refColumn, whole));
        keys.push_back(q->S("ORV$ROW"));
    }
    q->Close();
    std::map<TXMLNode*, TRowTexts> sent;
    if (whole) {
        // Rows compare by the sender's columns only: one the sender's
        // table lacks holds what was entered here, which no row of the
        // file can say anything about.
        const std::set<std::string> columns = SentColumns(item, incoming);
        for (auto& row : local)
            std::erase_if(row, [&](const auto& value) { return !columns.count(value.first); });
        for (TXMLNode* in : incoming)
            if (auto* attrs = dynamic_cast<core::TXMLAttrNode*>(in))
                sent[in] = IncomingRow(attrs, d, refColumn);
    }
    const auto handled = [item](TXMLNode* in) {
        return std::find(item->Handled.begin(), item->Handled.end(), in) != item->Handled.end();
    };
    std::vector<bool> paired(local.size(), false);
    for (size_t i = local.size(); i-- > 0;)
        for (TXMLNode* in : incoming) {
            if (handled(in))
                continue;
            bool same = true;
            if (whole) {
                same = sent.count(in) && sent[in] == local[i];
            } else {
                auto* attrs = static_cast<core::TXMLAttrNode*>(in);
                for (const auto& [column, text] : local[i])
                    if (core::TXMLAttribute* a = attrs->FindAttribute(column); a && a->Value() != text)
                        same = false;
            }
            if (same) {
                item->Handled.push_back(in);
                paired[i] = true;
                break;
            }
        }
    if (whole) {
        std::vector<const TRowTexts*> left;
        for (TXMLNode* in : incoming)
            left.push_back(!handled(in) && sent.count(in) ? &sent[in] : nullptr);
        for (const auto& [i, j] : PairChanged(local, paired, left)) {
            paired[i] = true;
            m_replaces[incoming[j]] = keys[i];
        }
        for (size_t i = 0; i < local.size(); ++i) {
            if (paired[i])
                continue;
            TPooled del = m_pool.Get("delete from " + objectRows + " and " + RowKey + " = :ROW");
            del->Int("OBJID", objectId).Str("ROW", keys[i]).Exec();
            m_stats[d.Name].Deleted += del->RowsAffected();
        }
    } else if (unmarked && std::find(paired.begin(), paired.end(), false) != paired.end() &&
               m_unmarkedWarned.insert(d.Name).second) {
        m_run.LogWarning("Warning : the triggers of " + d.Name +
                         " do not mark its rows' objects as changed, so rows changed here cannot be told from rows "
                         "changed there: none was deleted or replaced, the file's rows were added beside them. " +
                         (notRebuilt.empty() ? std::string("Its triggers are rebuilt now.") : notRebuilt), true);
    }
    item->LocalRowsRead = true;
    return std::find(paired.begin(), paired.end(), false) != paired.end();
}

std::string TObjectImport::ObjectRows(const TTableInfo& d, const std::string& refColumn)
{
    TSQLCatalogue& cat = m_tables.Catalogue();
    return cat.Quote(d.Name) + " T where T." + cat.Quote(refColumn) + "=:OBJID";
}

bool TObjectImport::WriteDetail(TXMLDATA_TABLE* item)
{
    auto* o = dynamic_cast<TXMLObject*>(item->Parent() ? item->Parent()->Parent() : nullptr);
    if (!o)
        return true;
    CheckFolderMaster(o);
    const TTableInfo* table = m_tables.Find(MasterTableOf(m_tr, MasterOfObject(m_tr, o->GroupLocalId())));
    const std::string name = item->Str("TABLENAME");
    const std::string refobj = table ? DetailRefColumn(table->Name, name) : std::string();
    const TTableInfo* d = m_tables.Find(name);
    if (!d || refobj.empty()) {
        m_droppedDetails.push_back(item);
        return true;
    }
    if (!d->IdColumn.empty())
        return true; // its rows are objects and travel as objects
    TSQLCatalogue& cat = m_tables.Catalogue();
    const std::string refColumn = cat.Column(d->Name, refobj);
    const std::vector<TXMLNode*> incoming = ChildrenTagged(item, "DATA");
    if (!item->LocalRowsRead && PairLocalRows(item, *o, *d, refColumn, incoming) && o->FoundByName)
        m_keptOwnRows.insert(o);
    bool all = true;
    for (TXMLNode* in : incoming) {
        if (std::find(item->Handled.begin(), item->Handled.end(), in) != item->Handled.end())
            continue;
        try {
            auto* attrs = dynamic_cast<core::TXMLAttrNode*>(in);
            if (!attrs)
                continue;
            TValues values = Values(attrs, *d, {refColumn, d->ItemIdColumn, d->GroupColumn});
            if (auto replaced = m_replaces.find(in); replaced != m_replaces.end()) {
                // The sender's columns change; this database's own stay.
                const std::set<std::string> columns = SentColumns(item, incoming);
                std::erase_if(values, [&](const TValue& v) { return !columns.count(v.first->Name); });
                std::string sets;
                for (size_t i = 0; i < values.size(); ++i)
                    sets += (sets.empty() ? "" : ", ") + cat.Quote(values[i].first->Name) + "=:V" +
                            std::to_string(i);
                if (!sets.empty()) {
                    TPooled q = m_pool.Get("update " + cat.Quote(d->Name) + " T set " + sets + " where T." +
                                           cat.Quote(refColumn) + "=:OBJID and " + RowKey + " = :ROW");
                    q->Int("OBJID", o->LocalId).Str("ROW", replaced->second);
                    Bind(*q, values);
                    q->Exec();
                }
                m_stats[d->Name].Updated++;
            } else {
                std::string names = cat.Quote(refColumn), params = ":P0";
                if (!d->ItemIdColumn.empty()) {
                    names += ", " + cat.Quote(d->ItemIdColumn);
                    params += ", :PI";
                }
                for (size_t i = 0; i < values.size(); ++i) {
                    names += ", " + cat.Quote(values[i].first->Name);
                    params += ", :V" + std::to_string(i);
                }
                TPooled q = m_pool.Get("insert into " + cat.Quote(d->Name) + " (" + names + ") values (" + params +
                                       ")");
                q->Int("P0", o->LocalId);
                if (!d->ItemIdColumn.empty()) {
                    // A row retried in a later pass keeps the number it took.
                    auto number = m_itemNumbers.find(in);
                    if (number == m_itemNumbers.end())
                        number = m_itemNumbers.emplace(in, NextItemNumber(*d, o->LocalId)).first;
                    q->Int("PI", number->second);
                }
                Bind(*q, values);
                q->Exec();
                m_stats[d->Name].Inserted++;
            }
            item->Handled.push_back(in);
            m_errors.erase(in);
        } catch (const std::exception& e) {
            m_errors[in] = RowError(d->Name, e);
            m_errors[item] = m_errors[in];
            all = false;
        }
    }
    return all;
}

// The item number a row of d typed in for the object would get from the
// table's trigger. The triggers of a table whose configuration arrives in
// the same file are built only once the import is done, so the import
// numbers the rows itself, as they do.
int TObjectImport::NextItemNumber(const TTableInfo& d, int objectId)
{
    std::string generator;
    {
        TPooled g = m_pool.Get("select ITEM_GENERATOR from KSN$TABLE where TABLENAME=:T");
        g->Str("T", d.Name);
        if (g->Open())
            generator = platform::base::Trim(g->S("ITEM_GENERATOR"));
    }
    if (!generator.empty()) {
        // Found as the triggers find it: as written, else upper-cased.
        std::string name;
        for (const std::string& candidate : {generator, platform::base::UpperCase(generator)}) {
            TPooled known = m_pool.Get("select RDB$GENERATOR_NAME from RDB$GENERATORS where RDB$GENERATOR_NAME=:G");
            known->Str("G", candidate);
            if (known->Open()) {
                name = Trimmed(known->S("RDB$GENERATOR_NAME"));
                break;
            }
        }
        if (name.empty())
            throw Exception("its item generator " + generator + " does not exist");
        TPooled next = m_pool.Get("select gen_id(" + m_tables.Catalogue().Quote(name) + ", 1) from RDB$DATABASE");
        next->Open();
        return next->Sql().Fields(0).AsInteger();
    }
    m_pool.Get("update KSN$OBJ set DetailGen=coalesce(DetailGen, 0)+1 where ID=:ID")->Int("ID", objectId).Exec();
    TPooled counter = m_pool.Get("select DetailGen from KSN$OBJ where ID=:ID");
    counter->Int("ID", objectId);
    return counter->Open() ? counter->I("DETAILGEN") : 0;
}

bool TObjectImport::WriteRow(TXMLNode* row, bool insert)
{
    auto* o = dynamic_cast<TXMLObject*>(row->Parent());
    auto* attrs = dynamic_cast<core::TXMLAttrNode*>(row);
    if (!o || !attrs)
        return true;
    CheckFolderMaster(o);
    const TTableInfo* table = m_tables.Find(MasterTableOf(m_tr, MasterOfObject(m_tr, o->GroupLocalId())));
    if (!table || table->IdColumn.empty()) {
        m_errors[row] = "no table of objects for the folder here";
        return false;
    }
    TSQLCatalogue& cat = m_tables.Catalogue();
    TValues values;
    try {
        values = Values(attrs, *table, {table->IdColumn, table->GroupColumn});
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
        m_errors[row] = RowError(table->Name, e);
        return false;
    }
    m_errors.erase(row);
    TStat& s = m_stats[table->Name];
    (insert ? s.Inserted : s.Updated)++;
    return true;
}

std::string TObjectImport::RowError(const std::string& table, const std::exception& e)
{
    return "table " + table + (dynamic_cast<const TColumnRefused*>(&e) ? ", " : ": ") + e.what();
}

bool TObjectImport::RefuseObjectsOf(const std::vector<TXMLNode*>& rows)
{
    bool refused = false;
    for (TXMLNode* row : rows) {
        TXMLNode* holder = dynamic_cast<TXMLDATA_TABLE*>(row) ? row->Parent() : row;
        auto* o = dynamic_cast<TXMLObject*>(holder ? holder->Parent() : nullptr);
        if (!o || o->Refused)
            continue;
        o->Refused = true;
        o->RefusedWhy = m_errors[row];
        refused = true;
    }
    return refused;
}

void TObjectImport::LogRefusedObjects(const std::vector<TXMLObject*>& refused)
{
    if (refused.empty())
        return;
    std::string lines;
    for (TXMLObject* o : refused)
        lines += "\n  " + m_run.FileText() + ", object \"" + ObjectTitleOf(o, m_run.Imp().Languages()) + "\", " +
                 o->RefusedWhy;
    m_run.RefuseObjects(static_cast<int>(refused.size()));
    m_run.LogWarning("Warning : " + std::to_string(refused.size()) +
                     " object(s) not imported: their rows were refused" + lines, true);
}

void TObjectImport::LogFailed(const std::string& headline, const std::string& prefix,
                              const std::vector<TXMLNode*>& rows)
{
    if (rows.empty())
        return;
    m_run.LogWarning(headline, true);
    // A main row with why it failed; a detail table by its first row.
    for (TXMLNode* row : rows) {
        TXMLNode* shown = row;
        if (dynamic_cast<TXMLDATA_TABLE*>(row)) {
            if (TXMLNode* first = row->FindChild("DATA"))
                shown = first;
        } else {
            m_run.LogWarning(prefix + m_errors[row], true);
        }
        std::string text;
        shown->Render(0, text);
        m_run.LogWarning(text, true);
        m_run.LogWarning("", true);
    }
}

} // namespace orv::config
