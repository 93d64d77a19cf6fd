#include "accounting/AccountingServices.h"

#include "accounting/TAccountTreeLoader.h"
#include "accounting/TfmCalendar.h"
#include "core/ShellServices.h"
#include "objects/GroupCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"

using namespace orv::platform;

namespace orv::accounting {

namespace {

// The main window's view of the calendar.
class TCalendarService : public core::ICalendar
{
public:
    void AddLedger(const std::string& title, int id) override { fmCalendar->AddLedger(title, id); }
    bool SelectLedger(int id) override { return fmCalendar->SelectLedger(id); }
    base::TDateTime Date() override { return fmCalendar->Calendar->Date(); }
    void SetDate(base::TDateTime date) override { fmCalendar->Calendar->SetDate(date); }
    bool Execute() override { return fmCalendar->ShowModal() == ui::mrOk; }
    int SelectedLedger() override { return fmCalendar->GetSelectedLedger(); }
};

} // namespace

void RegisterAccounting()
{
    objects::RegisterAccountTreeLoader(AccountTreeLoaderInstance());
}

void UnregisterAccounting()
{
    objects::RegisterAccountTreeLoader(nullptr);
}

void CreateCalendar()
{
    if (!fmCalendar) {
        fmCalendar = new TfmCalendar(&ui::Application());
        fmCalendar->Calendar->SetDate(base::Today());
    }
    // A calendar already in the slot (a test's) stays.
    if (!core::ShellServices().Calendar)
        core::ShellServices().Calendar = std::make_unique<TCalendarService>();
}

void DestroyCalendar()
{
    if (dynamic_cast<TCalendarService*>(core::ShellServices().Calendar.get()))
        core::ShellServices().Calendar.reset();
    delete fmCalendar;
    fmCalendar = nullptr;
}

} // namespace orv::accounting
