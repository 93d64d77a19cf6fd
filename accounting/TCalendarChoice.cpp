/*
 * Keeps the ledger list as (title, id) pairs in load order with one selected index, and resolves
 * ids, titles and the confirmed choice from it. The list is read in a read-only, read-committed
 * transaction.
 */
#include "accounting/TCalendarChoice.h"
#include "accounting/LedgerWrite.h"

#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

using namespace orv::platform;

namespace orv::accounting {

void TCalendarChoice::LoadLedgers(db::TIBDatabase& database, int langId)
{
    db::TIBTransaction tr(&database);
    tr.Params().Add("read");
    SetLedgerReadParams(tr);
    tr.StartTransaction();
    db::TIBSQL q(&database, &tr);
    q.SetSQL("select ID, TITLE from VL_REFLECTION where LangID=" + std::to_string(langId) + " order by TITLE");
    q.ExecQuery();
    while (!q.Eof()) {
        // Column 1 is the title, column 0 the id, narrowed to int.
        AddLedger(q.Fields(1).AsString(), static_cast<int>(q.Fields(0).AsInt64()));
        q.Next();
    }
    q.Close();
    tr.Commit();
}

int TCalendarChoice::GetSelectedLedger() const
{
    // Any index outside the list, -1 included, means no ledger.
    if (m_selected < 0 || m_selected >= static_cast<int>(m_ledgers.size()))
        return 0;
    return m_ledgers[static_cast<size_t>(m_selected)].second;
}

std::string TCalendarChoice::GetLedgerTitle(int id) const
{
    for (const auto& [title, ledger] : m_ledgers)
        if (ledger == id)
            return title;
    return {};
}

bool TCalendarChoice::SelectLedger(int id)
{
    for (size_t i = 0; i < m_ledgers.size(); ++i)
        if (m_ledgers[i].second == id) {
            m_selected = static_cast<int>(i);
            return true;
        }
    return false;
}

std::pair<int, double> TCalendarChoice::Confirm(int currentLedger, double calendarDate) const
{
    int selected = GetSelectedLedger();
    bool listed = false;
    for (const auto& l : m_ledgers)
        listed = listed || (selected != 0 && l.second == selected);
    return {listed ? selected : currentLedger, calendarDate};
}

} // namespace orv::accounting
