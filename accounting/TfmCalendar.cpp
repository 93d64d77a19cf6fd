/*
 * A calendar form with two pages: a month calendar, whose changes keep a year-month caption
 * current, and a list of the database's ledgers. The list box and m_choice are filled in the same
 * order, so a list index is also an index into m_choice. The const lookups copy m_choice, select
 * the list's current index on the copy and ask the copy. OK and Cancel end a modal showing through
 * their modal results, and Choice reads the confirmed ledger and date.
 */
#include "accounting/TfmCalendar.h"

#include "platform/base/Text.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"

#include <QDate>
#include <QLocale>

using namespace orv::platform::ui;
using namespace orv::platform::component;
using namespace orv::platform::base;

namespace orv::accounting {

TfmCalendar* fmCalendar = nullptr;

ORV_IMPLEMENT_CLASS(TfmCalendar, TForm)

void TfmCalendar::DeclareProperties(TPropertyTable<TfmCalendar>&) {}

TfmCalendar::TfmCalendar(TComponent* owner) : TForm(owner)
{
    SetName("fmCalendar");
    SetCaption("System Calendar");
    // Wide enough for the longest month name beside the buttons.
    SetBounds(0, 0, 320, 250);
    Font()->SetHeight(10);

    pnBottom = new TPanel(this);
    pnBottom->SetName("pnBottom");
    pnBottom->SetParent(this);
    pnBottom->SetCaption("");
    pnBottom->SetHeight(34);
    pnBottom->SetAlign(alBottom);
    lbYearMonth = new TLabel(this);
    lbYearMonth->SetName("lbYearMonth");
    lbYearMonth->SetParent(pnBottom);
    lbYearMonth->Font()->SetHeight(15);
    // As wide as the room left of the buttons: "2026 - сентябрь" fits.
    lbYearMonth->SetBounds(6, 8, 160, 18);
    pnButton = new TPanel(this);
    pnButton->SetName("pnButton");
    pnButton->SetParent(pnBottom);
    pnButton->SetCaption("");
    pnButton->SetBevelOuter(bvNone);
    pnButton->SetWidth(150);
    pnButton->SetAlign(alRight);
    btOK = new TButton(this);
    btOK->SetName("btOK");
    btOK->SetParent(pnButton);
    btOK->SetCaption("&OK");
    btOK->SetDefault(true);
    // Each button ends a modal showing with its own result, without needing a click handler.
    btOK->SetModalResult(mrOk);
    btOK->SetBounds(4, 5, 68, 24);
    btCancel = new TButton(this);
    btCancel->SetName("btCancel");
    btCancel->SetParent(pnButton);
    btCancel->SetCaption("&Cancel");
    btCancel->SetCancel(true);
    btCancel->SetModalResult(mrCancel);
    btCancel->SetBounds(76, 5, 68, 24);

    pcMain = new TPageControl(this);
    pcMain->SetName("pcMain");
    pcMain->SetParent(this);
    pcMain->SetAlign(alClient);
    tsCalendar = new TTabSheet(this);
    tsCalendar->SetName("tsCalendar");
    tsCalendar->SetPageControl(pcMain);
    tsCalendar->SetCaption("Calendar");
    // The page of the ledger list.
    TabSheet1 = new TTabSheet(this);
    TabSheet1->SetName("TabSheet1");
    TabSheet1->SetPageControl(pcMain);
    TabSheet1->SetCaption("Reflection");

    ppMain = new TPopupMenu(this);
    ppMain->SetName("ppMain");
    imPrev = new TMenuItem(this);
    imPrev->SetName("imPrev");
    imPrev->SetCaption("Previous");
    // Page Up and Page Down step the calendar a month back or forward through its popup menu.
    imPrev->SetShortCut(ShortCut(VK_PRIOR, 0));
    imPrev->OnClick.Set([this](TObject*) { Calendar->AddMonths(-1); });
    ppMain->Items()->Add(imPrev);
    imNext = new TMenuItem(this);
    imNext->SetName("imNext");
    imNext->SetCaption("Next");
    imNext->SetShortCut(ShortCut(VK_NEXT, 0));
    imNext->OnClick.Set([this](TObject*) { Calendar->AddMonths(1); });
    ppMain->Items()->Add(imNext);

    Calendar = new TMonthCalendar(this);
    Calendar->SetName("Calendar");
    Calendar->SetParent(tsCalendar);
    Calendar->SetAlign(alClient);
    Calendar->SetPopupMenu(ppMain);
    Calendar->OnChange.Set([this](TObject*) { UpdateYearMonth(); });

    liRef = new TListBox(this);
    liRef->SetName("liRef");
    liRef->SetParent(TabSheet1);
    liRef->SetAlign(alClient);
    liRef->SetItemHeight(13);
    // A double-click on a ledger counts as OK, but only while OK is enabled and an item is
    // selected.
    liRef->OnDblClick.Set([this](TObject*) {
        if (btOK->Enabled() && liRef->ItemIndex() >= 0)
            btOK->Click();
    });

    // Near the top right corner of the screen.
    SetTop(5);
    // Puts the right edge 7 pixels inside the screen's, using the form width set above.
    SetLeft(Screen().Width() - Width() - 7);
    // The caption is filled before the calendar first changes.
    UpdateYearMonth();
}

void TfmCalendar::UpdateYearMonth()
{
    DateParts d = DecodeDate(Calendar->Date());
    // The month's own name in the user's language (the nominative in Russian,
    // where the date formats' names are genitive), in the code page of the
    // program's texts.
    const std::string month = QLocale().standaloneMonthName(d.month).toStdString();
    // A date in March 2024 reads "2024 - " followed by March's name in the user's locale.
    lbYearMonth->SetCaption(std::to_string(d.year) + " - " + platform::base::FromUtf8(month));
}

void TfmCalendar::Activate()
{
    // Each activation returns to the Calendar page; focus is set only while the form is visible.
    pcMain->SetActivePage(tsCalendar);
    if (Visible())
        Calendar->SetFocus();
    TForm::Activate();
}

void TfmCalendar::AddLedger(const std::string& title, int id)
{
    // Both lists grow together, so their indexes keep matching.
    liRef->Items()->Add(title);
    m_choice.AddLedger(title, id);
}

// Clears both lists, loads the ledgers with no row selected, then selects currentLedger; when it
// is not listed, nothing stays selected.
void TfmCalendar::ReloadLedgers(platform::db::TIBDatabase& db, int langId, int currentLedger)
{
    m_choice.Clear();
    m_choice.LoadLedgers(db, langId);
    liRef->Items()->Clear();
    for (const auto& [title, id] : m_choice.Ledgers())
        liRef->Items()->Add(title);
    liRef->SetItemIndex(-1);
    SelectLedger(currentLedger);
}

int TfmCalendar::GetSelectedLedger() const
{
    // Works on a copy so that the const method can apply the list's index; m_choice's own
    // selection is not changed.
    TCalendarChoice c = m_choice;
    c.Select(liRef->ItemIndex());
    return c.GetSelectedLedger();
}

void TfmCalendar::GetLedgerTitle(int id, std::string& title) const
{
    title = m_choice.GetLedgerTitle(id);
}

bool TfmCalendar::SelectLedger(int id)
{
    // Finds the row on a copy; only the list box keeps the selection, and an unknown id leaves it
    // unchanged.
    TCalendarChoice c = m_choice;
    if (!c.SelectLedger(id))
        return false;
    liRef->SetItemIndex(c.SelectedIndex());
    return true;
}

std::pair<int, TDateTime> TfmCalendar::Choice(int currentLedger) const
{
    TCalendarChoice c = m_choice;
    c.Select(liRef->ItemIndex());
    // The ledger selected in the list, or currentLedger when none is, together with the calendar's
    // date.
    return c.Confirm(currentLedger, Calendar->Date());
}

} // namespace orv::accounting
