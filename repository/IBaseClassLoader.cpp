/*
 * Implements one repository's class store over SQL tables. Reads return row cursors opened through
 * the shared store, and each change runs inside the store's Write, so its statements share one
 * transaction and fail together. A class is a row keyed by ID: IsLock 0 is the published version
 * and IsLock 1 a user's working copy, while History 0 marks current rows and higher values
 * archived ones. CheckOut copies the published row and its members into a working copy, the Save
 * methods write into that copy, and CheckIn archives the old published row and turns the copy into
 * the new one. Methods that change code report class names to the store so the engine reloads
 * them.
 */
#include "repository/IBaseClassLoader.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/ComponentStream.h"
#include "platform/db/IBSQL.h"
#include "repository/IBaseRPSLoader.h"
#include "repository/IBXDataLoader.h"

#include <vector>

namespace orv::repository {

using namespace orv::platform;
using base::UpperCase;

TIBaseClassLoader::TIBaseClassLoader(TIBaseRPSLoader& store, int rpsID) : m_store(store), m_rpsID(rpsID) {}

// A ParamIndex below 0 means the text has no :RPSID. Statements that put the id into the text, as
// in CreateClass, then pass through unbound.
std::unique_ptr<db::TIBSQL> TIBaseClassLoader::Query(const std::string& sql)
{
    auto query = m_store.NewQuery(sql);
    if (query->ParamIndex("RPSID") >= 0)
        query->ParamByName("RPSID").SetAsInteger(m_rpsID);
    return query;
}

// fields is a bit set of optional columns: 1 FormData, 2 UsName and UsDate, 4 Name, 8 ObjNotes, 16
// OBJID, 32 IsLock. ParentName is always selected. For example, fields=5 selects ParentName,
// T.Name and T.FormData and adds the join.
std::unique_ptr<script::TDataLoader> TIBaseClassLoader::ReadClass(const std::string& name, int pub, int fields)
{
    std::string sql = "select P.ParentName";
    if (fields & 4)
        sql += ",T.Name";
    if (fields & 2)
        sql += ",P.UsName,P.UsDate";
    if (fields & 1)
        sql += ",T.FormData";
    if (fields & 8)
        sql += ",T.ObjNotes";
    if (fields & 16)
        sql += ",P.OBJID";
    if (fields & 32)
        sql += ",P.IsLock";
    sql += " from KSN$GETCLASSID(:RPSID,:NAME,:PUB) P\r\n";
    // Every column of T needs the join, not only the design.
    if (fields & (1 | 4 | 8))
        sql += " left outer join KSN$RPS_OBJ T on P.OBJID=T.ID and P.IsLock=T.IsLock"
               "   where T.History=0 and T.RpsID=:RpsID";
    // StartWork opens the store transaction if none is open and restarts the idle timer. The
    // returned cursor reads within that transaction.
    m_store.StartWork();
    auto query = Query(sql);
    query->ParamByName("PUB").SetAsInteger(pub);
    query->ParamByName("NAME").SetAsString(name);
    return m_store.Open(std::move(query));
}

// kinds bit 1 returns the upper-cased NAME and VARNAME under the plain column names. Bits 2 and 4
// add IsProp and ObjValue and widen the IsProp filter: functions (0) always, properties (1) with
// bit 2, variables (2) with bit 4. For example, kinds=6 gives IsProp in (0,1,2).
std::unique_ptr<script::TDataLoader> TIBaseClassLoader::ReadMembers(const std::string& name, int pub, int kinds)
{
    std::string sql = (kinds & 1) ? "select T.UPNAME as NAME, T.UPVARNAME as VARNAME" : "select T.NAME, T.VARNAME";
    if (kinds & (2 | 4))
        sql += ",T.IsProp,T.ObjValue";
    sql += " ,xArgs,xText from KSN$GETCLASSID(:RpsID,:Name,:Pub) P\r\n"
           " left outer join KSN$RPS_FUNC T on P.OBJID=T.OBJID and P.IsLock=T.IsLock"
           " where T.History=0 and T.RpsID=:RpsID and T.IsProp in (0";
    if (kinds & 2)
        sql += ",1";
    if (kinds & 4)
        sql += ",2";
    // Sorting on the upper-cased columns groups members by component name regardless of case.
    sql += ") order by T.UPVARNAME, T.UPNAME";
    m_store.StartWork();
    auto query = Query(sql);
    query->ParamByName("PUB").SetAsInteger(pub);
    query->ParamByName("NAME").SetAsString(name);
    return m_store.Open(std::move(query));
}

// The union lists each child once: every working copy (IsLock 1), plus each published class whose
// ID has no working copy under the same parent, sorted by name.
std::unique_ptr<script::TDataLoader> TIBaseClassLoader::GetChildClasses(const std::string& parentName)
{
    m_store.StartWork();
    auto query = Query(
        "select Name, UsName from KSN$RPS_OBJ L1  where RPSID=:RPSID and PARENTNAME=:PARENT and HISTORY=0 and "
        "IsLock=1\r\nunion all\r\nselect A1.Name, A1.UsName from KSN$RPS_OBJ A1  where A1.RPSID=:RPSID and "
        "A1.PARENTNAME=:PARENT and A1.HISTORY=0 and A1.IsLock=0 and\r\n  not exists( select A2.ID from KSN$RPS_OBJ "
        "A2 where A1.ID=A2.ID and A2.RPSID=:RPSID and A2.PARENTNAME=:PARENT and A2.HISTORY=0 and A2.IsLock=1)  "
        "order by 1");
    // An empty parent name is looked up as OBJECT. Any other name is upper-cased, so it only
    // matches parent names stored upper-case, as RenameClass writes them.
    query->ParamByName("PARENT").SetAsString(parentName.empty() ? std::string("OBJECT") : UpperCase(parentName));
    return m_store.Open(std::move(query));
}

std::unique_ptr<script::TDataLoader> TIBaseClassLoader::GetLockList(const std::string& userName)
{
    m_store.StartWork();
    // The join on 1=1 attaches KSN$CLASSROOT's row for each class held by userName, giving its
    // root class next to the check-out date.
    auto query = Query("select O.Name, O.UsDate, R.ROOTCLASS from KSN$RPS_OBJ O left outer join "
                       "KSN$CLASSROOT(O.Name,:RPSID) R on 1=1 where O.RPSID=:RPSID and O.IsLock=1 and "
                       "O.UsName=:Name order by 1");
    query->ParamByName("NAME").SetAsString(userName);
    return m_store.Open(std::move(query));
}

void TIBaseClassLoader::AddProjectItem(const std::string& objName, int projID, char objStyle, int objID)
{
    m_store.Write([&] {
        // ItemPos is computed inside the insert as one past the project's current maximum, so
        // items keep the order they were added in.
        auto query = Query("insert into KSN$RPS_ITEM (ProjID,ObjName,ObjStyle,ItemPos,ObjID)values(:ProjID,:ObjName,"
                           ":ObjStyle,(select NVLI(MAX(ItemPos))+1 from KSN$RPS_ITEM where ProjID=:ProjID),:OBJID)");
        query->ParamByName("PROJID").SetAsInteger(projID);
        query->ParamByName("OBJNAME").SetAsString(objName);
        query->ParamByName("OBJSTYLE").SetAsString(std::string(1, objStyle));
        query->ParamByName("OBJID").SetAsInteger(objID);
        query->ExecQuery();
    });
}

// gid is the parent project, the same column DeleteProjectItem follows to find sub-projects. The
// id is drawn from the generator before the insert so it can be returned, and it is only
// meaningful when Write returns without throwing.
int TIBaseClassLoader::NewProject(const std::string& name, int gid)
{
    int id = 0;
    m_store.Write([&] {
        auto gen = Query("select gen_id(KSN$GEN_RPS_PROJ,1) as ID from RDB$DATABASE");
        gen->ExecQuery();
        id = gen->FieldByName("ID").AsInteger();
        gen->Close();
        auto insert = Query("insert into KSN$RPS_PROJ (RPSID,ID,Name,GID)values(:RPSID,:ID,:Name,:GID)");
        insert->ParamByName("ID").SetAsInteger(id);
        insert->ParamByName("NAME").SetAsString(name);
        insert->ParamByName("GID").SetAsInteger(gid);
        insert->ExecQuery();
    });
    return id;
}

void TIBaseClassLoader::RenameProject(int id, const std::string& name)
{
    m_store.Write([&] {
        auto query = Query("update KSN$RPS_PROJ set Name=:Name  where RPSID=:RPSID and ID=:ID");
        query->ParamByName("NAME").SetAsString(name);
        query->ParamByName("ID").SetAsInteger(id);
        query->ExecQuery();
    });
}

void TIBaseClassLoader::DeleteProjectItem(int projID, const std::string& objName, char style, int objID)
{
    m_store.Write([&] {
        std::unique_ptr<db::TIBSQL> query;
        if (style == 'P') {
            // Sub-projects go with their project, deepest first: left behind
            // they would be unreachable from the tree.
            std::vector<int> doomed{projID};
            // The loop re-reads doomed.size() on each pass, so ids appended for sub-projects are
            // searched in turn. For example, project 5 with child 7, whose own child is 9, gives
            // doomed {5,7,9}.
            for (size_t i = 0; i < doomed.size(); ++i) {
                auto sub = Query("select ID from KSN$RPS_PROJ where RPSID=:RPSID and GID=:GID");
                sub->ParamByName("GID").SetAsInteger(doomed[i]);
                for (sub->ExecQuery(); !sub->Eof(); sub->Next())
                    doomed.push_back(sub->FieldByName("ID").AsInteger());
                sub->Close();
            }
            // The loop runs from the end down to index 1, so deeper projects go before their
            // parents. Index 0, projID itself, is removed by the statement built next, which
            // shares the binding of ID below.
            for (size_t i = doomed.size(); i-- > 1;) {
                auto del = Query("delete from KSN$RPS_PROJ  where RPSID=:RPSID and ID=:ID");
                del->ParamByName("ID").SetAsInteger(doomed[i]);
                del->ExecQuery();
            }
            query = Query("delete from KSN$RPS_PROJ  where RPSID=:RPSID and ID=:ID");
        } else if (objID >= 0) {
            query = Query("delete from KSN$RPS_ITEM  where PROJID=:ID and ObjID=:ObjID and OBJSTYLE=:STYLE");
            query->ParamByName("OBJID").SetAsInteger(objID);
        } else {
            query = Query("delete from KSN$RPS_ITEM  where PROJID=:ID and ObjName=:ObjName and OBJSTYLE=:STYLE");
            query->ParamByName("OBJNAME").SetAsString(objName);
        }
        // ID is projID in all three statements: the project's own id for 'P', and the owning
        // PROJID for items.
        query->ParamByName("ID").SetAsInteger(projID);
        // Only the item deletes name :STYLE.
        if (style != 'P')
            query->ParamByName("STYLE").SetAsString(std::string(1, style));
        query->ExecQuery();
    });
}

std::unique_ptr<script::TDataLoader> TIBaseClassLoader::GetProjectContents(int projID)
{
    m_store.StartWork();
    // Three unioned groups: sub-projects (OBJORDER 1, style 'P', position 0), class items with
    // their root class and current lock holder, and other items. Ordering by 1, 5, 3 puts
    // sub-projects first, then items by ItemPos, then by name.
    auto query = Query(
        "select 1 OBJORDER, ID, Name, 'P' ObjStyle, 0, cast('' as varchar(31)) as ROOTCLASS, cast('' as "
        "varchar(31)) as UsName from KSN$RPS_PROJ where RPSID=:RPSID and GID=:ProjID union select 2 OBJORDER, 0, "
        "I.ObjName, I.ObjStyle, I.ItemPos, R.ROOTCLASS, U.UsName from KSN$RPS_ITEM I   left outer join "
        "KSN$CLASSROOT(I.ObjName,:RPSID) R on 1=1   left outer join KSN$RPS_OBJ U on U.RPSID=:RPSID and "
        "UPPER(U.NAME)=UPPER(I.ObjName) and U.IsLock=1 and U.History=0   where ProjID=:ProjID and I.ObjStyle='C' "
        "union select 2 OBJORDER, ObjID, ObjName, ObjStyle, ItemPos, cast('' as varchar(31)), cast('' as "
        "varchar(31)) from KSN$RPS_ITEM where ObjStyle<>'C' and ProjID=:ProjID order by 1, 5, 3");
    query->ParamByName("PROJID").SetAsInteger(projID);
    return m_store.Open(std::move(query));
}

int TIBaseClassLoader::OwnWorkingCopy(const std::string& name)
{
    // Pub 0 gives the caller his own working copy, else the published row.
    auto query = Query("select OBJID, IsLock from KSN$GETCLASSID(:RpsID,:Name,0)");
    query->ParamByName("NAME").SetAsString(name);
    query->ExecQuery();
    // A row with IsLock 0 is the published version, returned when the caller holds no copy. Only
    // IsLock 1 counts as owned.
    const bool own = !query->Eof() && query->FieldByName("ISLOCK").AsInteger() == 1;
    const int id = own ? query->FieldByName("OBJID").AsInteger() : 0;
    query->Close();
    if (!own)
        throw base::Exception("Class " + name + " is not checked out by " + m_store.CurUser());
    return id;
}

// Writes only into the caller's working copy; OwnWorkingCopy throws otherwise, and Write undoes
// the operation.
void TIBaseClassLoader::SaveFormData(const std::string& name, base::TStream* formData, const std::string& notes)
{
    m_store.Write([&] {
        const int id = OwnWorkingCopy(name);
        auto query = Query("update KSN$RPS_OBJ set FormData=:FormData, ObjNotes=:ObjNotes where RPSID=:RPSID and "
                           "ID=:ID and ISLOCK=1 and HISTORY=0");
        query->ParamByName("ID").SetAsInteger(id);
        if (formData) {
            // The stream is rewound so all of it is saved, whatever position the caller left it
            // at.
            formData->SetPosition(0);
            query->ParamByName("FORMDATA").SetAsBlob(component::FormDataForSave(formData->ReadAll()));
        } else {
            // A null stream stores FormData as null. ObjNotes is always overwritten, even with an
            // empty string.
            query->ParamByName("FORMDATA").Clear();
        }
        query->ParamByName("OBJNOTES").SetAsBlob(notes);
        query->ExecQuery();
    });
}

// kinds is pasted into the IN list as text, so it must be a comma list of IsProp integers such as
// "0,2".
void TIBaseClassLoader::ClearMembers(int objID, const std::string& kinds)
{
    auto remove = Query("delete from KSN$RPS_FUNC where RPSID=:RPSID and OBJID=:OBJID and IsLock=1 and "
                        "History=0 and IsProp in (" + kinds + ")");
    remove->ParamByName("OBJID").SetAsInteger(objID);
    remove->ExecQuery();
}

// Inserts a working-copy member (IsLock 1, History 0) with no text or arguments. SaveProperties
// uses it with IsProp 1 and SaveFunctions with IsProp 2.
void TIBaseClassLoader::AddValueMember(int objID, int isProp, const std::string& varName, const std::string& name,
                                       int objValue)
{
    auto insert = Query("insert into KSN$RPS_FUNC (RPSID,OBJID,IsLock,History,VarName,Name,ObjValue,IsProp)"
                        "values(:RPSID,:OBJID,1,0,:VarName,:Name,:ObjValue,:IsProp)");
    insert->ParamByName("OBJID").SetAsInteger(objID);
    insert->ParamByName("ISPROP").SetAsInteger(isProp);
    insert->ParamByName("VARNAME").SetAsString(varName);
    insert->ParamByName("NAME").SetAsString(name);
    insert->ParamByName("OBJVALUE").SetAsInteger(objValue);
    insert->ExecQuery();
}

void TIBaseClassLoader::SaveFunctions(const std::string& name, const TClassItems& items)
{
    m_store.Write([&] {
        const int id = OwnWorkingCopy(name);
        // Functions (0) and variables (2) are replaced wholesale: any member absent from items is
        // gone after the save. Properties (1) are untouched.
        ClearMembers(id, "0,2");
        auto insert = Query("insert into KSN$RPS_FUNC (RPSID,OBJID,IsLock,History,VarName,Name,xText,xArgs,IsProp)"
                            "values(:RPSID,:OBJID,1,0,:VarName,:Name,:xText,:xArgs,0)");
        for (const TClassFunction& f : items.Functions) {
            // A single prepared insert is re-executed for each function, with its parameters
            // rebound each time.
            insert->ParamByName("OBJID").SetAsInteger(id);
            insert->ParamByName("VARNAME").SetAsString(f.VarName);
            insert->ParamByName("NAME").SetAsString(f.Name);
            // Text and arguments are stored with CR LF line endings whatever the editor used.
            insert->ParamByName("XTEXT").SetAsBlob(base::ToCrLf(f.Text));
            insert->ParamByName("XARGS").SetAsBlob(base::ToCrLf(f.Args));
            insert->ExecQuery();
        }
        // A variable is stored with an empty Name and its ObjID in ObjValue.
        for (const TClassVariable& v : items.Variables)
            AddValueMember(id, 2, v.Name, "", v.ObjID);
    });
}

void TIBaseClassLoader::SaveProperties(const std::string& name, const std::vector<TPropertyValue>& items)
{
    m_store.Write([&] {
        const int id = OwnWorkingCopy(name);
        // All of the copy's properties are replaced by items, so an empty list removes them all.
        ClearMembers(id, "1");
        for (const TPropertyValue& p : items) {
            // "Component:Property"; without a colon the whole entry is the property.
            const auto colon = p.Entry.find(':');
            const std::string varName = colon == std::string::npos ? std::string() : p.Entry.substr(0, colon);
            const std::string propName = colon == std::string::npos ? p.Entry : p.Entry.substr(colon + 1);
            // The property name is cut to 31 characters. "Button1:Caption" gives VarName Button1
            // and Name Caption, while "Caption" gives an empty VarName.
            AddValueMember(id, 1, varName, propName.substr(0, 31), p.ObjID);
        }
    });
}

// These delegate to the store, so they cover every repository opened from the same store, not just
// this one.
void TIBaseClassLoader::StartTransaction()
{
    m_store.StartWork();
}

void TIBaseClassLoader::Commit()
{
    m_store.Commit();
}

void TIBaseClassLoader::Rollback()
{
    m_store.Rollback();
}

void TIBaseClassLoader::CreateClass(const std::string& name, const std::string& parentName)
{
    m_store.Write([&] {
        const std::string rps = std::to_string(m_rpsID);
        // ObjGen on the repository row is the class id counter. It is bumped, then read back in
        // the same transaction, so 41 becomes 42 and the class gets id 42. The id is put into the
        // text, so Query binds nothing here.
        Query("update KSN$RPS set ObjGen=ObjGen+1 where ID=" + rps)->ExecQuery();
        auto gen = Query("select ObjGen from KSN$RPS where ID=" + rps);
        gen->ExecQuery();
        const int id = gen->FieldByName("OBJGEN").AsInteger();
        gen->Close();
        // Both rows share one ID: a published row (IsLock 0) and a working copy (IsLock 1) held by
        // the connected user, so a new class starts out checked out.
        for (const char* sql :
             {"insert into KSN$RPS_OBJ (IsLock, ID, RPSID, PARENTNAME, NAME, HISTORY)  values (0, :ID, :RPSID, "
              ":PARENTNAME, :NAME, 0 )",
              "insert into KSN$RPS_OBJ (IsLock, ID, RPSID, PARENTNAME, NAME, HISTORY, UsName, UsDate)  values (1, "
              ":ID, :RPSID, :PARENTNAME, :NAME, 0, USER, 'now' )"}) {
            auto insert = Query(sql);
            insert->ParamByName("ID").SetAsInteger(id);
            insert->ParamByName("PARENTNAME").SetAsString(parentName);
            insert->ParamByName("NAME").SetAsString(name);
            insert->ExecQuery();
        }
    });
}

void TIBaseClassLoader::CheckIn(const std::string& name, const std::string& comment, base::TDateTime date)
{
    m_store.Write([&] {
        const std::string upName = UpperCase(name);
        // A class deleted while someone held a working copy comes back with
        // the copy: the holder's edits are published rather than lost.
        auto check = Query("select W.ID from KSN$RPS_OBJ W where W.RpsID=:RPSID and UPPER(W.NAME)=:NAME and "
                           "W.History=0 and W.IsLock=1");
        check->ParamByName("NAME").SetAsString(upName);
        check->ExecQuery();
        const bool hasCopy = !check->Eof();
        check->Close();
        // With no working copy there is nothing to publish, and the call changes nothing.
        if (!hasCopy)
            return;

        // Archives the current published row first. Its History becomes one past the class's
        // highest, and it records the copy holder, the comment and the date, where 0 means the
        // server's current time. Run after the publish step, this update would archive the row
        // that step had just made current.
        auto old = Query(std::string("update KSN$RPS_OBJ U set\r\n History=(select MAX(History)+1 from KSN$RPS_OBJ "
                                     "where RPSID=U.RPSID and ID=U.ID and IsLock=0),\r\n UsName =(select USNAME from "
                                     "KSN$RPS_OBJ where RPSID=U.RPSID and ID=U.ID and IsLock=1 and History=0),\r\n "
                                     "ObjChanges = :ObjChanges,")
            + (date != 0 ? " UsDate = :UsDate" : " UsDate = 'now'")
            + " where RpsID = :RPSID and History=0 and IsLock=0"
              " and ID=(select ID from KSN$RPS_OBJ where RpsID = :RPSID and UPPER(NAME) = :NAME and History=0 and "
              "IsLock=1)");
        if (comment.empty())
            old->ParamByName("OBJCHANGES").Clear();
        else
            old->ParamByName("OBJCHANGES").SetAsBlob(comment);
        if (date != 0)
            old->ParamByName("USDATE").SetAsDateTime(date);
        old->ParamByName("NAME").SetAsString(upName);
        old->ExecQuery();

        auto read = Query("select FormData from KSN$RPS_OBJ where RpsID = :RPSID and UPPER(NAME) = :NAME and "
                          "History=0 and IsLock=1");
        read->ParamByName("NAME").SetAsString(upName);
        read->ExecQuery();
        // Reading no row leaves the buffer empty, which publishes a null design.
        const std::string buffer = read->Eof() ? std::string() : read->FieldByName("FORMDATA").AsBlob();
        read->Close();

        // Turns the copy into the published row: IsLock 0, holder and date cleared, and the design
        // rebuilt through FormDataToResource and CompressFormData.
        auto publish = Query("update KSN$RPS_OBJ U set FormData=:FormData, IsLock=0, UsName = '', UsDate = null "
                             "where RpsID = :RPSID and UPPER(NAME) = :NAME and History=0 and IsLock=1");
        if (buffer.empty())
            publish->ParamByName("FORMDATA").Clear();
        else
            publish->ParamByName("FORMDATA").SetAsBlob(
                component::CompressFormData(component::FormDataToResource(buffer, kFormResourceName)));
        publish->ParamByName("NAME").SetAsString(upName);
        publish->ExecQuery();
        m_store.CodeChanged(m_rpsID, name);
    });
}

void TIBaseClassLoader::CheckOut(const std::string& name, const std::string& userName, base::TDateTime date)
{
    m_store.Write([&] {
        const std::string upName = UpperCase(name);
        // Binds UPNAME, executes, and hands the statement back so a select can be read from.
        auto run = [&](std::unique_ptr<db::TIBSQL> query) {
            query->ParamByName("UPNAME").SetAsString(upName);
            query->ExecQuery();
            return query;
        };
        // The notes travel with the copy: the editor saves back what it read
        // and the check-in publishes the copy's notes, so a copy without them
        // would erase the class's notes on the next commit.
        run(Query("insert into KSN$RPS_OBJ (RPSID,ID,History,Name,ParentName,IsLock,ObjNotes)\r\n  select "
                  "RPSID,ID,0,Name,ParentName,1,ObjNotes from KSN$RPS_obj\r\n    where RPSID=:RPSID and "
                  "UPPER(Name)=:UpName and IsLock=0 and History=0"));

        // The design is read from the published row and stored in the new copy after
        // FormDataForCheckOut converts it. This runs even when the buffer is empty.
        auto read = run(Query("select FormData from KSN$RPS_OBJ where RPSID=:RPSID and UPPER(Name)=:UpName and "
                              "IsLock=0 and History=0"));
        const std::string buffer = read->Eof() ? std::string() : read->FieldByName("FORMDATA").AsBlob();
        read->Close();

        auto store = Query("update KSN$RPS_OBJ set FormData=:FormData where RPSID=:RPSID and UPPER(Name)=:UpName and "
                           "IsLock=1 and History=0");
        store->ParamByName("FORMDATA").SetAsBlob(component::FormDataForCheckOut(buffer));
        run(std::move(store));

        // An empty userName records the connected user, and a zero date the server's current time.
        auto holder = Query(std::string("update KSN$RPS_obj set")
            + (userName.empty() ? " UsName = (select USER from RDB$DATABASE)," : " UsName = :UsName,")
            + (date != 0 ? " UsDate=:UsDate" : " UsDate='now'")
            + "  where RpsID = :RPSID and UPPER(NAME) = :UPNAME and History=0 and IsLock=1");
        if (!userName.empty())
            holder->ParamByName("USNAME").SetAsString(userName);
        if (date != 0)
            holder->ParamByName("USDATE").SetAsDateTime(date);
        run(std::move(holder));

        // Copies the published row's members as working-copy members (IsLock 1) under the same
        // OBJID, since both rows share the class ID.
        run(Query("insert into KSN$RPS_FUNC (RPSID,OBJID,History,VarName,Name,IsLock,xText,xArgs,IsProp,ObjValue)\r\n "
                  " select RPSID,OBJID,0,VarName,Name,1,xText,xArgs,IsProp,ObjValue from KSN$RPS_FUNC\r\n    where "
                  "RPSID=:RPSID and IsLock = 0 and History = 0 and  ObjID=(select ID from KSN$RPS_obj where "
                  "RPSID=:RPSID and IsLock = 0 and History = 0 and UPPER(Name)=:UpName)"));
    });
}

void TIBaseClassLoader::UndoCheckOut(const std::string& name)
{
    m_store.Write([&] {
        // Only working-copy rows go. The published row stays, so the class reads as of its last
        // check-in.
        auto query = Query("delete from KSN$RPS_obj\r\n  where RPSID=:RPSID and UPPER(Name)=:UpName and IsLock=1 and "
                           "History=0");
        query->ParamByName("UPNAME").SetAsString(UpperCase(name));
        query->ExecQuery();
        // The engine may run the discarded copy (it is loaded on save).
        m_store.CodeChanged(m_rpsID, name);
    });
}

void TIBaseClassLoader::RenameClass(const std::string& oldName, const std::string& newName, bool applyToReferences)
{
    m_store.Write([&] {
        // Renaming runs as check-out, rename of the copy, then check-in, so the new name lands in
        // the published row and the old row is archived under the old name. The check-in looks the
        // copy up by its new name.
        CheckOut(oldName, "", 0);
        auto rename = Query("update KSN$RPS_obj set Name=:Name\r\n  where RPSID=:RPSID and UPPER(Name)=:UpName and "
                            "IsLock=1 and History=0");
        rename->ParamByName("NAME").SetAsString(newName);
        rename->ParamByName("UPNAME").SetAsString(UpperCase(oldName));
        rename->ExecQuery();
        CheckIn(newName, "", 0);
        // The old name goes from the engine as a deleted class's does.
        m_store.CodeChanged(m_rpsID, oldName);
        if (!applyToReferences)
            return;
        // ParentName is written upper-case, as GetChildClasses looks it up.
        auto children = Query("update KSN$RPS_obj set ParentName=:Name\r\n  where RPSID=:RPSID and "
                              "ParentName=:OldName and History=0");
        children->ParamByName("NAME").SetAsString(UpperCase(newName));
        children->ParamByName("OLDNAME").SetAsString(UpperCase(oldName));
        children->ExecQuery();
        // Class items name the class; they are the class's own repository's.
        auto items = Query("update KSN$RPS_ITEM set ObjName=:NewName\r\n  where UPPER(ObjName)=:OldName and "
                           "ObjStyle='C' and ProjID in (select ID from KSN$RPS_PROJ where RPSID=:RPSID)");
        items->ParamByName("NEWNAME").SetAsString(newName);
        items->ParamByName("OLDNAME").SetAsString(UpperCase(oldName));
        items->ExecQuery();
        // Filter and table-view entries are matched on EXTRA1 across all repositories; this
        // statement names no RPSID.
        auto filters = Query("update KSN$TRANSLATE_SYS set EXTRA1=:NewName\r\n where UPPER(EXTRA1)=:OldName and ( ID "
                             "in ( select ID from KSN$FILTER ) or ID in ( select ID from KSN$TABLEVIEW_CLASS ) )");
        filters->ParamByName("NEWNAME").SetAsString(newName);
        filters->ParamByName("OLDNAME").SetAsString(UpperCase(oldName));
        filters->ExecQuery();
    });
}

// Archives the published row as check-in does, recording the current user and time, so no current
// published row remains. A working copy is left alone, which is what lets a later check-in restore
// the class.
void TIBaseClassLoader::DeleteClass(const std::string& name)
{
    m_store.Write([&] {
        auto query = Query("update KSN$RPS_obj U set\r\n History=(select MAX(History)+1 from KSN$RPS_obj where "
                           "RPSID=U.RPSID and ID=U.ID and IsLock=0),\r\n UsName =(select USER from RDB$DATABASE), "
                           "UsDate = 'now' where RpsID = :RPSID and History=0 and IsLock=0   and UPPER(NAME) = :NAME");
        query->ParamByName("NAME").SetAsString(UpperCase(name));
        query->ExecQuery();
        m_store.CodeChanged(m_rpsID, name);
    });
}

// Lists archived published versions only (History not 0), newest first. classID is formatted into
// the text.
std::unique_ptr<script::TDataLoader> TIBaseClassLoader::GetHistory(int classID)
{
    m_store.StartWork();
    // Ids are per repository: another repository's class of the same id is
    // not this class's past.
    auto query = Query("select History, Name, ObjChanges, UsName, UsDate from KSN$RPS_OBJ where ID=" +
                       std::to_string(classID) + " and RPSID=:RPSID and IsLock=0 and History <> 0 order by UsDate DESC");
    return m_store.Open(std::move(query));
}

} // namespace orv::repository
