/*
 * Loads and saves a filter's definition row and title, writes an item's stored value in pieces
 * into KSN$VAR, and drives the editable item rows of the filter pane through TFilterItems.
 * TFilterItems owns a read-committed nowait transaction. ShowFilter reads the filter, its group
 * links and its users, and OpenItems then binds the filter, the value owner (a link or the
 * filter), the user and the language, and opens the items. Each posted insert or edit first writes
 * the item's stored value through WriteValues inside a savepoint, and each post or delete commits
 * retaining. The FLAGS bits appear as four calculated Yes/No columns whose typed text sets or
 * clears the bit.
 */
#include "config/rules/Filters.h"

#include "core/CloseGuard.h"
#include "core/TTableSet.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/Guid.h"
#include "platform/base/Text.h"
#include "platform/data/Field.h"
#include "platform/data/FieldKinds.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/WriteGuard.h"

using namespace orv::platform::db;
using namespace orv::platform::data;
using orv::platform::base::Exception;
using orv::platform::base::Trim;
using orv::platform::base::UpperCase;

namespace orv::config::rules {

namespace {

// Replaces the statement's whole text with a single line, so nothing it held before survives.
void SetLines(orv::platform::base::TStringList& list, const std::string& text)
{
    list.Clear();
    list.Add(text);
}

// The stored value joined from its pieces.
std::string ValueExpression()
{
    // Starts from piece 0 of the joined row V and appends pieces 1 to FilterValuePieces-1 through
    // correlated subselects; coalesce turns a missing piece into '' so a short value is not nulled
    // by the concatenation, e.g. a 90-character value has pieces 0 to 2 and pieces 3 to 7 add
    // nothing.
    std::string e = "cast(V.xData";
    for (int k = 1; k < FilterValuePieces; ++k)
        e += " || coalesce((select P.xData from KSN$VAR P where P.OwnerID=V.OwnerID and P.KeyID=V.KeyID and "
             "P.UpVarName=V.UpVarName and P.Number=" +
             std::to_string(k) + "), '')";
    // The cast is sized to FilterValueMaxLength (8 x 40 = 320), the same bound StoreFilterValue
    // enforces before writing.
    return e + " as varchar(" + std::to_string(FilterValueMaxLength) + ")) as XDATA";
}

// The items' rows: an item's stored value is written with the row, inside
// a savepoint, so a row the database refuses leaves no value write behind
// for the pane's next commit.
class TFilterItemSet : public TIBDataSet
{
public:
    // Called with the dataset just before an insert or update is applied; left empty, rows apply
    // without the savepoint.
    std::function<void(TDataSet*)> WriteValues;

protected:
    void InternalApply(TUpdateKind kind, std::vector<TVariant>& values,
                       const std::vector<TVariant>& oldValues) override
    {
        // Deletes write no value, so they go straight to the base apply.
        if (kind == TUpdateKind::ukDelete || !WriteValues)
            return TIBDataSet::InternalApply(kind, values, oldValues);
        TIBTransaction& tr = *Transaction();
        // A savepoint needs a running transaction; a plain Commit in HideFilter may have ended it.
        if (!tr.InTransaction())
            tr.StartTransaction();
        TIBSQL q(Database(), &tr);
        q.SetSQL("SAVEPOINT FILTER_ITEM_POST");
        q.ExecQuery();
        try {
            WriteValues(this);
            TIBDataSet::InternalApply(kind, values, oldValues);
        } catch (...) {
            // Undoes the value writes and any partial row back to the savepoint, keeping the
            // transaction's earlier work, then rethrows so the post fails.
            q.SetSQL("ROLLBACK TO SAVEPOINT FILTER_ITEM_POST");
            q.ExecQuery();
            throw;
        }
        // Drops only this savepoint; the writes stay in the transaction for the CommitRetaining in
        // AfterPost.
        q.SetSQL("RELEASE SAVEPOINT FILTER_ITEM_POST ONLY");
        q.ExecQuery();
    }
};

// One calculated column shown in the grid and the FLAGS bit it mirrors.
struct TFlagColumn
{
    const char* name;
    int bit;
};
constexpr TFlagColumn FlagColumns[] = {{"FORUSER", FilterItemPerUser},
                                       {"READONLY", FilterItemReadOnly},
                                       {"REQUIRED", FilterItemRequired},
                                       {"IS_DROPDOWN", FilterItemDropDown}};

} // namespace

// Any other code, including "C" or an empty one, shows as "String".
std::string FilterTypeName(const std::string& code)
{
    if (code == "N")
        return "Numeric";
    if (code == "D")
        return "DateTime";
    if (code == "O")
        return "Object";
    return "String";
}

// Ignores case and surrounding spaces, so " numeric " gives "N"; any other name, "String"
// included, gives "C", so the four types round-trip with FilterTypeName.
std::string FilterTypeCode(const std::string& name)
{
    const std::string u = UpperCase(Trim(name));
    if (u == "NUMERIC")
        return "N";
    if (u == "DATETIME")
        return "D";
    if (u == "OBJECT")
        return "O";
    return "C";
}

// The title and class come from the translation row for the session's language through an outer
// join, so a filter without one still loads with both empty; a missing filter throws.
TFilterDef LoadFilter(core::Tdm& session, int filterId)
{
    TFilterDef f;
    TIBSQL& q = *session.qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select t.Extra1 xClassName, T.TITLE, f.TableName from ksn$filter f left outer join ksn$translate_sys t "
             "on t.ID=f.ID and t.LangID=" +
             std::to_string(session.Lang().ID()) + " where f.ID=:ID");
    q.ParamByName("ID").SetAsInteger(filterId);
    q.ExecQuery();
    if (q.Eof())
        throw Exception("Filter " + std::to_string(filterId) + " not found.");
    f.ID = filterId;
    f.ClassName = q.Fields(0).AsString();
    f.Title = q.Fields(1).AsString();
    // An empty table name after trimming marks a shared filter.
    f.TableName = Trim(q.Fields(2).AsString());
    return f;
}

// All steps share the session's write guard, and Commit is reached only when the row, the
// translation and saveOthers all succeed.
int SaveFilter(core::Tdm& session, const TFilterDef& filter, const std::function<void(int id)>& saveOthers)
{
    int id = filter.ID;
    WriteGuard guard(*session.trWrite);
    TIBSQL& q = *session.qeWrite;
    {
        core::CloseGuard close{q};
        // A negative id means a new filter: the id comes from generator KSN$GEN_SYSTEM and the row
        // gets a fresh GUID; an update touches only TableName and keeps the GUID.
        if (id < 0) {
            q.SetSQL("select gen_id(KSN$GEN_SYSTEM,1) from RDB$DATABASE");
            q.ExecQuery();
            id = q.Fields(0).AsInteger();
            // The generator result is read, so q can be reused for the insert.
            q.Close();
            q.SetSQL("insert into ksn$filter ( ID, TableName, FilterGUID) values (:ID,:TableName,:FilterGUID)");
            q.ParamByName("FILTERGUID").SetAsString(platform::base::NewGuidString());
        } else {
            q.SetSQL("update ksn$filter set TableName=:TableName where ID=:ID");
        }
        q.ParamByName("ID").SetAsInteger(id);
        // An empty table name is stored as NULL.
        if (filter.TableName.empty())
            q.ParamByName("TABLENAME").Clear();
        else
            q.ParamByName("TABLENAME").SetAsString(filter.TableName);
        q.ExecQuery();
    }
    // Runs after the close guard's block, so q is free for the translation write in the current
    // language.
    session.WriteSysTranslation(q, "KSN$FILTER", id, filter.Title, filter.ClassName, session.Lang().ID());
    if (saveOthers)
        saveOthers(id);
    guard.Commit();
    return id;
}

void StoreFilterValue(core::Tdm& session, TIBTransaction& tr, int ownerId, int keyId, const std::string& varName,
                      const std::string& type, int objId, const std::string& text)
{
    (void)session;
    // A value over 320 characters throws before anything is written.
    if (static_cast<int>(text.size()) > FilterValueMaxLength)
        throw Exception("The value of " + varName + " is longer than " + std::to_string(FilterValueMaxLength) +
                        " characters.");
    TIBSQL q(tr.DefaultDatabase(), &tr);
    // The variable name is matched upper-cased, so every piece of the value goes, whatever case
    // the caller used.
    if (text.empty() && objId == 0) {
        // No value: nothing stored, not an empty row that reads as a value.
        q.SetSQL("delete from KSN$VAR where OwnerID=:OWNERID and KeyID=:KEYID and UpVarName=UPPER(:VARNAME)");
        q.ParamByName("OWNERID").SetAsInteger(ownerId);
        q.ParamByName("KEYID").SetAsInteger(keyId);
        q.ParamByName("VARNAME").SetAsString(varName);
        q.ExecQuery();
        return;
    }
    q.SetSQL("execute procedure ksn$setvar(     :OWNERID,    :KEYID,    :VARNAME,    :OBJID,    :XTYPE,    :XDATA,"
             "    :NUMBER )");
    // Piece 0 first: writing it drops the pieces of a longer old value.
    for (size_t p = 0; p == 0 || p < text.size(); p += FilterValuePieceLength) {
        q.ParamByName("OWNERID").SetAsInteger(ownerId);
        q.ParamByName("KEYID").SetAsInteger(keyId);
        q.ParamByName("VARNAME").SetAsString(varName);
        q.ParamByName("OBJID").SetAsInteger(objId);
        // An empty type is stored as "C".
        q.ParamByName("XTYPE").SetAsString(type.empty() ? "C" : type);
        q.ParamByName("XDATA").SetAsString(text.substr(p, FilterValuePieceLength));
        // NUMBER is the piece index: 90 characters run with p = 0, 40, 80, writing pieces 0, 1 and
        // 2 of 40, 40 and 10 characters; an empty text with an object runs once with an empty
        // piece 0.
        q.ParamByName("NUMBER").SetAsInteger(static_cast<int>(p / FilterValuePieceLength));
        q.ExecQuery();
    }
}

// ------------------------------------------------------------ TFilterItems

TFilterItems::TFilterItems(core::Tdm& session)
    : m_session(session), m_transaction(std::make_unique<TIBTransaction>()), m_items(std::make_unique<TFilterItemSet>())
{
    m_transaction->SetDefaultDatabase(session.DB.get());
    auto& p = m_transaction->Params();
    // Separate from the session's transactions; nowait makes a lock conflict raise at once instead
    // of waiting.
    p.Add("read_committed");
    p.Add("rec_version");
    p.Add("nowait");
    // Needs the transaction and the dataset above to exist already.
    Setup();
}

// Whatever is still open on the pane's transaction is committed.
TFilterItems::~TFilterItems() { HideFilter(); }

void TFilterItems::Setup()
{
    TIBDataSet& d = *m_items;
    d.SetDatabase(m_session.DB.get());
    d.SetTransaction(m_transaction.get());
    // The value row is outer-joined on piece 0 for the bound owner and user, so items without a
    // stored value still appear, with NULL XDATA and OBJID.
    const std::string select =
        "select  LangID, F.FilterID, F.VarPosition, F.Title, F.FieldName, F.TableAlias,  F.xOperator, F.SourceName, "
        "F.Flags, F.VarType,  (select Title from obj where obj.ID=F.GID) as GIDTitle,  F.GID, " +
        ValueExpression() +
        ", V.ObjID,  (select Title from obj where obj.ID=V.ObjID) as ObjTitle from ksn$vl_filter_item F left outer "
        "join ksn$var V on (            V.OwnerID=:OwnerID        and V.UpVarName=UPPER(F.SourceName)        and "
        "V.KeyID = :KEYID        and V.Number = 0 ) ";
    SetLines(d.SelectSQL(), select + "where F.FilterID=:FILTERID and LangID=:LangID order by F.FilterID, F.VarPosition");
    // A refreshed row is found by filter, language and source name.
    SetLines(d.RefreshSQL(), select + "where F.FilterID = :FilterID and LangID=:LangID and  F.SourceName = :SourceName");
    SetLines(d.InsertSQL(), "insert into KSN$VL_FILTER_ITEM  (FILTERID, VARPOSITION, TITLE, SOURCENAME, FLAGS, VARTYPE,"
                            "   XOPERATOR,  FIELDNAME, TABLEALIAS, GID, LANGID ) values  (:FILTERID, :VARPOSITION, "
                            ":TITLE, :SOURCENAME, :FLAGS, :VARTYPE,   :XOPERATOR, :FIELDNAME, :TABLEALIAS,:GID, "
                            ":LANGID)");
    // Keys on the old filter, source name and language, so renaming SOURCENAME updates the
    // existing row.
    SetLines(d.ModifySQL(), "update KSN$VL_FILTER_ITEM set VARPOSITION = :VARPOSITION, TITLE = :TITLE, SOURCENAME = "
                            ":SOURCENAME, FLAGS = :FLAGS, VARTYPE = :VARTYPE, XOPERATOR = :XOPERATOR, FIELDNAME = "
                            ":FIELDNAME, TABLEALIAS = :TABLEALIAS, GID = :GID where  FILTERID = :OLD_FILTERID and  "
                            "SOURCENAME = :OLD_SOURCENAME and  LANGID = :OLD_LANGID");
    SetLines(d.DeleteSQL(), "delete from KSN$VL_FILTER_ITEM where  FILTERID = :OLD_FILTERID and  SOURCENAME = "
                            ":OLD_SOURCENAME and  LANGID=:LANGID");

    // Builds the field list on the first open only: FORUSER exists afterwards, so later reopens
    // keep the same fields and their handlers.
    d.BeforeOpen = [](TDataSet* ds) {
        if (ds->FindField("FORUSER"))
            return;
        ds->FieldDefs().Update();
        ds->CreateFields();
        for (const TFlagColumn& c : FlagColumns) {
            auto* f = new TIntegerField(ds);
            f->SetFieldName(c.name);
            f->SetCalculated(true);
            f->SetDataSet(ds);
        }
    };
    d.OnCalcFields = [](TDataSet* ds) {
        // Each flag column is 1 when its bit is set: FLAGS 10 (2 | 8) gives FORUSER 1 and REQUIRED
        // 1, READONLY 0 and IS_DROPDOWN 0.
        const int flags = ds->FieldByName("FLAGS").AsInteger();
        for (const TFlagColumn& c : FlagColumns)
            ds->FieldByName(c.name).SetAsInteger((flags & c.bit) ? 1 : 0);
    };
    d.AfterOpen = [this](TDataSet* ds) {
        for (const TFlagColumn& c : FlagColumns) {
            TField& f = ds->FieldByName(c.name);
            const int bit = c.bit;
            f.OnGetText = [](TField* field, std::string& text, bool) { text = field->AsInteger() ? "Yes" : "No"; };
            f.OnSetText = [bit](TField* field, const std::string& text) {
                const std::string t = UpperCase(Trim(text));
                // Any non-empty prefix of YES turns the bit on, so "y", "Ye" and " yes " set it,
                // while "", "No" and "yess" clear it.
                const bool on = !t.empty() && std::string("YES").compare(0, t.size(), t) == 0;
                TField& flags = field->DataSet()->FieldByName("FLAGS");
                const int old = flags.AsInteger();
                // FLAGS is the stored column; the calculated field is set too so the cell shows
                // the change before the next calculation.
                flags.SetAsInteger(on ? (old | bit) : (old & ~bit));
                field->SetAsInteger(on ? 1 : 0);
            };
        }
        TField& type = ds->FieldByName("VARTYPE");
        // The cell shows the type's name and stores the code typed into it.
        type.OnGetText = [](TField* field, std::string& text, bool) { text = FilterTypeName(field->AsString()); };
        type.OnSetText = [](TField* field, const std::string& text) { field->SetAsString(FilterTypeCode(text)); };
        TField& value = ds->FieldByName("XDATA");
        value.OnGetText = [](TField* field, std::string& text, bool) {
            TDataSet* data = field->DataSet();
            const bool object = data->FieldByName("VARTYPE").AsString() == "O";
            // Object items show the title of their object, or nothing when OBJID is 0; other items
            // show the stored text.
            text = !object ? field->AsString()
                           : data->FieldByName("OBJID").AsInteger() != 0 ? data->FieldByName("OBJTITLE").AsString()
                                                                         : std::string();
        };
        // An object item's cell shows its object: emptied, it names none,
        // and the stored value goes with the row's post.
        value.OnSetText = [](TField* field, const std::string& text) {
            TDataSet* data = field->DataSet();
            if (data->FieldByName("VARTYPE").AsString() == "O" && Trim(text).empty())
                data->FieldByName("OBJID").Clear();
            field->SetAsString(text);
        };
        TField& fieldName = ds->FieldByName("FIELDNAME");
        // The row's value before the change; the field itself already
        // answers with the new one while it validates.
        fieldName.OnValidate = [this](TField* field) {
            m_oldFieldName = field->DataSet()->FieldValue(*field).AsString();
        };
        fieldName.OnChange = [this](TField* field) {
            TField& source = field->DataSet()->FieldByName("SOURCENAME");
            // SOURCENAME follows FIELDNAME only while it still equals the old field name, ignoring
            // case: both "PRICE", FIELDNAME set to "COST" makes SOURCENAME "COST"; a SOURCENAME of
            // "P1" stays.
            if (UpperCase(source.AsString()) == UpperCase(m_oldFieldName))
                source.SetAsString(field->AsString());
        };
    };
    d.OnNewRecord = [this](TDataSet* ds) {
        ds->FieldByName("FILTERID").SetAsInteger(m_filterId);
        ds->FieldByName("VARTYPE").SetAsString("C");
        ds->FieldByName("TABLEALIAS").SetAsString("M");
        ds->FieldByName("XOPERATOR").SetAsString("=");
        // A new item is per-user, a string, aliased M and compared with =.
        ds->FieldByName("FLAGS").SetAsInteger(FilterItemPerUser);
    };
    // Kept for WriteValues to tell whether the posted row renamed its source.
    d.AfterEdit = [this](TDataSet* ds) { m_editSource = ds->FieldByName("SOURCENAME").AsString(); };
    // Each post takes the session's current language, which is part of the row's key.
    d.BeforePost = [this](TDataSet* ds) { ds->FieldByName("LANGID").SetAsInteger(m_session.Lang().ID()); };
    // Written before the row, so the row read back shows the value stored.
    static_cast<TFilterItemSet&>(d).WriteValues = [this](TDataSet* ds) {
        // A renamed item takes its value along instead of leaving it under
        // the old name.
        const std::string oldName = ds->State() == TDataSetState::dsEdit ? m_editSource : std::string();
        // Only an edited row can have been renamed; its value under the old name is removed, the
        // empty text with object 0 meaning removal.
        if (!oldName.empty() && UpperCase(oldName) != UpperCase(ds->FieldByName("SOURCENAME").AsString()))
            StoreFilterValue(m_session, *m_transaction, ValueOwner(), m_userId, oldName, "C", 0, "");
        // Object items store only OBJID with an empty text; others store XDATA with object 0, so
        // an item emptied here loses its stored value.
        const bool object = ds->FieldByName("VARTYPE").AsString() == "O";
        StoreFilterValue(m_session, *m_transaction, ValueOwner(), m_userId, ds->FieldByName("SOURCENAME").AsString(),
                         ds->FieldByName("VARTYPE").AsString(), object ? ds->FieldByName("OBJID").AsInteger() : 0,
                         object ? std::string() : ds->FieldByName("XDATA").AsString());
    };
    // Each post and delete becomes durable at once while the dataset's cursor stays open.
    d.AfterPost = [this](TDataSet*) { m_transaction->CommitRetaining(); };
    d.AfterDelete = [this](TDataSet*) { m_transaction->CommitRetaining(); };
}

std::string TFilterItems::ShowFilter(int filterId)
{
    // Commits what the previous filter left open before switching.
    HideFilter();
    m_filterId = filterId;
    m_linkId = 0;
    // The pane starts on the filter itself and all users.
    m_userId = 0;
    std::string title;
    TIBSQL& q = *m_session.qeRead;
    core::CloseGuard guard{q};
    const std::string lang = std::to_string(m_session.Lang().ID());
    // The filter id and language are integers concatenated into the SQL.
    q.SetSQL("select F.TableName, T.TITLE from KSN$FILTER F left outer join KSN$TRANSLATE_SYS T on F.ID=T.ID and "
             "T.LANGID=" + lang + " where F.ID=" + std::to_string(filterId));
    q.ExecQuery();
    if (q.Eof())
        throw Exception("Filter " + std::to_string(filterId) + " not found.");
    m_tableName = Trim(q.Fields(0).AsString());
    title = q.Fields(1).AsString();
    q.Close();
    // The blank entry (id 0) stands for the filter itself; each link row appends
    // "(ObjID)ObjTitle", then "\GroupTitle" and "\ViewTitle" when they are non-empty.
    m_links = {{"", 0}};
    q.SetSQL("select o.id ObjID, l.id," + m_session.SysTitleSelect("c.ID", "ViewTitle") + "," +
             m_session.ObjTitleSelect("o.GID", "GroupTitle") + "," + m_session.ObjTitleSelect("l.objgroupid", "ObjTitle") +
             " from ksn$tableview_class c, ksn$tablelink l, ksn$obj o where c.filterid=" + std::to_string(filterId) +
             " and c.id = l.viewclassid and l.objgroupid<>0 and l.objgroupid=o.id");
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        std::string text = "(" + q.FieldByName("OBJID").AsString() + ")" + q.FieldByName("OBJTITLE").AsString();
        if (!q.FieldByName("GROUPTITLE").AsString().empty())
            text += "\\" + q.FieldByName("GROUPTITLE").AsString();
        if (!q.FieldByName("VIEWTITLE").AsString().empty())
            text += "\\" + q.FieldByName("VIEWTITLE").AsString();
        m_links.emplace_back(text, q.FieldByName("ID").AsInteger());
    }
    q.Close();
    m_users = {{"", 0}};
    q.SetSQL("select ID, NAME from ksn$user order by NAME");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        m_users.emplace_back(Trim(q.Fields(1).AsString()), q.Fields(0).AsInteger());
    q.Close();
    // Last, so the lists are filled before the items open.
    OpenItems();
    return title;
}

void TFilterItems::OpenItems()
{
    // Closed before the parameters are rebound; a Commit in HideFilter may have ended the
    // transaction.
    m_items->Close();
    if (!m_transaction->InTransaction())
        m_transaction->StartTransaction();
    m_items->ParamByName("FILTERID").SetAsInteger(m_filterId);
    // ValueOwner is the chosen link, or the filter when the link is 0.
    m_items->ParamByName("OWNERID").SetAsInteger(ValueOwner());
    m_items->ParamByName("KEYID").SetAsInteger(m_userId);
    m_items->ParamByName("LANGID").SetAsInteger(m_session.Lang().ID());
    m_items->Open();
}

void TFilterItems::HideFilter()
{
    m_items->Close();
    if (m_transaction->InTransaction())
        m_transaction->Commit();
}

// Reopening shows the values stored for the new owner.
void TFilterItems::SetOwner(int linkId)
{
    m_linkId = linkId;
    OpenItems();
}

// Reopening shows the values stored for the new user.
void TFilterItems::SetUser(int userId)
{
    m_userId = userId;
    OpenItems();
}

// Returns nothing for a shared filter or a table the session's table set does not know.
std::vector<std::string> TFilterItems::FieldNames() const
{
    std::vector<std::string> names;
    if (m_tableName.empty())
        return names;
    core::TTableConf* t = m_session.TableSet().FindTable(m_tableName);
    if (!t)
        return names;
    for (int i = 0, n = t->FieldCount(); i < n; ++i)
        names.push_back(t->GetField(i)->Name);
    return names;
}

std::string TFilterItems::ObjectTitle(int id)
{
    TIBSQL& q = *m_session.qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select TITLE from OBJ where ID=" + std::to_string(id));
    q.ExecQuery();
    // An id without an OBJ row gives an empty title.
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

// Puts a browsing row into edit; GIDTITLE shows the title at once, and 0 leaves GID NULL rather
// than 0.
void TFilterItems::PickLimitGroup(int id)
{
    TIBDataSet& d = *m_items;
    if (d.State() == TDataSetState::dsBrowse)
        d.Edit();
    d.FieldByName("GIDTITLE").SetAsString(id ? ObjectTitle(id) : std::string());
    if (id)
        d.FieldByName("GID").SetAsInteger(id);
    else
        d.FieldByName("GID").Clear();
}

// OBJID gets the id even when 0, which with the empty text of an object item removes its stored
// value at the post.
void TFilterItems::PickValueObject(int id)
{
    TIBDataSet& d = *m_items;
    if (d.State() == TDataSetState::dsBrowse)
        d.Edit();
    d.FieldByName("OBJTITLE").SetAsString(id ? ObjectTitle(id) : std::string());
    d.FieldByName("OBJID").SetAsInteger(id);
}

} // namespace orv::config::rules
