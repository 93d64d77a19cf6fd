/*
 * Carries out the accounting steps of a journey in an explorer, through the TDriver: clicks on the
 * folder tree, typing into the editing window's labelled fields, picks made in a second Explorer
 * window, and answers to modal windows registered with WhenShown before the action that opens
 * them. Each step reports its own failure with ADD_FAILURE and answers false or null, so a caller
 * can stop at the first broken step. The steps share the explorer, its tree and the editing window
 * AddObject has open. MakeLedger, AddAccount and PostEntry are built from Open, AddObject and
 * Pick.
 */
#include "app/journeys/LedgerSteps.h"

#include "app/journeys/JourneyDriver.h"
#include "app/journeys/WindowFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace orv::app::journeys {

QGroupBox* Group(QWidget* window, const QString& title)
{
    // Hidden group boxes are skipped. The first visible box whose title matches exactly is taken.
    for (QGroupBox* g : window->findChildren<QGroupBox*>())
        if (g->isVisible() && g->title() == title)
            return g;
    ADD_FAILURE() << "no group \"" << title.toStdString() << "\"";
    return nullptr;
}

// The tree is the first QTreeWidget below the explorer. When there is none, Open and AddAccount
// answer false without touching it.
TLedgerSteps::TLedgerSteps(TDriver& driver, QWidget* explorer)
    : m_driver(driver), m_explorer(explorer), m_tree(explorer ? explorer->findChild<QTreeWidget*>() : nullptr)
{
    if (!m_tree)
        ADD_FAILURE() << "the explorer shows no folder tree";
}

bool TLedgerSteps::Open(const QString& folder)
{
    // MatchRecursive searches folded branches too. value(0) gives the first match, or null on an
    // empty list, so of two equally named folders the first is opened.
    QTreeWidgetItem* item = m_tree ? m_tree->findItems(folder, Qt::MatchExactly | Qt::MatchRecursive).value(0) : nullptr;
    if (!item) {
        ADD_FAILURE() << "no folder \"" << folder.toStdString() << "\"";
        return false;
    }
    // Every ancestor is unfolded so that the item has a visible rectangle to click.
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    m_tree->scrollToItem(item);
    // The click lands on the row's centre. The folder counts as open once the title begins, for
    // "Currency", with "Explorer - Currency".
    return m_driver.Click(m_tree->viewport(), m_tree->visualItemRect(item).center()) &&
           m_driver.WaitUntil([&] { return m_explorer->windowTitle().startsWith("Explorer - " + folder); },
                              "the folder \"" + folder.toStdString() + "\" to open");
}

QWidget* TLedgerSteps::Picker() const
{
    // The first visible top-level window whose title starts with "Explorer" and is neither the
    // explorer nor m_editor counts as the picker.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != m_explorer && w != m_editor && w->windowTitle().startsWith("Explorer"))
            return w;
    return nullptr;
}

bool TLedgerSteps::AddObject(const std::vector<std::pair<QString, QString>>& typed,
                             const std::vector<std::pair<QString, QString>>& picked)
{
    TDriver& d = m_driver;
    if (!d.Click(d.HintedButton(m_explorer, "Insert object")))
        return false;
    m_editor = nullptr;
    // The window found is kept in m_editor, so that a pick made from the editor does not mistake
    // the editor itself for the picker.
    if (!d.WaitUntil([&] { return (m_editor = TDriver::OtherWindow("Explorer", m_explorer)) != nullptr; },
                     "the editing window") ||
        !WaitPlaced(d, m_editor, "the editing window"))
        return false;
    // Typed fields come before picks, and the first field that fails ends the step.
    for (const auto& [label, text] : typed)
        if (!d.Type(d.Field(m_editor, label), text))
            return false;
    for (const auto& [label, name] : picked)
        if (!Pick(d.Field(m_editor, label), name, true, label.toLower().toStdString()))
            return false;
    // Typed must not be empty: the picture is named after its first value, so "Cash desk" gives
    // "new_cash_desk".
    d.Shot(nullptr, "new_" + typed.front().second.toLower().replace(' ', '_').toStdString());
    QWidget* editor = m_editor;
    const bool done = CloseBy(d, editor, "OK", "the editing window");
    // m_editor is cleared whatever CloseBy answers, so a later Picker no longer excludes the
    // closed window.
    m_editor = nullptr;
    return done;
}

bool TLedgerSteps::Pick(QWidget* field, const QString& name, bool object, const std::string& what)
{
    TDriver& d = m_driver;
    auto* combo = qobject_cast<QComboBox*>(field);
    if (!combo) {
        ADD_FAILURE() << "no object field for " << what;
        return false;
    }
    // The click lands 8 pixels inside the right edge at half height, on the drop-down button; on a
    // 150-pixel-wide box that is x = 142.
    if (!d.Click(combo, QPoint(combo->width() - 8, combo->height() / 2)))
        return false;
    QWidget* picker = nullptr;
    if (!d.WaitUntil([&] { return (picker = Picker()) != nullptr; }, "the picker for " + what) ||
        !WaitPlaced(d, picker, "the picker"))
        return false;
    // An object is found by its row text in the picker's grid, waiting until the row shows. A
    // folder is found at once in the picker's tree, with no wait.
    if (object) {
        QTableView* grid = nullptr;
        if (!d.WaitUntil([&] { return (grid = TDriver::Grid(picker)) && TDriver::RowShowing(grid, name) >= 0; },
                         "\"" + name.toStdString() + "\" in the picker"))
            return false;
        if (!d.Click(grid->viewport(), TDriver::CellOf(grid, name)))
            return false;
    } else {
        auto* tree = picker->findChild<QTreeWidget*>();
        QTreeWidgetItem* item = tree ? tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0) : nullptr;
        if (!item) {
            ADD_FAILURE() << "the picker for " << what << " shows no \"" << name.toStdString() << "\"";
            return false;
        }
        tree->scrollToItem(item);
        if (!d.Click(tree->viewport(), tree->visualItemRect(item).center()))
            return false;
    }
    // The picture is named from what, so the Currency pick in AddObject becomes "pick_currency".
    d.Shot(picker, "pick_" + what);
    return CloseBy(d, picker, "OK", "the picker");
}

bool TLedgerSteps::MakeLedger(QWidget* main, const QString& currency, const QString& code, const QString& ledger)
{
    TDriver& d = m_driver;
    // The currency must exist before the ledger, whose Currency field picks it by title.
    if (!Open("Currency") || !AddObject({{"Title", currency}, {"Code", code}}))
        return false;
    // Ledgers are under Reference books, whose sub-folders show once it is
    // opened and unfolded.
    if (!Open("Reference books") || !d.Key(m_tree, Qt::Key_Right) ||
        !d.WaitUntil([&] { return !m_tree->findItems("Ledgers", Qt::MatchExactly | Qt::MatchRecursive).isEmpty(); },
                     "the folder Ledgers under Reference books"))
        return false;
    if (!Open("Ledgers") || !AddObject({{"Title", ledger}}, {{"Currency", currency}}))
        return false;
    bool chosen = false;
    // The handler is registered before the menu opens the calendar. chosen stays false unless
    // every step inside reached OK.
    d.WhenShown("System Calendar", [&](QWidget& calendar) {
        // Its page tabs are clicked once it is drawn below the main strip.
        if (!d.WaitUntil([&] { return calendar.frameGeometry().top() > main->frameGeometry().bottom(); },
                         "the calendar below the main strip") ||
            !WaitPlaced(d, &calendar, "the calendar") ||
            !d.ClickTab(&calendar, "Reflection"))
            return;
        auto* list = calendar.findChild<QListWidget*>();
        // The ledger is matched by its exact title in the Reflection page's list.
        QListWidgetItem* item = list ? list->findItems(ledger, Qt::MatchExactly).value(0) : nullptr;
        if (!item) {
            ADD_FAILURE() << "the calendar lists no ledger \"" << ledger.toStdString() << "\"";
            return;
        }
        if (!d.Click(list->viewport(), list->visualItemRect(item).center()))
            return;
        d.Shot(&calendar, "calendar_ledger");
        chosen = d.ClickButton(&calendar, "OK");
    });
    // From the main strip's menu: the calendar's choice goes to the window
    // the person worked in last, and to the windows opened after.
    return d.ChooseMenu(main, {"Info", "Calendar"}) && d.PendingAnswers() == 0 && chosen;
}

bool TLedgerSteps::AddAccount(const QString& name, const QString& description, const QString& levelType,
                              bool quantity)
{
    TDriver& d = m_driver;
    QTreeWidgetItem* accounts = m_tree ? m_tree->findItems("Accounts", Qt::MatchExactly | Qt::MatchRecursive).value(0)
                                       : nullptr;
    if (!accounts) {
        ADD_FAILURE() << "no Accounts in the explorer's tree";
        return false;
    }
    // The handler ignores each single result. A failure inside it shows instead as a pending
    // answer or as the selection check below failing.
    d.WhenShown("Account properties", [&](QWidget& w) {
        d.Type(d.Field(&w, "Name"), name);
        d.Type(d.Field(&w, "Description"), description);
        if (!levelType.isEmpty()) {
            d.ClickTab(&w, "Level 1");
            d.Click(d.Button(&w, "Use level"));
            Pick(d.Field(&w, "Detail level type"), levelType, false, "level_type");
            if (quantity) {
                d.ClickTab(&w, "General");
                d.Click(d.Button(&w, "Quantity 1"));
            }
        }
        d.Shot(&w, "account_" + description.toLower().toStdString());
        d.ClickButton(&w, "OK");
    });
    m_tree->scrollToItem(accounts);
    // Insert is chosen from the context menu of the Accounts row. PendingAnswers() != 0 means the
    // properties window never came.
    if (!d.ChooseContextMenu(m_tree->viewport(), m_tree->visualItemRect(accounts).center(), "Insert") ||
        d.PendingAnswers() != 0)
        return false;
    // The new account is selected, in its folder opened if it was closed.
    return d.WaitUntil(
        [&] {
            const QTreeWidgetItem* current = m_tree->currentItem();
            // The new item's title joins name and description with a comma: "10" and "Cash" give
            // "10,Cash", the form PostEntry picks accounts by.
            return current && current->parent() && current->parent()->text(0) == "Accounts" &&
                   current->parent()->isExpanded() && current->text(0) == name + "," + description;
        },
        "the new account selected in the tree");
}

QWidget* TLedgerSteps::PostEntry(const QString& document, const QString& debit, const QString& credit,
                                 const QString& amount)
{
    TDriver& d = m_driver;
    if (!Open("Documents") || !AddObject({{"Title", document}}))
        return nullptr;
    // The grid is looked up once, right after AddObject. The wait only re-checks that grid and
    // does not look for it again.
    QTableView* documents = TDriver::Grid(m_explorer);
    if (!d.WaitUntil([&] { return documents && TDriver::RowShowing(documents, document) >= 0; },
                     "the document in its folder") ||
        !d.ChooseRow(documents, document) || !d.Click(d.HintedButton(m_explorer, "Object transactions")))
        return nullptr;
    QWidget* list = d.WaitForWindow("Transactions of " + document);
    if (!WaitPlaced(d, list, "the transactions") || !d.Click(d.HintedButton(list, "Insert transaction (Ins)")))
        return nullptr;
    QWidget* editor = d.WaitForWindow("Edit Transaction");
    if (!WaitPlaced(d, editor, "the transaction editor"))
        return nullptr;
    // Debit and Credit each hold a field labelled Account, so each field is looked up inside its
    // own group box.
    QGroupBox* debitGroup = Group(editor, "Debit");
    QGroupBox* creditGroup = Group(editor, "Credit");
    // The amount is typed only into the Credit group's field.
    if (!debitGroup || !creditGroup || !Pick(d.Field(debitGroup, "Account"), debit, false, "debit_account") ||
        !Pick(d.Field(creditGroup, "Account"), credit, false, "credit_account") ||
        !d.Type(d.Field(creditGroup, "Amount"), amount))
        return nullptr;
    d.Shot(nullptr, "entry");
    // On success the transactions window is answered still open, for the caller to check or close.
    return CloseBy(d, editor, "OK", "the transaction editor") ? list : nullptr;
}

bool TLedgerSteps::ShowsBalance(const QString& account, const QString& text)
{
    TDriver& d = m_driver;
    // Key_Right unfolds Accounts, so that the accounts below it can be found.
    if (!Open("Accounts") || !d.Key(m_tree, Qt::Key_Right))
        return false;
    QTreeWidgetItem* node = nullptr;
    if (!d.WaitUntil([&] { return (node = m_tree->findItems(account, Qt::MatchExactly | Qt::MatchRecursive).value(0)); },
                     "the account under Accounts"))
        return false;
    m_tree->scrollToItem(node);
    // The account's row must be drawn before the click, or the click could land on a row still
    // being painted.
    if (!WaitDrawn(d, m_tree->viewport(), m_tree->visualItemRect(node).center(), "the account") ||
        !d.Click(m_tree->viewport(), m_tree->visualItemRect(node).center()))
        return false;
    const bool shown = d.WaitUntil(
        [&] {
            // Only visible line edits holding exactly the text count. "100.00" must show in at
            // least two, such as the debit and the closing balance.
            int fields = 0;
            for (QLineEdit* e : m_explorer->findChildren<QLineEdit*>())
                if (e->isVisible() && e->text() == text)
                    ++fields;
            return fields >= 2;
        },
        "the debit and the closing balance " + text.toStdString() + " of the account");
    // The picture is taken whether or not the balance showed, so that a failure is pictured too.
    d.Shot(nullptr, "balance");
    return shown;
}

} // namespace orv::app::journeys
