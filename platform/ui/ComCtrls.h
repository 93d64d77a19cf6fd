#pragma once

#include "platform/base/DateTime.h"
#include "platform/component/Collection.h"
#include "platform/ui/Containers.h"
#include "platform/ui/WinControl.h"

namespace orv::platform::ui {

class TDateTyping;
class TStatusBar;

class TStatusPanel : public component::TCollectionItem
{
    ORV_CLASS(TStatusPanel, component::TCollectionItem)

public:
    TStatusPanel() = default;
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& v);
    int Width() const { return m_width; }
    void SetWidth(int v);
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment v);
    std::string DisplayName() const override { return m_text; }

private:
    std::string m_text;
    int m_width = 50;
    TAlignment m_alignment = taLeftJustify;
};

class TStatusPanels : public component::TCollection
{
    ORV_CLASS(TStatusPanels, component::TCollection)

public:
    explicit TStatusPanels(TStatusBar* owner = nullptr);
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    TStatusPanel* Items(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }

protected:
    void Update(component::TCollectionItem* item) override;

private:
    TStatusBar* m_bar;
};

// Panels of text at the bottom of a window; SimplePanel shows one text.
class TStatusBar : public TWinControl
{
    ORV_CLASS(TStatusBar, TWinControl)

public:
    explicit TStatusBar(component::TComponent* owner);
    ~TStatusBar() override;

    TStatusPanels* Panels() const { return m_panels.get(); }
    void SetPanels(TStatusPanels* panels);
    bool SimplePanel() const { return m_simplePanel; }
    void SetSimplePanel(bool v);
    const std::string& SimpleText() const { return m_simpleText; }
    void SetSimpleText(const std::string& v);

private:
    std::unique_ptr<TStatusPanels> m_panels;
    bool m_simplePanel = false;
    std::string m_simpleText;
};

class TProgressBar : public TWinControl
{
    ORV_CLASS(TProgressBar, TWinControl)

public:
    explicit TProgressBar(component::TComponent* owner);

    int Min() const { return m_min; }
    void SetMin(int v);
    int Max() const { return m_max; }
    void SetMax(int v);
    int Position() const { return m_position; }
    void SetPosition(int v);
    int Step() const { return m_step; }
    void SetStep(int v) { m_step = v; }
    void StepIt() { SetPosition(m_position + m_step); }
    void StepBy(int delta) { SetPosition(m_position + delta); }

private:
    void Apply();
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_step = 10;
};

enum TDateTimeKind { dtkDate, dtkTime };

// A date (or time) field. Date 0 stands for no date: the field shows empty
// and the user can clear it with Delete. A date typed over the shown one is
// the field's value as soon as it is whole, before the box is left, so a
// button pressed by its accelerator key acts on what the box shows.
class TDateTimePicker : public TWinControl
{
    ORV_CLASS(TDateTimePicker, TWinControl)

public:
    explicit TDateTimePicker(component::TComponent* owner);

    // A typed text that is no date raises, in words, rather than give the
    // date shown before it.
    base::TDateTime DateTime() const;
    // Setting a date gives up what is being typed.
    void SetDateTime(base::TDateTime v);
    base::TDateTime Date() const;
    void SetDate(base::TDateTime v);
    base::TDateTime Time() const;
    void SetTime(base::TDateTime v);
    bool IsEmpty() const { return DateTime() == 0; }
    // What the box shows, typed or not: for telling whether it changed.
    std::string Text() const;
    TDateTimeKind Kind() const { return m_kind; }
    void SetKind(TDateTimeKind v);

    component::TNotifyEvent OnChange;

protected:
    bool DoKeyDown(int& key, TShiftState shift) override;

private:
    void Apply();
    // A date typed whole: taken, or refused with an error, the date shown
    // staying; an emptied box holds no date.
    void TakeTyped(const std::string& typed);
    // The date a typed text stands for, the time kept; 0 for none typed.
    base::TDateTime TypedDate(const std::string& typed) const;
    TDateTyping* m_typing = nullptr;
    base::TDateTime m_value = 0;
    TDateTimeKind m_kind = dtkDate;
    bool m_updating = false;
};

// A month grid from which a day is picked. It keeps the date it is given
// and does not move to today by itself.
class TMonthCalendar : public TWinControl
{
    ORV_CLASS(TMonthCalendar, TWinControl)

public:
    explicit TMonthCalendar(component::TComponent* owner);

    base::TDateTime Date() const { return m_value; }
    void SetDate(base::TDateTime v);
    // Moves the date by whole months, keeping the day where the month has it.
    void AddMonths(int months);

    component::TNotifyEvent OnChange;

private:
    base::TDateTime m_value = 0;
    bool m_updating = false;
};

} // namespace orv::platform::ui
