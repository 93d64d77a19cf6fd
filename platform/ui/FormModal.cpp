// A form's modal run, and the answers tests give to it in advance.
#include "platform/ui/Form.h"

#include "platform/base/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

#include <algorithm>
#include <deque>

namespace orv::platform::ui {

namespace {

std::deque<std::function<void(TCustomForm&)>>& ModalAnswers()
{
    static std::deque<std::function<void(TCustomForm&)>> q;
    return q;
}

TCustomForm*& RunningJobWindow()
{
    static TCustomForm* window = nullptr;
    return window;
}

} // namespace

void TCustomForm::CloseModal()
{
    TCloseAction action = caHide;
    if (!CloseQuery()) {
        m_modalResult = mrNone;
        return;
    }
    DoClose(action);
    if (action == caNone)
        m_modalResult = mrNone;
    else if (action == caFree)
        m_releaseAfterModal = true;
}

void TCustomForm::WorkBesideModal()
{
    if (!m_blockedByModal)
        return;
    m_blockedByModal = false;
    SetEnabled(true);
}

TModalResult TCustomForm::ShowModal()
{
    if (Visible() || !Enabled() || m_modal)
        throw base::Exception("Cannot make a visible window modal");
    TCustomForm* previous = Screen().ActiveForm();
    std::vector<TCustomForm*> disabled;
    // Only the windows on the screen wait: a hidden one stays enabled, so
    // that a class's spare is still handed out (and shown) inside the run.
    for (TCustomForm* f : Screen().FormList())
        if (f != this && f->Visible() && f->Enabled()) {
            f->m_blockedByModal = true;
            f->SetEnabled(false);
            disabled.push_back(f);
        }
    m_modal = true;
    m_modalResult = mrNone;
    auto restore = [&] {
        for (TCustomForm* f : disabled)
            if (std::find(Screen().FormList().begin(), Screen().FormList().end(), f) != Screen().FormList().end()) {
                f->SetEnabled(true);
                f->m_blockedByModal = false;
            }
        m_modal = false;
        Hide();
        // An end request this run held goes on now.
        Application().WaitEnded();
        if (previous && std::find(Screen().FormList().begin(), Screen().FormList().end(), previous) !=
                            Screen().FormList().end() && previous->Visible())
            Screen().SetActiveForm(previous);
    };
    // The window the user worked in (or the main window) is its parent.
    TCustomForm* parent = previous && previous->Visible() ? previous : Application().MainForm();
    SetTransientFor(parent && parent->Visible() ? parent : nullptr);
    try {
        Show();
        if (TDialogService::Unattended()) {
            if (!ModalAnswers().empty()) {
                auto answer = std::move(ModalAnswers().front());
                ModalAnswers().pop_front();
                answer(*this);
            }
            QCoreApplication::processEvents();
            if (m_modalResult != mrNone)
                CloseModal();
            if (m_modalResult == mrNone)
                throw base::Exception("No answer closed the window \"" + Caption() + "\"");
        } else {
            QEventLoop loop;
            while (true) {
                if (m_modalResult != mrNone) {
                    CloseModal();
                    if (m_modalResult != mrNone)
                        break;
                }
                if (Application().Terminated()) {
                    m_modalResult = mrCancel;
                    break;
                }
                loop.processEvents(QEventLoop::WaitForMoreEvents);
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    if (m_releaseAfterModal) {
        m_releaseAfterModal = false;
        Release();
    }
    return m_modalResult;
}

void TCustomForm::SetJobWindow(TCustomForm* window)
{
    RunningJobWindow() = window;
}

TCustomForm* TCustomForm::JobWindow()
{
    return RunningJobWindow();
}

TCustomForm* TCustomForm::WaitedFor() const
{
    if (Enabled())
        return nullptr;
    // A running job's window holds every window it disabled, modal ones
    // included: closed under it, the window would free what the job's loop
    // still works on.
    if (TCustomForm* job = RunningJobWindow(); job && job != this && job->Visible())
        return job;
    // A modal window (a dialog, a debugger stop) holds the whole program;
    // the newest one that can take the keys first.
    for (int pass = 0; pass < 2; ++pass)
        for (TCustomForm* f : Screen().FormList())
            if (f != this && f->Visible() && (f->m_modal || f->m_inputModal) && (pass == 1 || f->Enabled()))
                return f;
    // Else the window it opened, or the one that one waits for in turn.
    const TCustomForm* at = this;
    for (int depth = 0; depth < 16; ++depth) {
        TCustomForm* child = at->ChildWaitedFor();
        if (!child || child == this || !child->Visible())
            break;
        if (child->Enabled())
            return child;
        at = child;
    }
    return at == this ? nullptr : const_cast<TCustomForm*>(at);
}

bool TCustomForm::BringUpWaitedFor()
{
    // A box of the platform's own (a message, an input box, a file picker,
    // a job's progress) holds every window, enabled or not, shown or not
    // yet, and stands above them all.
    QWidget* up = QApplication::activeModalWidget();
    if (up == Widget())
        up = nullptr;
    const std::vector<TCustomForm*>& forms = Screen().FormList();
    const bool box = up && std::none_of(forms.begin(), forms.end(), [up](TCustomForm* f) { return f->Widget() == up; });
    // One off the screen waits for no window of the program: its close
    // before the main window first shows (the login's) still ends it.
    if (!box && !Visible())
        return false;
    if (Enabled() && !up)
        return false;
    TCustomForm* target = nullptr;
    if (!up) {
        target = WaitedFor();
        if (!target)
            return false;
        if (target->WindowState() == wsMinimized)
            target->SetWindowState(wsNormal);
        up = target->Widget();
    }
    if (!TDialogService::Unattended())
        up->raise();
    up->activateWindow();
    if (target && target->Enabled())
        Screen().SetActiveForm(target);
    return true;
}

void TCustomForm::AnswerModal(std::function<void(TCustomForm&)> handler)
{
    ModalAnswers().push_back(std::move(handler));
}

int TCustomForm::PendingModalAnswers()
{
    return static_cast<int>(ModalAnswers().size());
}

void TCustomForm::ResetModalAnswers()
{
    ModalAnswers().clear();
}

} // namespace orv::platform::ui
