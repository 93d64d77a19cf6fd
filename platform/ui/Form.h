#pragma once

#include "platform/ui/Dialogs.h"
#include "platform/ui/WinControl.h"
#include "platform/ui/WindowPlacement.h"

#include <functional>
#include <memory>

namespace orv::platform::ui {

class TMainMenu;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                 poMainFormCenter, poOwnerFormCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
// The buttons in a window's title bar, as a set of bits.
enum TBorderIcon { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = int;

using TCloseEvent = component::TEvent<component::TObject*, TCloseAction&>;
// Shift, wheel delta (120 a notch, positive away from the user), the mouse
// in screen coordinates, handled.
using TMouseWheelEvent = component::TEvent<component::TObject*, TShiftState, int, TPoint, bool&>;
using TCloseQueryEvent = component::TEvent<component::TObject*, bool&>;

// A top-level window: caption, border, placement, a main menu, modal runs
// with a modal result, closing with a close query and a close action, and
// the creation, showing, activation and destruction events.
class TCustomForm : public TWinControl
{
    ORV_CLASS(TCustomForm, TWinControl)

public:
    explicit TCustomForm(component::TComponent* owner);
    ~TCustomForm() override;

    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle v);
    TBorderIcons BorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(TBorderIcons v);
    // The window can be minimized by its user: a title bar with the button.
    bool HasMinimizeButton() const;
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition v) { m_position = v; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState v);
    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle v);
    // The section of the program's help that F1 opens in this window;
    // empty: the help's contents.
    const std::string& HelpKeyword() const { return m_helpKeyword; }
    void SetHelpKeyword(std::string v) { m_helpKeyword = std::move(v); }
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool v) { m_keyPreview = v; }
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* control);
    TMainMenu* Menu() const { return m_menu; }
    void SetMenu(TMainMenu* menu);
    TModalResult ModalResult() const { return m_modalResult; }
    void SetModalResult(TModalResult r) { m_modalResult = r; }
    // Ends a dialog with result: a modal one leaves its loop with it, one
    // shown plainly closes. (Close on a modal form would end it with Cancel.)
    void EndDialog(TModalResult result);
    bool Modal() const { return m_modal; }
    // Disabled only while another window of the program runs modally: the
    // window is not waiting for a child of its own.
    bool BlockedByModal() const { return m_blockedByModal; }
    // A tool window the running modal window works with (a property
    // inspector beside a modal designer) takes input again until that
    // modal window ends; another modal window opened meanwhile blocks it.
    void WorkBesideModal();
    // The window a disabled one waits for: a window it opened and waits on
    // (ChildWaitedFor), else the program's modal window; none when it waits
    // for nothing.
    TCustomForm* WaitedFor() const;
    virtual TCustomForm* ChildWaitedFor() const { return nullptr; }
    // A window that waits asked for (a click, its tab) hands over to what
    // it waits for, which comes up with the keys; false when it waits for
    // nothing. A window on the screen waits when it is disabled; any window,
    // shown or not yet, waits for a box of the platform's own (a message,
    // an input box, a file picker, a job's progress) while one is up.
    bool BringUpWaitedFor();
    // The window system's close button, and the program's end request on
    // the main window: a window that waits closes nothing and brings up
    // what it waits for; else its close runs.
    void SystemClose();
    // When the window was last activated, in the order of the program's
    // activations (0: never).
    unsigned long ActivatedAt() const { return m_activatedAt; }
    // The rectangle the window has when it is not maximized.
    TRect NormalBounds() const;

    int ClientWidth() const override;
    int ClientHeight() const override;

    void Show();
    // The window the user asked for comes back: restored when minimized,
    // shown, in front with the focus.
    void ShowRestored();
    void Hide() { SetVisible(false); }
    virtual TModalResult ShowModal();
    // Asks the close query, then acts on the close action.
    void Close();
    // Frees the form once the current event is handled.
    void Release();
    // Release has been asked: the form is about to go and is not to be
    // used again.
    bool Releasing() const { return m_releasing; }
    bool CloseQuery();
    // The close query runs: its question (about unsaved work) waits for
    // an answer.
    bool AskingClose() const { return m_askingClose; }
    void BringToFront();
    bool Active() const { return m_active; }
    // While set, the window takes the input above every other window of the
    // program, boxes of the platform's own (a report's progress) included,
    // as a modal window does. Set while the window is hidden.
    void SetInputModal(bool v);
    // Tells the window system whose child the window is, so that it keeps
    // the window above that one (a click on the parent's title does not
    // bury it); none: a window of its own. Set before the window shows.
    void SetTransientFor(TCustomForm* parent);
    // The person typed into the window (text, a tick, a choice from a list)
    // since it last showed: what an end request must not drop. A window
    // that can tell better may answer for itself.
    virtual bool HoldsTyping() const { return m_typed; }
    void NoteTyping() { m_typed = true; }
    // A running job's window (the wait window) that disabled the others:
    // while it is up, every disabled window waits for it first, as for a
    // modal run. None when no job shows one.
    static void SetJobWindow(TCustomForm* window);
    static TCustomForm* JobWindow();

    // Called by the screen when the form gains or loses activation.
    virtual void Activate();
    virtual void Deactivate();
    // Runs OnCreate; the application and the stream loader call it once the
    // form is complete.
    void DoCreate();

    component::TNotifyEvent OnCreate;
    component::TNotifyEvent OnDestroy;
    component::TNotifyEvent OnShow;
    component::TNotifyEvent OnHide;
    component::TNotifyEvent OnActivate;
    component::TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    // A turn of the wheel over the window or any control in it comes here
    // first; handled keeps it from the control under the mouse.
    TMouseWheelEvent OnMouseWheel;

    // Tests act on a form that is shown modally: the next queued handler is
    // run once the form is up. Where no person can answer, a modal form that
    // is still open afterwards is closed and raises an error, so no test
    // ever waits.
    static void AnswerModal(std::function<void(TCustomForm& form)> handler);
    static int PendingModalAnswers();
    static void ResetModalAnswers();

    // Windows that come up without a place of their own go down and right
    // from the last one shown, by this much.
    static constexpr int CascadeStep = ui::CascadeStep;

    QWidget* ClientWidget() const override;
    void SetVisible(bool visible) override;
    void Notification(component::TComponent* component, component::TOperation operation) override;
    void Loaded() override;
    component::TComponent* GetChildOwner() override { return this; }
    // Places the menu bar and the client area after a size change.
    void LayoutFrame();

protected:
    // The first act of every window destructor that does work, base
    // classes' included: the form's last event (OnDestroy) runs, then every
    // event is held until the component base is done, so nothing a base
    // destructor does (closing data sets, attached windows, letting go of
    // the caller) calls back into a derived part already gone. Later calls
    // in the same chain do nothing more.
    void BeginDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    // Before the window first appears (where an MDI child would attach).
    virtual void CreateWnd() {}
    // Each time the window appears, once its own showing placed it: moves
    // and shrinks it into the work area of the screen it opens on.
    virtual void KeepOnScreen();
    void TextChanged() override;
    void Resized() override;
    bool DoKeyDown(int& key, TShiftState shift) override;
    void DefaultHandler(TMessage& message) override;
    void WidgetGeometryChanged(int left, int top, int width, int height) override;
    void VisibleChanged() override;
    void EnabledChanged() override;

private:
    friend class TFormWidget;
    struct TFocusMemo;
    void ApplyPosition();
    void ApplyFrameFlags();
    // Dialogs (and windows run modally) stand over their parent window
    // rather than joining the cascade of working windows.
    bool PlacedOverParent() const { return m_modal || m_borderStyle == bsDialog; }
    // A window that went away while active hands the focus to the one
    // below it.
    void ActivateNext();
    // The next place of the cascade, below the main strip.
    void Cascade();
    void CloseModal();
    // The window system changed the window's state.
    void WindowStateChanged();

    QWidget* m_client = nullptr;
    TFormBorderStyle m_borderStyle = bsSizeable;
    TBorderIcons m_borderIcons = biSystemMenu | biMinimize | biMaximize;
    bool m_inputModal = false;
    unsigned long m_activatedAt = 0;
    TPosition m_position = poDesigned;
    TWindowState m_windowState = wsNormal;
    TFormStyle m_formStyle = fsNormal;
    bool m_keyPreview = false;
    std::string m_helpKeyword;
    TWinControl* m_activeControl = nullptr;
    TMainMenu* m_menu = nullptr;
    TModalResult m_modalResult = mrNone;
    bool m_modal = false;
    bool m_blockedByModal = false;
    bool m_active = false;
    bool m_created = false;
    bool m_shownOnce = false;
    // Set while showing marks the form visible before the window is placed.
    bool m_mapDeferred = false;
    // Fitted once more when the window manager has framed the first showing:
    // before that the frame a window gets is a guess.
    bool m_fitWhenFramed = false;
    bool m_releaseAfterModal = false;
    bool m_releasing = false;
    bool m_askingClose = false;
    bool m_typed = false;
    TRect m_normalBounds;
    // Where the keys were when the window was disabled (a window waiting
    // for another): they go back there, not to the first control.
    std::unique_ptr<TFocusMemo> m_focusMemo;
};

class TForm : public TCustomForm
{
    ORV_CLASS(TForm, TCustomForm)

public:
    explicit TForm(component::TComponent* owner) : TCustomForm(owner) {}
};

const component::TTypeInfo* CloseEventType();
const component::TTypeInfo* CloseQueryEventType();

} // namespace orv::platform::ui
