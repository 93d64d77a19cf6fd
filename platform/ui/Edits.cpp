/*
 * Puts the one-line, masked and multi-line text controls on Qt widgets and keeps each control's
 * text and its widget in step both ways. A widget change signal copies the widget's text into the
 * control and runs Change, while TextChanged pushes the control's text into the widget. Early
 * returns on m_inSetText and m_updating stop one direction from echoing into the other. TMaskEdit
 * converts the mask syntax and swaps blanks with spaces, and TMemo mirrors its widget into the
 * Lines string list.
 */
#include "platform/ui/Edits.h"

#include "platform/component/Object.h"
#include "platform/ui/EditLimit.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/QtBridge.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QScrollBar>

#include <algorithm>

using namespace orv::platform::component;

namespace orv::platform::ui {

namespace {

// The line edit of TEdit. Qt selects the text on a focus by Tab or a
// shortcut only, and a click places the caret after the focus came; with
// auto-select on, every focus selects the whole text, a click's once the
// button is released.
class TLineEditWidget : public QLineEdit
{
public:
    bool AutoSelect = false;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        if (!AutoSelect)
            return;
        switch (e->reason()) {
        case Qt::MouseFocusReason:
            // The press that gave the focus also places the caret, so selecting now would be
            // undone; the release does it instead.
            m_selectOnRelease = true;
            break;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
        case Qt::OtherFocusReason:
            selectAll();
            break;
        default:
            // Back from a menu or another window: the selection stays.
            break;
        }
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        // Cleared here so a release that comes after the focus has left selects nothing.
        m_selectOnRelease = false;
        QLineEdit::focusOutEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QLineEdit::mouseReleaseEvent(e);
        // A click and drag that selected part of the text keeps it; only a plain click selects
        // everything, and the flag is cleared either way.
        if (m_selectOnRelease && !hasSelectedText())
            selectAll();
        m_selectOnRelease = false;
    }

private:
    bool m_selectOnRelease = false;
};

} // namespace

ORV_IMPLEMENT_CLASS(TEdit, TWinControl)
ORV_IMPLEMENT_CLASS(TMaskEdit, TEdit)
ORV_IMPLEMENT_CLASS(TMemo, TWinControl)

void TEdit::DeclareProperties(TPropertyTable<TEdit>& p)
{
    p.String("Text", &TEdit::Text, &TEdit::SetText, types::TCaption());
    p.Bool("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false);
    p.Integer("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(int64_t(0));
    p.Char("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar).Default(int64_t(0));
    p.Event("OnChange", types::TNotifyEvent(), &TEdit::OnChange);
}

TEdit::TEdit(TComponent* owner) : TWinControl(owner)
{
    auto* w = new TLineEditWidget();
    SetWidget(w);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
    // Fires for typing and for setText alike; while m_inSetText is set the change is not copied
    // back. Otherwise m_text is refreshed from the widget before CM_TEXTCHANGED and OnChange run.
    QObject::connect(w, &QLineEdit::textChanged, [this](const QString&) {
        if (m_inSetText)
            return;
        Guarded([this] {
            m_text = GetText();
            Perform(CM_TEXTCHANGED);
            Change();
        });
    });
}

std::string TEdit::GetText() const
{
    return FromQStr(static_cast<QLineEdit*>(Widget())->text());
}

void TEdit::TextChanged()
{
    static_cast<QLineEdit*>(Widget())->setText(QStr(m_text));
    // Skipped while loading, so Text read from a stored design raises no OnChange.
    if (!HasState(csLoading))
        Change();
}

void TEdit::SetReadOnly(bool v)
{
    m_readOnly = v;
    static_cast<QLineEdit*>(Widget())->setReadOnly(v);
}

void TEdit::SetMaxLength(int v)
{
    m_maxLength = v;
    // Zero or less means no limit of its own; Qt is given 32767, its default line edit length.
    static_cast<QLineEdit*>(Widget())->setMaxLength(v > 0 ? v : 32767);
}

void SetDataLimit(TEdit& edit, int chars)
{
    // E.g. MaxLength 10 with chars 20 gives 10, MaxLength 0 with chars 20 gives 20, and chars 0
    // keeps MaxLength or 32767.
    int limit = edit.MaxLength() > 0 ? edit.MaxLength() : 32767;
    if (chars > 0)
        limit = std::min(limit, chars);
    static_cast<QLineEdit*>(edit.Widget())->setMaxLength(limit);
}

void TEdit::SetPasswordChar(char c)
{
    m_passwordChar = c;
    // Any nonzero character turns on Qt's password echo; the character itself is not passed on, so
    // Qt's own symbol shows.
    static_cast<QLineEdit*>(Widget())->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::SelectAll()
{
    static_cast<QLineEdit*>(Widget())->selectAll();
}

void TEdit::SetAutoSelect(bool v)
{
    m_autoSelect = v;
    static_cast<TLineEditWidget*>(Widget())->AutoSelect = v;
}

int TEdit::SelStart() const
{
    auto* w = static_cast<QLineEdit*>(Widget());
    // With a selection its start is reported, otherwise the caret.
    return w->hasSelectedText() ? w->selectionStart() : w->cursorPosition();
}

void TEdit::SetSelStart(int position)
{
    auto* w = static_cast<QLineEdit*>(Widget());
    // Deselecting first makes the position a plain caret rather than one end of a selection.
    w->deselect();
    w->setCursorPosition(position);
}

void TMaskEdit::DeclareProperties(TPropertyTable<TMaskEdit>& p)
{
    p.String("EditMask", &TMaskEdit::EditMask, &TMaskEdit::SetEditMask);
}

TMaskEdit::TMaskEdit(TComponent* owner) : TEdit(owner) {}

void TMaskEdit::SetEditMask(const std::string& mask)
{
    m_editMask = mask;
    // "<body>;<keep literals>;<blank>" -> Qt's "<body>;<blank>".
    std::string body = mask.substr(0, mask.find(';'));
    m_blank = '_';
    // E.g. "!99/99/9999;1;_": the last ';' differs from the first and a character follows it, so
    // the blank is '_'. With one ';' or a trailing ';' it stays '_'.
    size_t last = mask.rfind(';');
    if (last != std::string::npos && mask.find(';') != last && last + 1 < mask.size())
        m_blank = mask[last + 1];
    std::string qmask;
    // Loop turns "!99/99/9999" into "99.99.9999": '!', '>' and '<' are dropped, '/' becomes
    // DateSeparator, and ':' and '.' are escaped.
    for (char c : body) {
        if (c == '!' || c == '>' || c == '<')
            continue;
        if (c == '/')
            qmask += DateSeparator;
        else if (c == ':' || c == '.')
            qmask += std::string("\\") + c;
        else
            qmask += c;
    }
    auto* w = static_cast<QLineEdit*>(Widget());
    // An empty body clears the mask.
    w->setInputMask(body.empty() ? QString() : QStr(qmask + ";" + m_blank));
}

std::string TMaskEdit::GetText() const
{
    auto* w = static_cast<QLineEdit*>(Widget());
    if (m_editMask.empty())
        return TEdit::GetText();
    // displayText shows unfilled places as m_blank; turning them into spaces gives the header's "
    // .  .    " for an empty date.
    std::string text = FromQStr(w->displayText());
    for (char& c : text)
        if (c == m_blank)
            c = ' ';
    return text;
}

void TMaskEdit::TextChanged()
{
    // The reverse of GetText: spaces become the blank character before the text reaches the
    // widget.
    std::string t = m_text;
    for (char& c : t)
        if (c == ' ')
            c = m_blank;
    static_cast<QLineEdit*>(Widget())->setText(QStr(t));
    if (!HasState(csLoading))
        Change();
}

void TMemo::DeclareProperties(TPropertyTable<TMemo>& p)
{
    static const TTypeInfo* scroll = NewEnumType("TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
    p.Object("Lines", [](const TMemo& m) { return m.Lines(); }, &TMemo::SetLines);
    p.Bool("ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Default(false);
    p.Bool("WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true);
    p.Enum("ScrollBars", scroll, &TMemo::ScrollBars, &TMemo::SetScrollBars).Default(int64_t(ssNone));
    p.Event("OnChange", types::TNotifyEvent(), &TMemo::OnChange);
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner), m_lines(std::make_unique<TStrings>())
{
    auto* w = new QPlainTextEdit();
    SetWidget(w);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
    // Any change the list reports reaches the widget through LinesChanged.
    m_lines->SetShower([this] { LinesChanged(); });
    QObject::connect(w, &QPlainTextEdit::textChanged, [this] {
        if (m_updating)
            return;
        Guarded([this] {
            // m_updating makes LinesChanged return early if the list reports this change back, so
            // the widget is not rewritten while the user types.
            m_updating = true;
            m_lines->SetText(GetText());
            m_updating = false;
            Change();
        });
    });
}

TMemo::~TMemo()
{
    // The callback captures this and m_lines is destroyed only after this body, so it is cleared
    // first.
    m_lines->SetShower(nullptr);
}

void TMemo::SetLines(TStrings* lines)
{
    // Null or the memo's own list is ignored; any other list is copied in, and the memo keeps its
    // own.
    if (lines && lines != m_lines.get())
        m_lines->Assign(lines);
}

void TMemo::LinesChanged()
{
    if (m_updating)
        return;
    m_updating = true;
    std::string text = m_lines->Text();
    // The last line break belongs to the list, not to the text shown.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    static_cast<QPlainTextEdit*>(Widget())->setPlainText(QStr(text));
    m_updating = false;
    if (!HasState(csLoading))
        Change();
}

void TMemo::ScrollToEnd()
{
    auto* edit = static_cast<QPlainTextEdit*>(Widget());
    edit->moveCursor(QTextCursor::End);
    edit->ensureCursorVisible();
}

bool TMemo::ShowsLastLine() const
{
    const QScrollBar* bar = static_cast<QPlainTextEdit*>(Widget())->verticalScrollBar();
    // With nothing to scroll both values are 0, so a short text counts as showing its last line.
    return bar->value() == bar->maximum();
}

std::string TMemo::GetText() const
{
    std::string s = FromQStr(static_cast<QPlainTextEdit*>(Widget())->toPlainText());
    // Converted with base::ToCrLf so the widget's text can be compared with the list's
    // "\r\n"-joined Text.
    return base::ToCrLf(s);
}

void TMemo::TextChanged()
{
    // Only the list is set here; the widget follows through the list's shower.
    m_lines->SetText(m_text);
}

void TMemo::SetReadOnly(bool v)
{
    m_readOnly = v;
    static_cast<QPlainTextEdit*>(Widget())->setReadOnly(v);
}

void TMemo::SetWordWrap(bool v)
{
    m_wordWrap = v;
    static_cast<QPlainTextEdit*>(Widget())->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth
                                                              : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(TScrollStyle v)
{
    m_scrollBars = v;
    auto* w = static_cast<QPlainTextEdit*>(Widget());
    // A style naming one direction leaves the other bar as needed, not hidden.
    w->setHorizontalScrollBarPolicy(v == ssHorizontal || v == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    w->setVerticalScrollBarPolicy(v == ssVertical || v == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

} // namespace orv::platform::ui
