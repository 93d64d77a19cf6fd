#pragma once

#include "platform/editor/SynHighlighter.h"
#include "platform/ui/WinControl.h"

#include <memory>
#include <string>

namespace orv::platform::editor {

enum TSynSearchOption : unsigned {
    ssoMatchCase = 1,
    ssoWholeWord = 2,
    ssoBackwards = 4,
    // From the start (the end when backwards) instead of from the caret.
    ssoEntireScope = 8,
    ssoReplace = 16,
    ssoReplaceAll = 32,
};
using TSynSearchOptions = unsigned;

constexpr int BookmarkCount = 10;

// The source editor: a plain-text editor with a highlighter, a gutter with
// line numbers and bookmarks 0 to 9 (Ctrl+Shift+digit toggles one at the
// caret, Ctrl+digit goes to it), search and replace, insert and overwrite
// modes (Insert toggles). Typed and pasted tabs become blanks up to the
// next tab stop: the script engine refuses a tab. Text gives CR LF line ends.
class TSourceEdit : public ui::TWinControl
{
    ORV_CLASS(TSourceEdit, ui::TWinControl)

public:
    explicit TSourceEdit(component::TComponent* owner);
    ~TSourceEdit() override;

    int LineCount() const;
    // The line at index (from 0) without its line end.
    std::string LineText(int index) const;

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);
    bool Modified() const;
    void SetModified(bool v);
    bool InsertMode() const;
    void SetInsertMode(bool v);
    int TabWidth() const { return m_tabWidth; }
    void SetTabWidth(int v);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v);
    int GutterWidth() const;
    // A gutter of this many pixels without line numbers (bookmarks and the
    // marked line still show); 0, the default, sizes it for line numbers.
    void SetFixedGutterWidth(int pixels);
    int FixedGutterWidth() const { return m_fixedGutterWidth; }

    // Caret: column X and line Y, both from 1.
    ui::TPoint CaretXY() const;
    void SetCaretXY(int x, int y);
    // Selection in characters from the text start, a line end counting one.
    int SelStart() const;
    void SetSelStart(int v);
    int SelLength() const;
    void SetSelLength(int v);
    std::string SelText() const;
    // Replaces the selection as typing would (tabs become blanks).
    void SetSelText(const std::string& text);
    void SelectAll();
    // The selected text, or else the word at the caret (for keyword help).
    std::string WordAtCaret() const;
    // Keeps the selection shown and marks the caret with a small arrow
    // below its line while the focus is elsewhere, so an insertion point
    // stays visible while the user works in other controls.
    bool KeepCaretVisible() const { return m_keepCaretVisible; }
    void SetKeepCaretVisible(bool v);

    // Bookmarks: the line (from 0) they sit on, -1 when not set. They move
    // with the text when lines are inserted or removed above them.
    int BookmarkLine(int number) const;
    void SetBookmark(int number, int line);
    void ClearBookmark(int number);
    // Sets the bookmark at the caret line, or clears it when it is there.
    void ToggleBookmark(int number);
    void GotoBookmark(int number);

    // Finds (and with ssoReplace replaces) text from the caret. Returns how
    // many were found or replaced; the last match is selected.
    int SearchReplace(const std::string& search, const std::string& replace, TSynSearchOptions options);

    // Not owned; nullptr shows plain text.
    TSynHighlighter* Highlighter() const { return m_highlighter; }
    void SetHighlighter(TSynHighlighter* highlighter);
    // A line shown with a highlighted background (the debugger's current
    // line), -1 for none.
    int MarkedLine() const { return m_markedLine; }
    void SetMarkedLine(int line);

    component::TNotifyEvent OnChange;
    // The caret, the selection, the modified flag or the mode changed.
    component::TNotifyEvent OnStatusChange;

    struct Impl;

protected:
    std::string GetText() const override;
    void TextChanged() override;

private:
    friend struct Impl;
    std::unique_ptr<Impl> m_impl;
    TSynHighlighter* m_highlighter = nullptr;
    bool m_readOnly = false;
    bool m_wordWrap = false;
    int m_tabWidth = 3;
    int m_fixedGutterWidth = 0;
    int m_markedLine = -1;
    bool m_keepCaretVisible = false;
    bool m_updating = false;
};

// Expands tabs to blanks up to the next multiple of tabWidth, counting
// columns from the last line end.
std::string ExpandTabs(const std::string& text, int tabWidth, int startColumn = 0);

} // namespace orv::platform::editor
