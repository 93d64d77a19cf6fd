// Accounting set up on a fresh install through the windows alone: a
// currency and a ledger made in the explorer (the folders the installer's
// ledger package ships), the ledger chosen in the calendar, two accounts,
// an entry of a document, and the balance the account then shows in the
// explorer.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/WindowFrame.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>

namespace orv::app::journeys {

TEST_F(JourneyTest, FreshLedgerThroughTheWindows)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    EXPECT_EQ("0", Value("select count(*) from KSN$REFLECTION")) << "a fresh database has a ledger";

    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* explorer = d.WaitForWindow("Explorer");
    ASSERT_NE(nullptr, explorer);
    TLedgerSteps steps(d, explorer);
    ASSERT_NE(nullptr, steps.Tree());
    ASSERT_TRUE(steps.MakeLedger(main, "Euro", "EUR", "Main ledger"));
    const std::string euro = Value("select ID from VL_CURRENCY where TITLE='Euro' and LANGID=0");
    const std::string ledger = Value("select ID from VL_REFLECTION where TITLE='Main ledger' and LANGID=0");
    ASSERT_NE("", euro);
    ASSERT_NE("", ledger);
    EXPECT_EQ("EUR", Value("select CURRENCY_NAME from VL_CURRENCY where ID=" + euro + " and LANGID=0"));
    EXPECT_EQ(euro, Value("select Currency from KSN$REFLECTION where ID=" + ledger));
    // The explorer works in it: its title shows at the bottom.
    ASSERT_TRUE(d.WaitUntil(
        [&] {
            for (QLabel* l : explorer->findChildren<QLabel*>())
                if (l->isVisible() && l->text().contains("Main ledger"))
                    return true;
            return false;
        },
        "the ledger at the bottom of the explorer"));
    d.Shot(nullptr, "ledger_chosen");

    // Two accounts of the ledger: 10 Cash and 51 Bank.
    ASSERT_TRUE(steps.AddAccount("10", "Cash"));
    ASSERT_TRUE(steps.AddAccount("51", "Bank"));
    const std::string cash = Value("select ID from ACCOUNT where NAME='10' and RID=" + ledger);
    const std::string bank = Value("select ID from ACCOUNT where NAME='51' and RID=" + ledger);
    ASSERT_NE("", cash) << "no account 10 in the ledger";
    ASSERT_NE("", bank) << "no account 51 in the ledger";
    ASSERT_NE(nullptr, steps.Tree()->findItems("10,Cash", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    d.Shot(nullptr, "accounts");

    // A receipt moves 250 from the bank to the cash.
    QWidget* list = steps.PostEntry("Receipt 1", "10,Cash", "51,Bank", "250");
    ASSERT_NE(nullptr, list);
    const std::string receipt = Value("select ID from obj where TITLE='Receipt 1'");
    ASSERT_NE("", receipt);
    EXPECT_EQ(cash + "|" + bank + "|250.00",
              Value("select DR || '|' || CR || '|' || cast(XSUM as numeric(18,2)) from TRN where ObjID=" + receipt));
    QTableView* entries = TDriver::Grid(list);
    ASSERT_TRUE(d.WaitUntil([&] { return entries && entries->model()->rowCount() == 1; }, "the entry in the list"));
    EXPECT_EQ(ShownNumber("250.00"), TDriver::Cell(entries, 0, "Amount"));
    d.Shot(nullptr, "entries");
    ASSERT_TRUE(CloseBy(d, list, "", "the transactions"));

    // The cash account, chosen in the tree, shows its balance for the
    // month: 250.00 debited, 250.00 at the end.
    EXPECT_EQ("250.00", Value("select cast(XSUM as numeric(18,2)) from GetDetailAmount(" + cash +
                              ", dateadd(1 day to current_date), 0, 0, 0, 0)"));
    EXPECT_TRUE(steps.ShowsBalance("10,Cash", QString::fromStdString(ShownNumber("250.00"))));
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_TRUE(CloseBy(d, explorer, "", "the explorer"));
}

} // namespace orv::app::journeys
