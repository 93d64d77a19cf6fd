/*
 * Wraps Qt push, check and radio buttons as controls. Each declares its streamed properties and
 * forwards its widget's signals into its own setters. A flag, m_updating, is raised while a setter
 * writes back into the widget, so the signal that write fires is ignored rather than handled
 * twice. Setters fire Click too, except while the component is loading. A push button's click
 * first hands its modal result to the parent form.
 */
#include "platform/ui/Buttons.h"

#include "platform/ui/ActnList.h"

#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Form.h"
#include "platform/ui/QtBridge.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TButton, TWinControl)
ORV_IMPLEMENT_CLASS(TCheckBox, TWinControl)
ORV_IMPLEMENT_CLASS(TRadioButton, TWinControl)

void TButton::DeclareProperties(TPropertyTable<TButton>& p)
{
    // Being static, this type is made once and shared by every TButton.
    static const TTypeInfo* modalResult = NewIntegerType("TModalResult");
    p.String("Caption", &TButton::Caption, &TButton::SetCaption, types::TCaption());
    p.Integer("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, modalResult).Default(int64_t(0));
    p.Bool("Default", &TButton::Default, &TButton::SetDefault).Default(false);
    p.Bool("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
    p.Object("Action", &TButton::Action, &TButton::SetAction);
}

TButton::TButton(TComponent* owner) : TWinControl(owner)
{
    auto* w = new QPushButton();
    SetWidget(w);
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
    // The Qt click reaches Click only through Guarded.
    QObject::connect(w, &QPushButton::clicked, [this] { Guarded([this] { Click(); }); });
}

void TButton::SetDefault(bool v)
{
    m_default = v;
    // Both this and ShowAsDefault set Qt's default look. Only this one changes m_default, which is
    // what AnswersEnter reads.
    static_cast<QPushButton*>(Widget())->setDefault(v);
}

void TButton::SetCancel(bool v)
{
    m_cancel = v;
    // Turning Cancel off leaves the focus policy as it was.
    if (v)
        SetFocusOnClick(false);
}

void TButton::SetFocusOnClick(bool v)
{
    // StrongFocus accepts focus from both Tab and a click; TabFocus accepts it from Tab only.
    Widget()->setFocusPolicy(v ? Qt::StrongFocus : Qt::TabFocus);
}

void TButton::ShowAsDefault(bool v)
{
    static_cast<QPushButton*>(Widget())->setDefault(v);
}

void TButton::TextChanged()
{
    static_cast<QPushButton*>(Widget())->setText(QStr(m_text));
}

void TButton::Click()
{
    TCustomForm* form = ParentForm();
    // The form's modal result is set before the base Click runs, and is set even to mrNone when
    // the button has none. A button with no parent form just clicks.
    if (form)
        form->SetModalResult(m_modalResult);
    TWinControl::Click();
}

void TCheckBox::DeclareProperties(TPropertyTable<TCheckBox>& p)
{
    static const TTypeInfo* state = NewEnumType("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"});
    p.String("Caption", &TCheckBox::Caption, &TCheckBox::SetCaption, types::TCaption());
    p.Bool("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false);
    p.Enum("State", state, &TCheckBox::State, &TCheckBox::SetState).Default(int64_t(cbUnchecked));
    // Checked is not stored, because State carries the same value.
    p.Bool("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false).Stored(false);
}

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner)
{
    auto* w = new QCheckBox();
    SetWidget(w);
    SetTabStop(true);
    SetBounds(0, 0, 97, 17);
    QObject::connect(w, &QCheckBox::stateChanged, [this, w](int s) {
        // This is set while SetState writes to the widget, so the echo of that write does not
        // re-enter SetState.
        if (m_updating)
            return;
        Guarded([&] {
            // Qt::Checked maps to cbChecked and PartiallyChecked to cbGrayed; every other value
            // maps to cbUnchecked.
            SetState(s == Qt::Checked ? cbChecked : s == Qt::PartiallyChecked ? cbGrayed : cbUnchecked);
            (void)w;
        });
    });
}

void TCheckBox::SetState(TCheckBoxState state)
{
    auto* w = static_cast<QCheckBox*>(Widget());
    bool changed = state != m_state;
    m_state = state;
    m_updating = true;
    w->setCheckState(state == cbChecked ? Qt::Checked : state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    m_updating = false;
    // The widget is updated in every case. Click runs only on a real change and never while
    // loading, so reading a stored State fires no OnClick.
    if (changed && !HasState(csLoading))
        Click();
}

void TCheckBox::SetAllowGrayed(bool v)
{
    m_allowGrayed = v;
    static_cast<QCheckBox*>(Widget())->setTristate(v);
}

void TCheckBox::TextChanged()
{
    static_cast<QCheckBox*>(Widget())->setText(QStr(m_text));
}

void TRadioButton::DeclareProperties(TPropertyTable<TRadioButton>& p)
{
    p.String("Caption", &TRadioButton::Caption, &TRadioButton::SetCaption, types::TCaption());
    p.Bool("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
}

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner)
{
    auto* w = new QRadioButton();
    // Exclusion is ours: Qt's would also act on siblings it cannot see yet.
    w->setAutoExclusive(false);
    SetWidget(w);
    SetBounds(0, 0, 113, 17);
    QObject::connect(w, &QRadioButton::toggled, [this, w](bool on) {
        if (m_updating)
            return;
        // Without Qt's exclusion a click on the checked button would
        // uncheck it and leave no choice; it stays checked instead.
        if (!on) {
            m_updating = true;
            w->setChecked(true);
            m_updating = false;
            return;
        }
        // SetChecked(true) then unchecks the siblings and clicks.
        Guarded([&] { SetChecked(on); });
    });
}

void TRadioButton::SetChecked(bool v)
{
    if (v == m_checked)
        return;
    m_checked = v;
    m_updating = true;
    static_cast<QRadioButton*>(Widget())->setChecked(v);
    m_updating = false;
    if (!v)
        return;
    // Only radio buttons directly under the same parent count. Each sibling's SetChecked(false)
    // updates its widget and returns before reaching this loop, so nothing cascades further. The
    // siblings are unchecked before Click, so the handler sees a single checked button.
    if (Parent())
        for (TControl* c : Parent()->ControlList())
            if (auto* r = ObjectAs<TRadioButton>(c); r && r != this)
                r->SetChecked(false);
    // Unchecking never clicks; checking clicks unless the component is loading.
    if (!HasState(csLoading))
        Click();
}

void TRadioButton::TextChanged()
{
    static_cast<QRadioButton*>(Widget())->setText(QStr(m_text));
}

} // namespace orv::platform::ui
