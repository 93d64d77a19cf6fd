/*
 * Writes one table master's configuration from the database into sections of a data file. It
 * covers the master, its nested views and view classes, its table tree and table rules, the config
 * of every table these reach, the filters they use, and a callback for each class name found.
 * ExportTableMaster drives the walk, and each step fills sets of table names, filter ids and class
 * names that later steps read, so the order of the steps matters. Database object ids become
 * references through ObjectRef, which an OnObjectRef handler can replace. Each query is read to
 * its end and closed before the nested queries and recursion for its rows run, and the ids those
 * need are held on the new nodes or in vectors meanwhile.
 */
#include "config/exchange/ConfigExport.h"

#include "config/exchange/ExchangeQuery.h"
#include "config/exchange/TdmImp.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

using namespace orv::platform::base;
using namespace orv::platform::db;
using orv::core::TXMLNode;

namespace orv::config {

namespace {

// The last child tagged tag whose attribute equals value exactly, emptied
// for reuse; the others are removed; a new one at the end when none.
TXMLNode* ReuseChild(TXMLNode* parent, const std::string& tag, const char* attribute, const std::string& value)
{
    // keep holds the latest match, and each earlier match is freed once a later one turns up.
    // Example: with matching children in first and third place, the first is freed when the third
    // is seen, and the third is returned emptied.
    TXMLNode* keep = nullptr;
    for (TXMLNode* n : ChildrenTagged(parent, tag))
        if (n->GetAttribute(attribute) == value) {
            if (keep)
                keep->Free();
            keep = n;
        }
    if (!keep)
        return core::XMLAddChild(parent, tag);
    // Attributes are cleared too, so callers must set the key attribute again, as each caller does
    // right after the call.
    keep->ClearAttributes();
    keep->Clear();
    return keep;
}

} // namespace

void ExportTableTree(TIBTransaction& transaction, const std::string& parentName, TXMLNode* parentNode,
                     std::set<std::string>* tableList)
{
    {
        // The block scope closes this query before the recursion below opens its own, so one
        // level's cursor is not held open across its whole subtree.
        TExchangeQuery q(transaction, "select TABLENAME, FIELD_REFOBJ, NOTES, FLAGS from KSN$TABLETREE where "
                                      "PARENTNAME=:ParentName order by TABLENAME");
        q.Str("PARENTNAME", parentName);
        for (q.Open(); !q.Eof(); q.Next()) {
            auto* t = static_cast<TXMLTABLE*>(core::XMLAddChild(parentNode, "TABLE"));
            t->SetStr("NAME", q.S("TABLENAME"));
            t->SetStr("REFOBJ", q.S("FIELD_REFOBJ"));
            t->SetStr("NOTES", q.S("NOTES"));
            t->SetIntOrAbsent("FLAGS", q.IsNull("FLAGS"), q.I("FLAGS"));
            if (tableList)
                tableList->insert(q.S("TABLENAME"));
        }
    }
    // These are the TABLE rows just added under parentNode; each row's NAME becomes the PARENTNAME
    // of the next level.
    for (TXMLNode* child : ChildrenTagged(parentNode, "TABLE")) {
        // A table that is its own ancestor would make the tree endless.
        bool circular = false;
        // Only TABLE ancestors count, walking up from parentNode to the root. Example: for a tree
        // A, B, A, the inner A is still written as an element, but on the way up its name meets
        // the outer A, so it is not expanded further. A non-TABLE root such as MASTER never stops
        // the walk.
        for (const TXMLNode* up = parentNode; up && !circular; up = up->Parent())
            circular = up->GetTagName() == "TABLE" && up->GetAttribute("NAME") == child->GetAttribute("NAME");
        if (!circular)
            ExportTableTree(transaction, child->GetAttribute("NAME"), child, tableList);
    }
}

void ExportSysTranslations(TIBTransaction& transaction, TXMLNode* node, int id, std::set<std::string>* list)
{
    // Rows come ordered by language id, and each becomes a TRANSLATE child. LANG_CODE is trimmed,
    // while TITLE and EXTRA1 are copied as read.
    TExchangeQuery q(transaction, "select T.TITLE, T.EXTRA1 ,(select LANG_CODE from VL_LANGUAGE where ID=T.LANGID "
                                  "and LANGID=0) LANG_CODE from KSN$TRANSLATE_SYS T where T.ID=:ID order by T.LANGID");
    q.Int("ID", id);
    for (q.Open(); !q.Eof(); q.Next()) {
        auto* t = static_cast<TXMLTranslate*>(core::XMLAddChild(node, "TRANSLATE"));
        t->SetStr("LANG", Trim(q.S("LANG_CODE")));
        t->SetStr("TITLE", q.S("TITLE"));
        t->SetStr("EXTRA1", q.S("EXTRA1"));
        // Only non-empty EXTRA1 values are collected, and only when the caller passes a set;
        // callers use this to gather class names.
        if (list && !q.S("EXTRA1").empty())
            list->insert(q.S("EXTRA1"));
    }
}

void ExportViews(TIBTransaction& transaction, const std::string& masterName, TXMLNode* parentNode, int parentViewId,
                 std::set<int>* filterList, std::set<std::string>* classList, std::set<std::string>* tableList,
                 const TObjectRefHandler& objectRef)
{
    // Nodes are kept here so that recursion and translation queries run after the view query is
    // closed. The row ids they need are stored on the nodes as ViewId and DefaultGroupId.
    std::vector<TXMLVIEW*> added;
    {
        TExchangeQuery q(transaction,
                         "select V.ViewID, V.ViewName, V.TableName, V.ViewGUID, V.ViewPos, V.FIELD_REFOBJ, "
                         "V.DEFAULT_GROUP,(select ViewGUID from KSN$TableView where ViewID=V.LinkToView) LINKVIEW,"
                         "(select STYLENAME from KSN$TableStyle where ID=V.StyleID) STYLENAME from KSN$TABLEVIEW V "
                         "where MASTERNAME=:MasterName and ParentView=:ParentView order by V.ViewPos, V.ViewID");
        q.Str("MASTERNAME", masterName).Int("PARENTVIEW", parentViewId);
        for (q.Open(); !q.Eof(); q.Next()) {
            auto* v = static_cast<TXMLVIEW*>(core::XMLAddChild(parentNode, "VIEW"));
            v->SetStr("NAME", q.S("VIEWNAME"));
            v->SetStr("TABLE", q.S("TABLENAME"));
            v->SetStr("GUID", q.S("VIEWGUID"));
            v->SetIntOrAbsent("VIEWPOS", q.IsNull("VIEWPOS"), q.I("VIEWPOS"));
            v->SetStr("LINKVIEW", q.S("LINKVIEW"));
            v->SetStr("REFOBJ", q.S("FIELD_REFOBJ"));
            v->SetStr("STYLE", q.S("STYLENAME"));
            v->ViewId = q.I("VIEWID");
            v->DefaultGroupId = q.I("DEFAULT_GROUP");
            if (tableList && !q.S("TABLENAME").empty())
                tableList->insert(q.S("TABLENAME"));
            added.push_back(v);
        }
    }
    for (TXMLVIEW* v : added) {
        // A view that links to another view gets no child views exported. Only views with an empty
        // LINKVIEW are descended into, with their own id as the new parent view.
        if (v->Str("LINKVIEW").empty())
            ExportViews(transaction, masterName, v, v->ViewId, filterList, classList, tableList, objectRef);
        ExportSysTranslations(transaction, v, v->ViewId, nullptr);
        // A zero default group gives an empty attribute without calling objectRef.
        v->SetStr("DEFAULT_GROUP", v->DefaultGroupId ? objectRef(v->DefaultGroupId) : std::string());
    }
    // View classes belong to real views, so the top-level call with parentViewId 0 stops here, as
    // does any call without a class set. Classes are appended to the same parentNode that holds
    // the child views.
    if (!classList || parentViewId == 0)
        return;
    std::vector<TXMLVIEW_CLASS*> classes;
    {
        TExchangeQuery q(transaction,
                         "select C.ID, C.ItemPos, C.ClassMode, C.Name, C.ClassGUID, C.FilterID, F.FilterGUID,"
                         "(select STYLENAME from KSN$TABLESTYLE where ID=C.STYLEID) STYLE from KSN$TABLEVIEW_CLASS C "
                         "left outer join KSN$FILTER F on C.FilterID=F.ID where C.ViewID=:ViewID order by C.ItemPos");
        q.Int("VIEWID", parentViewId);
        for (q.Open(); !q.Eof(); q.Next()) {
            // A zero filter id means no filter and is not collected.
            if (q.I("FILTERID") != 0 && filterList)
                filterList->insert(q.I("FILTERID"));
            auto* c = static_cast<TXMLVIEW_CLASS*>(core::XMLAddChild(parentNode, "VIEW_CLASS"));
            c->RowId = q.I("ID");
            c->SetInt("POS", q.I("ITEMPOS"));
            c->SetStr("MODE", q.S("CLASSMODE"));
            c->SetStr("STYLE", q.S("STYLE"));
            c->SetStr("NAME", q.S("NAME"));
            c->SetStr("GUID", q.S("CLASSGUID"));
            c->SetStr("FILTERGUID", q.S("FILTERGUID"));
            classes.push_back(c);
        }
    }
    // Passing classList here makes each class translation's non-empty EXTRA1 a class name to
    // export later.
    for (TXMLVIEW_CLASS* c : classes)
        ExportSysTranslations(transaction, c, c->RowId, classList);
}

// ---------------------------------------------------------- TConfigExporter

TConfigExporter::TConfigExporter(TDataFile& file, TIBTransaction& transaction)
    : m_file(file), m_transaction(transaction)
{
    // ObjectRef needs the own GUID to name this database, so construction fails without it.
    ReadDatabaseIdentity(transaction, m_ownGUID, m_ownTitle);
    if (m_ownGUID.empty())
        throw Exception("The database has no GUID; it cannot name its objects in a data file.");
}

// Id 0 always maps to an empty string before any handler is asked. Otherwise an OnObjectRef
// handler, when set, supplies the whole reference. If no handler is set, the reference is built
// from the id and the number the file gives this database's GUID under GEN_OBJ.
std::string TConfigExporter::ObjectRef(int objectId)
{
    if (objectId == 0)
        return {};
    if (OnObjectRef)
        return OnObjectRef(objectId);
    return MakeObjectRef(m_file.DatabaseNumber(m_ownGUID, "GEN_OBJ", m_ownTitle), objectId);
}

void TConfigExporter::ExportTableMaster(const std::string& masterName)
{
    if (!m_file.IsOpen())
        throw Exception("No data file is open.");
    // The master is read before its element is touched: one that is not
    // here leaves the file as it was, not an emptied element that an import
    // would take for a master without title or table.
    TExchangeQuery q(m_transaction, "select TITLE, TABLENAME, FLAGS, NOTES from KSN$TABLEMASTER where NAME=:NAME");
    q.Str("NAME", masterName);
    if (!q.Open())
        throw Exception("Master " + masterName + " not found.");
    TXMLNode* tree = m_file.GetSection("Tables Tree");
    // Reusing by NAME replaces an earlier export of the same master in place instead of adding a
    // second MASTER element.
    auto* master = static_cast<TXMLMASTER*>(ReuseChild(tree, "MASTER", "NAME", masterName));
    master->SetStr("NAME", masterName);
    master->SetStr("TITLE", q.S("TITLE"));
    // The trimmed name drives the tree, rules and table set, while the TABLENAME attribute keeps
    // the value as stored.
    const std::string tableName = Trim(q.S("TABLENAME"));
    master->SetStr("TABLENAME", q.S("TABLENAME"));
    master->SetIntOrAbsent("FLAGS", q.IsNull("FLAGS"), q.I("FLAGS"));
    master->SetStr("NOTES", q.S("NOTES"));
    // Closed before the nested exports open their own queries.
    q.Close();
    std::set<std::string> tableNames;
    std::set<int> filterIds;
    std::set<std::string> classNames;
    if (!tableName.empty())
        tableNames.insert(tableName);
    // The lambda captures this, so it is valid only while the exporter lives; it is used only
    // within this call.
    const TObjectRefHandler ref = [this](int id) { return ObjectRef(id); };
    // Order matters here. Views seed table names, filter ids and class names, and the tree adds
    // the tables it reaches. Rules read the TABLE elements the tree added, and table config adds
    // filters defined on each table. Filters add class names from their translations, and only
    // then is the class list handed out.
    ExportViews(m_transaction, masterName, master, 0, &filterIds, &classNames, &tableNames, ref);
    if (!tableName.empty())
        ExportTableTree(m_transaction, tableName, master, &tableNames);
    ExportTableRules(master, tableName);
    ExportTablesConfig(tableNames, filterIds);
    ExportFilters(filterIds, classNames);
    ExportClassList(classNames);
}

void TConfigExporter::ExportTableRules(TXMLNode* node, const std::string& tableName)
{
    // Old rules are removed at every level before new ones are added, so a repeated export does
    // not pile them up.
    for (TXMLNode* old : ChildrenTagged(node, "TABLERULE"))
        old->Free();
    // Child tables are done before this node's query opens, so no two rule queries are open at
    // once.
    for (TXMLNode* child : ChildrenTagged(node, "TABLE"))
        ExportTableRules(child, child->GetAttribute("NAME"));
    if (tableName.empty())
        return;
    std::vector<TXMLTABLERULE*> rules;
    {
        TExchangeQuery q(m_transaction, "select * from KSN$TABLERULE where TABLENAME=:TableName order by GID, NUMRULE");
        q.Str("TABLENAME", tableName);
        // Pairs of attribute name and column name. They match except USER, which is read from
        // USNAME.
        static const char* const texts[][2] = {
            {"RuleDesc", "RULEDESC"}, {"RuleValid", "RULEVALID"}, {"XDATE", "XDATE"}, {"XSUM", "XSUM"},
            {"DR", "DR"},             {"OD1", "OD1"},             {"OD2", "OD2"},     {"OD3", "OD3"},
            {"CD", "CD"},             {"QD1", "QD1"},             {"QD2", "QD2"},     {"CR", "CR"},
            {"OC1", "OC1"},           {"OC2", "OC2"},             {"OC3", "OC3"},     {"CC", "CC"},
            {"QC1", "QC1"},           {"QC2", "QC2"},             {"USER", "USNAME"}};
        for (q.Open(); !q.Eof(); q.Next()) {
            auto* r = static_cast<TXMLTABLERULE*>(core::XMLAddChild(node, "TABLERULE"));
            r->SetInt("NUMRULE", q.I("NUMRULE"));
            for (const auto& t : texts)
                r->SetStr(t[0], q.S(t[1]));
            r->SetIntOrAbsent("Is_Disable", q.IsNull("IS_DISABLE"), q.I("IS_DISABLE"));
            r->SetDateTime("DATE", q.DT("USDATE"));
            // The nine id columns are kept raw on the node and turned into references only after
            // the query is closed.
            for (int i = 0; i < 9; ++i)
                r->Ids[i] = q.I(TXMLTABLERULE::IdNames[i]);
            rules.push_back(r);
        }
    }
    for (TXMLTABLERULE* r : rules)
        for (int i = 0; i < 9; ++i)
            r->SetStr(TXMLTABLERULE::IdNames[i], ObjectRef(r->Ids[i]));
}

void TConfigExporter::ExportTablesConfig(const std::set<std::string>& tableNames, std::set<int>& filterIds)
{
    // tableNames is a set, so each table is exported once, in sorted order.
    for (const std::string& name : tableNames) {
        TXMLNode* section = m_file.GetSection("Tables Config");
        auto* conf = static_cast<TXMLTABLECONF*>(ReuseChild(section, "TABLECONF", "NAME", name));
        conf->SetStr("NAME", name);
        {
            // Every filter defined on the table is collected, not only those the views refer to;
            // id 0 is skipped.
            TExchangeQuery q(m_transaction, "select ID from KSN$FILTER where TABLENAME=:TABLENAME");
            q.Str("TABLENAME", name);
            for (q.Open(); !q.Eof(); q.Next())
                if (q.I("ID") != 0)
                    filterIds.insert(q.I("ID"));
        }
        // Stays 0 when the table has no KSN$TABLE row, which makes DEFAULT empty through
        // ObjectRef.
        int defGroup = 0;
        {
            TExchangeQuery q(m_transaction, "select * from KSN$TABLE where TABLENAME=:TABLENAME");
            q.Str("TABLENAME", name);
            if (q.Open()) {
                conf->SetIntOrAbsent("HIDE_TABLE", q.IsNull("HIDE_TABLE"), q.I("HIDE_TABLE"));
                conf->SetIntOrAbsent("TABLEFLAGS", q.IsNull("FLAGS"), q.I("FLAGS"));
                static const char* const roles[][2] = {
                    {"ID", "FIELD_ID"},         {"GID", "FIELD_GID"},       {"FLAGS", "FIELD_FLAGS"},
                    {"DATE", "FIELD_DATE"},     {"NUMBER", "FIELD_NUMBER"}, {"ITEMID", "FIELD_ITEMID"},
                    {"LANGID", "FIELD_LANGID"}, {"CALCTEXT", "CALCTEXT"},   {"OBJTEXT", "OBJTEXT"},
                    {"ITEM_GENERATOR", "ITEM_GENERATOR"}, {"NOTES", "NOTES"}, {"SOURCE_TABLE", "SOURCE_TABLE"}};
                for (const auto& r : roles)
                    conf->SetStr(r[0], q.S(r[1]));
                conf->SetIntOrAbsent("TRIGGER_POS", q.IsNull("TRIGGER_POS"), q.I("TRIGGER_POS"));
                defGroup = q.I("DEF_GROUP");
            }
        }
        conf->SetStr("DEFAULT", ObjectRef(defGroup));
        std::vector<std::pair<TXMLFIELD*, std::pair<int, int>>> fields;
        {
            TExchangeQuery q(m_transaction,
                             "select ID, FIELDNAME, FIELDMODE, GID, NUMBER, FIELDLEN, FIELDDEC, XTYPE, FLAGS, "
                             "NAME_SPACE from KSN$FIELDS where TABLENAME=:TABLENAME order by FIELDMODE, FIELDNAME");
            q.Str("TABLENAME", name);
            for (q.Open(); !q.Eof(); q.Next()) {
                auto* f = static_cast<TXMLFIELD*>(core::XMLAddChild(conf, "FIELD"));
                f->SetStr("NAME", Trim(q.S("FIELDNAME")));
                f->SetStr("FIELDMODE", q.S("FIELDMODE"));
                // NUMBER is written only when not null, as its decimal text.
                if (!q.IsNull("NUMBER"))
                    f->SetStr("NUMBER", std::to_string(q.I("NUMBER")));
                f->SetIntOrAbsent("LEN", q.IsNull("FIELDLEN"), q.I("FIELDLEN"));
                f->SetIntOrAbsent("DEC", q.IsNull("FIELDDEC"), q.I("FIELDDEC"));
                f->SetStr("XTYPE", q.S("XTYPE"));
                f->SetIntOrAbsent("FLAGS", q.IsNull("FLAGS"), q.I("FLAGS"));
                f->SetStr("NAME_SPACE", q.S("NAME_SPACE"));
                // The field's row id and GID are kept for after the close. The id keys its
                // translations, and the GID becomes a reference.
                fields.push_back({f, {q.I("ID"), q.I("GID")}});
            }
        }
        for (auto& [f, ids] : fields) {
            f->SetStr("GID", ObjectRef(ids.second));
            ExportSysTranslations(m_transaction, f, ids.first, nullptr);
        }
    }
}

void TConfigExporter::ExportFilters(const std::set<int>& filterIds, std::set<std::string>& classNames)
{
    // With no ids, the Filter section is not even requested.
    if (filterIds.empty())
        return;
    TXMLNode* section = m_file.GetSection("Filter");
    for (int id : filterIds) {
        std::string tableName, guid;
        {
            TExchangeQuery q(m_transaction, "select TableName, FilterGUID from KSN$FILTER where ID=:ID");
            q.Int("ID", id);
            // An id with no filter row is skipped, and nothing in the section is touched for it.
            if (!q.Open())
                continue;
            tableName = q.S("TABLENAME");
            guid = q.S("FILTERGUID");
        }
        // Any earlier FILTER with the same GUID is freed, so the new one replaces it at the end of
        // the section.
        for (TXMLNode* old : ChildrenTagged(section, "FILTER"))
            if (old->GetAttribute("FILTERGUID") == guid)
                old->Free();
        auto* filter = static_cast<TXMLFILTER*>(core::XMLAddChild(section, "FILTER"));
        filter->SetStr("TABLENAME", tableName);
        filter->SetStr("FILTERGUID", guid);
        std::set<std::string> extras;
        ExportSysTranslations(m_transaction, filter, id, &extras);
        // Class names from filter translations are upper-cased before joining the set, so abc and
        // ABC become one entry.
        for (const std::string& e : extras)
            classNames.insert(UpperCase(e));

        std::vector<std::pair<TXMLFILTERITEM*, int>> items;
        {
            TExchangeQuery q(m_transaction,
                             "select ID,VARPOSITION,SOURCENAME,FLAGS,VARTYPE,XOPERATOR,FIELDNAME,TABLEALIAS,GID from "
                             "KSN$Filter_Item where FilterID=:ID order by VARPOSITION, ID");
            q.Int("ID", id);
            for (q.Open(); !q.Eof(); q.Next()) {
                auto* item = static_cast<TXMLFILTERITEM*>(core::XMLAddChild(filter, "FILTER_ITEM"));
                item->RowId = q.I("ID");
                item->SetIntOrAbsent("VARPOSITION", q.IsNull("VARPOSITION"), q.I("VARPOSITION"));
                item->SetStr("SOURCENAME", q.S("SOURCENAME"));
                item->SetIntOrAbsent("FLAGS", q.IsNull("FLAGS"), q.I("FLAGS"));
                item->SetStr("VARTYPE", q.S("VARTYPE"));
                item->SetStr("XOPERATOR", q.S("XOPERATOR"));
                item->SetStr("FIELDNAME", q.S("FIELDNAME"));
                item->SetStr("TABLEALIAS", q.S("TABLEALIAS"));
                items.push_back({item, q.I("GID")});
            }
        }
        // Item translations and GID references are fetched only now that the item query is closed;
        // RowId keys the translations.
        for (auto& [item, gid] : items) {
            ExportSysTranslations(m_transaction, item, item->RowId, nullptr);
            item->SetStr("GID", ObjectRef(gid));
        }

        // Every user's value and every piece of a long value.
        std::vector<std::tuple<TXMLVAR*, int, int>> vars;
        {
            TExchangeQuery q(m_transaction, "select V.VarName, V.xType, V.xData, V.ObjID, V.KeyID, V.Number from "
                                            "ksn$var V where OwnerID=:ID order by V.KeyID, V.UpVarName, V.Number");
            q.Int("ID", id);
            for (q.Open(); !q.Eof(); q.Next()) {
                auto* var = static_cast<TXMLVAR*>(core::XMLAddChild(filter, "VAR"));
                var->SetStr("VARNAME", q.S("VARNAME"));
                var->SetStr("XTYPE", q.S("XTYPE"));
                var->SetStr("XDATA", q.S("XDATA"));
                // A zero NUMBER is left out of the element.
                if (q.I("NUMBER") != 0)
                    var->SetInt("NUMBER", q.I("NUMBER"));
                var->ObjId = q.I("OBJID");
                vars.push_back({var, q.I("OBJID"), q.I("KEYID")});
            }
        }
        for (auto& [var, objId, keyId] : vars) {
            // Only values of type O hold an object id, so their XDATA is replaced by its
            // reference; other types keep XDATA as read. KEYID always becomes a reference, empty
            // when the key id is 0.
            if (var->Str("XTYPE") == "O")
                var->SetStr("XDATA", ObjectRef(objId));
            var->SetStr("KEYID", ObjectRef(keyId));
        }
    }
}

void TConfigExporter::ExportClassList(const std::set<std::string>& classNames)
{
    // Without a handler the collected names are dropped. With one, it is called once per name, in
    // sorted order.
    if (!OnExportClass)
        return;
    for (const std::string& name : classNames)
        OnExportClass(name);
}

} // namespace orv::config
