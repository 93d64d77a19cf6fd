// What the balance window and the account lists show for accounts that list
// no rows of their own: an account without levels, the accounts root, a
// parent account whose entries stand on its sub-accounts.

#include "accounting/LedgerService.h"
#include "accounting/TfmDetail.h"
#include "accounting/TfmTransactions.h"
#include "accounting/tests/AccountingWindowsFixture.h"
#include "core/Tdm.h"

#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/base/NumberText.h"
#include "platform/data/IBDataSet.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/Containers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;

class AccountBalanceWindowsTest : public test::AccountingWindowsFixture
{
protected:
    std::string Footer(TfmDetail& w)
    {
        platform::grid::TDBGrid& g = *w.AccDetail->Grid;
        for (int i = 0; i < g.VisibleColumnCount(); ++i)
            if (g.VisibleColumn(i)->FieldName() == "CUR_SUM")
                return g.VisibleColumn(i)->FooterText();
        return "<no column>";
    }
    // The footer's amount, whatever separators the machine shows (the
    // amounts here stay under a thousand, so nothing groups them).
    double FooterAmount(TfmDetail& w)
    {
        std::string text;
        for (char c : Footer(w))
            if (c != ' ')
                text += c == ',' ? '.' : c;
        double v = 0;
        EXPECT_TRUE(platform::base::ParseNumber(text, v)) << Footer(w);
        return v;
    }
    bool DetailWindowShown()
    {
        for (core::TfmT2Def* f : forms->Forms())
            if (dynamic_cast<TfmDetail*>(f) && f->Visible())
                return true;
        return false;
    }
};

// An account without levels has no objects to list: its own balance, set
// by hand through the balance editor's procedure, is what the footer and
// the summary show.
TEST_F(AccountBalanceWindowsTest, AnAccountWithoutLevelsShowsItsOwnBalance)
{
    {
        TLedgerSession s(Db());
        s.Exec("execute procedure KSN$ChangeBalance ?, 0, 0, 0, 0, 0, 0, 234.46", {Int(Account(0))});
        s.Commit();
    }
    TfmDetail* w = TfmDetail::ShowAccountDetail(nullptr, Account(0), 0, 0, 0, DayOf(2026, 5, 20));
    TfrAccountDetail& f = *w->AccDetail;
    EXPECT_EQ(0, f.tb->RecordCount());
    EXPECT_EQ(platform::base::FormatFloat("0.00", 234.46), Footer(*w));
    f.ReadSummary();
    EXPECT_EQ(core::FormatAmount(234.46), f.pnSum->Caption());
}

// With entries in the month, the footer of an account without levels is its
// closing balance: the opening balance, plus the month's debit, less its
// credit; entries of other months stand in the opening or not at all.
TEST_F(AccountBalanceWindowsTest, AnAccountWithoutLevelsClosesWithItsMonthsEntries)
{
    struct Posting
    {
        int month, day;
        double debit, credit;
    };
    const struct
    {
        const char* name;
        double opening;
        std::vector<Posting> postings;
        double closing;
    } cases[] = {
        {"debit and credit", 234.46, {{5, 10, 40, 0}, {5, 25, 0, 15.5}}, 258.96},
        {"credit alone", 0, {{5, 3, 0, 100}}, -100},
        {"more credit than held", 20, {{5, 1, 5, 0}, {5, 31, 0, 60.25}}, -35.25},
        {"an earlier month opens", 0, {{4, 10, 70, 0}, {5, 10, 0, 30}}, 40},
        {"a later month stays out", 10, {{5, 31, 10, 0}, {6, 1, 50, 0}, {6, 2, 0, 7}}, 20},
    };
    TLedgerService ledger(*session->DB);
    const int none[3] = {0, 0, 0};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int account = 0, counter = 0;
        {
            TLedgerSession s(Db());
            account = NewAccount(s, chart.ledger, chart.accFolder, "M" + std::to_string(++n), none, 0, -1);
            counter = NewAccount(s, chart.ledger, chart.accFolder, "C" + std::to_string(n), none, 0, -1);
            if (c.opening != 0)
                s.Exec("execute procedure KSN$ChangeBalance ?, 0, 0, 0, 0, 0, 0, ?",
                       {Int(account), Cents(std::llround(c.opening * 100))});
            s.Commit();
        }
        for (const Posting& p : c.postings) {
            TEntry e;
            e.doc = doc;
            e.date = DayOf(2026, p.month, p.day);
            const bool debit = p.debit != 0;
            e.dr = {debit ? account : counter, {0, 0, 0}, 0, 0, 0};
            e.cr = {debit ? counter : account, {0, 0, 0}, 0, 0, 0};
            e.sum = debit ? p.debit : p.credit;
            ledger.SaveEntry(e);
        }
        TfmDetail* w = TfmDetail::ShowAccountDetail(nullptr, account, 0, 0, 0, DayOf(2026, 5, 20));
        EXPECT_EQ(0, w->AccDetail->tb->RecordCount());
        EXPECT_NEAR(c.closing, FooterAmount(*w), 0.001) << Footer(*w);
    }
}

// The accounts root is an account folder without an account: the error
// says so, and no empty window or tab stays behind it.
TEST_F(AccountBalanceWindowsTest, TheAccountsRootGivesItsErrorAndLeavesNoWindow)
{
    int root = 0;
    {
        TLedgerSession s(Db());
        root = s.NewObject(0, true, "Accounts");
        s.Exec("update KSN$GROUP set GROUP_MASTER = 'ACCOUNT' where ID = ?", {Int(root)});
        s.Commit();
    }
    try {
        TfmDetail::ShowObjectDetail(nullptr, chart.ledger, root, DayOf(2026, 5, 20));
        FAIL() << "no error";
    } catch (const platform::base::Exception& e) {
        EXPECT_EQ("Account " + std::to_string(root) + " not found", std::string(e.what()));
    }
    EXPECT_FALSE(DetailWindowShown());
    // The next balance opens as usual.
    TfmDetail::ShowAccountDetail(nullptr, Account(3), 0, 0, 0, DayOf(2026, 5, 20));
    EXPECT_TRUE(DetailWindowShown());
}

// A parent account's own lists hold the entries that stand on it, none once
// its first sub-account took them: the list says where they are.
TEST_F(AccountBalanceWindowsTest, AParentAccountsListSaysItsEntriesStandOnItsSubAccounts)
{
    {
        TLedgerSession s(Db());
        const int none[3] = {0, 0, 0};
        NewAccount(s, chart.ledger, Account(0), "A0.2", none, 0, -1);
        NewAccount(s, chart.ledger, Account(0), "A0.1", none, 0, -1);
        s.Commit();
    }
    TfmTransactions* list = TfmTransactions::ShowDebitTransactions(nullptr, Account(0), 0, 0, 0, 0, 0);
    EXPECT_TRUE(list->pnSubAccounts->Visible());
    EXPECT_NE(std::string::npos, list->pnSubAccounts->Caption().find("(A0.1, A0.2)")) << list->pnSubAccounts->Caption();
    Shot(*list, "transactions-of-a-parent-account.png");

    list = TfmTransactions::ShowCreditTransactions(nullptr, Account(3), 0, 0, 0, 0, 0);
    EXPECT_FALSE(list->pnSubAccounts->Visible());
}

} // namespace
} // namespace orv::accounting
