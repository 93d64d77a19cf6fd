// Closing the program while the transaction editor or the balance editor
// holds what the person typed: it asks, Yes saves as OK does, No drops it,
// Cancel keeps the program and the window; with nothing typed it asks
// nothing.

#include "accounting/LedgerService.h"
#include "accounting/TfmEdBusiness.h"
#include "accounting/TfmEditDetail.h"
#include "accounting/TfrAccount.h"
#include "accounting/tests/AccountingWindowsFixture.h"

#include "core/UnsavedWork.h"
#include "objects/KsEdits.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;
using platform::ui::TDialogService;
using platform::ui::TModalResult;

class UnsavedEntryTest : public test::AccountingWindowsFixture
{
protected:
    struct TCase
    {
        const char* what;
        bool typed;
        std::vector<TModalResult> answers;
        bool goesOn;
        bool stored;
    };
    static const std::vector<TCase>& Cases()
    {
        static const std::vector<TCase> cases = {
            {"nothing typed", false, {}, true, false},
            {"Cancel", true, {platform::ui::mrCancel}, false, false},
            {"No", true, {platform::ui::mrNo}, true, false},
            {"Yes", true, {platform::ui::mrYes}, true, true},
        };
        return cases;
    }
    double Balance(int account)
    {
        const int path[3] = {0, 0, 0};
        return TLedgerService(Db()).BalanceAfter(account, path, 0, DayOf(2026, 12, 31)).sum;
    }
    int Entries()
    {
        TLedgerSession s(Db());
        return static_cast<int>(s.Value("select count(*) from TRN"));
    }
};

TEST_F(UnsavedEntryTest, TheTransactionEditorAsksAboutWhatWasTyped)
{
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        TDialogService::Reset();
        auto* editor = forms->FindOrCreateForm<TfmEdBusiness>();
        editor->ObjID = doc;
        editor->OldEntry.date = DayOf(2026, 5, 4);
        editor->Show();
        const int before = Entries();
        if (c.typed) {
            editor->dr->SetAccount(Account(0));
            editor->cr->SetAccount(Account(1));
            editor->cr->edSum->SetText("12");
        }
        for (TModalResult answer : c.answers)
            TDialogService::AnswerMessage(answer);
        core::IUnsavedWork& holder = *editor;
        EXPECT_EQ(c.goesOn, holder.SaveOrDropUnsavedWork());
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        EXPECT_EQ(c.answers.size(), TDialogService::Shown().size());
        EXPECT_EQ(before + (c.stored ? 1 : 0), Entries());
        EXPECT_EQ(!c.stored, editor->Visible()) << "only a save closes the window";
        editor->Close();
    }
}

TEST_F(UnsavedEntryTest, TheBalanceEditorAsksAboutWhatWasTyped)
{
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        TDialogService::Reset();
        auto* editor = forms->FindOrCreateForm<TfmEditDetail>();
        editor->Account = Account(0);
        editor->Show();
        const double before = Balance(Account(0));
        if (c.typed)
            editor->fr->edSum->SetText(std::to_string(static_cast<int>(before) + 5));
        for (TModalResult answer : c.answers)
            TDialogService::AnswerMessage(answer);
        core::IUnsavedWork& holder = *editor;
        EXPECT_EQ(c.goesOn, holder.SaveOrDropUnsavedWork());
        EXPECT_EQ(c.answers.size(), TDialogService::Shown().size());
        EXPECT_DOUBLE_EQ(before + (c.stored ? 5 : 0), Balance(Account(0)));
        editor->Close();
    }
}

// A refused save keeps the program open with the window and its input.
TEST_F(UnsavedEntryTest, ARefusedSaveKeepsTheProgramOpen)
{
    TDialogService::Reset();
    auto* editor = forms->FindOrCreateForm<TfmEdBusiness>();
    editor->ObjID = doc;
    editor->OldEntry.date = DayOf(2026, 5, 4);
    editor->Show();
    editor->cr->edSum->SetText("12");
    TDialogService::AnswerMessage(platform::ui::mrYes);
    core::IUnsavedWork& holder = *editor;
    EXPECT_FALSE(holder.SaveOrDropUnsavedWork());
    ASSERT_EQ(2u, TDialogService::Shown().size()) << "the question, then the refusal";
    EXPECT_EQ("Choose the debit account.", TDialogService::Shown()[1].text);
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ("12", editor->cr->edSum->Text());
    editor->Close();
}

// A date typed over the shown one and not left yet is a change the close
// asks about, whole or not: No drops it; Yes refuses a text that is no date
// in words, stores nothing and keeps the window.
TEST_F(UnsavedEntryTest, ADateBeingTypedIsAChange)
{
    const struct
    {
        const char* what;
        const char* typed;
        TModalResult answer;
        bool goesOn;
    } cases[] = {
        {"a whole date, dropped", "14.12.2026", platform::ui::mrNo, true},
        {"a day the month lacks, saved", "31.02.2026", platform::ui::mrYes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDialogService::Reset();
        auto* editor = forms->FindOrCreateForm<TfmEdBusiness>();
        editor->ObjID = doc;
        editor->OldEntry.date = DayOf(2026, 5, 4);
        editor->Show();
        QApplication::setActiveWindow(editor->Widget());
        editor->edDate->SetFocus();
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : editor->edDate->Widget();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, c.typed);
        TDialogService::AnswerMessage(c.answer);
        core::IUnsavedWork& holder = *editor;
        EXPECT_EQ(c.goesOn, holder.SaveOrDropUnsavedWork());
        EXPECT_EQ(0, TDialogService::PendingAnswers()) << "the close asked";
        if (!c.goesOn) {
            ASSERT_EQ(2u, TDialogService::Shown().size()) << "the question, then the refusal";
            EXPECT_EQ(std::string("'") + c.typed + "' is not a valid date.", TDialogService::Shown()[1].text);
            EXPECT_TRUE(editor->Visible());
        }
        EXPECT_EQ(0, Entries());
        editor->Close();
    }
}

} // namespace
} // namespace orv::accounting
