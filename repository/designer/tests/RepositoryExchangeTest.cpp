/*
 * Tests the export of repository classes and projects to a data file and their import into another
 * database. TTestExchange stands in for the data file: it keeps named sections in an in-memory XML
 * tree and writes object references as "G.<id>". It maps such a reference back only when its
 * predicate accepts the id, and it records log lines, warnings, table masters and requests to
 * replace class code. Most tests build a source in the fixture's database with BuildSource, export
 * it with ExportClass and ExportProject, parse the text back with Reread, and import it into a
 * TTarget, a second database copied from a schema template. Results are checked through SQL rows
 * and by reopening classes in a new editor.
 */
#include "repository/designer/tests/DesignerTestSupport.h"

#include "core/XMLTree.h"
#include "platform/base/Exception.h"
#include "platform/component/ComponentStream.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "repository/designer/RepositoryExchange.h"
#include "schema/testing/SchemaFixture.h"

#include <filesystem>

namespace orv::repository::designer::test {
namespace {

using namespace orv::platform;
using core::TXMLNode;

// A data file in memory: sections by name, objects referred to as "G.<id>"
// and found again when the database has them.
class TTestExchange : public IDesignerDataExchange
{
public:
    // The predicate decides which ids LocalObjectId maps back; a test replaces the whole exchange
    // to change which references survive an import.
    explicit TTestExchange(std::function<bool(int)> objectExists) : m_exists(std::move(objectExists)) {}
    core::TXMLTree Document;
    std::vector<std::string> LogLines, Warnings, Masters;
    std::vector<int> Exported;

    bool EnsureDataFile() override { return true; }
    // Returns the first top-level node whose NAME equals the name exactly, or appends a new
    // DATA_SECTION with that NAME, so repeated calls with one name share one node and the result
    // is never null.
    TXMLNode* GetSection(const std::string& name) override
    {
        for (int i = 0; i < Document.GetChildCount(); ++i)
            if (Document.GetChild(i)->GetAttribute("NAME") == name)
                return Document.GetChild(i);
        TXMLNode* s = core::XMLAddChild(&Document, "DATA_SECTION");
        s->SetAttribute("NAME", name);
        return s;
    }
    // Records each exported id in Exported and ignores both flags; id 57, for example, is written
    // as "G.57".
    std::string ExportObject(int id, bool, bool) override
    {
        Exported.push_back(id);
        return "G." + std::to_string(id);
    }
    // rfind with position 0 tests only for the "G." prefix, so any other reference gives 0; "G.57"
    // gives 57 only when the predicate accepts 57, and 0 otherwise.
    int LocalObjectId(const std::string& ref) override
    {
        if (ref.rfind("G.", 0) != 0)
            return 0;
        // std::stoi throws std::invalid_argument when no digits follow the prefix.
        const int id = std::stoi(ref.substr(2));
        return m_exists(id) ? id : 0;
    }
    void Log(const std::string& line) override { LogLines.push_back(line); }
    void LogWarning(const std::string& line) override { Warnings.push_back(line); }
    void ExportTableMaster(const std::string& name) override { Masters.push_back(name); }
    // Refuses by throwing base::Exception while TrustCode is false; otherwise notes the class name
    // in Replaced, so tests can see which classes asked for their code to be replaced.
    void ReplaceClassCode(const std::string& name) override
    {
        if (!TrustCode)
            throw base::Exception("untrusted " + name);
        Replaced.push_back(name);
    }
    // Starts out true, so imports accept code until a test switches it off.
    bool TrustCode = true;
    std::vector<std::string> Replaced;

private:
    std::function<bool(int)> m_exists;
};

// A second, fresh database with its own store.
struct TTarget
{
    // Declared first, so the temporary folder exists before the constructor body copies the
    // database into it, and it is destroyed last, after the destructor has closed the database.
    std::unique_ptr<db::test::TTempFolder> Folder = std::make_unique<db::test::TTempFolder>();
    std::unique_ptr<db::TIBDatabase> Db;
    std::unique_ptr<TIBaseRPSLoader> Store;
    std::shared_ptr<IDesignClassLoader> Rps;

    TTarget()
    {
        const std::string path = Folder->File("target.fdb");
        // Each target starts from a copy of the same schema template, in a folder of its own, so
        // the source and target stores never share a file.
        std::filesystem::copy_file(schema::test::SchemaTemplate(3), path);
        Db = std::make_unique<db::TIBDatabase>();
        Db->SetDatabaseName(path);
        Db->SetUserName("SYSDBA");
        Db->SetCharacterSet("WIN1251");
        Db->Open();
        Store = std::make_unique<TIBaseRPSLoader>(Db.get());
        // The commit ends the work of opening the repository, so the first query or import starts
        // from committed state.
        Rps = Store->OpenRepository("MAIN");
        Store->Commit();
    }
    // Releases the repository, then the store, before closing the database they both use.
    ~TTarget()
    {
        Rps.reset();
        Store.reset();
        Db->Close();
    }
    // Commits pending work and starts a new transaction, so the query sees everything committed so
    // far, including an import's writes. Each row's fields are joined with "|"; a row of Base and
    // SYSFRAMEGRID, for example, becomes "Base|SYSFRAMEGRID".
    std::vector<std::string> Rows(const std::string& sql)
    {
        Store->Commit();
        Store->StartWork();
        auto q = Store->NewQuery(sql);
        std::vector<std::string> rows;
        for (q->ExecQuery(); !q->Eof(); q->Next()) {
            std::string row;
            for (int i = 0; i < q->FieldCount(); ++i)
                row += (i ? "|" : "") + q->Fields(i).AsString();
            rows.push_back(row);
        }
        q->Close();
        Store->Commit();
        return rows;
    }
};

class RepositoryExchangeTest : public DesignerTestBase
{
protected:
    void SetUp() override
    {
        DesignerTestBase::SetUp();
        // Takes the two lowest positive object ids in the source database and requires that both
        // exist; the default predicate maps only these two, as if the target had the same objects.
        const auto ids = Rows("select first 2 ID from OBJ where ID > 0 order by ID");
        ASSERT_EQ(2u, ids.size());
        id1 = std::stoi(ids[0]);
        id2 = std::stoi(ids[1]);
        // The lambda captures this and reads id1 and id2 when it is called.
        exchange = std::make_unique<TTestExchange>([this](int id) { return id == id1 || id == id2; });
    }
    // Base (a design with an object id) and Child (a difference, procedures,
    // a variable), both published; a project with a sub-project and items.
    void BuildSource()
    {
        // Child derives from Base, which derives from SysFrameGrid, giving a two-level chain to
        // export parents for.
        rps->CreateClass("Base", "SysFrameGrid");
        rps->CreateClass("Child", "Base");
        store->Commit();
        TMyObjText* base = editor->OpenClass(rps, "Base", false);
        TTestControl* edit = AddControl(base->Designer(), "Edit1");
        // Edit1's object id makes the export write a "G." reference for id1.
        edit->SetObjectId(id1);
        edit->SetCaption("Base caption");
        editor->NewProc(base, "Describe", "", "", "RETURN 'base'");
        editor->SaveClass(false, base);
        TMyObjText* child = editor->OpenClass(rps, "Child", false);
        // Changing the inherited Edit1 in Child makes Child's form store a difference against
        // Base.
        Control(child->Designer(), "Edit1")->SetWidth(20);
        TTestControl* grid = AddControl(child->Designer(), "Grid");
        // The column's limit group is a second object reference, to id2, nested inside a
        // collection property.
        static_cast<TTestColumn*>(grid->Columns()->Add())->SetLimitGroup(id2);
        // The tab, the trailing spaces and the CRLF are checked after the round trip, to show that
        // the procedure text keeps its whitespace.
        editor->NewProc(child, "OnClick", "Grid", "Sender", "x := '\t'  \r\nRETURN x");
        // One variable refers to id2 and one refers to no object (0), so both kinds go through the
        // export.
        child->Variables.push_back({"Customer", id2});
        child->Variables.push_back({"Plain", 0});
        child->Notes = "child notes";
        editor->SaveClass(false, child);
        // The designed form text is kept here, to compare with the same class after it has been
        // imported into the target.
        childForm = component::WriteComponentText(child->Designer()->GetRoot());
        // A new editor with nothing open takes the place of the one that opened Base and Child,
        // before both classes are checked in.
        editor = std::make_unique<TClassEditorCore>(&view);
        rps->CheckIn("Base", "", 0);
        rps->CheckIn("Child", "", 0);

        // Top holds the sub-project Sub, a class item for Child ('C') and an object item for id1
        // ('O'); Sub holds the 'M' item Sales.
        top = rps->NewProject("Top", 0);
        const int sub = rps->NewProject("Sub", top);
        rps->AddProjectItem("Child", top, 'C', 0);
        rps->AddProjectItem("Invoice", top, 'O', id1);
        rps->AddProjectItem("Sales", sub, 'M', 0);
        store->Commit();
    }
    std::string ExportedText()
    {
        return exchange->Document.SaveToString();
    }
    // The exported file read back into a new document.
    std::unique_ptr<core::TXMLTree> Reread()
    {
        auto doc = std::make_unique<core::TXMLTree>();
        doc->LoadFromString(ExportedText());
        return doc;
    }
    // Unlike TTestExchange::GetSection, this never adds a section and returns nullptr when no
    // top-level node has the name.
    static TXMLNode* Section(core::TXMLTree& doc, const std::string& name)
    {
        for (int i = 0; i < doc.GetChildCount(); ++i)
            if (doc.GetChild(i)->GetAttribute("NAME") == name)
                return doc.GetChild(i);
        return nullptr;
    }

    int id1 = 0, id2 = 0, top = 0;
    std::string childForm;
    std::unique_ptr<TTestExchange> exchange;
};

// Lists the NAME attribute of each child of the section, in document order.
std::vector<std::string> ClassNames(TXMLNode* section)
{
    std::vector<std::string> names;
    for (int i = 0; i < section->GetChildCount(); ++i)
        names.push_back(section->GetChild(i)->GetAttribute("NAME"));
    return names;
}

TEST_F(RepositoryExchangeTest, ClassWithAncestorsAndProjectExportOnceEach)
{
    BuildSource();
    TXMLNode* section = exchange->GetSection("Repository");
    // Exporting by "child" and then by "CHILD" leaves one Child node, so the second export,
    // matched regardless of case, adds nothing.
    ExportClass(*rps, section, "child", *exchange);
    ExportClass(*rps, section, "CHILD", *exchange);
    // The ancestor Base follows Child, and SysFrameGrid gets no node; the PARENT attributes are
    // written in upper case.
    EXPECT_EQ((std::vector<std::string>{"Child", "Base"}), ClassNames(section));
    EXPECT_EQ("BASE", section->GetChild(0)->GetAttribute("PARENT"));
    EXPECT_EQ("SYSFRAMEGRID", section->GetChild(1)->GetAttribute("PARENT"));
    const std::string text = ExportedText();
    // The variable's reference to id2 is written as "G.<id2>", and the procedure keeps its
    // arguments and its component name.
    for (const std::string& expected : {std::string("OBJVALUE=\"G.") + std::to_string(id2) + "\"",
                                        std::string("ARGUMENTS=\"Sender\""), std::string("VARNAME=\"Grid\"")})
        EXPECT_NE(std::string::npos, text.find(expected)) << expected;

    // Exporting the same project twice still leaves a single PROJECT entry with the sub-project
    // before the items; Masters, however, records Sales on each export.
    ASSERT_NE(nullptr, ExportProject(*store, *rps, top, true, *exchange));
    ASSERT_NE(nullptr, ExportProject(*store, *rps, top, true, *exchange));
    TXMLNode* projects = exchange->GetSection("PROJECT");
    ASSERT_EQ(1, projects->GetChildCount());
    TXMLNode* project = projects->GetChild(0);
    EXPECT_EQ("Top", project->GetAttribute("NAME"));
    ASSERT_EQ(3, project->GetChildCount());
    EXPECT_EQ("Sub", project->GetChild(0)->GetAttribute("NAME"));
    EXPECT_EQ("Child", project->GetChild(1)->GetAttribute("XCLASS"));
    EXPECT_EQ("G." + std::to_string(id1), project->GetChild(2)->GetAttribute("OBJECTID"));
    EXPECT_EQ((std::vector<std::string>{"Sales", "Sales"}), exchange->Masters);
    // Exporting the project adds no class node, since Child is already in the section.
    EXPECT_EQ((std::vector<std::string>{"Child", "Base"}), ClassNames(section));
    // A project id that does not exist exports nothing and returns nullptr.
    EXPECT_EQ(nullptr, ExportProject(*store, *rps, 9999, true, *exchange));
}

TEST_F(RepositoryExchangeTest, ImportIntoAFreshDatabaseKeepsDifferencesAndIsIdempotent)
{
    BuildSource();
    ExportClass(*rps, exchange->GetSection("Repository"), "Child", *exchange);
    ExportProject(*store, *rps, top, true, *exchange);
    std::unique_ptr<core::TXMLTree> file = Reread();

    TTarget target;
    // The second pass imports the same file again; the expected rows must be identical, so an
    // import twice over adds no duplicate class, project or item.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ImportRepositorySection(*target.Store, target.Rps, Section(*file, "Repository"), *exchange);
        // New classes bring code: the first import asks for trust.
        if (pass == 0) {
            EXPECT_EQ((std::vector<std::string>{"Child", "Base"}), exchange->Replaced);
        }
        // Cleared on each pass, so after the loop Replaced holds only the second pass's requests.
        exchange->Replaced.clear();
        ImportRepositoryProjects(*target.Store, *target.Rps, Section(*file, "PROJECT"), *exchange);
        // The target gets Base under SYSFRAMEGRID and Child under BASE, so the parent names
        // survive the import.
        EXPECT_EQ((std::vector<std::string>{"Base|SYSFRAMEGRID", "Child|BASE"}),
                  target.Rows("select Name, ParentName from KSN$RPS_OBJ where History=0 order by Name"));
        EXPECT_EQ((std::vector<std::string>{"Sub|Top", "Top|"}),
                  target.Rows("select P.Name, G.Name from KSN$RPS_PROJ P left join KSN$RPS_PROJ G on G.ID=P.GID "
                              "order by P.Name"));
        // The query blanks ObjName for object items and orders rows by ObjStyle ('C', 'M', 'O');
        // the 'O' item keeps id1 because the predicate maps it.
        EXPECT_EQ((std::vector<std::string>{"Child|C|", "Sales|M|", "|O|" + std::to_string(id1)}),
                  target.Rows("select case when ObjStyle='O' then '' else ObjName end, ObjStyle, ObjID from "
                              "KSN$RPS_ITEM order by ObjStyle"));
    }
    // Only two log lines after both passes, parents first, so the second pass replaced no class.
    EXPECT_EQ((std::vector<std::string>{"Class replaced Base", "Class replaced Child"}), exchange->LogLines);
    EXPECT_TRUE(exchange->Warnings.empty());
    // The same code again replaces nothing that needs trust.
    EXPECT_TRUE(exchange->Replaced.empty()) << ::testing::PrintToString(exchange->Replaced);

    // The child's published design is still a difference, and reads back
    // with its ancestor into the same form, object ids included.
    {
        // The stored form of the imported Child is checked for the word "inherited" at its start,
        // which shows it was stored as a difference and not as a full form.
        auto cursor = target.Rps->ReadClass("CHILD", 0, 1);
        base::TMemoryStream form;
        cursor->ReadStream("FORMDATA", form, true);
        cursor->Close();
        EXPECT_EQ(0u, component::ObjectResourceToText(form.Data()).find("inherited"));
    }
    TClassEditorCore other(&view);
    TMyObjText* child = other.OpenClass(target.Rps, "Child", true);
    ASSERT_NE(nullptr, child);
    // Opened in a new editor, Child together with Base reads back into the very text captured in
    // BuildSource, including the object ids.
    EXPECT_EQ(childForm, component::WriteComponentText(child->Designer()->GetRoot()));
    // Notes and procedure text come back each ending in CRLF.
    EXPECT_EQ("child notes\r\n", child->Notes);
    ASSERT_EQ(1, child->Functions.Count());
    EXPECT_EQ("x := '\t'  \r\nRETURN x\r\n", child->Functions.Items(0)->Text);
    EXPECT_EQ("Grid", child->Functions.Items(0)->VarName);
    // Customer comes first and keeps id2, which the default predicate maps.
    ASSERT_EQ(2u, child->Variables.size());
    EXPECT_EQ(id2, child->Variables[0].ObjID);
    // The child keeps the inherited control's key too.
    EXPECT_EQ((std::vector<std::string>{"Edit1|ObjectId|" + std::to_string(id1), "Edit1|ObjectId|" + std::to_string(id1),
                                        "Grid|Columns.0:LimitGroup|" + std::to_string(id2)}),
              target.Rows("select VarName, Name, ObjValue from KSN$RPS_FUNC where IsProp=1 and History=0 order by "
                          "VarName"));
}

// The target database has objects with the source's ids too, other ones:
// a reference it cannot map must not keep the number.
TEST_F(RepositoryExchangeTest, AnObjectReferenceThisDatabaseLacksBecomesZero)
{
    // Only the Child export is needed here; projects are not imported in this test.
    BuildSource();
    ExportClass(*rps, exchange->GetSection("Repository"), "Child", *exchange);
    std::unique_ptr<core::TXMLTree> file = Reread();
    TTarget target;
    ASSERT_EQ(1u, target.Rows("select ID from OBJ where ID=" + std::to_string(id2)).size())
        << "the target has an object of that number";
    // The new predicate maps only id1, so the id2 references in the file are unmapped even though
    // the target has an object with that number.
    exchange = std::make_unique<TTestExchange>([this](int id) { return id == id1; });
    ImportRepositorySection(*target.Store, target.Rps, Section(*file, "Repository"), *exchange);
    // Two warnings, one for each id2 reference: the column's limit group and the Customer
    // variable.
    EXPECT_EQ(2u, exchange->Warnings.size()) << ::testing::PrintToString(exchange->Warnings);

    TClassEditorCore other(&view);
    TMyObjText* child = other.OpenClass(target.Rps, "Child", true);
    ASSERT_NE(nullptr, child);
    TTestControl* grid = Control(child->Designer(), "Grid");
    ASSERT_NE(nullptr, grid);
    ASSERT_EQ(1, grid->Columns()->Count());
    // The unmapped limit group is stored as 0 and not as the source's number.
    EXPECT_EQ(0, static_cast<TTestColumn*>(grid->Columns()->Items(0))->LimitGroup());
    EXPECT_EQ(id1, Control(child->Designer(), "Edit1")->ObjectId()) << "a mapped reference keeps its object";
    ASSERT_EQ(2u, child->Variables.size());
    EXPECT_EQ(0, child->Variables[0].ObjID);
    EXPECT_EQ((std::vector<std::string>{"Edit1|ObjectId|" + std::to_string(id1), "Edit1|ObjectId|" + std::to_string(id1),
                                        "Grid|Columns.0:LimitGroup|0"}),
              target.Rows("select VarName, Name, ObjValue from KSN$RPS_FUNC where IsProp=1 and History=0 order by "
                          "VarName"));
}

TEST_F(RepositoryExchangeTest, ReplacingStoredCodeNeedsTrustBeforeAnythingIsWritten)
{
    BuildSource();
    ExportClass(*rps, exchange->GetSection("Repository"), "Child", *exchange);
    std::unique_ptr<core::TXMLTree> file = Reread();
    TTarget target;
    ImportRepositorySection(*target.Store, target.Rps, Section(*file, "Repository"), *exchange);
    // New classes with procedures are code the file brings.
    EXPECT_EQ((std::vector<std::string>{"Child", "Base"}), exchange->Replaced);
    // Lists a class's members as NAME:XTEXT pairs, which is enough to tell whether any procedure
    // text changed; it commits after reading.
    const auto code = [&target](const std::string& name) {
        std::string text;
        auto members = target.Rps->ReadMembers(name, 0, 0);
        for (; !members->Eof(); members->Next())
            text += members->ReadString("NAME") + ":" + members->ReadString("XTEXT") + ";";
        members->Close();
        target.Store->Commit();
        return text;
    };
    // Counts every row in KSN$RPS_OBJ, history included, so any version an import writes raises
    // the count.
    const auto versions = [&target] { return target.Rows("select count(*) from KSN$RPS_OBJ"); };
    // The code as the first import wrote it, which later trusted imports must restore.
    const std::string baseCode = code("BASE"), childCode = code("CHILD");

    struct Case
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"other procedure text",
         [&] {
             TClassItems items;
             items.Functions.push_back({"", "Describe", "RETURN 'local'", ""});
             target.Rps->SaveFunctions("Base", items);
         }},
        {"procedure added here",
         [&] {
             TClassItems items;
             items.Functions.push_back({"", "Describe", "RETURN 'base'", ""});
             items.Functions.push_back({"", "Extra", "RETURN 1", ""});
             target.Rps->SaveFunctions("Base", items);
         }},
    };
    // The cases run in order on one target, and the second starts from the Base code that the
    // first case's trusted import restored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each local change is checked out, saved and checked in, so the target's current Base
        // differs from the file.
        target.Rps->CheckOut("Base", "", 0);
        c.change();
        target.Rps->CheckIn("Base", "", 0);
        target.Store->Commit();
        const std::string local = code("BASE");
        const auto before = versions();

        // Refused: neither the changed class nor its heir is written.
        exchange->Replaced.clear();
        // The refused import must throw and must leave Base, Child and the version count exactly
        // as they were before it.
        exchange->TrustCode = false;
        EXPECT_THROW(ImportRepositorySection(*target.Store, target.Rps, Section(*file, "Repository"), *exchange),
                     base::Exception);
        EXPECT_EQ(local, code("BASE"));
        EXPECT_EQ(childCode, code("CHILD"));
        EXPECT_EQ(before, versions());

        // Trusted: only the class whose code differs asks for it.
        exchange->TrustCode = true;
        ImportRepositorySection(*target.Store, target.Rps, Section(*file, "Repository"), *exchange);
        EXPECT_EQ((std::vector<std::string>{"Base"}), exchange->Replaced);
        EXPECT_EQ(baseCode, code("BASE"));
    }
}

// Code that a plain file brings is refused before anything is written: a
// new class with procedures, the library every script sees, and a stored
// class given another parent (it would run the other parent's code).
TEST_F(RepositoryExchangeTest, NewCodeTheLibraryAndAnotherParentNeedTrust)
{
    BuildSource();
    ExportClass(*rps, exchange->GetSection("Repository"), "Child", *exchange);
    std::unique_ptr<core::TXMLTree> file = Reread();
    TXMLNode* section = Section(*file, "Repository");
    TTarget target;
    const auto classes = [&target] { return target.Rows("select Name, ParentName from KSN$RPS_OBJ where History=0 order by Name");
    };

    // With trust refused for the very first import, not even the classes without a conflict are
    // written.
    exchange->TrustCode = false;
    EXPECT_THROW(ImportRepositorySection(*target.Store, target.Rps, section, *exchange), base::Exception);
    EXPECT_TRUE(classes().empty()) << ::testing::PrintToString(classes());
    exchange->TrustCode = true;
    ImportRepositorySection(*target.Store, target.Rps, section, *exchange);
    const auto stored = classes();
    ASSERT_EQ(2u, stored.size());

    struct TCase
    {
        const char* Name;
        std::function<void()> Change;
    };
    // The cases change the Child node in the parsed file itself, so each later import reads the
    // changed node.
    TXMLNode* child = nullptr;
    for (int i = 0; i < section->GetChildCount(); ++i)
        if (section->GetChild(i)->GetAttribute("NAME") == "Child")
            child = section->GetChild(i);
    ASSERT_NE(nullptr, child);
    // The changes build on each other: the library case also keeps the other parent from the first
    // case.
    const TCase cases[] = {
        {"another parent", [&] { child->SetAttribute("PARENT", "SysFrameGrid"); }},
        {"the library, without procedures", [&] {
             // Walks backwards so that removing a FUNCTION node does not shift any node still to
             // be visited.
             for (int i = child->GetChildCount(); i-- > 0;)
                 if (child->GetChild(i)->GetTagName() == "FUNCTION")
                     child->RemoveChildNode(child->GetChild(i));
             child->SetAttribute("NAME", "SysLib");
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        exchange->Replaced.clear();
        exchange->TrustCode = false;
        EXPECT_THROW(ImportRepositorySection(*target.Store, target.Rps, section, *exchange), base::Exception);
        // A refused import leaves the class rows as the trusted import left them.
        EXPECT_EQ(stored, classes());
    }
}

TEST_F(RepositoryExchangeTest, LockedClassUnmappedObjectsAndLongKeysAreRefused)
{
    BuildSource();
    ExportClass(*rps, exchange->GetSection("Repository"), "Child", *exchange);
    ExportProject(*store, *rps, top, true, *exchange);
    std::unique_ptr<core::TXMLTree> file = Reread();
    TTarget target;
    ImportRepositorySection(*target.Store, target.Rps, Section(*file, "Repository"), *exchange);

    // A class the importing user holds stops the pass.
    target.Rps->CheckOut("Base", "", 0);
    target.Store->Commit();
    try {
        ImportRepositorySection(*target.Store, target.Rps, Section(*file, "Repository"), *exchange);
        ADD_FAILURE() << "no error";
    } catch (const base::Exception& e) {
        EXPECT_EQ("Cannot build class tree.", e.Message());
    }
    // The locked class is reported as a warning before the pass fails.
    EXPECT_EQ((std::vector<std::string>{"Class Base is locked"}), exchange->Warnings);

    // An object the target lacks: a warning, and no item for object 0.
    exchange = std::make_unique<TTestExchange>([](int) { return false; });
    ImportRepositoryProjects(*target.Store, *target.Rps, Section(*file, "PROJECT"), *exchange);
    EXPECT_EQ(1u, exchange->Warnings.size());
    EXPECT_EQ((std::vector<std::string>{"0"}), target.Rows("select count(*) from KSN$RPS_ITEM where ObjStyle='O'"));

    // A part of 31 characters is accepted and a part of 32 is refused, on either side of the first
    // colon.
    for (const auto& [key, ok] : std::vector<std::pair<std::string, bool>>{
             {"Grid:Columns.0:LimitGroup", true},
             {std::string(31, 'c') + ":" + std::string(31, 'p'), true},
             {std::string(32, 'c') + ":P", false},
             {"Grid:" + std::string(32, 'p'), false}}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ok, [&] {
            try {
                CheckObjectIDKey(key);
                return true;
            } catch (const base::Exception&) {
                return false;
            }
        }());
    }
}

TEST_F(RepositoryExchangeTest, FileListingParentsEitherWayImportsParentsFirst)
{
    // The file lists classes before their parents, and one class has a parent the file does not
    // contain.
    core::TXMLTree doc;
    TXMLNode* section = core::XMLAddChild(&doc, "DATA_SECTION");
    for (const auto& [name, parent] : std::vector<std::pair<std::string, std::string>>{
             {"Mid", "TOPCLASS"}, {"Leaf", "MID"}, {"TopClass", "OBJECT"}, {"Orphan", "NOWHERE"}}) {
        TXMLNode* c = core::XMLAddChild(section, "CLASS");
        c->SetAttribute("NAME", name);
        c->SetAttribute("PARENT", parent);
    }
    // Imported into the source fixture's own repository, where the rows ordered by ID show the
    // order of writing: TopClass first, then Mid, then Leaf, then Orphan, whose parent is nowhere
    // in the file.
    ImportRepositorySection(*store, rps, section, *exchange);
    store->Commit();
    EXPECT_EQ((std::vector<std::string>{"2|TopClass", "3|Mid", "4|Leaf", "5|Orphan"}),
              Rows("select ID, Name from KSN$RPS_OBJ where History=0 order by ID"));
    // A cycle cannot be ordered.
    core::TXMLTree loop;
    TXMLNode* s2 = core::XMLAddChild(&loop, "DATA_SECTION");
    // A names B as parent and B names A, so neither can go first and the import throws.
    for (const auto& [name, parent] : std::vector<std::pair<std::string, std::string>>{{"A", "B"}, {"B", "A"}}) {
        TXMLNode* c = core::XMLAddChild(s2, "CLASS");
        c->SetAttribute("NAME", name);
        c->SetAttribute("PARENT", parent);
    }
    EXPECT_THROW(ImportRepositorySection(*store, rps, s2, *exchange), base::Exception);
}

} // namespace
} // namespace orv::repository::designer::test
