#pragma once

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QString>

#include <string>

// Xlib's display, named here without its header (whose macros clash with
// Qt's names).
struct _XDisplay;

namespace orv::app::journeys {

// A person's mouse and keyboard: input made by the X server itself (its
// test extension), so it goes where the server sends real input: a click
// to the window drawn at the point, keys to the window with the focus,
// Alt+F4 to the window manager. A connection of its own to the display the
// program runs on.
//
// The server hands the events to the program in order; Delivered() counts
// the button and key releases the program has read (whether a window then
// had them or not: one a key closed has not).
class TXInput : public QAbstractNativeEventFilter
{
public:
    TXInput();
    ~TXInput() override;
    TXInput(const TXInput&) = delete;
    TXInput& operator=(const TXInput&) = delete;

    // Whether the display could be opened and has the test extension; why
    // not otherwise.
    bool Ready() const { return m_display != nullptr; }
    const std::string& Problem() const { return m_problem; }
    // Whether a window manager has taken the screen (it names its check
    // window on the root window).
    bool WindowManagerRunning() const;

    // The pointer onto a point of the screen.
    void MoveTo(QPoint global);
    // A mouse button (1 left, 3 right) pressed or released where the
    // pointer is.
    void Button(int button, bool down);
    // A key by its X key symbol, pressed or released.
    bool Key(unsigned long keySym, bool down);
    // The key symbol of a Qt key (0 when it has none), and of a character
    // of text with whether it needs Shift (0 when the keyboard has no key
    // for it).
    static unsigned long KeySymOf(int qtKey);
    unsigned long KeySymOf(QChar c, bool& shift) const;
    // Each event made from now on is taken by the server this long after
    // the one made before it, as on a machine too loaded to keep up (for
    // the driver's own tests).
    void SetDelay(unsigned long milliseconds) { m_delay = milliseconds; }
    // Sends what was made to the server.
    void Flush();
    // Waits until the server has done what the program asked on its own
    // connection (a popup letting the keyboard go, above all): input sent
    // after it then meets the server in the state the program sees.
    static void SyncProgram();
    // Asks the window manager to bring the X window to the front with the
    // focus, as a click on its button in a task bar does.
    void RequestActivation(unsigned long window);

    // Releases (buttons and keys) that the program has read so far.
    long Delivered() const { return m_delivered; }
    // Presses of the key (an X key symbol) that the program has read so
    // far: a key that the window manager took never reaches it.
    long PressesRead(unsigned long keySym) const;

    // Where the X server sends keys now: whether its input focus is the X
    // window or inside it.
    bool FocusWithin(unsigned long window) const;
    // The window the window manager holds for the active one (the root
    // window's _NET_ACTIVE_WINDOW), 0 when none: the window its key
    // bindings (Alt+F4) act on.
    unsigned long ManagersActiveWindow() const;
    // Whether some client holds the keyboard grabbed at the server: keys go
    // to it, not where the focus is, and the window manager's key bindings
    // do not act. Asked by grabbing and letting go at once.
    bool KeyboardGrabbed() const;
    // Asks the window manager a question it answers only after what it was
    // asked before (the frame a window of our own would get): once it has
    // answered, it has done what the program asked of it by then (a window
    // moved, raised or shown). A window manager that cannot be asked counts
    // as having answered.
    void AskWindowManager();
    // Whether it has answered every question asked so far.
    bool WindowManagerAnswered();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    ::_XDisplay* m_display = nullptr;
    std::string m_problem;
    int m_inputOpcode = -1;
    long m_delivered = 0;
    unsigned long m_delay = 0;
    // The window the window manager is asked about, and the questions
    // asked and answered; 0 when it cannot be asked.
    unsigned long m_probe = 0;
    unsigned long m_frameExtents = 0;
    long m_asked = 0;
    long m_answered = 0;
    // Presses read, by key code.
    long m_pressed[256] = {};
};

} // namespace orv::app::journeys
