/*
 * Tests the script engine loading its classes from the repository: each test stores classes
 * through rps, runs script text through a TSystemEval, and checks either the displayed result or
 * the exception text from FindEvalClass. SetUp restarts the engine with default settings and
 * registers a NEW system function that builds an object by class name and calls its constructor.
 * It then installs rps as the engine's class loader. TearDown undoes these steps in reverse order
 * before the base teardown. The tests follow working copies, check-ins, commits, rollbacks,
 * deletions and renames to see which version of a class the engine runs.
 */
#include "repository/tests/RepositoryTestSupport.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/ComponentStream.h"
#include "script/SystemEval.h"

namespace orv::repository::test {
namespace {

using namespace orv::script;

// The engine reading its classes from the store of the test's database.
class RepositoryClassLoadingTest : public RepositoryTestBase
{
protected:
    void SetUp() override
    {
        RepositoryTestBase::SetUp();
        // The engine is shut down before its settings are reset, so that the default settings
        // apply to the start that follows.
        EvalEngineShutdown();
        EvalSettings() = TEvalSettings{};
        EvalEngineStart();
        RegisterSystemFunctions([](TEvalObjVMT& d) {
            // NEW takes the class name from its first argument and runs the constructor with an
            // empty argument list; this is how Create in the base class sets Count to 1 in the
            // first test.
            d.AddMethod("NEW", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
                std::shared_ptr<TEvalObject> obj = CreateEvalObject(args.AsString(0));
                TEvalFuncArgs rest;
                obj->CallConstructor(info.Evaluator, &rest, info.State);
                result = TEvalValue::FromObject(obj);
            });
        });
        eval = std::make_unique<TSystemEval>();
        // rps becomes the engine's class loader, which is how NEW and FindEvalClass reach the
        // classes stored in the test's database.
        EvalClassLoader() = rps;
    }
    void TearDown() override
    {
        // The evaluator is released and the loader is cleared before the engine shuts down, which
        // is the reverse of SetUp.
        eval.reset();
        EvalClassLoader().reset();
        EvalEngineShutdown();
        RepositoryTestBase::TearDown();
    }
    std::string Run(const std::string& text)
    {
        TEvalSource source;
        // The tests join script lines with '\n', and the text is converted to CR LF before it
        // runs.
        source.Text = platform::base::ToCrLf(text);
        TEvalValue result;
        eval->Execute(source, nullptr, result);
        // The result is compared as display text, so 21 doubled by Twice comes back as "42".
        return EvalToDisplay(result);
    }
    // Creates the class under parent, saves the items into the working copy that CreateClass
    // opens, and checks it in with an empty comment. Nothing is committed here, so callers commit
    // when they need to.
    void Define(const std::string& name, const std::string& parent, const TClassItems& items)
    {
        rps->CreateClass(name, parent);
        rps->SaveFunctions(name, items);
        rps->CheckIn(name, "", 0);
    }
    std::unique_ptr<TSystemEval> eval;
};

TEST_F(RepositoryClassLoadingTest, AClassChainRunsAndAChangeRunsAfterCommitAndReload)
{
    TClassItems base;
    base.Functions.push_back({"", "Create", "Count := 1", ""});
    base.Functions.push_back({"", "Label", "RETURN 'base'", ""});
    base.Variables.push_back({"Count", 0});
    Define("StoreBase", "Object", base);
    TClassItems child;
    child.Functions.push_back({"", "Describe", "RETURN 'child>' + Label()", ""});
    child.Functions.push_back({"", "Twice", "RETURN n * 2", "n"});
    Define("StoreChild", "StoreBase", child);
    store->Commit();

    // Describe in the child calls Label, which is defined only in StoreBase, so the call has to
    // resolve through the parent chain.
    EXPECT_EQ("child>base", Run("o := NEW('StoreChild')\nRETURN o.Describe()"));
    EXPECT_EQ("42", Run("o := NEW('StoreChild')\nRETURN o.Twice(21)"));
    // Count belongs to the base class and is set to 1 by Create, which NEW runs as the
    // constructor.
    EXPECT_EQ("1", Run("o := NEW('StoreChild')\nRETURN o.Count"));
    // Loading the child registered its parent as well.
    ASSERT_NE(nullptr, FindRegisteredClass("StoreBase"));

    // The holder of a working copy runs it once reloaded; undoing brings the
    // published version back.
    rps->CheckOut("StoreChild", "", 0);
    child.Functions[0].Text = "RETURN 'changed>' + Label()";
    rps->SaveFunctions("StoreChild", child);
    // The change is saved but the class is not reloaded, so the engine still runs the version it
    // loaded before.
    EXPECT_EQ("child>base", Run("o := NEW('StoreChild')\nRETURN o.Describe()"));
    ReloadEvalClass("StoreChild");
    EXPECT_EQ("changed>base", Run("o := NEW('StoreChild')\nRETURN o.Describe()"));
    rps->UndoCheckOut("StoreChild");
    ReloadEvalClass("StoreChild");
    EXPECT_EQ("child>base", Run("o := NEW('StoreChild')\nRETURN o.Describe()"));

    // Checking the change in and committing publishes it, so it runs after a reload with no
    // working copy held.
    rps->CheckOut("StoreChild", "", 0);
    rps->SaveFunctions("StoreChild", child);
    rps->CheckIn("StoreChild", "changed", 0);
    rps->Commit();
    ReloadEvalClass("StoreChild");
    EXPECT_EQ("changed>base", Run("o := NEW('StoreChild')\nRETURN o.Describe()"));
}

TEST_F(RepositoryClassLoadingTest, TheEngineRunsWhatTheStoreHoldsAfterUndoImportAndRollback)
{
    TClassItems base;
    base.Functions.push_back({"", "Label", "RETURN 'base'", ""});
    Define("StoreBase", "Object", base);
    TClassItems child;
    child.Functions.push_back({"", "Describe", "RETURN 'child>' + Label()", ""});
    Define("StoreChild", "StoreBase", child);
    store->Commit();
    const std::string describe = "o := NEW('StoreChild')\nRETURN o.Describe()";
    EXPECT_EQ("child>base", Run(describe));

    // Saved in the editor, the working copy runs; Undo Edit discards it.
    rps->CheckOut("StoreChild", "", 0);
    TClassItems edited = child;
    edited.Functions[0].Text = "RETURN 'discarded>' + Label()";
    rps->SaveFunctions("StoreChild", edited);
    ReloadEvalClass("StoreChild");
    EXPECT_EQ("discarded>base", Run(describe));
    rps->UndoCheckOut("StoreChild");
    // Unlike the first test, no ReloadEvalClass follows the undo here, yet the published version
    // runs again.
    EXPECT_EQ("child>base", Run(describe));

    // A parent replaced as an import does it, in the caller's transaction:
    // the subclass inherits the new code; a rollback brings the old back.
    store->Commit();
    base.Functions[0].Text = "RETURN 'imported'";
    // Each call checks the imported parent inside the still-open transaction, before the rollback
    // or commit that follows it.
    const auto replaceBase = [&] {
        rps->StartTransaction();
        rps->CheckOut("StoreBase", "", 0);
        rps->SaveFunctions("StoreBase", base);
        rps->CheckIn("StoreBase", "Source Imported.", 0);
        // No reload is called, and the subclass already inherits the parent's new code within the
        // transaction.
        EXPECT_EQ("child>imported", Run(describe));
    };
    replaceBase();
    rps->Rollback();
    EXPECT_EQ("child>base", Run(describe));
    replaceBase();
    rps->Commit();
    EXPECT_EQ("child>imported", Run(describe));
    EXPECT_EQ("imported", Run("RETURN NEW('StoreBase').Label()"));
}

TEST_F(RepositoryClassLoadingTest, AClassDeletedFromTheStoreIsNotFoundUntilARollbackBringsItBack)
{
    TClassItems base;
    base.Functions.push_back({"", "Label", "RETURN 'base'", ""});
    Define("GoneBase", "Object", base);
    Define("GoneChild", "GoneBase", {});
    store->Commit();
    const std::string describe = "RETURN NEW('GoneChild').Label()";
    EXPECT_EQ("base", Run(describe));
    // A lookup that returns instead of throwing counts as a failure; otherwise the exception text
    // must match.
    const auto expectMissing = [](const std::string& name, const std::string& message) {
        SCOPED_TRACE(name);
        try {
            FindEvalClass(name);
            ADD_FAILURE() << "no error";
        } catch (const platform::base::Exception& e) {
            EXPECT_EQ(message, e.Message());
        }
    };

    rps->StartTransaction();
    rps->DeleteClass("GoneBase");
    expectMissing("GoneBase", "Class not found GoneBase");
    // The child fails on its missing parent, and the message names the parent upper-cased as
    // GONEBASE.
    expectMissing("GoneChild", "Class not found GONEBASE");
    rps->Rollback();
    EXPECT_EQ("base", Run(describe));

    // This delete is made without StartTransaction and no rollback follows, so the child stays
    // unresolvable.
    rps->DeleteClass("GoneBase");
    expectMissing("GoneChild", "Class not found GONEBASE");
}

TEST_F(RepositoryClassLoadingTest, ARenamedClassIsFoundOnlyUnderItsNewName)
{
    TClassItems items;
    items.Functions.push_back({"", "Label", "RETURN 'named'", ""});
    Define("BeforeName", "Object", items);
    store->Commit();
    EXPECT_EQ("named", Run("RETURN NEW('BeforeName').Label()"));
    rps->RenameClass("BeforeName", "AfterName", false);
    try {
        FindEvalClass("BeforeName");
        ADD_FAILURE() << "the old name still runs";
    } catch (const platform::base::Exception& e) {
        // The old name is not found, even though the engine loaded the class under that name just
        // before.
        EXPECT_EQ("Class not found BeforeName", e.Message());
    }
    EXPECT_EQ("named", Run("RETURN NEW('AfterName').Label()"));
}

TEST_F(RepositoryClassLoadingTest, MissingClassesAndParentsAreNamed)
{
    // Orphan's parent does not exist. Loading Orphan therefore fails on the parent, named
    // upper-cased, while an unknown class is named exactly as it was asked for.
    Define("Orphan", "NoSuchParent", {});
    for (const auto& [name, message] : std::vector<std::pair<std::string, std::string>>{
             {"Nobody", "Class not found Nobody"}, {"Orphan", "Class not found NOSUCHPARENT"}}) {
        SCOPED_TRACE(name);
        try {
            FindEvalClass(name);
            ADD_FAILURE() << "no error";
        } catch (const platform::base::Exception& e) {
            EXPECT_EQ(message, e.Message());
        }
    }
}

TEST_F(RepositoryClassLoadingTest, TheDesignReachesTheDescriptorAsAResource)
{
    const std::string text = "object frDesigned: TfrDesigned\r\n  Left = 3\r\nend\r\n";
    rps->CreateClass("Designed", "Object");
    platform::base::TMemoryStream design(text);
    // The design is saved as object text; the descriptor returned by FindEvalClass carries it
    // converted to the resource form for AbstractFrame.
    rps->SaveFormData("Designed", &design, "");
    rps->CheckIn("Designed", "", 0);
    TEvalObjVMT* d = FindEvalClass("Designed");
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, d->FormData);
    EXPECT_EQ(platform::component::ObjectTextToResource(text, "AbstractFrame"), d->FormData->Data());
}

} // namespace
} // namespace orv::repository::test
