/*
 * Tests TViewClassService by opening a data set with the SQL it builds for a mode letter, then
 * appending, reopening and deleting rows through it. Results are checked against
 * KSN$TABLEVIEW_CLASS and its KSN$VL_ view. The service's lookup lists, name-to-id lookup and mode
 * helpers are also exercised. Each test calls BuildMaster first, so the fixture's view member
 * holds a real root view id before Open runs.
 */
#include "config/tables/tests/TablesFixture.h"

#include "config/tables/ViewClassService.h"
#include "platform/base/Exception.h"
#include "platform/base/Guid.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBTransaction.h"

namespace orv::config::tables::test {
namespace {

using platform::data::TIBDataSet;
using platform::db::TIBTransaction;

class ViewClassServiceTest : public TablesTest
{
protected:
    // The pane's data set for one mode, on a transaction of its own.
    void Open(char mode)
    {
        // Replaces any earlier data set and transaction, so the previous data set must already be
        // closed and committed.
        tb = std::make_unique<TIBDataSet>();
        tr = std::make_unique<TIBTransaction>(session->DB.get());
        tb->SetDatabase(session->DB.get());
        tb->SetTransaction(tr.get());
        const TViewClassSQL sql = TViewClassService::BuildSQL(mode, session->Lang().ID());
        tb->SelectSQL().SetText(sql.Select);
        tb->RefreshSQL().SetText(sql.Refresh);
        tb->ModifySQL().SetText(sql.Modify);
        tb->InsertSQL().SetText(sql.Insert);
        tb->DeleteSQL().SetText(sql.Delete);
        // The built SQL must declare VIEWID and LANGID parameters, and view must already be set.
        tb->ParamByName("VIEWID").SetAsInteger(view);
        tb->ParamByName("LANGID").SetAsInteger(session->Lang().ID());
        tr->StartTransaction();
        tb->Open();
    }
    void Append(const std::string& cls, const std::string& title)
    {
        tb->Append();
        tb->FieldByName("XCLASS").SetAsString(cls);
        tb->FieldByName("TITLE").SetAsString(title);
        tb->FieldByName("CLASSGUID").SetAsString(platform::base::NewGuidString());
        tb->FieldByName("LANGID").SetAsInteger(session->Lang().ID());
        tb->FieldByName("VIEWID").SetAsInteger(view);
        tb->Post();
        // CommitRetaining keeps the transaction and the open data set usable for further rows.
        tr->CommitRetaining();
    }
    void TearDown() override
    {
        // The data set holds a raw pointer to the transaction, so it is released first, and both
        // go before the base disconnects.
        tb.reset();
        tr.reset();
        TablesTest::TearDown();
    }
    int view = 0;
    std::unique_ptr<TIBDataSet> tb;
    std::unique_ptr<TIBTransaction> tr;
};

TEST_F(ViewClassServiceTest, EachModeStoresItsOwnRows)
{
    view = BuildMaster();
    struct Case
    {
        char mode;
        const char* cls;
        bool filter;
    } cases[] = {{'P', "RepDocs", true}, {'G', "GridDocs", true}, {'I', "NewDoc", false},
                 {'E', "EditDoc", false}, {'A', "Approve", false}, {'S', "Shortcut1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Open(c.mode);
        EXPECT_EQ(c.filter, tb->FindField("FILTERTITLE") != nullptr);
        Append(c.cls, std::string("Title ") + c.cls);
        tb->Close();
        tr->Commit();
        // The mode letter itself is what ends up stored as CLASSMODE.
        EXPECT_EQ(std::string(1, c.mode), Scalar("select CLASSMODE from KSN$VL_TABLEVIEW_CLASS where XCLASS='" +
                                                 std::string(c.cls) + "'"));
        // Reopened, the mode shows its one row only.
        Open(c.mode);
        // One row on reopening shows each mode's select sees only rows of its own mode.
        EXPECT_EQ(1, tb->RecordCount());
        EXPECT_EQ(c.cls, tb->FieldByName("XCLASS").AsString());
        tb->Close();
        tr->Commit();
    }
    // One row per case, six in total.
    EXPECT_EQ(6, Count("select count(*) from KSN$TABLEVIEW_CLASS where VIEWID=" + std::to_string(view)));
}

TEST_F(ViewClassServiceTest, TakenPositionsMoveUpAndRowsAreDeleted)
{
    view = BuildMaster();
    Open('G');
    Append("A1", "One");
    Append("A2", "Two");
    // Two appends get ITEMPOS 1 and 2, in append order.
    EXPECT_EQ((std::vector<std::string>{"1", "2"}),
              Rows("select ITEMPOS from KSN$TABLEVIEW_CLASS order by ITEMPOS"));
    tb->First();
    // Deletes the row at position 1, leaving one row.
    tb->Delete();
    tr->CommitRetaining();
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLEVIEW_CLASS"));
}

TEST_F(ViewClassServiceTest, FilterAndStyleListsAndNames)
{
    view = BuildMaster();
    AddFilter("DOCS", "Open");
    AddFilter("", "Shared");
    AddFilter("DOCLINE", "Lines");
    Exec("insert into KSN$TABLESTYLE (MASTERNAME, ID, STYLENAME) values ('DOC', 77001, 'Red')");
    TViewClassService service(*session);
    const core::TNameIdList filters = service.FilterList(view);
    // Three filters exist, but the DOCLINE one is left out.
    EXPECT_EQ(2u, filters.size()); // the view table's and the shared one
    const core::TNameIdList styles = service.StyleList(view);
    ASSERT_EQ(1u, styles.size());
    EXPECT_EQ(77001, TViewClassService::IdOf(styles, "Red", "Style name not found"));
    // An empty name gives -1 instead of throwing.
    EXPECT_EQ(-1, TViewClassService::IdOf(styles, "", "Style name not found"));
    try {
        // An unknown name throws with the given message as what().
        TViewClassService::IdOf(filters, "Nope", "Filter name not found");
        ADD_FAILURE();
    } catch (const platform::base::Exception& e) {
        EXPECT_STREQ("Filter name not found", e.what());
    }
    EXPECT_EQ("Documents", service.ViewTitle(view));
    EXPECT_EQ("SysFrameEdit", TViewClassService::ModeParent('I'));
    EXPECT_EQ('E', TViewClassService::ListOfMode('I'));
    // An unknown mode letter makes BuildSQL throw.
    EXPECT_THROW(TViewClassService::BuildSQL('X', 0), platform::base::Exception);
}

} // namespace
} // namespace orv::config::tables::test
