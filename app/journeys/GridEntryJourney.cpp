// A grid sorted by a click on a column title (F5 keeping the order and its
// arrow), and an entry whose accounts
// are typed by their codes into the transaction editor, with the keyboard
// alone after the editor opens.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/WindowFrame.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace orv::app::journeys {

namespace {

// The section of the grid's header whose title starts with title (a sort
// marker may follow it); -1 when there is none.
int Section(QTableView* grid, const QString& title)
{
    for (int c = 0; grid && c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString().startsWith(title))
            return c;
    return -1;
}

// What the column shows from the first row down.
std::vector<std::string> Column(QTableView* grid, const QString& title)
{
    std::vector<std::string> cells;
    const int column = Section(grid, title);
    for (int row = 0; grid && column >= 0 && row < grid->model()->rowCount(); ++row)
        cells.push_back(grid->model()->index(row, column).data().toString().toStdString());
    return cells;
}

} // namespace

TEST_F(JourneyTest, ColumnTitleClickReordersTheRows)
{
    TDriver& d = Driver();
    QWidget* explorer = OpenExplorerOnInstalledDatabase();
    ASSERT_NE(nullptr, explorer);
    TLedgerSteps steps(d, explorer);
    ASSERT_NE(nullptr, steps.Tree());

    // Three currencies, listed as the folder lists them.
    ASSERT_TRUE(steps.Open("Currency"));
    for (const auto& [title, code] :
         {std::pair<QString, QString>{"Dollar", "USD"}, {"Euro", "EUR"}, {"Yen", "JPY"}})
        ASSERT_TRUE(steps.AddObject({{"Title", title}, {"Code", code}}));
    QTableView* grid = TDriver::Grid(explorer);
    ASSERT_NE(nullptr, grid);
    ASSERT_TRUE(d.WaitUntil([&] { return grid->model()->rowCount() == 3; }, "the three currencies"));
    const QString code = "Code";
    ASSERT_LE(0, Section(grid, code)) << "no column Code";
    const std::vector<std::string> listed = Column(grid, code);
    EXPECT_EQ(3u, listed.size());
    d.Shot(explorer, "listed");

    // A click on the title orders the rows by it, a second click the other
    // way round; the arrow shows which.
    struct TClick
    {
        const char* shot;
        std::vector<std::string> codes;
        const char* arrow;
    };
    const TClick clicks[] = {{"code_rising", {"EUR", "JPY", "USD"}, "\u25B2"},
                             {"code_falling", {"USD", "JPY", "EUR"}, "\u25BC"}};
    for (const TClick& c : clicks) {
        SCOPED_TRACE(c.shot);
        QHeaderView* header = grid->horizontalHeader();
        const int section = Section(grid, code);
        ASSERT_LE(0, section);
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        ASSERT_TRUE(d.Click(header->viewport(), at));
        ASSERT_TRUE(d.WaitUntil([&] { return Column(grid, code) == c.codes; }, "the rows in the clicked order"));
        EXPECT_TRUE(grid->model()->headerData(Section(grid, code), Qt::Horizontal).toString().endsWith(
            QString::fromUtf8(c.arrow)));
        d.Shot(explorer, c.shot);
    }

    // F5 reads the rows again: the order and its arrow stay.
    ASSERT_TRUE(d.Key(grid, Qt::Key_F5));
    grid = TDriver::Grid(explorer);
    ASSERT_TRUE(d.WaitUntil([&] { return grid && Column(grid, code) == clicks[1].codes; }, "the rows after F5"));
    EXPECT_TRUE(grid->model()->headerData(Section(grid, code), Qt::Horizontal).toString().endsWith(
        QString::fromUtf8(clicks[1].arrow)))
        << "the arrow went with F5";
    d.Shot(explorer, "refreshed");
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_TRUE(CloseBy(d, explorer, "", "the explorer"));
}

TEST_F(JourneyTest, TypedAccountCodesPostTheEntry)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    QWidget* explorer = d.WaitForWindow("Explorer");
    ASSERT_TRUE(WaitPlaced(d, explorer, "the explorer"));
    TLedgerSteps steps(d, explorer);
    ASSERT_NE(nullptr, steps.Tree());
    ASSERT_TRUE(steps.MakeLedger(main, "Euro", "EUR", "Main ledger"));
    const std::string ledger = Value("select ID from VL_REFLECTION where TITLE='Main ledger' and LANGID=0");
    ASSERT_NE("", ledger);

    // Two accounts of the ledger, 1000 Cash and 4000 Sales.
    QTreeWidget* tree = steps.Tree();
    QTreeWidgetItem* accounts = tree->findItems("Accounts", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(nullptr, accounts);
    for (const auto& [name, description] : {std::pair<QString, QString>{"1000", "Cash"}, {"4000", "Sales"}}) {
        d.WhenShown("Account properties", [&, name = name, description = description](QWidget& w) {
            d.Type(d.Field(&w, "Name"), name);
            d.Type(d.Field(&w, "Description"), description);
            d.ClickButton(&w, "OK");
        });
        tree->scrollToItem(accounts);
        ASSERT_TRUE(d.ChooseContextMenu(tree->viewport(), tree->visualItemRect(accounts).center(), "Insert"));
        EXPECT_EQ(0, d.PendingAnswers());
    }
    const std::string cash = Value("select ID from ACCOUNT where NAME='1000' and RID=" + ledger);
    const std::string sales = Value("select ID from ACCOUNT where NAME='4000' and RID=" + ledger);
    ASSERT_NE("", cash);
    ASSERT_NE("", sales);

    // A sale to post.
    ASSERT_TRUE(steps.Open("Documents"));
    ASSERT_TRUE(steps.AddObject({{"Title", "Sale 1"}}));
    const std::string sale = Value("select ID from obj where TITLE='Sale 1'");
    ASSERT_NE("", sale);
    QTableView* documents = TDriver::Grid(explorer);
    ASSERT_TRUE(d.WaitUntil([&] { return documents && TDriver::RowShowing(documents, "Sale 1") >= 0; },
                            "the sale in its folder"));
    ASSERT_TRUE(d.Click(documents->viewport(), TDriver::CellOf(documents, "Sale 1")));
    ASSERT_TRUE(d.Click(d.HintedButton(explorer, "Object transactions")));
    QWidget* list = d.WaitForWindow("Transactions of Sale 1");
    ASSERT_TRUE(WaitPlaced(d, list, "the transactions"));
    ASSERT_TRUE(d.Click(d.HintedButton(list, "Insert transaction (Ins)")));
    QWidget* editor = d.WaitForWindow("Edit Transaction");
    ASSERT_TRUE(WaitPlaced(d, editor, "the transaction editor"));
    QGroupBox* debit = Group(editor, "Debit");
    QGroupBox* credit = Group(editor, "Credit");
    ASSERT_TRUE(debit && credit);

    // The codes typed where the accounts are asked, then the amount and
    // Enter: leaving a field takes its code, Enter posts.
    QWidget* debitAccount = d.Field(debit, "Account");
    ASSERT_TRUE(d.Type(debitAccount, "1000"));
    QWidget* creditAccount = d.Field(credit, "Account");
    ASSERT_TRUE(d.Type(creditAccount, "4000"));
    EXPECT_EQ("Cash", TDriver::Text(debitAccount).toStdString()) << "the code found its account";
    QWidget* amount = d.Field(credit, "Amount");
    ASSERT_TRUE(d.Type(amount, "250"));
    EXPECT_EQ("Sales", TDriver::Text(creditAccount).toStdString());
    d.Shot(editor, "codes_typed");
    ASSERT_TRUE(d.Key(amount, Qt::Key_Return));
    ASSERT_TRUE(d.WaitUntilClosed(editor, "the transaction editor"));
    EXPECT_EQ(cash + "|" + sales + "|250.00",
              Value("select DR || '|' || CR || '|' || cast(XSUM as numeric(18,2)) from TRN where ObjID=" + sale));
    QTableView* entries = TDriver::Grid(list);
    ASSERT_TRUE(d.WaitUntil([&] { return entries && entries->model()->rowCount() == 1; }, "the entry in the list"));
    EXPECT_EQ(ShownNumber("250.00"), TDriver::Cell(entries, 0, "Amount"));
    d.Shot(list, "posted");
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_TRUE(CloseBy(d, list, "", "the transactions"));
    ASSERT_TRUE(CloseBy(d, explorer, "", "the explorer"));
}

} // namespace orv::app::journeys
