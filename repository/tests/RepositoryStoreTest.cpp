/*
 * Tests the repository store at the level of its tables. KSN$RPS_OBJ holds working copies (IsLock
 * 1), published versions (History 0, IsLock 0) and older versions (History above 0), and
 * KSN$RPS_FUNC holds their members. RepositoryStoreTest adds helpers that publish a one-procedure
 * class, read a stored column after a commit, read a class's design stream, and list its members.
 * ErrorOf runs a step and returns the exception message, which is empty when nothing is thrown.
 * The tests cover check-out, save, check-in and undo, several users, failed steps inside and
 * outside the caller's transaction, renames, deletes, several repositories, and the idle timer.
 */
#include "repository/tests/RepositoryTestSupport.h"

#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/ZStream.h"
#include "platform/component/ComponentStream.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBTransaction.h"
#include "platform/os/Timer.h"

#include <algorithm>

namespace orv::repository::test {
namespace {

using platform::base::EncodeDate;
using platform::base::Exception;
using platform::base::TMemoryStream;

// The design in object text form; Resource converts it into the AbstractFrame resource form that
// the tests save and compare with.
const char* const kDesignText = "object frTest: TfrTest\r\n  Left = 10\r\n  Caption = 'Hello'\r\nend\r\n";

std::string Resource()
{
    return platform::component::ObjectTextToResource(kDesignText, "AbstractFrame");
}

// Only platform Exception is caught; any other exception propagates out of the test.
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

class RepositoryStoreTest : public RepositoryTestBase
{
protected:
    // A class of its own with one procedure, published.
    void Publish(IDesignClassLoader& r, const std::string& name, const std::string& parent, const std::string& body)
    {
        r.CreateClass(name, parent);
        TClassItems items;
        items.Functions.push_back({"", "Describe", body, ""});
        r.SaveFunctions(name, items);
        r.CheckIn(name, "", 0);
    }
    // Commits the store before reading, so every call also ends the current transaction. It then
    // reads one column of the row with this name, History 0 and the given IsLock.
    std::string Stored(const std::string& column, const std::string& name, int isLock)
    {
        store->Commit();
        return Value("select " + column + " from KSN$RPS_OBJ where Name = '" + name +
                     "' and History = 0 and IsLock = " + std::to_string(isLock));
    }
    // Returns an empty string when the cursor has no row. The true flag asks for the converted
    // form, which the tests compare with Resource().
    std::string ReadDesign(IDesignClassLoader& r, const std::string& name)
    {
        auto cursor = r.ReadClass(name, 0, 1);
        TMemoryStream stream;
        if (!cursor->Eof())
            cursor->ReadStream("FORMDATA", stream, true);
        cursor->Close();
        return stream.Data();
    }
    // Each member row comes back as VarName|Name|XText, and kinds is passed to ReadMembers as it
    // is.
    std::vector<std::string> Members(IDesignClassLoader& r, const std::string& name, int kinds = 5)
    {
        return ReadRows(r.ReadMembers(name, 0, kinds), {"VARNAME", "NAME", "XTEXT"});
    }
};

TEST_F(RepositoryStoreTest, CheckOutSaveCommitUndoAndHistory)
{
    rps->CreateClass("Alpha", "Object");
    // The first class created gets ID 2, and at first it exists only as a working copy held by the
    // current user.
    EXPECT_EQ("2", Value("select ID from KSN$RPS_OBJ where Name = 'Alpha' and IsLock = 1"));
    EXPECT_EQ("SYSDBA", Stored("UsName", "Alpha", 1));

    // Saving a design resource keeps the readable text form in the working copy.
    TMemoryStream design(Resource());
    rps->SaveFormData("Alpha", &design, "notes");
    TClassItems items;
    items.Functions.push_back({"", "Describe", "a := 1\nRETURN a", "x"});
    items.Functions.push_back({"Button1", "OnClick", "RETURN 2", ""});
    items.Variables.push_back({"Count", 0});
    rps->SaveFunctions("Alpha", items);
    // A property name of 40 characters is stored cut to 31, as the row check below shows.
    rps->SaveProperties("Alpha", {{"Button1:ObjLink", 1}, {std::string(40, 'P'), 0}});
    EXPECT_EQ(kDesignText, Stored("FormData", "Alpha", 1));
    // Line ends in saved procedure text are stored as CR LF.
    EXPECT_EQ("a := 1\r\nRETURN a", Value("select xText from KSN$RPS_FUNC where UpName = 'DESCRIBE'"));
    EXPECT_EQ((std::vector<std::string>{"|" + std::string(31, 'P') + "|0", "Button1|ObjLink|1"}),
              Rows("select VarName, Name, ObjValue from KSN$RPS_FUNC where IsProp = 1 order by VarName"));
    EXPECT_EQ(ReadDesign(*rps, "Alpha"), Resource());

    rps->CheckIn("Alpha", "first design", EncodeDate(2024, 1, 10));
    const std::string published = Stored("FormData", "Alpha", 0);
    ASSERT_FALSE(published.empty());
    // The published design is stored compressed: it starts with 'x', and ZDecompress gives the
    // resource back.
    EXPECT_EQ('x', published[0]);
    EXPECT_EQ(Resource(), platform::base::ZDecompress(published));
    EXPECT_EQ("", Stored("UsName", "Alpha", 0));
    // Check-in removes the working copy, so no IsLock 1 row is left.
    EXPECT_EQ(0, IntValue("select count(*) from KSN$RPS_OBJ where IsLock = 1"));
    EXPECT_EQ(ReadDesign(*rps, "Alpha"), Resource());
    // Three of the five member rows stored for Alpha come back for the default kinds.
    EXPECT_EQ(3u, Members(*rps, "Alpha").size());

    // Edit again: text form and members come back into a new working copy.
    rps->CheckOut("Alpha", "", 0);
    // Check-out puts the text form of the design and all five member rows back into the working
    // copy.
    EXPECT_EQ(kDesignText, Stored("FormData", "Alpha", 1));
    EXPECT_EQ(5, IntValue("select count(*) from KSN$RPS_FUNC where IsLock = 1"));
    items.Functions[0].Text = "RETURN 'changed'";
    rps->SaveFunctions("Alpha", items);
    // Undo drops the saved change, leaving the published text and no working copy.
    rps->UndoCheckOut("Alpha");
    EXPECT_EQ("a := 1\r\nRETURN a", Value("select xText from KSN$RPS_FUNC where UpName = 'DESCRIBE'"));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$RPS_OBJ where IsLock = 1"));

    rps->CheckOut("Alpha", "", 0);
    rps->SaveFunctions("Alpha", items);
    rps->CheckIn("Alpha", "second", EncodeDate(2024, 2, 1));
    // Read with kinds 1, only the two procedures come back, with their names upper-cased.
    EXPECT_EQ((std::vector<std::string>{"|DESCRIBE|RETURN 'changed'", "BUTTON1|ONCLICK|RETURN 2"}),
              ReadRows(rps->ReadMembers("Alpha", 0, 1), {"VARNAME", "NAME", "XTEXT"}));
    // The replaced versions, newest first, with the comment of their check-in.
    EXPECT_EQ((std::vector<std::string>{"2|second|SYSDBA", "1|first design|SYSDBA"}),
              ReadRows(rps->GetHistory(2), {"HISTORY", "OBJCHANGES", "USNAME"}));
    EXPECT_EQ(ReadDesign(*rps, "Alpha"), Resource());
    store->Commit();
    // After the commit, five member rows are filed under History 2.
    EXPECT_EQ(5, IntValue("select count(*) from KSN$RPS_FUNC where History = 2"));
}

TEST_F(RepositoryStoreTest, EmptyDesignsStayEmpty)
{
    rps->CreateClass("Plain", "");
    rps->CheckIn("Plain", "", 0);
    EXPECT_EQ("", ReadDesign(*rps, "Plain"));
    rps->CheckOut("Plain", "", 0);
    // Saving a null stream leaves FormData null, which the query below checks.
    rps->SaveFormData("Plain", nullptr, "");
    rps->CheckIn("Plain", "", 0);
    store->Commit();
    EXPECT_EQ(1, IntValue("select count(*) from KSN$RPS_OBJ where Name = 'Plain' and History = 0 and FormData is null"));
    // A check-in without a working copy changes nothing.
    rps->CheckIn("Plain", "", 0);
    rps->UndoCheckOut("Plain");
    store->Commit();
    // Three rows remain for Plain, so neither the check-in nor the undo made without a working
    // copy added or removed one.
    EXPECT_EQ(3, IntValue("select count(*) from KSN$RPS_OBJ where Name = 'Plain'"));
}

TEST_F(RepositoryStoreTest, NotesSurviveCheckOutAndCommit)
{
    const std::string notes = "Came with the import";
    rps->CreateClass("Noted", "Object");
    rps->SaveFormData("Noted", nullptr, notes);
    rps->CheckIn("Noted", "", 0);

    // An edit as the class editor makes it: read the copy, save it back, commit.
    rps->CheckOut("Noted", "", 0);
    EXPECT_EQ(notes, Stored("ObjNotes", "Noted", 1));
    // Reads the working copy the way the class editor does and takes the notes from OBJNOTES.
    auto cursor = rps->ReadClass("Noted", 0, 1 | 8);
    ASSERT_FALSE(cursor->Eof());
    const std::string read = cursor->ReadString("OBJNOTES");
    cursor->Close();
    EXPECT_EQ(notes, read);
    // Saving with no stream but with the notes read back keeps them through the check-in that
    // follows.
    rps->SaveFormData("Noted", nullptr, read);
    rps->CheckIn("Noted", "edited", 0);
    EXPECT_EQ(notes, Stored("ObjNotes", "Noted", 0));

    // A rename checks the class out and in again on its own.
    rps->RenameClass("Noted", "Renamed", false);
    EXPECT_EQ(notes, Stored("ObjNotes", "Renamed", 0));
}

TEST_F(RepositoryStoreTest, UsersSeePublishedVersionsButNotEachOthersWorkingCopies)
{
    // Each Attach gives a user its own Store and Rps, so the two see each other only through
    // committed work.
    TUser alice = Attach("ALICE");
    TUser bob = Attach("BOB");
    ASSERT_NE(alice.Rps, nullptr);
    EXPECT_EQ("ALICE", alice.Store->CurUser());

    Publish(*alice.Rps, "Shared", "Object", "RETURN 1");
    alice.Rps->CheckOut("Shared", "", 0);
    TClassItems items;
    items.Functions.push_back({"", "Describe", "RETURN 2", ""});
    alice.Rps->SaveFunctions("Shared", items);
    // Alice's check-out is committed, and Bob commits too, ending his transaction before the reads
    // below.
    alice.Rps->Commit();
    bob.Rps->Commit();

    // Alice reads her own working copy, while Bob reads the published version.
    EXPECT_EQ((std::vector<std::string>{"|DESCRIBE|RETURN 2"}), Members(*alice.Rps, "Shared"));
    EXPECT_EQ((std::vector<std::string>{"|DESCRIBE|RETURN 1"}), Members(*bob.Rps, "Shared"));
    // Bob can still see that ALICE holds the class.
    EXPECT_EQ((std::vector<std::string>{"ALICE"}), ReadRows(bob.Rps->ReadClass("Shared", 0, 2), {"USNAME"}));
    EXPECT_EQ((std::vector<std::string>{"Shared|ALICE"}),
              ReadRows(bob.Rps->GetChildClasses(""), {"NAME", "USNAME"}));

    // Bob may neither take the class nor write into Alice's copy.
    EXPECT_NE(std::string::npos, ErrorOf([&] { bob.Rps->CheckOut("Shared", "", 0); }).find("PRIMARY or UNIQUE KEY"));
    EXPECT_EQ("Class Shared is not checked out by BOB", ErrorOf([&] { bob.Rps->SaveFunctions("Shared", {}); }));
    EXPECT_EQ((std::vector<std::string>{"|DESCRIBE|RETURN 2"}), Members(*alice.Rps, "Shared"));

    alice.Rps->CheckIn("Shared", "two", 0);
    alice.Rps->Commit();
    bob.Rps->Commit();
    EXPECT_EQ((std::vector<std::string>{"|DESCRIBE|RETURN 2"}), Members(*bob.Rps, "Shared"));
    // After the check-in nobody holds Shared, and the lower-cased parent name still finds it.
    EXPECT_EQ((std::vector<std::string>{"Shared|"}), ReadRows(bob.Rps->GetChildClasses("object"), {"NAME", "USNAME"}));

    // A check-out not yet committed by Bob refuses Alice at once.
    bob.Rps->StartTransaction();
    bob.Rps->CheckOut("Shared", "", 0);
    EXPECT_EQ((std::vector<std::string>{"Shared|OBJECT"}),
              ReadRows(bob.Rps->GetLockList("BOB"), {"NAME", "ROOTCLASS"}));
    // Any error counts here; the message is not checked.
    EXPECT_NE("", ErrorOf([&] { alice.Rps->CheckOut("Shared", "", 0); }));
    bob.Rps->Commit();
    alice.Rps->Commit();
}

TEST_F(RepositoryStoreTest, AFailedStepLeavesTheRepositoryAsItWas)
{
    Publish(*rps, "Alpha", "Object", "RETURN 1");
    Publish(*rps, "Beta", "Object", "RETURN 2");
    store->Commit();
    // A snapshot of the class rows and the ObjGen counter; each failed step must leave both
    // unchanged.
    const auto before = Rows("select ID, History, IsLock, Name, UsName from KSN$RPS_OBJ order by 1, 2, 3");
    const auto gen = Value("select ObjGen from KSN$RPS where ID = 1");

    struct Case
    {
        const char* what;
        std::function<void()> run;
        const char* message;
    };
    // The duplicate checks are case-insensitive: BETA against Beta and alpha against Alpha.
    const Case cases[] = {
        {"rename onto a current class", [&] { rps->RenameClass("Alpha", "BETA", true); }, "Duplicate Class Name"},
        {"create a current name", [&] { rps->CreateClass("alpha", "Object"); }, "Duplicate Class Name"},
        {"members of a class that is not current", [&] { rps->SaveFunctions("Nothing", {}); },
         "is not checked out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(std::string::npos, ErrorOf(c.run).find(c.message));
        // No transaction was open before the step, so none may be left open after it fails.
        EXPECT_FALSE(store->Transaction().InTransaction());
        EXPECT_EQ(before, Rows("select ID, History, IsLock, Name, UsName from KSN$RPS_OBJ order by 1, 2, 3"));
        EXPECT_EQ(gen, Value("select ObjGen from KSN$RPS where ID = 1"));
    }
}

TEST_F(RepositoryStoreTest, AFailedWriteInTheCallersTransactionLeavesTheCallersWork)
{
    const auto before = Rows("select ID, History, IsLock, Name, UsName from KSN$RPS_OBJ order by 1, 2, 3");
    rps->StartTransaction();
    rps->CreateClass("Gamma", "Object");
    // The duplicate is found case-insensitively, gamma against Gamma, inside the transaction the
    // caller started.
    EXPECT_NE(std::string::npos, ErrorOf([&] { rps->CreateClass("gamma", "Object"); }).find("Duplicate Class Name"));
    // The caller's class is still there, uncommitted, for the caller to end.
    EXPECT_TRUE(store->Transaction().InTransaction());
    const auto names = ReadRows(rps->GetChildClasses(""), {"NAME"});
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "Gamma"));
    rps->Rollback();
    EXPECT_EQ(before, Rows("select ID, History, IsLock, Name, UsName from KSN$RPS_OBJ order by 1, 2, 3"));
}

TEST_F(RepositoryStoreTest, CheckOutOnBehalfKeepsNameDateAndCyrillicNames)
{
    // Class names in the single-byte code page compare upper-cased there too.
    const std::string lower = "\xEA\xEB\xE0\xF1\xF1";
    const std::string upper = "\xCA\xCB\xC0\xD1\xD1";
    // The class is created under the lower-case name, then saved and checked in under the
    // upper-case one, and both reach the same class.
    rps->CreateClass(lower, "Object");
    TMemoryStream design(kDesignText);
    rps->SaveFormData(upper, &design, "");
    rps->CheckIn(upper, "", 0);
    const auto date = EncodeDate(2023, 5, 6);
    // Checks out in the name of IMPORTER with the given date, instead of the current user and
    // time.
    rps->CheckOut(upper, "IMPORTER", date);
    auto locks = rps->GetLockList("IMPORTER");
    ASSERT_FALSE(locks->Eof());
    // The lock list gives the name back as it was created, not as it was checked out.
    EXPECT_EQ(lower, locks->ReadString("NAME"));
    EXPECT_DOUBLE_EQ(date, locks->ReadFloat("USDATE"));
    locks->Close();
    // Unconverted, the cursor hands out the stored text form as it is.
    auto row = rps->ReadClass(lower, 2, 1);
    TMemoryStream raw;
    row->ReadStream("FORMDATA", raw, false);
    row->Close();
    EXPECT_EQ(kDesignText, raw.Data());
}

// Another user deleted the class while its working copy was held: the
// check-in publishes the copy, so the holder's edits are not lost.
TEST_F(RepositoryStoreTest, CommittingADeletedClassPublishesTheCopy)
{
    Publish(*rps, "Gone", "Object", "RETURN 1");
    rps->CheckOut("Gone", "", 0);
    rps->DeleteClass("Gone");
    rps->CheckIn("Gone", "kept", 0);
    // The check-in leaves one published row and no working copy, and the older versions stay
    // alongside it.
    EXPECT_EQ(1, IntValue("select count(*) from KSN$RPS_OBJ where Name = 'Gone' and History = 0 and IsLock = 0"));
    EXPECT_EQ(0, IntValue("select count(*) from KSN$RPS_OBJ where Name = 'Gone' and History = 0 and IsLock = 1"));
    EXPECT_EQ(2, IntValue("select count(*) from KSN$RPS_OBJ where Name = 'Gone' and History > 0"))
        << "the versions before the deletion stay in the history";
    EXPECT_FALSE(rps->ReadClass("Gone", 1, 1)->Eof());
}

TEST_F(RepositoryStoreTest, DeletedClassesKeepHistoryAndIds)
{
    Publish(*rps, "Old", "Object", "RETURN 1");
    // The delete matches the name case-insensitively, and afterwards ReadClass finds nothing.
    rps->DeleteClass("old");
    EXPECT_TRUE(rps->ReadClass("Old", 1, 1)->Eof());
    auto history = ReadRows(rps->GetHistory(2), {"HISTORY", "NAME", "USNAME"});
    // The rows are sorted because the order GetHistory returns for a deleted class is not what is
    // checked here.
    std::sort(history.begin(), history.end());
    EXPECT_EQ((std::vector<std::string>{"1|Old|SYSDBA", "2|Old|SYSDBA"}), history);
    rps->CreateClass("Old", "Object");
    // The recreated class gets ID 3, so the deleted class's ID is not reused.
    EXPECT_EQ((std::vector<std::string>{"3"}), ReadRows(rps->ReadClass("Old", 0, 17), {"OBJID"}));
}

TEST_F(RepositoryStoreTest, RenamesFollowReferencesOnlyWhenAsked)
{
    Publish(*rps, "Base", "Object", "RETURN 1");
    Publish(*rps, "Child", "Base", "RETURN 2");
    const int proj = rps->NewProject("P", 0);
    rps->AddProjectItem("Base", proj, 'C', 0);
    rps->AddProjectItem("Base", proj, 'O', 1);

    // Without following references, Child keeps Base as its parent name while no class exists
    // under Base any more.
    rps->RenameClass("Base", "Root", false);
    EXPECT_EQ((std::vector<std::string>{"Child"}), ReadRows(rps->GetChildClasses("Base"), {"NAME"}));
    EXPECT_TRUE(rps->ReadClass("Base", 0, 1)->Eof());
    EXPECT_EQ((std::vector<std::string>{"|DESCRIBE|RETURN 1"}), Members(*rps, "Root"));

    rps->RenameClass("Root", "Base", false);
    // The class is renamed back and then renamed again with references followed, so Child now
    // names Top, given here lower-cased, as its parent.
    rps->RenameClass("Base", "Top", true);
    EXPECT_EQ((std::vector<std::string>{"Child"}), ReadRows(rps->GetChildClasses("top"), {"NAME"}));
    store->Commit();
    // Class items follow the class; an object item that happens to carry the
    // name is no reference to it.
    EXPECT_EQ((std::vector<std::string>{"Top|C", "Base|O"}), Rows("select ObjName, ObjStyle from KSN$RPS_ITEM order by 2"));
    // The old names stay on the old versions.
    EXPECT_EQ((std::vector<std::string>{"1|Base", "2|Base", "3|Root", "4|Base"}),
              Rows("select History, Name from KSN$RPS_OBJ where ID = 2 and History > 0 order by 1"));
    // Child's root is still reached through Top.
    EXPECT_EQ("OBJECT", Value("select RootClass from KSN$CLASSROOT('Child', 1)"));
}

TEST_F(RepositoryStoreTest, RepositoriesAreListedOpenedAndCreated)
{
    // Neither the listed MAIN nor an unknown name opens by name here.
    EXPECT_EQ(nullptr, store->OpenRepository("main"));
    EXPECT_EQ(nullptr, store->OpenRepository("Nothing"));
    // Still inside the idle second of the last operation.
    EXPECT_NE("", ErrorOf([&] { store->CreateRepository("Second"); }));
    // Once committed, the creation goes through and the new repository gets ID 2, after MAIN's 1.
    store->Commit();
    const int id = store->CreateRepository("Second");
    EXPECT_EQ(2, id);
    EXPECT_EQ((std::vector<std::string>{"1|MAIN", "2|Second"}), ReadRows(store->ListRepositories(), {"ID", "NAME"}));
    // Opened by ID with an empty name.
    auto second = store->OpenRepository("", id);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(id, second->GetRpsID());

    // Class ids are per repository, and so is history.
    second->CreateClass("Other", "Object");
    second->CheckIn("Other", "other's", 0);
    Publish(*rps, "Mine", "Object", "RETURN 1");
    // Each repository's history lists only its own class.
    EXPECT_EQ((std::vector<std::string>{"Mine"}), ReadRows(rps->GetHistory(2), {"NAME"}));
    EXPECT_EQ((std::vector<std::string>{"Other"}), ReadRows(second->GetHistory(2), {"NAME"}));
}

TEST_F(RepositoryStoreTest, TheIdleTimerCommitsTheStoreTransaction)
{
    store->Commit();
    // The timer is off after a commit; the next read starts a transaction and turns the timer on.
    EXPECT_FALSE(store->IdleTimerEnabled());
    ReadRows(rps->GetChildClasses(""), {"NAME"});
    EXPECT_TRUE(store->IdleTimerEnabled());
    EXPECT_TRUE(store->Transaction().InTransaction());
    // A second after the last operation the timer commits.
    EXPECT_EQ(1000, store->IdleTimer().Interval());
    // Expiring the timer commits the transaction and turns the timer off.
    store->IdleTimer().Expire();
    EXPECT_FALSE(store->IdleTimerEnabled());
    EXPECT_FALSE(store->Transaction().InTransaction());
}

} // namespace
} // namespace orv::repository::test
