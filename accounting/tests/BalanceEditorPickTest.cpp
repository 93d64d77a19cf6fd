// The balance editor opened for an object's balance with no account: the
// user opens the account picker from the keyboard, picks an account, types
// the amount and presses OK, as from the object's balance detail.

#include "accounting/LedgerService.h"
#include "accounting/TfmEditDetail.h"
#include "accounting/TfrAccount.h"

#include "accounting/tests/AccountingWindowsFixture.h"
#include "objects/KsEdits.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;

using BalanceEditorPickTest = test::AccountingWindowsFixture;

TEST_F(BalanceEditorPickTest, AccountPickedForAnObjectsBalanceShowsAndKeepsTheObject)
{
    auto* editor = forms->FindOrCreateForm<TfmEditDetail>();
    editor->Obj[0] = Obj(1, 2);
    editor->Show();
    TfrAccountSum& fr = *editor->fr;
    ASSERT_FALSE(fr.ceAccount->ReadOnly());
    EXPECT_EQ("", fr.ceAccount->Text());

    // A1 counts level 1 (the object's folder) and a first quantity.
    picks.push_back(Account(1));
    QTest::keyClick(fr.ceAccount->Widget(), Qt::Key_F4);
    EXPECT_TRUE(picks.empty()) << "the picker was opened";
    EXPECT_EQ(Account(1), fr.AccountID());
    EXPECT_EQ("A1", fr.ceAccount->Text());
    ASSERT_TRUE(fr.ceObj1->Visible());
    EXPECT_EQ("Goods 2", fr.ceObj1->Text());
    EXPECT_EQ(Obj(1, 2), fr.GetItem(1));

    // Over the amount shown: click, select it all, type.
    QTest::mouseClick(fr.edSum->Widget(), Qt::LeftButton);
    QTest::keyClick(fr.edSum->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(fr.edSum->Widget(), "75");
    EXPECT_TRUE(orv::testing::SaveShot(editor->Widget(), "balance-editor-picked.png"));
    QTest::mouseClick(editor->btOK->Widget(), Qt::LeftButton);
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(std::string(), platform::ui::TDialogService::Shown().empty()
                                 ? std::string()
                                 : platform::ui::TDialogService::Shown().front().text);
    const int path[3] = {Obj(1, 2), 0, 0};
    EXPECT_DOUBLE_EQ(75, TLedgerService(Db()).BalanceAfter(Account(1), path, 0, DayOf(2026, 5, 31)).sum);
}

} // namespace
} // namespace orv::accounting
