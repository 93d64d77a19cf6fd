/*
 * Wraps Qt widgets as a status bar, a progress bar, a date field and a month calendar. Each
 * control declares its streamed properties with defaults. Each setter stores the value and then
 * either pushes it into the widget (Apply, SetDate) or asks for a repaint. Widget signals are
 * ignored while m_updating is set, so changes made from code do not come back as user changes;
 * user changes update the value and raise OnChange. A date value of 0 means no date and is shown
 * as the widget's minimum date with blank text.
 */
#include "platform/ui/ComCtrls.h"

#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/PaintWidget.h"
#include "platform/ui/QtBridge.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QProgressBar>
#include <cmath>

using namespace orv::platform::component;
using namespace orv::platform::base;

namespace orv::platform::ui {

ORV_IMPLEMENT_CLASS(TStatusPanel, TCollectionItem)
ORV_IMPLEMENT_CLASS(TStatusPanels, TCollection)
ORV_IMPLEMENT_CLASS(TStatusBar, TWinControl)
ORV_IMPLEMENT_CLASS(TProgressBar, TWinControl)
ORV_IMPLEMENT_CLASS(TDateTimePicker, TWinControl)
ORV_IMPLEMENT_CLASS(TMonthCalendar, TWinControl)

// --- status bar ---

void TStatusPanel::DeclareProperties(TPropertyTable<TStatusPanel>& p)
{
    p.Enum("Alignment", AlignmentType(), &TStatusPanel::Alignment, &TStatusPanel::SetAlignment)
        .Default(int64_t(taLeftJustify));
    p.String("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
    p.Integer("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).Default(int64_t(50));
}

void TStatusPanel::SetText(const std::string& v)
{
    m_text = v;
    Changed(false);
}

void TStatusPanel::SetWidth(int v)
{
    m_width = v;
    Changed(false);
}

void TStatusPanel::SetAlignment(TAlignment v)
{
    m_alignment = v;
    Changed(false);
}

void TStatusPanels::DeclareProperties(TPropertyTable<TStatusPanels>&) {}

TStatusPanels::TStatusPanels(TStatusBar* owner) : TCollection(TStatusPanel::StaticClass(), owner), m_bar(owner) {}

// Any panel change repaints the whole bar; the item is ignored because every panel is drawn in the
// same paint pass.
void TStatusPanels::Update(TCollectionItem*)
{
    // m_bar is null when the collection was made without an owner bar.
    if (m_bar)
        m_bar->Invalidate();
}

void TStatusBar::DeclareProperties(TPropertyTable<TStatusBar>& p)
{
    p.Object("Panels", [](const TStatusBar& b) { return b.Panels(); }, &TStatusBar::SetPanels);
    p.Bool("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
    p.String("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner), m_panels(std::make_unique<TStatusPanels>(this))
{
    auto* w = new TPaintWidget();
    // Paints the face, then either the one simple text or each panel as a framed cell laid out
    // left to right.
    w->paint = [this, w](QPainter& p) {
        p.fillRect(w->rect(), ToQColor(clBtnFace));
        p.setPen(ToQColor(Font()->Color()));
        auto cell = [&](QRect r, const std::string& text, TAlignment a) {
            p.setPen(ToQColor(clBtnShadow));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(ToQColor(clBtnText));
            int flags = Qt::AlignVCenter | (a == taCenter ? Qt::AlignHCenter : a == taRightJustify ? Qt::AlignRight
                                                                                                   : Qt::AlignLeft);
            // The text is inset 3 px on each side inside the cell frame.
            p.drawText(r.adjusted(3, 0, -3, 0), flags, QStr(text));
        };
        // SimplePanel hides the panels, and a single cell spans the full width.
        if (m_simplePanel) {
            cell(w->rect().adjusted(0, 2, 0, 0), m_simpleText, taLeftJustify);
            return;
        }
        int x = 0;
        for (int i = 0; i < m_panels->Count(); ++i) {
            TStatusPanel* sp = m_panels->Items(i);
            // The last panel stretches to the right edge but is never narrower than its Width. For
            // example, on a 300 px bar with widths 100 and 50, the first cell is 0..100, x becomes
            // 102, and the second gets max(50, 198) = 198.
            int width = i + 1 == m_panels->Count() ? std::max(sp->Width(), w->width() - x) : sp->Width();
            cell(QRect(x, 2, width, w->height() - 2), sp->Text(), sp->Alignment());
            // Cells are separated by a 2 px gap.
            x += width + 2;
        }
    };
    SetWidget(w);
    SetAlign(alBottom);
    SetBounds(0, 0, 150, 19);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetPanels(TStatusPanels* panels)
{
    // The bar keeps its own collection, and the given panels are assigned into it. Passing null or
    // the bar's own collection does nothing.
    if (panels && panels != m_panels.get())
        m_panels->Assign(panels);
}

void TStatusBar::SetSimplePanel(bool v)
{
    m_simplePanel = v;
    Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& v)
{
    m_simpleText = v;
    Invalidate();
}

// --- progress bar ---

void TProgressBar::DeclareProperties(TPropertyTable<TProgressBar>& p)
{
    p.Integer("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(int64_t(0));
    p.Integer("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(int64_t(100));
    p.Integer("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(int64_t(0));
    p.Integer("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(int64_t(10));
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner)
{
    auto* w = new QProgressBar();
    w->setTextVisible(false);
    SetWidget(w);
    SetBounds(0, 0, 150, 16);
    // Pushes the initial 0..100 range and position into the widget.
    Apply();
}

void TProgressBar::Apply()
{
    auto* w = static_cast<QProgressBar*>(Widget());
    // The upper bound is never below Min. With Min 50 and Max 20 the range is 50..50.
    w->setRange(m_min, std::max(m_min, m_max));
    w->setValue(m_position);
}

void TProgressBar::SetMin(int v)
{
    m_min = v;
    // Raising Min pulls the position up with it.
    m_position = std::max(m_position, m_min);
    Apply();
}

void TProgressBar::SetMax(int v)
{
    m_max = v;
    // The position is lowered to the effective maximum, which is max(Min, Max).
    m_position = std::min(m_position, std::max(m_min, m_max));
    Apply();
}

void TProgressBar::SetPosition(int v)
{
    // The upper bound passed to std::clamp is never below m_min, as std::clamp requires. With Min
    // 0 and Max 100, SetPosition(150) stores 100, and StepIt goes through this clamp too.
    m_position = std::clamp(v, m_min, std::max(m_min, m_max));
    Apply();
}

// --- date picker ---

namespace {

// Splits a TDateTime into calendar and clock parts; Apply calls it only for non-zero values.
QDateTime ToQDateTime(TDateTime v)
{
    DateParts d = DecodeDate(v);
    TimeParts t = DecodeTime(v);
    return QDateTime(QDate(d.year, d.month, d.day), QTime(t.hour, t.minute, t.second, t.msec));
}

// Rebuilds a TDateTime as the date serial plus the time-of-day fraction.
TDateTime FromQDateTime(const QDateTime& q)
{
    TDateTime d = EncodeDate(q.date().year(), q.date().month(), q.date().day());
    TDateTime t = EncodeTime(q.time().hour(), q.time().minute(), q.time().second(), q.time().msec());
    return d + t;
}

// The minimum of the field is day 0: shown as the empty text.
const QDate kEmptyDate(1899, 12, 30);

} // namespace

void TDateTimePicker::DeclareProperties(TPropertyTable<TDateTimePicker>& p)
{
    // The enum type is created once and shared by every picker.
    static const TTypeInfo* kind = NewEnumType("TDateTimeKind", {"dtkDate", "dtkTime"});
    p.DateTime("Date", &TDateTimePicker::DateTime, &TDateTimePicker::SetDateTime);
    p.Enum("Kind", kind, &TDateTimePicker::Kind, &TDateTimePicker::SetKind).Default(int64_t(dtkDate));
    p.Event("OnChange", types::TNotifyEvent(), &TDateTimePicker::OnChange);
}

TDateTimePicker::TDateTimePicker(TComponent* owner) : TWinControl(owner)
{
    auto* w = new QDateTimeEdit();
    w->setCalendarPopup(true);
    // Making the empty date the minimum lets the special value text show it blank.
    w->setMinimumDate(kEmptyDate);
    w->setSpecialValueText(" ");
    w->setDisplayFormat("dd.MM.yyyy");
    SetWidget(w);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 186, 21);
    // Apply sets m_updating and runs before the signal is connected, so showing the initial empty
    // date raises no OnChange.
    Apply();
    QObject::connect(w, &QDateTimeEdit::dateTimeChanged, [this](const QDateTime& q) {
        // The change came from Apply, so m_value already holds it.
        if (m_updating)
            return;
        Guarded([&] {
            // Picking the minimum date maps back to 0, which means no date.
            m_value = q.date() == kEmptyDate ? 0 : FromQDateTime(q);
            OnChange(this);
        });
    });
    // The typing helper hands over the text once it forms a whole date. A refused text raises
    // inside the guard.
    m_typing = new TDateTyping(w, [this](const QString& typed) { Guarded([&] { TakeTyped(FromQStr(typed)); }); });
}

TDateTime TDateTimePicker::TypedDate(const std::string& typed) const
{
    // An empty text means no date.
    if (typed.empty())
        return 0;
    TDateTime date = 0;
    if (!TryStrToDateTime(typed, date))
        throw Exception("'" + typed + "' is not a valid date.");
    // Takes the day from the typed text and keeps the time of the current value. If m_value is
    // x.75 (18:00), a typed date d gives d + 0.75.
    return std::floor(date) + (m_value - std::floor(m_value));
}

void TDateTimePicker::TakeTyped(const std::string& typed)
{
    // In time kind, typed dates are not taken.
    if (m_kind != dtkDate)
        return;
    SetDateTime(TypedDate(typed));
}

TDateTime TDateTimePicker::DateTime() const
{
    // While the user is typing, the typed text is the value, so this can throw for a text that is
    // not a date.
    if (m_kind == dtkDate && m_typing->Typing())
        return TypedDate(FromQStr(m_typing->Typed()));
    return m_value;
}

std::string TDateTimePicker::Text() const
{
    if (m_typing->Typing())
        return FromQStr(m_typing->Typed());
    // An empty value gives "" rather than the widget's blank special text.
    return m_value == 0 ? std::string() : FromQStr(static_cast<QDateTimeEdit*>(Widget())->text());
}

void TDateTimePicker::Apply()
{
    auto* w = static_cast<QDateTimeEdit*>(Widget());
    // The flag covers setDateTime so that the dateTimeChanged handler ignores the change.
    m_updating = true;
    if (m_value == 0)
        w->setDateTime(QDateTime(kEmptyDate, QTime(0, 0)));
    else
        w->setDateTime(ToQDateTime(m_value));
    m_updating = false;
}

void TDateTimePicker::SetDateTime(TDateTime v)
{
    // Any text being typed is given up first, even when the value turns out unchanged.
    if (m_typing->Typing())
        m_typing->Restore();
    // An equal value neither updates the widget nor raises OnChange.
    if (v == m_value)
        return;
    m_value = v;
    Apply();
    // No OnChange fires while the component is loading.
    if (!HasState(csLoading))
        OnChange(this);
}

TDateTime TDateTimePicker::Date() const
{
    return std::floor(DateTime());
}

void TDateTimePicker::SetDate(TDateTime v)
{
    // Setting date 0 clears the whole value. Otherwise the day changes and the current time
    // fraction is kept.
    SetDateTime(v == 0 ? 0 : std::floor(v) + (m_value - std::floor(m_value)));
}

TDateTime TDateTimePicker::Time() const
{
    const TDateTime v = DateTime();
    return v - std::floor(v);
}

void TDateTimePicker::SetTime(TDateTime v)
{
    // Keeps the current day. When the value is empty, the result is the time fraction alone on day
    // 0.
    SetDateTime(std::floor(m_value) + (v - std::floor(v)));
}

void TDateTimePicker::SetKind(TDateTimeKind v)
{
    m_kind = v;
    auto* w = static_cast<QDateTimeEdit*>(Widget());
    // Only the display changes; the stored value stays as it was.
    w->setDisplayFormat(v == dtkTime ? "HH:mm:ss" : "dd.MM.yyyy");
    w->setCalendarPopup(v == dtkDate);
}

bool TDateTimePicker::DoKeyDown(int& key, TShiftState shift)
{
    if (TWinControl::DoKeyDown(key, shift))
        return true;
    // Delete and Backspace clear the date and consume the key, but only in date kind.
    if ((key == VK_DELETE || key == VK_BACK) && m_kind == dtkDate) {
        SetDateTime(0);
        return true;
    }
    return false;
}

// --- month calendar ---

void TMonthCalendar::DeclareProperties(TPropertyTable<TMonthCalendar>& p)
{
    p.DateTime("Date", &TMonthCalendar::Date, &TMonthCalendar::SetDate);
    p.Event("OnChange", types::TNotifyEvent(), &TMonthCalendar::OnChange);
}

TMonthCalendar::TMonthCalendar(TComponent* owner) : TWinControl(owner)
{
    auto* w = new QCalendarWidget();
    w->setFirstDayOfWeek(Qt::Sunday);
    w->setGridVisible(true);
    SetWidget(w);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 220, 160);
    // Starts from the widget's initially selected day, with the time part dropped.
    m_value = std::floor(FromQDateTime(QDateTime(w->selectedDate(), QTime(0, 0))));
    QObject::connect(w, &QCalendarWidget::selectionChanged, [this, w] {
        if (m_updating)
            return;
        Guarded([&] {
            // Midnight, so the value is a whole day.
            m_value = FromQDateTime(QDateTime(w->selectedDate(), QTime(0, 0)));
            OnChange(this);
        });
    });
    QObject::connect(w, &QCalendarWidget::currentPageChanged, [this, w](int year, int month) {
        if (m_updating)
            return;
        // Paging the grid moves the date with it, as the month shown is the
        // month chosen.
        Guarded([&] {
            QDate d = w->selectedDate();
            // Keeps the selected day number, capped at the new month's length. For example, 31
            // March paged to April becomes 30 April.
            QDate moved(year, month, std::min(d.day(), QDate(year, month, 1).daysInMonth()));
            if (moved != d)
                SetDate(FromQDateTime(QDateTime(moved, QTime(0, 0))));
        });
    });
}

void TMonthCalendar::SetDate(TDateTime v)
{
    // Only whole days are stored; setting the same day is a no-op.
    v = std::floor(v);
    if (v == m_value)
        return;
    m_value = v;
    auto* w = static_cast<QCalendarWidget*>(Widget());
    // The flag covers both calls, so the selection and page signals they emit do not re-enter
    // SetDate through the handlers.
    m_updating = true;
    QDate d = ToQDateTime(v).date();
    w->setSelectedDate(d);
    w->setCurrentPage(d.year(), d.month());
    m_updating = false;
    if (!HasState(csLoading))
        OnChange(this);
}

void TMonthCalendar::AddMonths(int months)
{
    // QDate::addMonths caps the day at the target month's length, so 31 January plus one month
    // gives the last day of February.
    SetDate(FromQDateTime(QDateTime(ToQDateTime(m_value).date().addMonths(months), QTime(0, 0))));
}

} // namespace orv::platform::ui
