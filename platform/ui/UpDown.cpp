/*
 * Pairs an arrow-button strip with an edit so that button clicks, or Up and Down pressed in the
 * edit, step the whole number the edit holds. The edit's text is where the number lives. Position
 * reads the text again on each call and clamps it into range. SetPosition clamps the value and
 * writes it back to the text. Click chains the two and fires OnChange only when the number moved.
 * SetAssociate shrinks the edit to make room for the strip and moves the key filter from any
 * earlier edit to the new one.
 */
#include "platform/ui/UpDown.h"

#include "platform/base/Text.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExceptionGuard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <limits>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TUpDown, TWinControl)

namespace {

// Width of the button strip in pixels; SetAssociate takes exactly this much off the edit's width.
constexpr int UpDownWidth = 16;

// Up and Down in the associated edit step the number.
class TArrowKeys : public QObject
{
public:
    explicit TArrowKeys(TUpDown& upDown) : m_upDown(upDown) {}

    // Up and Down key presses are consumed by returning true, so the edit never sees them; every
    // other event goes on to the base filter.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                Guarded([&] { m_upDown.Click(key == Qt::Key_Up ? btNext : btPrev); });
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TUpDown& m_upDown;
};

} // namespace

void TUpDown::DeclareProperties(TPropertyTable<TUpDown>& p)
{
    p.Integer("Min", &TUpDown::Min, &TUpDown::SetMin).Default(int64_t(0));
    p.Integer("Max", &TUpDown::Max, &TUpDown::SetMax).Default(int64_t(100));
    p.Integer("Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(int64_t(1));
    p.Integer("Position", &TUpDown::Position, &TUpDown::SetPosition).Default(int64_t(0));
    p.Event("OnChange", types::TNotifyEvent(), &TUpDown::OnChange);
}

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner)
{
    auto* w = new QWidget();
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // btNext comes first, so the up arrow sits above the down arrow in the vertical layout.
    for (TUDBtnType button : {btNext, btPrev}) {
        auto* b = new QToolButton(w);
        b->setArrowType(button == btNext ? Qt::UpArrow : Qt::DownArrow);
        // Holding a button down repeats its clicked signal, and each repeat steps the number once.
        b->setAutoRepeat(true);
        // Without focus of their own, the buttons leave the focus and the caret in the edit.
        b->setFocusPolicy(Qt::NoFocus);
        // Ignored sizing makes the two buttons share whatever height the control is given, such as
        // the edit's height after SetAssociate.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        QObject::connect(b, &QToolButton::clicked, w, [this, button] { Guarded([&] { Click(button); }); });
        layout->addWidget(b);
    }
    SetWidget(w);
    SetTabStop(false);
    SetBounds(0, 0, UpDownWidth, 21);
}

TUpDown::~TUpDown() = default;

void TUpDown::SetAssociate(TEdit* edit)
{
    // The filter is taken off the old edit before m_keys.reset destroys it.
    if (m_associate && m_keys)
        m_associate->Widget()->removeEventFilter(m_keys.get());
    m_associate = edit;
    m_keys.reset();
    if (!edit)
        return;
    SetParent(edit->Parent());
    // For example, an edit 120 wide becomes 104, and the strip goes at its Left + 104 with a width
    // of 16; std::max keeps a narrower edit from getting a negative width.
    edit->SetWidth(std::max(0, edit->Width() - UpDownWidth));
    SetBounds(edit->Left() + edit->Width(), edit->Top(), UpDownWidth, edit->Height());
    m_keys = std::make_unique<TArrowKeys>(*this);
    edit->Widget()->installEventFilter(m_keys.get());
    // Called only to read the new edit's text into m_position; the returned value is not used.
    Position();
}

int TUpDown::Position() const
{
    // A number beyond the bounds counts as the nearest bound.
    int typed = 0;
    // Text that is not a whole number leaves m_position as it was. Ordering the bounds with min
    // and max lets Min > Max still clamp. For example, with Min 0 and Max 100, "250" reads as 100
    // and "abc" gives the last position.
    if (m_associate && base::TryWholeNumber(base::Trim(m_associate->Text()), std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max(), typed))
        m_position = std::clamp(typed, std::min(m_min, m_max), std::max(m_min, m_max));
    return m_position;
}

void TUpDown::SetPosition(int v)
{
    // std::clamp needs lo <= hi, hence the same min/max ordering as in Position.
    m_position = std::clamp(v, std::min(m_min, m_max), std::max(m_min, m_max));
    // The text is rewritten only when it differs. "07" reads as 7 but is not "7", so it is
    // replaced.
    if (m_associate && m_associate->Text() != std::to_string(m_position))
        m_associate->SetText(std::to_string(m_position));
}

void TUpDown::Click(TUDBtnType button)
{
    if (!Enabled())
        return;
    const int before = Position();
    // For example, Position 98 with Increment 5 and Max 100 asks for 103, which is clamped to 100.
    // A second click stays at 100, and OnChange does not fire.
    SetPosition(button == btNext ? before + m_increment : before - m_increment);
    if (m_position != before)
        OnChange(this);
}

} // namespace orv::platform::ui
