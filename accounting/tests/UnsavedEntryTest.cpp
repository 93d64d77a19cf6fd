// Closing the program while the transaction editor or the balance editor
// holds what the person typed: it asks, Yes saves as OK does, No drops it,
// Cancel keeps the program and the window; with nothing typed it asks
// nothing.

#include "accounting/LedgerService.h"
#include "accounting/TfmAccountProp.h"
#include "accounting/TfmEdBusiness.h"
#include "accounting/TfmEditDetail.h"
#include "accounting/TfrAccount.h"
#include "accounting/tests/AccountingWindowsFixture.h"

#include "core/UnsavedWork.h"
#include "objects/KsEdits.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;
using platform::ui::TDialogService;
using platform::ui::TModalResult;

// Fixture for the unsaved-typing tests, holding the shared case table and helpers. The forms, doc,
// Db(), Account() and DayOf() it uses come from AccountingWindowsFixture; FindOrCreateForm hands
// back the same editor on each loop pass, so each pass must close its editor before the next one
// opens it.
class UnsavedEntryTest : public test::AccountingWindowsFixture
{
protected:
    // One row of expectations for a direct SaveOrDropUnsavedWork call. The answers are queued for
    // the dialog service before the call, and their count is also the number of dialogs the call
    // must show. goesOn is the expected return value, and stored says whether the typing must
    // reach the database.
    struct TCase
    {
        const char* what;
        bool typed;
        std::vector<TModalResult> answers;
        bool goesOn;
        bool stored;
    };
    // Built once, on first use, as a function-local static. Cancel is the only row where the call
    // returns false. "nothing typed" queues no answer, so any question shown would leave the
    // Shown() count at 1 instead of 0.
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
    // Reads the account's balance at the end of 2026 through the ledger service, taking only the
    // sum field of the result. The path array and the 0 argument are passed as they stand.
    double Balance(int account)
    {
        const int path[3] = {0, 0, 0};
        return TLedgerService(Db()).BalanceAfter(account, path, 0, DayOf(2026, 12, 31)).sum;
    }
    // An empty string leaves the box untouched. The box is returned either way, so that every way
    // out has a control to send Esc to, even when nothing was typed.
    static platform::ui::TWinControl* Type(platform::ui::TWinControl* box, const std::string& typed)
    {
        if (!typed.empty())
            box->SetText(typed);
        return box;
    }
    // The transaction editor over the document's entry of 4 May 2026,
    // shown; active as a person's window is, when asked.
    TfmEdBusiness* ShowEditor(bool active = false)
    {
        auto* editor = forms->FindOrCreateForm<TfmEdBusiness>();
        editor->ObjID = doc;
        editor->OldEntry.date = DayOf(2026, 5, 4);
        editor->Show();
        if (active)
            QApplication::setActiveWindow(editor->Widget());
        return editor;
    }
    // Counts every row of TRN, so a saved transaction shows up as the count going up by one.
    int Entries()
    {
        TLedgerSession s(Db());
        return static_cast<int>(s.Value("select count(*) from TRN"));
    }
};

// The same editor object comes back on each pass. btCancel is clicked at the end of every pass so
// that the next case starts with a closed, empty editor.
TEST_F(UnsavedEntryTest, TheTransactionEditorAsksAboutWhatWasTyped)
{
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // Clears the queued answers and the shown-dialog record. The per-case counts below rely on
        // both starting at zero.
        TDialogService::Reset();
        auto* editor = ShowEditor();
        // The count is taken after the editor is shown, so only a save made by
        // SaveOrDropUnsavedWork changes it.
        const int before = Entries();
        if (c.typed) {
            editor->dr->SetAccount(Account(0));
            editor->cr->SetAccount(Account(1));
            // Both accounts and a sum are set, so the entry can really be saved. With a sum alone,
            // saving is refused (see ARefusedSaveKeepsTheProgramOpen).
            editor->cr->edSum->SetText("12");
        }
        for (TModalResult answer : c.answers)
            TDialogService::AnswerMessage(answer);
        // The call goes through the IUnsavedWork interface, the same way a closing program would
        // reach the editor.
        core::IUnsavedWork& holder = *editor;
        EXPECT_EQ(c.goesOn, holder.SaveOrDropUnsavedWork());
        // Zero pending answers proves each queued answer was used by a question.
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        EXPECT_EQ(c.answers.size(), TDialogService::Shown().size());
        // For example, with Yes and 3 rows before, 4 must be counted after; every other case must
        // leave 3.
        EXPECT_EQ(before + (c.stored ? 1 : 0), Entries());
        // In this table only Yes saves, so only the Yes case may hide the editor.
        EXPECT_EQ(!c.stored, editor->Visible()) << "only a save closes the window";
        editor->btCancel->Click();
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
        // The old balance is read after the editor opens on the account, and before anything is
        // typed.
        const double before = Balance(Account(0));
        if (c.typed)
            editor->fr->edSum->SetText(std::to_string(static_cast<int>(before) + 5));
        for (TModalResult answer : c.answers)
            TDialogService::AnswerMessage(answer);
        core::IUnsavedWork& holder = *editor;
        EXPECT_EQ(c.goesOn, holder.SaveOrDropUnsavedWork());
        EXPECT_EQ(c.answers.size(), TDialogService::Shown().size());
        EXPECT_DOUBLE_EQ(before + (c.stored ? 5 : 0), Balance(Account(0)));
        editor->btCancel->Click();
    }
}

// The editors' own ways out: X and Esc ask when something was typed (Yes
// saves as OK, No drops, Cancel keeps the window), Esc with nothing typed
// closes at once, and the Cancel button clicked drops the typing unasked.
TEST_F(UnsavedEntryTest, TheEditorsAskOnXAndEscWhileTheirCancelButtonDrops)
{
    using platform::ui::TCustomForm;
    // This form is created with a null owner rather than through forms, so it is kept alive here.
    // Each open() replaces it, which frees the previous one.
    std::unique_ptr<TfmAccountProp> properties;
    const struct
    {
        const char* name;
        std::function<TCustomForm*()> open;
        // Types when typed is not empty; the box that holds the typing.
        std::function<platform::ui::TWinControl*(TCustomForm&, const std::string& typed)> type;
        // Returns a string snapshot of what was stored, so that the three editors can be compared
        // the same way before and after.
        std::function<std::string()> stored;
    } editors[] = {
        {"transaction editor",
         [&]() -> TCustomForm* {
             auto* e = forms->FindOrCreateForm<TfmEdBusiness>();
             e->ObjID = doc;
             e->OldEntry.date = DayOf(2026, 5, 4);
             e->Show();
             return e;
         },
         [&](TCustomForm& f, const std::string& typed) -> platform::ui::TWinControl* {
             auto& e = dynamic_cast<TfmEdBusiness&>(f);
             if (!typed.empty()) {
                 e.dr->SetAccount(Account(0));
                 e.cr->SetAccount(Account(1));
                 e.cr->edSum->SetText(typed);
             }
             return e.cr->edSum;
         },
         [&] { return std::to_string(Entries()); }},
        {"balance editor",
         [&]() -> TCustomForm* {
             auto* e = forms->FindOrCreateForm<TfmEditDetail>();
             e->Account = Account(0);
             e->Show();
             return e;
         },
         [](TCustomForm& f, const std::string& typed) -> platform::ui::TWinControl* {
             return Type(dynamic_cast<TfmEditDetail&>(f).fr->edSum, typed);
         },
         [&] { return std::to_string(std::llround(Balance(Account(0)) * 100)); }},
        {"account properties",
         [&]() -> TCustomForm* {
             properties = std::make_unique<TfmAccountProp>(nullptr);
             bool isLink = false;
             EXPECT_TRUE(properties->LoadAccount(Account(0), isLink));
             properties->Show();
             return properties.get();
         },
         [](TCustomForm& f, const std::string& typed) -> platform::ui::TWinControl* {
             return Type(dynamic_cast<TfmAccountProp&>(f).edName, typed);
         },
         [&] {
             TLedgerSession s(Db());
             return s.Text("select NAME from ACCOUNT where ID = ?", {Int(Account(0))});
         }},
    };
    const auto x = [](TCustomForm& f, platform::ui::TWinControl&) { f.Close(); };
    const auto esc = [](TCustomForm&, platform::ui::TWinControl& box) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(box.Widget(), &press);
    };
    const auto cancelButton = [](TCustomForm& f, platform::ui::TWinControl&) {
        // The button is looked up by its component name. The reference dynamic_cast throws
        // std::bad_cast if that component is not a TButton.
        dynamic_cast<platform::ui::TButton&>(*f.FindComponent("btCancel")).Click();
    };
    const struct
    {
        const char* way;
        bool typed;
        std::function<void(TCustomForm&, platform::ui::TWinControl&)> leave;
        std::vector<TModalResult> answers;
        // stays is the editor's expected visibility right after the way out. Only "X, Cancel"
        // keeps it open.
        bool stays;
        bool stored;
    } ways[] = {
        {"nothing typed, Esc", false, esc, {}, false, false},
        {"typed, X, Cancel", true, x, {platform::ui::mrCancel}, true, false},
        {"typed, Esc, No", true, esc, {platform::ui::mrNo}, false, false},
        {"typed, Cancel button", true, cancelButton, {}, false, false},
        {"typed, X, Yes", true, x, {platform::ui::mrYes}, false, true},
    };
    // Gives each typed way a new number, so a save always stores something different from before.
    // Each editor runs four typed ways, so the transaction editor's "X, Yes" saves "44", the
    // balance editor's saves "48", and the properties editor's saves "52".
    int n = 0;
    for (const auto& e : editors)
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(e.name) + ": " + w.way);
            TDialogService::Reset();
            TCustomForm* form = e.open();
            ASSERT_NE(nullptr, form);
            const std::string before = e.stored();
            // ++n runs only when typed is true, because the conditional operator evaluates just
            // the branch it picks.
            platform::ui::TWinControl* box = e.type(*form, w.typed ? std::to_string(40 + ++n) : std::string());
            for (TModalResult answer : w.answers)
                TDialogService::AnswerMessage(answer);
            w.leave(*form, *box);
            EXPECT_EQ(0, TDialogService::PendingAnswers());
            EXPECT_EQ(w.answers.size(), TDialogService::Shown().size());
            EXPECT_EQ(w.stays, form->Visible());
            if (w.stored)
                EXPECT_NE(before, e.stored());
            else
                EXPECT_EQ(before, e.stored());
            // The window that was kept is dropped with its own Cancel button, so that every way
            // ends with the editor closed before the next pass.
            if (form->Visible())
                cancelButton(*form, *box);
            EXPECT_FALSE(form->Visible());
        }
}

// A refused save keeps the program open with the window and its input.
TEST_F(UnsavedEntryTest, ARefusedSaveKeepsTheProgramOpen)
{
    // No accounts are set, only a sum, so answering Yes leads into a save that the editor refuses.
    TDialogService::Reset();
    auto* editor = ShowEditor();
    editor->cr->edSum->SetText("12");
    TDialogService::AnswerMessage(platform::ui::mrYes);
    core::IUnsavedWork& holder = *editor;
    EXPECT_FALSE(holder.SaveOrDropUnsavedWork());
    // Two dialogs: the question that took the Yes, then the refusal message.
    ASSERT_EQ(2u, TDialogService::Shown().size()) << "the question, then the refusal";
    EXPECT_EQ("Choose the debit account.", TDialogService::Shown()[1].text);
    EXPECT_TRUE(editor->Visible());
    // The refusal keeps the typed sum in its box.
    EXPECT_EQ("12", editor->cr->edSum->Text());
    editor->btCancel->Click();
}

// A date typed over the shown one and not left yet is a change the close
// asks about, whole or not: No drops it; Yes refuses a text that is no date
// in words, stores nothing and keeps the window.
TEST_F(UnsavedEntryTest, ADateBeingTypedIsAChange)
{
    // Each row types a date into the date box by keystrokes and leaves it without moving focus
    // out.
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
        // The editor is made the active window so that SetFocus and the key clicks reach the date
        // box.
        auto* editor = ShowEditor(true);
        editor->edDate->SetFocus();
        // Falls back to the date box's widget when Qt reports no focused widget.
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : editor->edDate->Widget();
        // Ctrl+A selects the shown date, so the typed keys replace it instead of adding to it.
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
        // Neither row may store an entry: No drops the typing, and the invalid date refuses the
        // save.
        EXPECT_EQ(0, Entries());
        editor->btCancel->Click();
    }
}

// A date refused in words and left standing in its box: every way out that
// drops the typing (the Cancel button clicked or by its key, Esc, X
// answered No) closes the editor without checking the date again, and
// stores nothing.
TEST_F(UnsavedEntryTest, WaysOutAfterARefusedDateDoNotCheckItAgain)
{
    // Sends one key to whichever widget has focus, or to the date box's widget when none does.
    const auto pressed = [](TfmEdBusiness& e, Qt::Key key, Qt::KeyboardModifiers mods) {
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : e.edDate->Widget();
        QTest::keyClick(w, key, mods);
    };
    const struct
    {
        const char* way;
        std::function<void(TfmEdBusiness&)> leave;
        std::vector<TModalResult> answers;
    } ways[] = {
        {"the Cancel button clicked",
         [](TfmEdBusiness& e) { QTest::mouseClick(e.btCancel->Widget(), Qt::LeftButton); }, {}},
        {"Alt+C", [&](TfmEdBusiness& e) { pressed(e, Qt::Key_C, Qt::AltModifier); }, {}},
        // The first Esc gives the box's typing up, the second asks about
        // the rest of what was typed.
        {"Esc, No",
         [&](TfmEdBusiness& e) {
             pressed(e, Qt::Key_Escape, Qt::NoModifier);
             pressed(e, Qt::Key_Escape, Qt::NoModifier);
         },
         {platform::ui::mrNo}},
        {"X answered No", [](TfmEdBusiness& e) { e.Close(); }, {platform::ui::mrNo}},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        TDialogService::Reset();
        auto* editor = ShowEditor(true);
        editor->dr->SetAccount(Account(0));
        editor->cr->SetAccount(Account(1));
        editor->cr->edSum->SetText("12");
        editor->edDate->SetFocus();
        pressed(*editor, Qt::Key_A, Qt::ControlModifier);
        // 31.02.2026 is a day February lacks, so OK must refuse it.
        QTest::keyClicks(QApplication::focusWidget(), "31.02.2026");
        // OK by its key: refused in words, the editor stays with the typing.
        pressed(*editor, Qt::Key_O, Qt::AltModifier);
        // Polls the event loop for up to 5000 ms until the refusal dialog has been recorded.
        EXPECT_TRUE(QTest::qWaitFor([] { return !TDialogService::Shown().empty(); }, 5000));
        ASSERT_EQ(1u, TDialogService::Shown().size());
        EXPECT_EQ("'31.02.2026' is not a valid date.", TDialogService::Shown()[0].text);
        ASSERT_TRUE(editor->Visible());
        EXPECT_EQ("31.02.2026", editor->edDate->Text());

        for (TModalResult answer : w.answers)
            TDialogService::AnswerMessage(answer);
        w.leave(*editor);
        // Waits up to 5000 ms for the editor to hide; the message is printed only when it stays.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->Visible(); }, 5000)) << "the editor stays";
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        std::vector<std::string> shown;
        for (const auto& r : TDialogService::Shown())
            shown.push_back(r.text);
        // One dialog for the earlier refusal plus one per queued answer. A second date refusal
        // would push the count past that.
        EXPECT_EQ(1u + w.answers.size(), shown.size()) << ::testing::PrintToString(shown);
        EXPECT_EQ(0, Entries());
        if (editor->Visible())
            editor->btCancel->Click();
    }
    // Clears the queue and the record after the last pass, so that nothing is left over for later
    // tests.
    TDialogService::Reset();
}

} // namespace
} // namespace orv::accounting
