#pragma once

#include <QString>

#include <string>
#include <utility>
#include <vector>

class QGroupBox;
class QTreeWidget;
class QWidget;

namespace orv::app::journeys {

class TDriver;

// The window's visible group box with the title; a failure and null when
// there is none.
QGroupBox* Group(QWidget* window, const QString& title);

// What a person does in an explorer to set up accounting on a fresh
// database: folders opened in its tree, objects added through its editing
// window, objects picked for a field with the picker, and the ledger made
// and chosen in the calendar. Failures are reported to the test; a step
// that failed answers false (or null).
class TLedgerSteps
{
public:
    TLedgerSteps(TDriver& driver, QWidget* explorer);

    QTreeWidget* Tree() const { return m_tree; }
    // Opens a folder of the tree with a click; the explorer shows it.
    bool Open(const QString& folder);
    // Insert object in the open folder: the fields (by their labels) typed
    // into the editing window, and the picks (field, object) chosen with
    // the picker, then OK.
    bool AddObject(const std::vector<std::pair<QString, QString>>& typed,
                   const std::vector<std::pair<QString, QString>>& picked = {});
    // Opens the picker of an object field with its button and picks the
    // object titled name in the picker's list (or its folder, for a folder).
    bool Pick(QWidget* field, const QString& name, bool object, const std::string& what);
    // The currency (folder Currency), the ledger in it (Reference books >
    // Ledgers) and the ledger chosen in the calendar (Info > Calendar on the
    // main strip, page Reflection) for the explorer.
    bool MakeLedger(QWidget* main, const QString& currency, const QString& code, const QString& ledger);
    // An account of the ledger (Insert on the tree's Accounts node); with
    // a level type, kept by the objects of that folder (its tree title) on
    // level 1, and counting the first quantity when quantity is set.
    bool AddAccount(const QString& name, const QString& description, const QString& levelType = {},
                    bool quantity = false);
    // A document titled document in Documents and an entry of it, debit
    // and credit picked by their tree titles ("10,Cash") and the amount
    // typed as a person types it; answers the document's list of
    // transactions, still open, or null.
    QWidget* PostEntry(const QString& document, const QString& debit, const QString& credit, const QString& amount);
    // The account (its tree title) chosen under Accounts: true once the
    // explorer shows text in at least two of its fields (the month's debit
    // or credit and the closing balance).
    bool ShowsBalance(const QString& account, const QString& text);

private:
    // A window titled Explorer that is neither the explorer nor the editing
    // window: the picker.
    QWidget* Picker() const;

    TDriver& m_driver;
    QWidget* m_explorer;
    QTreeWidget* m_tree;
    QWidget* m_editor = nullptr;
};

} // namespace orv::app::journeys
