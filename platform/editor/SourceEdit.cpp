/*
 * Implements a source code editor control on a Qt plain text widget. TSourceEdit owns an Impl
 * holding the editor widget, a gutter for line numbers, an adapter that lets its highlighter color
 * the text, and an array of bookmark cursors. The editor widget handles bookmark, insert-mode and
 * tab keys and keeps the gutter in its left margin; the gutter paints line numbers, bookmarks and
 * the marked line from the owner's state. Text comes in with CRLF line ends, is stored with LF and
 * has its tabs turned into spaces; GetText gives CRLF back. Widget signals drive gutter updates
 * and the OnChange and OnStatusChange events, with OnChange held back while TextChanged loads
 * text.
 */
#include "platform/editor/SourceEdit.h"

#include "platform/base/Text.h"
#include "platform/component/Object.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/QtBridge.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <array>
#include <optional>

using namespace orv::platform::component;
using namespace orv::platform::ui;

namespace orv::platform::editor {

// Turns each tab into spaces up to the next tab stop, counting columns from startColumn and
// starting again at 0 after a CR or LF; a width below 1 counts as 1. Example: width 3, start 1,
// "a\tb": after a the column is 2, and the tab adds 3 - 2 % 3 = 1 space.
std::string ExpandTabs(const std::string& text, int tabWidth, int startColumn)
{
    if (tabWidth < 1)
        tabWidth = 1;
    std::string out;
    int col = startColumn;
    for (char c : text) {
        if (c == '\t') {
            int n = tabWidth - col % tabWidth;
            out.append(static_cast<size_t>(n), ' ');
            col += n;
        } else {
            out += c;
            col = c == '\n' || c == '\r' ? 0 : col + 1;
        }
    }
    return out;
}

namespace {

// Lets the owner's highlighter color Qt's text blocks; it asks the owner for the highlighter on
// every block, so a new or removed highlighter applies at the next rehighlight.
class TQtHighlighter : public QSyntaxHighlighter
{
public:
    TQtHighlighter(QTextDocument* doc, TSourceEdit* owner) : QSyntaxHighlighter(doc), m_owner(owner) {}

protected:
    void highlightBlock(const QString& text) override
    {
        TSynHighlighter* h = m_owner->Highlighter();
        if (!h)
            return;
        // ScanLine updates the state in place, and storing it on the block lets the next block
        // start from it; Qt reports -1 for a block with no state yet, which becomes 0.
        int state = previousBlockState() < 0 ? 0 : previousBlockState();
        m_spans.clear();
        h->ScanLine(FromQStr(text), state, m_spans);
        for (const TSynSpan& s : m_spans) {
            // Plain text spans keep the default format.
            if (s.Attr == TSynAttr::Text)
                continue;
            TSynAttrStyle st = h->Style(s.Attr);
            QTextCharFormat f;
            f.setForeground(ToQColor(st.Color));
            if (st.Bold)
                f.setFontWeight(QFont::Bold);
            f.setFontItalic(st.Italic);
            setFormat(s.Start, s.Length, f);
        }
        setCurrentBlockState(state);
    }

private:
    TSourceEdit* m_owner;
    // Span buffer reused for each block and cleared before every scan.
    std::vector<TSynSpan> m_spans;
};

// Ctrl+Shift+digit arrives as the shifted character on most layouts.
std::optional<int> DigitOfKey(const QKeyEvent* e)
{
    // Tries the digit key itself, then the shifted symbols whose index is the digit (")" for 0),
    // then the native virtual key code.
    int k = e->key();
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k - Qt::Key_0;
    static const char shifted[] = ")!@#$%^&*(";
    for (int d = 0; d < 10; ++d)
        if (k == shifted[d])
            return d;
    quint32 native = e->nativeVirtualKey();
    if (native >= '0' && native <= '9')
        return int(native - '0');
    return std::nullopt;
}

} // namespace

class TEditorWidget;

struct TSourceEdit::Impl
{
    TEditorWidget* editor = nullptr;
    QWidget* gutter = nullptr;
    TQtHighlighter* highlighter = nullptr;
    // Each bookmark is a cursor at the start of its line, so it follows the line as text above it
    // changes; an empty slot means the bookmark is not set.
    std::array<std::optional<QTextCursor>, BookmarkCount> bookmarks;
};

class TGutter : public QWidget
{
public:
    TGutter(QPlainTextEdit* editor, TSourceEdit* owner);
    QSize sizeHint() const override { return QSize(Width(), 0); }
    int Width() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TEditorWidget;
    QPlainTextEdit* m_editor;
    TSourceEdit* m_owner;
};

class TEditorWidget : public QPlainTextEdit
{
public:
    TEditorWidget(TSourceEdit* owner) : m_owner(owner) {}
    TGutter* gutter = nullptr;

    // Reserves the gutter's width as the left viewport margin and then fits the gutter into it;
    // this runs again when the line count changes, since more digits need more room.
    void UpdateGutterWidth()
    {
        setViewportMargins(gutter->Width(), 0, 0, 0);
        PlaceGutter();
    }
    // The gutter fills the left margin, the whole height of the contents.
    void PlaceGutter()
    {
        const QRect cr = contentsRect();
        gutter->setGeometry(QRect(cr.left(), cr.top(), gutter->Width(), cr.height()));
    }

    // The paint helpers of the gutter reach the protected block geometry.
    QTextBlock FirstVisible() const { return firstVisibleBlock(); }
    // Offset by contentOffset so the result is in viewport coordinates, the same coordinates the
    // gutter paints in.
    QRectF Geometry(const QTextBlock& b) const { return blockBoundingGeometry(b).translated(contentOffset()); }
    QRectF Rect(const QTextBlock& b) const { return blockBoundingRect(b); }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        bool ctrl = e->modifiers() & Qt::ControlModifier;
        bool shift = e->modifiers() & Qt::ShiftModifier;
        bool alt = e->modifiers() & Qt::AltModifier;
        if (ctrl && !alt) {
            if (auto d = DigitOfKey(e)) {
                Guarded([&] {
                    if (shift)
                        m_owner->ToggleBookmark(*d);
                    else
                        m_owner->GotoBookmark(*d);
                });
                e->accept();
                return;
            }
        }
        if (e->key() == Qt::Key_Insert && !ctrl && !shift && !alt) {
            m_owner->SetInsertMode(!m_owner->InsertMode());
            e->accept();
            return;
        }
        // A typed tab becomes spaces up to the next tab stop, as pasted and assigned text do.
        // Example: width 3 at column 4 gives 3 - 4 % 3 = 2 spaces; std::max keeps the modulo away
        // from zero.
        if (e->key() == Qt::Key_Tab && !ctrl && !alt && !isReadOnly()) {
            QTextCursor c = textCursor();
            int col = c.positionInBlock();
            int n = m_owner->TabWidth() - col % std::max(1, m_owner->TabWidth());
            c.insertText(QString(n, ' '));
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        // Non-text data is ignored; text with tabs is expanded from the caret's column, and any
        // other text takes Qt's normal paste path.
        if (!source->hasText())
            return;
        QString text = source->text();
        if (text.contains('\t')) {
            std::string s = ExpandTabs(FromQStr(text), m_owner->TabWidth(), textCursor().positionInBlock());
            textCursor().insertText(QStr(s));
            return;
        }
        QPlainTextEdit::insertFromMimeData(source);
    }

    void paintEvent(QPaintEvent* e) override
    {
        QPlainTextEdit::paintEvent(e);
        // Without focus, and only when KeepCaretVisible is set, a small black triangle is drawn
        // just below the caret so its place still shows.
        if (hasFocus() || !m_owner->KeepCaretVisible())
            return;
        QPainter p(viewport());
        QRect r = cursorRect();
        const int x = r.left() - 3;
        const int y = r.bottom() + 1;
        const QPoint arrow[3] = {QPoint(x, y + 6), QPoint(x + 10, y + 6), QPoint(x + 5, y)};
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(arrow, 3);
    }
    // The repaint on gaining or losing focus shows or hides the caret triangle.
    void focusInEvent(QFocusEvent* e) override
    {
        QPlainTextEdit::focusInEvent(e);
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QPlainTextEdit::focusOutEvent(e);
        viewport()->update();
    }

    void resizeEvent(QResizeEvent* e) override
    {
        QPlainTextEdit::resizeEvent(e);
        PlaceGutter();
    }

private:
    TSourceEdit* m_owner;
};

TGutter::TGutter(QPlainTextEdit* editor, TSourceEdit* owner) : QWidget(editor), m_editor(editor), m_owner(owner) {}

// A fixed width set on the owner wins. Otherwise the width fits the digits of the line count plus
// two digit widths for the bookmark box, plus 6 pixels; for example, 1234 lines give 4 digits, so
// 6 + 6 digit widths.
int TGutter::Width() const
{
    if (m_owner->FixedGutterWidth() > 0)
        return m_owner->FixedGutterWidth();
    int digits = 1;
    for (int n = std::max(1, m_editor->blockCount()); n >= 10; n /= 10)
        ++digits;
    // Room for the numbers and a bookmark box.
    return 6 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * (digits + 2);
}

void TGutter::paintEvent(QPaintEvent* event)
{
    // The only gutter, made in the TSourceEdit constructor, has a TEditorWidget as its editor,
    // which this cast relies on.
    auto* ed = static_cast<TEditorWidget*>(m_editor);
    QPainter p(this);
    p.fillRect(event->rect(), QColor(236, 236, 236));
    // Bookmarks by line.
    std::vector<int> marks(static_cast<size_t>(m_editor->blockCount()), -1);
    for (int n = 0; n < BookmarkCount; ++n) {
        int line = m_owner->BookmarkLine(n);
        if (line >= 0 && line < static_cast<int>(marks.size()) && marks[line] < 0)
            marks[line] = n;
    }
    const int digitWidth = fontMetrics().horizontalAdvance(QLatin1Char('9'));
    QTextBlock block = ed->FirstVisible();
    // Walks from the first visible block downward, keeping each block's top and bottom in gutter
    // coordinates, and stops below the area to repaint.
    int top = qRound(ed->Geometry(block).top());
    int bottom = top + qRound(ed->Rect(block).height());
    const int h = fontMetrics().height();
    // A narrow gutter holds only the bookmark box and the mark.
    const bool numbers = m_owner->FixedGutterWidth() <= 0;
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible() && bottom >= event->rect().top()) {
            int line = block.blockNumber();
            if (numbers) {
                p.setPen(QColor(120, 120, 120));
                // Numbers are right-aligned and stop short of the two digit widths kept for the
                // bookmark box.
                p.drawText(0, top, width() - digitWidth * 2 - 4, h, Qt::AlignRight, QString::number(line + 1));
            }
            if (marks[line] >= 0) {
                // With numbers, the box sits right of them; in a fixed narrow gutter it fills
                // nearly the whole width.
                const QRect box = numbers ? QRect(width() - digitWidth * 2 - 1, top + 1, digitWidth + 4, h - 2)
                                          : QRect(1, top + 1, width() - 3, h - 2);
                p.fillRect(box, QColor(255, 255, 200));
                p.setPen(Qt::darkBlue);
                p.drawRect(box);
                p.drawText(box, Qt::AlignCenter, QString::number(marks[line]));
            }
            // The marked line gets a red » at the right edge.
            if (line == m_owner->MarkedLine()) {
                p.setPen(Qt::red);
                p.drawText(width() - digitWidth - 2, top, digitWidth + 2, h, Qt::AlignCenter, QStringLiteral("\u00bb"));
            }
        }
        block = block.next();
        // Each block's top is the bottom of the one before, so rounding never leaves gaps.
        top = bottom;
        bottom = top + qRound(ed->Rect(block).height());
    }
}

ORV_IMPLEMENT_CLASS(TSourceEdit, TWinControl)

void TSourceEdit::DeclareProperties(TPropertyTable<TSourceEdit>& p)
{
    p.Bool("ReadOnly", &TSourceEdit::ReadOnly, &TSourceEdit::SetReadOnly).Default(false);
    p.Integer("TabWidth", &TSourceEdit::TabWidth, &TSourceEdit::SetTabWidth).Default(int64_t(3));
    p.Bool("WordWrap", &TSourceEdit::WordWrap, &TSourceEdit::SetWordWrap).Default(false);
    p.Event("OnChange", types::TNotifyEvent(), &TSourceEdit::OnChange);
    p.Event("OnStatusChange", types::TNotifyEvent(), &TSourceEdit::OnStatusChange);
}

TSourceEdit::TSourceEdit(TComponent* owner) : TWinControl(owner), m_impl(std::make_unique<Impl>())
{
    // The gutter is a child of the editor widget and the highlighter a child of its document, so
    // Qt deletes both with the editor.
    auto* w = new TEditorWidget(this);
    m_impl->editor = w;
    w->gutter = new TGutter(w, this);
    m_impl->gutter = w->gutter;
    m_impl->highlighter = new TQtHighlighter(w->document(), this);
    w->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stays in the editor, where keyPressEvent turns it into spaces.
    w->setTabChangesFocus(false);
    SetWidget(w);
    SetTabStop(true);
    SetColor(clWindow);
    Font()->SetName("Courier New");
    Font()->SetSize(10);
    SetBounds(0, 0, 200, 150);
    // Sets the margin once now; after this, blockCountChanged calls it whenever the line count
    // changes.
    w->UpdateGutterWidth();
    auto status = [this] {
        Guarded([this] { OnStatusChange(this); });
    };
    QObject::connect(w, &QPlainTextEdit::blockCountChanged, [this](int) { m_impl->editor->UpdateGutterWidth(); });
    // updateRequest reports either scrolling by dy or a repaint of rect; the gutter scrolls with
    // the text or repaints the same band.
    QObject::connect(w, &QPlainTextEdit::updateRequest, [this](const QRect& rect, int dy) {
        QWidget* g = m_impl->gutter;
        if (dy)
            g->scroll(0, dy);
        else
            g->update(0, rect.y(), g->width(), rect.height());
    });
    QObject::connect(w, &QPlainTextEdit::cursorPositionChanged, status);
    QObject::connect(w, &QPlainTextEdit::modificationChanged, status);
    // While TextChanged loads text, m_updating stops this handler, and TextChanged fires OnChange
    // once itself.
    QObject::connect(w, &QPlainTextEdit::textChanged, [this] {
        if (m_updating)
            return;
        Guarded([this] { OnChange(this); });
    });
}

// Both handlers are emptied first, so no signal the widget sends during destruction reaches a user
// handler.
TSourceEdit::~TSourceEdit()
{
    OnChange.Clear();
    OnStatusChange.Clear();
}

int TSourceEdit::LineCount() const
{
    // An empty document still has one block, so it reports 0 lines instead of 1.
    return m_impl->editor->document()->isEmpty() ? 0 : m_impl->editor->blockCount();
}

std::string TSourceEdit::LineText(int index) const
{
    QTextBlock b = m_impl->editor->document()->findBlockByNumber(index);
    // An index outside the document gives empty text.
    return b.isValid() ? FromQStr(b.text()) : std::string();
}

void TSourceEdit::SetReadOnly(bool v)
{
    m_readOnly = v;
    m_impl->editor->setReadOnly(v);
    OnStatusChange(this);
}

bool TSourceEdit::Modified() const
{
    return m_impl->editor->document()->isModified();
}

void TSourceEdit::SetModified(bool v)
{
    m_impl->editor->document()->setModified(v);
}

bool TSourceEdit::InsertMode() const
{
    // Insert mode is the inverse of Qt's overwrite mode.
    return !m_impl->editor->overwriteMode();
}

void TSourceEdit::SetInsertMode(bool v)
{
    // No status event is sent when the mode does not change.
    if (v == InsertMode())
        return;
    m_impl->editor->setOverwriteMode(!v);
    OnStatusChange(this);
}

void TSourceEdit::SetTabWidth(int v)
{
    // A width below 1 becomes 1. The tab stop distance in pixels, the width of that many spaces,
    // applies only to tab characters already in the text, since typed and pasted tabs become
    // spaces.
    m_tabWidth = std::max(1, v);
    m_impl->editor->setTabStopDistance(m_impl->editor->fontMetrics().horizontalAdvance(' ') * m_tabWidth);
}

void TSourceEdit::SetWordWrap(bool v)
{
    m_wordWrap = v;
    m_impl->editor->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

int TSourceEdit::GutterWidth() const
{
    return static_cast<TGutter*>(m_impl->gutter)->Width();
}

void TSourceEdit::SetFixedGutterWidth(int pixels)
{
    m_fixedGutterWidth = std::max(0, pixels);
    m_impl->editor->UpdateGutterWidth();
    m_impl->gutter->update();
}

TPoint TSourceEdit::CaretXY() const
{
    QTextCursor c = m_impl->editor->textCursor();
    return TPoint{c.positionInBlock() + 1, c.blockNumber() + 1};
}

void TSourceEdit::SetCaretXY(int x, int y)
{
    QTextDocument* doc = m_impl->editor->document();
    // Coordinates are 1-based. The line is clamped into the document and the column into the
    // block, whose length counts the line end; for example, x 100 on a 5-character line puts the
    // caret at the end of the line.
    QTextBlock b = doc->findBlockByNumber(std::clamp(y - 1, 0, std::max(0, doc->blockCount() - 1)));
    QTextCursor c(b);
    c.setPosition(b.position() + std::clamp(x - 1, 0, b.length() - 1));
    m_impl->editor->setTextCursor(c);
    m_impl->editor->ensureCursorVisible();
}

int TSourceEdit::SelStart() const
{
    return m_impl->editor->textCursor().selectionStart();
}

void TSourceEdit::SetSelStart(int v)
{
    QTextCursor c = m_impl->editor->textCursor();
    // characterCount includes the final paragraph separator, so the last valid position is one
    // less.
    int end = m_impl->editor->document()->characterCount() - 1;
    c.setPosition(std::clamp(v, 0, end));
    m_impl->editor->setTextCursor(c);
}

int TSourceEdit::SelLength() const
{
    QTextCursor c = m_impl->editor->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TSourceEdit::SetSelLength(int v)
{
    QTextCursor c = m_impl->editor->textCursor();
    int start = c.selectionStart();
    int end = m_impl->editor->document()->characterCount() - 1;
    c.setPosition(start);
    // The selection start stays as the anchor and the end moves v characters, clamped into the
    // document; a negative v selects backwards.
    c.setPosition(std::clamp(start + v, 0, end), QTextCursor::KeepAnchor);
    m_impl->editor->setTextCursor(c);
}

std::string TSourceEdit::SelText() const
{
    QString s = m_impl->editor->textCursor().selectedText();
    // Qt gives the line breaks inside a selection as U+2029; they are changed to LF here.
    s.replace(QChar(0x2029), QLatin1Char('\n'));
    return FromQStr(s);
}

void TSourceEdit::SetSelText(const std::string& text)
{
    QTextCursor c = m_impl->editor->textCursor();
    std::string plain = base::ToCrLf(text);
    // The document keeps one LF per line end.
    std::string lf;
    for (size_t i = 0; i < plain.size(); ++i)
        if (plain[i] != '\r')
            lf += plain[i];
    // Tabs expand from the caret's column, as typed tabs do.
    c.insertText(QStr(ExpandTabs(lf, m_tabWidth, c.positionInBlock())));
    m_impl->editor->setTextCursor(c);
}

void TSourceEdit::SelectAll()
{
    m_impl->editor->selectAll();
}

std::string TSourceEdit::WordAtCaret() const
{
    QTextCursor c = m_impl->editor->textCursor();
    // With no selection the word under the caret is used; otherwise the selection itself is.
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    return FromQStr(c.selectedText());
}

void TSourceEdit::SetKeepCaretVisible(bool v)
{
    // When v is true, the inactive highlight colors copy the active ones, so the selection looks
    // the same without focus; when false, they go back to the style's standard inactive colors.
    // The repaint also shows or hides the caret triangle.
    m_keepCaretVisible = v;
    QPalette pal = m_impl->editor->palette();
    const QPalette base = m_impl->editor->style()->standardPalette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role,
                     v ? pal.color(QPalette::Active, role) : base.color(QPalette::Inactive, role));
    m_impl->editor->setPalette(pal);
    m_impl->editor->viewport()->update();
}

int TSourceEdit::BookmarkLine(int number) const
{
    // A number out of range or a slot that is not set gives -1.
    if (number < 0 || number >= BookmarkCount || !m_impl->bookmarks[number])
        return -1;
    return m_impl->bookmarks[number]->blockNumber();
}

void TSourceEdit::SetBookmark(int number, int line)
{
    if (number < 0 || number >= BookmarkCount)
        return;
    QTextBlock b = m_impl->editor->document()->findBlockByNumber(line);
    if (!b.isValid())
        return;
    // A cursor at the block start follows the line when text above it changes.
    m_impl->bookmarks[number] = QTextCursor(b);
    m_impl->gutter->update();
}

void TSourceEdit::ClearBookmark(int number)
{
    if (number < 0 || number >= BookmarkCount)
        return;
    m_impl->bookmarks[number].reset();
    m_impl->gutter->update();
}

void TSourceEdit::ToggleBookmark(int number)
{
    int line = m_impl->editor->textCursor().blockNumber();
    // Toggling on the line the bookmark already marks clears it; on any other line the bookmark
    // moves there.
    if (BookmarkLine(number) == line)
        ClearBookmark(number);
    else
        SetBookmark(number, line);
}

void TSourceEdit::GotoBookmark(int number)
{
    int line = BookmarkLine(number);
    if (line < 0)
        return;
    // Goes to column 1 of the bookmarked line; SetCaretXY takes 1-based values.
    SetCaretXY(1, line + 1);
}

// Returns how many matches were found or replaced; an empty pattern, or a replace on a read-only
// editor, returns 0 without searching.
int TSourceEdit::SearchReplace(const std::string& search, const std::string& replace, TSynSearchOptions options)
{
    if (search.empty())
        return 0;
    QTextDocument* doc = m_impl->editor->document();
    QTextDocument::FindFlags flags;
    if (options & ssoMatchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (options & ssoWholeWord)
        flags |= QTextDocument::FindWholeWords;
    bool backwards = options & ssoBackwards;
    if (backwards)
        flags |= QTextDocument::FindBackward;
    const bool doReplace = options & (ssoReplace | ssoReplaceAll);
    if (doReplace && m_readOnly)
        return 0;
    QTextCursor from = m_impl->editor->textCursor();
    // Entire scope and replace-all start at the beginning of the document, or at the end when
    // going backwards without replace-all. Otherwise the search starts after the selection going
    // forward, or before it going backwards, so a match that is already selected is not found
    // again.
    if (options & (ssoEntireScope | ssoReplaceAll)) {
        from = QTextCursor(doc);
        if (backwards && !(options & ssoReplaceAll))
            from.movePosition(QTextCursor::End);
    } else if (!backwards) {
        from.setPosition(from.selectionEnd());
    } else {
        from.setPosition(from.selectionStart());
    }
    // Replace-all always runs forward from the start.
    if (options & ssoReplaceAll)
        flags &= ~QTextDocument::FindBackward;
    const QString what = QStr(search);
    const QString with = QStr(replace);
    int count = 0;
    QTextCursor last;
    QTextCursor edit(doc);
    // All changes form one edit block, so a single undo reverts them.
    edit.beginEditBlock();
    for (;;) {
        QTextCursor found = doc->find(what, from, flags);
        if (found.isNull())
            break;
        ++count;
        if (doReplace) {
            found.insertText(with);
            // After insertText the cursor sits after the new text; selecting back over it leaves
            // the replacement selected. Example: replacing abc at 10 with xy selects 10 to 12.
            if (!with.isEmpty())
                found.setPosition(found.position() - with.size(), QTextCursor::KeepAnchor);
        }
        last = found;
        from = found;
        // After a replacement the search goes on past it, so a replacement that contains the
        // search text is not matched again.
        if (!doReplace)
            from.setPosition(backwards ? found.selectionStart() : found.selectionEnd());
        else
            from.setPosition(found.selectionEnd());
        // Without replace-all only the first match is taken.
        if (!(options & ssoReplaceAll))
            break;
    }
    edit.endEditBlock();
    if (!last.isNull())
        m_impl->editor->setTextCursor(last);
    return count;
}

void TSourceEdit::SetHighlighter(TSynHighlighter* highlighter)
{
    m_highlighter = highlighter;
    // Colors every block again with the new highlighter, or clears the colors when it is null.
    m_impl->highlighter->rehighlight();
}

void TSourceEdit::SetMarkedLine(int line)
{
    m_markedLine = line;
    QList<QTextEdit::ExtraSelection> extra;
    QTextBlock b = m_impl->editor->document()->findBlockByNumber(line);
    // A negative or out-of-range line clears the highlight; the gutter repaint moves or removes
    // the red mark.
    if (line >= 0 && b.isValid()) {
        QTextEdit::ExtraSelection sel;
        sel.format.setBackground(QColor(255, 230, 230));
        sel.format.setProperty(QTextFormat::FullWidthSelection, true);
        sel.cursor = QTextCursor(b);
        extra.append(sel);
    }
    m_impl->editor->setExtraSelections(extra);
    m_impl->gutter->update();
}

std::string TSourceEdit::GetText() const
{
    // The document holds LF line ends, so CRLF is restored here.
    return base::ToCrLf(FromQStr(m_impl->editor->toPlainText()));
}

// Loads m_text into the editor: CRLF and a lone CR each become one LF, so "a\r\nb\rc" becomes
// "a\nb\nc". Bookmarks are dropped because setPlainText replaces every block, and the old
// positions no longer mark the same lines. m_updating holds back the signal's OnChange, so one
// OnChange fires at the end.
void TSourceEdit::TextChanged()
{
    m_updating = true;
    std::string lf;
    lf.reserve(m_text.size());
    for (size_t i = 0; i < m_text.size(); ++i) {
        if (m_text[i] == '\r') {
            lf += '\n';
            if (i + 1 < m_text.size() && m_text[i + 1] == '\n')
                ++i;
        } else {
            lf += m_text[i];
        }
    }
    for (auto& b : m_impl->bookmarks)
        b.reset();
    m_impl->editor->setPlainText(QStr(lf));
    m_updating = false;
    OnChange(this);
}

} // namespace orv::platform::editor
