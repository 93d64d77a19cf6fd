#include "core/TfmT2Def.h"

#include "core/TFormsControl.h"
#include "platform/base/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Screen.h"

#include <cstdio>

using namespace orv::platform;
using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::core {

ORV_IMPLEMENT_CLASS(TfmT2Def, TForm)

void TfmT2Def::DeclareProperties(TPropertyTable<TfmT2Def>&) {}

TfmT2Def::TfmT2Def(TComponent* owner) : TForm(owner)
{
    if (TFormsControl* fc = FormsControl())
        fc->Add(this);
}

TfmT2Def::~TfmT2Def()
{
    BeginDestroy();
    // The window that waited for this one is usable again.
    SetCallerForm(nullptr);
    // However the window goes (closed and released, or freed while shown by
    // whoever owns it), its tab goes with it.
    if (TFormsControl* fc = FormsControl()) {
        fc->FormHidden(this);
        fc->Remove(this);
    }
}

void TfmT2Def::SetCallerForm(TCustomForm* form)
{
    if (m_callerForm) {
        m_callerForm->RemoveFreeNotification(this);
        m_callerForm->SetEnabled(true);
    }
    m_callerForm = form;
    if (form) {
        form->FreeNotification(this);
        form->SetEnabled(false);
    }
    // The window stays above the one that waits for it.
    if (!HasState(component::csDestroying))
        SetTransientFor(form);
}

TCustomForm* TfmT2Def::ChildWaitedFor() const
{
    if (TFormsControl* fc = FormsControl())
        for (TfmT2Def* f : fc->Forms())
            if (f->CallerForm() == this && f->Visible())
                return f;
    return nullptr;
}

void TfmT2Def::Notification(TComponent* component, TOperation operation)
{
    TForm::Notification(component, operation);
    if (operation == opRemove && component == m_callerForm)
        m_callerForm = nullptr;
}

void TfmT2Def::CreateWnd()
{
    TCustomForm* main = Application().MainForm();
    if (main && main != this && main->FormStyle() == fsMDIForm)
        SetFormStyle(fsMDIChild);
    TForm::CreateWnd();
}

void TfmT2Def::KeepOnScreen()
{
    // Fitting the window is not the user moving it.
    const bool changed = m_placementChanged;
    TForm::KeepOnScreen();
    m_placementChanged = changed;
}

TModalResult TfmT2Def::ShowModal()
{
    TFormsControl* fc = FormsControl();
    TfmT2Def* saved = fc ? fc->ActiveForm() : nullptr;
    TModalResult r;
    try {
        r = TForm::ShowModal();
    } catch (...) {
        if (FormsControl())
            FormsControl()->SetActiveForm(saved);
        throw;
    }
    if (FormsControl())
        FormsControl()->SetActiveForm(saved);
    return r;
}

void TfmT2Def::Activate()
{
    if (TFormsControl* fc = FormsControl())
        fc->SetActiveForm(this);
    TForm::Activate();
    if (TFormsControl* fc = FormsControl())
        fc->FormActivated(this);
}

void TfmT2Def::Deactivate()
{
    // The main strip's menu works on the window the user worked in last:
    // going over to the strip leaves this one the active base form.
    TCustomForm* now = Screen().ActiveForm();
    if (TFormsControl* fc = FormsControl(); fc && !(now && now == Application().MainForm()))
        fc->SetActiveForm(nullptr);
    TForm::Deactivate();
}

void TfmT2Def::DoClose(TCloseAction& action)
{
    bool terminating = Application().Terminated();
    if (m_callerForm && !terminating) {
        TCustomForm* caller = m_callerForm;
        // The caller is let go even when bringing it back fails.
        try {
            if (caller->WindowState() == wsMinimized)
                caller->SetWindowState(wsNormal);
            caller->SetEnabled(true);
            if (!m_keepCallerHidden)
                caller->Show();
        } catch (...) {
            caller->RemoveFreeNotification(this);
            m_callerForm = nullptr;
            throw;
        }
        caller->RemoveFreeNotification(this);
        m_callerForm = nullptr;
    }
    if (!m_madeByRegistry || terminating) {
        TForm::DoClose(action);
        return;
    }
    if (TFormsControl* fc = FormsControl())
        for (TfmT2Def* f : fc->Forms())
            if (f != this && f->ClassType() == ClassType() && f->Enabled() && !f->Visible()) {
                // A spare of this class exists already: this one goes. Its
                // close handler still runs (what waited on the window hears
                // of its close) and may keep it open, but not make it a
                // second spare.
                action = caFree;
                TForm::DoClose(action);
                if (action != caNone)
                    action = caFree;
                return;
            }
    TCustomForm* main = Application().MainForm();
    action = main && main->FormStyle() == fsMDIForm ? caFree : caHide;
    TForm::DoClose(action);
}

void TfmT2Def::DoShow()
{
    m_placementChanged = false;
    TForm::DoShow();
    if (TFormsControl* fc = FormsControl())
        fc->FormShown(this);
}

void TfmT2Def::DoHide()
{
    TForm::DoHide();
    if (TFormsControl* fc = FormsControl()) {
        // A window put away is no longer the one the strip's commands reach.
        if (fc->ActiveForm() == this)
            fc->SetActiveForm(nullptr);
        fc->FormHidden(this);
    }
}

void TfmT2Def::WndProc(TMessage& message)
{
    TFormsControl* fc = FormsControl();
    switch (message.Msg) {
    case WM_MOVE:
    case WM_SIZE:
        m_placementChanged = true;
        break;
    case WM_USER + 1:
        m_placementChanged = false;
        break;
    case CM_TEXTCHANGED:
        if (Visible() && fc)
            fc->CaptionChanged(this);
        break;
    default:
        break;
    }
    TForm::WndProc(message);
}

namespace {

const char* const kDateMask = "!99/99/9999;1;_";
const char* const kEmptyDate = "  .  .    ";

TMaskEdit* DateField(TCustomForm* form)
{
    auto* edit = ObjectAs<TMaskEdit>(form->ActiveControl());
    return edit && edit->EditMask() == kDateMask ? edit : nullptr;
}

} // namespace

bool TfmT2Def::GetActiveDate(base::TDateTime& date, int&)
{
    TMaskEdit* edit = DateField(this);
    if (!edit)
        return false;
    std::string text = edit->Text();
    if (text == kEmptyDate)
        return false;
    int d = 0, m = 0, y = 0;
    char s1 = 0, s2 = 0;
    if (std::sscanf(text.c_str(), "%2d%c%2d%c%4d", &d, &s1, &m, &s2, &y) != 5 || !base::IsValidDate(y, m, d))
        throw base::Exception("'" + text + "' is not a valid date");
    date = base::EncodeDate(y, m, d);
    return true;
}

bool TfmT2Def::SetActiveDate(int, base::TDateTime date)
{
    TMaskEdit* edit = DateField(this);
    if (!edit)
        return false;
    base::DateParts p = base::DecodeDate(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", p.day, DateSeparator, p.month, DateSeparator, p.year);
    edit->SetText(buf);
    return true;
}

} // namespace orv::core
