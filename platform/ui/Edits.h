#pragma once

#include "platform/component/Strings.h"
#include "platform/ui/WinControl.h"

#include <memory>

namespace orv::platform::ui {

// A one-line text field. OnChange runs for every change of Text, also from code.
class TEdit : public TWinControl
{
    ORV_CLASS(TEdit, TWinControl)

public:
    explicit TEdit(component::TComponent* owner);

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int v);
    char PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(char c);
    void SelectAll();
    // When set, the field selects its whole text whenever it takes the
    // focus, by the keyboard, a click or the program, so that typing
    // replaces the value (a click and drag still selects what it covers).
    bool AutoSelect() const { return m_autoSelect; }
    void SetAutoSelect(bool v);
    // The caret position in characters (no selection).
    int SelStart() const;
    void SetSelStart(int position);

    component::TNotifyEvent OnChange;
    // Runs OnChange; data-aware subclasses add their own reaction.
    virtual void Change() { OnChange(this); }

protected:
    std::string GetText() const override;
    void TextChanged() override;

private:
    bool m_readOnly = false;
    int m_maxLength = 0;
    char m_passwordChar = 0;
    bool m_autoSelect = false;
};

// A text field with an edit mask ("!99/99/9999;1;_": digits, '/' shows the
// date separator, literals kept in the text, '_' marks blanks). Text gives
// blanks as spaces, so an empty date reads "  .  .    ".
class TMaskEdit : public TEdit
{
    ORV_CLASS(TMaskEdit, TEdit)

public:
    explicit TMaskEdit(component::TComponent* owner);

    const std::string& EditMask() const { return m_editMask; }
    void SetEditMask(const std::string& mask);

protected:
    std::string GetText() const override;
    void TextChanged() override;

private:
    std::string m_editMask;
    char m_blank = '_';
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Several lines of text; Lines is the text as a string list.
class TMemo : public TWinControl
{
    ORV_CLASS(TMemo, TWinControl)

public:
    explicit TMemo(component::TComponent* owner);
    ~TMemo() override;

    component::TStrings* Lines() const { return m_lines.get(); }
    void SetLines(component::TStrings* lines);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool v);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle v);
    // Brings the last line into view (a log's newest line).
    void ScrollToEnd();
    // True when the last line is in view.
    bool ShowsLastLine() const;

    component::TNotifyEvent OnChange;
    // Runs OnChange; data-aware subclasses add their own reaction.
    virtual void Change() { OnChange(this); }

protected:
    std::string GetText() const override;
    void TextChanged() override;

private:
    void LinesChanged();

    std::unique_ptr<component::TStrings> m_lines;
    bool m_readOnly = false;
    bool m_wordWrap = true;
    TScrollStyle m_scrollBars = ssNone;
    bool m_updating = false;
};

// The date separator that '/' in masks and date texts stands for.
constexpr char DateSeparator = '.';

} // namespace orv::platform::ui
