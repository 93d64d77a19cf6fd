/*
 * Implements a text label control on a plain-text QLabel. Caption changes go through TextChanged,
 * which removes access-key markers and normalises line breaks before the text is shown. Alignment
 * and Layout combine into one Qt alignment. AutoSize resizes the control to the label's size hint
 * after text or font changes. A FocusControl reference is held and cleared when that control is
 * removed.
 */
#include "platform/ui/Label.h"
#include "platform/ui/ComponentReference.h"

#include "platform/ui/QtBridge.h"
#include "platform/ui/WinControl.h"

#include <QLabel>

using namespace orv::platform::component;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TLabel, TControl)

void TLabel::DeclareProperties(TPropertyTable<TLabel>& p)
{
    // The names must follow the order of TTextLayout's values, since the enum is stored by
    // position.
    static const TTypeInfo* layout = NewEnumType("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});
    p.String("Caption", &TLabel::Caption, &TLabel::SetCaption, types::TCaption());
    p.Enum("Alignment", AlignmentType(), &TLabel::Alignment, &TLabel::SetAlignment).Default(int64_t(taLeftJustify));
    p.Bool("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(true);
    p.Object("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
    p.Enum("Layout", layout, &TLabel::Layout, &TLabel::SetLayout).Default(int64_t(tlTop));
    p.Bool("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false);
    p.Bool("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);
}

TLabel::TLabel(TComponent* owner) : TControl(owner)
{
    // Plain text format keeps a caption such as "<b>" from being read as rich text.
    auto* w = new QLabel();
    w->setTextFormat(Qt::PlainText);
    SetWidget(w);
    // 32x13 is the size of a new label before any text makes it grow.
    SetBounds(0, 0, 32, 13);
    UpdateAlignment();
}

void TLabel::TextChanged()
{
    auto* w = static_cast<QLabel*>(Widget());
    // Qt shows a single '&' only as the mnemonic when a buddy is set; plain
    // text shows it literally, so the marker is dropped here.
    std::string shown;
    // A single '&' is dropped and "&&" becomes one '&': "Save && E&xit" is shown as "Save & Exit".
    for (size_t i = 0; i < m_text.size(); ++i) {
        if (m_text[i] == '&') {
            if (i + 1 < m_text.size() && m_text[i + 1] == '&')
                shown += '&', ++i;
            continue;
        }
        shown += m_text[i];
    }
    // CR, LF or CR LF each break the line.
    std::string lines;
    for (size_t i = 0; i < shown.size(); ++i) {
        // "a\r\nb" and "a\rb" both become "a\nb"; a lone LF is copied as is.
        if (shown[i] == '\r') {
            lines += '\n';
            if (i + 1 < shown.size() && shown[i + 1] == '\n')
                ++i;
        } else {
            lines += shown[i];
        }
    }
    w->setText(QStr(lines));
    // Sizing follows the text change, so the size hint already reflects the new text.
    AdjustSize();
}

void TLabel::FontChanged()
{
    TControl::FontChanged();
    AdjustSize();
}

void TLabel::AdjustSize()
{
    // No resizing happens while loading from a stream (stored bounds win), with AutoSize off, or
    // with word wrap, where the height depends on a width the label must keep.
    if (!m_autoSize || m_wordWrap || HasState(csLoading))
        return;
    QSize s = static_cast<QLabel*>(Widget())->sizeHint();
    // Only the size follows the hint; the position stays.
    SetBounds(Left(), Top(), s.width(), s.height());
}

void TLabel::UpdateAlignment()
{
    // Horizontal and vertical flags are OR-ed into one value: taCenter with tlBottom gives
    // AlignHCenter | AlignBottom.
    Qt::Alignment a = m_alignment == taCenter ? Qt::AlignHCenter : m_alignment == taRightJustify ? Qt::AlignRight
                                                                                                   : Qt::AlignLeft;
    a |= m_layout == tlCenter ? Qt::AlignVCenter : m_layout == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    static_cast<QLabel*>(Widget())->setAlignment(a);
}

void TLabel::SetAlignment(TAlignment v)
{
    m_alignment = v;
    UpdateAlignment();
}

void TLabel::SetLayout(TTextLayout v)
{
    m_layout = v;
    UpdateAlignment();
}

void TLabel::SetAutoSize(bool v)
{
    m_autoSize = v;
    AdjustSize();
}

void TLabel::SetWordWrap(bool v)
{
    m_wordWrap = v;
    static_cast<QLabel*>(Widget())->setWordWrap(v);
}

void TLabel::SetTransparent(bool v)
{
    m_transparent = v;
    // A transparent label stops filling its background, so its parent shows through.
    Widget()->setAutoFillBackground(!v);
}

void TLabel::SetFocusControl(TWinControl* control)
{
    // The reference helper keeps m_focusControl tied to the control's lifetime, which Notification
    // relies on.
    SetComponentReference(this, m_focusControl, control);
}

void TLabel::Notification(TComponent* component, TOperation operation)
{
    TControl::Notification(component, operation);
    // Clearing the pointer when its control goes away leaves FocusControl null instead of
    // dangling.
    if (operation == opRemove && component == m_focusControl)
        m_focusControl = nullptr;
}

} // namespace orv::platform::ui
