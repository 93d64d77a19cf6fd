// The accounting windows on the offscreen platform, on a session connected to
// a fresh database with a small chart of accounts: objects are picked in the
// entry frames, entries entered, edited and deleted through the list, and a
// balance set through the balance editor.

#include "accounting/LedgerService.h"
#include "accounting/TfmEdBusiness.h"
#include "accounting/TfmEditDetail.h"
#include "accounting/TfmTransactions.h"
#include "accounting/TfrAccount.h"
#include "accounting/tests/AccountingWindowsFixture.h"

#include "objects/KsEdits.h"

#include "platform/base/Exception.h"
#include "platform/base/FormatText.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;
using platform::ui::TDialogService;

// Each test runs on the fixture's fresh database, so the document starts with no entries and the
// chart's accounts, objects and consignments are the same every time.
class AccountingWindowsTest : public test::AccountingWindowsFixture
{
protected:
    // The user selects the whole text and types over it.
    static void TypeOver(objects::TKsCurrEdit& edit, const std::string& text)
    {
        // Ctrl+A selects the whole text first, so the keys that follow replace it instead of being
        // added to it.
        QTest::keyClick(edit.Widget(), Qt::Key_A, Qt::ControlModifier);
        // Unlike SetText, this sends real key presses, so the edit counts the text as typed by the
        // user even when it matches what the edit already showed.
        QTest::keyClicks(edit.Widget(), QString::fromStdString(text));
    }
};

// Walks one entry through its whole life in the document's list: insert through the editor, edit
// in place, a refused edit after an outside change, then delete with both answers.
TEST_F(AccountingWindowsTest, EntryIsEnteredEditedAndDeletedThroughTheList)
{
    // The document was created in the fixture under the title "Invoice", and the caption is built
    // from that title.
    TfmTransactions* list = TfmTransactions::ShowDocumentTransactions(nullptr, doc);
    EXPECT_EQ(list->Caption(), "Transactions of Invoice");
    // The fresh database has no entries for the document, so only Insert is enabled; Edit, Delete
    // and Filter need a row.
    EXPECT_TRUE(list->tb->IsEmpty());
    EXPECT_TRUE(list->imInsert->Enabled());
    EXPECT_FALSE(list->imEdit->Enabled());
    EXPECT_FALSE(list->imDelete->Enabled());
    EXPECT_FALSE(list->imFilter->Enabled());

    // A new entry: the document has no date, so today's is offered.
    list->btInsert->Click();
    // The loop below replaces this with the last TfmEdBusiness in the registry, so the result does
    // not depend on which form happens to be active.
    auto* editor = static_cast<TfmEdBusiness*>(forms->ActiveForm() ? forms->ActiveForm() : nullptr);
    for (core::TfmT2Def* f : forms->Forms())
        if (auto* e = dynamic_cast<TfmEdBusiness*>(f))
            editor = e;
    // ASSERT stops the test here, because every later step goes through the editor.
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->Visible());
    EXPECT_EQ(editor->CallerForm(), list);
    // The list stays disabled while its editor is open; closing the editor with OK enables it
    // again.
    EXPECT_FALSE(list->Enabled());
    // Item 0 marks a new entry; editing an existing one shows item 1, and the refusal test derives
    // the index the same way from whether the old entry has a debit account.
    EXPECT_EQ(editor->cbAdd->ItemIndex(), 0);
    EXPECT_EQ(editor->edDate->Date(), platform::base::Today());

    // Debit A1 (level 1, first quantity), credit A3 (three levels).
    Pick(editor->dr->ceAccount, Account(1));
    // Pick queues the id and opens the combo's picker, which the fixture's queued picker answers
    // with that id.
    EXPECT_EQ(editor->dr->AccountID(), Account(1));
    EXPECT_EQ(editor->dr->ceAccount->Text(), "A1");
    // Account(1) uses one object level, labelled "Goods", and the first quantity; the debit frame
    // does not show an amount, which is entered once on the credit side.
    EXPECT_TRUE(editor->dr->ceObj1->Visible());
    EXPECT_EQ(editor->dr->lb1->Caption(), "Goods");
    EXPECT_FALSE(editor->dr->ceObj2->Visible());
    EXPECT_TRUE(editor->dr->edQty1->Visible());
    EXPECT_FALSE(editor->dr->edQty2->Visible());
    EXPECT_FALSE(editor->dr->edSum->Visible());
    Pick(editor->dr->ceObj1, Obj(1, 0));
    // The combo shows the picked object's title, not its id.
    EXPECT_EQ(editor->dr->ceObj1->Text(), "Goods 0");
    editor->dr->edQty1->SetText("2");
    Pick(editor->cr->ceAccount, Account(3));
    EXPECT_TRUE(editor->cr->ceObj3->Visible());
    Pick(editor->cr->ceObj1, Obj(1, 1));
    Pick(editor->cr->ceObj2, Obj(2, 0));
    Pick(editor->cr->ceObj3, Obj(3, 0));
    editor->cr->edQty1->SetText("2");
    // A space as thousands separator is accepted: the row stores 1234.5.
    editor->cr->edSum->SetText("1 234.50");
    Shot(*editor, "transaction-editor.png");
    editor->btOK->Click();
    EXPECT_FALSE(editor->Visible());
    EXPECT_TRUE(list->Enabled());

    // Columns by index: 2 DR, 3 OD1, 7 OC3, 8 xSum, 9 QD1, as in the fixture's Trn query.
    std::vector<Row> trn = Trn();
    ASSERT_EQ(trn.size(), 1u);
    EXPECT_EQ(Id(trn[0][2]), Account(1));
    EXPECT_EQ(Id(trn[0][3]), Obj(1, 0));
    EXPECT_EQ(Id(trn[0][7]), Obj(3, 0));
    EXPECT_DOUBLE_EQ(trn[0][8], 1234.5);
    // QD1 holds the debit quantity "2" typed into edQty1.
    EXPECT_DOUBLE_EQ(trn[0][9], 2);
    // The list reopened on the new entry.
    ASSERT_FALSE(list->tb->IsEmpty());
    // After OK the list reloads and stands on the new entry, so its current row carries the saved
    // amount.
    EXPECT_DOUBLE_EQ(list->tb->FieldByName("XSUM").AsFloat(), 1234.5);
    EXPECT_EQ(list->pnOD1->Caption(), "Goods 0");
    EXPECT_EQ(list->pnOC3->Caption(), "Lots 0");
    EXPECT_TRUE(list->imEdit->Enabled());
    EXPECT_TRUE(list->imDelete->Enabled());
    // The list hides the IsAuto column and labels the debit account column "Debit".
    EXPECT_FALSE(list->tb->FieldByName("ISAUTO").Visible());
    EXPECT_EQ(list->tb->FieldByName("DR_NAME").DisplayLabel(), "Debit");
    Shot(*list, "transaction-list.png");

    // Editing shows the entry and changes it in place.
    list->imEdit->Click();
    // Edit reuses the same editor instance, now loaded with the current row.
    ASSERT_TRUE(editor->Visible());
    EXPECT_EQ(editor->cbAdd->ItemIndex(), 1);
    EXPECT_EQ(editor->cr->GetItem(3), Obj(3, 0));
    // The stored 1234.5 is shown again with the space grouping and two decimals.
    EXPECT_EQ(editor->cr->edSum->Text(), "1 234.50");
    editor->cr->edSum->SetText("200");
    editor->btOK->Click();
    EXPECT_FALSE(editor->Visible());
    trn = Trn();
    ASSERT_EQ(trn.size(), 1u);
    EXPECT_DOUBLE_EQ(trn[0][8], 200);
    // The list's current row follows the edit without a manual refresh.
    EXPECT_DOUBLE_EQ(list->tb->FieldByName("XSUM").AsFloat(), 200);

    // A change by someone else meanwhile refuses the edit; the editor stays
    // open with the input.
    list->imEdit->Click();
    {
        TLedgerSession s(Db());
        // A second session changes the entry after the editor loaded it and before it is saved, as
        // another user would.
        s.Exec("update TRN set xSum = 300");
        s.Commit();
    }
    editor->cr->edSum->SetText("250");
    try {
        // Save is called directly instead of through btOK, so the refusal arrives here as an
        // ELedgerError the test can inspect.
        editor->Save();
        ADD_FAILURE() << "a stale edit was saved";
    } catch (const ELedgerError& e) {
        EXPECT_EQ(e.Message(), kEntryChanged);
    }
    EXPECT_TRUE(editor->Visible());
    // The outside value 300 is kept; the editor's 250 was not written.
    EXPECT_DOUBLE_EQ(Trn()[0][8], 300);
    // Cancel drops the typed 250 and hides the editor without saving.
    editor->btCancel->Click();
    EXPECT_FALSE(editor->Visible());

    // Deleting asks first; No keeps the entry, Yes removes it.
    list->imRefresh->Click();
    // The queued answer is taken by the next confirmation message.
    TDialogService::AnswerMessage(platform::ui::mrNo);
    list->imDelete->Click();
    EXPECT_EQ(Trn().size(), 1u);
    TDialogService::AnswerMessage(platform::ui::mrYes);
    list->imDelete->Click();
    // Shown keeps every message displayed, so its last item is the question just asked.
    ASSERT_FALSE(TDialogService::Shown().empty());
    EXPECT_EQ(TDialogService::Shown().back().text, "Delete current transaction ?");
    // With Yes the row is gone from the table and the list, and Delete is disabled again for lack
    // of a row.
    EXPECT_TRUE(Trn().empty());
    EXPECT_TRUE(list->tb->IsEmpty());
    EXPECT_FALSE(list->imDelete->Enabled());
}

// Ctrl+Del, "Yes", and a key that moves the list pressed as the question
// closes: the entry asked about is the one deleted.
TEST_F(AccountingWindowsTest, TheEntryDeletedIsTheEntryAskedAbout)
{
    // Two entries with amounts 12 and 13, saved through the service instead of the editor, so the
    // list starts with two rows.
    TLedgerService service(Db());
    for (const int day : {12, 13}) {
        TEntry e;
        e.doc = doc;
        e.date = DayOf(2026, 5, day);
        // The braces give the account, then its three object levels, each 0 where the account does
        // not use that level.
        e.dr = {Account(1), {Obj(1, 0), 0, 0}, 0, 0, 0};
        e.cr = {Account(3), {Obj(1, 0), Obj(2, 0), Obj(3, 0)}, 0, 0, 0};
        e.sum = day;
        service.SaveEntry(e);
    }
    ASSERT_EQ(2u, Trn().size());
    TfmTransactions* list = TfmTransactions::ShowDocumentTransactions(nullptr, doc);
    list->tb->First();
    // The amount of the row the question is about, read before the question is shown.
    const double asked = list->tb->FieldByName("XSUM").AsFloat();
    // The callback moves the list's cursor to the other row while the question is open, as a key
    // pressed at that moment would.
    TDialogService::AnswerMessage(platform::ui::mrYes, [&] { list->tb->Next(); });
    list->imDelete->Click();
    // Zero pending answers shows the Yes was taken by this question and not left for a later one.
    EXPECT_EQ(0, TDialogService::PendingAnswers());
    TLedgerSession s(Db());
    const auto left = s.Rows("select xSum from TRN");
    ASSERT_EQ(1u, left.size());
    // The row left must be the one the cursor was moved to, not the one asked about.
    EXPECT_NE(asked, left[0][0]) << "the entry asked about is still there";
}

// Four refusals, each checked the same way: Save throws, the editor stays open, OnOk is not called
// and nothing reaches TRN or KSN$TRN.
TEST_F(AccountingWindowsTest, EditorRefusalsKeepTheWindowOpenAndWriteNothing)
{
    TLedgerService service(Db());
    TEntry automatic;
    automatic.doc = doc;
    automatic.date = DayOf(2026, 5, 4);
    // EntryAutomatic marks the old entry as generated, which the editor refuses to change with
    // kAutomatedEntry.
    automatic.isAuto = EntryAutomatic;
    automatic.dr = {Account(0), {0, 0, 0}, 0, 0, 0};
    automatic.cr = {Account(1), {Obj(1, 0), 0, 0}, 0, 0, 0};
    automatic.sum = 10;

    struct TCase
    {
        const char* what;
        TEntry old;
        std::function<void(TfmEdBusiness&)> input;
        // With nullptr any platform::base::Exception is accepted and its message is not compared.
        const char* message; // nullptr: the schema's own refusal
    };
    // An old entry with no debit account counts as new, so the editor opens with cbAdd at item 0.
    TEntry none;
    none.date = DayOf(2026, 5, 4);
    // A copy of the automatic entry marked as a link; no entry was saved, so the editor finds
    // nothing under it and reports kEntryChanged.
    TEntry vanishedLink = automatic;
    vanishedLink.isAuto = EntryLink;
    const TCase cases[] = {
        {"an automatic entry", automatic, [](TfmEdBusiness&) {}, kAutomatedEntry},
        {"a link entry deleted meanwhile", vanishedLink,
         [](TfmEdBusiness& e) { EXPECT_EQ(e.cbBus->ItemIndex(), 1); }, kEntryChanged},
        {"a level the account requires left empty", none,
         [this](TfmEdBusiness& e) {
             // Account(3) needs three object levels and none is picked, so the refusal comes from
             // the database schema.
             Pick(e.dr->ceAccount, Account(0));
             Pick(e.cr->ceAccount, Account(3));
             e.cr->edSum->SetText("5");
         },
         nullptr},
        {"an amount that is no number", none,
         [this](TfmEdBusiness& e) {
             Pick(e.dr->ceAccount, Account(0));
             Pick(e.cr->ceAccount, Account(0));
             // The message names the field "Amount" and quotes the text as typed.
             e.cr->edSum->SetText("12x");
         },
         "'12x' is not a valid number for Amount."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The same editor is found again in each pass, because the previous case ended with
        // Cancel, which only hides it.
        auto* editor = forms->FindOrCreateForm<TfmEdBusiness>();
        editor->ObjID = doc;
        editor->OldEntry = c.old;
        bool notified = false;
        // OnOk must run only after a successful save; each case checks it stayed false.
        editor->OnOk = [&](TfmEdBusiness*) { notified = true; };
        editor->Show();
        // Item 1 when the old entry has a debit account, otherwise item 0.
        EXPECT_EQ(editor->cbAdd->ItemIndex(), c.old.dr.account != 0 ? 1 : 0);
        c.input(*editor);
        try {
            editor->Save();
            ADD_FAILURE() << "saved";
        } catch (const platform::base::Exception& e) {
            if (c.message) {
                EXPECT_EQ(e.Message(), c.message);
            }
        }
        EXPECT_TRUE(editor->Visible());
        EXPECT_FALSE(notified);
        EXPECT_TRUE(Trn().empty());
        TLedgerSession s(Db());
        EXPECT_EQ(Id(s.Value("select count(*) from KSN$TRN")), 0);
        // Cancel hides the editor so the next case starts from a fresh Show with its own OldEntry.
        editor->btCancel->Click(); // the typing is dropped
    }
}

// Quantities are kept to the thousandth while the edits show two decimals:
// a value shown and left alone goes back as it was, a typed one as typed,
// with either decimal separator.
TEST_F(AccountingWindowsTest, QuantitiesGoBackAsStoredUnlessRetyped)
{
    const char separator = platform::base::DecimalSeparator();
    struct Restore
    {
        // Restores the machine's separator when the test ends, even when an ASSERT leaves early.
        char c;
        ~Restore() { platform::base::SetDecimalSeparator(c); }
    } restore{separator};
    TLedgerService service(Db());
    const double day = DayOf(2026, 5, 31);
    // Account(1) uses only level 1, so the path has one object and two zeros.
    const int path[3] = {Obj(1, 2), 0, 0};
    for (const char sep : {'.', ','}) {
        SCOPED_TRACE(std::string("decimal separator ") + sep);
        platform::base::SetDecimalSeparator(sep);
        {
            TLedgerSession s(Db());
            // Each separator pass starts with no entries, so every read of TRN sees one row.
            s.Exec("delete from TRN");
            s.Commit();
        }
        TEntry e;
        e.doc = doc;
        e.date = DayOf(2026, 5, 12);
        // Quantities with three decimals; the edits show them with two, 1.234 as 1.23.
        e.dr = {Account(1), {Obj(1, 0), 0, 0}, 0, 1.234, 0};
        e.cr = {Account(3), {Obj(1, 0), Obj(2, 0), Obj(3, 0)}, 0, 2.125, 0};
        e.sum = 10;
        service.SaveEntry(e);
        auto trn = [&] {
            TLedgerSession s(Db());
            return s.Rows("select QD1, QC1, xSum from TRN");
        };
        TfmTransactions* list = TfmTransactions::ShowDocumentTransactions(nullptr, doc);
        auto* editor = forms->FindOrCreateForm<TfmEdBusiness>();
        auto edit = [&](const std::function<void()>& input) {
            list->imEdit->Click();
            ASSERT_TRUE(editor->Visible());
            input();
            editor->btOK->Click();
            EXPECT_FALSE(editor->Visible());
        };

        // Saved unchanged: the entry stays as it is.
        edit([&] { EXPECT_DOUBLE_EQ(ReadEntryNumber(editor->dr->edQty1->Text(), "shown"), 1.23); });
        EXPECT_EQ(trn(), (std::vector<Row>{{1.234, 2.125, 10}}));
        // Only the amount changed: the quantities stay.
        edit([&] { editor->cr->edSum->SetText("20"); });
        EXPECT_EQ(trn(), (std::vector<Row>{{1.234, 2.125, 20}}));
        // The very text shown, typed anew, is taken as typed.
        edit([&] { TypeOver(*editor->dr->edQty1, editor->dr->edQty1->Text()); });
        EXPECT_EQ(trn(), (std::vector<Row>{{1.23, 2.125, 20}}));
        // A quantity typed is taken as typed.
        edit([&] { editor->dr->edQty1->SetText(std::string("1") + sep + "5"); });
        EXPECT_EQ(trn(), (std::vector<Row>{{1.5, 2.125, 20}}));
        // Closes the list; the rest of the pass uses the balance editor only.
        list->Close();

        // The balance editor confirmed unchanged sends three zero
        // differences; a typed quantity is sent as typed, also when it is
        // the text shown (2.125 shows rounded).
        service.ChangeBalance(Account(1), path, 0, {100, 2.125, 0}, service.BalanceAfter(Account(1), path, 0, day));
        const std::string shownQty = platform::base::FormatFloat(",0.00;-,0.00", 2.125);
        // Three inputs: nothing typed keeps 2.125, the shown text retyped gives whatever that text
        // reads as, "3" gives 3.
        for (const auto& [typed, qty] : std::vector<std::pair<std::string, double>>{
                 {"", 2.125}, {shownQty, ReadEntryNumber(shownQty, "")}, {"3", 3}}) {
            SCOPED_TRACE("typed '" + typed + "'");
            auto* balance = forms->FindOrCreateForm<TfmEditDetail>();
            balance->Account = Account(1);
            balance->Obj[0] = path[0];
            // OldSum, OldQty1 and AsOf are taken from the current balance, so the editor's
            // staleness check passes and only the quantity is tested.
            const TLedgerService::TBalance shown = service.BalanceAfter(Account(1), path, 0, day);
            balance->OldSum = shown.sum;
            balance->OldQty1 = shown.qty1;
            balance->AsOf = day;
            balance->Show();
            if (!typed.empty())
                TypeOver(*balance->fr->edQty1, typed);
            balance->btOK->Click();
            EXPECT_FALSE(balance->Visible());
            const TLedgerService::TBalance after = service.BalanceAfter(Account(1), path, 0, day);
            // The amount is never typed, so it stays 100 in every case.
            EXPECT_DOUBLE_EQ(after.sum, 100);
            EXPECT_DOUBLE_EQ(after.qty1, qty);
        }
        // Sets the balance back to zeros, so the next separator pass starts from the same state.
        service.ChangeBalance(Account(1), path, 0, {}, service.BalanceAfter(Account(1), path, 0, day));
    }
}

// Checks which level combos and quantity edits the amount frame shows for each account, then how
// picked objects survive an account change.
TEST_F(AccountingWindowsTest, EntryFramesShowWhatTheAccountUses)
{
    auto* host = forms->FindOrCreateForm<TfmEditDetail>();
    TfrAccountSum& f = *host->fr;
    struct TCase
    {
        const char* what;
        int account;
        bool levels[3];
        bool qty[2];
    };
    const TCase cases[] = {
        {"no levels", Account(0), {false, false, false}, {false, false}},
        {"level 1 and the first quantity", Account(1), {true, false, false}, {true, false}},
        {"two levels and both quantities", Account(2), {true, true, false}, {true, true}},
        {"three levels", Account(3), {true, true, true}, {true, false}},
        {"no such account", 999999, {false, false, false}, {false, false}},
        {"no account", 0, {false, false, false}, {false, false}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // SetAccount alone decides the visibility checked below; no object is picked in this loop.
        f.SetAccount(c.account);
        EXPECT_EQ(f.ceObj1->Visible(), c.levels[0]);
        EXPECT_EQ(f.lb1->Visible(), c.levels[0]);
        EXPECT_EQ(f.ceObj2->Visible(), c.levels[1]);
        EXPECT_EQ(f.ceObj3->Visible(), c.levels[2]);
        EXPECT_EQ(f.edQty1->Visible(), c.qty[0]);
        EXPECT_EQ(f.edQty2->Visible(), c.qty[1]);
        EXPECT_TRUE(f.edSum->Visible());
        // None of the chart's accounts shows the consignment combo.
        EXPECT_FALSE(f.ceCNG->Visible());
        if (c.account == 0 || c.account == 999999)
            EXPECT_EQ(f.ceAccount->Text(), "");
        else
            EXPECT_EQ(f.ceAccount->Text(), chart.accounts[static_cast<size_t>(&c - cases)].name);
    }

    // A level keeps its object while its folder stays, and loses it when the
    // folder changes.
    f.SetAccount(Account(2));
    Pick(f.ceObj1, Obj(1, 2));
    Pick(f.ceObj2, Obj(2, 1));
    // Account(3) keeps the first two levels' folders, so the picks on levels 1 and 2 stay.
    f.SetAccount(Account(3));
    EXPECT_EQ(f.GetItem(1), Obj(1, 2));
    EXPECT_EQ(f.GetItem(2), Obj(2, 1));
    f.SetAccount(Account(0));
    // Account(0) has no levels, which clears the picks; Account(1) then shows level 1 empty.
    f.SetAccount(Account(1));
    EXPECT_EQ(f.GetItem(1), 0);
    EXPECT_EQ(f.GetItem(2), 0);

    // The consignment goes back as it was given.
    f.SetItem(4, chart.cng[1]);
    EXPECT_EQ(f.GetItem(4), chart.cng[1]);
    // An id that is not one of the chart's consignments is also returned unchanged.
    f.SetItem(4, 424242);
    EXPECT_EQ(f.GetItem(4), 424242);
}

// Drives the balance editor: a change lands on the given path and consignment, and stale or deeper
// edits are refused.
TEST_F(AccountingWindowsTest, BalanceEditorSendsTheDifferenceForTheRowsPath)
{
    TLedgerService service(Db());
    const int path[3] = {Obj(1, 0), Obj(2, 0), 0};
    const double day = DayOf(2026, 5, 31);
    auto* editor = forms->FindOrCreateForm<TfmEditDetail>();

    // An opening balance of a row with a consignment: the change lands on
    // that consignment, not on none.
    editor->Account = Account(2);
    editor->Obj[0] = path[0];
    editor->Obj[1] = path[1];
    // With Cng set, the new balance is written on that consignment; the other consignment's
    // balance on the same path stays 0.
    editor->Cng = chart.cng[1];
    editor->Show();
    EXPECT_EQ(editor->Caption(), "Account amount changing");
    // The account and the levels the caller passed are read-only; only amount and quantities are
    // edited.
    EXPECT_TRUE(editor->fr->ceAccount->ReadOnly());
    EXPECT_TRUE(editor->fr->ceObj1->ReadOnly());
    editor->fr->edSum->SetText("150");
    // Account(2) uses both quantities, so the second one can be set.
    editor->fr->edQty2->SetText("3");
    Shot(*editor, "balance-editor.png");
    editor->btOK->Click();
    EXPECT_EQ(editor->ModalResult(), platform::ui::mrOk);
    EXPECT_FALSE(editor->Visible());
    EXPECT_DOUBLE_EQ(service.BalanceAfter(Account(2), path, chart.cng[1], day).sum, 150);
    EXPECT_DOUBLE_EQ(service.BalanceAfter(Account(2), path, chart.cng[1], day).qty2, 3);
    EXPECT_DOUBLE_EQ(service.BalanceAfter(Account(2), path, chart.cng[0], day).sum, 0);
    // Hiding forgets the account and path.
    EXPECT_EQ(editor->Account, 0);
    EXPECT_EQ(editor->Obj[0], 0);

    // From 150 to 100 as shown at the month's end; only level 3 is open.
    editor = forms->FindOrCreateForm<TfmEditDetail>();
    editor->Account = Account(3);
    editor->Obj[0] = path[0];
    editor->Obj[1] = path[1];
    editor->Show();
    EXPECT_TRUE(editor->fr->ceObj2->ReadOnly());
    // Levels 1 and 2 come from the caller and are read-only; level 3 was not given and stays open
    // to pick.
    EXPECT_FALSE(editor->fr->ceObj3->ReadOnly());
    Pick(editor->fr->ceObj3, Obj(3, 1));
    editor->fr->edSum->SetText("100");
    editor->btOK->Click();
    const int full[3] = {path[0], path[1], Obj(3, 1)};
    EXPECT_DOUBLE_EQ(service.BalanceAfter(Account(3), full, 0, day).sum, 100);

    // A balance that moved since it was shown is not overwritten.
    editor = forms->FindOrCreateForm<TfmEditDetail>();
    editor->Account = Account(3);
    for (int n = 0; n < 3; ++n)
        editor->Obj[n] = full[n];
    // OldSum 90 disagrees with the stored 100, so the editor treats the balance as changed since
    // it was shown.
    editor->OldSum = 90;
    editor->AsOf = day;
    editor->Show();
    editor->fr->edSum->SetText("120");
    try {
        editor->Save();
        ADD_FAILURE() << "a stale balance was changed";
    } catch (const ELedgerError& e) {
        EXPECT_EQ(e.Message(), kBalanceChanged);
    }
    EXPECT_TRUE(editor->Visible());
    // The refused change leaves the stored 100 in place.
    EXPECT_DOUBLE_EQ(service.BalanceAfter(Account(3), full, 0, day).sum, 100);
    editor->btCancel->Click();

    // A row of two levels edited with a third picked: the amount shown is
    // not that path's, and the refusal says so.
    editor = forms->FindOrCreateForm<TfmEditDetail>();
    editor->Account = Account(3);
    editor->Obj[0] = path[0];
    editor->Obj[1] = path[1];
    // OldSum is the two-level path's balance, while the picked third level makes the save target a
    // deeper path.
    editor->OldSum = service.BalanceAfter(Account(3), path, 0, day).sum;
    editor->AsOf = day;
    editor->Show();
    Pick(editor->fr->ceObj3, Obj(3, 1));
    editor->fr->edSum->SetText("120");
    try {
        editor->Save();
        ADD_FAILURE() << "a deeper path was changed from the row's amount";
    } catch (const ELedgerError& e) {
        EXPECT_EQ(e.Message(), kDeeperPathRefused);
    }
    // The full path keeps 100 after the refusal.
    EXPECT_DOUBLE_EQ(service.BalanceAfter(Account(3), full, 0, day).sum, 100);
    editor->btCancel->Click();
}

} // namespace
} // namespace orv::accounting
