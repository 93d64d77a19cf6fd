// The "DATABASE" and "OBJECT" sections of a data file: the databases that
// objects' identities come from, and the objects with their definitions,
// names and entries, the version rule deciding which ones change here.
#include "config/exchange/DataExchange.h"

#include "config/exchange/ObjectImport.h"
#include "config/exchange/TdmImp.h"

#include <algorithm>
#include <cmath>

namespace orv::config {

void ImportDatabases(TImportRun& run, const std::string&, TXMLNode* section)
{
    TIBTransaction& tr = run.Transaction();
    run.Imp().SetDatabaseSection(section);
    const std::string& own = run.Imp().OwnGUID();
    for (int i = 0; i < section->GetChildCount(); ++i) {
        auto* db = dynamic_cast<TXMLDB*>(section->GetChild(i));
        if (!db || db->Str("GUID") == own)
            continue;
        int dbId = 0, generator = 0;
        TExchangeQuery find(tr, "select ID from KSN$RPL_DATABASE where DBGUID=:GUID");
        find.Str("GUID", db->Str("GUID"));
        if (find.Open()) {
            dbId = find.I("ID");
            find.Close();
            TExchangeQuery gen(tr, "select ID from KSN$RPL_GENERATOR where NAME=:NAME and DB=:DB");
            gen.Str("NAME", db->Str("GENERATOR")).Int("DB", dbId);
            if (gen.Open())
                generator = gen.I("ID");
        } else {
            find.Close();
            dbId = run.Imp().NewObjectId();
            // Filed under the system folder LINKDATABASE: the name is looked
            // up in its own name group.
            TExchangeQuery ins(tr, "insert into KSN$RPL_DATABASE ( ID, DBGUID, TITLE, GID ) values ( :ID, :DBGUID, "
                                   ":TITLE, (select N.ObjID from KSN$OBJNAME N join KSN$OBJNAMEGROUP G on "
                                   "N.GROUPID=G.ID where G.Name='SYS' and N.NAME='LINKDATABASE') )");
            ins.Int("ID", dbId).Str("DBGUID", db->Str("GUID")).Str("TITLE", db->Str("TITLE"));
            ins.Exec();
        }
        if (!generator) {
            TExchangeQuery next(tr, "select gen_id( KSN$GEN_RPL, 1 ) from RDB$DATABASE");
            next.Open();
            generator = next.Sql().Fields(0).AsInteger();
            next.Close();
            TExchangeQuery ins(tr, "insert into KSN$RPL_GENERATOR ( DB, ID, NAME ) values (:DB, :ID, :NAME )");
            ins.Int("DB", dbId).Int("ID", generator).Str("NAME", db->Str("GENERATOR"));
            ins.Exec();
        }
        db->LocalGeneratorId = generator;
        db->GeneratorLookedUp = true;
    }
}

namespace {

// What an earlier run over this document noted in the object's elements:
// that run may have been rolled back, and the rows here are paired anew.
void ForgetEarlierRun(TXMLObject* o)
{
    o->LocalId = 0;
    for (TXMLNode* n : ChildrenTagged(o, "ACCOUNT"))
        if (auto* account = dynamic_cast<TXMLACCOUNT*>(n))
            account->Inserted = false;
    for (TXMLNode* row : ChildrenTagged(o, "DATA"))
        for (TXMLNode* n : ChildrenTagged(row, "DATA_TABLE"))
            if (auto* table = dynamic_cast<TXMLDATA_TABLE*>(n)) {
                table->LocalRowsRead = false;
                table->LocalRows.reset();
                table->Handled.clear();
            }
}

} // namespace

void TObjectImport::Run()
{
    // The rows counted are logged also when the run fails or is taken
    // back: the log then says so after them.
    try {
        RunObjects();
    } catch (...) {
        LogStatistics();
        throw;
    }
    LogStatistics();
}

void TObjectImport::LogStatistics()
{
    if (m_stats.empty())
        return;
    m_run.Log("Insert\tUpdate\tDelete\tTable");
    for (const auto& [table, s] : m_stats)
        m_run.Log(std::to_string(s.Inserted) + "\t" + std::to_string(s.Updated) + "\t" + std::to_string(s.Deleted) +
                  "\t" + table);
}

void TObjectImport::RunObjects()
{
    std::vector<TXMLObject*> pending, withLink, refused;
    for (int i = 0; i < m_section->GetChildCount(); ++i)
        if (auto* o = dynamic_cast<TXMLObject*>(m_section->GetChild(i))) {
            ForgetEarlierRun(o);
            if (o->Refused) {
                // An earlier run refused it: it stays out with its rows, and
                // what names it finds it here when it is here already.
                refused.push_back(o);
                m_run.Imp().FindLocalObject(o);
            } else
                (o->Str("LINKTO").empty() ? pending : withLink).push_back(o);
        }
    LogRefusedObjects(refused);
    Resolve(pending);
    pending.insert(pending.end(), withLink.begin(), withLink.end());
    Resolve(pending);
    LogObjects(" object(s) could not be placed (no parent here):", pending);

    for (TXMLObject* o : m_groupDefinitions)
        ImportClassVariables(o);

    std::vector<TXMLNode*> toInsert, toUpdate;
    for (TXMLObject* o : m_new)
        if (!IsAccount(o))
            for (TXMLNode* d : ChildrenTagged(o, "DATA"))
                toInsert.push_back(d);
    // Changed accounts take their number, date and titles; their account
    // rows, data and entries stay as they are here.
    for (TXMLObject* o : m_accountsNotUpdated) {
        m_run.Imp().ImportObjectTranslations(o);
        TPooled u = m_pool.Get("update KSN$OBJ set NUMBER=:NUMBER, XDATE=:XDATE where ID=:ID");
        u->StrOrNull("NUMBER", o->Str("NUMBER")).DateTimeOrNull("XDATE", o->DateTime("DATE")).Int("ID", o->LocalId);
        u->Exec();
    }
    for (TXMLObject* o : m_updated) {
        m_run.Imp().ImportObjectTranslations(o);
        TPooled u = m_pool.Get("update KSN$OBJ set NUMBER=:NUMBER, XDATE=:XDATE where ID=:ID");
        u->StrOrNull("NUMBER", o->Str("NUMBER")).DateTimeOrNull("XDATE", o->DateTime("DATE")).Int("ID", o->LocalId);
        u->Exec();
        for (TXMLNode* d : ChildrenTagged(o, "DATA"))
            toUpdate.push_back(d);
    }
    std::vector<TXMLObject*> accounts = m_accounts;
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t i = 0; i < accounts.size();)
            if (InsertAccount(accounts[i])) {
                accounts.erase(accounts.begin() + static_cast<long>(i));
                progress = true;
            } else {
                ++i;
            }
        progress |= WriteRows(toInsert, true);
        progress |= WriteRows(toUpdate, false);
    }
    bool entriesRefused = false;
    for (std::vector<TXMLObject*>* list : {&m_new, &m_updated}) {
        for (TXMLObject* o : *list)
            entriesRefused |= !ImportEntries(o);
        for (TXMLObject* o : *list) {
            if (m_keptOwnRows.count(o))
                continue;
            TPooled u = m_pool.Get("update KSN$OBJ set USDATE=:USDATE, USNAME=:USNAME where ID=:ID");
            u->DateTimeOrNull("USDATE", o->DateTime("USDATE")).StrOrNull("USNAME", o->Str("USNAME"));
            u->Int("ID", o->LocalId).Exec();
        }
    }
    if (!m_droppedDetails.empty()) {
        std::string titles;
        for (TXMLNode* item : m_droppedDetails)
            titles += "\n  " + static_cast<TXMLDATA_TABLE*>(item)->Str("TABLENAME") + " of " +
                      ObjectTitleOf(static_cast<TXMLObject*>(item->Parent()->Parent()), m_run.Imp().Languages());
        m_run.LogWarning("Warning : " + std::to_string(m_droppedDetails.size()) +
                         " detail table(s) are not detail tables of the local master:" + titles, true);
    }
    if (!accounts.empty())
        m_run.LogWarning("Warning : Account not inserted." + TitleLines(accounts), true);
    LogObjects(" new account(s) under an account that keeps its own balances here (not its first "
               "sub-account):",
               m_accountsUnderRoot);
    LogObjects(" account(s) changed there: their account rows, data and entries are not updated:",
               m_accountsNotUpdated);
    LogObjects(" class variable(s) not inserted, of the folders:", m_failedVariables);
    // An object lands with its rows or not at all.
    if (!m_run.Surveying() && (entriesRefused | RefuseObjectsOf(toInsert) | RefuseObjectsOf(toUpdate)))
        throw TRowsRefused();
    LogFailed("Warning : Data not inserted.", "insert ", toInsert);
    LogFailed("Warning : Data not updated.", "update ", toUpdate);

    m_run.CountObjects(static_cast<int>(m_new.size()),
                       static_cast<int>(m_updated.size() + m_accountsNotUpdated.size()));
}

void TObjectImport::Resolve(std::vector<TXMLObject*>& pending)
{
    for (bool removed = true; removed;) {
        removed = false;
        for (size_t i = pending.size(); i-- > 0;) {
            TXMLObject* o = pending[i];
            if (!o->Str("GID").empty() && m_run.Imp().LocalObjectId(o->Str("GID")) == 0)
                continue;
            if (m_run.Imp().FindLocalObject(o)) {
                Existing(o);
            } else if (!o->Str("GID").empty()) {
                o->LocalId = m_run.Imp().InsertObject(o);
                ImportGroupDefinition(o);
                ImportNames(o);
                m_run.Imp().ImportObjectTranslations(o);
                LinkNew(o);
                m_new.push_back(o);
                if (IsAccount(o))
                    m_accounts.push_back(o);
            } else {
                continue;
            }
            pending.erase(pending.begin() + static_cast<long>(i));
            removed = true;
        }
    }
}

std::vector<std::pair<TXMLID*, TXMLDB*>> TObjectImport::ForeignIdentities(TXMLObject* o)
{
    std::vector<std::pair<TXMLID*, TXMLDB*>> result;
    for (TXMLNode* child : ChildrenTagged(o, "ID")) {
        auto* id = static_cast<TXMLID*>(child);
        TXMLDB* db = m_run.Imp().FindDatabase(id->DbValue());
        if (db->Str("GUID") == m_run.Imp().OwnGUID() || !db->LocalGeneratorId)
            continue;
        result.emplace_back(id, db);
    }
    return result;
}

void TObjectImport::LinkNew(TXMLObject* o)
{
    for (auto [id, db] : ForeignIdentities(o)) {
        if (m_run.Imp().InsertLink(o, id, db))
            continue;
        TPooled q = m_pool.Get("select DBDATE from KSN$RPL_OBJ where DBGEN=:DBGEN and DBOBJID=:DBOBJID");
        q->Int("DBGEN", db->LocalGeneratorId).Int("DBOBJID", id->IdValue());
        if (q->Open() && Later(id->DateTime("DATE"), q->DT("DBDATE"))) {
            q->Close();
            m_run.Imp().UpdateLink(o, id, db);
        }
    }
}

// Both sides changed since the version both last shared, and not to the
// same moment (the file's dates keep whole seconds only).
static bool ChangedOnBothSides(double local, double remote, double shared)
{
    return Later(local, shared) && Later(remote, shared) && std::fabs(remote - local) > 1.0 / 86400.0;
}

bool TObjectImport::ChangedHereSinceSenderTook(TXMLObject* o, double local)
{
    const double remote = o->DateTime("USDATE");
    for (TXMLNode* child : ChildrenTagged(o, "ID")) {
        auto* id = static_cast<TXMLID*>(child);
        TXMLDB* db = m_run.Imp().FindDatabase(id->DbValue());
        if (!db || db->Str("GUID") != m_run.Imp().OwnGUID() || id->IdValue() != o->LocalId)
            continue;
        const double taken = id->DateTime("DATE");
        // An identity without its date says nothing of what was taken.
        return taken != 0 && ChangedOnBothSides(local, remote, taken);
    }
    return false;
}

// The version rule: a newer object is updated unless it also changed
// here since the last exchange with the sender.
void TObjectImport::Existing(TXMLObject* o)
{
    double local = 0;
    {
        TPooled q = m_pool.Get("select USDATE from KSN$OBJ where ID=:ID");
        q->Int("ID", o->LocalId);
        if (q->Open())
            local = q->DT("USDATE");
    }
    const bool newer = Later(o->DateTime("USDATE"), local);
    auto foreign = ForeignIdentities(o);
    bool conflict = false;
    struct TLink
    {
        double Date;
        int ObjId, Gen;
    };
    std::vector<TLink> links;
    {
        TPooled q = m_pool.Get("select DBDATE, DBOBJID, DBGEN from KSN$RPL_OBJ where ObjID=:ID");
        q->Int("ID", o->LocalId);
        for (bool row = q->Open(); row && !q->Eof(); q->Next())
            links.push_back({q->DT("DBDATE"), q->I("DBOBJID"), q->I("DBGEN")});
    }
    for (const TLink& l : links) {
        auto it = std::find_if(foreign.begin(), foreign.end(), [&](const auto& f) {
            return f.first->IdValue() == l.ObjId && f.second->LocalGeneratorId == l.Gen;
        });
        if (it == foreign.end())
            continue;
        const double remote = it->first->DateTime("DATE");
        if (ChangedOnBothSides(local, remote, l.Date))
            conflict = true;
        else if (Later(remote, l.Date))
            m_run.Imp().UpdateLink(o, it->first, it->second);
        foreign.erase(it);
    }
    for (auto [id, db] : foreign)
        if (!m_run.Imp().InsertLink(o, id, db))
            m_run.Imp().UpdateLink(o, id, db);
    // The sender names this database's version it last took: a change
    // here since then, beside one there, is a conflict as well, though no
    // link here remembers the sender (the first way back to the origin).
    if (!conflict)
        conflict = ChangedHereSinceSenderTook(o, local);
    if (conflict) {
        m_run.LogWarning("Object Version conflict in ID:" + std::to_string(o->LocalId) +
                         " TITLE:" + ObjectTitleOf(o, m_run.Imp().Languages()), true);
        m_run.LeaveAlone(TLeftAlone::ChangedBothSides);
    } else if (!newer)
        m_run.LeaveAlone(Later(local, o->DateTime("USDATE")) ? TLeftAlone::OlderThanHere : TLeftAlone::Unchanged);
    // Names are part of the object: a conflicting or older object keeps
    // its own, as it keeps its titles and rows.
    if (!newer || conflict)
        return;
    ImportNames(o);
    // A namesake found here by its name alone is no version of the
    // sender's object: a name it lacks there was never cleared there. It
    // keeps it, and this import's time, so that the sender's next version
    // is a conflict rather than a version that drops it then.
    if (!o->FoundByName)
        DropClearedNames(o);
    else if (DropClearedNames(o, true))
        m_keptOwnRows.insert(o);
    (IsAccount(o) ? m_accountsNotUpdated : m_updated).push_back(o);
    // An account folder's definition travels as any other folder's.
    TPooled q = m_pool.Get("select count(*) from KSN$OBJ where FG=0 and GID=:ID");
    q->Int("ID", o->LocalId);
    if (o->Bool("FG") && q->Open() && q->Sql().Fields(0).AsInteger() == 0)
        ImportGroupDefinition(o);
}

// An object of an account folder: its account row does not travel. An
// object without a folder definition in the file ends the run.
bool TObjectImport::IsAccount(TXMLObject* o)
{
    TXMLNode* def = o->GroupDefinition();
    return def && def->GetAttribute("GROUP_MASTER") == "ACCOUNT";
}

std::string TObjectImport::TitleLines(const std::vector<TXMLObject*>& objects)
{
    std::string titles;
    for (TXMLObject* o : objects)
        titles += "\n  " + ObjectTitleOf(o, m_run.Imp().Languages());
    return titles;
}

void TObjectImport::LogObjects(const std::string& headline, const std::vector<TXMLObject*>& objects)
{
    if (!objects.empty())
        m_run.LogWarning("Warning : " + std::to_string(objects.size()) + headline + TitleLines(objects), true);
}

void TObjectImport::ImportGroupDefinition(TXMLObject* o)
{
    auto* g = dynamic_cast<TXMLObjectGroup*>(o->FindChild("OBJECT_GROUP"));
    if (!g || g->Parent() != o)
        return;
    const std::string master = g->Str("MASTER");
    int view = 0;
    if (!g->Str("VIEW").empty() && !master.empty()) {
        TPooled v = m_pool.Get("select ViewID from KSN$TABLEVIEW where VIEWGUID=:G and MASTERNAME=:M and "
                               "ParentView=0");
        v->Str("G", g->Str("VIEW")).Str("M", master);
        if (v->Open()) {
            view = v->I("VIEWID");
        } else {
            v->Close();
            TPooled first = m_pool.Get("select ViewID from KSN$TABLEVIEW where MASTERNAME=:M and ParentView=0 "
                                       "order by ViewID");
            first->Str("M", master);
            if (first->Open())
                view = first->I("VIEWID");
        }
    }
    int nameSpace = o->LocalId;
    if (!g->Str("NAMESPACE").empty()) {
        TPooled n = m_pool.Get("select ID from KSN$OBJNAMEGROUP where NAME=:N and GID=0");
        n->Str("N", g->Str("NAMESPACE"));
        if (n->Open()) {
            nameSpace = n->I("ID");
        } else {
            n->Close();
            nameSpace = m_run.Imp().NewObjectId();
            TPooled ins = m_pool.Get("insert into KSN$OBJNAMEGROUP (ID, NAME, GID ) values (:ID, :NAME, 0 )");
            ins->Int("ID", nameSpace).Str("NAME", g->Str("NAMESPACE")).Exec();
        }
    }
    const int style = view ? m_run.Imp().StyleId(g->Str("STYLE"), master) : 0;
    TPooled u = m_pool.Get("update KSN$GROUP set ViewID=:ViewID, CALCTEXT=:CALCTEXT, OBJTEXT=:OBJTEXT, "
                           "STYLEID=:STYLEID, FLAGS=:FLAGS, GROUP_MASTER=:GROUP_MASTER, NAMESPACE=:NAMESPACE "
                           "where ID=:ID");
    const std::string calc = g->Str("CALCTEXT"), objText = g->Str("OBJTEXT");
    // Calculation and title texts end up in generated triggers.
    TPooled old = m_pool.Get("select CALCTEXT, OBJTEXT, VIEWID from KSN$GROUP where ID=:ID");
    old->Int("ID", o->LocalId);
    if (old->Open()) {
        // Named by title: a surveying run's ids are not the import's.
        const std::string folder = " of folder \"" + ObjectTitleOf(o, m_run.Imp().Languages()) + "\"";
        const std::string oldCalc = old->S("CALCTEXT"), oldObjText = old->S("OBJTEXT");
        const int oldView = old->I("VIEWID");
        old->Close();
        m_run.ChangeTriggerText("CALCTEXT" + folder, oldCalc, calc);
        m_run.ChangeTriggerText("OBJTEXT" + folder, oldObjText, objText);
        // The folder's texts are compiled into the triggers of its view's
        // tables: those of the master it leaves and of the one it joins.
        const bool hadTexts = !oldCalc.empty() || !oldObjText.empty();
        const bool hasTexts = !calc.empty() || !objText.empty();
        if (oldCalc != calc || oldObjText != objText || (oldView != view && (hadTexts || hasTexts)))
            for (int v : {oldView, view})
                TouchViewTables(v);
    }
    old->Close();
    u->IntOrNull("ViewID", view).StrOrNull("CALCTEXT", calc).StrOrNull("OBJTEXT", objText);
    u->IntOrNull("STYLEID", style).IntText("FLAGS", g->GetAttribute("FLAGS"));
    u->StrOrNull("GROUP_MASTER", g->Str("GROUP_MASTER")).Int("NAMESPACE", nameSpace).Int("ID", o->LocalId);
    u->Exec();
    if (std::find(m_groupDefinitions.begin(), m_groupDefinitions.end(), o) == m_groupDefinitions.end())
        m_groupDefinitions.push_back(o);
}

void TObjectImport::TouchViewTables(int viewId)
{
    if (!viewId)
        return;
    TPooled q = m_pool.Get("select distinct L.TABLENAME from KSN$TABLELIST L, KSN$TABLEVIEW V where "
                           "V.MASTERNAME=L.MASTERNAME and V.ViewID=:ViewID");
    q->Int("VIEWID", viewId);
    for (q->Open(); !q->Eof(); q->Next())
        m_run.AddTouchedTable(q->S("TABLENAME"));
}

// The folder's class variables: a variable the folder has already keeps
// its local value; any other insert that fails is reported.
void TObjectImport::ImportClassVariables(TXMLObject* o)
{
    auto* g = dynamic_cast<TXMLObjectGroup*>(o->FindChild("OBJECT_GROUP"));
    if (!g || g->Parent() != o)
        return;
    bool failed = false;
    for (TXMLNode* cls : ChildrenTagged(g, "GROUP_CLASS")) {
        TPooled l = m_pool.Get("select L.ID from ksn$tablelink L, ksn$tableview_class C where L.ViewID = "
                               "C.ViewID and L.ViewClassID = C.ID and L.ObjGroupID = :G and C.ClassGUID=:GUID");
        l->Int("G", o->LocalId).Str("GUID", cls->GetAttribute("CLASS_GUID"));
        const bool linked = l->Open();
        const int link = linked ? l->I("ID") : 0;
        l->Close();
        for (TXMLNode* child : ChildrenTagged(cls, "VAR")) {
            auto* var = static_cast<TXMLVAR*>(child);
            if (!linked) {
                failed = true;
                continue;
            }
            TPooled has = m_pool.Get("select count(*) from ksn$var where OwnerID=:L and KeyID=0 and "
                                     "VarName=:VARNAME");
            has->Int("L", link).Str("VARNAME", var->Str("VARNAME"));
            const bool exists = has->Open() && has->Sql().Fields(0).AsInteger() > 0;
            has->Close();
            if (exists)
                continue;
            const bool isObject = var->Str("XTYPE") == "O";
            const int objId = isObject ? m_run.Imp().LocalObjectId(var->Str("XDATA")) : 0;
            if (isObject && !var->Str("XDATA").empty() && !objId) {
                failed = true;
                continue;
            }
            TPooled ins = m_pool.Get("insert into ksn$var ( OwnerID, KeyID, xType, VarName, Number, xData, "
                                     "ObjID ) values ( :L, 0, :XTYPE, :VARNAME, 0, :XDATA, :OBJID )");
            ins->Int("L", link).Str("XTYPE", var->Str("XTYPE")).Str("VARNAME", var->Str("VARNAME"));
            ins->Str("XDATA", isObject ? std::string() : var->Str("XDATA")).Int("OBJID", objId);
            try {
                ins->Exec();
            } catch (const platform::base::Exception&) {
                failed = true; // reported with the folder's title below
            }
        }
    }
    if (failed)
        m_failedVariables.push_back(o);
}

// The account row of a new account object; false when it cannot be
// written yet (tried again in the next pass).
bool TObjectImport::InsertAccount(TXMLObject* o)
{
    auto* acc = static_cast<TXMLACCOUNT*>(o->AccountDefinition());
    TXMLObject* parent = o->ParentObject();
    const int parentId = o->GroupLocalId();
    const int gid = parentId;
    bool takeOver = false, underRoot = false;
    if (parent && parent->GroupLocalId() != 0) {
        TPooled n = m_pool.Get("select count(*) from ACCOUNT where GID=:G");
        n->Int("G", parentId);
        const int siblings = n->Open() ? n->Sql().Fields(0).AsInteger() : 0;
        n->Close();
        auto* parentAcc = static_cast<TXMLACCOUNT*>(parent->AccountDefinition());
        if (parentAcc->Inserted || siblings > 0) {
            takeOver = siblings == 0;
        } else {
            // An existing leaf account here: it keeps its balances and
            // the database keeps the new account in its object's folder.
            underRoot = true;
        }
    }
    int levels[3];
    const char* names[3] = {"GID1", "GID2", "GID3"};
    for (int i = 0; i < 3; ++i) {
        levels[i] = m_run.Imp().LocalObjectId(acc->Str(names[i]));
        // Levels are used from the first on, without gaps.
        if (i > 0 && levels[i - 1] == 0)
            levels[i] = 0;
    }
    const int ledger = m_run.Imp().LocalObjectId(acc->Str("RID"));
    if (!ledger)
        return false;
    TPooled ins = m_pool.Get("insert into Account ( NAME, RID, ID, GID, Flags, GID1, GID2, GID3, LEVELFIELDS ) "
                             "values ( :Name, :RID, :ID, :GID, :Flags, :GID1, :GID2, :GID3, :LEVELFIELDS )");
    ins->Str("Name", acc->Str("NAME")).Int("RID", ledger).Int("ID", o->LocalId).Int("GID", gid);
    ins->IntText("Flags", acc->GetAttribute("Flags")).Int("GID1", levels[0]).Int("GID2", levels[1]);
    ins->Int("GID3", levels[2]).IntText("LEVELFIELDS", acc->GetAttribute("Fields"));
    try {
        ins->Exec();
    } catch (const platform::base::Exception&) {
        return false; // a later pass may find what it needs
    }
    if (takeOver) {
        // A first sub-account takes over its parent's balances.
        TPooled m = m_pool.Get("update DETAIL set ACCN=:NEW where ACCN=:OLD");
        m->Int("NEW", o->LocalId).Int("OLD", parentId).Exec();
    } else {
        TPooled z = m_pool.Get("insert into DETAIL (xDate, ACCN, RID, OBJ1, CNG, OBJ2, OBJ3, xSum, QTY1, QTY2 ) "
                               "select xDate, :ACC, RID, 0, 0, 0, 0, 0, 0, 0 from DateRange where RID=:RID");
        z->Int("ACC", o->LocalId).Int("RID", ledger).Exec();
    }
    if (underRoot)
        m_accountsUnderRoot.push_back(o);
    else
        acc->Inserted = true;
    return true;
}

bool TObjectImport::ImportEntries(TXMLObject* o)
{
    static const char* const refs[] = {"DR", "OD1", "OD2", "OD3", "CR", "OC1", "OC2", "OC3"};
    // An entry that names an object of the file that did not land here
    // cannot stand: its object stays out with it, the rest goes on.
    for (TXMLNode* child : ChildrenTagged(o, "TRANSACTION"))
        for (const char* r : refs) {
            const TXMLObject* named = m_run.Imp().FileObject(static_cast<TXMLTRANSACTION*>(child)->Str(r));
            if (named && named->LocalId == 0 && named != o) {
                o->Refused = true;
                o->RefusedWhy = "its entry names object \"" + ObjectTitleOf(named, m_run.Imp().Languages()) +
                                "\", which was not imported";
                return false;
            }
        }
    const std::string id = std::to_string(o->LocalId);
    try {
        TExchangeQuery(m_tr, "insert into KSN$TRN ( ObjID, IsAuto, xDate, xSum, DR, OD1, OD2, OD3, CR, OC1, OC2, "
                             "OC3, QD1,QD2,QC1,QC2 ) select ObjID, IsAuto, xDate, -xSum, DR, OD1, OD2, OD3, CR, "
                             "OC1, OC2, OC3, -QD1,-QD2,-QC1,-QC2 from TRN where ObjID=" +
                                 id + " and (IsAuto=0 or IsAuto=2)")
            .Exec();
        for (TXMLNode* child : ChildrenTagged(o, "TRANSACTION")) {
            auto* t = static_cast<TXMLTRANSACTION*>(child);
            TPooled q = m_pool.Get("insert into KSN$TRN( ObjID, IsAuto, xDate, xSum, DR, OD1, OD2, OD3, CR, OC1, "
                                   "OC2, OC3, QD1, QD2, QC1, QC2 ) values (:ObjID,:IsAuto,:xDate,:xSum,:DR,:OD1,"
                                   ":OD2,:OD3,:CR,:OC1,:OC2,:OC3,:QD1,:QD2,:QC1,:QC2 )");
            q->Int("ObjID", o->LocalId).Int("IsAuto", t->Int("ISAUTO"));
            q->Sql().ParamByName("XDATE").SetAsDateTime(t->DateTime("XDATE"));
            for (const char* f : {"XSUM", "QD1", "QD2", "QC1", "QC2"})
                q->Sql().ParamByName(f).SetAsString(t->GetAttribute(f).empty() ? "0" : t->GetAttribute(f));
            for (const char* r : refs) {
                const std::string ref = t->Str(r);
                const int local = m_run.Imp().LocalObjectId(ref);
                if (!local && !ref.empty())
                    throw Exception("Entry of object " + id + ": object " + ref +
                                    " of the data file has no local object.");
                q->Int(r, local);
            }
            q->Exec();
        }
        TExchangeQuery(m_tr, "execute procedure KSN$APPLYTRN(" + id + ")").Exec();
    } catch (...) {
        TExchangeQuery(m_tr, "delete from KSN$TRN where OBJID=" + id).Exec();
        throw;
    }
    return true;
}

void ImportObjects(TImportRun& run, const std::string&, TXMLNode* section)
{
    TObjectImport(run, section).Run();
}

void RegisterDataSections(TSectionRegistry& registry)
{
    registry.Register("DATABASE", 0, ImportDatabases);
    registry.Register("OBJECT", 50, ImportObjects);
}

} // namespace orv::config
