#pragma once

#include "platform/component/Component.h"
#include "platform/component/Event.h"

#include <exception>
#include <functional>
#include <string>

namespace orv::platform::ui {

class TCustomForm;

using TExceptionEvent = component::TEvent<component::TObject*, const std::exception&>;

// The running program: its title, help file and main form, the message
// loop, and the one handler for errors that escape an event handler.
class TApplication : public component::TComponent
{
    ORV_CLASS(TApplication, component::TComponent)

public:
    explicit TApplication(component::TComponent* owner);
    ~TApplication() override;

    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title);
    const std::string& HelpFile() const { return m_helpFile; }
    void SetHelpFile(const std::string& fileName) { m_helpFile = fileName; }
    // Folder + name of the running program (single-byte, '/' separators).
    std::string ExeName() const;

    TCustomForm* MainForm() const { return m_mainForm; }
    void SetMainForm(TCustomForm* form);
    // Creates a form owned by the application; the first becomes the main
    // form. OnCreate runs before it is returned.
    template <class T> T* CreateForm()
    {
        auto* form = new T(this);
        AddCreatedForm(form);
        return form;
    }

    // Shows the main form and runs the message loop until Terminate (or the
    // main form closes); an error of the showing goes to the error handler.
    void Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // The program starts again in the same process (a test that ended it
    // through its main window and logs in once more).
    void ClearTerminated()
    {
        m_terminated = false;
        m_endHeld = false;
    }
    // While on, the system's requests to end the program (a plain kill,
    // Ctrl+C in its terminal, its terminal going away) close its main form
    // as the form's close button does: open menus and message boxes are
    // dismissed (a box gives its close button's answer), and so is a modal
    // window that holds nothing typed (as by its Cancel); while a modal
    // window that holds typing, an input box, a file picker, a job's wait
    // window or a job's progress waits, nothing closes, that window comes
    // forward and the request is held until the wait ends; while the form's
    // close asks about unsaved work, its question comes forward; else the
    // form's close runs and the loop ends when the form goes. Off gives the
    // requests their default action.
    void SetEndOnSystemRequests(bool on);
    // A wait ended (a modal run, a box, a job's window): an end request
    // that the wait held goes on from the event loop, as if it came now.
    void WaitEnded();
    // An end request is held by a window that waits.
    bool EndHeld() const { return m_endHeld; }
    // Handles the window events that are waiting, then returns.
    void ProcessMessages();
    // Waits for the next window event and handles it: one turn of a wait
    // loop that must not spin.
    void HandleMessage();

    // Shows an error box with e's message; nothing for the silent abort.
    // OnException, when set, replaces the box.
    void HandleException(const std::exception& e);
    void ShowException(const std::exception& e);
    // A window of its own for some errors: when set and it takes the error
    // (returns true), ShowException shows no box.
    void SetErrorWindow(std::function<bool(const std::exception&)> window) { m_errorWindow = std::move(window); }
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags);

    // Opens the help file's contents; an error box says why when it cannot.
    bool HelpContents();
    // The help page at the keyword's anchor, its contents when the keyword
    // has none; in helpFile when one is given (a window's own help), else
    // in the program's.
    bool HelpKeyword(const std::string& keyword, const std::string& helpFile = {});
    // The help page at the topic of a context number.
    bool HelpContext(int context);

    TExceptionEvent OnException;
    component::TNotifyEvent OnHint;

private:
    std::function<bool(const std::exception&)> m_errorWindow;
    void AddCreatedForm(TCustomForm* form);
    void EndRequested();

    std::string m_title;
    std::string m_helpFile;
    TCustomForm* m_mainForm = nullptr;
    bool m_terminated = false;
    bool m_endHeld = false;
};

// The program's application object, created on first use.
TApplication& Application();

// The modifier keys held down now, as shift-state bits (1 << ssShift ...).
unsigned KeyboardState();

} // namespace orv::platform::ui
