#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orv::platform::db {
class TIBDatabase;
}

namespace orv::accounting {

// What the calendar offers and confirms: the ledgers of the database and
// the choice of a work date and current ledger.
class TCalendarChoice
{
public:
    void AddLedger(const std::string& title, int id) { m_ledgers.emplace_back(title, id); }
    void Clear()
    {
        m_ledgers.clear();
        m_selected = -1;
    }
    // Lists the ledgers of the database in the given language, by title.
    void LoadLedgers(platform::db::TIBDatabase& db, int langId);
    const std::vector<std::pair<std::string, int>>& Ledgers() const { return m_ledgers; }

    // -1 selects nothing.
    void Select(int index) { m_selected = index; }
    int SelectedIndex() const { return m_selected; }
    // The id of the selected ledger, 0 when nothing is selected.
    int GetSelectedLedger() const;
    // The title of the first ledger carrying id, "" when none does.
    std::string GetLedgerTitle(int id) const;
    // Selects the ledger's entry when the list holds it; false otherwise.
    bool SelectLedger(int id);

    // The work ledger and date after OK: the selected ledger when the list
    // holds one, else the current ledger is kept.
    std::pair<int, double> Confirm(int currentLedger, double calendarDate) const;

private:
    std::vector<std::pair<std::string, int>> m_ledgers;
    int m_selected = -1;
};

} // namespace orv::accounting
