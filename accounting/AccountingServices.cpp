/*
 * Hooks the accounting windows into the object layer and the script engine, and owns the system
 * calendar window together with the adapter that exposes it through the shell's calendar slot.
 * RegisterAccounting installs the account tree loader, the property dialog, the detail window and
 * the frame and script classes. UnregisterAccounting withdraws the loader, the dialog and the
 * detail opener, while the script classes stay with the engine. CreateCalendar must run before the
 * adapter is used, since every adapter call goes through the global fmCalendar.
 */
#include "accounting/AccountingServices.h"

#include "accounting/DetailScript.h"
#include "accounting/TAccountTreeLoader.h"
#include "accounting/TfmAccountProp.h"
#include "accounting/TfmCalendar.h"
#include "accounting/TfmDetail.h"
#include "accounting/TfrAccountFrame.h"
#include "objects/ExplorerWindow.h"
#include "objects/KsFrameScript.h"
#include "platform/component/ClassRegistry.h"
#include "script/EvalObjVMT.h"
#include "core/ShellServices.h"
#include "core/Tdm.h"
#include "objects/GroupCache.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComCtrls.h"

using namespace orv::platform;

namespace orv::accounting {

namespace {

// "SysFrameAccount" and "SysFrameAccountDetail": the explorer's views of an
// account folder.
template <class Frame>
class TAccountFrameVMT : public objects::TKsAbstObjectVMT
{
public:
    // A null nativeClass falls back to the frame's own class, so NewSame can pass the stored one
    // on unchanged.
    explicit TAccountFrameVMT(const std::string& name, const script::TEvalNativeClass* nativeClass = nullptr,
                              script::TEvalInstanceFactory instanceClass = nullptr)
        : TKsAbstObjectVMT(name, nativeClass ? nativeClass : Frame::StaticClass(), instanceClass)
    {
    }
    // A copy keeps this one's native class and instance factory; only the name differs.
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override
    {
        return std::make_unique<TAccountFrameVMT>(name, NativeClass, InstanceClass);
    }
};

void RegisterFrameClasses()
{
    // The component classes are registered on every call; only the script classes are guarded.
    component::RegisterClasses({TfrAccountFrame::StaticClass(), TfrAccountDetail::StaticClass()});
    // The engine keeps its classes until it stops; a second start-up in one
    // process finds them there.
    if (!script::FindRegisteredClass("SysFrameAccount"))
        script::TEvalObjVMT::Create<TAccountFrameVMT<TfrAccountFrame>>("SysFrameAccount");
    if (!script::FindRegisteredClass("SysFrameAccountDetail"))
        script::TEvalObjVMT::Create<TAccountFrameVMT<TfrAccountDetail>>("SysFrameAccountDetail");
    RegisterDetailScriptClass();
}

// The main window's view of the calendar.
class TCalendarService : public core::ICalendar
{
public:
    void AddLedger(const std::string& title, int id) override { fmCalendar->AddLedger(title, id); }
    bool SelectLedger(int id) override { return fmCalendar->SelectLedger(id); }
    base::TDateTime Date() override { return fmCalendar->Calendar->Date(); }
    void SetDate(base::TDateTime date) override { fmCalendar->Calendar->SetDate(date); }
    bool Execute() override
    {
        // Ledgers are made in the explorer while the program runs.
        fmCalendar->ReloadLedgers(*core::dm->DB, core::dm->Lang().ID(), core::dm->ReflectionId());
        // True only when the window was closed with OK.
        return fmCalendar->ShowModal() == ui::mrOk;
    }
    int SelectedLedger() override { return fmCalendar->GetSelectedLedger(); }
};

} // namespace

void RegisterAccounting()
{
    objects::RegisterAccountTreeLoader(AccountTreeLoaderInstance());
    RegisterAccountPropDialog();
    RegisterDetailWindow();
    RegisterFrameClasses();
}

void UnregisterAccounting()
{
    objects::RegisterAccountTreeLoader(nullptr);
    SetAccountPropDialog({});
    objects::SetObjectDetailOpener(nullptr);
}

void CreateCalendar()
{
    // A second call leaves an existing window and its date alone.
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
    // Only the adapter this unit makes is removed; any other calendar in the slot is left in
    // place. The slot is emptied before the window is freed, so the adapter is gone before the
    // form it forwards to.
    if (dynamic_cast<TCalendarService*>(core::ShellServices().Calendar.get()))
        core::ShellServices().Calendar.reset();
    delete fmCalendar;
    // Nulling the pointer lets a later CreateCalendar build a new window.
    fmCalendar = nullptr;
}

} // namespace orv::accounting
