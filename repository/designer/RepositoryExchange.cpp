/*
 * Moves repository classes and projects between the store and an XML data file held by an
 * IDesignerDataExchange. Export writes a class and then each ancestor as a CLASS element carrying
 * design data, notes, functions and object-valued members, with local object ids turned into
 * exchange references. A project is written under its ancestors' PROJECT elements, and its items
 * pull in their classes, masters and objects. Import reads CLASS elements into TImportClass
 * records and lets the exchange see any class whose code would change. It then writes each class,
 * ancestors first, while projects and their items are matched by name and inserted only when
 * missing. The exchange is one program-wide slot reached through DesignerDataExchange, and
 * ExportClasses refuses to run while it is empty.
 */
#include "repository/designer/RepositoryExchange.h"

#include "core/XMLTree.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"
#include "platform/db/IBSQL.h"
#include "repository/IBaseRPSLoader.h"
#include "repository/designer/ClassEditorCore.h"
#include "repository/designer/SysDesigner.h"

#include <set>
#include <tuple>
#include <vector>

namespace orv::repository::designer {

using namespace orv::platform;
using base::Exception;
using base::UpperCase;
using core::TXMLNode;

namespace {

// Thrown by ImportRepositorySection both when no waiting class can go next (a parent cycle) and
// when a class is held checked out.
constexpr const char* CannotBuildClassTree = "Cannot build class tree.";
// Object titles are cut to this width when stored as project item names, so a 40-character title
// keeps its first 31 characters.
constexpr size_t MemberNameLength = 31;

// Only the node's tag is upper-cased, so callers must pass tag in upper case: "Project" in a file
// matches "PROJECT".
bool IsTag(const TXMLNode* node, const char* tag)
{
    return UpperCase(node->GetTagName()) == tag;
}

// The pointers are gathered before the caller's loop runs, so a caller that frees or adds children
// while walking still visits the children that were there at the start.
std::vector<TXMLNode*> Children(const TXMLNode* node)
{
    std::vector<TXMLNode*> out;
    for (int i = 0; i < node->GetChildCount(); ++i)
        out.push_back(node->GetChild(i));
    return out;
}

std::string ReadClassText(TXMLNode* element, const std::string& tag)
{
    return core::XMLReadText(element, tag);
}

// XMLWriteText takes a stream, so the text is wrapped in a memory stream first.
void WriteText(TXMLNode* parent, const std::string& tag, const std::string& text)
{
    base::TMemoryStream stream(text);
    core::XMLWriteText(parent, tag, stream);
}

// A class as the file holds it.
struct TImportClass
{
    // Name and ParentName are kept as the file spells them; comparisons elsewhere upper-case them.
    std::string Name;
    std::string ParentName;
    std::string Notes;
    // Raw design bytes from the DATA element; empty when the file has none.
    std::string DesignStream;
    TClassItems Items;
    // Each entry is keyed "VARNAME:NAME" and holds the local object id, which is 0 when the file's
    // object is not in this database.
    std::vector<TObjectIDProp> Props;
};

// Maps every object reference through the exchange as it reads, then passes each property key to
// CheckObjectIDKey only after all children are read.
TImportClass ReadImportClass(TXMLNode* element, IDesignerDataExchange& exchange)
{
    TImportClass ic;
    ic.Name = element->GetAttribute("NAME");
    ic.ParentName = element->GetAttribute("PARENT");
    for (TXMLNode* child : Children(element)) {
        if (IsTag(child, "OBJECT_PROPERTY")) {
            const std::string key = child->GetAttribute("VARNAME") + ":" + child->GetAttribute("NAME");
            const std::string ref = child->GetAttribute("OBJVALUE");
            // An object this database lacks becomes 0: the file's id would
            // name some other local object.
            const int id = exchange.LocalObjectId(ref);
            if (id == 0)
                exchange.LogWarning("Class " + ic.Name + ": object " + ref + " of " + key + " is not in this database");
            ic.Props.push_back({key, id});
        } else if (IsTag(child, "OBJECT_VARIABLE")) {
            const std::string ref = child->GetAttribute("OBJVALUE");
            int id = 0;
            if (!ref.empty()) {
                id = exchange.LocalObjectId(ref);
                if (id == 0)
                    exchange.LogWarning("Class " + ic.Name + ": object " + ref + " of variable " +
                                        child->GetAttribute("VARNAME") + " is not in this database");
            }
            ic.Items.Variables.push_back({child->GetAttribute("VARNAME"), id});
        } else if (IsTag(child, "FUNCTION")) {
            ic.Items.Functions.push_back({child->GetAttribute("VARNAME"), child->GetAttribute("NAME"),
                                         ReadClassText(child, "TEXT"), child->GetAttribute("ARGUMENTS")});
        } else if (IsTag(child, "DATA")) {
            // If several DATA elements exist, the last one read becomes the design stream.
            base::TMemoryStream stream;
            core::XMLReadStream(child, stream);
            ic.DesignStream = stream.Data();
        }
    }
    // NOTES is read from the class element itself, not from a child loop entry.
    ic.Notes = ReadClassText(element, "NOTES");
    for (const TObjectIDProp& p : ic.Props)
        CheckObjectIDKey(p.Key);
    return ic;
}

// True when the file brings code that would run here: a new class with
// procedures, the library every script sees, or a stored class given
// another parent or other procedures.
bool ChangesStoredCode(IDesignClassLoader& rps, const TImportClass& ic)
{
    // A class not yet stored counts as new code only when it brings functions or is named SYSLIB,
    // so a new class "Panel" with no functions returns false.
    std::string parent;
    {
        std::unique_ptr<script::TDataLoader> cursor = rps.ReadClass(ic.Name, 0, 0);
        if (cursor->Eof()) {
            cursor->Close();
            return !ic.Items.Functions.empty() || UpperCase(base::Trim(ic.Name)) == "SYSLIB";
        }
        parent = cursor->ReadString("PARENTNAME");
        cursor->Close();
    }
    // Parents compare without case or surrounding blanks: " base" and "BASE" match, while "BASE"
    // and "" do not.
    if (UpperCase(base::Trim(parent)) != UpperCase(base::Trim(ic.ParentName)))
        return true;
    // Line ends, and blanks after the last line that the file's text
    // elements add, are not code.
    const auto text = [](const std::string& t) { return base::ToCrLf(base::TrimRight(t)); };
    using TCode = std::multiset<std::tuple<std::string, std::string, std::string, std::string>>;
    // Multisets make member order irrelevant but keep duplicates: two identical functions in the
    // file against one stored copy count as a change.
    TCode stored, imported;
    std::unique_ptr<script::TDataLoader> members = rps.ReadMembers(ic.Name, 0, 0);
    for (; !members->Eof(); members->Next())
        stored.insert({UpperCase(members->ReadString("VARNAME")), UpperCase(members->ReadString("NAME")),
                       text(members->ReadString("XARGS")), text(members->ReadString("XTEXT"))});
    members->Close();
    for (const TClassFunction& f : ic.Items.Functions)
        imported.insert({UpperCase(f.VarName), UpperCase(f.Name), text(f.Args), text(f.Text)});
    return stored != imported;
}

// Keeps only CLASS children, in file order; ImportRepositorySection reorders them later.
std::vector<TImportClass> ReadImportClasses(TXMLNode* section, IDesignerDataExchange& exchange)
{
    std::vector<TImportClass> list;
    for (TXMLNode* child : Children(section))
        if (IsTag(child, "CLASS"))
            list.push_back(ReadImportClass(child, exchange));
    return list;
}

// Runs over the whole list before any class is written, so the exchange sees every code change
// first.
void CheckClassCode(IDesignClassLoader& rps, const std::vector<TImportClass>& list, IDesignerDataExchange& exchange)
{
    for (const TImportClass& ic : list)
        if (ChangesStoredCode(rps, ic))
            exchange.ReplaceClassCode(ic.Name);
}

// False when somebody holds the class checked out.
bool ImportClass(TIBaseRPSLoader& store, const std::shared_ptr<IDesignClassLoader>& repository, TImportClass& ic,
                 IDesignerDataExchange& exchange)
{
    IDesignClassLoader& rps = *repository;
    TRepositoryWrite import(rps);
    {
        // Any non-empty USNAME refuses the import, the current user's own hold included; the name
        // is not trimmed here.
        std::unique_ptr<script::TDataLoader> cursor = rps.ReadClass(ic.Name, 0, 2);
        const bool exists = !cursor->Eof();
        const std::string holder = exists ? cursor->ReadString("USNAME") : std::string();
        cursor->Close();
        if (!exists) {
            rps.CreateClass(ic.Name, ic.ParentName);
        } else if (!holder.empty()) {
            exchange.LogWarning("Class " + ic.Name + " is locked");
            return false;
        } else {
            // An existing free class is checked out to the current user so that the CheckIn below
            // publishes the replacement.
            rps.CheckOut(ic.Name, store.CurUser(), 0);
            exchange.Log("Class replaced " + ic.Name);
        }
    }
    // The design is rewritten only when there is both design data and at least one object-id
    // property, and a factory for the class can create a designer.
    if (!ic.DesignStream.empty() && !ic.Props.empty()) {
        TDesignerFactory* factory = FindDesignerFactory(&rps, ic.Name);
        if (factory && factory->CanCreate()) {
            // The parent chain with its designers, so that the design read
            // and written again stays a difference from its ancestors.
            TClassEditorCore chain(nullptr);
            auto container = NewClassContainer<TMyObjText>();
            container->Name = UpperCase(ic.Name);
            container->Repository = repository;
            const std::string parent = UpperCase(ic.ParentName);
            // A parent named like the class itself is not loaded, so the chain never loads the
            // class as its own parent.
            if (!parent.empty() && parent != container->Name)
                container->Parent = chain.LoadClass(repository, parent, true);
            container->SetDesigner(factory->CreateDesigner(nullptr));
            // With no designer, DesignStream stays exactly as the file had it.
            if (IKestrinClassInterface* designer = container->Designer()) {
                container->DesignStream = ic.DesignStream;
                container->LoadDesign(designer->GetRoot());
                TCustomSysDesigner::SetObjectIDProps(designer, ic.Props);
                ic.DesignStream = container->SaveDesign();
            }
        }
    }
    // An empty design passes nullptr, so SaveFormData receives no form rather than an empty
    // stream.
    base::TMemoryStream form(ic.DesignStream);
    rps.SaveFormData(ic.Name, ic.DesignStream.empty() ? nullptr : &form, ic.Notes);
    rps.SaveFunctions(ic.Name, ic.Items);
    // Properties whose object was missing are saved with id 0, matching what ReadImportClass
    // logged.
    std::vector<TPropertyValue> props;
    for (const TObjectIDProp& p : ic.Props)
        props.push_back({p.Key, p.ObjID});
    rps.SaveProperties(ic.Name, props);
    // The check-in comment is fixed, and the write is committed only after the check-in returns.
    rps.CheckIn(ic.Name, "Source Imported.", 0);
    import.Commit();
    return true;
}

// Binds integers and then strings by name and returns the first column of the first row, or 0 when
// there is no row. found tells these apart: a lookup that finds id 0 and one that finds nothing
// both return 0.
int ScalarInt(TIBaseRPSLoader& store, const std::string& sql, const std::vector<std::pair<std::string, int>>& ints,
              const std::vector<std::pair<std::string, std::string>>& strings = {}, bool* found = nullptr)
{
    auto q = store.NewQuery(sql);
    for (const auto& [name, value] : ints)
        q->ParamByName(name).SetAsInteger(value);
    for (const auto& [name, value] : strings)
        q->ParamByName(name).SetAsString(value);
    q->ExecQuery();
    const bool any = !q->Eof();
    const int value = any ? q->Fields(0).AsInteger() : 0;
    q->Close();
    if (found)
        *found = any;
    return value;
}

void ImportProject(TIBaseRPSLoader& store, IDesignClassLoader& repository, TXMLNode* element, int parentID,
                   IDesignerDataExchange& exchange)
{
    const std::string name = element->GetAttribute("NAME");
    bool found = false;
    // A project is matched by upper-cased name under its parent id within this repository, so one
    // name may exist under different parents.
    int id = ScalarInt(store, "select ID from KSN$RPS_PROJ where UPNAME=:NAME and GID=:GID and RPSID=:RPSID",
                       {{"GID", parentID}, {"RPSID", repository.GetRpsID()}}, {{"NAME", UpperCase(name)}}, &found);
    if (!found) {
        // A new id comes from the generator before the insert, because child projects and items
        // need it.
        id = ScalarInt(store, "select gen_id( KSN$GEN_RPS_PROJ, 1 ) ID from RDB$DATABASE", {});
        auto insert = store.NewQuery("insert into KSN$RPS_PROJ (RPSID,ID,NAME,GID,PROJNOTES) values "
                                     "(:RPSID,:ID,:NAME,:GID,:PROJNOTES)");
        insert->ParamByName("RPSID").SetAsInteger(repository.GetRpsID());
        insert->ParamByName("ID").SetAsInteger(id);
        insert->ParamByName("NAME").SetAsString(name);
        insert->ParamByName("GID").SetAsInteger(parentID);
        const std::string notes = element->GetAttribute("NOTES");
        // Empty notes are stored as NULL rather than as an empty string.
        if (notes.empty())
            insert->ParamByName("PROJNOTES").Clear();
        else
            insert->ParamByName("PROJNOTES").SetAsString(notes);
        insert->ExecQuery();
    }
    for (TXMLNode* child : Children(element)) {
        // Nested projects recurse with this project's id as their parent, so the tree is matched
        // level by level.
        if (IsTag(child, "PROJECT")) {
            ImportProject(store, repository, child, id, exchange);
            continue;
        }
        if (!IsTag(child, "PROJECT_ITEM"))
            continue;
        // The object part and the class or master part of one PROJECT_ITEM are handled
        // independently, so a single element can add two rows.
        const std::string ref = child->GetAttribute("OBJECTID");
        if (!ref.empty()) {
            const int local = exchange.LocalObjectId(ref);
            if (local == 0) {
                exchange.LogWarning("Project " + name + ": object " + ref + " is not in this database");
            } else if (ScalarInt(store, "select count(*) from KSN$RPS_ITEM where ProjID=:PROJID and ObjStyle='O' and "
                                        "ObjID=:OBJID",
                                 {{"PROJID", id}, {"OBJID", local}}) == 0) {
                // A missing OBJ row gives an empty item name; otherwise the title is cut to
                // MemberNameLength.
                auto title = store.NewQuery("select TITLE from OBJ where ID=:ID");
                title->ParamByName("ID").SetAsInteger(local);
                title->ExecQuery();
                const std::string text = title->Eof() ? std::string() : title->Fields(0).AsString();
                title->Close();
                auto insert = store.NewQuery("insert into KSN$RPS_ITEM ( ProjID, ObjStyle, ObjID, ObjName) "
                                             "values(:ProjID,:ObjStyle,:ObjID,:ObjName)");
                insert->ParamByName("PROJID").SetAsInteger(id);
                insert->ParamByName("OBJSTYLE").SetAsString("O");
                insert->ParamByName("OBJID").SetAsInteger(local);
                insert->ParamByName("OBJNAME").SetAsString(text.substr(0, MemberNameLength));
                insert->ExecQuery();
            }
        }
        const std::string xclass = child->GetAttribute("XCLASS");
        const std::string master = child->GetAttribute("MASTERNAME");
        if (xclass.empty() && master.empty())
            continue;
        // MASTERNAME wins when both are set: XCLASS="A" with MASTERNAME="B" adds an 'M' row named
        // "B".
        const std::string style = master.empty() ? "C" : "M";
        const std::string objName = master.empty() ? xclass : master;
        // The duplicate test compares OBJNAME exactly, without upper-casing.
        if (ScalarInt(store, "select count(*) from KSN$RPS_ITEM where ProjID=:PROJID and OBJSTYLE=:OBJSTYLE and "
                             "OBJNAME=:OBJNAME",
                      {{"PROJID", id}}, {{"OBJSTYLE", style}, {"OBJNAME", objName}}) == 0) {
            auto insert = store.NewQuery("insert into KSN$RPS_ITEM ( ProjID, ObjStyle, ObjName) "
                                         "values(:ProjID,:ObjStyle,:ObjName)");
            insert->ParamByName("PROJID").SetAsInteger(id);
            insert->ParamByName("OBJSTYLE").SetAsString(style);
            insert->ParamByName("OBJNAME").SetAsString(objName);
            insert->ExecQuery();
        }
    }
}

} // namespace

// A function-local static gives a single slot shared by every caller. It stays null until
// something assigns it.
std::unique_ptr<IDesignerDataExchange>& DesignerDataExchange()
{
    static std::unique_ptr<IDesignerDataExchange> exchange;
    return exchange;
}

// Walks from the class up its parents, replacing each CLASS element of the same name in section.
// The done set ends the walk on a name already written: for C→B→A with A's parent empty it writes
// three elements, and if A's parent were C it stops after A.
void ExportClass(IDesignClassLoader& repository, TXMLNode* section, const std::string& name,
                 IDesignerDataExchange& exchange)
{
    std::set<std::string> done;
    for (std::string upper = UpperCase(name); !upper.empty() && done.insert(upper).second;) {
        std::unique_ptr<script::TDataLoader> cursor = repository.ReadClass(upper, 0, 13);
        // A class missing from the store ends the walk silently, and no ancestor above it is
        // written.
        if (cursor->Eof())
            return;
        // Freeing the old element first makes a second export replace the class instead of adding
        // a duplicate.
        for (TXMLNode* child : Children(section))
            if (IsTag(child, "CLASS") && UpperCase(child->GetAttribute("NAME")) == upper)
                child->Free();
        TXMLNode* element = core::XMLAddChild(section, "CLASS");
        element->SetAttribute("NAME", cursor->ReadString("NAME"));
        const std::string parent = cursor->ReadString("PARENTNAME");
        element->SetAttribute("PARENT", parent);
        base::TMemoryStream form;
        cursor->ReadStream("FORMDATA", form, true);
        if (form.Size() > 0)
            core::XMLWriteStream(element, "DATA", form);
        const std::string notes = cursor->ReadString("OBJNOTES");
        if (!notes.empty())
            WriteText(element, "NOTES", notes);
        cursor->Close();
        cursor.reset();

        std::unique_ptr<script::TDataLoader> members = repository.ReadMembers(upper, 0, 6);
        for (; !members->Eof(); members->Next()) {
            // ISPROP 0 is a function, 1 is a property (written only with a nonzero object) and 2
            // is a variable (object optional).
            const int kind = members->ReadInteger("ISPROP");
            const int objValue = members->ReadInteger("OBJVALUE");
            if (kind == 0) {
                TXMLNode* f = core::XMLAddChild(element, "FUNCTION");
                f->SetAttribute("NAME", members->ReadString("NAME"));
                const std::string varName = members->ReadString("VARNAME");
                if (!varName.empty())
                    f->SetAttribute("VARNAME", varName);
                f->SetAttribute("ARGUMENTS", members->ReadString("XARGS"));
                WriteText(f, "Text", members->ReadString("XTEXT"));
            } else if (kind == 1 && objValue != 0) {
                TXMLNode* p = core::XMLAddChild(element, "OBJECT_PROPERTY");
                p->SetAttribute("NAME", members->ReadString("NAME"));
                p->SetAttribute("VARNAME", members->ReadString("VARNAME"));
                p->SetAttribute("OBJVALUE", std::to_string(objValue));
            } else if (kind == 2) {
                TXMLNode* v = core::XMLAddChild(element, "OBJECT_VARIABLE");
                v->SetAttribute("VARNAME", members->ReadString("VARNAME"));
                if (objValue != 0)
                    v->SetAttribute("OBJVALUE", std::to_string(objValue));
            }
        }
        members.reset();
        // Local ids are swapped for exchange references only after the member cursor is released;
        // std::stoi reads back the std::to_string values written above.
        for (TXMLNode* child : Children(element)) {
            const std::string id = child->GetAttribute("OBJVALUE");
            if ((IsTag(child, "OBJECT_PROPERTY") || IsTag(child, "OBJECT_VARIABLE")) && !id.empty())
                child->SetAttribute("OBJVALUE", exchange.ExportObject(std::stoi(id), false, false));
        }
        // The upper-cased parent drives the next round, and an empty parent ends the loop.
        upper = UpperCase(parent);
    }
}

// Returns without writing when the exchange declines to provide a data file.
void ExportClasses(IDesignClassLoader& repository, const std::string& name)
{
    IDesignerDataExchange* exchange = DesignerDataExchange().get();
    if (!exchange)
        throw Exception("The data manager is not available");
    if (!exchange->EnsureDataFile())
        return;
    ExportClass(repository, exchange->GetSection("Repository"), name, *exchange);
}

// Returns nullptr when the project row or any ancestor row is missing. Ancestors are exported
// without contents so the elements nest as in the store: project 7 under 3 becomes PROJECT section
// / PROJECT 3 / PROJECT 7.
TXMLNode* ExportProject(TIBaseRPSLoader& store, IDesignClassLoader& repository, int projectID, bool withContents,
                        IDesignerDataExchange& exchange)
{
    store.StartWork();
    std::string name, notes;
    int gid = 0;
    {
        auto q = store.NewQuery("select GID, NAME, PROJNOTES from KSN$RPS_PROJ where ID=:ID");
        q->ParamByName("ID").SetAsInteger(projectID);
        q->ExecQuery();
        if (q->Eof()) {
            q->Close();
            return nullptr;
        }
        gid = q->FieldByName("GID").AsInteger();
        name = q->FieldByName("NAME").AsString();
        notes = q->FieldByName("PROJNOTES").AsString();
        q->Close();
    }
    TXMLNode* parent = gid != 0 ? ExportProject(store, repository, gid, false, exchange) : exchange.GetSection("PROJECT");
    if (!parent)
        return nullptr;
    TXMLNode* element = nullptr;
    // The first PROJECT element with a matching name is reused and any later duplicates are freed.
    for (TXMLNode* child : Children(parent)) {
        if (!IsTag(child, "PROJECT") || UpperCase(child->GetAttribute("NAME")) != UpperCase(name))
            continue;
        if (!element)
            element = child;
        else
            child->Free();
    }
    if (!element)
        element = core::XMLAddChild(parent, "PROJECT");
    element->SetAttribute("NAME", name);
    element->SetAttribute("NOTES", notes);
    // Without contents only NAME and NOTES are refreshed and existing children stay.
    if (!withContents)
        return element;
    element->Clear();

    // Sub-project ids are collected and the query is closed before recursing, since each recursion
    // opens queries of its own. Each sub call then finds this element again by name through its
    // own parent walk.
    std::vector<int> subProjects;
    {
        auto q = store.NewQuery("select ID from KSN$RPS_PROJ where GID=:ID order by UPNAME");
        q->ParamByName("ID").SetAsInteger(projectID);
        for (q->ExecQuery(); !q->Eof(); q->Next())
            subProjects.push_back(q->FieldByName("ID").AsInteger());
        q->Close();
    }
    for (int sub : subProjects)
        ExportProject(store, repository, sub, true, exchange);

    struct TItem
    {
        TXMLNode* Node;
        int ObjID;
        std::string Master, Class;
    };
    // Item nodes are created in ITEMPOS order while the query is open; the exports that may query
    // again run after it closes.
    std::vector<TItem> items;
    {
        auto q = store.NewQuery("select ObjName, ObjStyle, ObjID from KSN$RPS_ITEM where PROJID=:ID order by ITEMPOS");
        q->ParamByName("ID").SetAsInteger(projectID);
        for (q->ExecQuery(); !q->Eof(); q->Next()) {
            TItem item{core::XMLAddChild(element, "PROJECT_ITEM"), 0, {}, {}};
            const std::string style = q->FieldByName("OBJSTYLE").AsString();
            const std::string objName = q->FieldByName("OBJNAME").AsString();
            // A style other than O, M or C leaves an empty PROJECT_ITEM element.
            if (style == "O")
                item.ObjID = q->FieldByName("OBJID").AsInteger();
            else if (style == "M")
                item.Master = objName;
            else if (style == "C")
                item.Class = objName;
            items.push_back(item);
        }
        q->Close();
    }
    for (TItem& item : items) {
        // Objects are exported with both flags true, unlike the false, false used for class
        // members.
        if (item.ObjID != 0)
            item.Node->SetAttribute("OBJECTID", exchange.ExportObject(item.ObjID, true, true));
        if (!item.Master.empty()) {
            item.Node->SetAttribute("MASTERNAME", item.Master);
            exchange.ExportTableMaster(item.Master);
        }
        if (!item.Class.empty()) {
            item.Node->SetAttribute("XCLASS", item.Class);
            ExportClass(repository, exchange.GetSection("Repository"), item.Class, exchange);
        }
    }
    return element;
}

void ImportRepositorySection(TIBaseRPSLoader& store, const std::shared_ptr<IDesignClassLoader>& repository,
                             TXMLNode* section, IDesignerDataExchange& exchange)
{
    std::vector<TImportClass> list = ReadImportClasses(section, exchange);
    CheckClassCode(*repository, list, exchange);
    // Ancestors first: the first class whose parent is not waiting in the
    // list goes next, so a file in either order imports.
    while (!list.empty()) {
        // Picks the first class whose parent is not another entry still in the list; a class
        // naming itself as parent does not block itself because j != i. For [B(parent A), A(parent
        // "")], A goes first and B follows.
        size_t next = list.size();
        for (size_t i = 0; i < list.size() && next == list.size(); ++i) {
            const std::string parent = UpperCase(list[i].ParentName);
            bool waiting = false;
            for (size_t j = 0; j < list.size(); ++j)
                if (j != i && UpperCase(list[j].Name) == parent)
                    waiting = true;
            if (!waiting)
                next = i;
        }
        // Classes already imported in this call are not undone here when a later one fails.
        if (next == list.size() || !ImportClass(store, repository, list[next], exchange))
            throw Exception(CannotBuildClassTree);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(next));
    }
}

// Lets the exchange see every code change without writing any class.
void CheckRepositorySection(IDesignClassLoader& repository, TXMLNode* section, IDesignerDataExchange& exchange)
{
    CheckClassCode(repository, ReadImportClasses(section, exchange), exchange);
}

void ImportRepositoryProjects(TIBaseRPSLoader& store, IDesignClassLoader& repository, TXMLNode* section,
                              IDesignerDataExchange& exchange)
{
    // One transaction for the whole section: the idle one is closed first.
    store.Commit();
    // Top-level projects are matched with parent id 0.
    store.Write([&] {
        for (TXMLNode* child : Children(section))
            if (IsTag(child, "PROJECT"))
                ImportProject(store, repository, child, 0, exchange);
    });
}

} // namespace orv::repository::designer
