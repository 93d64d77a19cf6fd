// Export and import of objects with their identities, titles, names, ledger
// entries and data rows.
#include "config/DataExchange.h"

#include "config/ConfigExport.h"

#include "config/ExchangeQuery.h"
#include "config/SQLTextCheck.h"
#include "config/TdmImp.h"

#include "platform/base/Exception.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

namespace orv::config {

using core::TXMLNode;
using platform::base::Exception;
using platform::db::TIBSQL;
using platform::db::TIBTransaction;
using platform::db::TIBXSQLVAR;

namespace {

// Values of RDB$FIELD_TYPE as TTableCache stores them in TColumn::Type; ColumnText, Bind and
// Values choose how a column's text is written or parsed by comparing against them.
constexpr int TypeDate = 12, TypeTime = 13, TypeTimestamp = 35;
constexpr int TypeFloat = 10, TypeDouble = 27;
constexpr int TypeSmallint = 7, TypeInteger = 8, TypeBigint = 16;
constexpr int TypeChar = 14, TypeVarchar = 37;

bool IsDateType(int t) { return t == TypeDate || t == TypeTime || t == TypeTimestamp; }
bool IsIntegerType(int t) { return t == TypeSmallint || t == TypeInteger || t == TypeBigint; }

// Removes trailing spaces only, keeping leading ones; names read from the database are compared
// only after this.
std::string Trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// A table of objects' rows as the catalogue and the configuration describe it.
struct TTableInfo
{
    struct TColumn
    {
        std::string Name;
        int Type = 0;
        int Scale = 0;
        bool NotNull = false;
        // Set when KSN$FIELDS has a row for the column with a nonzero GID; such values travel as
        // object references instead of local ids.
        bool ObjectRef = false; // refers to objects of a group
        bool Filter = false;    // a filter id that travels as its GUID
        bool ClassName = false; // names a script class, which travels too
    };
    // Name is the relation as the catalogue spells it; the three role columns come from KSN$TABLE
    // and stay empty when that table has no row, and a table without IdColumn is treated as one
    // whose rows are not objects.
    std::string Name, IdColumn, GroupColumn, ItemIdColumn;
    std::vector<TColumn> Columns;
    // Linear search by exact name; null for a column the catalogue does not list, including
    // computed columns, which are never stored.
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

    // An empty name returns null without being cached; any other name is looked up once, and a
    // miss caches null as well, so an unknown table is not queried again.
    const TTableInfo* Find(const std::string& name)
    {
        if (name.empty())
            return nullptr;
        auto it = m_tables.find(name);
        if (it != m_tables.end())
            return it->second.get();
        std::unique_ptr<TTableInfo> info;
        const std::string relation = m_catalogue.FindRelation(name);
        if (!relation.empty()) {
            info = std::make_unique<TTableInfo>();
            info->Name = relation;
            TExchangeQuery roles(m_tr, "select FIELD_ID, FIELD_GID, FIELD_ITEMID from KSN$TABLE where TABLENAME=:T");
            roles.Str("T", relation);
            // Without a KSN$TABLE row the role columns stay empty; the column list is still read.
            if (roles.Open()) {
                info->IdColumn = Trimmed(roles.S("FIELD_ID"));
                info->GroupColumn = Trimmed(roles.S("FIELD_GID"));
                info->ItemIdColumn = Trimmed(roles.S("FIELD_ITEMID"));
            }
            TExchangeQuery cols(m_tr,
                                "select R.RDB$FIELD_NAME NAME, F.RDB$FIELD_TYPE FTYPE, F.RDB$FIELD_SCALE FSCALE, "
                                "coalesce(R.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) NN, N.GID NGID, "
                                "R.RDB$FIELD_SOURCE DOMAIN_NAME, iif(F.RDB$COMPUTED_BLR is null, 0, 1) COMPUTED "
                                "from RDB$RELATION_FIELDS R join RDB$FIELDS F on F.RDB$FIELD_NAME=R.RDB$FIELD_SOURCE "
                                "left outer join KSN$FIELDS N on N.TABLENAME=R.RDB$RELATION_NAME and "
                                "N.FIELDNAME=R.RDB$FIELD_NAME where R.RDB$RELATION_NAME=:T "
                                "order by R.RDB$FIELD_POSITION");
            cols.Str("T", relation);
            // Columns come in field position order; computed columns are skipped, so they are
            // neither written on import nor compared with local rows.
            for (bool row = cols.Open(); row && !cols.Eof(); cols.Next()) {
                if (cols.I("COMPUTED"))
                    continue;
                TTableInfo::TColumn c;
                c.Name = Trimmed(cols.S("NAME"));
                c.Type = cols.I("FTYPE");
                c.Scale = cols.I("FSCALE");
                // The relation field's own null flag wins over its domain's; when neither is set
                // the column is nullable.
                c.NotNull = cols.I("NN") != 0;
                c.ObjectRef = cols.I("NGID") != 0;
                c.Filter = Trimmed(cols.S("DOMAIN_NAME")) == "KSN$DM_FILTER_ID";
                c.ClassName = Trimmed(cols.S("DOMAIN_NAME")) == "KSN$DM_CLASS";
                info->Columns.push_back(c);
            }
        }
        // Stores null as well as a found table, so both kinds of lookup are answered from the map
        // next time.
        return (m_tables[name] = std::move(info)).get();
    }

private:
    TIBTransaction& m_tr;
    TSQLCatalogue m_catalogue;
    std::map<std::string, std::unique_ptr<TTableInfo>> m_tables;
};

// The text of a column value; false for NULL.
bool ColumnText(const TIBXSQLVAR& v, const TTableInfo::TColumn* c, std::string& text)
{
    // With no column description the type is 0 and the value falls through to its plain string
    // form.
    if (v.IsNull())
        return false;
    const int type = c ? c->Type : 0;
    if (IsDateType(type)) {
        text = DateTimeText(v.AsDateTime());
    } else if (type == TypeDouble || type == TypeFloat) {
        char buffer[40];
        // %.17g keeps enough digits for a double to be read back unchanged: 0.1 becomes
        // 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.17g", v.AsDouble());
        text = buffer;
    } else {
        text = v.AsString();
    }
    return true;
}

// Empty when the master name is empty or KSN$TABLEMASTER has no row for it; TTableCache::Find then
// returns null for the empty table name.
std::string MasterTableOf(TIBTransaction& tr, const std::string& master)
{
    if (master.empty())
        return {};
    TExchangeQuery q(tr, "select TABLENAME from KSN$TABLEMASTER where NAME=:N");
    q.Str("N", master);
    return q.Open() ? Trimmed(q.S("TABLENAME")) : std::string();
}

// The master of the view that shows folder or object id.
std::string MasterOfObject(TIBTransaction& tr, int id)
{
    // The outer joins still give a row for an object whose view or master is missing, and its NULL
    // MASTERNAME becomes an empty string; an id with no object gives no row and also an empty
    // string.
    TExchangeQuery q(tr, "select V.MASTERNAME from KSN$OBJ O left outer join KSN$GetObjView(O.ID) G on 1=1 "
                         "left outer join KSN$TableView V on V.ViewID=G.ViewID where O.ID=:ID");
    q.Int("ID", id);
    return q.Open() ? Trimmed(q.S("MASTERNAME")) : std::string();
}

} // namespace

std::string DateTimeText(double value)
{
    // Ten-thousandths of a second, the server's own precision.
    const long long ticks = std::llround(value * 864000000.0);
    // Integer division truncates toward zero, so a negative tick count is moved down a whole
    // second and the fraction made positive: ticks -3 give seconds 0 and fraction -3, then seconds
    // -1 and fraction 9997.
    long long seconds = ticks / 10000, fraction = ticks % 10000;
    if (fraction < 0) {
        fraction += 10000;
        --seconds;
    }
    std::string text = core::XMLDateTimeToStr(static_cast<double>(seconds) / 86400.0);
    // A whole second gets no fraction suffix, so such a value reads the same as before fractions
    // were written.
    if (fraction) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, ".%04lld", fraction);
        text += buffer;
    }
    return text;
}

double DateTimeFromText(const std::string& text)
{
    // A fraction is looked for only in text longer than 17 characters with 'T' at index 8,
    // searching from index 17; any other text goes whole to XMLStrToDateTime.
    const size_t dot = text.size() > 17 && text[8] == 'T' ? text.find('.', 17) : std::string::npos;
    if (dot == std::string::npos)
        return core::XMLStrToDateTime(text);
    const std::string digits = text.substr(dot + 1);
    // One to four digits only; '.', '.12345' or '.5a' throw.
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
        throw Exception("'" + text + "' is not a valid date and time");
    int fraction = std::stoi(digits);
    // Pads to ten-thousandths: '.5' becomes 5000 and '.05' becomes 500.
    for (size_t i = digits.size(); i < 4; ++i)
        fraction *= 10;
    const double base = core::XMLStrToDateTime(text.substr(0, dot));
    // The fraction is applied in the direction of the base's sign: base 1.0 with 5000 gives 1.0 +
    // 0.5/86400, base -1.0 gives -1.0 - 0.5/86400.
    return base + (base < 0 ? -1 : 1) * fraction / 864000000.0;
}

// ------------------------------------------------------------------ export

struct TDataExporter::TImpl
{
    TImpl(TDataFile& f, TIBTransaction& t) : file(f), tr(t), tables(t) {}

    TExportLimitation limitation;
    int targetDb = 0;
    std::string targetGUID;
    TDataFile& file;
    TIBTransaction& tr;
    TTableCache tables;
    // Queries are taken from this pool by their SQL text through Pool; a lease is held in a local
    // TPooled, mostly inside its own block.
    TQueryPool pool{tr};
    using TPooled = TQueryPool::TLease;
    TPooled Pool(const std::string& sql) { return pool.Get(sql); }
    std::string ownGUID, ownTitle;
    int ownNumber = 0;
    // The file's OBJECT section, fetched on the first Export or ObjectRef.
    TXMLNode* objects = nullptr;
    // Filled by StartBatch; ExportTitles writes only titles whose LANGID appears here.
    TExchangeLanguages languages;
    // What the exported rows name: their filters and script classes follow
    // the objects into the file.
    std::set<int> filterIds;
    std::set<std::string> classNames;

    // ownNumber 0 means not yet looked up; the first call reads this database's identity and gets
    // its number from the file's DB section, with "GEN_OBJ" as its generator name.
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
        // A DB element already tied to this generator gives its ID without a query.
        TXMLNode* section = file.DatabaseSection();
        for (int i = 0; section && i < section->GetChildCount(); ++i)
            if (auto* db = dynamic_cast<TXMLDB*>(section->GetChild(i)); db && db->LocalGeneratorId == generator)
                return db->Int("ID");
        TPooled q = Pool("select D.DBGUID, D.TITLE, G.NAME from KSN$RPL_DATABASE D, KSN$RPL_GENERATOR G "
                             "where G.DB=D.ID and G.ID=:ID");
        q->Int("ID", generator);
        if (!q->Open())
            throw Exception("Replication generator " + std::to_string(generator) + " not found.");
        // Otherwise the database and generator are read and registered in the file; every DB
        // element carrying the resulting number is then tied to the generator, so the scan above
        // finds it next time. An unknown generator throws.
        const int number = file.DatabaseNumber(Trimmed(q->S("DBGUID")), Trimmed(q->S("NAME")), q->S("TITLE"));
        section = file.DatabaseSection();
        for (int i = 0; section && i < section->GetChildCount(); ++i)
            if (auto* db = dynamic_cast<TXMLDB*>(section->GetChild(i)); db && db->Int("ID") == number) {
                db->LocalGeneratorId = generator;
                db->GeneratorLookedUp = true;
            }
        return number;
    }

    // Elements written by this export, by local id.
    std::unordered_map<int, TXMLObject*> written;

    TXMLObject* ElementOf(int id)
    {
        if (!indexed) {
            // Elements of the file as it was opened, once: looking each new
            // object up in the identity list would sort it after every add.
            indexed = true;
            // Only identities that belong to this database (DB equal to Own) index an element,
            // under their ID value.
            const int own = Own();
            for (int i = 0; i < objects->GetChildCount(); ++i)
                if (auto* o = dynamic_cast<TXMLObject*>(objects->GetChild(i)))
                    for (TXMLNode* child : ChildrenTagged(o, "ID"))
                        if (auto* ident = static_cast<TXMLID*>(child); ident->DbValue() == own)
                            written.emplace(ident->IdValue(), o);
        }
        auto it = written.find(id);
        return it != written.end() ? it->second : nullptr;
    }
    bool indexed = false;

    // Id 0 gives an empty reference; an object already in the file gives its reference without a
    // new export; any other is exported first, which recurses through its parent and link target.
    std::string Ref(int id)
    {
        if (!id)
            return {};
        if (ElementOf(id))
            return MakeObjectRef(Own(), id);
        return Export(id);
    }

    // AddChildNode takes the new node and returns it as a base pointer, cast back to T here.
    template <class T> T* AddChild(TXMLNode* parent)
    {
        return static_cast<T*>(parent->AddChildNode(std::make_unique<T>()));
    }

    void RemoveChildren(TXMLNode* node, const std::string& tag)
    {
        for (TXMLNode* child : ChildrenTagged(node, tag))
            child->Free();
    }

    // Which objects a read covers: one object, or the content of a folder,
    // read once per kind for the whole folder and ordered by object.
    struct TScope
    {
        // Id is used only when Group is 0; a nonzero Group selects the folder's content without
        // the folder itself, narrowed by Condition, which names :DB when TargetDb is set.
        int Id = 0;
        int Group = 0;
        std::string Condition; // on the content's KSN$OBJ O
        int TargetDb = 0;
        // What follows the FROM list, given the column that holds the object.
        std::string Where(const std::string& objectColumn) const
        {
            if (!Group)
                return " where " + objectColumn + "=:ID";
            return " join KSN$OBJ O on O.ID=" + objectColumn + " where O.GID=:G and O.ID<>:G" + Condition;
        }
        // Binds exactly what Where named: ID alone, or G and also DB when a target database adds
        // the condition using it.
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
        // With a target database, folders always travel and plain objects only when the target has
        // no link dated at or after their USDATE.
        if (targetDb) {
            // Plain objects the target has in their present version stay out.
            s.Condition = " and (O.FG=1 or not exists (select 1 from KSN$RPL_OBJ TL join KSN$RPL_GENERATOR TG on "
                          "TG.ID=TL.DBGEN where TL.OBJID=O.ID and TG.DB=:DB and TL.DBDATE>=O.USDATE))";
            s.TargetDb = targetDb;
        }
        // Leaving out objects keeps folders only (FG=1), leaving out groups keeps plain objects
        // only; the caller returns before both are off.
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
        // Referencing the folder first puts it in the file before its content, so every item gets
        // the same GID text.
        const std::string groupRef = Ref(group);
        struct TItem
        {
            int Id;
            TXMLObject* Obj;
            bool Folder;
            int LinkTo;
        };
        std::vector<TItem> items;
        {
            TPooled q = Pool("select O.ID, O.FG, O.LINKTO, O.NUMBER, O.XDATE, O.USNAME, O.USDATE, "
                             "(select TITLE from KSN$TRANSLATE where ObjID=O.ID and LangID=0) TITLE "
                             "from KSN$OBJ O where O.GID=:G and O.ID<>:G" +
                             scope.Condition + " order by O.ID");
            scope.Bind(*q);
            for (bool row = q->Open(); row && !q->Eof(); q->Next()) {
                // Element registers each item in written, so the per-scope reads below
                // (identities, rows, names, titles, entries) find it through ElementOf.
                TXMLObject* obj = Element(*q);
                obj->SetStr("GID", groupRef);
                items.push_back({q->I("ID"), obj, q->I("FG") != 0, q->I("LINKTO")});
            }
        }
        Identities(scope);
        for (const TItem& item : items) {
            // Sub-folders are done depth first, their definition and whole content before this
            // folder's own rows, names, titles and entries.
            if (item.Folder) {
                ExportGroupDefinition(item.Obj, item.Id);
                ExportContent(item.Id, withObjects, withGroups);
            }
            if (item.LinkTo)
                item.Obj->SetStr("LINKTO", Ref(item.LinkTo));
        }
        // Reads rows from the table of this folder's master for all plain objects of the scope;
        // ExportDataRows skips folder rows.
        ExportDataRows(group, scope);
        ExportNames(scope);
        ExportTitles(scope);
        ExportEntries(scope);
    }

    // Nothing is added when KSN$GROUP has no row for the folder. The NAMESPACE subselect leaves
    // out a namespace that is the folder itself, so such a folder travels with an empty NAMESPACE,
    // which ImportGroupDefinition turns back into the folder's own id.
    void ExportGroupDefinition(TXMLObject* obj, int id)
    {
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
        // A NULL FLAGS leaves the attribute out.
        g->SetIntOrAbsent("FLAGS", q->IsNull("FLAGS"), q->I("FLAGS"));
        g->SetStr("VIEW", Trimmed(q->S("VIEWGUID")));
        g->SetStr("TABLENAME", Trimmed(q->S("TABLENAME")));
        g->SetStr("MASTER", Trimmed(q->S("MASTERNAME")));
        g->SetStr("GROUP_MASTER", Trimmed(q->S("GROUP_MASTER")));
        g->SetStr("NAMESPACE", Trimmed(q->S("NAMESPACE")));
        g->SetStr("STYLE", Trimmed(q->S("STYLE")));
        const std::string groupMaster = Trimmed(q->S("GROUP_MASTER"));
        // Closed before the account and class variables are read, because both issue queries and
        // may export further objects through Ref.
        q->Close();

        if (groupMaster == "ACCOUNT")
            ExportAccount(obj, id);
        ExportClassVariables(g, id);
    }

    // The account row of an account folder (the accounts root has none).
    void ExportAccount(TXMLObject* obj, int id)
    {
        // The O.GID<>0 condition leaves out the accounts root, so it never gets an ACCOUNT
        // element.
        TPooled a = Pool("select A.NAME, A.RID, A.LEVELFIELDS, A.FLAGS, A.GID1, A.GID2, A.GID3 from Account A "
                             "join KSN$OBJ O on O.ID=A.ID where O.GID<>0 and A.ID=:ID");
        a->Int("ID", id);
        if (!a->Open())
            return;
        const std::string name = Trimmed(a->S("NAME"));
        const int flags = a->I("FLAGS"), fields = a->I("LEVELFIELDS");
        const int refs[4] = {a->I("RID"), a->I("GID1"), a->I("GID2"), a->I("GID3")};
        // All values are taken and the query closed before Ref, which may export the referenced
        // objects and their rows.
        a->Close();
        auto* acc = AddChild<TXMLACCOUNT>(obj);
        acc->SetStr("NAME", name);
        acc->SetInt("Flags", flags);
        acc->SetInt("Fields", fields);
        const char* names[4] = {"RID", "GID1", "GID2", "GID3"};
        for (int i = 0; i < 4; ++i)
            acc->SetStr(names[i], Ref(refs[i]));
    }

    // Variables the folder's view classes keep for it; object values travel
    // as references.
    void ExportClassVariables(TXMLObjectGroup* g, int id)
    {
        TPooled v = Pool("select C.ClassGUID, V.VarName, V.xType, V.xData, V.ObjID from ksn$tablelink L, "
                             "ksn$tableview_class C, ksn$var V where V.OwnerID=L.ID and V.KeyID=0 and "
                             "L.ViewClassID=C.ID and L.OBJGROUPID=:ID order by C.ClassGUID, V.VarName");
        v->Int("ID", id);
        std::vector<TXMLVAR*> objectVars;
        for (bool row = v->Open(); row && !v->Eof(); v->Next()) {
            const std::string guid = Trimmed(v->S("CLASSGUID"));
            TXMLNode* cls = nullptr;
            // Variables are grouped under one GROUP_CLASS per class GUID; a GUID met for the first
            // time gets a new element.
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
            // Object-typed variables keep their local id in ObjId; XDATA is replaced by a
            // reference only after the query is closed, as Ref may export.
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
        const int own = Own();
        const int id = q.I("ID");
        TXMLObject* obj = ElementOf(id);
        if (obj) {
            for (int i = obj->GetChildCount() - 1; i >= 0; --i)
                if (!dynamic_cast<TXMLID*>(obj->GetChild(i)))
                    obj->GetChild(i)->Free();
        } else {
            obj = AddChild<TXMLObject>(objects);
        }
        obj->LocalId = id;
        // Registered before the caller references the parent or link target, so a chain that leads
        // back to this object finds it and stops.
        written[id] = obj;
        obj->SetBool("FG", q.I("FG") != 0);
        obj->SetStr("NUMBER", q.S("NUMBER"));
        obj->SetDateTime("USDATE", q.DT("USDATE"));
        obj->SetDateTime("DATE", q.DT("XDATE"));
        obj->SetStr("USNAME", Trimmed(q.S("USNAME")));
        TXMLID* self = nullptr;
        for (TXMLNode* child : ChildrenTagged(obj, "ID"))
            if (auto* i = static_cast<TXMLID*>(child); i->DbValue() == own && i->IdValue() == id)
                self = i;
        // The element's own identity (this database and the local id) is added when missing; its
        // title, user and date are refreshed either way.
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
        // All links are read before any element is touched, because NumberOfGenerator may run its
        // own query.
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
        // Links of objects not in the file are skipped; each other link becomes or refreshes an ID
        // element under the DB number of its generator.
        for (const TLink& l : found) {
            TXMLObject* obj = ElementOf(l.ObjId);
            if (!obj)
                continue;
            const int number = NumberOfGenerator(l.Gen);
            TXMLID* identity = nullptr;
            for (TXMLNode* child : ChildrenTagged(obj, "ID"))
                if (auto* i = static_cast<TXMLID*>(child); i->DbValue() == number && i->IdValue() == l.Id)
                    identity = i;
            if (!identity) {
                // The same object exported earlier under its foreign identity.
                if (TXMLObject* other = FindObjectIdentity(number, l.Id, RootOf(objects)); other && other != obj) {
                    // Another element carrying the same foreign identity is freed and dropped from
                    // written, so the file keeps one element per identity; a later Ref to that
                    // local id exports it again.
                    std::erase_if(written, [other](const auto& entry) { return entry.second == other; });
                    other->Free();
                }
                identity = AddChild<TXMLID>(obj);
                identity->SetInt("DB", number);
                identity->SetInt("ID", l.Id);
            }
            identity->SetStr("TITLE", l.Title);
            identity->SetStr("USER", l.User);
            identity->SetDateTime("DATE", l.Date);
        }
    }

    // One object with its parents (alone) and its own rows, names, titles
    // and entries; a folder with its definition.
    std::string Export(int id)
    {
        // Throws when KSN$OBJ has no row for the id.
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
            if (!q->Open())
                throw Exception("Object " + std::to_string(id) + " not found.");
            gid = q->I("GID");
            linkTo = q->I("LINKTO");
            folder = q->I("FG") != 0;
            // The object's element exists and is registered before its parent and link target are
            // referenced below.
            obj = Element(*q);
        }
        TScope scope;
        scope.Id = id;
        Identities(scope);

        // Parents and link targets follow by reference.
        if (gid)
            obj->SetStr("GID", Ref(gid));
        if (linkTo)
            obj->SetStr("LINKTO", Ref(linkTo));

        if (folder)
            ExportGroupDefinition(obj, id);
        else
            ExportDataRows(gid, scope);
        ExportNames(scope);
        ExportTitles(scope);
        ExportEntries(scope);
        return MakeObjectRef(own, id);
    }

    // The MASTER element of the catalogue for the master of a folder's view;
    // nullptr when the folder has none.
    const TXMLNode* MasterOfFolder(int folder)
    {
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
        // Nothing is written when the folder has no master, its table is unknown, or the table has
        // no id column.
        if (!table || table->IdColumn.empty())
            return;
        TSQLCatalogue& cat = tables.Catalogue();
        // The id column under the catalogue's own spelling, then quoted for the SQL text.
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
                // Rows of objects not in the file and of folders are skipped; any older DATA child
                // is removed before the new one is added.
                if (!obj || obj->Bool("FG"))
                    continue;
                RemoveChildren(obj, "DATA");
                TXMLNode* row = XMLAddChild(obj, "DATA");
                WriteColumns(*q, *table, {}, row, refs);
                rows.emplace_back(id, row);
            }
        }
        std::vector<int> detailObjects;
        // Shared across the whole detail tree, so a table listed under two parents travels once.
        std::set<std::string> done;
        for (TXMLNode* t : ChildrenTagged(const_cast<TXMLNode*>(master), "TABLE"))
            ExportDetails(t, rows, refs, detailObjects, done);
        for (const auto& [node, ref] : refs)
            node->SetAttribute(ref.first, ref.second ? Ref(ref.second) : std::string());
        // Detail rows that are objects are exported last, each with its own rows.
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
        std::string where = cat.Quote(refColumn) + "=:OBJID";
        // Each export limitation for this table is checked and then ANDed to the condition; two
        // limitations for the same table must both hold.
        for (const TExportLimitationRec& l : limitation)
            if (l.TableName == name) {
                CheckExpressionText(l.Condition, "Export condition of " + name);
                where += " and (" + l.Condition + ")";
            }
        // Only the ids are collected here, and the tables below this one are not visited.
        if (!d->IdColumn.empty()) {
            // Its rows are objects: they travel as objects with their own rows.
            TPooled dq = Pool("select " + cat.Quote(cat.Column(d->Name, d->IdColumn)) + " from " +
                              cat.Quote(d->Name) + " where " + where);
            // The statement is re-bound and reopened for each object row and closed after it.
            for (const auto& [id, row] : rows) {
                dq->Int("OBJID", id);
                for (bool r = dq->Open(); r && !dq->Eof(); dq->Next())
                    detailObjects.push_back(dq->Sql().Fields(0).AsInteger());
                dq->Close();
            }
            return;
        }
        {
            TPooled dq = Pool("select * from " + cat.Quote(d->Name) + " where " + where);
            for (const auto& [id, row] : rows) {
                dq->Int("OBJID", id);
                TXMLNode* dataTable = nullptr;
                for (bool r = dq->Open(); r && !dq->Eof(); dq->Next()) {
                    // A DATA_TABLE is added only on the first detail row of an object, so objects
                    // without detail rows get none.
                    if (!dataTable) {
                        dataTable = row->AddChildNode(std::make_unique<TXMLDATA_TABLE>());
                        static_cast<TXMLDATA_TABLE*>(dataTable)->SetStr("TABLENAME", d->Name);
                    }
                    WriteColumns(*dq, *d, refColumn, XMLAddChild(dataTable, "DATA"), refs);
                }
                dq->Close();
            }
        }
        for (TXMLNode* child : ChildrenTagged(t, "TABLE"))
            ExportDetails(child, rows, refs, detailObjects, done);
    }

    // A row's columns as attributes; NULL leaves the attribute out.
    void WriteColumns(TExchangeQuery& q, const TTableInfo& table, const std::string& refobj, TXMLNode* row,
                      std::vector<std::pair<TXMLNode*, std::pair<std::string, int>>>& refs)
    {
        for (int i = 0; i < q.Sql().FieldCount(); ++i) {
            const TIBXSQLVAR& v = q.Sql().Fields(i);
            const std::string name = Trimmed(v.Name());
            if (name == table.IdColumn || name == table.GroupColumn || name == table.ItemIdColumn || name == refobj)
                continue;
            const TTableInfo::TColumn* c = table.Find(name);
            std::string text;
            if (!ColumnText(v, c, text))
                continue;
            if (c && c->ObjectRef) {
                refs.push_back({row, {name, v.AsInteger()}});
                continue;
            }
            // A filter id of 0 is left out; any other becomes its GUID, empty when KSN$FILTER has
            // no such id, and only ids with a GUID are kept for the config export.
            if (c && c->Filter) {
                if (v.AsInteger() == 0)
                    continue;
                TPooled f = Pool("select FILTERGUID from KSN$FILTER where ID=:ID");
                f->Int("ID", v.AsInteger());
                text = f->Open() ? Trimmed(f->S("FILTERGUID")) : std::string();
                if (!text.empty())
                    filterIds.insert(v.AsInteger());
            }
            // Class names are collected without trailing spaces so the class list carries each
            // name once.
            if (c && c->ClassName && !Trimmed(text).empty())
                classNames.insert(Trimmed(text));
            row->SetAttribute(name, text);
        }
    }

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
            // Names of a group with a nonzero GID belong to a folder and travel as "local";
            // ImportNames looks those up under the object's folder.
            n->SetStr("SPACE", q->I("GID") ? std::string("local") : Trimmed(q->S("GROUPNAME")));
            n->SetStr("VALUE", q->S("NAME"));
            n->SetStr("USER", Trimmed(q->S("USNAME")));
            n->SetDateTime("DATE", q->DT("USDATE"));
        }
    }

    void ExportTitles(const TScope& scope)
    {
        // The exchange languages map code to LANGID; this inverts them so each title row finds its
        // code, and titles in other languages are skipped.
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
        // The eight account and object columns of an entry; their local ids are kept in Ids during
        // the read and turned into references afterwards.
        static const char* const refs[] = {"DR", "OD1", "OD2", "OD3", "CR", "OC1", "OC2", "OC3"};
        std::vector<TXMLTRANSACTION*> rows;
        {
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
                // Amounts and quantities are written as the driver's string form of the value.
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
        // Only the outermost start reads the masters, their table trees and the exchange
        // languages; nested starts just count.
        if (batchDepth == 0) {
            if (catalogue)
                throw Exception("StartExportData");
            auto doc = std::make_unique<TDataDocument>();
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
                masters.emplace(m->GetAttribute("NAME"), m);
            }
            languages = ReadExchangeLanguages(tr);
            // The catalogue is stored and the depth raised only after all reads succeed, so a
            // failure here leaves no batch open.
            catalogue = std::move(doc);
        }
        ++batchDepth;
    }
    void FinishBatch()
    {
        // Throws when no batch is open.
        if (batchDepth == 0 || (batchDepth == 1 && !catalogue))
            throw Exception("FinishExportData");
        EndBatch();
    }
    // Called by TBatch's destructor, so it must not throw; the outermost end drops the catalogue
    // and masters.
    void EndBatch() noexcept
    {
        if (batchDepth > 0 && --batchDepth == 0) {
            masters.clear();
            catalogue.reset();
        }
    }
    struct TBatch
    {
        // ExportObject and ObjectRef each open one, so a single call works without
        // StartExportData, and inside a Start/Finish pair the catalogue is read only once.
        explicit TBatch(TImpl& impl) : Impl(impl) { Impl.StartBatch(); }
        ~TBatch() { Impl.EndBatch(); }
        TBatch(const TBatch&) = delete;
        TBatch& operator=(const TBatch&) = delete;
        TImpl& Impl;
    };
    int batchDepth = 0;
    std::unique_ptr<TDataDocument> catalogue;
    std::map<std::string, TXMLNode*> masters;
    std::unordered_map<int, std::string> folderMasters;
};

TDataExporter::TDataExporter(TDataFile& file, TIBTransaction& transaction)
    : m_impl(std::make_unique<TImpl>(file, transaction))
{
}

TDataExporter::~TDataExporter() = default;

std::string TDataExporter::ExportObject(int id, bool withObjects, bool withGroups,
                                        const TExportLimitation& limitation)
{
    TImpl::TBatch batch(*m_impl);
    m_impl->limitation = limitation;
    // Filters and classes are gathered afresh for each exported object.
    m_impl->filterIds.clear();
    m_impl->classNames.clear();
    std::string ref = m_impl->Export(id);
    // Export has registered id in written, so at() finds it; id 0 exports nothing and has no
    // content.
    if (id && m_impl->written.at(id)->Bool("FG"))
        m_impl->ExportContent(id, withObjects, withGroups);
    TConfigExporter config(m_impl->file, m_impl->tr);
    // References the config export needs are routed back to Ref, so objects it names land in this
    // same file.
    config.OnObjectRef = [this](int objectId) { return m_impl->Ref(objectId); };
    config.OnExportClass = OnExportClass;
    std::set<std::string> classes = m_impl->classNames;
    config.ExportFilters(m_impl->filterIds, classes);
    config.ExportClassList(classes);
    return ref;
}

void TDataExporter::StartExportData() { m_impl->StartBatch(); }

void TDataExporter::FinishExportData() { m_impl->FinishBatch(); }

bool TDataExporter::InExportBatch() const { return m_impl->batchDepth > 0; }

void TDataExporter::SetTargetDatabase(const std::string& guid)
{
    // An empty GUID removes the target, so content travels without the link filter.
    if (guid.empty()) {
        m_impl->targetDb = 0;
        m_impl->targetGUID.clear();
        return;
    }
    TExchangeQuery q(m_impl->tr, "select ID from KSN$RPL_DATABASE where DBGUID=:G");
    q.Str("G", guid);
    // An unknown GUID throws and leaves the previous target in place.
    if (!q.Open())
        throw Exception("DataBase not found.");
    m_impl->targetDb = q.I("ID");
    m_impl->targetGUID = guid;
}

const std::string& TDataExporter::TargetDatabase() const { return m_impl->targetGUID; }

// Sets the OBJECT section as Export would, since Ref may export the object.
std::string TDataExporter::ObjectRef(int id)
{
    TImpl::TBatch batch(*m_impl);
    if (!m_impl->objects)
        m_impl->objects = m_impl->file.GetSection("OBJECT");
    return m_impl->Ref(id);
}

int TDataExporter::OwnNumber() { return m_impl->Own(); }

// ------------------------------------------------------------------ import

void ImportDatabases(TImportRun& run, const std::string&, TXMLNode* section)
{
    // The own database is skipped; each other DB element ends with the local id of its generator,
    // which ForeignIdentities and NumberOfGenerator read.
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
            // A database not known here is inserted with a new object id, filed under the object
            // named LINKDATABASE in the SYS name group.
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
            // A missing generator, for a known database or a new one, takes the next value of
            // KSN$GEN_RPL and is inserted under the file's generator name.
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

// Later by more than a second.
bool Later(double a, double b) { return a - b > 1.0 / 86400.0; }

struct TStat
{
    // Rows written per table, logged only when the import commits.
    int Inserted = 0, Updated = 0, Deleted = 0;
};

class TObjectImport
{
public:
    TObjectImport(TImportRun& run, TXMLNode* section) : m_run(run), m_tr(run.Transaction()), m_section(section),
                                                         m_tables(run.Transaction()), m_pool(run.Transaction())
    {
    }

    // Places objects in two Resolve passes, the second adding those with LINKTO; then writes class
    // variables, data rows and account rows until a pass makes no progress, then entries and the
    // user stamp, and finally logs what was left out.
    void Run()
    {
        std::vector<TXMLObject*> pending, withLink;
        for (int i = 0; i < m_section->GetChildCount(); ++i)
            if (auto* o = dynamic_cast<TXMLObject*>(m_section->GetChild(i))) {
                // Local ids from earlier handling of the file are reset; Resolve sets them anew.
                o->LocalId = 0;
                (o->Str("LINKTO").empty() ? pending : withLink).push_back(o);
            }
        Resolve(pending);
        pending.insert(pending.end(), withLink.begin(), withLink.end());
        Resolve(pending);
        if (!pending.empty()) {
            std::string titles;
            for (TXMLObject* o : pending)
                titles += "\n  " + TranslationTitle(o, m_run.Imp().Languages(), ObjectTitle(o));
            m_run.LogWarning("Warning : " + std::to_string(pending.size()) +
                             " object(s) could not be placed (no parent here):" + titles);
        }

        // Class variables come after all objects are placed, so object-valued variables can be
        // resolved.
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
        // Repeats passes while any account row or data row was written, since one may need another
        // written first; what still fails is logged below.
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
        // Entries and then USDATE and USNAME are written for new objects first, then for updated
        // ones, after all rows.
        for (std::vector<TXMLObject*>* list : {&m_new, &m_updated}) {
            for (TXMLObject* o : *list)
                ImportEntries(o);
            for (TXMLObject* o : *list) {
                TPooled u = m_pool.Get("update KSN$OBJ set USDATE=:USDATE, USNAME=:USNAME where ID=:ID");
                u->DateTimeOrNull("USDATE", o->DateTime("USDATE")).StrOrNull("USNAME", o->Str("USNAME"));
                u->Int("ID", o->LocalId).Exec();
            }
        }
        if (!m_droppedDetails.empty()) {
            std::string titles;
            for (TXMLNode* item : m_droppedDetails)
                titles += "\n  " + static_cast<TXMLDATA_TABLE*>(item)->Str("TABLENAME") + " of " +
                          ObjectTitle(static_cast<TXMLObject*>(item->Parent()->Parent()));
            m_run.LogWarning("Warning : " + std::to_string(m_droppedDetails.size()) +
                             " detail table(s) are not detail tables of the local master:" + titles);
        }
        LogObjects(" account(s) not inserted:", accounts);
        LogObjects(" new account(s) under an account that keeps its own balances here (not its first "
                   "sub-account):",
                   m_accountsUnderRoot);
        LogObjects(" account(s) changed there: their account rows, data and entries are not updated:",
                   m_accountsNotUpdated);
        LogObjects(" class variable(s) not inserted, of the folders:", m_failedVariables);
        LogFailed("Warning : Data not inserted.", "insert ", toInsert);
        LogFailed("Warning : Data not updated.", "update ", toUpdate);

        // Counted rows stay only when the import commits.
        m_run.AfterCommit([stats = m_stats, &file = m_run.File()] {
            if (stats.empty())
                return;
            file.Log("Insert\tUpdate\tDelete\tTable");
            for (const auto& [table, s] : stats)
                file.Log(std::to_string(s.Inserted) + "\t" + std::to_string(s.Updated) + "\t" +
                         std::to_string(s.Deleted) + "\t" + table);
        });
    }

private:
    // A folder whose master here is not the sender's: its rows still go into
    // the local master's table, but the user should know, once per folder.
    void CheckFolderMaster(TXMLObject* o)
    {
        const TXMLObject* holder = o->Bool("FG") ? o : o->ParentObject();
        TXMLNode* def = holder ? holder->FindChild("OBJECT_GROUP") : nullptr;
        if (!def || holder->LocalId == 0)
            return;
        auto found = m_groups.find(holder->LocalId);
        if (found == m_groups.end()) {
            TPooled q = m_pool.Get("select (select TITLE from V_OBJ where ID=O.ID and LangID=0) TITLE, V.MASTERNAME "
                                   "from KSN$OBJ O left outer join KSN$GetObjView(O.ID) P on 1=1 "
                                   "left outer join KSN$TableView V on P.ViewID=V.ViewID where O.ID=:ID");
            q->Int("ID", holder->LocalId);
            if (!q->Open())
                throw Exception("Group not found (" + std::to_string(holder->LocalId) + ")");
            // Each folder's local master and title are read once, and a missing object throws.
            found = m_groups.emplace(holder->LocalId, TGroup{Trimmed(q->S("MASTERNAME")), q->S("TITLE")}).first;
        }
        TGroup& g = found->second;
        const std::string sent = def->GetAttribute("MASTER");
        if (g.Warned || sent == g.Master)
            return;
        g.Warned = true;
        m_run.LogWarning("warning: Group Master was changed \"(" + std::to_string(holder->LocalId) + ")" + g.Title +
                         "\"," + g.Master + " # " + sent);
    }

    // Title of the first ID element, empty when the object has none.
    std::string ObjectTitle(TXMLObject* o)
    {
        for (TXMLNode* child : ChildrenTagged(o, "ID"))
            return static_cast<TXMLID*>(child)->Str("TITLE");
        return {};
    }

    // Repeats until a pass places nothing, because an object whose parent is still pending can
    // only be placed in a later pass; walking from the end lets erase leave unvisited indexes
    // unchanged.
    void Resolve(std::vector<TXMLObject*>& pending)
    {
        for (bool removed = true; removed;) {
            removed = false;
            for (size_t i = pending.size(); i-- > 0;) {
                TXMLObject* o = pending[i];
                // A parent reference that does not resolve here keeps the object pending for now.
                if (!o->Str("GID").empty() && m_run.Imp().LocalObjectId(o->Str("GID")) == 0)
                    continue;
                if (m_run.Imp().FindLocalObject(o)) {
                    ImportNames(o);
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

    std::vector<std::pair<TXMLID*, TXMLDB*>> ForeignIdentities(TXMLObject* o)
    {
        std::vector<std::pair<TXMLID*, TXMLDB*>> result;
        for (TXMLNode* child : ChildrenTagged(o, "ID")) {
            auto* id = static_cast<TXMLID*>(child);
            TXMLDB* db = m_run.Imp().FindDatabase(id->DbValue());
            // The own database and databases without a local generator give no foreign identity.
            if (db->Str("GUID") == m_run.Imp().OwnGUID() || !db->LocalGeneratorId)
                continue;
            result.emplace_back(id, db);
        }
        return result;
    }

    void LinkNew(TXMLObject* o)
    {
        for (auto [id, db] : ForeignIdentities(o)) {
            // When InsertLink returns false, the stored link's date is refreshed only if the
            // file's date is more than a second later.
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

    // The version rule: a newer object is updated unless it also changed
    // here since the last exchange with the sender.
    void Existing(TXMLObject* o)
    {
        double local = 0;
        {
            TPooled q = m_pool.Get("select USDATE from KSN$OBJ where ID=:ID");
            q->Int("ID", o->LocalId);
            if (q->Open())
                local = q->DT("USDATE");
        }
        // Compares the file's user date with the local one; one second or less counts as equal.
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
            // A conflict is when both the local object and the file's identity changed more than a
            // second after the last exchange and differ from each other by more than a second:
            // exchange day 100, local 100.5, file 100.7 is a conflict. It is warned about once per
            // object.
            if (Later(local, l.Date) && Later(remote, l.Date) && std::fabs(remote - local) > 1.0 / 86400.0) {
                if (!conflict)
                    m_run.LogWarning("Object Version conflict in ID:" + std::to_string(o->LocalId) + " TITLE:" +
                                     TranslationTitle(o, m_run.Imp().Languages(), ObjectTitle(o)));
                conflict = true;
            } else if (Later(remote, l.Date)) {
                m_run.Imp().UpdateLink(o, it->first, it->second);
            }
            foreign.erase(it);
        }
        // Identities the local links do not have yet are inserted, or updated when the insert
        // returns false.
        for (auto [id, db] : foreign)
            if (!m_run.Imp().InsertLink(o, id, db))
                m_run.Imp().UpdateLink(o, id, db);
        // Changed accounts only take number, date and titles, handled apart from other updates.
        if (newer && !conflict && IsAccount(o)) {
            m_accountsNotUpdated.push_back(o);
        } else if (newer && !conflict) {
            m_updated.push_back(o);
            TPooled q = m_pool.Get("select count(*) from KSN$OBJ where FG=0 and GID=:ID");
            q->Int("ID", o->LocalId);
            // A changed folder takes its definition only when it holds no plain objects here.
            if (o->Bool("FG") && q->Open() && q->Sql().Fields(0).AsInteger() == 0)
                ImportGroupDefinition(o);
        }
    }

    // An object of an account folder: its account row does not travel.
    static bool IsAccount(TXMLObject* o)
    {
        try {
            TXMLNode* def = o->GroupDefinition();
            return def && def->GetAttribute("GROUP_MASTER") == "ACCOUNT";
        } catch (const std::exception&) {
            return false;
        }
    }

    void LogObjects(const std::string& headline, const std::vector<TXMLObject*>& objects)
    {
        if (objects.empty())
            return;
        std::string titles;
        for (TXMLObject* o : objects)
            titles += "\n  " + TranslationTitle(o, m_run.Imp().Languages(), ObjectTitle(o));
        m_run.LogWarning("Warning : " + std::to_string(objects.size()) + headline + titles);
    }

    void ImportGroupDefinition(TXMLObject* o)
    {
        // Only an OBJECT_GROUP that is a direct child of the object is written.
        auto* g = dynamic_cast<TXMLObjectGroup*>(o->FindChild("OBJECT_GROUP"));
        if (!g || g->Parent() != o)
            return;
        const std::string master = g->Str("MASTER");
        int view = 0;
        // The view is found by GUID and master, else the master's first root view by ViewID, else
        // it stays 0.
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
        // An empty NAMESPACE means the folder is its own namespace; a named one is a global group,
        // created with a new id when missing.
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
        // A style is looked up only when a view was found.
        const int style = view ? m_run.Imp().StyleId(g->Str("STYLE"), master) : 0;
        TPooled u = m_pool.Get("update KSN$GROUP set ViewID=:ViewID, CALCTEXT=:CALCTEXT, OBJTEXT=:OBJTEXT, "
                               "STYLEID=:STYLEID, FLAGS=:FLAGS, GROUP_MASTER=:GROUP_MASTER, NAMESPACE=:NAMESPACE "
                               "where ID=:ID");
        const std::string calc = g->Str("CALCTEXT"), objText = g->Str("OBJTEXT");
        // Calculation and title texts end up in generated triggers.
        TPooled old = m_pool.Get("select CALCTEXT, OBJTEXT from KSN$GROUP where ID=:ID");
        old->Int("ID", o->LocalId);
        // Changed calculation or title texts are reported to the run before the update overwrites
        // them.
        if (old->Open()) {
            if (old->S("CALCTEXT") != calc)
                m_run.ChangeTriggerText("CALCTEXT of folder " + std::to_string(o->LocalId), old->S("CALCTEXT"), calc);
            if (old->S("OBJTEXT") != objText)
                m_run.ChangeTriggerText("OBJTEXT of folder " + std::to_string(o->LocalId), old->S("OBJTEXT"), objText);
        }
        old->Close();
        u->IntOrNull("ViewID", view).StrOrNull("CALCTEXT", calc).StrOrNull("OBJTEXT", objText);
        u->IntOrNull("STYLEID", style).IntText("FLAGS", g->GetAttribute("FLAGS"));
        u->StrOrNull("GROUP_MASTER", g->Str("GROUP_MASTER")).Int("NAMESPACE", nameSpace).Int("ID", o->LocalId);
        u->Exec();
        // Each folder is listed once for the class variable pass.
        if (std::find(m_groupDefinitions.begin(), m_groupDefinitions.end(), o) == m_groupDefinitions.end())
            m_groupDefinitions.push_back(o);
    }

    // The folder's class variables: a variable the folder has already keeps
    // its local value; any other insert that fails is reported.
    void ImportClassVariables(TXMLObject* o)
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
                // An object variable's value goes into ObjID and its XDATA is left empty.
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
    bool InsertAccount(TXMLObject* o)
    {
        auto* acc = static_cast<TXMLACCOUNT*>(o->AccountDefinition());
        TXMLObject* parent = o->ParentObject();
        const int parentId = o->GroupLocalId();
        const int gid = parentId;
        bool takeOver = false, underRoot = false;
        // Under a non-root parent: takes over the parent's balances only when the parent was
        // inserted in this import or already has sub-accounts, and this is the first one.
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
        // A level is used only if the one before is: an unresolved GID1 zeroes GID2 and then GID3.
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
            // Otherwise adds zero DETAIL rows for the account on every date of the ledger in
            // DateRange.
            TPooled z = m_pool.Get("insert into DETAIL (xDate, ACCN, RID, OBJ1, CNG, OBJ2, OBJ3, xSum, QTY1, QTY2 ) "
                                   "select xDate, :ACC, RID, 0, 0, 0, 0, 0, 0, 0 from DateRange where RID=:RID");
            z->Int("ACC", o->LocalId).Int("RID", ledger).Exec();
        }
        // An account under an existing leaf is not marked Inserted, so its own sub-accounts see an
        // uninserted parent; it is reported at the end.
        if (underRoot)
            m_accountsUnderRoot.push_back(o);
        else
            acc->Inserted = true;
        return true;
    }

    // A local name is looked up in the unnamed group of the object's folder, any other in the
    // global group of that name; a missing group or a name some object already holds in the group
    // is skipped.
    void ImportNames(TXMLObject* o)
    {
        for (TXMLNode* child : ChildrenTagged(o, "OBJECT_NAME")) {
            auto* n = static_cast<TXMLOBJECTNAME*>(child);
            const bool local = n->Str("SPACE") == "local";
            TPooled q = m_pool.Get("select G.ID, count( N.OBJID ) XCOUNT from KSN$OBJNAMEGROUP G left outer join "
                                   "KSN$OBJNAME N on N.GroupID=G.ID and N.NAME=:NAME where G.NAME=:GRP and "
                                   "G.GID=:GID group by G.ID");
            q->Str("NAME", n->Str("VALUE"));
            if (local)
                q->Str("GRP", "");
            else
                q->Str("GRP", n->Str("SPACE"));
            q->Int("GID", local ? o->GroupLocalId() : 0);
            int group = 0, count = 0;
            if (q->Open()) {
                group = q->I("ID");
                count = q->I("XCOUNT");
            }
            q->Close();
            if (count || !group)
                continue;
            TPooled ins = m_pool.Get("insert into KSN$OBJNAME ( ObjID, NAME, GROUPID, USNAME, USDATE ) values "
                                     "(:ObjID,:NAME,:GROUPID,:USNAME,:USDATE )");
            ins->Int("ObjID", o->LocalId).Str("NAME", n->Str("VALUE")).Int("GROUPID", group);
            ins->StrOrNull("USNAME", n->Str("USER")).DateTimeOrNull("USDATE", n->DateTime("DATE"));
            ins->Exec();
        }
    }

    // One pass over a list; true when a row was written.
    bool WriteRows(std::vector<TXMLNode*>& list, bool insert)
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

    using TValues = std::vector<std::pair<const TTableInfo::TColumn*, std::string>>;

    // Parameters V0, V1 and onward follow the order of values, matching the SQL built by WriteRow
    // and WriteDetail.
    void Bind(TExchangeQuery& q, const TValues& values)
    {
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string p = "V" + std::to_string(i);
            const TTableInfo::TColumn& c = *values[i].first;
            const std::string& text = values[i].second;
            TIBXSQLVAR& param = q.Sql().ParamByName(p);
            if (c.ObjectRef) {
                const int id = m_run.Imp().LocalObjectId(text);
                // A reference that does not resolve throws; an empty one binds NULL when the
                // column allows it and 0 when it is NOT NULL.
                if (!id && !text.empty())
                    throw Exception("object " + text + " of the data file has no local object");
                if (!id && !c.NotNull)
                    param.Clear();
                else
                    param.SetAsInteger(id);
            } else if (c.Filter) {
                TPooled f = m_pool.Get("select ID from ksn$filter where FILTERGUID=:G");
                f->Str("G", text);
                // A filter GUID not found here binds 0.
                param.SetAsInteger(f->Open() ? f->I("ID") : 0);
            } else if (IsDateType(c.Type)) {
                param.SetAsDateTime(DateTimeFromText(text));
            } else if (c.Type == TypeDouble || c.Type == TypeFloat) {
                char* end = nullptr;
                const double d = std::strtod(text.c_str(), &end);
                // Empty text or trailing characters throw: "1.5x" fails, "1.5" binds 1.5.
                if (text.empty() || *end)
                    throw Exception("'" + text + "' is not a valid floating point value");
                param.SetAsDouble(d);
            } else {
                param.SetAsString(text);
            }
        }
    }

    // The row's attributes that name columns here, and for an insert the
    // empty values of NOT NULL columns it lacks (a date has none).
    TValues Values(core::TXMLAttrNode* attrs, const TTableInfo& table, bool insert, const std::set<std::string>& skip)
    {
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
                if (!c.NotNull || skip.count(c.Name) ||
                    std::any_of(values.begin(), values.end(), [&](const auto& v) { return v.first == &c; }))
                    continue;
                // A missing NOT NULL date throws; an integer gets "0", CHAR or VARCHAR gets "",
                // and other types are left out for the database to judge.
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
    std::map<std::string, std::string> LocalRow(TExchangeQuery& q, const TTableInfo& d, const std::string& refobj)
    {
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
    std::string DetailRefColumn(const std::string& master, const std::string& name)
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

    // Returns true when nothing is left to do, including dropped tables and tables whose rows are
    // objects, and false when any row failed, so WriteRows retries.
    bool WriteDetail(TXMLDATA_TABLE* item)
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
        // On the first call each local row claims the first unhandled incoming row that agrees on
        // every column both have, the item id column aside; claimed rows are not inserted.
        // LocalRowsRead keeps retries from pairing again.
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
                // Inserted rows are marked handled, so a retry inserts only those still failing.
                item->Handled.push_back(in);
                m_stats[d->Name].Inserted++;
                m_errors.erase(in);
            } catch (const std::exception& e) {
                m_errors[in] = d->Name + ":" + e.what();
                // The error is kept under the row and under the table, as the table is what stays
                // in the list that LogFailed reports.
                m_errors[item] = m_errors[in];
                all = false;
            }
        }
        return all;
    }

    // A row whose object has no table of objects here fails with a message and is retried each
    // pass; an update with nothing to set succeeds without SQL.
    bool WriteRow(TXMLNode* row, bool insert)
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
            // PG is the local id of the object's folder, written to the group column.
            if (!table->GroupColumn.empty())
                q->Int("PG", o->GroupLocalId());
            Bind(*q, values);
            q->Exec();
        } catch (const std::exception& e) {
            m_errors[row] = table->Name + ":" + e.what();
            return false;
        }
        // A success clears any error an earlier pass left for this row.
        m_errors.erase(row);
        TStat& s = m_stats[table->Name];
        (insert ? s.Inserted : s.Updated)++;
        return true;
    }

    // Reports each row still unwritten with its last error, empty when none was recorded, and its
    // XML.
    void LogFailed(const std::string& headline, const std::string& prefix, const std::vector<TXMLNode*>& rows)
    {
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

    // Negated copies of the object's existing entries with IsAuto 0 or 2 go into KSN$TRN first,
    // then the file's entries, then KSN$APPLYTRN runs for the object; on any failure the object's
    // KSN$TRN rows are deleted and the error rethrown.
    void ImportEntries(TXMLObject* o)
    {
        const std::string id = std::to_string(o->LocalId);
        try {
            TExchangeQuery(m_tr, "insert into KSN$TRN ( ObjID, IsAuto, xDate, xSum, DR, OD1, OD2, OD3, CR, OC1, OC2, "
                                 "OC3, QD1,QD2,QC1,QC2 ) select ObjID, IsAuto, xDate, -xSum, DR, OD1, OD2, OD3, CR, "
                                 "OC1, OC2, OC3, -QD1,-QD2,-QC1,-QC2 from TRN where ObjID=" +
                                     id + " and (IsAuto=0 or IsAuto=2)")
                .Exec();
            static const char* const refs[] = {"DR", "OD1", "OD2", "OD3", "CR", "OC1", "OC2", "OC3"};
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
                    // A non-empty reference that does not resolve throws; an empty one binds 0.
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
    }

    TImportRun& m_run;
    TIBTransaction& m_tr;
    TXMLNode* m_section;
    TTableCache m_tables;
    using TPooled = TQueryPool::TLease;
    TQueryPool m_pool;
    std::vector<TXMLObject*> m_new, m_updated;
    // The last error per row or detail table, cleared when it is written.
    std::map<TXMLNode*, std::string> m_errors;
    std::map<std::string, TStat> m_stats;
    std::vector<TXMLNode*> m_droppedDetails;
    std::vector<TXMLObject*> m_accounts, m_accountsUnderRoot, m_accountsNotUpdated, m_failedVariables;
    std::vector<TXMLObject*> m_groupDefinitions;
    struct TGroup
    {
        std::string Master, Title;
        bool Warned = false;
    };
    // Per-folder master and title, and whether the master warning was given.
    std::map<int, TGroup> m_groups;
    std::map<std::pair<std::string, std::string>, std::string> m_refColumns;
};

} // namespace

void ImportObjects(TImportRun& run, const std::string&, TXMLNode* section)
{
    // One importer per OBJECT section, so its caches and lists start empty.
    TObjectImport(run, section).Run();
}

void RegisterDataSections(TSectionRegistry& registry)
{
    // ImportObjects relies on the LocalGeneratorId that ImportDatabases sets on each DB element;
    // the two are registered with 0 and 50.
    registry.Register("DATABASE", 0, ImportDatabases);
    registry.Register("OBJECT", 50, ImportObjects);
}

} // namespace orv::config
