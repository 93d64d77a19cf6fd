#pragma once

// The system calendar: the one window in which the user picks the work date
// and the current ledger. Created once at start-up and hidden, not freed, on
// close.

#include "accounting/TCalendarChoice.h"
#include "platform/base/DateTime.h"
#include "platform/ui/Form.h"

#include <string>

namespace orv::platform::db {
class TIBDatabase;
}

namespace orv::platform::ui {
class TButton;
class TLabel;
class TListBox;
class TMenuItem;
class TMonthCalendar;
class TPageControl;
class TPanel;
class TPopupMenu;
class TTabSheet;
}

namespace orv::accounting {

class TfmCalendar : public platform::ui::TForm
{
    ORV_CLASS(TfmCalendar, platform::ui::TForm)

public:
    explicit TfmCalendar(platform::component::TComponent* owner);

    platform::ui::TPageControl* pcMain;
    platform::ui::TTabSheet* tsCalendar;
    platform::ui::TTabSheet* TabSheet1;
    platform::ui::TMonthCalendar* Calendar;
    platform::ui::TListBox* liRef;
    platform::ui::TPanel* pnBottom;
    platform::ui::TLabel* lbYearMonth;
    platform::ui::TPanel* pnButton;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;
    platform::ui::TPopupMenu* ppMain;
    platform::ui::TMenuItem* imPrev;
    platform::ui::TMenuItem* imNext;

    void AddLedger(const std::string& title, int id);
    // Lists the ledgers of the database afresh, so that one made since
    // start-up can be chosen, and selects currentLedger when listed.
    void ReloadLedgers(platform::db::TIBDatabase& db, int langId, int currentLedger);
    int GetSelectedLedger() const;
    void GetLedgerTitle(int id, std::string& title) const;
    // Selects the ledger's item when the list holds it.
    bool SelectLedger(int id);
    // After OK: the work ledger and date chosen, keeping currentLedger when
    // no listed ledger is selected.
    std::pair<int, platform::base::TDateTime> Choice(int currentLedger) const;

    void Activate() override;

private:
    void UpdateYearMonth();
    // The ledger list mirrored from the items of liRef.
    TCalendarChoice m_choice;
};

// The one calendar of the run, empty until created at start-up.
extern TfmCalendar* fmCalendar;

} // namespace orv::accounting
