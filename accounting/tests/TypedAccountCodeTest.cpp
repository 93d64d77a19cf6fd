// Account codes typed into the entry frames' account picker instead of
// picking the account: the code finds its account in the current ledger, or
// the user is told plainly and nothing is sent to the server.

#include "accounting/AccountSide.h"
#include "accounting/LedgerService.h"
#include "accounting/TfmEdBusiness.h"
#include "accounting/TfmEditDetail.h"
#include "accounting/TfrAccount.h"
#include "accounting/tests/AccountingWindowsFixture.h"

#include "core/Tdm.h"
#include "objects/KsControls.h"
#include "objects/KsEdits.h"
#include "platform/base/Exception.h"
#include "platform/ui/Buttons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <functional>
#include <string>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;

// Gives Account(0) and Account(1) titles that differ from their codes, adds a second ledger with
// no accounts, and makes `chart.ledger` the current ledger, with `OnSelectReflection` accepting
// any choice.
class TypedAccountCodeTest : public test::AccountingWindowsFixture
{
protected:
    void SetUp() override
    {
        AccountingWindowsFixture::SetUp();
        TLedgerSession s(Db());
        // Titles unlike the codes, as a real chart has them.
        s.Exec("execute procedure KSN$UPDATE_TRANSLATE ?, 0, ?", {Int(Account(0)), Str("Cash")});
        s.Exec("execute procedure KSN$UPDATE_TRANSLATE ?, 0, ?", {Int(Account(1)), Str("Goods in stock")});
        emptyLedger = NewLedger(s, chart.currency, "Second ledger");
        s.Commit();
        // The calendar is where a ledger is chosen; here any is taken.
        core::dm->OnSelectReflection = [](int) { return true; };
        core::dm->SetReflection(chart.ledger);
    }

    // Counts staging rows through a fresh session, to show a refused save left nothing staged.
    int CountStaged()
    {
        TLedgerSession s(Db());
        return Id(s.Value("select count(*) from KSN$TRN"));
    }

    int emptyLedger = 0;
};

TEST_F(TypedAccountCodeTest, TheEditorPostsTypedCodesOrSaysPlainlyThatNoAccountHasOne)
{
    struct TCase
    {
        const char* what;
        int ledger;
        const char* debit;
        const char* credit;
        const char* message; // nullptr: saved
        const char* debitShown;
    };
    // `debitShown` is checked only on refusals. The debit text stays as typed, except that a
    // resolved debit code shows its account's title ("Cash") when only the credit side is missing.
    // Ledger 1 selects `emptyLedger`.
    const TCase cases[] = {
        {"a code in another case with blanks around it", 0, " a0 ", "A1", nullptr, ""},
        {"a code no account has", 0, "9999", "A1", "No account has the code \"9999\".", "9999"},
        {"a code only another ledger has", 1, "A0", "A1", "No account has the code \"A0\".", "A0"},
        {"no credit account at all", 0, "A0", "", "Choose the credit account.", "Cash"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case switches the current ledger before the editor is filled.
        core::dm->SetReflection(c.ledger == 0 ? chart.ledger : emptyLedger);
        auto* editor = forms->FindOrCreateForm<TfmEdBusiness>();
        editor->ObjID = doc;
        editor->OldEntry.date = DayOf(2026, 5, 4);
        bool notified = false;
        // `OnOk` runs only on a successful save, so `notified` tells a save from a refusal.
        editor->OnOk = [&](TfmEdBusiness*) { notified = true; };
        editor->Show();
        editor->dr->ceAccount->SetText(c.debit);
        editor->cr->ceAccount->SetText(c.credit);
        editor->cr->edSum->SetText("250");
        std::string refused;
        try {
            editor->Save();
        } catch (const platform::base::Exception& e) {
            refused = e.Message();
        }
        if (!c.message) {
            EXPECT_EQ("", refused);
            EXPECT_TRUE(notified);
            std::vector<Row> trn = Trn();
            ASSERT_EQ(1u, trn.size());
            // Debit Account(0) from " a0 ", credit Account(1) from "A1", and the sum 250.
            EXPECT_EQ(Account(0), Id(trn[0][2]));
            EXPECT_EQ(Account(1), Id(trn[0][4]));
            EXPECT_DOUBLE_EQ(250, trn[0][8]);
            TLedgerSession s(Db());
            // Emptying `TRN` lets the next saved case again expect exactly one row.
            s.Exec("delete from TRN");
            s.Commit();
            continue;
        }
        EXPECT_EQ(c.message, refused);
        // A refusal keeps the editor open, leaves the typed text, sends no notification, and
        // leaves both `TRN` and staging empty.
        EXPECT_TRUE(editor->Visible()) << "the input stays for the user to mend";
        EXPECT_EQ(c.debitShown, editor->dr->ceAccount->Text());
        EXPECT_FALSE(notified);
        EXPECT_TRUE(Trn().empty());
        EXPECT_EQ(0, CountStaged());
        editor->btCancel->Click();
    }
}

TEST_F(TypedAccountCodeTest, LeavingThePickerTakesTheCodeAndShowsWhatTheAccountUses)
{
    auto* editor = forms->FindOrCreateForm<TfmEdBusiness>();
    editor->ObjID = doc;
    editor->Show();
    // The active window and `processEvents` let the focus changes be delivered, so leaving the
    // picker takes the typed code.
    QApplication::setActiveWindow(editor->Widget());
    editor->cr->ceAccount->SetFocus();
    QApplication::processEvents();
    editor->cr->ceAccount->SetText("a1");
    editor->cr->edSum->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(Account(1), editor->cr->AccountID());
    EXPECT_EQ("Goods in stock", editor->cr->ceAccount->Text()) << "the account shows by its title";
    EXPECT_TRUE(editor->cr->ceObj1->Visible()) << "its level is offered";
    EXPECT_TRUE(editor->cr->edQty1->Visible());

    // Its title left as it is keeps the account; an emptied text clears it.
    EXPECT_TRUE(editor->cr->TakeTypedAccount());
    EXPECT_EQ(Account(1), editor->cr->AccountID());
    editor->cr->ceAccount->SetText("");
    EXPECT_TRUE(editor->cr->TakeTypedAccount());
    EXPECT_EQ(0, editor->cr->AccountID());
    EXPECT_FALSE(editor->cr->ceObj1->Visible());

    // A code no account has changes nothing until the editor says so.
    editor->cr->ceAccount->SetText("9999");
    EXPECT_FALSE(editor->cr->TakeTypedAccount());
    EXPECT_EQ(0, editor->cr->AccountID());
    editor->btCancel->Click();
}

TEST_F(TypedAccountCodeTest, TheBalanceEditorSendsNothingWithoutAnAccount)
{
    auto* editor = forms->FindOrCreateForm<TfmEditDetail>();
    editor->Show();
    struct TCase
    {
        const char* what;
        const char* text;
        const char* message;
    };
    const TCase cases[] = {
        {"no account", "", "Choose the account."},
        {"a code no account has", "9999", "No account has the code \"9999\"."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        editor->fr->ceAccount->SetText(c.text);
        editor->fr->edSum->SetText("10");
        try {
            editor->Save();
            // Reached only if `Save` returned, which counts as a failure for either case.
            ADD_FAILURE() << "saved";
        } catch (const platform::base::Exception& e) {
            EXPECT_EQ(c.message, e.Message());
        }
        TLedgerSession s(Db());
        // No `Detail` row may hold a nonzero sum after either refusal.
        EXPECT_EQ(0, Id(s.Value("select count(*) from Detail where xSum <> 0")));
    }
    editor->btCancel->Click();
}

TEST_F(TypedAccountCodeTest, CodesAreLookedUpInTheLedgerOrInTheOnlyLedgerThatHasThem)
{
    struct TCase
    {
        const char* what;
        std::string code;
        int ledger;
        int expected;
    };
    // Codes match without regard to case or surrounding blanks. Ledger 0 means none chosen, and
    // the code is then looked up in every ledger. A title never matches as a code, and a blank
    // code finds nothing.
    const TCase cases[] = {
        {"the current ledger's account", "A2", chart.ledger, Account(2)},
        {"case and blanks do not matter", "  a3 ", chart.ledger, Account(3)},
        {"another ledger has none", "A2", emptyLedger, 0},
        {"no ledger chosen: the only one that has it", "A2", 0, Account(2)},
        {"an empty code", " ", chart.ledger, 0},
        {"a title is no code", "Cash", chart.ledger, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, FindAccountByCode(Db(), c.code, c.ledger));
    }

    // A third ledger with its own A2: without a ledger chosen neither is
    // meant; with one chosen, that ledger's.
    int shared = 0, third = 0;
    {
        TLedgerSession s(Db());
        third = NewLedger(s, chart.currency, "Third ledger");
        const int none[3] = {0, 0, 0};
        // A2 now exists in two ledgers, so a lookup with no ledger chosen is ambiguous and returns
        // 0.
        shared = NewAccount(s, third, chart.accFolder, "A2", none, 0, -1);
        s.Commit();
    }
    EXPECT_EQ(0, FindAccountByCode(Db(), "a2", 0));
    EXPECT_EQ(shared, FindAccountByCode(Db(), "A2", third));
    EXPECT_EQ(Account(2), FindAccountByCode(Db(), "A2", chart.ledger));
}

} // namespace
} // namespace orv::accounting
