// The application evaluator: its own functions, the object-name classes on
// seeded data, the data manager's stand-in, and the main evaluator's start.
#include "script/bindings/tests/BindingsTestSupport.h"

#include "script/bindings/KsDbComponents.h"
#include "platform/db/IBTransaction.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"

namespace orv::script::test {

using ApplicationEvalTest = BindingsTest;

// The fixture's evaluator has the class "KestrinSysLib". The rounding cases show that INTTOSTR
// rounds its argument rather than truncating it: 7.6 gives 8 and -2.5 gives -2. The 5000000000
// case shows that a value past 32 bits keeps all its digits. A string argument is refused with the
// argument's index.
TEST_F(ApplicationEvalTest, KestrinSysLibFunctions)
{
    EXPECT_EQ(eval->Vmt->Name, "KestrinSysLib");
    const TextCase cases[] = {
        {"INTTOSTR(42)", "42"},
        {"INTTOSTR(-2.5)", "-2"},
        {"INTTOSTR(7.6)", "8"},
        {"INTTOSTR(5000000000)", "5000000000"},
        {"INTTOSTR('1')", "Error in function arguments \"INTTOSTR\"\nExpected \"Double\", but is found \"String\".\n"
                          "index \"0\""},
        // the SYSTEM library is there too
        {"UPPER('a') + LTRIM(STR(LEN('abc')))", "A3"},
        {"DATAMANAGER", "The data manager is not available"},
    };
    // Check passes the array and its length to CheckCases. CheckCases traces each text, so a
    // failure names the case that broke.
    Check(cases);
}

TEST_F(ApplicationEvalTest, VisibleFollowsTheMainWindow)
{
    // VISIBLE reads the main window's visibility, so it is false while no main form is set.
    EXPECT_EQ(Display("VISIBLE"), ".F.");  // no main window yet
    platform::ui::TForm main(nullptr);
    platform::ui::Application().SetMainForm(&main);
    main.Show();
    EXPECT_EQ(Display("VISIBLE"), ".T.");
    // Assigning VISIBLE shows or hides the main window itself, as main.Visible() confirms. A
    // number is refused because the variable keeps its logical type.
    EXPECT_EQ(Display("VISIBLE := .F., VISIBLE"), ".F.");
    EXPECT_FALSE(main.Visible());
    EXPECT_EQ(Display("VISIBLE := .T., VISIBLE"), ".T.");
    EXPECT_EQ(Outcome("VISIBLE := 1"), "Cannot replace types variable");
    // The main form is cleared before the local window goes out of scope, so the application keeps
    // no pointer to it.
    platform::ui::Application().SetMainForm(nullptr);
}

// The data manager's members stand ready for the data exchange; until it
// fills them in they all say so.
TEST_F(ApplicationEvalTest, DataManagerMembersWaitForTheDataExchange)
{
    TEvalObjVMT* d = FindRegisteredClass("DataManager");
    ASSERT_NE(d, nullptr);
    // The data manager's descriptor is a form descriptor, so a plain window can be bound to it.
    EXPECT_NE(dynamic_cast<TKSFormVMT*>(d), nullptr);
    platform::ui::TForm window(nullptr);
    // FromObjectRef pairs the native window with the descriptor d, so member lookups on DM go
    // through the data manager's class.
    eval->Variables.AddVariable("DM")->Cell() = TEvalValue::FromObjectRef(&window, d);
    // Functions and the LimitDB property alike fail with the same "not available" text.
    for (const char* text : {"DM.ExportData(5)", "DM.InitFile('x.xml')", "DM.SaveFile()", "DM.CloseFile()",
                             "DM.ImportData()", "DM.LimitDB"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(Outcome(text).find("The data manager is not available"), std::string::npos);
    }
    // argument checks come first
    EXPECT_EQ(Outcome("DM.ExportData(5, {{'T', 1}})"),
              "Error in object function \"EXPORTDATA\"\nExpected \"String\", but is found \"Double\".\nindex \"2\"");
}

TEST_F(ApplicationEvalTest, MainEvaluatorFromTheSysLibClass)
{
    // The stored class derives from KestrinSysLib, so the evaluator built on it can call both the
    // stored procedure Greet and the inherited INTTOSTR.
    loader->AddClass("SysLib", "KestrinSysLib");
    loader->AddProcedure("SysLib", "Greet", "who", "RETURN 'Hello ' + who");
    platform::ui::TForm mainForm(nullptr);
    TKsSQLParams language;  // any native object stands in for the session's language
    std::vector<std::string> imported;
    TMainEvaluatorSetup setup;
    setup.MainForm = &mainForm;
    setup.Language = &language;
    // Import records every name it receives and succeeds only for "data.xml". The script results
    // therefore show the callback's return value, and the vector shows the order of the calls.
    setup.Import = [&](const std::string& name) {
        imported.push_back(name);
        return name == "data.xml";
    };
    // Creating the main evaluator makes it MainEvaluator(). Resetting it at the end clears that
    // again.
    std::unique_ptr<TKestrinEval> main = CreateMainEvaluator(setup);
    EXPECT_EQ(MainEvaluator(), main.get());
    EXPECT_EQ(main->Vmt->Name, "SysLib");
    auto run = [&](const std::string& text) {
        try {
            TEvalValue r;
            main->ExecuteText(text, nullptr, nullptr, r);
            return EvalToDisplay(r);
        } catch (const platform::base::Exception& e) {
            return e.Message().substr(0, e.Message().find("\rLine "));
        }
    };
    EXPECT_EQ(run("Greet('you')"), "Hello you");
    EXPECT_EQ(run("INTTOSTR(3)"), "3");
    // MAINFORM can be read and compares equal to itself, but assigning it is refused as read-only.
    EXPECT_EQ(run("MAINFORM = MAINFORM"), ".T.");
    EXPECT_EQ(run("MAINFORM := 1"), "Variable \"MAINFORM\"\n for read only");
    EXPECT_EQ(run("Import('data.xml')"), ".T.");
    EXPECT_EQ(run("Import('other.xml')"), ".F.");
    EXPECT_EQ(imported, (std::vector<std::string>{"data.xml", "other.xml"}));
    main.reset();
    EXPECT_EQ(MainEvaluator(), nullptr);
    // The fixture's evaluator is made the main one again, as Start had set it.
    MainEvaluator() = eval.get();
}

class ObjectNamesTest : public SessionBindingsTest
{
protected:
    // Each call advances the generator gen_obj by one and returns the new value as an object id.
    int NewId() { return ScalarInt("select gen_id(gen_obj, 1) from RDB$DATABASE"); }
    // Returns the object id of the named entry in the root group "SYS" (GID 0). The test treats 0
    // as not found.
    int SysFolder(const std::string& name)
    {
        return ScalarInt("select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
                         "where g.GID = 0 and g.Name = 'SYS' and n.Name = '" + name + "'");
    }
    // An object in the folder, named in the folder's own name space.
    int AddNamedObject(int folder, const std::string& name, const std::string& title)
    {
        // First inserts the object row, with the folder as its GID and the given title. Then it
        // inserts the name row in the folder's group.
        int id = NewId();
        Exec("insert into obj (ID, FG, LINKTO, GID, TITLE) values (" + std::to_string(id) + ", 0, 0, " +
             std::to_string(folder) + ", '" + title + "')");
        Exec("insert into KSN$ObjName (ObjID, Name, GroupID) values (" + std::to_string(id) + ", '" + name + "', " +
             std::to_string(folder) + ")");
        return id;
    }
};

TEST_F(ObjectNamesTest, NameSpacesAndTitlesOnSeededData)
{
    int goods = SysFolder("ITEM");
    ASSERT_NE(goods, 0);
    int hammer = AddNamedObject(goods, "HAMMER", "Claw hammer");
    int saw = AddNamedObject(goods, "SAW", "Hand saw");
    // The read transaction is committed and restarted, so its new snapshot includes the inserted
    // rows.
    session->trRead->Commit();
    session->trRead->StartTransaction();
    std::string g = std::to_string(goods);
    // A root name space is found only by its stored name, so 'sys' and an unknown name give no
    // fields. The classes' arguments are type-checked: ObjectNameSpace takes a string here, and
    // ObjectTitles a number.
    const TextCase cases[] = {
        // a root name space by its stored (upper-case) name
        {"N := CREATE('ObjectNameSpace', 'SYS'), N->ITEM", g.c_str()},
        {"N := CREATE('ObjectNameSpace', 'sys'), N->ITEM", "Field not found \"ITEM\""},
        {"N := CREATE('ObjectNameSpace', 'NOPE'), N->ITEM", "Field not found \"ITEM\""},
        {"N := CREATE('ObjectNameSpace', {1})",
         "Error in function arguments \"CREATE\"\nExpected \"String\", but is found \"Array\".\nindex \"1\""},
        {"T := CREATE('ObjectTitles', 'x')",
         "Error in function arguments \"CREATE\"\nExpected \"Double\", but is found \"String\".\nindex \"1\""},
    };
    Check(cases);
    // Inside a folder's name space, field names match regardless of case, so N->saw finds SAW.
    // Both ids are packed into one number (hammer times a million plus saw) so one script checks
    // them both.
    TEvalValue n = Script("N := CREATE('ObjectNameSpace', " + g + "), N->HAMMER * 1000000 + N->saw");
    EXPECT_EQ(n.Number, double(hammer) * 1000000 + saw);
    // ObjectTitles maps each name in the folder to its object's title.
    EXPECT_EQ(Display("T := CREATE('ObjectTitles', " + g + "), T->HAMMER + '/' + T->SAW"), "Claw hammer/Hand saw");
    // every root name space at once
    EXPECT_EQ(Script("N := CREATE('ObjectNameSpace', 0), N->ITEM").Number, goods);
    // the shared read statement is left closed
    EXPECT_FALSE(session->qeRead->Open());
}

} // namespace orv::script::test
