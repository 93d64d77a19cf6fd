/*
 * Imports the table configuration sections of a data file into the KSN$ system tables, in the
 * numbered passes that RegisterConfigSections registers. Passes 17, 19 and 20 create or update
 * table configs, filters, masters, views, view classes and the table tree, and note what they did
 * on the XML elements (IsNew, field Inserted, ViewId, LocalId). Passes 60, 61 and 63 then use
 * those notes to write default and field groups, posting rules, filter items and filter values.
 * Changed trigger texts, rule objects and view classes go to TImportRun through ChangeTriggerText,
 * ChangeTriggerObject and ChangeViewClass. Tables whose triggers are affected are collected with
 * AddTouchedTable.
 */
#include "config/exchange/ConfigImport.h"

#include "config/exchange/ExchangeQuery.h"
#include "config/exchange/ExchangeTables.h"
#include "config/triggers/SQLTextCheck.h"
#include "config/exchange/TdmImp.h"

#include "platform/base/Exception.h"
#include "platform/base/Guid.h"
#include "platform/base/Text.h"

#include <map>
#include <set>

using namespace orv::platform::base;
using namespace orv::platform::db;
using orv::core::TXMLNode;

namespace orv::config {

namespace {

// TABLECONF attributes and KSN$TABLE columns whose texts the generated
// triggers carry: an existing non-empty value is kept, an empty one filled.
const char* const TriggerRoles[][2] = {
    {"ID", "FIELD_ID"},         {"GID", "FIELD_GID"},       {"FLAGS", "FIELD_FLAGS"}, {"DATE", "FIELD_DATE"},
    {"NUMBER", "FIELD_NUMBER"}, {"ITEMID", "FIELD_ITEMID"}, {"LANGID", "FIELD_LANGID"}, {"CALCTEXT", "CALCTEXT"},
    {"OBJTEXT", "OBJTEXT"}};

// ------------------------------------------------------------ pass 17

void ImportTableConf(TImportRun& run, TXMLTABLECONF* conf)
{
    // The trimmed name is the row key for every statement below, so a file name of " DOC " matches
    // the row DOC.
    const std::string name = Trim(conf->Str("NAME"));
    if (name.empty())
        throw Exception("A TABLECONF element has no NAME.");
    TIBTransaction& tr = run.Transaction();
    // Holds the existing row's role columns and NOTES. For a new table it stays empty, and
    // operator[] below then yields "" for every column.
    std::map<std::string, std::string> current;
    bool isNew = true;
    {
        // This block closes the query before the insert or update below reuses the transaction.
        TExchangeQuery q(tr, "select * from KSN$TABLE where TABLENAME=:TABLENAME");
        q.Str("TABLENAME", name);
        if (q.Open()) {
            isNew = false;
            for (const auto& r : TriggerRoles)
                current[r[1]] = q.S(r[1]);
            current["NOTES"] = q.S("NOTES");
        }
    }
    // changed means the KSN$TABLE row must be rewritten; triggerText means the generated triggers
    // of this table are affected.
    bool changed = false, triggerText = false;
    std::map<std::string, std::string> values;
    // For each role an existing non-empty text wins and only an empty one takes the file's text.
    // Example: FIELD_DATE "" here and "DOCDATE" in the file gives "DOCDATE", which is reported and
    // marks both flags. "XDATE" here and "YDATE" in the file keeps "XDATE" and reports nothing.
    // For a new table every non-empty file text counts as a change.
    for (const auto& r : TriggerRoles) {
        const std::string& old = current[r[1]];
        values[r[1]] = old.empty() ? conf->Str(r[0]) : old;
        if (values[r[1]] != old) {
            run.ChangeTriggerText(name + "." + r[1], old, values[r[1]]);
            changed = triggerText = true;
        }
    }
    // NOTES follows the same keep-or-fill rule but is not trigger text, so it only sets changed.
    values["NOTES"] = current["NOTES"].empty() ? conf->Str("NOTES") : current["NOTES"];
    changed = changed || values["NOTES"] != current["NOTES"];

    // ITEM_GENERATOR, SOURCE_TABLE, HIDE_TABLE, TABLEFLAGS and TRIGGER_POS are written only when
    // the row is created. An existing table keeps its own values for them.
    if (isNew) {
        if (!conf->Str("ITEM_GENERATOR").empty()) {
            run.ChangeTriggerText(name + ".ITEM_GENERATOR", "", conf->Str("ITEM_GENERATOR"));
            triggerText = true;
        }
        TExchangeQuery q(tr, "insert into KSN$TABLE (TABLENAME, HIDE_TABLE, FLAGS, NOTES, FIELD_ID, FIELD_GID, "
                             "FIELD_FLAGS, FIELD_DATE, FIELD_NUMBER, FIELD_ITEMID, FIELD_LANGID, CALCTEXT, OBJTEXT, "
                             "TRIGGER_POS, ITEM_GENERATOR, SOURCE_TABLE ) values (:TABLENAME,:HIDE_TABLE,:FLAGS,"
                             ":NOTES,:FIELD_ID,:FIELD_GID,:FIELD_FLAGS,:FIELD_DATE,:FIELD_NUMBER,:FIELD_ITEMID,"
                             ":FIELD_LANGID,:CALCTEXT,:OBJTEXT,:TRIGGER_POS,:ITEM_GENERATOR,:SOURCE_TABLE )");
        // A HIDE_TABLE that is not a number makes std::stoi throw, which ends this element.
        q.Str("TABLENAME", name)
            // A file without it keeps the table visible, the column's default.
            .Int("HIDE_TABLE", conf->Str("HIDE_TABLE").empty() ? 0 : std::stoi(conf->Str("HIDE_TABLE")))
            .IntText("FLAGS", conf->Str("TABLEFLAGS"))
            .IntText("TRIGGER_POS", conf->Str("TRIGGER_POS"))
            .StrOrNull("ITEM_GENERATOR", conf->Str("ITEM_GENERATOR"))
            .StrOrNull("SOURCE_TABLE", conf->Str("SOURCE_TABLE"));
        // Binds the nine role columns and NOTES from values, the same set the update below names.
        for (const auto& [column, value] : values)
            q.StrOrNull(column.c_str(), value);
        q.Exec();
    } else if (changed) {
        TExchangeQuery q(tr, "update KSN$TABLE set FIELD_ID=:FIELD_ID, FIELD_GID=:FIELD_GID, "
                             "FIELD_FLAGS=:FIELD_FLAGS, FIELD_DATE=:FIELD_DATE, FIELD_NUMBER=:FIELD_NUMBER, "
                             "FIELD_ITEMID=:FIELD_ITEMID, FIELD_LANGID=:FIELD_LANGID, CALCTEXT=:CALCTEXT, "
                             "OBJTEXT=:OBJTEXT, NOTES=:NOTES where TABLENAME=:TABLENAME");
        q.Str("TABLENAME", name);
        for (const auto& [column, value] : values)
            q.StrOrNull(column.c_str(), value);
        q.Exec();
    }
    // Pass 60 (ImportTablesConfigLinks) reads this to write the DEFAULT group only for tables this
    // import created.
    conf->IsNew = isNew;

    // Only fields whose Inserted flag is set after this call count as new below. Pass 60 later
    // links their groups.
    run.Imp().ImportTableFields(conf, name);
    bool fieldsInserted = false;
    for (TXMLNode* n : ChildrenTagged(conf, "FIELD")) {
        auto* field = static_cast<TXMLFIELD*>(n);
        if (!field->Inserted)
            continue;
        fieldsInserted = true;
        // Variables are declared in the generated triggers.
        if (field->Str("FIELDMODE") == "V") {
            run.ChangeTriggerText(name + " variable " + Trim(field->Str("NAME")), "", field->Str("XTYPE"));
            triggerText = true;
        }
    }
    // Table config is reported changed for a new row, a rewritten row or any new field. A table
    // that differs in nothing is not reported.
    if (isNew || changed || fieldsInserted)
        run.TableConfChanged(name);
    // Only trigger-text changes put the table on the touched list.
    if (triggerText)
        run.AddTouchedTable(name);
}

// ------------------------------------------------------------ pass 20

int InsertImportedView(TImportRun& run, TXMLVIEW* view, int linkToView, const std::string& styleMaster)
{
    // The name is checked against KSN$TABLEVIEW.VIEWNAME before a system id is drawn.
    CheckFits(run.Transaction(), "KSN$TABLEVIEW", "VIEWNAME", view->Str("NAME"));
    const int id = run.Imp().NewSystemId();
    // The style is looked up under styleMaster. For a linked view this is the master of the view
    // it links to, not the master that lists it in the file.
    const int style = run.Imp().StyleId(view->Str("STYLE"), styleMaster);
    TExchangeQuery q(run.Transaction(),
                     "insert into KSN$TABLEVIEW (ViewID,StyleID,ViewName,ViewPos,ParentView,MasterName,TableName,"
                     "LinkToView,ViewGUID,FIELD_REFOBJ) values(:ViewID,:StyleID,:ViewName,:ViewPos,:ParentView,"
                     ":MasterName,:TableName,:LinkToView,:ViewGUID,:FIELD_REFOBJ)");
    // PARENTVIEW and MASTERNAME come from the fields ImportViewLevel set on the element.
    // LINKTOVIEW is 0 for an ordinary view. A view without a GUID gets a new one, so every
    // inserted row has a GUID.
    q.Int("VIEWID", id)
        .IntOrNull("STYLEID", style)
        .StrOrNull("VIEWNAME", view->Str("NAME"))
        .IntText("VIEWPOS", view->Str("VIEWPOS"))
        .Int("PARENTVIEW", view->ParentViewId)
        .Str("MASTERNAME", view->MasterName)
        .StrOrNull("TABLENAME", view->Str("TABLE"))
        .Int("LINKTOVIEW", linkToView)
        .Str("VIEWGUID", view->Str("GUID").empty() ? NewGuidString() : view->Str("GUID"))
        .StrOrNull("FIELD_REFOBJ", view->Str("REFOBJ"));
    q.Exec();
    return id;
}

// The class each language's title of object id names here (EXTRA1).
std::map<int, std::string> ClassTitlesHere(TIBTransaction& tr, int id)
{
    // Maps LANGID to the trimmed EXTRA1 of each title row. When Open finds no row the loop does
    // not run and the map is empty.
    std::map<int, std::string> classes;
    TExchangeQuery t(tr, "select LANGID, EXTRA1 from KSN$TRANSLATE_SYS where ID=:ID");
    t.Int("ID", id);
    for (bool row = t.Open(); row && !t.Eof(); t.Next())
        classes[t.I("LANGID")] = Trim(t.S("EXTRA1"));
    return classes;
}

// The class that a view class runs (per language) and its role are code
// that runs here: changing either needs the trusted import.
void CheckViewClassChange(TImportRun& run, TXMLVIEW_CLASS* cls, int id, const std::string& masterName)
{
    // For a new class (id 0) the old mode is "" and there are no old class names, so any named
    // class in the file counts as a change.
    TIBTransaction& tr = run.Transaction();
    std::string oldMode, newMode = cls->Str("MODE");
    std::map<int, std::string> oldClass;
    if (id != 0) {
        TExchangeQuery q(tr, "select ClassMode, ClassGUID from KSN$TABLEVIEW_CLASS where ID=:ID");
        q.Int("ID", id);
        if (q.Open()) {
            oldMode = Trim(q.S("CLASSMODE"));
            // Found by its name under another GUID: its mode stays.
            if (q.S("CLASSGUID") != cls->Str("GUID"))
                newMode = oldMode;
        }
        q.Close();
        oldClass = ClassTitlesHere(tr, id);
    }
    // Languages the file has no title for keep their class here and compare equal. The file's
    // titles override the languages they name.
    std::map<int, std::string> newClass = oldClass;
    for (const TdmImp::TTitle& title : run.Imp().CountingTitles(cls))
        newClass[title.LangId] = Trim(title.Extra1);
    const std::string where = "\"" + cls->Str("NAME") + "\" of master " + masterName;
    for (const auto& [lang, name] : newClass) {
        const std::string old = oldClass.count(lang) ? oldClass[lang] : std::string();
        // A mode change counts only for a language that has a class on at least one side. Example:
        // mode "A" to "B" with class "Cls" on both sides is reported as "A:Cls" to "B:Cls". If no
        // language names a class, a mode change alone is not reported.
        const bool roleChanged = Trim(newMode) != oldMode && !(old.empty() && name.empty());
        if (old != name || roleChanged) {
            // Only the first difference is reported for the whole class, then the check stops.
            run.ChangeViewClass(where, oldMode + ":" + old, Trim(newMode) + ":" + name);
            return;
        }
    }
}

// Finds the existing row of this class under viewId in three steps: by GUID, then by name ignoring
// case, then by (ViewID, ClassMode, ItemPos). Then it updates or inserts the row and its
// translations.
void ImportViewClass(TImportRun& run, TXMLVIEW_CLASS* cls, int viewId, const std::string& masterName)
{
    TIBTransaction& tr = run.Transaction();
    int id = 0;
    if (!cls->Str("GUID").empty()) {
        TExchangeQuery q(tr, "select ID from KSN$TABLEVIEW_CLASS where CLASSGUID=:GUID and ViewID=:ViewID");
        q.Str("GUID", cls->Str("GUID")).Int("VIEWID", viewId);
        if (q.Open())
            id = q.I("ID");
    }
    if (id == 0 && !cls->Str("NAME").empty()) {
        TExchangeQuery q(tr, "select ID from KSN$TABLEVIEW_CLASS where UPPER(Name)=UPPER(:Name) and ViewID=:ViewID");
        q.Str("NAME", cls->Str("NAME")).Int("VIEWID", viewId);
        if (q.Open())
            id = q.I("ID");
    }
    // Runs only if neither the GUID nor the name matched.
    if (id == 0) {
        // The row's own key: a class without GUID and name is still found
        // again instead of failing on the key. One with a GUID of its own is
        // another class than whatever stands at that place here, which
        // keeps it.
        TExchangeQuery q(tr, "select ID from KSN$TABLEVIEW_CLASS where ViewID=:ViewID and ClassMode=:ClassMode and "
                             "ItemPos=:ItemPos");
        q.Int("VIEWID", viewId).Str("CLASSMODE", cls->Str("MODE")).Int("ITEMPOS", cls->Int("POS"));
        if (q.Open()) {
            if (!cls->Str("GUID").empty()) {
                run.LogWarning("The view class \"" + cls->Str("NAME") + "\" " + cls->Str("GUID") + " of master " +
                               masterName + " is not imported: its place (mode " + cls->Str("MODE") + ", position " +
                               std::to_string(cls->Int("POS")) + ") holds another class here.");
                return;
            }
            id = q.I("ID");
        }
    }
    // The filter id is written only on insert. An existing class keeps its filter. An unknown
    // FILTERGUID logs a warning and leaves 0.
    int filterId = 0;
    if (!cls->Str("FILTERGUID").empty()) {
        TExchangeQuery q(tr, "select ID from KSN$FILTER where FILTERGUID=:FILTERGUID");
        q.Str("FILTERGUID", cls->Str("FILTERGUID"));
        if (q.Open())
            filterId = q.I("ID");
        else
            run.LogWarning("Filter " + cls->Str("FILTERGUID") + " not found.");
    }
    const int style = run.Imp().StyleId(cls->Str("STYLE"), masterName);
    // Must run before ImportSysTranslations at the end. Otherwise the old class titles it reads
    // would already be the file's.
    CheckViewClassChange(run, cls, id, masterName);
    // The update is keyed by ViewID and the file's ClassGUID, and changes only the mode and style.
    if (id != 0) {
        TExchangeQuery q(tr, "update KSN$TABLEVIEW_CLASS set ClassMode=:ClassMode, StyleID=:StyleID where "
                             "ViewID=:ViewID and ClassGUID=:ClassGUID");
        q.Str("CLASSMODE", cls->Str("MODE")).IntOrNull("STYLEID", style).Int("VIEWID", viewId).Str(
            "CLASSGUID", cls->Str("GUID"));
        q.Exec();
    } else {
        // A class without a GUID in the file gets a new one here.
        id = run.Imp().NewSystemId();
        TExchangeQuery q(tr, "insert into KSN$TABLEVIEW_CLASS ( ID, StyleID, ViewID, ItemPos, ClassMode, Name, "
                             "ClassGUID, FilterID ) values (:ID,:StyleID,:ViewID,:ItemPos,:ClassMode,:Name,"
                             ":ClassGUID,:FilterID )");
        q.Int("ID", id)
            .IntOrNull("STYLEID", style)
            .Int("VIEWID", viewId)
            .Int("ITEMPOS", cls->Int("POS"))
            .Str("CLASSMODE", cls->Str("MODE"))
            .StrOrNull("NAME", cls->Str("NAME"))
            .Str("CLASSGUID", cls->Str("GUID").empty() ? NewGuidString() : cls->Str("GUID"))
            .IntOrNull("FILTERID", filterId);
        q.Exec();
    }
    run.Imp().ImportSysTranslations(cls, id, "KSN$TABLEVIEW_CLASS");
}

void ImportTableTreeRow(TImportRun& run, TXMLNode* table, const std::string& parentName)
{
    // Inserts the (table, parent) pair only if it is missing. An existing row keeps its REFOBJ,
    // FLAGS and NOTES.
    const std::string name = table->GetAttribute("NAME");
    int count = 0;
    {
        TExchangeQuery q(run.Transaction(), "select count(*) as CN from KSN$TABLETREE where TABLENAME=:TABLENAME "
                                            "and PARENTNAME=:PARENTNAME");
        q.Str("TABLENAME", name).Str("PARENTNAME", parentName);
        q.Open();
        count = q.I("CN");
    }
    if (count == 0) {
        auto* t = static_cast<TXMLTABLE*>(table);
        TExchangeQuery q(run.Transaction(), "insert into KSN$TABLETREE ( TABLENAME, PARENTNAME, FIELD_REFOBJ, FLAGS, "
                                            "NOTES) values (:TABLENAME,:PARENTNAME,:FIELD_REFOBJ,:FLAGS,:NOTES)");
        q.Str("TABLENAME", name)
            .Str("PARENTNAME", parentName)
            .StrOrNull("FIELD_REFOBJ", t->Str("REFOBJ"))
            .IntText("FLAGS", t->Str("FLAGS"))
            .StrOrNull("NOTES", t->Str("NOTES"));
        q.Exec();
        // Both the child and the parent table are touched, since a new tree link concerns the
        // triggers of both.
        run.AddTouchedTable(name);
        run.AddTouchedTable(parentName);
    }
    // Nested TABLE elements hang under this table whether or not its own row was new.
    for (TXMLNode* child : ChildrenTagged(table, "TABLE"))
        ImportTableTreeRow(run, child, name);
}

// Walks one level of views under parentView: it finds or inserts each view and then recurses into
// it. TABLE children at any level hang off masterTable. Views with a LINKVIEW that are not found
// are collected in linked.
void ImportViewLevel(TImportRun& run, TXMLNode* node, int parentView, const std::string& masterName,
                     const std::string& masterTable, std::vector<TXMLVIEW*>& linked)
{
    TIBTransaction& tr = run.Transaction();
    for (int i = 0; i < node->GetChildCount(); ++i) {
        TXMLNode* child = node->GetChild(i);
        if (auto* view = dynamic_cast<TXMLVIEW*>(child)) {
            // Set before the lookup because InsertImportedView, now or later from
            // ImportLinkedView, reads both.
            view->ParentViewId = parentView;
            view->MasterName = masterName;
            int id = 0;
            // A GUID match is limited to the same master (ignoring case) and the same parent view.
            if (!view->Str("GUID").empty()) {
                TExchangeQuery q(tr, "select ViewID from KSN$TableVIEW where UPPER(MasterName)=UPPER(:MasterName) "
                                     "and ViewGUID=:ViewGUID and ParentView=:ParentView");
                q.Str("MASTERNAME", masterName).Str("VIEWGUID", view->Str("GUID")).Int("PARENTVIEW", parentView);
                if (q.Open())
                    id = q.I("VIEWID");
            } else {
                // Without a GUID a view is known by its place, name and table,
                // so importing a file again does not add it again.
                TExchangeQuery q(tr, "select ViewID from KSN$TableVIEW where UPPER(MasterName)=UPPER(:MasterName) "
                                     "and ParentView=:ParentView and coalesce(ViewName,'')=:ViewName and "
                                     "coalesce(TableName,'')=:TableName");
                // The coalesce in the query lets an empty name or table in the file match a NULL
                // column.
                q.Str("MASTERNAME", masterName)
                    .Int("PARENTVIEW", parentView)
                    .Str("VIEWNAME", view->Str("NAME"))
                    .Str("TABLENAME", view->Str("TABLE"));
                if (q.Open())
                    id = q.I("VIEWID");
            }
            if (id == 0) {
                // A new linked view is put off until all masters are walked, and its nested views
                // and classes are not walked here. Its ViewId stays 0 until ImportLinkedView sets
                // it.
                if (!view->Str("LINKVIEW").empty()) {
                    linked.push_back(view);
                    continue;
                }
                id = InsertImportedView(run, view, 0, masterName);
            }
            // LinkViewDefaultGroups in pass 61 reads ViewId. A view that is still 0 there is
            // skipped.
            view->ViewId = id;
            run.Imp().ImportSysTranslations(view, id, "KSN$TABLEVIEW");
            // Nested views are done before this view's classes.
            ImportViewLevel(run, view, id, masterName, masterTable, linked);
            for (TXMLNode* cls : ChildrenTagged(view, "VIEW_CLASS"))
                ImportViewClass(run, static_cast<TXMLVIEW_CLASS*>(cls), id, masterName);
        } else if (child->GetTagName() == "TABLE") {
            ImportTableTreeRow(run, child, masterTable);
        }
    }
}

// Links a deferred view to the view with the LINKVIEW GUID, in any master, that is not itself a
// link. If none exists it only warns and the view is not created.
void ImportLinkedView(TImportRun& run, TXMLVIEW* view)
{
    int linkTo = 0;
    std::string master;
    {
        TExchangeQuery q(run.Transaction(), "select ViewID, MASTERNAME from KSN$TABLEVIEW where ViewGUID=:ViewGUID "
                                            "and coalesce(LinkToView,0)=0");
        q.Str("VIEWGUID", view->Str("LINKVIEW"));
        if (q.Open()) {
            linkTo = q.I("VIEWID");
            master = q.S("MASTERNAME");
        }
    }
    if (linkTo == 0) {
        run.LogWarning("Linked view creation. View " + view->Str("LINKVIEW") + " not found.");
        return;
    }
    // The new row takes the master of the linked-to view, not the master whose section listed it.
    view->ViewId = InsertImportedView(run, view, linkTo, master);
    run.Imp().ImportSysTranslations(view, view->ViewId, "KSN$TABLEVIEW");
}

// ------------------------------------------------------------ pass 61

// The local id of a reference the rule cannot do without: an empty one is
// 0, one that names no local object stops the import.
int RequiredObject(TImportRun& run, const std::string& ref, const std::string& what)
{
    // Example: ref "" gives 0 and the rule column gets no object. A ref with no local match throws
    // with a message such as "Posting rule 3 of table DOC, ID_DR: object ... of the data file has
    // no local object.".
    if (ref.empty())
        return 0;
    const int id = run.Imp().LocalObjectId(ref);
    if (id == 0)
        throw Exception(what + ": object " + ref + " of the data file has no local object.");
    return id;
}

// What a person knows an object of a rule by: the title of the file's
// object the reference names, else the title here. Ids would mislead: those
// a surveying run draws are not the ones the import draws.
std::string RuleObjectName(TImportRun& run, const TXMLNode* rule, const std::string& ref, int localId)
{
    // With ref {} (the old object of an existing rule) ObjectByRef is given an empty ref, and the
    // title falls back to the local title in language 0.
    if (localId == 0)
        return {};
    if (const TXMLObject* o = ObjectByRef(ref, RootOf(rule))) {
        const std::string title = ObjectTitleOf(o, run.Imp().Languages());
        return title.empty() ? "object " + ref + " of the data file" : title;
    }
    TExchangeQuery q(run.Transaction(), "select TITLE from KSN$TRANSLATE where ObjID=:ID and LangID=0");
    q.Int("ID", localId);
    const std::string title = q.Open() ? q.S("TITLE") : std::string();
    return title.empty() ? "object " + std::to_string(localId) : title;
}

// The rule's text columns. Each one is compared with the stored row and bound under the same name
// when the row is written.
const char* const RuleTexts[] = {"RuleValid", "XDATE", "XSUM", "DR",  "OD1", "OD2", "OD3", "CD", "QD1",
                                 "QD2",       "CR",    "OC1",  "OC2", "OC3", "CC",  "QC1", "QC2"};

// Resolves the group and the eight object references of one posting rule and compares them with
// the stored rule. The rule is written only when it is new or differs, and then the table is
// touched.
void ImportRule(TImportRun& run, const std::string& tableName, TXMLTABLERULE* rule)
{
    TIBTransaction& tr = run.Transaction();
    const std::string what = "Posting rule " + std::to_string(rule->Int("NUMRULE")) + " of table " + tableName;
    // ids[0] is the rule's group and part of its key (GID). ids[1] to ids[8] are the objects the
    // rule refers to.
    int ids[9];
    for (int i = 0; i < 9; ++i)
        ids[i] = RequiredObject(run, rule->Str(TXMLTABLERULE::IdNames[i]),
                                what + (i == 0 ? std::string(", group") : ", " + std::string(TXMLTABLERULE::IdNames[i])));

    // The existing rule is found by group, table and rule number. A different group therefore
    // makes it a new rule.
    bool exists = false, differs = false;
    {
        TExchangeQuery q(tr, "select * from KSN$TABLERULE where GID=:GID and TABLENAME=:TABLENAME and "
                             "NUMRULE=:NUMRULE");
        q.Int("GID", ids[0]).Str("TABLENAME", tableName).Int("NUMRULE", rule->Int("NUMRULE"));
        if (q.Open()) {
            exists = true;
            // Every text is passed with its old and new value. differs records whether any of them
            // is not equal.
            for (const char* t : RuleTexts) {
                const std::string old = q.S(UpperCase(t).c_str());
                run.ChangeTriggerText(what + " " + t, old, rule->Str(t));
                differs = differs || old != rule->Str(t);
            }
            for (int i = 1; i < 9; ++i) {
                const int old = q.I(TXMLTABLERULE::IdNames[i]);
                if (old == ids[i])
                    continue;
                run.ChangeTriggerObject(what + " " + TXMLTABLERULE::IdNames[i], RuleObjectName(run, rule, {}, old),
                                        RuleObjectName(run, rule, rule->Str(TXMLTABLERULE::IdNames[i]), ids[i]));
                differs = true;
            }
            // Is_Disable is compared as an integer and reported as text.
            if (q.I("IS_DISABLE") != rule->Int("Is_Disable")) {
                run.ChangeTriggerText(what + " Is_Disable", std::to_string(q.I("IS_DISABLE")),
                                      std::to_string(rule->Int("Is_Disable")));
                differs = true;
            }
            // A changed RuleDesc alone causes a rewrite but is not reported.
            differs = differs || q.S("RULEDESC") != rule->Str("RuleDesc");
        } else {
            for (const char* t : RuleTexts)
                run.ChangeTriggerText(what + " " + t, "", rule->Str(t));
            for (int i = 1; i < 9; ++i)
                if (ids[i])
                    run.ChangeTriggerObject(what + " " + TXMLTABLERULE::IdNames[i], "",
                                            RuleObjectName(run, rule, rule->Str(TXMLTABLERULE::IdNames[i]), ids[i]));
        }
    }
    // An unchanged rule is neither rewritten nor does it touch the table.
    if (exists && !differs)
        return;
    // Both statements are built from this list. The update leaves out the key columns: "update
    // KSN$TABLERULE set RuleValid=:RuleValid, RuleDesc=:RuleDesc, ... where GID=:GID and
    // TABLENAME=:TABLENAME and NUMRULE=:NUMRULE". The insert gives "( TABLENAME, NUMRULE, GID,
    // ...) values (:TABLENAME,:NUMRULE,:GID,...)".
    const std::string columns[] = {"TABLENAME", "NUMRULE", "GID", "RuleValid", "RuleDesc", "XDATE", "XSUM",
                                   "DR",        "ID_DR",   "OD1", "ID_OD1",    "OD2",      "ID_OD2", "OD3",
                                   "ID_OD3",    "CD",      "QD1", "QD2",       "CR",       "ID_CR",  "OC1",
                                   "ID_OC1",    "OC2",     "ID_OC2", "OC3",    "ID_OC3",   "CC",     "QC1",
                                   "QC2",       "Is_Disable", "USNAME", "USDATE"};
    std::string sql;
    if (exists) {
        sql = "update KSN$TABLERULE set ";
        bool first = true;
        for (const std::string& c : columns) {
            if (c == "TABLENAME" || c == "NUMRULE" || c == "GID")
                continue;
            sql += (first ? "" : ", ") + c + "=:" + c;
            first = false;
        }
        sql += " where GID=:GID and TABLENAME=:TABLENAME and NUMRULE=:NUMRULE";
    } else {
        std::string names, params;
        for (const std::string& c : columns) {
            names += (names.empty() ? "" : ", ") + c;
            params += (params.empty() ? ":" : ",:") + c;
        }
        sql = "insert into KSN$TABLERULE ( " + names + ") values (" + params + ")";
    }
    TExchangeQuery q(tr, sql);
    q.Str("TABLENAME", tableName).Int("NUMRULE", rule->Int("NUMRULE")).Int("GID", ids[0]);
    for (const char* t : RuleTexts)
        q.StrOrNull(t, rule->Str(t));
    q.StrOrNull("RULEDESC", rule->Str("RuleDesc"));
    for (int i = 1; i < 9; ++i)
        q.IntOrNull(TXMLTABLERULE::IdNames[i], ids[i]);
    // USNAME and USDATE come from the file's USER and DATE, not from the importing session.
    q.IntText("IS_DISABLE", rule->Str("Is_Disable"))
        .StrOrNull("USNAME", rule->Str("USER"))
        .DateTimeOrNull("USDATE", rule->DateTime("DATE"));
    q.Exec();
    run.AddTouchedTable(tableName);
}

// Nested TABLE elements are handled first, each under its own name. A blank name at this level
// skips only this level's rules.
void ImportTableRules(TImportRun& run, const std::string& tableName, TXMLNode* node)
{
    for (TXMLNode* child : ChildrenTagged(node, "TABLE"))
        ImportTableRules(run, child->GetAttribute("NAME"), child);
    if (Trim(tableName).empty())
        return;
    for (TXMLNode* rule : ChildrenTagged(node, "TABLERULE"))
        ImportRule(run, tableName, static_cast<TXMLTABLERULE*>(rule));
}

void LinkViewDefaultGroups(TImportRun& run, TXMLNode* node)
{
    // Depth first: nested views are linked before this one. Views this import did not create or
    // find (ViewId 0) and views without a DEFAULT_GROUP are skipped.
    for (TXMLNode* n : ChildrenTagged(node, "VIEW")) {
        auto* view = static_cast<TXMLVIEW*>(n);
        LinkViewDefaultGroups(run, view);
        if (view->ViewId == 0 || view->Str("DEFAULT_GROUP").empty())
            continue;
        const int group = run.Imp().LocalObjectId(view->Str("DEFAULT_GROUP"));
        if (group == 0) {
            run.LogWarning("Default group " + view->Str("DEFAULT_GROUP") + " of view " + view->Str("NAME") +
                           " not found.");
            continue;
        }
        // Writes only when the group really differs, so a second import issues no change.
        TExchangeQuery q(run.Transaction(), "update KSN$TABLEVIEW set DEFAULT_GROUP=:DEFAULT_GROUP where "
                                            "ViewID=:ViewID and DEFAULT_GROUP is distinct from :DEFAULT_GROUP");
        q.Int("DEFAULT_GROUP", group).Int("VIEWID", view->ViewId);
        q.Exec();
    }
}

// ------------------------------------------------------------ pass 63

void ImportFilterVars(TImportRun& run, TXMLFILTER* filter)
{
    // A value is all the pieces of one variable of one user; it replaces
    // what that user had stored, so a shorter value leaves no old tail.
    std::map<std::pair<int, std::string>, std::vector<TXMLVAR*>> values;
    // Pieces are grouped by (local user id, upper-cased VARNAME), with 0 for a value without
    // KEYID. Example: pieces 0 and 1 of "limit" for user 5 become the key (5, "LIMIT").
    for (TXMLNode* n : ChildrenTagged(filter, "VAR")) {
        auto* var = static_cast<TXMLVAR*>(n);
        int key = 0;
        if (!var->Str("KEYID").empty()) {
            key = run.Imp().LocalObjectId(var->Str("KEYID"));
            // A value whose user cannot be resolved is dropped whole. Nothing is deleted or
            // inserted for it.
            if (key == 0) {
                run.LogWarning("Filter " + filter->Str("FILTERGUID") + " value " + var->Str("VARNAME") + ": user " +
                               var->Str("KEYID") + " not found.");
                continue;
            }
        }
        values[{key, UpperCase(var->Str("VARNAME"))}].push_back(var);
    }
    for (const auto& [key, pieces] : values) {
        {
            // All stored pieces of this user's variable go first, then the file's pieces are
            // inserted in file order.
            TExchangeQuery del(run.Transaction(), "delete from KSN$VAR where OwnerID=:OwnerID and KeyID=:KeyID and "
                                                  "UpVarName=:UpVarName");
            del.Int("OWNERID", filter->LocalId).Int("KEYID", key.first).Str("UPVARNAME", key.second);
            del.Exec();
        }
        for (TXMLVAR* var : pieces) {
            // Only the first letter of XTYPE is stored, and an empty XTYPE means "C".
            const std::string type = var->Str("XTYPE").empty() ? "C" : var->Str("XTYPE").substr(0, 1);
            int objId = 0;
            std::string data = var->Str("XDATA");
            // For an object value, piece 0 carries a reference in XDATA. It is resolved to ObjID
            // and XDATA is stored empty. An unresolved reference gives ObjID 0.
            if (type == "O" && var->Int("NUMBER") == 0) {
                objId = run.Imp().LocalObjectId(data);
                data.clear();
            }
            TExchangeQuery q(run.Transaction(),
                             "insert into KSN$VAR (OwnerID, KeyID, VarName, UpVarName, Number, xType, xData, ObjID) "
                             "values (:OwnerID, :KeyID, :VarName, :UpVarName, :Number, :xType, :xData, :ObjID)");
            q.Int("OWNERID", filter->LocalId)
                .Int("KEYID", key.first)
                .Str("VARNAME", var->Str("VARNAME"))
                .Str("UPVARNAME", key.second)
                .Int("NUMBER", var->Int("NUMBER"))
                .Str("XTYPE", type)
                .Str("XDATA", data)
                .Int("OBJID", objId);
            q.Exec();
        }
    }
}

} // namespace

// Pass 17: creates or updates each TABLECONF. Each element runs through ForElement under a label
// naming it.
void ImportTablesConfig(TImportRun& run, const std::string&, TXMLNode* section)
{
    for (TXMLNode* n : ChildrenTagged(section, "TABLECONF"))
        run.ForElement("TABLECONF \"" + n->GetAttribute("NAME") + "\"",
                       [&] { ImportTableConf(run, static_cast<TXMLTABLECONF*>(n)); });
}

// A filter's visual class is a class that runs when the filter is asked
// for, as a view class runs: which one it is changes only under trust.
void CheckFilterClassChange(TImportRun& run, TXMLFILTER* filter, int id)
{
    // Only languages the file has titles for are compared. The first differing class is reported,
    // labelled with that title.
    std::map<int, std::string> oldClass = ClassTitlesHere(run.Transaction(), id);
    for (const TdmImp::TTitle& title : run.Imp().CountingTitles(filter)) {
        const std::string name = Trim(title.Extra1);
        const std::string old = oldClass.count(title.LangId) ? oldClass[title.LangId] : std::string();
        if (name != old) {
            run.ChangeViewClass("\"" + title.Title + "\" of filter " + filter->Str("FILTERGUID"), old, name);
            return;
        }
    }
}

// Pass 19: finds each filter by GUID or creates it, and stores its local id for pass 63.
void ImportFilters(TImportRun& run, const std::string&, TXMLNode* section)
{
    for (TXMLNode* n : ChildrenTagged(section, "FILTER"))
        run.ForElement("FILTER " + n->GetAttribute("FILTERGUID"), [&] {
        auto* filter = static_cast<TXMLFILTER*>(n);
        int id = 0;
        {
            TExchangeQuery q(run.Transaction(), "select ID from KSN$FILTER where FilterGUID=:FilterGUID");
            q.Str("FILTERGUID", filter->Str("FILTERGUID"));
            if (q.Open())
                id = q.I("ID");
        }
        // A file filter with an empty GUID matches no row above and is created with a new GUID.
        if (id == 0) {
            id = run.Imp().NewSystemId();
            TExchangeQuery q(run.Transaction(),
                             "insert into KSN$FILTER ( ID, TableName, FilterGUID) values (:ID,:TableName,:FilterGUID)");
            q.Int("ID", id)
                .StrOrNull("TABLENAME", filter->Str("TABLENAME"))
                .Str("FILTERGUID", filter->Str("FILTERGUID").empty() ? NewGuidString() : filter->Str("FILTERGUID"));
            q.Exec();
        } else {
            // The table name is rewritten only when it differs.
            TExchangeQuery q(run.Transaction(), "update KSN$FILTER set TableName=:TableName where ID=:ID and "
                                                "TableName is distinct from :TableName");
            q.StrOrNull("TABLENAME", filter->Str("TABLENAME")).Int("ID", id);
            q.Exec();
        }
        // Pass 63 (ImportFilterValues) writes items and values under this id.
        filter->LocalId = id;
        // Runs before the translations are imported, while the class titles stored here are still
        // the old ones.
        CheckFilterClassChange(run, filter, id);
        run.Imp().ImportSysTranslations(filter, id, "KSN$FILTER");
    });
}

void ImportTablesTree(TImportRun& run, const std::string&, TXMLNode* section)
{
    // Linked views of all masters are collected and resolved after every master is done. A link
    // can therefore target a view that a later master in the file creates.
    std::vector<TXMLVIEW*> linked;
    for (TXMLNode* n : ChildrenTagged(section, "MASTER"))
        run.ForElement("MASTER \"" + n->GetAttribute("NAME") + "\"", [&] {
        auto* master = static_cast<TXMLMASTER*>(n);
        // Masters are stored upper-cased: a file naming "doc" means DOC.
        const std::string name = UpperCase(master->Str("NAME"));
        const std::string table = master->Str("TABLENAME");
        // The columns are checked with the file's values as written, before upper-casing.
        for (const char* column : {"NAME", "TITLE", "TABLENAME"})
            CheckFits(run.Transaction(), "KSN$TABLEMASTER", column, master->Str(column));
        run.AddTouchedTable(table);
        bool exists = false;
        {
            TExchangeQuery q(run.Transaction(), "select NAME from KSN$TABLEMASTER where NAME=:NAME");
            q.Str("NAME", name);
            // Found by the upper-cased name, which decides between update and insert of the master
            // row.
            exists = q.Open();
        }
        TExchangeQuery q(run.Transaction(),
                         exists ? "update KSN$TABLEMASTER set TITLE=:TITLE, TABLENAME=:TABLENAME, FLAGS=:FLAGS, "
                                  "NOTES=:NOTES where NAME=:NAME"
                                : "insert into KSN$TABLEMASTER (NAME, TITLE, TABLENAME, FLAGS, NOTES) values "
                                  "(:NAME, :TITLE, :TABLENAME, :FLAGS, :NOTES)");
        q.Str("NAME", name)
            .StrOrNull("TITLE", master->Str("TITLE"))
            .Str("TABLENAME", table)
            .IntText("FLAGS", master->Str("FLAGS"))
            .StrOrNull("NOTES", master->Str("NOTES"));
        q.Exec();
        // Top-level views get parent 0. The TABLE elements of the master hang off its TABLENAME.
        ImportViewLevel(run, master, 0, name, table, linked);
    });
    for (TXMLVIEW* view : linked)
        ImportLinkedView(run, view);
}

// Pass 60: writes group links that need objects resolved. This is the DEFAULT group of tables
// created in pass 17 and the GID of fields inserted then.
void ImportTablesConfigLinks(TImportRun& run, const std::string&, TXMLNode* section)
{
    for (TXMLNode* n : ChildrenTagged(section, "TABLECONF")) {
        auto* conf = static_cast<TXMLTABLECONF*>(n);
        const std::string name = Trim(conf->Str("NAME"));
        bool written = false;
        // An existing table keeps its DEF_GROUP even if the file names another.
        if (conf->IsNew && !conf->Str("DEFAULT").empty()) {
            const int group = run.Imp().LocalObjectId(conf->Str("DEFAULT"));
            if (group == 0) {
                run.LogWarning("Default group " + conf->Str("DEFAULT") + " of table " + name + " not found.");
            } else {
                TExchangeQuery q(run.Transaction(),
                                 "update KSN$TABLE set DEF_GROUP=:DEF_GROUP where TABLENAME=:TABLENAME");
                q.Int("DEF_GROUP", group).Str("TABLENAME", name);
                q.Exec();
                written = true;
            }
        }
        for (TXMLNode* f : ChildrenTagged(conf, "FIELD")) {
            auto* field = static_cast<TXMLFIELD*>(f);
            if (!field->Inserted || field->Str("GID").empty())
                continue;
            // An unknown field group logs a warning, but the update still runs with the unresolved
            // value 0.
            const int group = run.Imp().LocalObjectId(field->Str("GID"));
            if (group == 0)
                run.LogWarning("Group " + field->Str("GID") + " of field " + name + "." + field->Str("NAME") +
                               " not found.");
            TExchangeQuery q(run.Transaction(), "update KSN$FIELDS set GID=:GID where TABLENAME=:TABLENAME and "
                                                "FIELDNAME=:FIELDNAME and FIELDMODE=:FIELDMODE");
            q.IntOrNull("GID", group)
                .Str("TABLENAME", name)
                .Str("FIELDNAME", Trim(field->Str("NAME")))
                .Str("FIELDMODE", field->Str("FIELDMODE"));
            q.Exec();
            // Clearing the flag means a later walk over the same element no longer treats the
            // field as new.
            field->Inserted = false;
            written = true;
        }
        // TableConfChanged may be called a second time here for a table pass 17 already reported.
        if (written)
            run.TableConfChanged(name);
    }
}

// Pass 61: posting rules of each master's table tree, then the default groups of the views created
// or found in pass 20.
void ImportTablesTreeRules(TImportRun& run, const std::string&, TXMLNode* section)
{
    for (TXMLNode* n : ChildrenTagged(section, "MASTER")) {
        // Rules directly under the master belong to the master's TABLENAME.
        ImportTableRules(run, n->GetAttribute("TABLENAME"), n);
        LinkViewDefaultGroups(run, n);
    }
}

// Pass 63: adds filter items that the filter lacks here, then replaces its variable values.
void ImportFilterValues(TImportRun& run, const std::string&, TXMLNode* section)
{
    for (TXMLNode* n : ChildrenTagged(section, "FILTER"))
        run.ForElement("FILTER " + n->GetAttribute("FILTERGUID"), [&] {
        auto* filter = static_cast<TXMLFILTER*>(n);
        // Items are matched by trimmed, upper-cased source name. A stored item is never changed,
        // and a name repeated in the file is inserted once because each insert adds it to have.
        std::set<std::string> have;
        TSQLCatalogue catalogue(run.Transaction());
        const std::string relation = catalogue.FindRelation(Trim(filter->Str("TABLENAME")));
        {
            TExchangeQuery q(run.Transaction(), "select ID, UPSOURCENAME from KSN$FILTER_ITEM where FilterID=:ID");
            q.Int("ID", filter->LocalId);
            for (q.Open(); !q.Eof(); q.Next())
                have.insert(Trim(q.S("UPSOURCENAME")));
        }
        for (TXMLNode* i : ChildrenTagged(filter, "FILTER_ITEM")) {
            auto* item = static_cast<TXMLFILTERITEM*>(i);
            const std::string upper = UpperCase(Trim(item->Str("SOURCENAME")));
            if (have.count(upper))
                continue;
            for (const char* column : {"SOURCENAME", "FIELDNAME", "TABLEALIAS"})
                CheckFits(run.Transaction(), "KSN$FILTER_ITEM", column, item->Str(column));
            const std::string field = Trim(item->Str("FIELDNAME"));
            bool known = true;
            try {
                // No column check when the table or the field name cannot be resolved. An unknown
                // column only warns, and the item is still inserted.
                if (!relation.empty() && !field.empty())
                    catalogue.Column(relation, field);
            } catch (const Exception&) {
                known = false;
            }
            if (!known)
                run.LogWarning("Filter " + filter->Str("FILTERGUID") + " of table " + relation + ": item \"" +
                               item->Str("SOURCENAME") + "\" names column " + field +
                               ", which the table does not have here (" + run.FileText() + ").");
            int group = 0;
            if (!item->Str("GID").empty()) {
                group = run.Imp().LocalObjectId(item->Str("GID"));
                // An unknown limit group warns and the item is inserted without a group.
                if (group == 0)
                    run.LogWarning("Limit group " + item->Str("GID") + " of filter item " + item->Str("SOURCENAME") +
                                   " not found.");
            }
            const int id = run.Imp().NewSystemId();
            TExchangeQuery q(run.Transaction(),
                             "insert into KSN$FILTER_ITEM( ID, FILTERID, VARPOSITION, SOURCENAME, FLAGS, VARTYPE, "
                             "XOPERATOR, FIELDNAME, TABLEALIAS, GID) values (:ID,:FILTERID,:VARPOSITION,:SOURCENAME,"
                             ":FLAGS,:VARTYPE,:XOPERATOR,:FIELDNAME,:TABLEALIAS,:GID)");
            q.Int("ID", id)
                .Int("FILTERID", filter->LocalId)
                .IntText("VARPOSITION", item->Str("VARPOSITION"))
                .Str("SOURCENAME", item->Str("SOURCENAME"))
                .IntText("FLAGS", item->Str("FLAGS"))
                .StrOrNull("VARTYPE", item->Str("VARTYPE"))
                .StrOrNull("XOPERATOR", item->Str("XOPERATOR"))
                .Str("FIELDNAME", item->Str("FIELDNAME"))
                .StrOrNull("TABLEALIAS", item->Str("TABLEALIAS"))
                .IntOrNull("GID", group);
            q.Exec();
            have.insert(upper);
            run.Imp().ImportSysTranslations(item, id, "KSN$FILTER_ITEM");
        }
        // Runs after the items, under the LocalId pass 19 stored.
        ImportFilterVars(run, filter);
    });
}

// "Tables Config", "Filter" and "Tables Tree" are each registered twice. Passes 60, 61 and 63 read
// what passes 17, 19 and 20 left on the elements (IsNew, Inserted, ViewId, LocalId), so they must
// run after them.
void RegisterConfigSections(TSectionRegistry& registry)
{
    registry.Register("Tables Config", 17, ImportTablesConfig);
    registry.Register("Filter", 19, ImportFilters);
    registry.Register("Tables Tree", 20, ImportTablesTree);
    registry.Register("Tables Config", 60, ImportTablesConfigLinks);
    registry.Register("Tables Tree", 61, ImportTablesTreeRules);
    registry.Register("Filter", 63, ImportFilterValues);
}

} // namespace orv::config
