// Export of objects with their identities, titles, names, ledger entries and
// data rows.
#include "config/exchange/DataExchange.h"

#include "config/exchange/ConfigExport.h"

#include "config/exchange/ExchangeQuery.h"
#include "config/exchange/ExchangeTables.h"
#include "config/triggers/SQLTextCheck.h"
#include "config/exchange/TdmImp.h"

#include "platform/base/Exception.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <map>
#include <set>
#include <unordered_map>

namespace orv::config {

// Export state behind TDataExporter. Export and Ref write objects into the file's OBJECT section;
// Ref exports any object not yet there, so references pull in the objects they name. A batch
// (StartBatch to EndBatch) holds the master catalogue and the exchange languages that
// ExportDataRows and ExportTitles read.
struct TDataExporter::TImpl
{
    // pool is built from tr in its member initializer; this works because tr is declared before
    // pool, so moving these fields could hand the pool an unbound reference.
    TImpl(TDataFile& f, TIBTransaction& t) : file(f), tr(t), tables(t) {}

    // Set anew by each ExportObject; ExportDetails adds the condition of each entry naming a
    // detail table to that table's query.
    TExportLimitation limitation;
    // 0 means no target; otherwise the KSN$RPL_DATABASE ID that ContentScope uses to leave out
    // objects the target already has.
    int targetDb = 0;
    std::string targetGUID;
    TDataFile& file;
    TIBTransaction& tr;
    // Table descriptions and the SQL catalogue that ExportDataRows and ExportDetails use to quote
    // table and column names.
    TTableCache tables;
    TQueryPool pool{tr};
    using TPooled = TQueryPool::TLease;
    // Each lease holds a query for one SQL text; several blocks below finish reading and let the
    // lease go before calling Ref, which can run further exports.
    TPooled Pool(const std::string& sql) { return pool.Get(sql); }
    std::string ownGUID, ownTitle;
    // 0 means the own database is not yet registered in the file; Own fills it and
    // ownGUID/ownTitle together.
    int ownNumber = 0;
    // Null until Export or ObjectRef fetches the OBJECT section; ElementOf needs it to be set.
    TXMLNode* objects = nullptr;
    // Filled by StartBatch; outside a batch it keeps whatever the last batch read.
    TExchangeLanguages languages;
    // What the exported rows name: their filters and script classes follow
    // the objects into the file.
    std::set<int> filterIds;
    std::set<std::string> classNames;

    // Reads the database identity and registers it as a DB element of the file only on the first
    // call; later calls return the cached number.
    int Own()
    {
        if (!ownNumber) {
            ReadDatabaseIdentity(tr, ownGUID, ownTitle);
            ownNumber = file.DatabaseNumber(ownGUID, "GEN_OBJ", ownTitle);
        }
        return ownNumber;
    }

    // The DB element of a local generator id.
    int NumberOfGenerator(int generator)
    {
        // First looks for a DB element already tagged with this generator, so each generator is
        // queried at most once per file.
        TXMLNode* section = file.DatabaseSection();
        for (int i = 0; section && i < section->GetChildCount(); ++i)
            if (auto* db = dynamic_cast<TXMLDB*>(section->GetChild(i)); db && db->LocalGeneratorId == generator)
                return db->Int("ID");
        // Otherwise the generator's database GUID, title and name come from the replication
        // tables.
        TPooled q = Pool("select D.DBGUID, D.TITLE, G.NAME from KSN$RPL_DATABASE D, KSN$RPL_GENERATOR G "
                             "where G.DB=D.ID and G.ID=:ID");
        q->Int("ID", generator);
        if (!q->Open())
            throw Exception("Replication generator " + std::to_string(generator) + " not found.");
        // DatabaseNumber finds or adds the DB element for that GUID and returns its number.
        const int number = file.DatabaseNumber(Trimmed(q->S("DBGUID")), Trimmed(q->S("NAME")), q->S("TITLE"));
        // The section is fetched again because DatabaseNumber may just have created it or added to
        // it.
        section = file.DatabaseSection();
        // Every DB element with that number is tagged with the generator, so the loop at the top
        // finds it next time.
        for (int i = 0; section && i < section->GetChildCount(); ++i)
            if (auto* db = dynamic_cast<TXMLDB*>(section->GetChild(i)); db && db->Int("ID") == number) {
                db->LocalGeneratorId = generator;
                db->GeneratorLookedUp = true;
            }
        return number;
    }

    // Elements written by this export, by local id.
    std::unordered_map<int, TXMLObject*> written;
    // The objects whose elements this exporter wrote (ElementOf also finds
    // the ones the file held before).
    std::set<int> writtenIds;

    // Maps a local object id to its OBJ element, or nullptr when the file holds none for it.
    TXMLObject* ElementOf(int id)
    {
        if (!indexed) {
            // Elements of the file as it was opened, once: looking each new
            // object up in the identity list would sort it after every add.
            indexed = true;
            // Only ID elements of the own database give local ids; identities from other databases
            // are not indexed.
            const int own = Own();
            for (int i = 0; i < objects->GetChildCount(); ++i)
                if (auto* o = dynamic_cast<TXMLObject*>(objects->GetChild(i)))
                    for (TXMLNode* child : ChildrenTagged(o, "ID"))
                        if (auto* ident = static_cast<TXMLID*>(child); ident->DbValue() == own)
                            written.emplace(ident->IdValue(), o);
        }
        // After the first call, the map holds both the elements found in the opened file and those
        // Element added since.
        auto it = written.find(id);
        return it != written.end() ? it->second : nullptr;
    }
    bool indexed = false;

    // Turns an object id into a reference: 0 gives an empty string, an object already in the file
    // gives its reference, any other object is exported first.
    std::string Ref(int id)
    {
        if (!id)
            return {};
        if (ElementOf(id))
            return MakeObjectRef(Own(), id);
        return Export(id);
    }

    template <class T> T* AddChild(TXMLNode* parent)
    {
        return static_cast<T*>(parent->AddChildNode(std::make_unique<T>()));
    }

    // Frees every child with the given tag, such as the old DATA row of an object written again.
    void RemoveChildren(TXMLNode* node, const std::string& tag)
    {
        for (TXMLNode* child : ChildrenTagged(node, tag))
            child->Free();
    }

    // Which objects a read covers: one object, or the content of a folder,
    // read once per kind for the whole folder and ordered by object.
    struct TScope
    {
        // Used only when Group is 0: the single object the scope covers.
        int Id = 0;
        // Non-zero: the scope is the folder's content, excluding the folder itself (O.ID<>:G).
        int Group = 0;
        std::string Condition; // on the content's KSN$OBJ O
        // Bound as :DB only when set, since only then does Condition mention :DB.
        int TargetDb = 0;
        // What follows the FROM list, given the column that holds the object.
        std::string Where(const std::string& objectColumn) const
        {
            // For example Where("L.OBJID") gives " where L.OBJID=:ID" for one object, and for a
            // folder " join KSN$OBJ O on O.ID=L.OBJID where O.GID=:G and O.ID<>:G" plus Condition;
            // both end inside a where clause, so callers may append " and ...".
            if (!Group)
                return " where " + objectColumn + "=:ID";
            return " join KSN$OBJ O on O.ID=" + objectColumn + " where O.GID=:G and O.ID<>:G" + Condition;
        }
        // Binds exactly the parameters Where put into the text; the two must change together.
        void Bind(TExchangeQuery& q) const
        {
            if (!Group) {
                q.Int("ID", Id);
                return;
            }
            q.Int("G", Group);
            if (TargetDb)
                q.Int("DB", TargetDb);
        }
    };

    TScope ContentScope(int group, bool withObjects, bool withGroups) const
    {
        TScope s;
        s.Group = group;
        // With a target set, folders always stay in; a plain object stays out when the target has
        // a replication record for it dated at or after the object's USDATE.
        if (targetDb) {
            // Plain objects the target has in their present version stay out.
            s.Condition = " and (O.FG=1 or not exists (select 1 from KSN$RPL_OBJ TL join KSN$RPL_GENERATOR TG on "
                          "TG.ID=TL.DBGEN where TL.OBJID=O.ID and TG.DB=:DB and TL.DBDATE>=O.USDATE))";
            s.TargetDb = targetDb;
        }
        // withObjects false keeps only folders, withGroups false keeps only plain objects; both
        // false leaves nothing, which ExportContent returns on early.
        if (!withObjects)
            s.Condition += " and O.FG=1";
        if (!withGroups)
            s.Condition += " and O.FG=0";
        return s;
    }

    // A folder's content: plain objects and sub-folders (each with its own
    // content) as asked.
    void ExportContent(int group, bool withObjects, bool withGroups)
    {
        if (!withObjects && !withGroups)
            return;
        const TScope scope = ContentScope(group, withObjects, withGroups);
        // The folder itself gets its element (or is exported) before its content, whose GID
        // attributes name it.
        const std::string groupRef = Ref(group);
        struct TItem
        {
            int Id;
            TXMLObject* Obj;
            bool Folder;
            int LinkTo;
        };
        // Rows are collected first and the read is closed before the loop below, where recursion
        // runs the same SQL text again.
        std::vector<TItem> items;
        {
            TPooled q = Pool("select O.ID, O.FG, O.LINKTO, O.NUMBER, O.XDATE, O.USNAME, O.USDATE, "
                             "(select TITLE from KSN$TRANSLATE where ObjID=O.ID and LangID=0) TITLE "
                             "from KSN$OBJ O where O.GID=:G and O.ID<>:G" +
                             scope.Condition + " order by O.ID");
            scope.Bind(*q);
            for (bool row = q->Open(); row && !q->Eof(); q->Next()) {
                // Element registers the object in written, so ElementOf finds it for the per-scope
                // reads that follow.
                TXMLObject* obj = Element(*q);
                obj->SetStr("GID", groupRef);
                items.push_back({q->I("ID"), obj, q->I("FG") != 0, q->I("LINKTO")});
            }
        }
        // Run after all elements of the scope exist, because Identities skips ids without an
        // element.
        Identities(scope);
        for (const TItem& item : items) {
            // Sub-folders get their definition and their own content, recursing as deep as the
            // folders nest.
            if (item.Folder) {
                ExportGroupDefinition(item.Obj, item.Id);
                ExportContent(item.Id, withObjects, withGroups);
            }
            // The link target may lie outside the folder; Ref then exports it on its own.
            if (item.LinkTo)
                item.Obj->SetStr("LINKTO", Ref(item.LinkTo));
        }
        // Content rows come from the table of the master of the folder whose content this is.
        ExportDataRows(group, scope);
        ExportNames(scope);
        ExportTitles(scope);
        ExportEntries(scope);
    }

    // Writes the folder's KSN$GROUP row as a group child of its element; without that row the
    // element gets no group child and no account or variables.
    void ExportGroupDefinition(TXMLObject* obj, int id)
    {
        // The NAMESPACE subselect leaves out the folder's own id, so a folder that is its own
        // namespace writes an empty NAMESPACE.
        TPooled q = Pool("select G.CALCTEXT, G.OBJTEXT, G.FLAGS, G.GROUP_MASTER, V.VIEWGUID, V.MASTERNAME, "
                             "(select NAME from KSN$OBJNAMEGROUP where ID=G.NAMESPACE and ID<>G.ID) NAMESPACE, "
                             "(select STYLENAME from KSN$TABLESTYLE where ID=G.STYLEID) STYLE, "
                             "(select TABLENAME from KSN$TABLEMASTER where NAME=V.MASTERNAME) TABLENAME "
                             "from KSN$GROUP G left outer join KSN$TABLEVIEW V on G.VIEWID=V.VIEWID where G.ID=:ID");
        q->Int("ID", id);
        if (!q->Open())
            return;
        auto* g = AddChild<TXMLObjectGroup>(obj);
        g->SetStr("CALCTEXT", q->S("CALCTEXT"));
        g->SetStr("OBJTEXT", q->S("OBJTEXT"));
        g->SetIntOrAbsent("FLAGS", q->IsNull("FLAGS"), q->I("FLAGS"));
        g->SetStr("VIEW", Trimmed(q->S("VIEWGUID")));
        g->SetStr("TABLENAME", Trimmed(q->S("TABLENAME")));
        g->SetStr("MASTER", Trimmed(q->S("MASTERNAME")));
        g->SetStr("GROUP_MASTER", Trimmed(q->S("GROUP_MASTER")));
        g->SetStr("NAMESPACE", Trimmed(q->S("NAMESPACE")));
        g->SetStr("STYLE", Trimmed(q->S("STYLE")));
        // Read before Close, since the row is gone afterwards.
        const std::string groupMaster = Trimmed(q->S("GROUP_MASTER"));
        q->Close();

        // Only folders whose group master is ACCOUNT carry an account row.
        if (groupMaster == "ACCOUNT")
            ExportAccount(obj, id);
        ExportClassVariables(g, id);
    }

    // The account row of an account folder (the accounts root has none).
    void ExportAccount(TXMLObject* obj, int id)
    {
        // O.GID<>0 leaves out the root, which per the comment above has no account row.
        TPooled a = Pool("select A.NAME, A.RID, A.LEVELFIELDS, A.FLAGS, A.GID1, A.GID2, A.GID3 from Account A "
                             "join KSN$OBJ O on O.ID=A.ID where O.GID<>0 and A.ID=:ID");
        a->Int("ID", id);
        if (!a->Open())
            return;
        // All values are copied and the query closed before Ref below, which may export further
        // objects.
        const std::string name = Trimmed(a->S("NAME"));
        const int flags = a->I("FLAGS"), fields = a->I("LEVELFIELDS");
        const int refs[4] = {a->I("RID"), a->I("GID1"), a->I("GID2"), a->I("GID3")};
        a->Close();
        auto* acc = AddChild<TXMLACCOUNT>(obj);
        acc->SetStr("NAME", name);
        acc->SetInt("Flags", flags);
        acc->SetInt("Fields", fields);
        const char* names[4] = {"RID", "GID1", "GID2", "GID3"};
        // RID, GID1, GID2 and GID3 hold object ids; Ref writes an empty string for 0.
        for (int i = 0; i < 4; ++i)
            acc->SetStr(names[i], Ref(refs[i]));
    }

    // Variables the folder's view classes keep for it; object values travel
    // as references.
    void ExportClassVariables(TXMLObjectGroup* g, int id)
    {
        // Only variables with KeyID=0 of the view classes linked to this folder, ordered so each
        // class's variables come together.
        TPooled v = Pool("select C.ClassGUID, V.VarName, V.xType, V.xData, V.ObjID from ksn$tablelink L, "
                             "ksn$tableview_class C, ksn$var V where V.OwnerID=L.ID and V.KeyID=0 and "
                             "L.ViewClassID=C.ID and L.OBJGROUPID=:ID order by C.ClassGUID, V.VarName");
        v->Int("ID", id);
        std::vector<TXMLVAR*> objectVars;
        for (bool row = v->Open(); row && !v->Eof(); v->Next()) {
            const std::string guid = Trimmed(v->S("CLASSGUID"));
            TXMLNode* cls = nullptr;
            // Variables of one class GUID share a GROUP_CLASS element: the last one found is
            // reused, otherwise one is added.
            for (TXMLNode* child : ChildrenTagged(g, "GROUP_CLASS"))
                if (child->GetAttribute("CLASS_GUID") == guid)
                    cls = child;
            if (!cls) {
                cls = AddChild<TXMLGROUP_CLASS>(g);
                cls->SetAttribute("CLASS_GUID", guid);
            }
            auto* var = AddChild<TXMLVAR>(cls);
            var->SetStr("VARNAME", Trimmed(v->S("VARNAME")));
            var->SetStr("XTYPE", Trimmed(v->S("XTYPE")));
            var->SetStr("XDATA", v->S("XDATA"));
            var->ObjId = v->I("OBJID");
            // Object-typed variables (XTYPE "O") keep their id in ObjId; their XDATA becomes a
            // reference once the read is closed, because Ref may start further reads.
            if (var->Str("XTYPE") == "O")
                objectVars.push_back(var);
        }
        v->Close();
        for (TXMLVAR* var : objectVars)
            var->SetStr("XDATA", Ref(var->ObjId));
    }

    // The OBJ element of the current row of an object read (ID, FG, NUMBER,
    // XDATE, USNAME, USDATE, TITLE): found again when the file has it, its
    // content then written anew, identities kept.
    TXMLObject* Element(TExchangeQuery& q)
    {
        // An element already in the file keeps its ID children and loses all others, which the
        // callers then write anew.
        const int own = Own();
        const int id = q.I("ID");
        TXMLObject* obj = ElementOf(id);
        if (obj) {
            // The loop runs from the last child to the first, so children still to visit keep
            // their indexes if freeing removes one.
            for (int i = obj->GetChildCount() - 1; i >= 0; --i)
                if (!dynamic_cast<TXMLID*>(obj->GetChild(i)))
                    obj->GetChild(i)->Free();
        } else {
            obj = AddChild<TXMLObject>(objects);
        }
        obj->LocalId = id;
        // Registered before any reference is resolved, so a chain of references leading back to
        // this object finds it and stops.
        written[id] = obj;
        writtenIds.insert(id);
        obj->SetBool("FG", q.I("FG") != 0);
        obj->SetStr("NUMBER", q.S("NUMBER"));
        obj->SetDateTime("USDATE", q.DT("USDATE"));
        obj->SetDateTime("DATE", q.DT("XDATE"));
        obj->SetStr("USNAME", Trimmed(q.S("USNAME")));
        // The own identity (own DB, this id) is reused when present and added when not; its title,
        // user and date are refreshed each time.
        TXMLID* self = nullptr;
        for (TXMLNode* child : ChildrenTagged(obj, "ID"))
            if (auto* i = static_cast<TXMLID*>(child); i->DbValue() == own && i->IdValue() == id)
                self = i;
        if (!self) {
            self = AddChild<TXMLID>(obj);
            self->SetInt("ID", id);
            self->SetInt("DB", own);
        }
        self->SetStr("TITLE", q.S("TITLE"));
        self->SetStr("USER", Trimmed(q.S("USNAME")));
        self->SetDateTime("DATE", q.DT("USDATE"));
        return obj;
    }

    // Identities the objects of scope have in other databases.
    void Identities(const TScope& scope)
    {
        struct TLink
        {
            int ObjId, Gen, Id;
            std::string Title, User;
            double Date;
        };
        // The links are all read first; NumberOfGenerator and FindObjectIdentity below may run
        // queries of their own.
        std::vector<TLink> found;
        {
            TPooled links = Pool("select L.OBJID, L.DBOBJID, L.DBTITLE, L.DBUSER, L.DBDATE, L.DBGEN from "
                                 "KSN$RPL_OBJ L" +
                                 scope.Where("L.OBJID") + " order by L.OBJID, L.DBGEN, L.DBOBJID");
            scope.Bind(*links);
            for (bool row = links->Open(); row && !links->Eof(); links->Next())
                found.push_back({links->I("OBJID"), links->I("DBGEN"), links->I("DBOBJID"), links->S("DBTITLE"),
                                 Trimmed(links->S("DBUSER")), links->DT("DBDATE")});
        }
        for (const TLink& l : found) {
            TXMLObject* obj = ElementOf(l.ObjId);
            if (!obj)
                continue;
            // The generator that gave the foreign id maps to the number of a DB element of the
            // file.
            const int number = NumberOfGenerator(l.Gen);
            TXMLID* identity = nullptr;
            for (TXMLNode* child : ChildrenTagged(obj, "ID"))
                if (auto* i = static_cast<TXMLID*>(child); i->DbValue() == number && i->IdValue() == l.Id)
                    identity = i;
            // A new identity: another element may already stand for the same object under it.
            if (!identity) {
                // The same object exported earlier under its foreign identity.
                if (TXMLObject* other = FindObjectIdentity(number, l.Id, RootOf(objects)); other && other != obj) {
                    // The other element leaves written before it is freed, so ElementOf never
                    // hands out the freed pointer.
                    std::erase_if(written, [other](const auto& entry) { return entry.second == other; });
                    other->Free();
                }
                identity = AddChild<TXMLID>(obj);
                identity->SetInt("DB", number);
                identity->SetInt("ID", l.Id);
            }
            // A known identity only gets its title, user and date updated.
            identity->SetStr("TITLE", l.Title);
            identity->SetStr("USER", l.User);
            identity->SetDateTime("DATE", l.Date);
        }
    }

    // One object with its parents (alone) and its own rows, names, titles
    // and entries; a folder with its definition.
    std::string Export(int id)
    {
        // 0 gives an empty reference and writes nothing.
        if (!id)
            return {};
        if (!objects)
            objects = file.GetSection("OBJECT");
        const int own = Own();
        int gid = 0, linkTo = 0;
        bool folder = false;
        TXMLObject* obj = nullptr;
        {
            TPooled q = Pool("select O.ID, O.GID, O.FG, O.LINKTO, O.NUMBER, O.XDATE, O.USNAME, O.USDATE, "
                             "(select TITLE from KSN$TRANSLATE where ObjID=O.ID and LangID=0) TITLE "
                             "from KSN$OBJ O where O.ID=:ID");
            q->Int("ID", id);
            // An unknown id throws and writes nothing; the read has not reached Element.
            if (!q->Open())
                throw Exception("Object " + std::to_string(id) + " not found.");
            gid = q->I("GID");
            linkTo = q->I("LINKTO");
            folder = q->I("FG") != 0;
            obj = Element(*q);
        }
        TScope scope;
        scope.Id = id;
        // Identities are added before the references below, which may export further objects.
        Identities(scope);

        // Parents and link targets follow by reference.
        if (gid)
            obj->SetStr("GID", Ref(gid));
        if (linkTo)
            obj->SetStr("LINKTO", Ref(linkTo));

        // A folder writes its definition; a plain object writes its row from the table of its
        // parent folder's master.
        if (folder)
            ExportGroupDefinition(obj, id);
        else
            ExportDataRows(gid, scope);
        ExportNames(scope);
        ExportTitles(scope);
        ExportEntries(scope);
        // The returned reference names the object by its own database and local id.
        return MakeObjectRef(own, id);
    }

    // The MASTER element of the catalogue for the master of a folder's view;
    // nullptr when the folder has none.
    const TXMLNode* MasterOfFolder(int folder)
    {
        // The master name of each folder is read once per exporter; the MASTER element comes from
        // masters, which is empty outside a batch, so no rows are written then.
        auto name = folderMasters.find(folder);
        if (name == folderMasters.end())
            name = folderMasters.emplace(folder, MasterOfObject(tr, folder)).first;
        auto master = masters.find(name->second);
        return master != masters.end() ? master->second : nullptr;
    }

    using TRefs = std::vector<std::pair<TXMLNode*, std::pair<std::string, int>>>;

    // The rows of the objects of scope in the table of the folder's master,
    // with the rows of its detail tables at every level.
    void ExportDataRows(int folder, const TScope& scope)
    {
        const TXMLNode* master = MasterOfFolder(folder);
        const TTableInfo* table = master ? tables.Find(master->GetAttribute("TABLENAME")) : nullptr;
        // No master, an unknown table or a table without an id column means no rows.
        if (!table || table->IdColumn.empty())
            return;
        TSQLCatalogue& cat = tables.Catalogue();
        // The id column as the catalogue names it, e.g. 'X.' plus its quoted form for the joins
        // and ordering below.
        const std::string idColumn = cat.Column(table->Name, table->IdColumn);
        const std::string qualified = "X." + cat.Quote(idColumn);
        TRefs refs;
        std::vector<std::pair<int, TXMLNode*>> rows;
        {
            TPooled q = Pool("select X.* from " + cat.Quote(table->Name) + " X" + scope.Where(qualified) +
                             " order by " + qualified);
            scope.Bind(*q);
            for (bool r = q->Open(); r && !q->Eof(); q->Next()) {
                const int id = q->Sql().FieldByName(idColumn).AsInteger();
                TXMLObject* obj = ElementOf(id);
                // Folders and objects without an element are skipped; each written object's old
                // DATA is replaced by the new row.
                if (!obj || obj->Bool("FG"))
                    continue;
                RemoveChildren(obj, "DATA");
                TXMLNode* row = XMLAddChild(obj, "DATA");
                // No reference column here: the master row is tied to the object through the id
                // column, which WriteColumns leaves out.
                WriteColumns(*q, *table, {}, row, refs);
                rows.emplace_back(id, row);
            }
        }
        std::vector<int> detailObjects;
        std::set<std::string> done;
        // Each TABLE child of the master is a first-level detail table; deeper levels follow by
        // recursion in ExportDetails.
        for (TXMLNode* t : ChildrenTagged(const_cast<TXMLNode*>(master), "TABLE"))
            ExportDetails(t, rows, refs, detailObjects, done);
        // Object columns are resolved only now, after all reads are closed; an id of 0 writes an
        // empty attribute.
        for (const auto& [node, ref] : refs)
            node->SetAttribute(ref.first, ref.second ? Ref(ref.second) : std::string());
        // Objects kept in detail tables are exported with their own rows; their references are not
        // stored here.
        for (int objectId : detailObjects)
            Ref(objectId);
    }

    // The rows of detail table t (a TABLE element of the catalogue) for the
    // objects of rows. Tables below the first level refer to the object as
    // well; their rows go under the object's row beside the others.
    void ExportDetails(TXMLNode* t, const std::vector<std::pair<int, TXMLNode*>>& rows, TRefs& refs,
                       std::vector<int>& detailObjects, std::set<std::string>& done)
    {
        const std::string name = t->GetAttribute("NAME"), refobj = t->GetAttribute("REFOBJ");
        const TTableInfo* d = tables.Find(name);
        // A table listed at two places of the tree travels once.
        if (!d || refobj.empty() || !done.insert(d->Name).second)
            return;
        TSQLCatalogue& cat = tables.Catalogue();
        const std::string refColumn = cat.Column(d->Name, refobj);
        // Rows are matched to the master object through the table's REFOBJ column, bound per
        // object as :OBJID.
        std::string where = cat.Quote(refColumn) + "=:OBJID";
        bool whole = true;
        // Each limitation for this table is checked and ANDed in; any limitation makes the set
        // partial, so WHOLE is not written.
        for (const TExportLimitationRec& l : limitation)
            if (l.TableName == name) {
                CheckExpressionText(l.Condition, "Export condition of " + name);
                where += " and (" + l.Condition + ")";
                whole = false;
            }
        // A table with its own id column holds objects: only their ids are collected, and the
        // TABLE elements below this one are not visited.
        if (!d->IdColumn.empty()) {
            // Its rows are objects: they travel as objects with their own rows.
            TPooled dq = Pool("select " + cat.Quote(cat.Column(d->Name, d->IdColumn)) + " from " +
                              cat.Quote(d->Name) + " where " + where);
            for (const auto& [id, row] : rows) {
                dq->Int("OBJID", id);
                // The query is reopened for each master object with its id, and closed before the
                // next.
                for (bool r = dq->Open(); r && !dq->Eof(); dq->Next())
                    detailObjects.push_back(dq->Sql().Fields(0).AsInteger());
                dq->Close();
            }
            return;
        }
        {
            // A whole set names the columns its rows have here: a column the
            // target has beyond them is no difference between rows.
            std::string columns;
            // For example, with columns ID, OBJ, AMOUNT and NOTE, where ID is the id column and
            // OBJ the reference column, COLUMNS is "AMOUNT,NOTE".
            for (const TTableInfo::TColumn& c : d->Columns)
                if (c.Name != d->IdColumn && c.Name != d->GroupColumn && c.Name != d->ItemIdColumn &&
                    c.Name != refColumn)
                    columns += (columns.empty() ? "" : ",") + c.Name;
            TPooled dq = Pool("select * from " + cat.Quote(d->Name) + " where " + where);
            for (const auto& [id, row] : rows) {
                dq->Int("OBJID", id);
                TXMLNode* dataTable = nullptr;
                // Adds a DATA_TABLE under the object's row; row is captured by copy, since
                // structured bindings cannot be captured directly.
                const auto addTable = [&, row = row] {
                    auto* table = static_cast<TXMLDATA_TABLE*>(row->AddChildNode(std::make_unique<TXMLDATA_TABLE>()));
                    table->SetStr("TABLENAME", d->Name);
                    if (whole) {
                        table->SetBool("WHOLE", true);
                        table->SetStr("COLUMNS", columns);
                    }
                    return table;
                };
                for (bool r = dq->Open(); r && !dq->Eof(); dq->Next()) {
                    // The DATA_TABLE is created on the first row, so a partial set with no rows
                    // writes nothing.
                    if (!dataTable)
                        dataTable = addTable();
                    WriteColumns(*dq, *d, refColumn, XMLAddChild(dataTable, "DATA"), refs);
                }
                dq->Close();
                // No rows is news too: rows there once are gone.
                if (!dataTable && whole)
                    addTable();
            }
        }
        // Lower tables use the same master rows: their REFOBJ also names the object, and their
        // DATA_TABLEs go under the object's row.
        for (TXMLNode* child : ChildrenTagged(t, "TABLE"))
            ExportDetails(child, rows, refs, detailObjects, done);
    }

    // A row's columns as attributes; NULL leaves the attribute out.
    void WriteColumns(TExchangeQuery& q, const TTableInfo& table, const std::string& refobj, TXMLNode* row,
                      std::vector<std::pair<TXMLNode*, std::pair<std::string, int>>>& refs)
    {
        // Each column of the current row becomes an attribute of row, except key columns and those
        // ColumnText declines.
        for (int i = 0; i < q.Sql().FieldCount(); ++i) {
            const TIBXSQLVAR& v = q.Sql().Fields(i);
            const std::string name = Trimmed(v.Name());
            // Id, group, item id and reference columns tie the row to its object and are written
            // elsewhere or not at all.
            if (name == table.IdColumn || name == table.GroupColumn || name == table.ItemIdColumn || name == refobj)
                continue;
            const TTableInfo::TColumn* c = table.Find(name);
            std::string text;
            if (!ColumnText(v, c, text))
                continue;
            // Object columns are only recorded here with their id; the caller resolves them once
            // no read is open.
            if (c && c->ObjectRef) {
                refs.push_back({row, {name, v.AsInteger()}});
                continue;
            }
            // A filter column travels as the filter's GUID; 0 writes nothing, an unknown id writes
            // an empty value, and only found filters enter filterIds.
            if (c && c->Filter) {
                if (v.AsInteger() == 0)
                    continue;
                TPooled f = Pool("select FILTERGUID from KSN$FILTER where ID=:ID");
                f->Int("ID", v.AsInteger());
                text = f->Open() ? Trimmed(f->S("FILTERGUID")) : std::string();
                if (!text.empty())
                    filterIds.insert(v.AsInteger());
            }
            // Non-blank class-name values are collected for ExportClassList.
            if (c && c->ClassName && !Trimmed(text).empty())
                classNames.insert(Trimmed(text));
            row->SetAttribute(name, text);
        }
    }

    // Names of a nested name group (GID non-zero) are written with SPACE "local" instead of the
    // group's name.
    void ExportNames(const TScope& scope)
    {
        TPooled q = Pool("select N.OBJID, N.NAME, N.USNAME, N.USDATE, G.NAME as GROUPNAME, G.GID from KSN$OBJNAME N "
                         "join KSN$OBJNAMEGROUP G on N.GROUPID=G.ID" +
                         scope.Where("N.OBJID") + " order by N.OBJID, G.NAME, N.NAME");
        scope.Bind(*q);
        for (bool row = q->Open(); row && !q->Eof(); q->Next()) {
            TXMLObject* obj = ElementOf(q->I("OBJID"));
            if (!obj)
                continue;
            auto* n = AddChild<TXMLOBJECTNAME>(obj);
            n->SetStr("SPACE", q->I("GID") ? std::string("local") : Trimmed(q->S("GROUPNAME")));
            n->SetStr("VALUE", q->S("NAME"));
            n->SetStr("USER", Trimmed(q->S("USNAME")));
            n->SetDateTime("DATE", q->DT("USDATE"));
        }
    }

    // Maps language ids back to exchange codes; titles in languages the exchange does not list are
    // skipped.
    void ExportTitles(const TScope& scope)
    {
        std::map<int, std::string> codes;
        for (const auto& [code, langId] : languages.Ids)
            codes[langId] = code;
        TPooled q = Pool("select T.OBJID, T.LANGID, T.TITLE from KSN$TRANSLATE T" + scope.Where("T.OBJID") +
                         " order by T.OBJID, T.LANGID");
        scope.Bind(*q);
        for (bool row = q->Open(); row && !q->Eof(); q->Next()) {
            auto it = codes.find(q->I("LANGID"));
            TXMLObject* obj = it != codes.end() ? ElementOf(q->I("OBJID")) : nullptr;
            if (!obj)
                continue;
            auto* t = AddChild<TXMLTranslate>(obj);
            t->SetStr("LANG", it->second);
            t->SetStr("TITLE", q->S("TITLE"));
        }
    }

    void ExportEntries(const TScope& scope)
    {
        // The eight account columns of an entry; index i here matches Ids[i].
        static const char* const refs[] = {"DR", "OD1", "OD2", "OD3", "CR", "OC1", "OC2", "OC3"};
        std::vector<TXMLTRANSACTION*> rows;
        {
            // Only entries with IsAuto 0 or 2 travel.
            TPooled q = Pool("select R.OBJID, R.IsAuto, R.xDate, R.xSum, R.DR, R.OD1, R.OD2, R.OD3, R.CR, R.OC1, "
                             "R.OC2, R.OC3, R.QD1, R.QD2, R.QC1, R.QC2 from TRN R" +
                             scope.Where("R.OBJID") +
                             " and (R.IsAuto=0 or R.IsAuto=2) order by R.OBJID, R.xDate, R.DR, R.CR, R.xSum");
            scope.Bind(*q);
            for (bool row = q->Open(); row && !q->Eof(); q->Next()) {
                TXMLObject* obj = ElementOf(q->I("OBJID"));
                if (!obj)
                    continue;
                auto* t = AddChild<TXMLTRANSACTION>(obj);
                t->SetInt("ISAUTO", q->I("ISAUTO"));
                t->SetDateTime("XDATE", q->DT("XDATE"));
                for (const char* f : {"XSUM", "QD1", "QD2", "QC1", "QC2"})
                    t->SetAttribute(f, q->Sql().FieldByName(f).AsString());
                for (int i = 0; i < 8; ++i)
                    t->Ids[i] = q->I(refs[i]);
                rows.push_back(t);
            }
        }
        for (TXMLTRANSACTION* t : rows)
            for (int i = 0; i < 8; ++i)
                t->SetStr(refs[i], t->Ids[i] > 1 ? Ref(t->Ids[i]) : std::string());
    }

    // The export batch: the master catalogue (masters with their table
    // trees) and the exchange languages, read once for a series of exports.
    void StartBatch()
    {
        // Only the outermost start reads the catalogue; nested starts just count.
        if (batchDepth == 0) {
            // A catalogue left at depth zero is reported as an error.
            if (catalogue)
                throw Exception("StartExportData");
            auto doc = std::make_unique<TDataDocument>();
            // Master elements are recorded with their table names and their trees built after the
            // read is closed.
            std::vector<std::pair<TXMLNode*, std::string>> tablesOf;
            {
                TPooled q = Pool("select NAME, TITLE, TABLENAME, FLAGS from KSN$TABLEMASTER");
                for (bool row = q->Open(); row && !q->Eof(); q->Next()) {
                    TXMLNode* m = XMLAddChild(doc.get(), "MASTER");
                    m->SetAttribute("NAME", Trimmed(q->S("NAME")));
                    m->SetAttribute("TITLE", q->S("TITLE"));
                    m->SetAttribute("TABLENAME", Trimmed(q->S("TABLENAME")));
                    if (!q->IsNull("FLAGS"))
                        m->SetAttribute("FLAGS", std::to_string(q->I("FLAGS")));
                    tablesOf.emplace_back(m, Trimmed(q->S("TABLENAME")));
                }
            }
            masters.clear();
            for (const auto& [m, tableName] : tablesOf) {
                if (!tableName.empty())
                    ExportTableTree(tr, tableName, m, nullptr);
                // masters points into doc; the pointers stay valid as long as catalogue owns it.
                masters.emplace(m->GetAttribute("NAME"), m);
            }
            languages = ReadExchangeLanguages(tr);
            catalogue = std::move(doc);
        }
        // Each start must be matched by one EndBatch, directly or via FinishBatch.
        ++batchDepth;
    }
    void FinishBatch()
    {
        // Throws when no batch is open, or when the last level would end without a catalogue.
        if (batchDepth == 0 || (batchDepth == 1 && !catalogue))
            throw Exception("FinishExportData");
        EndBatch();
    }
    void EndBatch() noexcept
    {
        // Only the last end drops the catalogue; masters is cleared first, so it never holds
        // pointers into a freed document. noexcept lets TBatch's destructor call it.
        if (batchDepth > 0 && --batchDepth == 0) {
            masters.clear();
            catalogue.reset();
        }
    }
    // Holds a batch for one scope, so the catalogue exists during the call and the level is closed
    // on any exit, exceptions included.
    struct TBatch
    {
        explicit TBatch(TImpl& impl) : Impl(impl) { Impl.StartBatch(); }
        ~TBatch() { Impl.EndBatch(); }
        TBatch(const TBatch&) = delete;
        TBatch& operator=(const TBatch&) = delete;
        TImpl& Impl;
    };
    int batchDepth = 0;
    std::unique_ptr<TDataDocument> catalogue;
    // Master elements of the catalogue by NAME; empty outside a batch.
    std::map<std::string, TXMLNode*> masters;
    // Folder id to master name, kept across batches.
    std::unordered_map<int, std::string> folderMasters;
};

TDataExporter::TDataExporter(TDataFile& file, TIBTransaction& transaction)
    : m_impl(std::make_unique<TImpl>(file, transaction))
{
}

// Defined here, where TImpl is complete, as std::unique_ptr needs for its deletion.
TDataExporter::~TDataExporter() = default;

std::string TDataExporter::ExportObject(int id, bool withObjects, bool withGroups,
                                        const TExportLimitation& limitation)
{
    // Reuses an open batch, or opens one for this call alone.
    TImpl::TBatch batch(*m_impl);
    m_impl->limitation = limitation;
    // Filters and classes are collected per call; written and writtenIds keep growing across
    // calls.
    m_impl->filterIds.clear();
    m_impl->classNames.clear();
    std::string ref = m_impl->Export(id);
    // Export has put the element into written, so at() finds it; content follows only for a
    // folder.
    if (id && m_impl->written.at(id)->Bool("FG"))
        m_impl->ExportContent(id, withObjects, withGroups);
    TConfigExporter config(m_impl->file, m_impl->tr);
    // Objects named by filters and classes are exported through Ref into the same file.
    config.OnObjectRef = [this](int objectId) { return m_impl->Ref(objectId); };
    config.OnExportClass = OnExportClass;
    // A copy goes to both calls, leaving classNames as the rows named it.
    std::set<std::string> classes = m_impl->classNames;
    config.ExportFilters(m_impl->filterIds, classes);
    config.ExportClassList(classes);
    return ref;
}

void TDataExporter::StartExportData() { m_impl->StartBatch(); }

void TDataExporter::FinishExportData() { m_impl->FinishBatch(); }

bool TDataExporter::InExportBatch() const { return m_impl->batchDepth > 0; }

// An empty GUID clears the target; an unknown GUID throws and keeps the previous target.
void TDataExporter::SetTargetDatabase(const std::string& guid)
{
    if (guid.empty()) {
        m_impl->targetDb = 0;
        m_impl->targetGUID.clear();
        return;
    }
    TExchangeQuery q(m_impl->tr, "select ID from KSN$RPL_DATABASE where DBGUID=:G");
    q.Str("G", guid);
    if (!q.Open())
        throw Exception("DataBase not found.");
    m_impl->targetDb = q.I("ID");
    m_impl->targetGUID = guid;
}

const std::string& TDataExporter::TargetDatabase() const { return m_impl->targetGUID; }

// Returns the reference of an object, exporting it first only when the file lacks it.
std::string TDataExporter::ObjectRef(int id)
{
    TImpl::TBatch batch(*m_impl);
    if (!m_impl->objects)
        m_impl->objects = m_impl->file.GetSection("OBJECT");
    // Id 0 and objects already in the file take the short path: no export, no filters or classes.
    if (!id || m_impl->ElementOf(id))
        return m_impl->Ref(id);
    // Alone, with the filters and classes its rows name.
    return ExportObject(id);
}

int TDataExporter::OwnNumber() { return m_impl->Own(); }

// Counts distinct objects this exporter wrote over all its calls, not those the file held before.
int TDataExporter::ObjectsWritten() const { return static_cast<int>(m_impl->writtenIds.size()); }

} // namespace orv::config
