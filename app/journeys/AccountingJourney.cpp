// Accounting on a fresh database: a ledger made in the explorer, a
// small chart of accounts made in the explorer's tree, an entry posted
// through the transaction editor and seen in the document's list and the
// account's balance detail (whose X, while the balance editor is open,
// brings the editor forward and closes nothing), and an amount changed
// through the balance editor and its account picker; a quantity of three
// decimals kept through an edit saved unchanged; an entry whose date,
// accounts and goods are all typed; and the account's page following an
// amount and a title stored in other windows.
#include "app/journeys/JourneyTest.h"
#include "app/journeys/LedgerSteps.h"
#include "app/journeys/RussianMachine.h"
#include "app/journeys/WindowFrame.h"


#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <map>
#include <string>

namespace orv::app::journeys {

class AccountingJourney : public JourneyTest
{
protected:
    // The explorer's steps: its picker for an object field (a folder of
    // its tree, or an object of the folder's list), a folder opened, a new
    // object of the open folder typed into the editing window.
    bool Pick(QWidget* field, const QString& name, bool object, const std::string& what)
    {
        return TLedgerSteps(Driver(), m_explorer).Pick(field, name, object, what);
    }
    bool Open(QTreeWidget*, const QString& folder) { return TLedgerSteps(Driver(), m_explorer).Open(folder); }
    bool AddObject(const QString& title) { return TLedgerSteps(Driver(), m_explorer).AddObject({{"Title", title}}); }
    // Opens a folder, selects one of its objects and runs a tool button on
    // it; the window that the button opens, or null.
    QWidget* OnObject(QTreeWidget* tree, const QString& folder, const QString& object, const QString& hint,
                      const QString& window)
    {
        TDriver& d = Driver();
        if (!Open(tree, folder))
            return nullptr;
        QTableView* grid = TDriver::Grid(m_explorer);
        if (!grid || !d.ChooseRow(grid, object) ||
            !d.Click(d.HintedButton(m_explorer, hint)))
            return nullptr;
        return Placed(window);
    }
    // Types the amount into the balance editor, confirms it and answers the
    // balance the account then holds for the object after today.
    std::string ConfirmAmount(QWidget* editor, const QString& amount, const std::string& account,
                              const std::string& object, const std::string& what)
    {
        TDriver& d = Driver();
        if (!d.Type(d.Field(editor, "Amount"), amount))
            return {};
        d.Shot(editor, what);
        if (!d.ClickButton(editor, "OK") || !d.WaitUntilClosed(editor, "the balance editor"))
            return {};
        return Value("select cast(XSUM as numeric(18,2)) from GetDetailAmount(" + account +
                     ", dateadd(1 day to current_date), " + object + ", 0, 0, 0)");
    }
    // A window once it is on screen where the program put it.
    QWidget* Placed(const QString& title)
    {
        QWidget* window = Driver().WaitForWindow(title);
        return window && WaitPlaced(Driver(), window, title.toStdString()) ? window : nullptr;
    }
    // Fills the open transaction editor: debit 41 Stock for the goods with
    // the quantity, credit 10 Cash with the amount; then OK.
    bool EnterStockEntry(const QString& goods, const QString& quantity, const QString& amount)
    {
        TDriver& d = Driver();
        QWidget* editor = Placed("Edit Transaction");
        QGroupBox* debit = editor ? Group(editor, "Debit") : nullptr;
        QGroupBox* credit = editor ? Group(editor, "Credit") : nullptr;
        if (!debit || !credit || !Pick(d.Field(debit, "Account"), "41,Stock", false, "debit_account") ||
            !Pick(d.Field(debit, "Goods"), goods, true, "debit_goods") || !d.Type(d.Field(debit, "Quantity"), quantity) ||
            !Pick(d.Field(credit, "Account"), "10,Cash", false, "credit_account") ||
            !d.Type(d.Field(credit, "Amount"), amount))
            return false;
        d.Shot(editor, "entry");
        return d.ClickButton(editor, "OK") && d.WaitUntilClosed(editor, "the editor");
    }
    // The explorer of a fresh install working in a new ledger, with the
    // goods, the document and the accounts 10 Cash and 41 Stock.
    QTreeWidget* StartWithChart(QWidget*& main)
    {
        TDriver& d = Driver();
        main = StartOnInstalledDatabase();
        if (!main || !d.ChooseMenu(main, {"Info", "Explorer"}) || !(m_explorer = Placed("Explorer")))
            return nullptr;
        TLedgerSteps steps(d, m_explorer);
        QTreeWidget* tree = steps.Tree();
        if (!tree || !steps.MakeLedger(main, "Euro", "EUR", "Main ledger") || !Open(tree, "Goods") ||
            !AddObject("Bolt") || !Open(tree, "Documents") || !AddObject("Invoice 1") ||
            !steps.AddAccount("10", "Cash") || !steps.AddAccount("41", "Stock", "Goods", true))
            return nullptr;
        return tree;
    }
    // The entry editor driven by keyboard alone: see the journeys below.
    void TypeAnEntryWhole()
    {
        TDriver& d = Driver();
        QWidget* list = InsertIntoInvoice();
        ASSERT_NE(nullptr, list);
        QWidget* editor = Placed("Edit Transaction");
        ASSERT_NE(nullptr, editor);
        QGroupBox* debit = Group(editor, "Debit");
        QGroupBox* credit = Group(editor, "Credit");
        ASSERT_TRUE(debit && credit);
        auto* date = editor->findChild<QDateTimeEdit*>();
        ASSERT_NE(nullptr, date);
        ASSERT_TRUE(d.Type(date, "13.12.2026"));
        ASSERT_TRUE(d.Type(d.Field(debit, "Account"), "41"));
        ASSERT_TRUE(d.Key(d.Field(debit, "Account"), Qt::Key_Tab));
        QWidget* goods = nullptr;
        ASSERT_TRUE(d.WaitUntil([&] { return (goods = d.Field(debit, "Goods")) && goods->isVisible(); },
                                "the goods of account 41"));
        ASSERT_TRUE(d.Type(goods, "Nut"));
        ASSERT_TRUE(d.Type(d.Field(debit, "Quantity"), "2"));
        ASSERT_TRUE(d.Type(d.Field(credit, "Account"), "10"));
        ASSERT_TRUE(d.Type(d.Field(credit, "Amount"), "50"));
        d.Shot(editor, "typed_unknown_goods");
        // No goods are titled "Nut": OK says so and the editor stays.
        QString refusal;
        d.WhenShown("Orvenda", [&](QWidget& box) {
            refusal = TDriver::Text(&box);
            d.Shot(&box, "goods_refused");
            d.ClickButton(&box, "OK");
        });
        ASSERT_TRUE(d.ClickButton(editor, "OK"));
        ASSERT_TRUE(d.WaitUntil([&] { return !refusal.isEmpty(); }, "the refusal of the goods"));
        EXPECT_TRUE(refusal.contains("Nut")) << refusal.toStdString();
        EXPECT_EQ("0", Value("select count(*) from TRN"));
        ASSERT_TRUE(editor->isVisible());

        ASSERT_TRUE(d.Type(goods, "Bolt"));
        ASSERT_TRUE(d.Key(goods, Qt::Key_Tab));
        EXPECT_EQ("Bolt", TDriver::Text(goods).toStdString());
        EXPECT_EQ("13.12.2026", TDriver::Text(date).toStdString());
        d.Shot(editor, "typed_entry");
        ASSERT_TRUE(d.ClickButton(editor, "OK"));
        ASSERT_TRUE(d.WaitUntilClosed(editor, "the editor"));
        EXPECT_EQ("2026-12-13|" + Id("Bolt") + "|50.00",
                  Value("select cast(xDate as date) || '|' || OD1 || '|' || cast(XSUM as numeric(18,2)) from TRN "
                        "where ObjID=" + Id("Invoice 1")));
        QTableView* entries = TDriver::Grid(list);
        ASSERT_NE(nullptr, entries);
        ASSERT_TRUE(d.WaitUntil([&] { return TDriver::RowShowing(entries, "Bolt") >= 0; }, "the entry in the list"));
        d.Shot(list, "typed_entry_posted");
        EXPECT_EQ(0, d.PendingAnswers());
        for (QWidget* window : {list, m_explorer}) {
            ASSERT_TRUE(d.CloseWindow(window));
            ASSERT_TRUE(d.WaitUntilClosed(window, "the window"));
        }
    }

    // The entry typed whole, its date last: the whole date selected and
    // typed over, and Alt+O with the focus still in the date. The entry is
    // on the date typed; a day the month lacks is refused first, shown as
    // typed, and nothing is stored.
    void ConfirmATypedDateByAltO()
    {
        TDriver& d = Driver();
        QWidget* list = InsertIntoInvoice();
        ASSERT_NE(nullptr, list);
        QWidget* editor = Placed("Edit Transaction");
        ASSERT_NE(nullptr, editor);
        QGroupBox* debit = Group(editor, "Debit");
        QGroupBox* credit = Group(editor, "Credit");
        ASSERT_TRUE(debit && credit);
        auto* date = editor->findChild<QDateTimeEdit*>();
        ASSERT_NE(nullptr, date);
        ASSERT_TRUE(d.Type(d.Field(debit, "Account"), "41"));
        ASSERT_TRUE(d.Key(d.Field(debit, "Account"), Qt::Key_Tab));
        QWidget* goods = nullptr;
        ASSERT_TRUE(d.WaitUntil([&] { return (goods = d.Field(debit, "Goods")) && goods->isVisible(); },
                                "the goods of account 41"));
        ASSERT_TRUE(d.Type(goods, "Bolt"));
        ASSERT_TRUE(d.Type(d.Field(debit, "Quantity"), "1"));
        ASSERT_TRUE(d.Type(d.Field(credit, "Account"), "10"));
        ASSERT_TRUE(d.Type(d.Field(credit, "Amount"), "20"));

        ASSERT_TRUE(d.Type(date, "31.02.2026"));
        EXPECT_EQ("31.02.2026", TDriver::Text(date).toStdString()) << "shown as typed";
        QString refusal;
        d.WhenShown("Orvenda", [&](QWidget& box) {
            refusal = TDriver::Text(&box);
            d.Shot(&box, "impossible_date_refused");
            d.ClickButton(&box, "OK");
        });
        ASSERT_TRUE(d.Key(date, Qt::Key_O, Qt::AltModifier));
        ASSERT_TRUE(d.WaitUntil([&] { return !refusal.isEmpty(); }, "the refusal of the date"));
        EXPECT_TRUE(refusal.contains("31.02.2026")) << refusal.toStdString();
        EXPECT_EQ("0", Value("select count(*) from TRN"));
        ASSERT_TRUE(editor->isVisible());

        ASSERT_TRUE(d.Type(date, "14.12.2026"));
        d.Shot(editor, "date_typed_not_left");
        ASSERT_TRUE(d.Key(date, Qt::Key_O, Qt::AltModifier));
        ASSERT_TRUE(d.WaitUntilClosed(editor, "the editor"));
        EXPECT_EQ("2026-12-14|" + Id("Bolt"),
                  Value("select cast(xDate as date) || '|' || OD1 from TRN where ObjID=" + Id("Invoice 1")));
        QTableView* entries = TDriver::Grid(list);
        ASSERT_NE(nullptr, entries);
        ASSERT_TRUE(d.WaitUntil([&] { return TDriver::RowShowing(entries, "14.12.2026") >= 0; },
                                "the entry on the date typed"));
        d.Shot(list, "entry_on_the_date_typed");
        EXPECT_EQ(0, d.PendingAnswers());
        for (QWidget* window : {list, m_explorer}) {
            ASSERT_TRUE(d.CloseWindow(window));
            ASSERT_TRUE(d.WaitUntilClosed(window, "the window"));
        }
    }

    // A day the month lacks typed into the date, refused by Alt+O; then
    // the ways out that drop the typing: the Cancel button clicked, Esc
    // and X answered No. Each closes the editor with no second refusal and
    // stores nothing.
    void LeaveARefusedDate()
    {
        TDriver& d = Driver();
        QWidget* list = InsertIntoInvoice();
        ASSERT_NE(nullptr, list);
        const struct
        {
            const char* way;
            std::function<bool(QWidget* editor, QWidget* date)> leave;
        } ways[] = {
            {"cancel_button", [&](QWidget* editor, QWidget*) { return d.ClickButton(editor, "Cancel"); }},
            // The first Esc gives the date's typing up; the second asks
            // about the amount typed.
            {"esc_no",
             [&](QWidget*, QWidget* date) {
                 d.WhenShown("Confirm", [&](QWidget& box) { d.ClickButton(&box, "No"); });
                 return d.Key(date, Qt::Key_Escape) && d.Key(date, Qt::Key_Escape);
             }},
            {"x_no",
             [&](QWidget* editor, QWidget*) {
                 d.WhenShown("Confirm", [&](QWidget& box) {
                     d.Shot(&box, "save_question");
                     d.ClickButton(&box, "No");
                 });
                 return d.CloseWindow(editor);
             }},
        };
        bool first = true;
        for (const auto& w : ways) {
            SCOPED_TRACE(w.way);
            if (!first) {
                ASSERT_TRUE(d.Click(d.HintedButton(list, "Insert transaction (Ins)")));
            }
            first = false;
            QWidget* editor = Placed("Edit Transaction");
            ASSERT_NE(nullptr, editor);
            QGroupBox* credit = Group(editor, "Credit");
            auto* date = editor->findChild<QDateTimeEdit*>();
            ASSERT_TRUE(credit && date);
            ASSERT_TRUE(d.Type(d.Field(credit, "Amount"), "20"));
            ASSERT_TRUE(d.Type(date, "31.02.2026"));
            QString refusal;
            d.WhenShown("Orvenda", [&](QWidget& box) {
                refusal = TDriver::Text(&box);
                d.ClickButton(&box, "OK");
            });
            ASSERT_TRUE(d.Key(date, Qt::Key_O, Qt::AltModifier));
            ASSERT_TRUE(d.WaitUntil([&] { return !refusal.isEmpty(); }, "the refusal of the date"));
            EXPECT_TRUE(refusal.contains("31.02.2026")) << refusal.toStdString();
            ASSERT_TRUE(editor->isVisible());
            EXPECT_EQ("31.02.2026", TDriver::Text(date).toStdString()) << "the typing stays after the refusal";
            d.Shot(editor, std::string("refused_date_before_") + w.way);
            // A second refusal would come as an unexpected box and fail.
            ASSERT_TRUE(w.leave(editor, date));
            ASSERT_TRUE(d.WaitUntilClosed(editor, "the editor"));
            EXPECT_EQ(0, d.PendingAnswers());
            EXPECT_EQ("0", Value("select count(*) from TRN"));
            d.Shot(nullptr, std::string("left_by_") + w.way);
        }
        for (QWidget* window : {list, m_explorer}) {
            ASSERT_TRUE(d.CloseWindow(window));
            ASSERT_TRUE(d.WaitUntilClosed(window, "the window"));
        }
    }

    // The explorer with the chart, the list of Invoice 1's entries, and
    // its Insert pressed: the list, or null.
    QWidget* InsertIntoInvoice()
    {
        TDriver& d = Driver();
        QWidget* main = nullptr;
        QTreeWidget* tree = StartWithChart(main);
        QWidget* list =
            tree ? OnObject(tree, "Documents", "Invoice 1", "Object transactions", "Transactions of Invoice 1") : nullptr;
        return list && d.Click(d.HintedButton(list, "Insert transaction (Ins)")) ? list : nullptr;
    }
    // Fields of the explorer on screen that show text.
    int ExplorerFieldsShowing(const QString& text) const
    {
        int fields = 0;
        for (QLineEdit* e : m_explorer->findChildren<QLineEdit*>())
            if (e->isVisible() && e->text() == text)
                ++fields;
        return fields;
    }
    std::string Id(const std::string& title)
    {
        return Value("select ID from obj where TITLE='" + title + "'");
    }

    QWidget* m_explorer = nullptr;
};

TEST_F(AccountingJourney, LedgerChartEntryBalance)
{
    TDriver& d = Driver();
    QWidget* main = StartOnInstalledDatabase();
    ASSERT_NE(nullptr, main);

    // A ledger in euros, made in the explorer and chosen in the calendar,
    // as on a fresh install; the explorer works in it.
    ASSERT_TRUE(d.ChooseMenu(main, {"Info", "Explorer"}));
    m_explorer = Placed("Explorer");
    ASSERT_NE(nullptr, m_explorer);
    TLedgerSteps steps(d, m_explorer);
    ASSERT_TRUE(steps.MakeLedger(main, "Euro", "EUR", "Main ledger"));
    const std::string ledger = Value("select ID from VL_REFLECTION where TITLE='Main ledger' and LangID=0");
    ASSERT_NE("", ledger) << "the ledger was not made";

    // Goods and a document to post.
    QTreeWidget* tree = steps.Tree();
    ASSERT_NE(nullptr, tree);
    ASSERT_TRUE(Open(tree, "Goods"));
    ASSERT_TRUE(AddObject("Bolt"));
    ASSERT_TRUE(AddObject("Nut"));
    ASSERT_TRUE(Open(tree, "Documents"));
    ASSERT_TRUE(AddObject("Invoice 1"));
    const std::string goods = Value("select n.ObjID from KSN$ObjName n join KSN$ObjNameGroup g on g.ID = n.GroupID "
                                    "where g.GID = 0 and g.Name = 'SYS' and n.Name = 'ITEM'");
    const std::string bolt = Id("Bolt"), nut = Id("Nut"), invoice = Id("Invoice 1");
    ASSERT_TRUE(!bolt.empty() && !nut.empty() && !invoice.empty());

    // The chart: 10 Cash, and 41 Stock kept by goods with a quantity.
    ASSERT_TRUE(steps.AddAccount("10", "Cash"));
    ASSERT_TRUE(steps.AddAccount("41", "Stock", "Goods", true));
    EXPECT_EQ(0, d.PendingAnswers());
    const std::string cash = Value("select ID from ACCOUNT where NAME='10' and RID=" + ledger);
    const std::string stock = Value("select ID from ACCOUNT where NAME='41' and RID=" + ledger);
    ASSERT_NE("", cash);
    ASSERT_NE("", stock);
    EXPECT_EQ(goods, Value("select GID1 from ACCOUNT where ID=" + stock));
    EXPECT_EQ("1", Value("select bin_and(Flags, 1) from ACCOUNT where ID=" + stock));
    ASSERT_NE(nullptr, tree->findItems("41,Stock", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    d.Shot(m_explorer, "chart");

    // An entry of the invoice, through its list and the editor.
    QWidget* list = OnObject(tree, "Documents", "Invoice 1", "Object transactions", "Transactions of Invoice 1");
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(d.Click(d.HintedButton(list, "Insert transaction (Ins)")));
    ASSERT_TRUE(EnterStockEntry("Bolt", "5", "100"));
    EXPECT_EQ("1", Value("select count(*) from TRN where ObjID=" + invoice));
    EXPECT_EQ(stock + "|" + bolt + "|" + cash + "|100.00|5",
              Value("select DR || '|' || OD1 || '|' || CR || '|' || cast(XSUM as numeric(18,2)) || '|' || "
                    "cast(QD1 as integer) from TRN where ObjID=" + invoice));
    QTableView* entries = TDriver::Grid(list);
    ASSERT_NE(nullptr, entries);
    ASSERT_TRUE(d.WaitUntil([&] { return entries->model()->rowCount() == 1; }, "the entry in the list"));
    const std::string today = Value("select lpad(extract(day from current_date), 2, '0') || '.' || "
                                    "lpad(extract(month from current_date), 2, '0') || '.' || "
                                    "extract(year from current_date) from RDB$DATABASE");
    EXPECT_EQ(today, TDriver::Cell(entries, 0, "Date"));
    EXPECT_EQ(ShownNumber("100.00"), TDriver::Cell(entries, 0, "Amount"));
    EXPECT_EQ("Bolt", TDriver::Cell(entries, 0, "Dr Detail"));
    EXPECT_EQ("10", TDriver::Cell(entries, 0, "Credit"));
    d.Shot(list, "entries");
    // Its tool buttons show pictures, each with its hint.
    for (const char* hint : {"Find (Ctrl+F)", "Insert transaction (Ins)", "Delete transaction (Ctrl+Del)"})
        if (QAbstractButton* b = d.HintedButton(list, hint)) {
            EXPECT_FALSE(b->icon().isNull()) << hint;
        }
    ASSERT_TRUE(d.CloseWindow(list));
    ASSERT_TRUE(d.WaitUntilClosed(list, "the list"));

    // The account's balance detail lists the goods with the entry.
    QTreeWidgetItem* stockNode = tree->findItems("41,Stock", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(nullptr, stockNode);
    ASSERT_TRUE(d.Activate(m_explorer));
    ASSERT_TRUE(d.ChooseContextMenu(tree->viewport(), tree->visualItemRect(stockNode).center(), "Balance"));
    QWidget* detail = Placed("41,");
    ASSERT_NE(nullptr, detail);
    QTableView* rows = TDriver::Grid(detail);
    ASSERT_NE(nullptr, rows);
    ASSERT_TRUE(d.WaitUntil([&] { return TDriver::RowShowing(rows, "Bolt") >= 0; }, "Bolt in the balance detail"));
    std::map<std::string, int> titles;
    for (int c = 0; c < rows->model()->columnCount(); ++c)
        EXPECT_EQ(1, ++titles[rows->model()->headerData(c, Qt::Horizontal).toString().toStdString()]);
    EXPECT_EQ(ShownNumber("100.00"), TDriver::Cell(rows, TDriver::RowShowing(rows, "Bolt"), "Amount"));
    EXPECT_EQ(ShownNumber("5.000"), TDriver::Cell(rows, TDriver::RowShowing(rows, "Bolt"), "Qty"));
    d.Shot(detail, "balance");
    for (const char* hint : {"Print (Ctrl+P)", "Search Next", "Modify object"})
        if (QAbstractButton* b = d.HintedButton(detail, hint)) {
            EXPECT_FALSE(b->icon().isNull()) << hint;
        }

    // Its amount changed by hand: from 100 to 150.
    ASSERT_TRUE(d.Click(rows->viewport(), TDriver::CellOf(rows, "Bolt")));
    ASSERT_TRUE(d.Click(d.HintedButton(detail, "Modify object")));
    QWidget* amount = Placed("Account amount changing");
    ASSERT_NE(nullptr, amount);
    EXPECT_EQ("Stock", TDriver::Text(d.Field(amount, "Account")).toStdString());
    EXPECT_EQ("Bolt", TDriver::Text(d.Field(amount, "Goods")).toStdString());
    // The detail window's X while it waits for the editor closes nothing:
    // the editor comes forward with what is typed into it.
    ASSERT_TRUE(d.Type(d.Field(amount, "Amount"), "999.00"));
    QPointer<QWidget> heldAmount(amount), heldDetail(detail);
    ASSERT_TRUE(ClickCloseOfWaitingWindow(d, detail, amount));
    ASSERT_TRUE(d.WaitUntil([&] { return !heldAmount || !amount->isVisible() || amount->isActiveWindow(); },
                            "the editor forward"));
    ASSERT_TRUE(heldAmount && amount->isVisible() && heldDetail && detail->isVisible())
        << "a window closed under the waiting detail";
    EXPECT_EQ("999.00", TDriver::Text(d.Field(amount, "Amount")).toStdString());
    EXPECT_EQ("100.00", Value("select cast(XSUM as numeric(18,2)) from GetDetailAmount(" + stock +
                              ", dateadd(1 day to current_date), " + bolt + ", 0, 0, 0)"));
    d.Shot(nullptr, "detail_x_brings_the_editor");
    EXPECT_EQ("150.00", ConfirmAmount(amount, "150", stock, bolt, "amount_edit"));
    ASSERT_TRUE(d.WaitUntil([&] { return TDriver::Cell(rows, TDriver::RowShowing(rows, "Bolt"), "Amount") == ShownNumber("150.00"); },
                            "the new amount in the detail"));
    d.Shot(detail, "balance_changed");
    ASSERT_TRUE(d.CloseWindow(detail));
    ASSERT_TRUE(d.WaitUntilClosed(detail, "the balance detail"));

    // A balance of the nut, from its own detail: the account is picked.
    ASSERT_TRUE(d.Activate(m_explorer));
    QWidget* nutDetail = OnObject(tree, "Goods", "Nut", "Object balance", "Detail of");
    ASSERT_NE(nullptr, nutDetail);
    ASSERT_TRUE(d.Click(d.HintedButton(nutDetail, "Insert object")));
    amount = Placed("Account amount changing");
    ASSERT_NE(nullptr, amount);
    EXPECT_EQ("", TDriver::Text(d.Field(amount, "Account")).toStdString());
    ASSERT_TRUE(Pick(d.Field(amount, "Account"), "41,Stock", false, "amount_account"));
    EXPECT_EQ("Stock", TDriver::Text(d.Field(amount, "Account")).toStdString());
    EXPECT_EQ("Nut", TDriver::Text(d.Field(amount, "Goods")).toStdString());
    EXPECT_EQ("30.00", ConfirmAmount(amount, "30", stock, nut, "amount_picked"));
    QTableView* nutRows = TDriver::Grid(nutDetail);
    ASSERT_TRUE(d.WaitUntil([&] { return nutRows && TDriver::RowShowing(nutRows, "41") >= 0; }, "the account in the detail"));
    EXPECT_EQ(ShownNumber("30.00"), TDriver::Cell(nutRows, TDriver::RowShowing(nutRows, "41"), "Amount"));
    d.Shot(nutDetail, "object_balance");
    EXPECT_EQ(0, d.PendingAnswers());
    for (QWidget* window : {nutDetail, m_explorer}) {
        ASSERT_TRUE(d.CloseWindow(window));
        ASSERT_TRUE(d.WaitUntilClosed(window, "the window"));
    }
}

// The page of an account in the explorer, left open, follows what other
// windows store: an amount confirmed in the balance editor of the
// account's detail window, and a new title given in its Object
// properties; the node is not chosen again.
TEST_F(AccountingJourney, TheAccountPageFollowsWhatOtherWindowsStore)
{
    TDriver& d = Driver();
    QWidget* main = nullptr;
    QTreeWidget* tree = StartWithChart(main);
    ASSERT_NE(nullptr, tree);
    TLedgerSteps steps(d, m_explorer);
    ASSERT_TRUE(steps.ShowsBalance("10,Cash", QString::fromStdString(ShownNumber("0.00"))));
    QTreeWidgetItem* cash = tree->findItems("10,Cash", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(nullptr, cash);
    EXPECT_EQ(1, ExplorerFieldsShowing("Cash"));

    // The account's detail window from the tree's Balance; its Insert
    // opens the balance editor for the account.
    ASSERT_TRUE(d.ChooseContextMenu(tree->viewport(), tree->visualItemRect(cash).center(), "Balance"));
    QWidget* detail = Placed("10");
    ASSERT_NE(nullptr, detail);
    ASSERT_TRUE(d.Click(d.HintedButton(detail, "Insert object")));
    QWidget* amount = Placed("Account amount changing");
    ASSERT_NE(nullptr, amount);
    EXPECT_EQ("Cash", TDriver::Text(d.Field(amount, "Account")).toStdString());
    ASSERT_TRUE(d.Type(d.Field(amount, "Amount"), "999"));
    d.Shot(amount, "page_amount_typed");
    ASSERT_TRUE(d.ClickButton(amount, "OK"));
    ASSERT_TRUE(d.WaitUntilClosed(amount, "the balance editor"));
    const QString stored = QString::fromStdString(ShownNumber("999.00"));
    // The opening balance and the closing one.
    ASSERT_TRUE(d.WaitUntil([&] { return ExplorerFieldsShowing(stored) >= 2; }, "the amount on the account's page"));
    ASSERT_TRUE(d.CloseWindow(detail));
    ASSERT_TRUE(d.WaitUntilClosed(detail, "the detail window"));
    ASSERT_TRUE(d.Activate(m_explorer));
    d.Shot(m_explorer, "page_follows_the_amount");

    // A new title in the account's Object properties, from the tree.
    ASSERT_TRUE(d.ChooseContextMenu(tree->viewport(), tree->visualItemRect(cash).center(), "Properties"));
    QWidget* props = d.WaitForWindow("Cash - Object properties");
    ASSERT_NE(nullptr, props);
    ASSERT_TRUE(d.Type(d.Field(props, "Caption"), "Petty cash"));
    d.Shot(props, "page_title_typed");
    ASSERT_TRUE(d.ClickButton(props, "OK"));
    ASSERT_TRUE(d.WaitUntilClosed(props, "the object properties"));
    ASSERT_TRUE(d.WaitUntil([&] { return ExplorerFieldsShowing("Petty cash") == 1; }, "the title on the account's page"));
    EXPECT_EQ(0, ExplorerFieldsShowing("Cash"));
    EXPECT_GE(ExplorerFieldsShowing(stored), 2);
    EXPECT_EQ("10,Petty cash", tree->currentItem() ? tree->currentItem()->text(0).toStdString() : "");
    d.Shot(m_explorer, "page_follows_the_title");
    EXPECT_EQ(0, d.PendingAnswers());
    ASSERT_TRUE(d.CloseWindow(m_explorer));
    ASSERT_TRUE(d.WaitUntilClosed(m_explorer, "the explorer"));
}

// A quantity kept to the thousandth, shown with two decimals in the
// transaction editor, stays as it was when the entry is edited and saved
// without a change.
TEST_F(AccountingJourney, QuantityKeptThroughAnUnchangedEdit)
{
    TDriver& d = Driver();
    QWidget* list = InsertIntoInvoice();
    ASSERT_NE(nullptr, list);
    ASSERT_TRUE(EnterStockEntry("Bolt", "1.234", "100"));
    const std::string entry = "select cast(QD1 as numeric(18,3)) || '|' || cast(XSUM as numeric(18,2)) from TRN "
                              "where ObjID=" + Id("Invoice 1");
    EXPECT_EQ("1.234|100.00", Value(entry));
    QTableView* entries = TDriver::Grid(list);
    ASSERT_NE(nullptr, entries);
    ASSERT_TRUE(d.WaitUntil([&] { return TDriver::RowShowing(entries, "Bolt") >= 0; }, "the entry in the list"));
    d.Shot(list, "entry_posted");

    // Edited: the editor shows the quantity rounded, and OK changes nothing.
    ASSERT_TRUE(d.ChooseRow(entries, "Bolt"));
    ASSERT_TRUE(d.Click(d.HintedButton(list, "Edit transaction (Enter)")));
    QWidget* editor = Placed("Edit Transaction");
    ASSERT_NE(nullptr, editor);
    QGroupBox* debit = Group(editor, "Debit");
    ASSERT_NE(nullptr, debit);
    EXPECT_EQ("1.23", TDriver::Text(d.Field(debit, "Quantity")).replace(',', '.').toStdString());
    d.Shot(editor, "entry_edited");
    ASSERT_TRUE(d.ClickButton(editor, "OK"));
    ASSERT_TRUE(d.WaitUntilClosed(editor, "the editor"));
    EXPECT_EQ("1.234|100.00", Value(entry));
    EXPECT_EQ("1", Value("select count(*) from TRN"));
    d.Shot(list, "entry_kept");
    EXPECT_EQ(0, d.PendingAnswers());
    for (QWidget* window : {list, m_explorer}) {
        ASSERT_TRUE(d.CloseWindow(window));
        ASSERT_TRUE(d.WaitUntilClosed(window, "the window"));
    }
}

// The transaction editor by keyboard: a whole date typed over the one
// shown, account codes and a title of goods typed, each taken as it is
// left; a text that names no goods is refused when OK is pressed.
TEST_F(AccountingJourney, TypedDateCodesAndGoodsAreTaken) { TypeAnEntryWhole(); }

// The same on a Russian machine: its locale changes neither the date typed
// nor the titles.
using RussianAccountingJourney = TOnARussianMachine<AccountingJourney>;
TEST_F(RussianAccountingJourney, TypedDateCodesAndGoodsAreTaken) { TypeAnEntryWhole(); }

// OK pressed by its accelerator key takes the date the box shows, as a
// click on OK does.
TEST_F(AccountingJourney, ADateTypedAndConfirmedByAltOIsTheEntrys) { ConfirmATypedDateByAltO(); }
TEST_F(RussianAccountingJourney, ADateTypedAndConfirmedByAltOIsTheEntrys) { ConfirmATypedDateByAltO(); }

// Cancel, Esc and X answered No leave the editor after a refused date
// without checking it again.
TEST_F(AccountingJourney, WaysOutAfterARefusedDateDoNotCheckItAgain) { LeaveARefusedDate(); }
TEST_F(RussianAccountingJourney, WaysOutAfterARefusedDateDoNotCheckItAgain) { LeaveARefusedDate(); }

} // namespace orv::app::journeys
