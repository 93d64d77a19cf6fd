// The system calendar window on the offscreen platform.

#include "accounting/TfmCalendar.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"

#include "platform/base/Text.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <memory>

namespace orv::accounting {
namespace {

using platform::base::EncodeDate;

TEST(CalendarWindow, PagingMovesTheMonthAndItsCaption)
{
    auto fm = std::make_unique<TfmCalendar>(nullptr);
    EXPECT_EQ(fm->Caption(), "System Calendar");
    fm->Calendar->SetDate(EncodeDate(2026, 1, 31));
    EXPECT_EQ(fm->lbYearMonth->Caption().rfind("2026 - ", 0), 0u);
    std::string january = fm->lbYearMonth->Caption();
    fm->imNext->Click();
    EXPECT_EQ(fm->Calendar->Date(), EncodeDate(2026, 2, 28));
    EXPECT_NE(fm->lbYearMonth->Caption(), january);
    fm->imPrev->Click();
    fm->imPrev->Click();
    EXPECT_EQ(fm->Calendar->Date(), EncodeDate(2025, 12, 28));
    EXPECT_EQ(fm->lbYearMonth->Caption().rfind("2025 - ", 0), 0u);
}

// The month's name comes from the user's locale and reaches the label in
// the code page of the program's texts, whole.
TEST(CalendarWindow, RussianMonthNameIsShownInTheCodePage)
{
    const QLocale was;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    auto fm = std::make_unique<TfmCalendar>(nullptr);
    fm->Calendar->SetDate(EncodeDate(2026, 9, 15));
    QLocale::setDefault(was);
    EXPECT_EQ(fm->lbYearMonth->Caption(), "2026 - " + platform::base::FromUtf8("сентябрь"));
}

TEST(CalendarWindow, LedgerListAndConfirmation)
{
    auto fm = std::make_unique<TfmCalendar>(nullptr);
    fm->AddLedger("Main", 5);
    fm->AddLedger("Branch", 9);
    EXPECT_EQ(fm->liRef->ShownItemHeight(), 13) << "the ledgers' lines are 13 pixels high";
    std::string title;
    fm->GetLedgerTitle(9, title);
    EXPECT_EQ(title, "Branch");
    fm->GetLedgerTitle(3, title);
    EXPECT_EQ(title, "");
    fm->Calendar->SetDate(EncodeDate(2026, 7, 4));

    // A double click without a selection does nothing; OK then keeps the
    // current ledger and applies only the date.
    fm->SetModalResult(platform::ui::mrNone);
    fm->liRef->OnDblClick(fm->liRef);
    EXPECT_EQ(fm->ModalResult(), platform::ui::mrNone);
    EXPECT_EQ(fm->GetSelectedLedger(), 0);
    EXPECT_EQ(fm->Choice(9), std::make_pair(9, EncodeDate(2026, 7, 4)));

    EXPECT_FALSE(fm->SelectLedger(3));
    EXPECT_TRUE(fm->SelectLedger(5));
    EXPECT_EQ(fm->Choice(9).first, 5);
    fm->liRef->SetItemIndex(1);
    fm->liRef->OnDblClick(fm->liRef);
    EXPECT_EQ(fm->ModalResult(), platform::ui::mrOk);
    EXPECT_EQ(fm->GetSelectedLedger(), 9);
}

} // namespace
} // namespace orv::accounting
