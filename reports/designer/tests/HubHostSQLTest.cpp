/*
 * Checks that opening the SQL editor through the hub designer host, which fills the editor's table
 * list from the database, leaves a read statement that the session already has open untouched. The
 * test opens the session's read statement and answers the editor's modal form by waiting for its
 * lists and cancelling. It then checks that the statement keeps its text and can still be reopened
 * and read.
 */
#include "reports/designer/TfrHubDesignerHost.h"

#include "core/tests/SessionFixture.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBXSQLVar.h"
#include "platform/ui/Form.h"
#include "platform/ui/Lists.h"
#include "repository/sqledit/TSQLEditForm.h"

namespace orv::reports::designer::test {

using namespace platform::ui;

class HubHostSQLTest : public core::test::SessionTest
{
};

TEST_F(HubHostSQLTest, TheTableListLeavesTheSessionsReadStatementAlone)
{
    session->Connect();
    // A read of the window's own, open while the SQL editor fills its lists.
    platform::db::TIBSQL& read = *session->qeRead;
    const std::string text = "select RDB$RELATION_NAME from RDB$RELATIONS order by 1";
    read.SetSQL(text);
    read.ExecQuery();
    ASSERT_FALSE(read.Eof());

    int tables = 0;
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        auto& form = static_cast<repository::TSQLEditForm&>(f);
        form.WaitForPopulate();
        tables = form.TableList->Items()->Count();
        f.SetModalResult(mrCancel);
    });
    TfrHubDesignerHost host(nullptr);
    std::string sql = "select 1 from RDB$DATABASE";
    // The answer registered above runs once the editor shows; cancelling it makes EditSQL return
    // false, and by then the table count has been read.
    EXPECT_FALSE(host.EditSQL(nullptr, sql));
    EXPECT_GT(tables, 0);

    EXPECT_EQ(text, read.SQL());
    EXPECT_TRUE(read.Open());
    read.Next();
    EXPECT_FALSE(read.Eof());
    read.Close();
}

} // namespace orv::reports::designer::test
