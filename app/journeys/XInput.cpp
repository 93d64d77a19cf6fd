/*
 * Makes input through the X server's test extension on a connection of its own, and watches how
 * much of it reaches the program. The constructor opens the connection, requires the test
 * extension and notes the input extension's opcode. It then installs the object as Qt's native
 * event filter, which counts key presses per key code and key and button releases. Made motion,
 * buttons and keys are flushed at once. AskWindowManager and WindowManagerAnswered pair up as a
 * request and its answer through the window manager, using a hidden probe window. The other
 * queries read focus, the active window and keyboard grabs straight from the server.
 */
#include "app/journeys/XInput.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orv::app::journeys {

namespace {

// Event codes of the core protocol and of the input extension's second
// version, which the program may read instead.
constexpr int WireKeyPress = 2;
constexpr int WireKeyRelease = 3;
constexpr int WireButtonRelease = 5;
constexpr int WireGenericEvent = 35;
constexpr int XiKeyPress = 2;
constexpr int XiKeyRelease = 3;
constexpr int XiButtonRelease = 5;

// The head of an event as the X server sends it; an extension's event
// (a generic event) names its extension and its own type further on.
struct TWireEvent
{
    std::uint8_t ResponseType;
    // For a core key event this byte holds the key code, not an extension, and the filter reads it
    // that way.
    std::uint8_t Extension;
    std::uint16_t Sequence;
    std::uint32_t Length;
    std::uint16_t EventType;
};

// A device event of the input extension: its key code ("detail") follows
// the device and the time.
struct TWireDeviceEvent
{
    TWireEvent Head;
    std::uint16_t DeviceId;
    std::uint32_t Time;
    // The key code of an input-extension key event; the filter keeps only its low byte.
    std::uint32_t Detail;
} __attribute__((packed));

// The root window's property of 32-bit items of the given type (atoms,
// windows); empty when it is not there or of another type.
std::vector<unsigned long> RootProperty(Display* display, Atom property, Atom type, long most)
{
    std::vector<unsigned long> items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // It reads at most `most` 32-bit items from offset 0 without deleting the property. Xlib
    // returns format-32 data as an array of longs, hence the unsigned long cast below.
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, most, False, type,
                                          &actualType, &format, &count, &after, &data);
    if (status == Success && actualType == type && format == 32 && data) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

// Whether the window manager names the feature among those it supports.
bool SupportedByWindowManager(Display* display, const char* feature)
{
    // True asks only for atoms that already exist. If no client ever interned the name, the
    // feature cannot be listed, and the answer is no without reading the root.
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom wanted = XInternAtom(display, feature, True);
    if (supported == None || wanted == None)
        return false;
    const std::vector<unsigned long> atoms = RootProperty(display, supported, XA_ATOM, 4096);
    return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

} // namespace

TXInput::TXInput()
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_problem = "the display cannot be opened";
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    // Without the test extension no input can be made, so the connection is closed and left null.
    // The queries that test m_display then give their empty answers.
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        m_problem = "the X server has no test extension for made input";
        XCloseDisplay(m_display);
        m_display = nullptr;
        return;
    }
    int firstEvent = 0, firstError = 0;
    if (!XQueryExtension(m_display, "XInputExtension", &m_inputOpcode, &firstEvent, &firstError))
        m_inputOpcode = -1;
    // The filter is installed only after both checks pass, which matches the destructor: it
    // removes the filter only when the connection is open.
    QCoreApplication::instance()->installNativeEventFilter(this);
    // The window manager is asked about a window never shown, which hears
    // of its answers (the property set on it).
    if (SupportedByWindowManager(m_display, "_NET_REQUEST_FRAME_EXTENTS")) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        // A 1 by 1 input-only window off the screen that is never mapped. PropertyChangeMask makes
        // changes to its properties arrive on this connection.
        m_probe = XCreateWindow(m_display, DefaultRootWindow(m_display), -10, -10, 1, 1, 0, CopyFromParent,
                                InputOnly, CopyFromParent, CWEventMask, &attributes);
        m_frameExtents = XInternAtom(m_display, "_NET_FRAME_EXTENTS", False);
    }
}

TXInput::~TXInput()
{
    if (!m_display)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // Closing the connection also has the X server destroy the probe window this client created.
    XCloseDisplay(m_display);
}

bool TXInput::WindowManagerRunning() const
{
    if (!m_display)
        return false;
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    // A running EWMH window manager puts exactly one window in this root property.
    return RootProperty(m_display, check, XA_WINDOW, 1).size() == 1;
}

void TXInput::MoveTo(QPoint global)
{
    // A screen of -1 means the pointer's current screen; m_delay is the server-side delay before
    // the event, in milliseconds.
    XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), m_delay);
    Flush();
}

void TXInput::Button(int button, bool down)
{
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), down ? True : False, m_delay);
    Flush();
}

bool TXInput::Key(unsigned long keySym, bool down)
{
    const KeyCode code = XKeysymToKeycode(m_display, keySym);
    // When no key on the current keyboard map makes this symbol, nothing is sent and the caller
    // gets false.
    if (code == 0)
        return false;
    XTestFakeKeyEvent(m_display, code, down ? True : False, m_delay);
    Flush();
    return true;
}

unsigned long TXInput::KeySymOf(int qtKey)
{
    // Letters map to lowercase symbols, the key without Shift: Qt::Key_C is 2 past Key_A, so it
    // gives XK_a + 2, which is XK_c. Digits and F1 to F24 are offset the same way.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return XK_a + static_cast<unsigned long>(qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return XK_0 + static_cast<unsigned long>(qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return XK_F1 + static_cast<unsigned long>(qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Escape: return XK_Escape;
    case Qt::Key_Tab: return XK_Tab;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Insert: return XK_Insert;
    case Qt::Key_Delete: return XK_Delete;
    case Qt::Key_Home: return XK_Home;
    case Qt::Key_End: return XK_End;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_PageDown: return XK_Next;
    case Qt::Key_Space: return XK_space;
    case Qt::Key_Control: return XK_Control_L;
    case Qt::Key_Shift: return XK_Shift_L;
    case Qt::Key_Alt: return XK_Alt_L;
    default: return 0;
    }
}

unsigned long TXInput::KeySymOf(QChar c, bool& shift) const
{
    shift = false;
    unsigned long sym = 0;
    if (c == '\n')
        sym = XK_Return;
    else if (c == '\t')
        sym = XK_Tab;
    else if (c.unicode() >= 0x20 && c.unicode() <= 0xff)
        sym = c.unicode(); // Latin-1 characters are their own key symbols
    // A symbol with no key on the map gives 0. So does a character outside Latin-1 other than a
    // newline or tab.
    const KeyCode code = sym ? XKeysymToKeycode(m_display, sym) : 0;
    if (code == 0)
        return 0;
    // Shift is wanted only when the key's first level is another symbol and its second level is
    // this one. 'A' sits on the 'a' key's second level, so shift is true; '1' is on its key's
    // first level, so shift is false.
    shift = XkbKeycodeToKeysym(m_display, code, 0, 0) != sym && XkbKeycodeToKeysym(m_display, code, 0, 1) == sym;
    return sym;
}

void TXInput::RequestActivation(unsigned long window)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = 2; // the request of a pager or task bar: a person's
    message.xclient.data.l[1] = CurrentTime;
    // The message goes to the root with the substructure masks, as EWMH requires for client
    // messages meant for the window manager.
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &message);
    Flush();
}

long TXInput::PressesRead(unsigned long keySym) const
{
    const KeyCode code = m_display ? XKeysymToKeycode(m_display, keySym) : 0;
    return m_pressed[code];
}

bool TXInput::FocusWithin(unsigned long window) const
{
    if (!m_display)
        return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    const Window root = DefaultRootWindow(m_display);
    // Up from the focus to the root: the window itself or one of its own.
    for (int depth = 0; focus != None && focus != PointerRoot && focus != root && depth < 32; ++depth) {
        if (focus == window)
            return true;
        Window rootOut = None, parent = None;
        Window* children = nullptr;
        unsigned count = 0;
        // A failed tree query ends the walk with false.
        if (!XQueryTree(m_display, focus, &rootOut, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        // Each step climbs to the parent, so a focus on a child window of the given window still
        // counts.
        focus = parent;
    }
    return false;
}

unsigned long TXInput::ManagersActiveWindow() const
{
    if (!m_display)
        return 0;
    const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", True);
    if (active == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(m_display, DefaultRootWindow(m_display), active, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data);
    unsigned long window = 0;
    // Only a single 32-bit window item counts; anything else reads as 0.
    if (status == Success && type == XA_WINDOW && format == 32 && count == 1 && data)
        window = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return window;
}

bool TXInput::KeyboardGrabbed() const
{
    if (!m_display)
        return false;
    const int status =
        XGrabKeyboard(m_display, DefaultRootWindow(m_display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) {
        XUngrabKeyboard(m_display, CurrentTime);
        XSync(m_display, False);
    }
    // AlreadyGrabbed (another client holds the keyboard) and GrabFrozen count as grabbed; other
    // failures do not.
    return status == AlreadyGrabbed || status == GrabFrozen;
}

void TXInput::AskWindowManager()
{
    // With no supporting window manager there is no probe: nothing is asked, and
    // WindowManagerAnswered stays true.
    if (!m_probe)
        return;
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = m_probe;
    message.xclient.message_type = XInternAtom(m_display, "_NET_REQUEST_FRAME_EXTENTS", False);
    message.xclient.format = 32;
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &message);
    Flush();
    ++m_asked;
}

bool TXInput::WindowManagerAnswered()
{
    // The probe's properties are the only thing this connection hears of.
    while (m_probe && m_answered < m_asked && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == PropertyNotify && event.xproperty.window == m_probe &&
            event.xproperty.atom == m_frameExtents)
            ++m_answered;
    }
    return m_answered >= m_asked;
}

void TXInput::Flush()
{
    XFlush(m_display);
}

void TXInput::SyncProgram()
{
    // XSync on the program's own Xlib connection waits until the server has handled the program's
    // requests; outside X11 nothing is done.
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (Display* program = x11->display())
            XSync(program, False);
}

bool TXInput::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Qt's xcb platform gives each X event this name; events under other names pass unread.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const TWireEvent*>(message);
    // The top bit marks events sent by another client; masking it lets those count as well.
    const int type = event->ResponseType & 0x7f;
    if (type == WireKeyPress)
        ++m_pressed[event->Extension]; // the core event's second byte is its key code
    else if (type == WireGenericEvent && event->Extension == m_inputOpcode && event->EventType == XiKeyPress)
        ++m_pressed[static_cast<const TWireDeviceEvent*>(message)->Detail & 0xff];
    // Key and button releases, core or input-extension, count as input delivered to the program.
    if (type == WireKeyRelease || type == WireButtonRelease)
        ++m_delivered;
    else if (type == WireGenericEvent && event->Extension == m_inputOpcode &&
             (event->EventType == XiKeyRelease || event->EventType == XiButtonRelease))
        ++m_delivered;
    // Returning false leaves every event for Qt to handle.
    return false;
}

} // namespace orv::app::journeys
