// Accounting set up on a fresh install through the windows alone: a
// currency and a ledger made in the explorer (the folders the installer's
// ledger package ships), the ledger chosen in the calendar, two accounts,
// an entry of a document, and the balance the account then shows in the
// explorer.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/WindowFrame.h"

#include <QAbstractItemModel>
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>

namespace orv::app::journeys {

namespace {

// A visible cell of the grid showing the text.
bool Shows(QTableView* grid, const QString& text)
{
    return grid && TDriver::RowShowing(grid, text) >= 0;
}

} // namespace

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
    QTreeWidget* tree = steps.Tree();
    QTreeWidgetItem* accounts = tree->findItems("Accounts", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(nullptr, accounts);
    for (const auto& [name, description] : {std::pair<QString, QString>{"10", "Cash"}, {"51", "Bank"}}) {
        d.WhenShown("Account properties", [&, name = name, description = description](QWidget& w) {
            d.Type(d.Field(&w, "Name"), name);
            d.Type(d.Field(&w, "Description"), description);
            d.Shot(&w, "account_" + description.toLower().toStdString());
            d.ClickButton(&w, "OK");
        });
        tree->scrollToItem(accounts);
        ASSERT_TRUE(d.ChooseContextMenu(tree->viewport(), tree->visualItemRect(accounts).center(), "Insert"));
        EXPECT_EQ(0, d.PendingAnswers());
    }
    const std::string cash = Value("select ID from ACCOUNT where NAME='10' and RID=" + ledger);
    const std::string bank = Value("select ID from ACCOUNT where NAME='51' and RID=" + ledger);
    ASSERT_NE("", cash) << "no account 10 in the ledger";
    ASSERT_NE("", bank) << "no account 51 in the ledger";
    ASSERT_NE(nullptr, tree->findItems("10,Cash", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    d.Shot(nullptr, "accounts");

    // A receipt moves 250 from the bank to the cash.
    ASSERT_TRUE(steps.Open("Documents"));
    ASSERT_TRUE(steps.AddObject({{"Title", "Receipt 1"}}));
    const std::string receipt = Value("select ID from obj where TITLE='Receipt 1'");
    ASSERT_NE("", receipt);
    QTableView* documents = TDriver::Grid(explorer);
    ASSERT_TRUE(d.WaitUntil([&] { return Shows(documents, "Receipt 1"); }, "the receipt in its folder"));
    ASSERT_TRUE(d.ChooseRow(documents, "Receipt 1"));
    ASSERT_TRUE(d.Click(d.HintedButton(explorer, "Object transactions")));
    QWidget* list = d.WaitForWindow("Transactions of Receipt 1");
    ASSERT_TRUE(WaitPlaced(d, list, "the transactions"));
    ASSERT_TRUE(d.Click(d.HintedButton(list, "Insert transaction (Ins)")));
    QWidget* editor = d.WaitForWindow("Edit Transaction");
    ASSERT_TRUE(WaitPlaced(d, editor, "the transaction editor"));
    QGroupBox* debit = Group(editor, "Debit");
    QGroupBox* credit = Group(editor, "Credit");
    ASSERT_TRUE(debit && credit);
    ASSERT_TRUE(steps.Pick(d.Field(debit, "Account"), "10,Cash", false, "debit_account"));
    ASSERT_TRUE(steps.Pick(d.Field(credit, "Account"), "51,Bank", false, "credit_account"));
    ASSERT_TRUE(d.Type(d.Field(credit, "Amount"), "250"));
    d.Shot(nullptr, "entry");
    ASSERT_TRUE(CloseBy(d, editor, "OK", "the transaction editor"));
    EXPECT_EQ(cash + "|" + bank + "|250.00",
              Value("select DR || '|' || CR || '|' || cast(XSUM as numeric(18,2)) from TRN where ObjID=" + receipt));
    QTableView* entries = TDriver::Grid(list);
    ASSERT_TRUE(d.WaitUntil([&] { return entries && entries->model()->rowCount() == 1; }, "the entry in the list"));
    EXPECT_EQ("250.00", TDriver::Cell(entries, 0, "Amount"));
    d.Shot(nullptr, "entries");
    ASSERT_TRUE(CloseBy(d, list, "", "the transactions"));

    // The cash account, chosen in the tree, shows its balance for the
    // month: 250.00 debited, 250.00 at the end.
    EXPECT_EQ("250.00", Value("select cast(XSUM as numeric(18,2)) from GetDetailAmount(" + cash +
                              ", dateadd(1 day to current_date), 0, 0, 0, 0)"));
    ASSERT_TRUE(steps.Open("Accounts"));
    ASSERT_TRUE(d.Key(tree, Qt::Key_Right));
    QTreeWidgetItem* cashNode = nullptr;
    ASSERT_TRUE(d.WaitUntil(
        [&] { return (cashNode = tree->findItems("10,Cash", Qt::MatchExactly | Qt::MatchRecursive).value(0)); },
        "the account under Accounts"));
    tree->scrollToItem(cashNode);
    ASSERT_TRUE(WaitDrawn(d, tree->viewport(), tree->visualItemRect(cashNode).center(), "the account"));
    ASSERT_TRUE(d.Click(tree->viewport(), tree->visualItemRect(cashNode).center()));
    int shown = 0;
    ASSERT_TRUE(d.WaitUntil(
        [&] {
            shown = 0;
            for (QLineEdit* e : explorer->findChildren<QLineEdit*>())
                if (e->isVisible() && e->text() == "250.00")
                    ++shown;
            return shown >= 2;
        },
        "the debit and the closing balance 250.00 of the account"));
    d.Shot(nullptr, "balance");
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_TRUE(CloseBy(d, explorer, "", "the explorer"));
}

} // namespace orv::app::journeys
