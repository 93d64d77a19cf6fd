#include "platform/ui/Application.h"
#include "platform/ui/HelpWindow.h"

#include "platform/os/Timer.h"

#include "platform/base/Exception.h"
#include "platform/os/Paths.h"
#include "platform/os/Shell.h"
#include "platform/os/Signals.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

using namespace orv::platform::component;

namespace orv::platform::ui {

namespace {

// The modal window that takes the keys now, when no box of the platform's
// own (an input box, a file picker) stands above it: an outer one waits
// for the newest and cannot end before it.
TCustomForm* NewestModalForm()
{
    QWidget* up = QApplication::activeModalWidget();
    for (TCustomForm* f : Screen().FormList())
        if (f->Modal() && f->Visible() && f->Enabled() && f->ModalResult() == mrNone && (!up || up == f->Widget()))
            return f;
    return nullptr;
}

} // namespace

ORV_IMPLEMENT_CLASS(TApplication, TComponent)

void TApplication::DeclareProperties(TPropertyTable<TApplication>&) {}

TApplication& Application()
{
    static TApplication* app = [] {
        auto* a = new TApplication(nullptr);
        SetExceptionHandler([a](const std::exception& e) { a->HandleException(e); });
        os::SetTimerErrorHandler([](const std::exception& e) { HandleException(e); });
        return a;
    }();
    return *app;
}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() = default;

void TApplication::SetTitle(const std::string& title)
{
    m_title = title;
    SetDialogCaption(title);
    // Not Qt's display name: the window system would append it to every
    // window's title bar, where a narrow window then loses the middle of its
    // own caption ("Object…venda").
}

std::string TApplication::ExeName() const
{
    std::string exe = os::ProgramFolder();
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n > 0)
        return os::FromNativePath(std::string(buf, static_cast<size_t>(n)));
    return exe;
}

void TApplication::SetMainForm(TCustomForm* form)
{
    m_mainForm = form;
    RefreshApplicationShortcuts();
}

void TApplication::AddCreatedForm(TCustomForm* form)
{
    if (!m_mainForm)
        SetMainForm(form);
    form->DoCreate();
}

void TApplication::Run()
{
    // An error of the main form's first showing is reported like any other
    // and the loop still runs: the window is there to be closed.
    if (m_mainForm && !m_mainForm->Visible())
        Guarded([this] { m_mainForm->Show(); });
    QEventLoop loop;
    while (!m_terminated && (!m_mainForm || m_mainForm->Visible()))
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void TApplication::Terminate()
{
    m_terminated = true;
}

void TApplication::SetEndOnSystemRequests(bool on)
{
    if (on)
        os::SetEndRequestHandler([this](int) { Guarded([this] { EndRequested(); }); });
    else
        os::SetEndRequestHandler(nullptr);
}

void TApplication::EndRequested()
{
    // Menus and popups give way: they hold nothing typed.
    QList<QPointer<QWidget>> popups;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::Popup)
            popups.append(window);
    for (const QPointer<QWidget>& popup : popups)
        if (popup)
            popup->close();
    // The program ends already: a request that came with the one that
    // ended it (a hang-up and a kill as its terminal goes) asks nothing.
    if (m_terminated)
        return;
    // A close already asking about unsaved work waits for that answer: the
    // request brings its question forward and asks nothing again.
    if (m_mainForm && m_mainForm->AskingClose()) {
        m_mainForm->BringUpWaitedFor();
        return;
    }
    // Message boxes hold nothing typed: they close as by their close
    // button, and the flow behind each goes on with that answer (Cancel,
    // No), so nothing is half done.
    TDialogService::CloseMessageBoxes();
    // So does the newest modal window when nothing was typed into it (an
    // about box, an error's details, properties only looked at): it ends
    // as by its Cancel. One that holds typing keeps it. The run ends later
    // either way, and the request goes on then (WaitEnded) with the window
    // below it.
    if (TCustomForm* modal = NewestModalForm(); modal && !modal->HoldsTyping())
        modal->SetModalResult(mrCancel);
    if (!m_mainForm) {
        Terminate();
        return;
    }
    // The request is then the main window's close, as by its close button:
    // while a modal window, an input box, a file picker, a job's wait
    // window or its progress waits, the main window waits too, so the
    // request closes nothing, brings that window forward with what is
    // typed there and is held until the wait ends. Otherwise the close asks
    // about unsaved work and ends the program (and with it the forms' own
    // modal loops) only when the window goes.
    if (m_mainForm->BringUpWaitedFor()) {
        m_endHeld = true;
        return;
    }
    m_mainForm->SystemClose();
}

void TApplication::WaitEnded()
{
    if (!m_endHeld)
        return;
    QMetaObject::invokeMethod(
        qApp,
        [this] {
            if (!m_endHeld)
                return;
            m_endHeld = false;
            Guarded([this] { EndRequested(); });
        },
        Qt::QueuedConnection);
}

void TApplication::ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage()
{
    QEventLoop loop;
    loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void TApplication::HandleException(const std::exception& e)
{
    if (base::IsSilent(e))
        return;
    if (OnException.Assigned())
        OnException(this, e);
    else
        ShowException(e);
}

void TApplication::ShowException(const std::exception& e)
{
    if (m_errorWindow && m_errorWindow(e))
        return;
    TDialogService::MessageBox(e.what(), m_title, MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    return TDialogService::MessageBox(text, caption, flags);
}

bool TApplication::HelpContents()
{
    return Guarded([this] { ShowHelpWindow(m_helpFile); });
}

bool TApplication::HelpKeyword(const std::string& keyword, const std::string& helpFile)
{
    const std::string& file = helpFile.empty() ? m_helpFile : helpFile;
    return Guarded([&] { ShowHelpWindow(file, HelpAnchor(file, keyword)); });
}

bool TApplication::HelpContext(int context)
{
    return Guarded([&] { ShowHelpWindow(m_helpFile, "topic" + std::to_string(context)); });
}

unsigned KeyboardState() { return ShiftFromQt(QGuiApplication::queryKeyboardModifiers()); }

} // namespace orv::platform::ui
