// A form: its frame and the window system's events, published properties,
// border, menu and keys. Showing, closing and the modal run have files of
// their own.
#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/FormFocusMemo.h"
#include "platform/ui/FormTyping.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TopLevelWindows.h"
#include "platform/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QWheelEvent>
#include <QWidget>
#include <utility>

using namespace orv::platform::component;

namespace orv::platform::ui {

namespace {

// New window flags take a shown window off the screen: it comes back where
// it was, as the user left it. Qt puts a window back by its frame's corner;
// the client area goes back where it was, as the window was placed.
void ChangeWindowFlags(QWidget* window, Qt::WindowFlags flags)
{
    const bool visible = window->isVisible();
    const bool placed = window->testAttribute(Qt::WA_Moved);
    const QRect client = window->geometry();
    window->setWindowFlags(flags);
    if (placed)
        window->setGeometry(client);
    if (visible)
        window->show();
}

// The wheel goes to the form first, whichever of its controls lies under
// the mouse. The application hands an untaken turn on to each parent in
// turn (the same event, no longer spontaneous): offered once per turn.
class TWheelToForms : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        if (e->spontaneous())
            m_offered = e;
        else if (e == m_offered)
            return false;
        // A window of its own inside (a box's open list) keeps its wheel.
        TCustomForm* form = nullptr;
        for (QWidget* w = static_cast<QWidget*>(watched); w && !form; w = w->parentWidget())
            if (!(form = FormOfWidget(w)) && w->isWindow())
                break;
        if (!form || !form->OnMouseWheel.Assigned())
            return false;
        auto* we = static_cast<QWheelEvent*>(e);
        const QPoint at = we->globalPosition().toPoint();
        bool handled = false;
        Guarded([&] {
            form->OnMouseWheel(form, ShiftFromQt(we->modifiers(), we->buttons()), we->angleDelta().y(),
                               TPoint{at.x(), at.y()}, handled);
        });
        return handled;
    }

    static TCustomForm* FormOfWidget(QWidget* w);

private:
    const QEvent* m_offered = nullptr;
};

void OfferWheelToForms()
{
    static TWheelToForms* filter = [] {
        auto* f = new TWheelToForms();
        f->setParent(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    (void)filter;
}

} // namespace

// The top-level window: the window system's close button and activation
// changes reach the form through it.
class TFormWidget : public QWidget
{
public:
    explicit TFormWidget(TCustomForm* form) : QWidget(nullptr, Qt::Window), m_form(form) {}
    TCustomForm* Form() const { return m_form; }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        Guarded([this] { m_form->SystemClose(); });
    }
    void changeEvent(QEvent* e) override
    {
        // The window system minimizes, maximizes and restores windows on
        // its own: the form's state follows, so that restoring it works.
        if (e->type() == QEvent::WindowStateChange)
            Guarded([this] { m_form->WindowStateChanged(); });
        // Offscreen, activation is what the program does; the platform's
        // own reports arrive late and are ignored.
        if (e->type() == QEvent::ActivationChange && !TDialogService::Unattended()) {
            Guarded([this] {
                // A click on a window that waits for another gives the keys
                // back to that one, which comes up over it.
                if (isActiveWindow() && !m_form->Enabled())
                    QMetaObject::invokeMethod(
                        this, [this] { Guarded([this] { m_form->BringUpWaitedFor(); }); }, Qt::QueuedConnection);
                else if (isActiveWindow())
                    Screen().SetActiveForm(m_form);
                else if (Screen().ActiveForm() == m_form)
                    Screen().SetActiveForm(nullptr);
            });
        }
        QWidget::changeEvent(e);
    }

private:
    TCustomForm* m_form;
};

namespace {

TCustomForm* TWheelToForms::FormOfWidget(QWidget* w)
{
    auto* frame = dynamic_cast<TFormWidget*>(w);
    return frame ? frame->Form() : nullptr;
}

} // namespace

const TTypeInfo* CloseEventType()
{
    static const TTypeInfo* t = NewEventType<TCloseEvent>("TCloseEvent");
    return t;
}

const TTypeInfo* CloseQueryEventType()
{
    static const TTypeInfo* t = NewEventType<TCloseQueryEvent>("TCloseQueryEvent");
    return t;
}

ORV_IMPLEMENT_CLASS(TCustomForm, TWinControl)
ORV_IMPLEMENT_CLASS(TForm, TCustomForm)

void TForm::DeclareProperties(TPropertyTable<TForm>&) {}

void TCustomForm::DeclareProperties(TPropertyTable<TCustomForm>& p)
{
    static const TTypeInfo* borderStyle = NewEnumType(
        "TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
    static const TTypeInfo* position =
        NewEnumType("TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                                  "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
    static const TTypeInfo* windowState = NewEnumType("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});
    static const TTypeInfo* formStyle = NewEnumType("TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
    p.String("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption, types::TCaption());
    // Width and Height are what streams keep; the client size follows them.
    p.Integer("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).Stored(false);
    p.Integer("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight).Stored(false);
    p.Enum("BorderStyle", borderStyle, &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
        .Default(int64_t(bsSizeable));
    p.Enum("Position", position, &TCustomForm::Position, &TCustomForm::SetPosition).Default(int64_t(poDesigned));
    p.Enum("WindowState", windowState, &TCustomForm::WindowState, &TCustomForm::SetWindowState)
        .Default(int64_t(wsNormal));
    p.Enum("FormStyle", formStyle, &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(int64_t(fsNormal));
    p.Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    p.Object("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    p.Object("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
    p.Event("OnCreate", types::TNotifyEvent(), &TCustomForm::OnCreate);
    p.Event("OnDestroy", types::TNotifyEvent(), &TCustomForm::OnDestroy);
    p.Event("OnShow", types::TNotifyEvent(), &TCustomForm::OnShow);
    p.Event("OnHide", types::TNotifyEvent(), &TCustomForm::OnHide);
    p.Event("OnActivate", types::TNotifyEvent(), &TCustomForm::OnActivate);
    p.Event("OnDeactivate", types::TNotifyEvent(), &TCustomForm::OnDeactivate);
    p.Event("OnClose", CloseEventType(), &TCustomForm::OnClose);
    p.Event("OnCloseQuery", CloseQueryEventType(), &TCustomForm::OnCloseQuery);
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner)
{
    auto* frame = new TFormWidget(this);
    m_client = new QWidget(frame);
    SetWidget(frame);
    // A form starts hidden; its Visible turns true only when shown.
    TControl::SetVisible(false);
    SetBounds(0, 0, 320, 240);
    Screen().AddForm(this);
    if (qApp) {
        OfferWheelToForms();
        WatchTypingInForms();
    }
}

TCustomForm::~TCustomForm()
{
    BeginDestroy();
    Screen().RemoveForm(this);
    if (Application().MainForm() == this)
        Application().SetMainForm(nullptr);
    if (m_menu && m_menu->MenuBar())
        m_menu->MenuBar()->setParent(nullptr);
}

void TCustomForm::BeginDestroy()
{
    // OnDestroy comes before anything of the chain is held (and is held
    // with the rest when a dying owner frees the form).
    if (std::exchange(m_created, false))
        Guarded([this] { OnDestroy(this); });
    Destroying();
}

void TCustomForm::DoCreate()
{
    m_created = true;
    OnCreate(this);
}

QWidget* TCustomForm::ClientWidget() const
{
    return m_client;
}

void TCustomForm::LayoutFrame()
{
    int menuHeight = 0;
    if (m_menu && m_menu->MenuBar()) {
        QMenuBar* bar = m_menu->MenuBar();
        menuHeight = bar->sizeHint().height();
        bar->setGeometry(0, 0, Width(), menuHeight);
    }
    m_client->setGeometry(0, menuHeight, Width(), std::max(0, Height() - menuHeight));
}

int TCustomForm::ClientWidth() const
{
    return Width();
}

int TCustomForm::ClientHeight() const
{
    int menuHeight = m_menu && m_menu->MenuBar() ? m_menu->MenuBar()->sizeHint().height() : 0;
    return std::max(0, Height() - menuHeight);
}

void TCustomForm::Resized()
{
    LayoutFrame();
    TWinControl::Resized();
}

void TCustomForm::WidgetGeometryChanged(int left, int top, int width, int height)
{
    TWinControl::WidgetGeometryChanged(left, top, width, height);
    // The first window framed tells the frame every later one gets, so
    // those are placed with it before they show.
    WindowFrame(Widget());
    LayoutFrame();
    if (m_fitWhenFramed && Widget() && Widget()->frameGeometry() != Widget()->geometry()) {
        m_fitWhenFramed = false;
        if (m_windowState == wsNormal)
            KeepOnScreen();
    }
}

void TCustomForm::Loaded()
{
    TWinControl::Loaded();
    LayoutFrame();
}

void TCustomForm::TextChanged()
{
    Widget()->setWindowTitle(QStr(m_text));
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v)
{
    m_borderStyle = v;
    ApplyFrameFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons v)
{
    m_borderIcons = v;
    ApplyFrameFlags();
}

bool TCustomForm::HasMinimizeButton() const
{
    return WindowHasMinimizeButton(Widget());
}

void TCustomForm::ApplyFrameFlags()
{
    Qt::WindowFlags f = Qt::Window;
    switch (m_borderStyle) {
    case bsNone: f |= Qt::FramelessWindowHint; break;
    case bsDialog: f = Qt::Dialog; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool; break;
    default: break;
    }
    // A window without some of the usual buttons lists the ones it has.
    if ((m_borderIcons & (biSystemMenu | biMinimize | biMaximize)) != (biSystemMenu | biMinimize | biMaximize)) {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        f.setFlag(Qt::WindowSystemMenuHint, m_borderIcons & biSystemMenu);
        f.setFlag(Qt::WindowCloseButtonHint, m_borderIcons & biSystemMenu);
        f.setFlag(Qt::WindowMinimizeButtonHint, m_borderIcons & biMinimize);
        f.setFlag(Qt::WindowMaximizeButtonHint, m_borderIcons & biMaximize);
    }
    f.setFlag(Qt::WindowStaysOnTopHint, m_formStyle == fsStayOnTop);
    ChangeWindowFlags(Widget(), f);
}

void TCustomForm::SetFormStyle(TFormStyle v)
{
    m_formStyle = v;
    const bool onTop = v == fsStayOnTop;
    if (Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    ChangeWindowFlags(Widget(), Widget()->windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop));
}

TWinControl* TCustomForm::ActiveControl() const
{
    return m_activeControl;
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (m_activeControl)
        m_activeControl->RemoveFreeNotification(this);
    m_activeControl = control;
    if (control) {
        control->FreeNotification(this);
        if (Widget()->isVisible() && control->CanFocus())
            control->SetFocus();
    }
}

void TCustomForm::SetMenu(TMainMenu* menu)
{
    if (m_menu) {
        m_menu->RemoveFreeNotification(this);
        if (m_menu->MenuBar())
            m_menu->MenuBar()->setParent(nullptr);
    }
    m_menu = menu;
    if (m_menu) {
        m_menu->FreeNotification(this);
        QMenuBar* bar = m_menu->MenuBar();
        bar->setParent(Widget());
        bar->show();
    }
    RefreshApplicationShortcuts();
    LayoutFrame();
    Realign();
}

void TCustomForm::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == m_activeControl)
        m_activeControl = nullptr;
    if (component == m_menu) {
        m_menu = nullptr;
        LayoutFrame();
    }
}

namespace {

bool EnabledUpTo(const TControl* control, const TControl* top)
{
    for (const TControl* c = control; c; c = c->Parent()) {
        if (!c->Enabled())
            return false;
        if (c == top)
            break;
    }
    return true;
}

} // namespace

bool TCustomForm::DoKeyDown(int& key, TShiftState shift)
{
    if (TWinControl::DoKeyDown(key, shift))
        return true;
    if (shift != 0 || (key != VK_RETURN && key != VK_ESCAPE))
        return false;
    // Enter presses the default button and Esc the cancel button.
    std::function<TButton*(TWinControl*)> find = [&](TWinControl* w) -> TButton* {
        for (TControl* c : w->ControlList()) {
            if (auto* b = ObjectAs<TButton>(c))
                // Only a button the user sees and can press: a hidden one
                // (on a panel shown only in another mode of the window)
                // would act behind the user's back.
                if ((key == VK_RETURN ? b->AnswersEnter() : b->Cancel()) && b->Showing() && EnabledUpTo(b, this))
                    return b;
            if (auto* cw = ObjectAs<TWinControl>(c))
                if (TButton* b = find(cw))
                    return b;
        }
        return nullptr;
    };
    if (TButton* b = find(this)) {
        b->Click();
        key = 0;
        return true;
    }
    return false;
}

} // namespace orv::platform::ui
