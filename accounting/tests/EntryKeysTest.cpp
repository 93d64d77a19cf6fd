// The keyboard in the transaction editor and its list: Tab walks the fields
// in the order they stand, and after OK the keys and the current row are
// where the user left them.

#include "accounting/LedgerService.h"
#include "accounting/TfmEdBusiness.h"
#include "accounting/TfmTransactions.h"
#include "accounting/TfrAccount.h"
#include "accounting/tests/AccountingWindowsFixture.h"

#include "objects/KsEdits.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Menus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QWidget>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;

class EntryKeysTest : public test::AccountingWindowsFixture
{
protected:
    TfmEdBusiness* Editor()
    {
        for (core::TfmT2Def* f : forms->Forms())
            if (auto* e = dynamic_cast<TfmEdBusiness*>(f); e && e->Visible())
                return e;
        return nullptr;
    }
    void PostEntry(int day, double sum)
    {
        TLedgerService ledger(*session->DB);
        TEntry e;
        e.doc = doc;
        e.date = DayOf(2026, 5, day);
        e.dr = {Account(1), {Obj(1, 0), 0, 0}, 0, 1, 0};
        e.cr = {Account(0), {0, 0, 0}, 0, 0, 0};
        e.sum = sum;
        ledger.SaveEntry(e);
    }
    // The control whose widget holds the keys (or holds the widget that does).
    static bool HasKeys(platform::ui::TWinControl* control)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == control->Widget() || control->Widget()->isAncestorOf(focus));
    }
};

// Tab from the account goes to its level objects and then to the quantity,
// in the order they stand on the screen.
TEST_F(EntryKeysTest, TabWalksTheSideInTheOrderItStands)
{
    TfmTransactions* list = TfmTransactions::ShowDocumentTransactions(nullptr, doc);
    list->btInsert->Click();
    TfmEdBusiness* editor = Editor();
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor->Widget()));
    Pick(editor->dr->ceAccount, Account(1));
    ASSERT_TRUE(editor->dr->ceObj1->Visible());
    ASSERT_TRUE(editor->dr->edQty1->Visible());
    editor->dr->ceAccount->SetFocus();
    ASSERT_TRUE(HasKeys(editor->dr->ceAccount));
    for (platform::ui::TWinControl* next :
         std::initializer_list<platform::ui::TWinControl*>{editor->dr->ceObj1, editor->dr->edQty1}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(HasKeys(next)) << next->Name() << " was skipped; the keys are on "
                                   << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                   : "nothing");
    }
    editor->btCancel->Click();
}

// After OK the keys are back on the list's rows, so Ins inserts again, and
// the entry just edited is the current row.
TEST_F(EntryKeysTest, AfterOKTheKeysAndTheRowAreWhereTheyWere)
{
    PostEntry(12, 10);
    PostEntry(13, 20);
    PostEntry(14, 30);
    TfmTransactions* list = TfmTransactions::ShowDocumentTransactions(nullptr, doc);
    ASSERT_TRUE(QTest::qWaitForWindowActive(list->Widget()));
    ASSERT_EQ(3, list->tb->RecordCount());
    list->Grid->View()->setFocus();
    list->tb->Last();
    ASSERT_DOUBLE_EQ(30, list->tb->FieldByName("XSUM").AsFloat());

    list->imEdit->Click();
    TfmEdBusiness* editor = Editor();
    ASSERT_NE(nullptr, editor);
    editor->cr->edSum->SetText("35");
    editor->btOK->Click();
    ASSERT_FALSE(editor->Visible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(list->Widget()));
    EXPECT_DOUBLE_EQ(35, list->tb->FieldByName("XSUM").AsFloat()) << "the current row jumped";
    EXPECT_TRUE(HasKeys(list->Grid)) << "the keys are on "
                                     << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                     : "nothing");

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    editor = Editor();
    ASSERT_NE(nullptr, editor) << "Ins did nothing";
    editor->btCancel->Click();
}

// A list opened from another window (Ctrl+2 on an account, Transactions on
// a document) has the keys on its rows at once: Ctrl+Del asks to delete
// the current entry without a click on a row first.
TEST_F(EntryKeysTest, AListOpenedFromAWindowHasTheKeysOnItsRows)
{
    PostEntry(12, 10);
    auto* caller = new core::TfmT2Def(nullptr);
    auto* field = new platform::ui::TEdit(caller);
    field->SetParent(caller);
    caller->Show();
    caller->SetActiveControl(field);
    ASSERT_TRUE(QTest::qWaitForWindowActive(caller->Widget()));
    ASSERT_TRUE(HasKeys(field));

    TfmTransactions* list = TfmTransactions::ShowDocumentTransactions(caller, doc);
    // The window system's activation arrives as an event.
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list->Widget()));
    ASSERT_EQ(1, list->tb->RecordCount());
    EXPECT_TRUE(HasKeys(list->Grid)) << "the keys are on "
                                     << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                     : "nothing");
    platform::ui::TDialogService::AnswerMessage(platform::ui::mrNo);
    if (QApplication::focusWidget())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(0, platform::ui::TDialogService::PendingAnswers()) << "Ctrl+Del did nothing";
    platform::ui::TDialogService::Reset();
    list->Close();
}

} // namespace
} // namespace orv::accounting
